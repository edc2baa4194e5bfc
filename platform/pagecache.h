// The process's cache of file pages read by call.
//
// A file read in a scattered order a few bytes at a time costs a read call
// per piece; a view of it costs a first touch of each page instead, which
// on virtual machines is several times a read call. This cache reads
// aligned pages of 4 KB by call into memory of its own, a bounded pool it
// reuses, and serves every handle of
// the process that has the same file open (the same file by its identity),
// so that documents reading one map share what was read.
//
// Trust. A page is served only while the file's signal is the one it was
// read under. The handle's owner names the signal (SetPageSignal), which
// is asked at each read, before anything of the file is read: a value that
// moves with every change of the file by anybody else (a map's sheet gives
// its version in the chain of raises). A read under another signal drops
// every page of the file first; a read under signal 0 reads by call and
// keeps nothing, for a file whose changes nothing tells. This process's
// own writes and cuts through any of its handles drop the pages they reach
// (a cut drops them all) before they return, so that no page outlives a
// change this process made; and a handle that comes to read a file whose
// length or change time moved since the last one came drops its pages (a
// change made where the signal's owner does not see it: another map file
// naming the same sheet files); so does making a writable view of the file
// (stores through it pass the cache by, and the file's owner keeps its
// signal moving while it writes so). The pages of a file go when the last handle
// that read it through the cache closes: a file deleted and another made
// under the same identity never meets them.
//
// Bounds. The pool holds at most PageCacheBytes (8 MB by default, a
// process setting): its memory is had as pages are first kept, and used
// again from then on (the page the clock's hand comes to unused since it
// last passed gives way). A read of more than 64 KB goes by call whole (a
// file read in order, whose pages would only push out the others), as
// does every read under signal 0.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

namespace plat {

// The signal of a file's pages (above), asked at each read through the
// cache: 0 when none serves now. `context` and `tag` are the owner's.
typedef uint64_t (*PageSignalFn)(void* context, int32_t tag);
// Names the signal of the file a handle reads: until it is set, and for
// a null `signal`, reads through the handle go by call and keep nothing.
// The owner keeps `context` alive while the handle is open. FALSE for a
// handle that is no file's.
BOOL SetPageSignal(HANDLE file, PageSignalFn signal, void* context, int32_t tag);

// Reads up to `size` bytes at `offset` of `file` through the cache, under
// the signal its handle names: the bytes read (fewer only at the end of the
// file), -1 when the file cannot be read (the last error set). The
// handle's position ends after them.
int64_t ReadThroughPageCache(HANDLE file, int64_t offset, void* buffer, int64_t size);

// Reads into the cache, together (one entry to the kernel where the file
// system can batch reads), the pages holding the bytes at `offsets` of
// `file` that it does not hold yet, under the signal its handle names: a
// question about to read many records scattered over a file asks for them
// first. At most a quarter of the pool, and 128 pages, a call; the pages
// past that are left to the reads. True when the cache serves the file
// now (the signal not 0), so that reads through it then cost no call for
// the pages read ahead; false, nothing read, otherwise.
bool ReadPagesAhead(HANDLE file, const int64_t* offsets, int32_t count);

// The most bytes of pages the cache keeps, for the whole process; 0 keeps
// none. Setting it empties the cache.
int64_t PageCacheBytes();
void SetPageCacheBytes(int64_t bytes);
// Lets go of every page kept (and the pool's memory).
void EmptyPageCache();

// What the cache did in this process, for tests and benchmarks.
struct PAGECACHECOUNTS {
  uint64_t Hits = 0;      // pages served from memory
  uint64_t Misses = 0;    // pages read by call into the pool
  uint64_t Dropped = 0;   // pages dropped by a change (a write, a cut, a moved signal)
  int64_t Bytes = 0;      // bytes of the pool in use now
  int32_t Files = 0;      // files with pages or handles in the cache now
  uint64_t Probes = 0;    // entries of the table of pages looked at to find a page
};
PAGECACHECOUNTS PageCacheCounts();

}  // namespace plat
