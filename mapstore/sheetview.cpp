#include "mapstore/sheetview.h"

#include <setjmp.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/file.h"
#include "platform/fileio.h"
#include "platform/memory.h"
#include "platform/pagecache.h"
#include "platform/vfs.h"

// ---------------------------------------------------------------------------
// The guarded copy
//
// Touching a page of a view past the end of its file raises SIGBUS. While
// a copy from a view is under way the handler jumps back into the copy,
// which then reports the bytes gone; a bus error anywhere else goes to the
// handler that was there before, or ends the process as it would have.
//
// The jump target is an atomic the handler reads, published with signal
// fences on both sides of the access. A plain variable would not do: the
// optimiser sees that memcpy (a builtin) and the loads of a touch cannot
// read it and that it is set to null right after, drops the store before
// the access as dead, and the handler finds no target. The fences also
// keep the access itself between publishing and withdrawing the target.

namespace {

thread_local std::atomic<sigjmp_buf*> t_copyGuard{nullptr};
static_assert(std::atomic<sigjmp_buf*>::is_always_lock_free,
              "the handler reads the jump target: it must be lock-free");
struct sigaction g_previousBusAction;

void OnBusError(int signal, siginfo_t* info, void* context) {
  sigjmp_buf* const target = t_copyGuard.load(std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_acquire);
  if (target != nullptr) siglongjmp(*target, 1);
  const struct sigaction& previous = g_previousBusAction;
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler == SIG_IGN) {
    return;
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != nullptr) {
    previous.sa_handler(signal);
  } else {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
}

void InstallBusHandler() {
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_sigaction = OnBusError;
  // Not blocked while handled: the jump out leaves the signal mask as it
  // was, so no mask needs saving on each copy.
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &g_previousBusAction);
}

std::atomic<bool> g_busHandlerInstalled{false};

// Installs the handler once for every guarded access: installed twice, it
// would take itself for the handler that was there before and, on a bus
// error outside a copy, call itself without end.
void GuardBusErrors() {
  // Once installed, a load answers: every guarded access asks.
  if (g_busHandlerInstalled.load(std::memory_order_acquire)) return;
  static std::once_flag installed;
  std::call_once(installed, InstallBusHandler);
  g_busHandlerInstalled.store(true, std::memory_order_release);
}

// Runs `access` (which reads or writes views) with the jump target
// published: true when it ran to its end, false when a page it touched was
// no longer backed by its file. Nothing `access` captures is changed after
// the jump target is set, so all of it is intact after a jump back.
template <typename Access>
bool Guarded(const Access& access) {
  GuardBusErrors();
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) {
    t_copyGuard.store(nullptr, std::memory_order_relaxed);
    return false;
  }
  t_copyGuard.store(&guard, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);  // published before the access
  access();
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the access done before withdrawn
  t_copyGuard.store(nullptr, std::memory_order_relaxed);
  return true;
}

// The loads of TouchViews: one byte at each place, volatile so none is dropped.
char TouchBytes(const char* first, const char* second, const char* third) {
  char sum = 0;
  if (first != nullptr) sum ^= *static_cast<const volatile char*>(first);
  if (second != nullptr) sum ^= *static_cast<const volatile char*>(second);
  if (third != nullptr) sum ^= *static_cast<const volatile char*>(third);
  return sum;
}

}  // namespace

bool CopyFromView(void* target, const void* source, size_t size) {
  return Guarded([&] { std::memcpy(target, source, size); });
}

bool ReadViewGuarded(void (*read)(void*), void* context) {
  return Guarded([&] { read(context); });
}

bool LoadWordFromView(const void* word, uint32_t* value) {
  uint32_t* const at = static_cast<uint32_t*>(const_cast<void*>(word));
  uint32_t got = 0;
  if (!Guarded([&] { got = std::atomic_ref<uint32_t>(*at).load(std::memory_order_acquire); }))
    return false;
  *value = got;
  return true;
}

bool LoadWordsFromView(const void* const* words, uint32_t* values, int count,
                       const void* word64, uint64_t* value64) {
  uint32_t got[kMostWordsLoaded];
  uint64_t got64 = 0;
  if (count < 0 || count > kMostWordsLoaded || (word64 != nullptr && value64 == nullptr))
    return false;
  if (!Guarded([&] {
        for (int i = 0; i < count; ++i)
          got[i] = std::atomic_ref<uint32_t>(*static_cast<uint32_t*>(const_cast<void*>(words[i])))
                       .load(std::memory_order_acquire);
        if (word64 != nullptr)
          got64 = std::atomic_ref<uint64_t>(*static_cast<uint64_t*>(const_cast<void*>(word64)))
                      .load(std::memory_order_acquire);
      }))
    return false;
  std::copy_n(got, count, values);
  if (word64 != nullptr) *value64 = got64;
  return true;
}

bool AddToWordInView(void* word, uint32_t add, uint32_t* before) {
  uint32_t* const at = static_cast<uint32_t*>(word);
  uint32_t got = 0;
  if (!Guarded([&] { got = std::atomic_ref<uint32_t>(*at).fetch_add(add); })) return false;
  *before = got;
  return true;
}

namespace {

// Compares the 16 bytes at `at` with `expected` and, when equal, stores
// `desired` there in one atomic step; else `expected` gets what they hold.
#if defined(__x86_64__)
bool CompareExchange16(void* at, uint64_t (&expected)[2], const uint64_t (&desired)[2]) {
  bool done;
  asm volatile("lock cmpxchg16b %1"
               : "=@ccz"(done), "+m"(*static_cast<unsigned __int128*>(at)), "+a"(expected[0]),
                 "+d"(expected[1])
               : "b"(desired[0]), "c"(desired[1])
               : "memory");
  return done;
}
#else
#error "a 16-byte compare-and-exchange is needed for the raise in a view"
#endif

}  // namespace

ViewRaise ExchangeBlockInView(void* block, ViewBlockStep next, void* context,
                              uint32_t (&before)[4]) {
  uint64_t* const at = static_cast<uint64_t*>(block);
  ViewRaise result = ViewRaise::Gone;
  uint32_t held[4] = {};
  const bool done = Guarded([&] {
    // A first guess; the exchange tells what the bytes hold when it is wrong.
    uint64_t seen[2] = {std::atomic_ref<uint64_t>(at[0]).load(std::memory_order_relaxed),
                        std::atomic_ref<uint64_t>(at[1]).load(std::memory_order_relaxed)};
    for (;;) {
      std::memcpy(held, seen, sizeof(held));
      uint32_t made[4];
      if (!next(held, made, context)) {
        result = ViewRaise::Marked;
        return;
      }
      uint64_t desired[2];
      std::memcpy(desired, made, sizeof(desired));
      if (CompareExchange16(at, seen, desired)) {
        result = ViewRaise::Raised;
        return;
      }
    }
  });
  if (!done) return ViewRaise::Gone;
  std::memcpy(before, held, sizeof(held));
  return result;
}

bool LoadWord64FromView(const void* word, uint64_t* value) {
  uint64_t* const at = static_cast<uint64_t*>(const_cast<void*>(word));
  uint64_t got = 0;
  if (!Guarded([&] { got = std::atomic_ref<uint64_t>(*at).load(std::memory_order_acquire); }))
    return false;
  *value = got;
  return true;
}

bool StoreWord64ToView(void* word, uint64_t value) {
  uint64_t* const at = static_cast<uint64_t*>(word);
  return Guarded([&] { std::atomic_ref<uint64_t>(*at).store(value, std::memory_order_release); });
}

ViewExchange ExchangeWord64InView(void* word, uint64_t* expected, uint64_t desired) {
  uint64_t* const at = static_cast<uint64_t*>(word);
  uint64_t seen = *expected;
  bool exchanged = false;
  if (!Guarded([&] {
        exchanged = std::atomic_ref<uint64_t>(*at).compare_exchange_strong(seen, desired);
      }))
    return ViewExchange::Gone;
  *expected = seen;
  return exchanged ? ViewExchange::Done : ViewExchange::Differs;
}

bool TouchViews(const char* first, const char* second, const char* third) {
  if (first == nullptr && second == nullptr && third == nullptr) return true;
  return Guarded([&] { TouchBytes(first, second, third); });
}

// ---------------------------------------------------------------------------
// The choice of views

namespace {
// -1 until a host chooses: views where the system puts their pages in
// place in one call.
std::atomic<int> g_sheetViews{-1};
std::atomic<bool> g_sheetWriteViews{true};
}  // namespace

bool SheetViewsChosen() {
  const int chosen = g_sheetViews.load(std::memory_order_relaxed);
  return chosen < 0 ? plat::ViewReadsPrepared() : chosen != 0;
}

bool SheetViewsAsked() { return g_sheetViews.load(std::memory_order_relaxed) >= 0; }

bool SheetViewsUsed() { return SheetViewsChosen() && plat::ViewsAllowed(); }

namespace {

void ChooseViews(int chosen) {
  const bool was = SheetViewsChosen();
  g_sheetViews.store(chosen, std::memory_order_relaxed);
  if (was != SheetViewsChosen()) plat::EmptyPageCache();
}

}  // namespace

void ChooseSheetViews(bool views) { ChooseViews(views ? 1 : 0); }

void ChooseDefaultSheetViews() { ChooseViews(-1); }

bool SheetWriteViewsChosen() { return g_sheetWriteViews.load(std::memory_order_relaxed); }

void ChooseSheetWriteViews(bool views) { g_sheetWriteViews.store(views, std::memory_order_relaxed); }

// ---------------------------------------------------------------------------
// The tables of blocks put in place

namespace {

// The tables of blocks put in place of the process's views, each a bit a
// block, numbered from 1 (a view keeps the number of its own, which fits
// where its other members leave room). Numbers are given out and taken
// back under the lock; a view reads its own table without it: the tables
// lie in chunks that never move once made.
class TPreparedTables {
 public:
  // A table of `blocks` bits, all clear: its number, 0 without memory.
  uint32_t Take(uint64_t blocks) {
    std::lock_guard<std::mutex> guard(lock_);
    uint32_t number;
    if (!free_.empty()) {
      number = free_.back();
      free_.pop_back();
    } else {
      if (next_ >= uint32_t(CHUNKS) * CHUNK) return 0;
      // Room for every number given out to come back without an
      // allocation, made before the number is: Give runs where nothing may
      // throw (a view closed while a failed allocation unwinds). Made in
      // doubling steps, not a new block a number.
      try {
        if (free_.capacity() <= next_) free_.reserve(std::max<size_t>(64, 2 * size_t(next_)));
      } catch (const std::bad_alloc&) {
        return 0;
      }
      if (chunks_[next_ / CHUNK].load(std::memory_order_relaxed) == nullptr) {
        TABLE* chunk = new (std::nothrow) TABLE[CHUNK];
        if (chunk == nullptr) return 0;
        chunks_[next_ / CHUNK].store(chunk, std::memory_order_release);
      }
      number = ++next_;
    }
    TABLE& t = At(number);
    try {
      t.Bits.assign(size_t((blocks + 63) / 64), 0);
    } catch (const std::bad_alloc&) {
      free_.push_back(number);  // within the room made for it
      return 0;
    }
    return number;
  }
  // Table `number` comes back (0: none), without an allocation.
  void Give(uint32_t number) {
    if (number == 0) return;
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<uint64_t>().swap(At(number).Bits);
    free_.push_back(number);
  }
  std::vector<uint64_t>& Bits(uint32_t number) { return At(number).Bits; }

 private:
  enum : uint32_t { CHUNK = 1024, CHUNKS = 4096 };
  struct TABLE {
    std::vector<uint64_t> Bits;
  };
  TABLE& At(uint32_t number) {
    return chunks_[(number - 1) / CHUNK].load(std::memory_order_acquire)[(number - 1) % CHUNK];
  }

  std::mutex lock_;
  std::atomic<TABLE*> chunks_[CHUNKS] = {};
  std::vector<uint32_t> free_;
  uint32_t next_ = 0;
};

// Never destroyed: views still open when the process ends keep their
// numbers. Made in static storage, without an allocation: a view closed
// while a failed allocation unwinds (a map that could not be made) may be
// the process's first to ask for it.
TPreparedTables& PreparedTables() {
  alignas(TPreparedTables) static unsigned char storage[sizeof(TPreparedTables)];
  static TPreparedTables* const tables = new (storage) TPreparedTables;
  return *tables;
}

}  // namespace

// ---------------------------------------------------------------------------
// The shelf of views

namespace {

struct IDENTITYHASH {
  size_t operator()(const plat::FILEIDENTITY& i) const {
    return std::hash<uint64_t>()(i.Id * 0x9E3779B97F4A7C15ull ^ i.Volume);
  }
};

struct SHELVED {
  const char* View = nullptr;
  int64_t Length = 0;
  uint64_t Order = 0;  // when shelved
};

struct SHELF {
  enum : size_t { MOST_VIEWS = 4096 };
  static constexpr int64_t MOST_BYTES = int64_t(1) << 30;

  std::mutex Lock;
  std::unordered_map<plat::FILEIDENTITY, SHELVED, IDENTITYHASH> Views;
  // The views by the order shelved, oldest first; an entry whose view was
  // taken or shelved again since (another Order) stands for nothing.
  std::deque<std::pair<plat::FILEIDENTITY, uint64_t>> Order;
  uint64_t Next = 0;
  int64_t Bytes = 0;
  std::atomic<size_t> Count{0};

  // Keeps only the entries of the order that stand for a view shelved.
  void Compact() {
    std::erase_if(Order, [&](const std::pair<plat::FILEIDENTITY, uint64_t>& e) {
      const auto at = Views.find(e.first);
      return at == Views.end() || at->second.Order != e.second;
    });
  }
  // Lets go of the view of `at`.
  void Drop(decltype(Views)::iterator at) {
    plat::UnmapViewOfFile(at->second.View);
    Bytes -= at->second.Length;
    Views.erase(at);
  }
};

// Never destroyed: views still shelved when the process ends go with it.
SHELF& Shelf() {
  static SHELF* shelf = new SHELF;
  return *shelf;
}

}  // namespace

void TSheetView::Shelve() {
  plat::FILEIDENTITY identity;
  if (view_ == nullptr || file_ == nullptr || !plat::ViewsAllowed() ||
      !plat::FileViewsShared(file_) || !plat::GetHandleIdentity(file_, &identity))
    return Close();
  SHELF& shelf = Shelf();
  {
    std::lock_guard<std::mutex> guard(shelf.Lock);
    try {
      auto at = shelf.Views.find(identity);
      if (at != shelf.Views.end()) shelf.Drop(at);
      const uint64_t order = ++shelf.Next;
      shelf.Order.emplace_back(identity, order);
      shelf.Views.emplace(identity, SHELVED{view_, length_, order});
      shelf.Bytes += length_;
    } catch (const std::bad_alloc&) {
      shelf.Count.store(shelf.Views.size(), std::memory_order_relaxed);
      return Close();
    }
    // The order is kept to about the views it holds: the entries that
    // stand for nothing go, the views keep their places.
    if (shelf.Order.size() > 2 * shelf.Views.size() + 64) shelf.Compact();
    // The oldest go while the shelf holds too many.
    while (!shelf.Order.empty() &&
           (shelf.Views.size() > SHELF::MOST_VIEWS || shelf.Bytes > SHELF::MOST_BYTES)) {
      const auto [oldest, order] = shelf.Order.front();
      shelf.Order.pop_front();
      auto at = shelf.Views.find(oldest);
      if (at != shelf.Views.end() && at->second.Order == order) shelf.Drop(at);
    }
    shelf.Count.store(shelf.Views.size(), std::memory_order_relaxed);
  }
  view_ = nullptr;
  length_ = 0;
  pastReads_ = 0;
  PreparedTables().Give(prepared_);
  prepared_ = 0;
}

void TSheetView::TakeShelved(HANDLE file) {
  SHELF& shelf = Shelf();
  plat::FILEIDENTITY identity;
  if (shelf.Count.load(std::memory_order_relaxed) == 0 || !plat::GetHandleIdentity(file, &identity))
    return;
  // Only a file that has a view on the shelf asks its file system whether
  // views are shared: the shelf may hold the views of other maps' files,
  // and a file opened without one should cost nothing more for it.
  {
    std::lock_guard<std::mutex> guard(shelf.Lock);
    if (shelf.Views.find(identity) == shelf.Views.end()) return;
  }
  if (!plat::FileViewsShared(file)) return;
  std::lock_guard<std::mutex> guard(shelf.Lock);
  auto at = shelf.Views.find(identity);
  if (at == shelf.Views.end()) return;
  view_ = at->second.View;
  length_ = at->second.Length;
  shelf.Bytes -= length_;
  shelf.Views.erase(at);
  shelf.Count.store(shelf.Views.size(), std::memory_order_relaxed);
  KeepPrepared();
}

// ---------------------------------------------------------------------------
// TSheetView

void TSheetView::Close() {
  if (view_ != nullptr) plat::UnmapViewOfFile(view_);
  view_ = nullptr;
  length_ = 0;
  pastReads_ = 0;
  PreparedTables().Give(prepared_);
  prepared_ = 0;
}

void TSheetView::KeepPrepared() {
  // Nothing is known in place of a view just had: its blocks are put in
  // place as reads come to them (a view taken from the shelf has most of
  // them already, and the call finds them so at once).
  PreparedTables().Give(prepared_);
  prepared_ = 0;
  if (view_ != nullptr && plat::ViewReadsPrepared())
    prepared_ = PreparedTables().Take((uint64_t(length_) >> BLOCK_SHIFT) + 1);
}

bool TSheetView::Prepared(int64_t offset) const {
  if (prepared_ == 0) return true;
  const uint64_t block = uint64_t(offset) >> BLOCK_SHIFT;
  return (PreparedTables().Bits(prepared_)[block >> 6] >> (block & 63) & 1) != 0;
}

void TSheetView::Prepare(int64_t offset, int64_t size) {
  if (prepared_ == 0 || size <= 0) return;
  std::vector<uint64_t>& bits = PreparedTables().Bits(prepared_);
  auto in = [&](uint64_t b) { return (bits[b >> 6] >> (b & 63) & 1) != 0; };
  const uint64_t last = uint64_t(offset + size - 1) >> BLOCK_SHIFT;
  bool placed = false;
  for (uint64_t b = uint64_t(offset) >> BLOCK_SHIFT; b <= last; ++b) {
    if (in(b)) continue;
    uint64_t end = b + 1;
    while (end <= last && !in(end)) ++end;
    // A run the call refuses (a page past a file cut short) is left to
    // fault in, and to the guard of the copy.
    if (plat::PrepareViewRead(view_, SIZE_T(b << BLOCK_SHIFT), SIZE_T((end - b) << BLOCK_SHIFT))) {
      for (uint64_t k = b; k < end; ++k) bits[k >> 6] |= uint64_t(1) << (k & 63);
      placed = true;
    }
    b = end;
  }
  // Every block of the view in place: the table goes, and the reads to
  // come look at it no more.
  if (placed && AllPrepared(bits)) {
    PreparedTables().Give(prepared_);
    prepared_ = 0;
  }
}

bool TSheetView::AllPrepared(const std::vector<uint64_t>& bits) const {
  // The blocks that hold bytes of the view.
  const uint64_t blocks = (uint64_t(length_) + (uint64_t(1) << BLOCK_SHIFT) - 1) >> BLOCK_SHIFT;
  if (bits.size() < (blocks + 63) / 64) return false;
  for (uint64_t w = 0; w < blocks / 64; ++w)
    if (bits[w] != ~uint64_t(0)) return false;
  const uint64_t rest = blocks % 64, last = (uint64_t(1) << rest) - 1;
  return rest == 0 || (bits[blocks / 64] & last) == last;
}

bool TSheetView::Map(HANDLE file) {
  Close();
  HANDLE mapping = plat::CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) return false;
  void* view = plat::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  plat::CloseHandle(mapping);
  if (view == nullptr) return false;
  view_ = static_cast<const char*>(view);
  length_ = static_cast<int64_t>(plat::ViewSize(view));
  KeepPrepared();
  return true;
}

void TSheetView::TakeFile(HANDLE file) {
  if (file == file_) return;
  Close();
  file_ = file;
  pastReads_ = UNLOOKED;
}

namespace {

// The table of the reads by call of a file without a view (ReadByCall):
// how many bits are set and how many there are, how many pages share a
// bit, this thread's count of reads at the file's last read and the length
// of its run of reads, the reads that came back to pages read before and
// the first and last bit of the last read, the bits set when the run
// began, then the bits of the pages read.
constexpr uint32_t kCovered = 0, kPageBits = 1, kPagesABit = 2, kLastRead = 3, kRun = 4,
                   kCameBack = 5, kFirstBit = 6, kLastBit = 7, kRunCovered = 8, kBitsAt = 9;

// This thread's reads through views of sheet files and by call, for the
// runs of a file's reads (ReadByCall). Every read counts, so that a file
// mapped does not draw the reads of the others closer together.
thread_local uint64_t t_sheetReads = 0;

}  // namespace

// The reads by call of a file before its coverage maps it, and the pages
// of a file its first run of reads maps no more (ReadByCall).
constexpr uint64_t kMapLeastReads = 64, kFirstRunPages = 256;

bool TSheetView::ReadByCall(int64_t offset, int64_t size, int mapAfter) {
  ++pastReads_;
  if (mapAfter <= MAP_AFTER_READS) return pastReads_ >= mapAfter;  // the count alone
  // A bit a page, each page of a larger file than MOST_PAGE_BITS pages
  // sharing its bit with its neighbours; without memory for the table, the
  // count alone. The pages as the handle last saw the file's length (at
  // its opening or its own writes): a sheet opened and read costs no call
  // for it, and the table is only shaped by it.
  if (prepared_ == 0) {
    const uint64_t pages = uint64_t(std::max<int64_t>(1, (plat::FileLengthSeen(file_) + 4095) >> 12));
    const uint64_t perBit = (pages + MOST_PAGE_BITS - 1) / MOST_PAGE_BITS;
    const uint64_t bits = (pages + perBit - 1) / perBit;
    prepared_ = PreparedTables().Take((kBitsAt + (bits + 63) / 64) * 64);
    if (prepared_ != 0) {
      std::vector<uint64_t>& t = PreparedTables().Bits(prepared_);
      t[kPageBits] = bits;
      t[kPagesABit] = perBit;
    }
  }
  if (prepared_ == 0) return pastReads_ >= mapAfter;
  std::vector<uint64_t>& t = PreparedTables().Bits(prepared_);
  // A run: a question that reads many records of one file.
  if (t_sheetReads - t[kLastRead] <= uint64_t(RUN_GAP) + 1) {
    ++t[kRun];
  } else {
    t[kRun] = 1;
    t[kRunCovered] = t[kCovered];
  }
  t[kLastRead] = t_sheetReads;
  // The pages covered, each counted once (those past the pages the table
  // was made for share the last bit). A process that goes over
  // the same places again reads the same pages again and covers no more:
  // a file is mapped while its pages are first read or not at all, so that
  // their first touches (at the mapping, or as they are read) come with
  // their first reads, not with the process's next pass over them. Spread
  // over a large file, reads by call cost less than the touches of a view.
  const uint64_t bits = t[kPageBits], perBit = t[kPagesABit];
  const uint64_t firstBit = std::min(bits - 1, (uint64_t(offset) >> 12) / perBit);
  const uint64_t lastBit = std::min(bits - 1, (uint64_t(offset + size - 1) >> 12) / perBit);
  bool again = false;
  for (uint64_t bit = firstBit; bit <= lastBit; ++bit) {
    uint64_t& word = t[kBitsAt + bit / 64];
    const uint64_t mask = uint64_t(1) << (bit & 63);
    if ((word & mask) == 0) {
      ++t[kCovered], word |= mask;
    } else if (bit < t[kFirstBit] || bit > t[kLastBit]) {
      // A record read in two steps, or a piece beside the last one, comes
      // back at once to the pages of the read before: not counted.
      again = true;
    }
  }
  t[kFirstBit] = firstBit, t[kLastBit] = lastBit;
  if (again) ++t[kCameBack];
  // A run maps the file once it came to at least twice as many reads as
  // the pages it met first: its records lie close together (a sheet
  // painted or culled), so its pages pay for their first touches within
  // it. A question that reads records spread over a large file (a select
  // in a sheet of 100,000 objects) meets a new page at nearly every read
  // and is not a run to map for: each page would cost a touch of the view
  // where it costs a read call.
  if (t[kRun] >= uint64_t(mapAfter) && (t[kCovered] - t[kRunCovered]) * 2 <= t[kRun]) return true;
  // Coverage: an eighth of the file and MAP_COVERED_LEAST pages, or, a
  // small file, an eighth once its reads came back MAP_CAME_BACK times (not
  // while it is being written, a page or two read over and over, to be
  // mapped at that length). Only once the file was read by call
  // kMapLeastReads times, or half as many times as it has pages where
  // fewer: its view's pages put in place cost several read calls each (ten
  // or more where a virtual machine's host keeps the guest's page tables),
  // which the first questions of a process, reading each sheet here and
  // there, do not pay back. And a file of kFirstRunPages or more not within
  // the first run of its reads: a question that reads a good part of it
  // once (the first select in a sheet) tells nothing of a process coming
  // back to it, and the pages it read, put in place in the view, would cost
  // the question more than its reads. A smaller file's pages (a small
  // sheet's files, read whole by a first click) cost it little more, and
  // its next question reads them at the speed of memory.
  const uint64_t covered = t[kCovered];
  const uint64_t pages = bits * perBit;
  const uint64_t leastReads = std::min<uint64_t>(kMapLeastReads, pages / 2);
  return covered * 8 >= bits && uint64_t(pastReads_) >= leastReads &&
         (uint64_t(pastReads_) > t[kRun] || pages < kFirstRunPages) &&
         (covered >= uint64_t(MAP_COVERED_LEAST) || t[kCameBack] >= uint64_t(MAP_CAME_BACK));
}

int64_t TSheetView::Read(HANDLE file, int64_t offset, void* buffer, int64_t size, int mapAfter,
                         bool pooled) {
  if (offset < 0 || size < 0) return -1;
  ++t_sheetReads;
  char* out = static_cast<char*>(buffer);
  // The fault layer of the tests is to see every read, unless it allows views.
  const bool viewed = plat::ViewsAllowed();
  TakeFile(file);
  // The first read through a handle without a view takes the file's view
  // from the shelf, when a sheet given back left one there.
  if (viewed && view_ == nullptr && pastReads_ == UNLOOKED) {
    pastReads_ = 0;
    TakeShelved(file);
  }
  int64_t copied = 0;
  if (viewed && offset < length_) {
    const int64_t held = size < length_ - offset ? size : length_ - offset;
    Prepare(offset, held);
    if (CopyFromView(out, view_ + offset, static_cast<size_t>(held)))
      copied = held;
    else
      Close();  // the file was cut short under the view
  }
  if (copied == size) return size;

  int64_t got = 0;
  if (pooled) {
    got = plat::ReadThroughPageCache(file, offset + copied, out + copied, size - copied);
    if (got < 0) return -1;
  } else {
    DWORD done = 0;
    if (!plat::ReadAt(file, offset + copied, out + copied, static_cast<DWORD>(size - copied), &done))
      return -1;
    got = done;
  }
  // Bytes past the view: a file read again and again is mapped
  // (ReadByCall), and mapped again once it has grown by a good part of its
  // view.
  if (viewed && got > 0) {
    const int64_t end = offset + copied + got;
    const int64_t growth = std::max<int64_t>(length_ / 8, REMAP_GROWTH);
    if (view_ != nullptr) {
      if (end >= length_ + growth) Map(file);
    } else if (ReadByCall(offset + copied, got, mapAfter)) {
      MapAfterCalls(file);
    }
  }
  return copied + got;
}

void TSheetView::MapAfterCalls(HANDLE file) {
  // The pages read by call so far, touched in the new view (those that
  // share their bits with them too): a process that comes back to them
  // finds them at the speed of memory, as if the file had been mapped at
  // its first read.
  std::vector<uint64_t> t;
  if (prepared_ != 0) t.swap(PreparedTables().Bits(prepared_));
  if (!Map(file) || t.size() < kBitsAt) return;
  constexpr int64_t kPage = 4096;
  const int64_t pagesABit = int64_t(t[kPagesABit]);
  const uint64_t bits = t[kPageBits];
  for (uint64_t bit = 0; bit < bits; ++bit) {
    if ((t[kBitsAt + bit / 64] >> (bit & 63) & 1) == 0) continue;
    // A stretch of bits set, put in place and touched together.
    const uint64_t first = bit;
    while (bit + 1 < bits && (t[kBitsAt + (bit + 1) / 64] >> ((bit + 1) & 63) & 1) != 0) ++bit;
    const int64_t from = int64_t(first) * pagesABit * kPage;
    const int64_t end = std::min(length_, int64_t(bit + 1) * pagesABit * kPage);
    if (from >= end) continue;
    Prepare(from, end - from);
    for (int64_t at = from; at < end; at += kPage) {
      char byte;
      if (!CopyFromView(&byte, view_ + at, 1)) {
        Close();  // the file was cut short under the view
        return;
      }
    }
  }
}

bool TSheetView::ReadHeld(HANDLE file, int64_t offset, void* buffer, int64_t size) {
  ++t_sheetReads;
  if (file != file_ || view_ == nullptr || offset < 0 || size < 0 || size > length_ - offset ||
      !plat::ViewsAllowed())
    return false;
  Prepare(offset, size);
  if (CopyFromView(buffer, view_ + offset, static_cast<size_t>(size))) return true;
  Close();  // the file was cut short under the view
  return false;
}

// ---------------------------------------------------------------------------
// TSheetWriteView

namespace {

// The stretch of a write view whose pages a run of appends has put in
// place together, and the smaller one a view that gets records now and
// then puts in place.
constexpr int64_t kPreparedBlock = 0x10000;
constexpr int64_t kPreparedStep = 0x4000;

// Before a store past what a write view held, whose page boundary after
// the bytes written so far was at `was` and will be at `now`: when `now`
// comes into a block of kPreparedBlock bytes that `was` was not in, the
// pages from `was` to the end of that block are put in place in one call;
// when it comes into a step of kPreparedStep bytes of the same block, the
// pages to the end of that step. A run of appends so pays a call a block
// instead of a fault a page (and a call of nothing to do a step); a view
// that gets a record now and then, as the sheets of a map written here
// and there do, a call a step, which on some machines costs half the
// faults of its pages.
void PrepareBlocksAhead(char* view, int64_t was, int64_t now) {
  if (now / kPreparedStep == was / kPreparedStep) return;
  const int64_t unit = now / kPreparedBlock != was / kPreparedBlock ? kPreparedBlock : kPreparedStep;
  const int64_t to = (now / unit + 1) * unit;
  plat::PrepareViewWrite(view, size_t(was), size_t(to - was));
}

}  // namespace

bool TSheetWriteView::Start(HANDLE file, int64_t end) {
  Finish();
  if (file == nullptr || file == refused_) return false;
  const int64_t length = plat::FileLength(file);
  if (length <= 0) return false;
  // A first write past the end (an append) would grow the file at once:
  // grown first, the file is mapped once rather than mapped, let go and
  // mapped again (letting a view go costs every processor the process ran
  // on a flush of its address translations).
  const int64_t grown = end > length ? GrownLength(length, end) : length;
  if (grown == 0 || (grown != length && !plat::SetFileLength(file, grown))) return false;
  file_ = file;
  length_ = grown;
  end_ = length;
  if (MapWhole()) {
    refused_ = nullptr;
    // For an append, the pages its first stores touch (the page the file
    // ends in, on to the page boundary after the bytes, to the end of
    // that step) are put in place in one call.
    if (grown != length) {
      const int64_t from = length & ~(PAGE - 1);
      const int64_t to = std::min(grown, ((end + PAGE - 1) / kPreparedStep + 1) * kPreparedStep);
      if (to > from) plat::PrepareViewWrite(view_, size_t(from), size_t(to - from));
    }
    return true;
  }
  // The reserve goes with the view that was to use it.
  if (grown != length) plat::SetFileLength(file, length);
  file_ = nullptr;
  length_ = end_ = 0;
  refused_ = file;
  return false;
}

bool TSheetWriteView::MapWhole() {
  HANDLE mapping = plat::CreateFileMappingA(file_, nullptr, PAGE_READWRITE, DWORD(length_ >> 32),
                                            DWORD(length_), nullptr);
  void* view = mapping != nullptr ? plat::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0) : nullptr;
  if (mapping != nullptr) plat::CloseHandle(mapping);
  if (view != nullptr && int64_t(plat::ViewSize(view)) != length_) {
    plat::UnmapViewOfFile(view);
    view = nullptr;
  }
  if (view == nullptr) return false;
  view_ = static_cast<char*>(view);
  plat::AdviseViewRandom(view);
  return true;
}

bool TSheetWriteView::Unchanged() const {
  return file_ != nullptr && plat::FileLength(file_) == length_;
}

int64_t TSheetWriteView::GrownLength(int64_t length, int64_t end) {
  const int64_t reserve = std::max<int64_t>(RESERVE, length / 4);
  const int64_t grown = (std::max(end, length + reserve) + PAGE - 1) & ~(PAGE - 1);
  return grown > int64_t(0xFFFFFFFF) ? 0 : grown;  // offsets are 32-bit
}

bool TSheetWriteView::Grow(int64_t end) {
  const int64_t length = GrownLength(length_, end);
  if (length == 0) return false;
  plat::UnmapViewOfFile(view_);
  view_ = nullptr;
  if (!plat::SetFileLength(file_, length)) return false;
  length_ = length;
  return MapWhole();
}

bool TSheetWriteView::Write(int64_t offset, const void* data, size_t size) {
  if (view_ == nullptr || offset < 0) return false;
  const int64_t end = offset + int64_t(size);
  if (end > LastPage()) {
    // A cut inside the last page leaves that page mapped: only the file's
    // length tells whether the bytes would reach the file. Another writer
    // that changed the length since the view was made may have records
    // past it: the view gives way.
    if (!Unchanged()) return false;
    if (end > length_ && !Grow(end)) return false;
    if (!CopyToView(view_ + offset, data, size)) return false;
  } else {
    // Below it, the first byte of the page at or after the end lies in the
    // file only while the file holds every byte written: touched first, it
    // faults before anything is stored when the file was cut short. A page
    // past what was written is touched by an atomic store of nothing (its
    // bytes may be another writer's descriptors, which the descriptor
    // file's reserve takes): a read would map it for reading only, and the
    // next records' stores would fault on it once more.
    //
    // Any page boundary further on tells as much. Below the end of what was
    // written, the one after that end is taken where the view has it: the
    // last write past the end touched it, so it is in place (the header's
    // write would otherwise fault in the descriptor page after it, which
    // no append stores to), and it is touched as a fresh one.
    char* const past = PageAtOrAfter(end);
    char* const frontier = PageAtOrAfter(end_);
    const bool fresh = past >= frontier;
    if (fresh) PrepareBlocksAhead(view_, frontier - view_, past - view_);
    const bool ahead = !fresh && frontier - view_ <= LastPage();
    char* const guard = ahead ? frontier : past;
    char* const target = view_ + offset;
    if (!Guarded([&] {
          if (fresh || ahead)
            std::atomic_ref<char>(*guard).fetch_or(0, std::memory_order_relaxed);
          else
            static_cast<void>(*static_cast<volatile char*>(guard));
          std::atomic_signal_fence(std::memory_order_seq_cst);  // touched before stored
          std::memcpy(target, data, size);
        }))
      return false;
  }
  if (end > end_) end_ = end;
  return true;
}

bool TSheetWriteView::Reaches(int64_t end) const {
  if (view_ == nullptr || end < 0) return false;
  if (end > LastPage()) return end <= length_ && Unchanged();
  return TouchViews(PageAtOrAfter(end), nullptr, nullptr);
}

bool TSheetWriteView::Read(int64_t offset, void* buffer, size_t size) const {
  if (view_ == nullptr || offset < 0 || offset + int64_t(size) > end_) return false;
  return CopyFromView(buffer, view_ + offset, size);
}

bool TSheetWriteView::Finish(int64_t keep) {
  if (file_ == nullptr) return true;
  // The view goes before the file is cut.
  if (view_ != nullptr) plat::UnmapViewOfFile(view_);
  view_ = nullptr;
  const int64_t end = std::max(end_, keep);
  const bool cut = length_ <= end || plat::FileLength(file_) != length_ ||
                   plat::SetFileLength(file_, end);
  Release();
  return cut;
}

void TSheetWriteView::Release() {
  if (view_ != nullptr) plat::UnmapViewOfFile(view_);
  view_ = nullptr;
  file_ = nullptr;
  length_ = end_ = 0;
}
