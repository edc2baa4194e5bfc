// The page allocator.
//
// Objects and large buffers of the library come from here and go back here.
// Memory comes zero-filled (the library relies on it) and is aligned to at
// least 64 bytes; large blocks are mapped from the system in whole pages.
// Allocations count towards the fault hooks of platform/fault.h.
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

#include "platform/system.h"

enum : DWORD {
  MEM_COMMIT = 0x1000,
  MEM_RESERVE = 0x2000,
  MEM_DECOMMIT = 0x4000,
  MEM_RELEASE = 0x8000,
};

enum : DWORD {
  PAGE_NOACCESS = 0x01,
  PAGE_READONLY = 0x02,
  PAGE_READWRITE = 0x04,
  PAGE_WRITECOPY = 0x08,
  PAGE_EXECUTE_READWRITE = 0x40,
};

namespace plat {

// Allocates `size` zero-filled bytes (address null; any of MEM_COMMIT and
// MEM_RESERVE). With the address of a block already allocated and
// MEM_COMMIT, returns that address (the whole block is always committed).
// Null with ERROR_NOT_ENOUGH_MEMORY on failure, ERROR_INVALID_PARAMETER for a
// size of 0 or an address that is not in a block.
void* VirtualAlloc(void* address, SIZE_T size, DWORD type, DWORD protect);

// MEM_RELEASE (size 0, the address a block began at): frees the block.
// MEM_DECOMMIT: zero-fills the given range of a block, which stays usable.
// FALSE with ERROR_INVALID_PARAMETER for anything else.
BOOL VirtualFree(void* address, SIZE_T size, DWORD type);

// Shorthands: a zero-filled block of `size` bytes, and its release.
inline void* AllocPages(SIZE_T size) {
  return VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}
inline BOOL FreePages(void* address) {
  return address ? VirtualFree(address, 0, MEM_RELEASE) : FALSE;
}

// AllocPages for memory that is written whole soon after: a block of 4 KB
// to 1 MB is a stretch of a large page shared with other such blocks, one
// of more than 1 MB comes with all its pages in place, which the system
// does at less cost in one go than at the first write of each page; from
// 2 MB on, on large pages of its own where the system has them (fewer
// faults, clearings and releases).
void* AllocPagesReady(SIZE_T size);

// Zero-filled memory for a picture, painted whole but perhaps long after
// it is made: from 2 MB on mapped on large pages where the system has
// them, each put in place at its first touch (one fault and one clearing
// for 2 MB, where each small page's first touch costs about 10
// microseconds on a virtual machine); smaller, or where the heap is
// watched (so that a write past its end is seen), from the heap. Null
// without memory; `*mapped` the bytes mapped, 0 from the heap. Not
// counted by the allocation faults, as the heap's blocks are not.
void* AllocPicture(SIZE_T size, SIZE_T* mapped);
// Gives back memory AllocPicture gave, with the `mapped` it said.
void FreePicture(void* address, SIZE_T mapped);

// Asks that the whole large pages within `bytes` from `address` (memory
// of the heap's or the system's, not yet touched) be laid on large pages
// where the system has them, each put in place at its first touch: one
// fault per 2 MB where each small page's first write costs one (about 10
// microseconds on a virtual machine). A hint: nothing changes for the
// memory's owner, who lets it go as before.
void PreferLargePages(const void* address, SIZE_T bytes);

// Growing a standard vector of the library's own work (not one a host's
// inline code grows): an array of several megabytes, which the heap takes
// fresh from the system each time, is had and asked on large pages
// (PreferLargePages) before its elements are put in it, so that neither
// the move nor the first writes fault a small page at a time. Room for n
// elements at least, growing geometrically; a vector that has it is left
// as it is.
template <class V>
V& RoomFor(V& v, size_t n) {
  if (n <= v.capacity()) return v;
  const size_t want = n < 2 * v.capacity() ? 2 * v.capacity() : n;
  if (want < (size_t(4) << 20) / sizeof(typename V::value_type)) {
    v.reserve(want);
    return v;
  }
  V fresh;
  fresh.reserve(want);
  PreferLargePages(fresh.data(), fresh.capacity() * sizeof(typename V::value_type));
  fresh.insert(fresh.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
  v.swap(fresh);
  return v;
}
// v.resize(n), v.assign(n, value) and v.push_back(value) so.
template <class V>
void SizeTo(V& v, size_t n) {
  RoomFor(v, n).resize(n);
}
template <class V, class T>
void FillTo(V& v, size_t n, const T& value) {
  RoomFor(v, n).assign(n, static_cast<typename V::value_type>(value));
}
template <class V>
void Append(V& v, typename V::value_type value) {  // a copy: it may be one of v's own
  if (v.size() == v.capacity()) RoomFor(v, v.size() + 1);
  v.push_back(std::move(value));
}

// The size a block was allocated with; 0 for an address that does not
// begin a block.
SIZE_T PageBlockSize(const void* address);

}  // namespace plat
