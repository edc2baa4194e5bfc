#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <new>

#include "platform/fault.h"

#if defined(__SANITIZE_ADDRESS__)
#define MC_HEAP_WATCHED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MC_HEAP_WATCHED 1
#endif
#endif
#ifndef MC_HEAP_WATCHED
#define MC_HEAP_WATCHED 0
#endif
#if MC_HEAP_WATCHED
#include <sanitizer/asan_interface.h>
#endif

namespace plat {

namespace {

// Blocks of at least this size are mapped from the system, which hands out
// zero pages lazily; smaller ones come from the heap. A block made ready
// is mapped, its pages put in place in one go, from a smaller size on: a
// page the heap hands out fresh costs a fault at its first write, which
// on a virtual machine costs about twice what the system takes to put it
// in place with the others.
constexpr SIZE_T kMapThreshold = 1 << 20;
constexpr SIZE_T kReadyMapThreshold = SIZE_T(64) << 10;
// Heap blocks of at least this size come from its zeroing allocation: the
// heap takes fresh pages from the system for them, which are zero already
// and stay untouched until used, and clears only memory it hands out again.
// Smaller ones are cleared here.
constexpr SIZE_T kZeroedThreshold = SIZE_T(128) << 10;
constexpr SIZE_T kAlign = 64;
constexpr SIZE_T kPage = 4096;
// A block made ready from this size on is laid on large pages where the
// system has them: one fault, one clearing and one release per 2 MB
// instead of per page.
constexpr SIZE_T kLargePage = SIZE_T(2) << 20;
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// `rounded` bytes (whole pages) mapped at an address that is a multiple
// of the large page, untouched; null when no memory can be had.
char* MapAligned(SIZE_T rounded) {
  const SIZE_T slack = kLargePage - kPage;
  char* raw = static_cast<char*>(
      mmap(nullptr, rounded + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t at = (reinterpret_cast<uintptr_t>(raw) + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
  char* block = reinterpret_cast<char*>(at);
  if (block > raw) munmap(raw, SIZE_T(block - raw));
  if (raw + rounded + slack > block + rounded) munmap(block + rounded, SIZE_T(raw + rounded + slack - (block + rounded)));
  return block;
}

// The same on large pages where the system has them, their pages in place.
void* MapLarge(SIZE_T rounded) {
  char* const block = MapAligned(rounded);
  if (block == nullptr) return nullptr;
  // Both are hints: a system without large pages lays small ones, and one
  // that cannot put the pages in place now does it at their first touch.
  // A system too old to put them in place on request has them touched
  // here, page by page, as a populated mapping would.
  madvise(block, rounded, MADV_HUGEPAGE);
  if (madvise(block, rounded, MADV_POPULATE_WRITE) != 0)
    for (SIZE_T k = 0; k < rounded; k += kPage) block[k] = 0;
  return block;
}

// Marks bytes as the program's to use or not, where the heap is watched.
void MarkUsable(const void* at, SIZE_T bytes, bool usable) {
#if MC_HEAP_WATCHED
  if (usable)
    __asan_unpoison_memory_region(at, bytes);
  else
    __asan_poison_memory_region(at, bytes);
#else
  (void)at, (void)bytes, (void)usable;
#endif
}

// Marks the bytes before and after a block, which belong to its heap
// allocation, as not the program's.
void PoisonSlack(const void* before, SIZE_T beforeSize, const void* after, SIZE_T afterSize) {
  MarkUsable(before, beforeSize, false);
  MarkUsable(after, afterSize, false);
}

struct Block {
  SIZE_T size;
  bool mapped;
  uint8_t shift;  // of a zeroed heap block: bytes from what the heap gave
  SIZE_T capacity = 0;  // kKeptCapacity for a block of the kept range (below); else 0
  bool packed = false;  // a part of a shared large page (Packing, below)
};

// Blocks made ready of these sizes are packed together on shared large
// pages, each block a stretch of one. A process that keeps many such
// blocks (an index of each sheet it reads) would otherwise take each
// page of each block by a fault of its own, at several times the cost of
// a clearing on a virtual machine; a large page is had by one fault and
// one clearing, which costs about what faults on a tenth of its small
// pages would. The first page is large too: a process's first blocks
// (a font file, the first sheets' indexes) fill it within the opening
// and the first questions, where each small page's fault would cost
// 10 microseconds or more. Stretches let go are cleared and taken again;
// a large page wholly free is given back, but for one kept for the next.
constexpr SIZE_T kPackedLeast = SIZE_T(4) << 10;
constexpr SIZE_T kPackedMost = SIZE_T(1) << 20;

class Packing {
 public:
  // A zero-filled stretch of `bytes` (a multiple of kAlign) on a shared
  // page; null when no page can be had. The free stretches' nodes are
  // moved, not made, where they can be: only a new page's takes memory.
  char* Take(SIZE_T bytes) {
    for (auto it = free_.begin(); it != free_.end(); ++it) {
      if (it->second < bytes) continue;
      char* const at = it->first;
      if (it->second == kLargePage) --empty_;
      auto node = free_.extract(it);
      if (node.mapped() != bytes) {
        node.key() = at + bytes;
        node.mapped() -= bytes;
        free_.insert(std::move(node));
      }
      Unpoison(at, bytes);
      return at;
    }
    char* const page = NewPage();
    if (page == nullptr) return nullptr;
    try {
      free_.emplace(page + bytes, kLargePage - bytes);
    } catch (const std::bad_alloc&) {
      Unpoison(page, kLargePage);
      munmap(page, kLargePage);
      return nullptr;
    }
    Unpoison(page, bytes);
    return page;
  }

  // Takes back a stretch Take gave, cleared by the caller.
  void Give(char* at, SIZE_T bytes) {
    Poison(at, bytes);
    auto next = free_.lower_bound(at);
    const bool joinsNext =
        next != free_.end() && next->first == at + bytes && PageOf(next->first) == PageOf(at);
    auto prev = next != free_.begin() ? std::prev(next) : free_.end();
    const bool joinsPrev =
        prev != free_.end() && prev->first + prev->second == at && PageOf(prev->first) == PageOf(at);
    auto whole = free_.end();  // the free stretch this one is now part of
    if (joinsPrev) {
      prev->second += bytes + (joinsNext ? next->second : 0);
      if (joinsNext) free_.erase(next);
      whole = prev;
    } else if (joinsNext) {
      auto node = free_.extract(next);
      node.key() = at;
      node.mapped() += bytes;
      whole = free_.insert(std::move(node)).position;
    } else {
      try {
        whole = free_.emplace(at, bytes).first;
      } catch (const std::bad_alloc&) {
        return;  // without memory for its note the stretch is not used again
      }
    }
    if (whole->second != kLargePage) return;
    if (empty_ > 0) {
      Unpoison(whole->first, kLargePage);
      munmap(whole->first, kLargePage);
      free_.erase(whole);
    } else {
      ++empty_;
    }
  }

 private:
  static uintptr_t PageOf(const char* at) {
    return reinterpret_cast<uintptr_t>(at) & ~uintptr_t(kLargePage - 1);
  }

  // A page of the large size at an address of its own, large where the
  // system has them; its memory is put in place at the first write to it.
  static char* NewPage() {
    char* const page = MapAligned(kLargePage);
    if (page == nullptr) return nullptr;
    madvise(page, kLargePage, MADV_HUGEPAGE);
    Poison(page, kLargePage);
    return page;
  }

  // Stretches not given out are not the program's; a page given back is
  // wholly its again, since its addresses may be mapped again for anything.
  static void Poison(const char* at, SIZE_T bytes) { MarkUsable(at, bytes, false); }
  static void Unpoison(const char* at, SIZE_T bytes) { MarkUsable(at, bytes, true); }

  std::map<char*, SIZE_T> free_;  // free stretches by address, none across pages
  int empty_ = 0;                 // pages wholly free
};

// Heap blocks of these sizes that are let go are kept (a few) for the next
// blocks asked of about their size: the heap gives the top of its memory
// back to the system when a block there is freed, and the next block then
// costs a fault a page at its first write, which on a virtual machine is
// several times clearing the whole block again. An object read and let go
// per question (a search's object) takes one such block each time.
// They are had at one size, so that any kept block serves any of them
// (untouched, the bytes past a block's own cost no memory).
constexpr SIZE_T kKeptLeast = SIZE_T(64) << 10;
constexpr SIZE_T kKeptCapacity = SIZE_T(124) << 10;
// None where the heap is watched: a block given again would pass by the
// watch on memory used after it was let go.
constexpr int kKeptMost = MC_HEAP_WATCHED ? 0 : 4;

// Blocks by disguised address: the key is the address plus a constant that
// takes it out of the address space, so that the leak checker of the test
// build does not count this table as a reference and still reports blocks
// the library forgot to free. Order is kept, so a lookup by an inner address
// still finds its block.
constexpr uintptr_t kDisguise = uintptr_t(1) << 62;

struct Allocator {
  std::mutex lock;
  std::map<uintptr_t, Block> blocks;
  // Blocks of kKeptCapacity let go, kept for the next.
  void* kept[kKeptMost > 0 ? kKeptMost : 1] = {};
  int keptCount = 0;
  Packing packing;

  // The block kept last, taken from the list; null when none is.
  void* TakeKept() { return keptCount > 0 ? kept[--keptCount] : nullptr; }
  // Keeps a block let go; false when the list is full.
  bool Keep(void* at) {
    if (keptCount == kKeptMost) return false;
    kept[keptCount++] = at;
    return true;
  }
};

// The stretch of a packed block of `size` bytes.
SIZE_T Packed(SIZE_T size) { return (size + kAlign - 1) & ~(kAlign - 1); }

uintptr_t Key(const void* p) { return reinterpret_cast<uintptr_t>(p) + kDisguise; }

// Made in storage of its own, not on the heap: the page allocator answers
// null when memory runs out, and throws nothing, from its first call on.
Allocator& State() {
  alignas(Allocator) static unsigned char storage[sizeof(Allocator)];
  static Allocator* state = new (storage) Allocator;  // outlives static destructors
  return *state;
}

// Notes a new block in the register: false, with nothing noted, when the
// register's node cannot be had (the caller lets the block go).
bool Note(Allocator& a, void* p, const Block& block) {
  try {
    a.blocks[Key(p)] = block;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The block holding the address; blocks.end() when none.
std::map<uintptr_t, Block>::iterator Containing(Allocator& a, uintptr_t key) {
  auto it = a.blocks.upper_bound(key);
  if (it == a.blocks.begin()) return a.blocks.end();
  --it;
  if (key - it->first < it->second.size) return it;
  return a.blocks.end();
}

// A new zero-filled block; `ready`: a mapped block comes with its pages in
// place.
void* Allocate(SIZE_T size, bool ready) {
  if (fault::TakeAllocation() || size > (SIZE_T(1) << 46)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* p = nullptr;
  uint8_t shift = 0;
  SIZE_T capacity = 0;
  if (ready && size >= kPackedLeast && size <= kPackedMost) {
    Allocator& a = State();
    std::lock_guard<std::mutex> guard(a.lock);
    if (char* at = a.packing.Take(Packed(size))) {
      if (!Note(a, at, Block{size, false, 0, 0, true})) {
        a.packing.Give(at, Packed(size));
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      PoisonSlack(at, 0, at + size, Packed(size) - size);
      return at;
    }
  }
  bool mapped = size >= (ready ? kReadyMapThreshold : kMapThreshold);
  if (mapped && ready && size >= kLargePage) {
    p = MapLarge((size + kPage - 1) & ~(kPage - 1));
  } else if (mapped) {
    SIZE_T rounded = (size + kPage - 1) & ~(kPage - 1);
    p = mmap(nullptr, rounded, PROT_READ | PROT_WRITE,
             MAP_PRIVATE | MAP_ANONYMOUS | (ready ? MAP_POPULATE : 0), -1, 0);
    if (p == MAP_FAILED) p = nullptr;
  } else if (size >= kZeroedThreshold) {
    // The heap aligns to less than promised: the block begins at the first
    // aligned byte of a little more. The bytes either side stay unusable
    // where the test build watches the heap.
    if (char* raw = static_cast<char*>(std::calloc(1, size + kAlign - 1))) {
      shift = uint8_t((kAlign - reinterpret_cast<uintptr_t>(raw) % kAlign) % kAlign);
      p = raw + shift;
      PoisonSlack(raw, shift, raw + shift + size, kAlign - 1 - shift);
    }
  } else {
    // Cleared here: a kept block, or one the heap gives (the kept range
    // at the one size, its bytes past the block's own unusable where the
    // heap is watched).
    const bool keepable = size >= kKeptLeast && size <= kKeptCapacity;
    if (keepable) {
      capacity = kKeptCapacity;
      Allocator& a = State();
      std::lock_guard<std::mutex> guard(a.lock);
      p = a.TakeKept();
    }
    if (p == nullptr && posix_memalign(&p, kAlign, keepable ? capacity : size) != 0) p = nullptr;
    if (p != nullptr) {
      if (keepable) PoisonSlack(p, 0, static_cast<char*>(p) + size, capacity - size);
      std::memset(p, 0, size);
    }
  }
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Allocator& a = State();
  std::lock_guard<std::mutex> guard(a.lock);
  if (Note(a, p, Block{size, mapped, shift, capacity})) return p;
  // No node for it: the block goes back as VirtualFree would let it go.
  if (mapped)
    munmap(p, (size + kPage - 1) & ~(kPage - 1));
  else if (capacity != kKeptCapacity || !a.Keep(p))
    std::free(static_cast<char*>(p) - shift);
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}

}  // namespace

void* VirtualAlloc(void* address, SIZE_T size, DWORD type, DWORD /*protect*/) {
  if (size == 0 || !(type & (MEM_COMMIT | MEM_RESERVE))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Allocator& a = State();
  if (address) {
    std::lock_guard<std::mutex> guard(a.lock);
    auto it = Containing(a, Key(address));
    // The range must lie inside the block; compared without adding, so that
    // a huge size cannot wrap around and pass.
    if (it == a.blocks.end() || !(type & MEM_COMMIT) ||
        size > it->second.size - (Key(address) - it->first)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    return address;
  }
  return Allocate(size, false);
}

void* AllocPagesReady(SIZE_T size) {
  if (size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Allocate(size, true);
}

BOOL VirtualFree(void* address, SIZE_T size, DWORD type) {
  if (!address) return Fail(ERROR_INVALID_PARAMETER);
  Allocator& a = State();
  uintptr_t addr = Key(address);
  if (type == MEM_RELEASE) {
    Block b;
    {
      std::lock_guard<std::mutex> guard(a.lock);
      auto it = a.blocks.find(addr);
      if (it == a.blocks.end() || size != 0) return Fail(ERROR_INVALID_PARAMETER);
      b = it->second;
      a.blocks.erase(it);
      if (b.capacity == kKeptCapacity && a.Keep(address)) return TRUE;
    }
    if (b.packed) {
      // Cleared outside the lock: the stretch is no one's until given back.
      std::memset(address, 0, b.size);
      std::lock_guard<std::mutex> guard(a.lock);
      a.packing.Give(static_cast<char*>(address), Packed(b.size));
      return TRUE;
    }
    if (b.mapped)
      munmap(address, (b.size + kPage - 1) & ~(kPage - 1));
    else
      std::free(static_cast<char*>(address) - b.shift);
    return TRUE;
  }
  if (type == MEM_DECOMMIT) {
    std::lock_guard<std::mutex> guard(a.lock);
    auto it = Containing(a, addr);
    if (it == a.blocks.end()) return Fail(ERROR_INVALID_PARAMETER);
    SIZE_T offset = addr - it->first;
    SIZE_T n = size == 0 ? it->second.size - offset : size;
    if (n > it->second.size - offset) return Fail(ERROR_INVALID_PARAMETER);
    std::memset(address, 0, n);
    return TRUE;
  }
  return Fail(ERROR_INVALID_PARAMETER);
}

void* AllocPicture(SIZE_T size, SIZE_T* mapped) {
  *mapped = 0;
  if (MC_HEAP_WATCHED || size < kLargePage) return std::calloc(size, 1);
  const SIZE_T rounded = (size + kLargePage - 1) & ~(kLargePage - 1);
  char* const block = MapAligned(rounded);
  if (block == nullptr) return nullptr;
  madvise(block, rounded, MADV_HUGEPAGE);
  *mapped = rounded;
  return block;
}

void FreePicture(void* address, SIZE_T mapped) {
  if (mapped != 0)
    munmap(address, mapped);
  else
    std::free(address);
}

void PreferLargePages(const void* address, SIZE_T bytes) {
  const uintptr_t from = (reinterpret_cast<uintptr_t>(address) + kLargePage - 1) & ~uintptr_t(kLargePage - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(address) + bytes) & ~uintptr_t(kLargePage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

SIZE_T PageBlockSize(const void* address) {
  Allocator& a = State();
  std::lock_guard<std::mutex> guard(a.lock);
  auto it = a.blocks.find(Key(address));
  return it == a.blocks.end() ? 0 : it->second.size;
}

}  // namespace plat
