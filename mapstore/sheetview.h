// A read-only view of a sheet file, the source the read caches copy from.
//
// Reading a file through a call costs a kernel entry per read, which on a
// large sheet read in a scattered order is most of the cost of an object.
// A view maps the file's bytes once; a read then copies from it. The view
// covers the file as long as it was when mapped: bytes past that are read
// from the file, and once the file has grown by a good part of the view it
// is mapped again over its new length. A file read only a few times is
// never mapped: a first touch of a page of a view costs several read
// calls, so a file is mapped once its reads by call come back to pages
// read before, or at a number of reads the reader sets (Read's
// `mapAfter`). Writes through the file's handles are seen in the view at
// once (the view shares the file's pages).
//
// A view is used only where the file system can map files and views are
// allowed (plat::ViewsAllowed(): the fault layer of the tests sees every
// read as before unless it allows views). A file cut short by another
// writer under the view gives no fault: the bytes gone are read from the
// file, which answers as it does for any short file.
//
// A sheet that gives its files back (its caches dropped: TMapList) shelves
// its views rather than unmapping them, when every process shares the
// file's views: the first read of a file through a handle without a view
// takes the view shelved for that file (the same file, by its identity),
// so a sheet opened again reads from the view it had, not by calls until
// it is mapped again. A view on the shelf shows the file's bytes as any
// view does, whoever wrote them since; one of a file cut short is let go
// at its first read past the cut. The shelf holds at most 4,096 views and
// 1 GB of them in a process, those shelved longest ago let go first; a
// view on it holds no descriptor, lock or share mode (a file deleted
// meanwhile keeps its space until the view is let go).
//
// A first touch of a page of a view costs a fault, which on virtual
// machines costs several read calls (and far more where the host keeps the
// guest's page tables itself). So the pages a read comes to are put in
// place first, a block of 64 KB at a time, in one call
// (plat::PrepareViewRead): the call costs about what a fault does, and
// every page of the block is read at memory speed from then on; the blocks
// put in place are kept in a table of bits beside the view. A file read
// again is read from its view at the speed of a copy, and what the views
// hold is the system's cache of the file, shared and given back under
// pressure, not the process's own memory.
//
// For a sheet's read caches views are the process's choice
// (TMapList::SetSheetFilesMapped): unless a host chooses, they serve where
// the system puts views' pages in place in one call, and only for the
// files whose views every process shares (not a network or FUSE mount).
// Elsewhere the caches read by call through the process's page cache
// (platform/pagecache.h) and map or shelve nothing
// (TSheetWindows::ReadBytes).
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/win_types.h"

// Whether sheet files are read through views: the process's choice, and
// views allowed (plat::ViewsAllowed).
bool SheetViewsUsed();
// The process's choice (unless a host made one, views where the system
// puts their pages in place in one call); changing it empties the page
// cache. SheetViewsAsked: whether a host chose views itself, which then
// serve the files of every file system.
bool SheetViewsChosen();
bool SheetViewsAsked();
void ChooseSheetViews(bool views);
// The choice made as if no host had made one.
void ChooseDefaultSheetViews();
// Whether a writer outside edit mode writes a sheet's files through views
// (TSheetWriteView, the default) or by calls: the process's choice, taken
// at each sheet's next write.
bool SheetWriteViewsChosen();
void ChooseSheetWriteViews(bool views);

class TSheetView {
 public:
  TSheetView() = default;
  ~TSheetView() { Close(); }
  TSheetView(const TSheetView&) = delete;
  TSheetView& operator=(const TSheetView&) = delete;

  // Releases the view.
  void Close();
  // Releases the view onto the shelf of this process's views (above), where
  // a later read of the same file through another handle takes it; as
  // Close where the file's views are not shared or its identity unknown.
  void Shelve();
  // Reads up to `size` bytes at `offset` of `file` into `buffer`, from
  // the view as far as it holds them and from the file beyond: the bytes
  // read (fewer at the end of the file), -1 when the file cannot be read.
  // A file without a view is mapped at its `mapAfter`-th read by call
  // where `mapAfter` is at most MAP_AFTER_READS. Past that, once 64 reads
  // by call (half as many as its pages where fewer) covered an eighth of
  // its pages and MAP_COVERED_LEAST pages, or an eighth of them once
  // MAP_CAME_BACK reads came back to pages read before (not those of the
  // read just before), these reads not all of one run (below) where the
  // file has 256 pages or more; or once `mapAfter` of them came in a run,
  // at least two for each page the run read first: each after at most
  // RUN_GAP reads of other files by this thread since the one before.
  // The reads by call (of a file without a view, or past the view) go
  // through the process's page cache when `pooled` (a reader that may not
  // take what it keeps, under a sheet's lock, reads the file itself).
  enum : int { MAP_AFTER_READS = 16, MAP_COVERED_LEAST = 8, MAP_CAME_BACK = 16, RUN_GAP = 64 };
  int64_t Read(HANDLE file, int64_t offset, void* buffer, int64_t size,
               int mapAfter = MAP_AFTER_READS, bool pooled = false);
  // The address of byte `offset` in the view; null when the view does not
  // hold it or its block is not in place yet (a touch would fault). Only
  // for TouchViews: reading it directly is not guarded.
  const char* At(int64_t offset) const {
    return offset > 0 && offset < length_ && (prepared_ == 0 || Prepared(offset)) ? view_ + offset
                                                                                 : nullptr;
  }
  // Copies `size` bytes at `offset` of `file` from the view alone: false,
  // nothing read, when there is no view of the file or it does not hold
  // them all, or when the file was cut short under it (the view is then
  // released, as by Read).
  bool ReadHeld(HANDLE file, int64_t offset, void* buffer, int64_t size);
  // Bytes the view covers; 0 without one.
  int64_t Length() const { return length_; }
  // Exchanges views (and what each knows of its file) with `other`.
  void Swap(TSheetView& other) noexcept {
    std::swap(file_, other.file_);
    std::swap(view_, other.view_);
    std::swap(length_, other.length_);
    std::swap(pastReads_, other.pastReads_);
    std::swap(prepared_, other.prepared_);
  }

 private:
  enum : int {
    REMAP_GROWTH = 0x10000,  // growth past the view before it is mapped again
                             // (or an eighth of the view, when more)
    UNLOOKED = -1,
    MOST_PAGE_BITS = 1 << 20,  // bits of the pages read by call, at most
    BLOCK_SHIFT = 16,        // a block put in place in one call: 64 KB
  };
  // Notes a read by call of `size` bytes at `offset` while the file has no
  // view: true when the file is now to be mapped (Read's `mapAfter`).
  bool ReadByCall(int64_t offset, int64_t size, int mapAfter);
  // Maps `file`, read by call until now, and touches in the view the pages
  // the reads by call read (by their bits).
  void MapAfterCalls(HANDLE file);
  // Maps `file` over its current length: true with a view.
  bool Map(HANDLE file);
  // Whether the block of byte `offset` is in place, by the view's table.
  bool Prepared(int64_t offset) const;
  // Puts the blocks of `size` bytes at `offset` (inside the view) in place
  // that are not yet, each run of them in one call.
  void Prepare(int64_t offset, int64_t size);
  // Whether the table `bits` has every block of the view in place.
  bool AllPrepared(const std::vector<uint64_t>& bits) const;
  // A new view: its table of blocks in place, all clear.
  void KeepPrepared();
  // `file` becomes the view's file: another one's view is let go.
  void TakeFile(HANDLE file);
  // The view shelved for `file`, taken when there is one.
  void TakeShelved(HANDLE file);

  HANDLE file_ = nullptr;      // the file of the view
  const char* view_ = nullptr;
  int64_t length_ = 0;
  int pastReads_ = 0;          // reads while the file had no view; UNLOOKED
                               // until the shelf was looked at for it
  // The view's table of blocks put in place, a bit a block, by its number
  // among the process's tables (sheetview.cpp); 0 where the system cannot
  // put blocks in place or the table's memory could not be had (the view's
  // pages then fault in as they are read), and once every block is in
  // place (the table is given back). While the file has no view, the
  // table of the pages read by call (ReadByCall), or 0.
  uint32_t prepared_ = 0;
};

// A writable view of a sheet file, through which one writer that alone
// writes the file (a map not edited by several users) stores its records
// and descriptors without a kernel entry per write. The stores land in
// the file's pages at once, so an acknowledged write is in the file system
// as after a write call: it outlives a killed process, and every reader of
// the file (views and reads, in any process) sees it.
//
// The view can only hold bytes inside the file, so the file is grown ahead
// of the writes by a reserve of zeros; the writer keeps the end of what it
// wrote (End) and places new records there, not at the file's length. The
// view's pages are brought in one at a time as the stores reach them (the
// system is told the view is not read in order): a stretch of the file read
// around the first store into the reserve would only fill memory with
// zeros, megabytes of them on a file system that reads far ahead.
// Finish cuts the reserve off again and releases the view: the writer calls
// it under the sheet lock, before the file's handle is closed, before
// anyone else may write the file (edit mode, a filtering file layer) and
// whenever the file's length must be its records' end. A writer killed
// with a reserve leaves zeros past its records, which no descriptor names:
// dead space, as after a failed write.
//
// Someone else may cut the file short or grow it under the view. A store
// below the view's last page needs no look at the file: it first touches
// the page boundary at or after its end, a page that a cut below it has
// taken away. A store that reaches into the last page or past it asks for
// the file's length first. A write that the view cannot take (the file cut
// short or grown by another writer since the view was made, memory or disk
// space refused, a file system that cannot map) stores nothing and returns
// false; Unchanged then tells whether the file is still as the view made
// it. The caller releases a view whose file changed without cutting
// anything, and places again what it placed by the view's end.
class TSheetWriteView {
 public:
  TSheetWriteView() = default;
  ~TSheetWriteView() { Release(); }
  TSheetWriteView(const TSheetWriteView&) = delete;
  TSheetWriteView& operator=(const TSheetWriteView&) = delete;

  // Whether the view is made for `file`.
  bool Holds(HANDLE file) const { return view_ != nullptr && file == file_; }
  // The file the view was made for (also after a failed write, until
  // Finish); null without one.
  HANDLE File() const { return file_; }
  // The end of the file's records: its length when the view was made or
  // the end of the last byte written through it, whichever is further.
  int64_t End() const { return end_; }
  // Makes a view of `file`, open for writing, over its current length:
  // true with one. When the first write is to reach `end` past that
  // length, the file is grown by its reserve first and mapped once, at
  // its new length. A file that cannot be mapped is not tried again until
  // another file is given.
  bool Start(HANDLE file, int64_t end = 0);
  // Stores `size` bytes at `offset` (growing the file by a reserve when
  // they reach past it) when the file holds them: true when stored.
  bool Write(int64_t offset, const void* data, size_t size);
  // Whether the file still holds its first `end` bytes and the view with
  // them (a kernel entry only when they reach into the view's last page).
  bool Reaches(int64_t end) const;
  // Whether the file still holds what was written through the view, as far
  // as a touch tells: up to End or the view's last page (a cut inside that
  // page is seen by the next write that reaches into it).
  bool EndHeld() const { return Reaches(std::min(end_, LastPage())); }
  // Whether the file is as long as the view made it (a kernel entry).
  bool Unchanged() const;
  // Copies `size` bytes at `offset` below End: true when copied.
  bool Read(int64_t offset, void* buffer, size_t size) const;
  // Cuts the reserve off (when the file is still as long as this view made
  // it), keeping at least `keep` bytes, and releases the view. The caller
  // holds the sheet lock. The reserve is left when the cut fails: false
  // then.
  bool Finish(int64_t keep = 0);
  // Releases the view without touching the file.
  void Release();
  // Asks the processor to fetch the view's bytes at `offset` ahead of
  // their use (`write`: to be stored to). A hint only: nothing is read, and
  // a place the file no longer backs costs nothing.
  void Prefetch(int64_t offset, bool write) const {
    if (view_ == nullptr || offset < 0 || offset >= length_) return;
    if (write)
      __builtin_prefetch(view_ + offset, 1);
    else
      __builtin_prefetch(view_ + offset, 0);
  }
  // The same for the page boundary at or after `end`, which a write that
  // ends there touches first.
  void PrefetchPageAfter(int64_t end) const { Prefetch((end + PAGE - 1) & ~(PAGE - 1), true); }
  // Exchanges views (with their reserves and ends) with `other`.
  void Swap(TSheetWriteView& other) noexcept {
    std::swap(file_, other.file_);
    std::swap(refused_, other.refused_);
    std::swap(view_, other.view_);
    std::swap(length_, other.length_);
    std::swap(end_, other.end_);
  }

  enum : int64_t {
    RESERVE = 0x100000,  // the least the file grows by (or a quarter of it, when more)
  };

 private:
  enum : int64_t { PAGE = 0x1000 };
  // Grows the file, as long as the view made it, to hold `end` bytes and
  // maps it again: true with a view.
  bool Grow(int64_t end);
  // The length a file of `length` bytes grows to for a write reaching
  // `end`: by its reserve, in whole pages; 0 past what 32-bit offsets reach.
  static int64_t GrownLength(int64_t length, int64_t end);
  // Maps the file, as long as `length_`: true with a view of it all.
  bool MapWhole();
  // The start of the view's last page: bytes that end at or below it lie
  // in the file while the page boundary at or after their end can be
  // touched (PageAtOrAfter).
  int64_t LastPage() const { return (length_ - 1) & ~(PAGE - 1); }
  char* PageAtOrAfter(int64_t end) const { return view_ + ((end + PAGE - 1) & ~(PAGE - 1)); }

  HANDLE file_ = nullptr;     // the file of the view
  HANDLE refused_ = nullptr;  // the last file that could not be mapped
  char* view_ = nullptr;
  int64_t length_ = 0;  // the file's length as the view made it: the view's size
  int64_t end_ = 0;
};

// Copies `size` bytes from a view of a mapped file; false, instead of a
// fault, when they are no longer backed by the file (cut short since).
bool CopyFromView(void* target, const void* source, size_t size);
// Runs `read(context)`, which reads views in place, so that a page no
// longer backed by its file ends it: false, instead of a fault, then. The
// reader must leave nothing to undo when it is cut off (no memory of its
// own, no lock).
bool ReadViewGuarded(void (*read)(void*), void* context);
// The same for a copy into a writable view: false when a page could not
// be had (cut short, or no space for it on the disk).
inline bool CopyToView(void* target, const void* source, size_t size) {
  return CopyFromView(target, source, size);
}

// A 32-bit word of a view shared with every process that maps the file
// (plat::FileViewsShared), at a 4-byte aligned address: loaded, or raised
// by `add` in one atomic step that no other process's step can split, the
// word before in `*before`. False, instead of a fault, when the page is no
// longer backed by the file.
bool LoadWordFromView(const void* word, uint32_t* value);
// Up to kMostWordsLoaded such words loaded in their order, each as
// LoadWordFromView loads it, then, where `word64` is given, a 64-bit word
// as LoadWord64FromView loads it, all under one guard: false, and no value
// set, when any page is no longer backed.
constexpr int kMostWordsLoaded = 4;
bool LoadWordsFromView(const void* const* words, uint32_t* values, int count,
                       const void* word64 = nullptr, uint64_t* value64 = nullptr);
bool AddToWordInView(void* word, uint32_t add, uint32_t* before);
// A 64-bit word of such a view at an 8-byte aligned address: loaded,
// stored, or replaced by `desired` in one atomic step while it holds
// `*expected` (Done; else Differs, with what it holds in `*expected`).
// False or Gone, instead of a fault, when the page is no longer backed by
// the file.
bool LoadWord64FromView(const void* word, uint64_t* value);
bool StoreWord64ToView(void* word, uint64_t value);
enum class ViewExchange { Done, Differs, Gone };
ViewExchange ExchangeWord64InView(void* word, uint64_t* expected, uint64_t desired);
// The four 32-bit words of 16 bytes of such a view at a 16-byte aligned
// address (`block`) are made anew by `next` from what they hold and stored
// in one atomic step: no store of any process to the 16 bytes falls
// between the look and the store. Raised, with the words as they were in
// `before`; Marked when `next` declines (returns false) for what it saw,
// which is then in `before`; Gone when the page is no longer backed.
enum class ViewRaise { Raised, Marked, Gone };
typedef bool (*ViewBlockStep)(const uint32_t (&held)[4], uint32_t (&made)[4], void* context);
ViewRaise ExchangeBlockInView(void* block, ViewBlockStep next, void* context,
                              uint32_t (&before)[4]);

// Reads a byte at each of up to three places of views (null ones skipped)
// in one pass, so that the processor fetches their lines together instead
// of one after another as each is copied; false, instead of a fault, when
// a place is no longer backed by its file. Prefetch instructions measured
// no gain here: on a large file the places are also missing from the
// address translation cache.
bool TouchViews(const char* first, const char* second, const char* third);
