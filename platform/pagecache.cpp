#include "platform/pagecache.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/file_internal.h"
#include "platform/memory.h"
#include "platform/system.h"

namespace plat {

namespace {

constexpr int kPageShift = 12;
constexpr int64_t kPage = int64_t(1) << kPageShift;
// Reads longer than this go by call whole.
constexpr int64_t kLargestCached = 0x10000;
// The pool's memory is had this many pages at a time: a large page of the
// system where it has them, put in place whole. Its first touch then costs
// a fifth of a microsecond a page of 4 KB, where each small page's costs
// several read calls on a virtual machine.
constexpr int32_t kChunkPages = 512;
constexpr int64_t kDefaultBytes = int64_t(8) << 20;
// The most pages one ReadPagesAhead reads.
constexpr int32_t kAheadPages = 128;
// A page's key: the cache's number of its file above, the page's number
// in the file below.
constexpr int kFileShift = 40;

struct SLOT {
  uint64_t Key = 0;
  uint32_t Gen = 0;   // the generation of its file the page was kept in; 0: free
  int32_t Held = 0;   // bytes of the page held: fewer at the file's end
  bool Used = false;  // looked at since the clock's hand last passed
};

// An entry of the table of pages: the key and generation beside the slot,
// so that a look up touches the table alone.
struct ENTRY {
  uint64_t Key;
  int32_t Slot;  // -1: empty
  uint32_t Gen;
};

struct PAGEFILE {
  uint64_t Volume = 0;
  uint64_t Id = 0;
  uint64_t Signal = 0;   // the signal its pages were read under
  // The file's length and change time (by the file system's clock) as a
  // handle last came to read it: a handle that finds them moved drops the
  // file's pages, whatever the signal says.
  uint64_t Size = 0;
  ULONGLONG Changed = 0;
  uint32_t Gen = 0;      // its pages are those kept in this generation
  int32_t Attached = 0;  // handles that read through the cache
  int32_t Pages = 0;     // pages kept in this generation
  bool Used = false;
};

struct IDENTITY {
  uint64_t Volume;
  uint64_t Id;
  bool operator==(const IDENTITY&) const = default;
};
struct IDENTITYHASH {
  size_t operator()(const IDENTITY& i) const {
    return size_t((i.Id * 0x9E3779B97F4A7C15ull) ^ i.Volume);
  }
};

// The pool is replaced by the clock: a page looked at since the hand last
// passed it is passed over once more. A file's pages are dropped at once
// by a new generation of the file; the slots of the old one are taken
// first when the hand comes to them.
struct CACHE {
  std::mutex Lock;
  int64_t Limit = kDefaultBytes;
  std::vector<SLOT> Slots;
  std::vector<char*> Chunks;  // blocks of plat::AllocPagesReady
  std::vector<ENTRY> Table;  // open addressing by key, linear probing
  size_t Mask = 0;
  size_t Hand = 0;
  std::vector<int32_t> FreeSlots;
  uint32_t NextGen = 0;
  std::vector<PAGEFILE> Files;
  std::vector<int32_t> FreeFiles;
  std::unordered_map<IDENTITY, int32_t, IDENTITYHASH> ByIdentity;
  std::atomic<int32_t> FileCount{0};
  std::unique_ptr<char[]> Scratch;
  PAGECACHECOUNTS Counts;

  int32_t MostSlots() const { return int32_t(std::min<int64_t>(Limit / kPage, INT32_MAX / 2)); }
  char* Page(int32_t s) const {
    return Chunks[size_t(s / kChunkPages)] + int64_t(s % kChunkPages) * kPage;
  }
  // The entry a key's probe starts at: the product's highest bits, scaled
  // to the table, where both the file's number (bits 40 and up of the key)
  // and the page's reach. Lower bits of the product would leave the file
  // out, so that the same page of every file (the first of each sheet's
  // files) would pile up in one run of the table.
  size_t Home(uint64_t key) const {
    const uint64_t high = (key * 0x9E3779B97F4A7C15ull) >> 32;
    return size_t((high * (uint64_t(Mask) + 1)) >> 32);
  }
  static uint64_t Key(int32_t file, uint64_t page) { return uint64_t(file) << kFileShift | page; }
  uint32_t Generation() {
    if (++NextGen == 0) ++NextGen;  // 0 marks a free slot
    return NextGen;
  }

  // The slot of page `page` of file `file` kept in its generation, -1.
  int32_t Find(int32_t file, uint64_t page) {
    if (Table.empty()) return -1;
    const uint64_t key = Key(file, page);
    const uint32_t gen = Files[size_t(file)].Gen;
    for (size_t at = Home(key);; at = (at + 1) & Mask) {
      ++Counts.Probes;
      const ENTRY& e = Table[at];
      if (e.Slot < 0) return -1;
      if (e.Key == key && e.Gen == gen) return e.Slot;
    }
  }
  void Insert(int32_t s) {
    const SLOT& slot = Slots[size_t(s)];
    size_t at = Home(slot.Key);
    while (Table[at].Slot >= 0) at = (at + 1) & Mask;
    Table[at] = ENTRY{slot.Key, s, slot.Gen};
  }
  // Takes slot s out of the table, moving back the entries after it that
  // would no longer be found past the hole.
  void Erase(int32_t s) {
    size_t hole = Home(Slots[size_t(s)].Key);
    while (Table[hole].Slot != s) hole = (hole + 1) & Mask;
    for (size_t at = (hole + 1) & Mask;; at = (at + 1) & Mask) {
      const ENTRY& e = Table[at];
      if (e.Slot < 0) break;
      const size_t home = Home(e.Key);
      // e stays when its home lies cyclically in (hole, at].
      const bool stays = hole <= at ? (home > hole && home <= at) : (home > hole || home <= at);
      if (stays) continue;
      Table[hole] = e;
      hole = at;
    }
    Table[hole].Slot = -1;
  }

  // Whether slot s holds a page of its file's generation.
  bool Live(const SLOT& slot) const {
    return slot.Gen != 0 && Files[size_t(slot.Key >> kFileShift)].Gen == slot.Gen;
  }
  // Lets go of the page slot s holds (its file's count follows when the
  // page is of its generation).
  void Free(int32_t s) {
    SLOT& slot = Slots[size_t(s)];
    if (slot.Gen == 0) return;
    if (Live(slot)) --Files[size_t(slot.Key >> kFileShift)].Pages;
    Erase(s);
    slot.Gen = 0;
    slot.Used = false;
  }
  // Frees slot s for the next page to take first (the list of free slots
  // was reserved for every slot: no allocation).
  void Release(int32_t s) {
    Free(s);
    if (FreeSlots.size() < FreeSlots.capacity()) FreeSlots.push_back(s);
  }
  void DropFile(int32_t file) {
    PAGEFILE& f = Files[size_t(file)];
    Counts.Dropped += uint64_t(f.Pages);
    f.Pages = 0;
    f.Gen = Generation();
  }

  // The memory of the table and the scratch buffer, had at the first page
  // kept: false without it.
  bool Ready() {
    if (!Table.empty()) return true;
    size_t size = 64;
    while (size < size_t(MostSlots()) * 2) size *= 2;
    try {
      Table.assign(size, ENTRY{0, -1, 0});
      Slots.reserve(size_t(MostSlots()));
      FreeSlots.reserve(size_t(MostSlots()));
    } catch (const std::bad_alloc&) {
      Table.clear();
      return false;
    }
    Mask = size - 1;
    Scratch.reset(new (std::nothrow) char[kLargestCached + 2 * kPage]);
    if (Scratch == nullptr) {
      std::vector<ENTRY>().swap(Table);
      return false;
    }
    return true;
  }

  // A slot for a new page: one free, a new one while the pool is below its
  // bound, else the one the clock's hand stops at; -1 without memory.
  int32_t Take() {
    while (!FreeSlots.empty()) {
      const int32_t s = FreeSlots.back();
      FreeSlots.pop_back();
      if (Slots[size_t(s)].Gen == 0) return s;
    }
    if (int32_t(Slots.size()) < MostSlots()) {
      const int32_t s = int32_t(Slots.size());
      bool room = s % kChunkPages != 0;
      if (!room) {
        // The last chunk only as large as the bound leaves room for.
        const int64_t pages = std::min<int64_t>(kChunkPages, MostSlots() - s);
        char* chunk = static_cast<char*>(AllocPagesReady(SIZE_T(pages * kPage)));
        if (chunk != nullptr) {
          try {
            Chunks.push_back(chunk);
            room = true;
          } catch (const std::bad_alloc&) {
            FreePages(chunk);
          }
        }
      }
      if (room) {
        Slots.emplace_back();  // reserved: no allocation
        return s;
      }
    }
    if (Slots.empty()) return -1;
    // Twice round at most: the first pass clears the marks it meets.
    for (size_t k = 0; k < 2 * Slots.size() + 1; ++k) {
      const int32_t s = int32_t(Hand);
      Hand = Hand + 1 < Slots.size() ? Hand + 1 : 0;
      SLOT& slot = Slots[size_t(s)];
      if (slot.Gen != 0 && Live(slot) && slot.Used) {
        slot.Used = false;
        continue;
      }
      Free(s);
      return s;
    }
    return -1;
  }

  // A slot taking page `page` of file `file` (in its generation): the one
  // kept for it, or a new one; -1 without memory. Its bytes are the
  // caller's to fill (Held set after).
  int32_t Place(int32_t file, uint64_t page) {
    int32_t s = Find(file, page);
    if (s >= 0) return s;
    s = Take();
    if (s < 0) return -1;
    SLOT& slot = Slots[size_t(s)];
    PAGEFILE& f = Files[size_t(file)];
    slot.Key = Key(file, page);
    slot.Gen = f.Gen;
    slot.Held = 0;
    slot.Used = true;
    ++f.Pages;
    Insert(s);
    return s;
  }

  // The cache's number of the file a handle reads, made at its first read
  // through the cache; -1 when its identity is unknown or memory fails.
  int32_t Attach(detail::FileObject& handle) {
    if (handle.pageFile >= 0) return handle.pageFile;
    uint64_t volume = 0, id = 0;
    if (handle.io->Identity(&volume, &id) != ERROR_SUCCESS || (volume == 0 && id == 0)) return -1;
    int32_t file;
    try {
      const auto at = ByIdentity.find(IDENTITY{volume, id});
      if (at != ByIdentity.end()) {
        file = at->second;
      } else {
        if (!FreeFiles.empty()) {
          file = FreeFiles.back();
          FreeFiles.pop_back();
        } else {
          if (Files.size() >= (size_t(1) << (63 - kFileShift))) return -1;
          Files.emplace_back();
          // Room for every entry to be freed without an allocation.
          FreeFiles.reserve(Files.capacity());
          file = int32_t(Files.size() - 1);
        }
        PAGEFILE made;
        made.Volume = volume, made.Id = id, made.Gen = Generation(), made.Used = true;
        Files[size_t(file)] = made;
        ByIdentity.emplace(IDENTITY{volume, id}, file);
        FileCount.store(int32_t(ByIdentity.size()), std::memory_order_relaxed);
      }
    } catch (const std::bad_alloc&) {
      return -1;
    }
    // A signal speaks for the changes made through its owner: a map's
    // sheet version for the writes of that map file's openers. Another map
    // file naming the same sheet files moves signals of its own, so the
    // pages kept are checked against the file itself as each handle comes
    // to read it (a sheet opened, a document opened afresh): a file changed
    // since in any way gives them up.
    PAGEFILE& kept = Files[size_t(file)];
    VfsInfo info;
    const bool stamped = handle.io->Stat(&info) == ERROR_SUCCESS;
    if (kept.Pages > 0 && (!stamped || info.size != kept.Size || info.changeTime != kept.Changed))
      DropFile(file);
    kept.Size = stamped ? info.size : 0;
    kept.Changed = stamped ? info.changeTime : 0;
    ++kept.Attached;
    handle.pageFile = file;
    return file;
  }

  // The cache's number of the file a handle names, without attaching it.
  int32_t FileOf(detail::FileObject& handle) const {
    if (handle.pageFile >= 0) return handle.pageFile;
    uint64_t volume = 0, id = 0;
    if (handle.io->Identity(&volume, &id) != ERROR_SUCCESS) return -1;
    const auto at = ByIdentity.find(IDENTITY{volume, id});
    return at != ByIdentity.end() ? at->second : -1;
  }
};

// Never destroyed: handles closed while the process ends still find it.
CACHE& Cache() {
  static CACHE* cache = new CACHE;
  return *cache;
}

int64_t ReadByCall(detail::FileObject& file, int64_t offset, void* buffer, int64_t size) {
  DWORD done = 0;
  if (!detail::ReadFrom(file, uint64_t(offset), buffer, DWORD(size), &done)) return -1;
  return done;
}

}  // namespace

BOOL SetPageSignal(HANDLE handle, PageSignalFn signal, void* context, int32_t tag) {
  const std::shared_ptr<detail::FileObject> file = detail::FindFile(handle);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  file->pageSignal = signal;
  file->pageContext = context;
  file->pageTag = tag;
  return TRUE;
}

int64_t ReadThroughPageCache(HANDLE handle, int64_t offset, void* buffer, int64_t size) {
  if (offset < 0 || size < 0 || size > INT32_MAX || (buffer == nullptr && size > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  const std::shared_ptr<detail::FileObject> file = detail::FindFile(handle);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  if (size == 0) return 0;
  CACHE& cache = Cache();
  // Asked before the cache is looked at and before the file is read: a
  // page read after a change is never kept under the signal from before it.
  const uint64_t signal =
      file->pageSignal != nullptr ? file->pageSignal(file->pageContext, file->pageTag) : 0;
  if (signal == 0 || size > kLargestCached || !file->canRead)
    return ReadByCall(*file, offset, buffer, size);
  std::unique_lock<std::mutex> guard(cache.Lock);
  const int32_t f = cache.MostSlots() > 0 && cache.Ready() ? cache.Attach(*file) : -1;
  if (f < 0) {
    guard.unlock();
    return ReadByCall(*file, offset, buffer, size);
  }
  if (cache.Files[size_t(f)].Signal != signal) {
    cache.DropFile(f);
    cache.Files[size_t(f)].Signal = signal;
  }
  char* const out = static_cast<char*>(buffer);
  const int64_t end = offset + size;
  const uint64_t last = uint64_t(end - 1) >> kPageShift;
  int64_t done = 0;
  for (uint64_t page = uint64_t(offset) >> kPageShift; page <= last; ++page) {
    const int64_t start = int64_t(page) << kPageShift;
    const int64_t from = std::max(offset, start), to = std::min(end, start + kPage);
    int32_t s = cache.Find(f, page);
    if (s >= 0) {
      // A page held in part is the file's last as read under this signal:
      // nobody has made the file longer since (a change would have moved
      // the signal, a write or a cut of this process dropped the page), so
      // a read past what it holds ends there, not at a call.
      const int64_t copied =
          std::clamp<int64_t>(start + cache.Slots[size_t(s)].Held - from, 0, to - from);
      std::memcpy(out + done, cache.Page(s) + (from - start), size_t(copied));
      done += copied;
      cache.Slots[size_t(s)].Used = true;
      ++cache.Counts.Hits;
      if (copied < to - from) break;
      continue;
    }
    DWORD got = 0;
    int64_t copied;
    if (page == last) {
      // One page (the common case): read into its slot.
      s = cache.Place(f, page);
      char* const into = s >= 0 ? cache.Page(s) : cache.Scratch.get();
      if (!detail::ReadFrom(*file, uint64_t(start), into, DWORD(kPage), &got)) {
        if (s >= 0) cache.Release(s);
        return -1;
      }
      if (s >= 0) {
        if (got == 0) {
          cache.Release(s);
        } else {
          cache.Slots[size_t(s)].Held = int32_t(got);
          ++cache.Counts.Misses;
        }
      }
      copied = std::clamp<int64_t>(start + int64_t(got) - from, 0, end - from);
      std::memcpy(out + done, into + (from - start), size_t(copied));
    } else {
      // This page and the rest of the read's, in one call.
      const int64_t run = (int64_t(last - page) + 1) << kPageShift;
      char* const scratch = cache.Scratch.get();
      if (!detail::ReadFrom(*file, uint64_t(start), scratch, DWORD(run), &got)) return -1;
      for (int64_t at = 0; at < int64_t(got); at += kPage) {
        const int32_t t = cache.Place(f, page + uint64_t(at >> kPageShift));
        if (t < 0) continue;
        const int32_t held = int32_t(std::min<int64_t>(kPage, int64_t(got) - at));
        std::memcpy(cache.Page(t), scratch + at, size_t(held));
        cache.Slots[size_t(t)].Held = held;
        ++cache.Counts.Misses;
      }
      copied = std::clamp<int64_t>(start + int64_t(got) - from, 0, end - from);
      std::memcpy(out + done, scratch + (from - start), size_t(copied));
    }
    done += copied;
    break;
  }
  file->position = uint64_t(offset + done);
  return done;
}

bool ReadPagesAhead(HANDLE handle, const int64_t* offsets, int32_t count) {
  if (offsets == nullptr || count <= 0) return false;
  const std::shared_ptr<detail::FileObject> file = detail::FindFile(handle);
  if (!file || !file->canRead) return false;
  CACHE& cache = Cache();
  const uint64_t signal =
      file->pageSignal != nullptr ? file->pageSignal(file->pageContext, file->pageTag) : 0;
  if (signal == 0) return false;
  std::lock_guard<std::mutex> guard(cache.Lock);
  const int32_t f = cache.MostSlots() > 0 && cache.Ready() ? cache.Attach(*file) : -1;
  if (f < 0) return false;
  if (cache.Files[size_t(f)].Signal != signal) {
    cache.DropFile(f);
    cache.Files[size_t(f)].Signal = signal;
  }
  // The pages not held, each once, into slots of their own: a slot the
  // clock takes again for a later page of the same call is not read twice.
  const size_t most = size_t(std::min<int32_t>(kAheadPages, cache.MostSlots() / 4));
  VfsRead reads[kAheadPages];
  int32_t slots[kAheadPages];
  size_t n = 0;
  for (int32_t i = 0; i < count && n < most; ++i) {
    if (offsets[i] < 0) continue;
    const uint64_t page = uint64_t(offsets[i]) >> kPageShift;
    if (cache.Find(f, page) >= 0) continue;
    const int32_t s = cache.Place(f, page);
    if (s < 0) break;
    reads[n] = VfsRead{page << kPageShift, cache.Page(s), DWORD(kPage), 0, 0};
    slots[n++] = s;
  }
  size_t kept = 0;
  for (size_t k = 0; k < n; ++k) {
    const SLOT& slot = cache.Slots[size_t(slots[k])];
    if (slot.Key != CACHE::Key(f, reads[k].offset >> kPageShift) || slot.Gen == 0) continue;
    reads[kept] = reads[k], slots[kept++] = slots[k];
  }
  if (kept == 0) return true;
  detail::IoReadMany(*file->io, reads, int(kept));
  for (size_t k = 0; k < kept; ++k) {
    if (reads[k].error != ERROR_SUCCESS || reads[k].done == 0) {
      cache.Release(slots[k]);
      continue;
    }
    cache.Slots[size_t(slots[k])].Held = int32_t(reads[k].done);
    ++cache.Counts.Misses;
  }
  return true;
}

int64_t PageCacheBytes() {
  CACHE& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.Lock);
  return cache.Limit;
}

void EmptyPageCache() {
  CACHE& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.Lock);
  for (size_t f = 0; f < cache.Files.size(); ++f)
    if (cache.Files[f].Used) cache.DropFile(int32_t(f));
  // The files stay, with the handles that name them; the memory goes.
  std::vector<SLOT>().swap(cache.Slots);
  for (char* chunk : cache.Chunks) FreePages(chunk);
  std::vector<char*>().swap(cache.Chunks);
  std::vector<ENTRY>().swap(cache.Table);
  std::vector<int32_t>().swap(cache.FreeSlots);
  cache.Scratch.reset();
  cache.Mask = 0;
  cache.Hand = 0;
}

void SetPageCacheBytes(int64_t bytes) {
  EmptyPageCache();
  CACHE& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.Lock);
  cache.Limit = std::max<int64_t>(bytes, 0);
}

PAGECACHECOUNTS PageCacheCounts() {
  CACHE& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.Lock);
  PAGECACHECOUNTS counts = cache.Counts;
  counts.Bytes = int64_t(cache.Slots.size()) * kPage;
  counts.Files = int32_t(cache.ByIdentity.size());
  return counts;
}

namespace detail {

void PagesWritten(FileObject& file, uint64_t offset, uint64_t size) {
  CACHE& cache = Cache();
  if (size == 0 || cache.FileCount.load(std::memory_order_relaxed) == 0) return;
  std::lock_guard<std::mutex> guard(cache.Lock);
  const int32_t f = cache.FileOf(file);
  if (f < 0 || cache.Table.empty() || cache.Files[size_t(f)].Pages == 0) return;
  const uint64_t first = offset >> kPageShift;
  const uint64_t last = (offset + size - 1) >> kPageShift;
  // A write over more pages than are kept of the file drops them all.
  if (last - first >= uint64_t(cache.Files[size_t(f)].Pages)) return cache.DropFile(f);
  for (uint64_t page = first; page <= last; ++page) {
    const int32_t s = cache.Find(f, page);
    if (s < 0) continue;
    cache.Release(s);
    ++cache.Counts.Dropped;
  }
}

void PagesCut(FileObject& file) {
  CACHE& cache = Cache();
  if (cache.FileCount.load(std::memory_order_relaxed) == 0) return;
  std::lock_guard<std::mutex> guard(cache.Lock);
  const int32_t f = cache.FileOf(file);
  if (f >= 0) cache.DropFile(f);
}

void PagesDetach(FileObject& file) {
  if (file.pageFile < 0) return;
  CACHE& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.Lock);
  const int32_t f = file.pageFile;
  file.pageFile = -1;
  PAGEFILE& pf = cache.Files[size_t(f)];
  if (--pf.Attached > 0) return;
  // Its pages go with its generation; their slots are taken first.
  cache.DropFile(f);
  cache.ByIdentity.erase(IDENTITY{pf.Volume, pf.Id});
  pf.Used = false;
  pf.Attached = 0;
  cache.FreeFiles.push_back(f);  // reserved as Files grew: no allocation
  cache.FileCount.store(int32_t(cache.ByIdentity.size()), std::memory_order_relaxed);
}

}  // namespace detail

}  // namespace plat
