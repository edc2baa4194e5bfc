#include "mapstore/sheetframes.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "mapstore/maplist.h"
#include "mapstore/objectframe.h"
#include "mapstore/sheetframegrid.h"
#include "mapstore/sheetview.h"
#include "platform/fileio.h"
#include "platform/memory.h"
#include "platform/pagecache.h"
#include "platform/system.h"
#include "platform/vfs.h"

namespace {

LONG g_minObjects = 1 << 10;
std::atomic<uint64_t> g_gridQuestions{0};
size_t g_keptBytes = 0;  // 0: not set, DefaultKeptBytes

// The indexes take about 10 to 13 bytes an object: a sixteenth of the machine's
// memory holds those of 100,000,000 objects on a machine of 24 GB, and
// 128 MB those of 10,000,000 on any machine.
size_t DefaultKeptBytes() {
  constexpr size_t kLeast = size_t(128) << 20;
  static const size_t bytes =
      std::max<size_t>(kLeast, size_t(std::min<uint64_t>(plat::PhysicalMemory() / 16, SIZE_MAX)));
  return bytes;
}

// The levels a grid may have: cells of the smallest size times 2^33 hold
// any frame of 32-bit coordinates.
constexpr int kLevels = 40;
// A frame covering more than this share of the sheet's nominal frame does
// not make the index: the walk answers it at about the same cost.
constexpr double kSmallShare = 1.0 / 16;
// The grid is laid out in steps (Lay): each entry first staged in number
// order with its cell, the staged entries then gathered group by group of
// cells where there are several, and then, group by group, put in their
// cells. A group of 4096 cells: few enough groups that the gathering
// writes to few places at once, small enough that a group's entries stay
// in the processor's cache while they are put in cells.
constexpr size_t kGroupCells = 4096;
// Entries of at most this many bytes in all are put in their cells in one
// group however many cells there are: the entries and the cells' counts
// then stay in the processor's larger cache, and the gathering by group
// is saved.
constexpr size_t kOneGroupBytes = size_t(1) << 20;
size_t g_oneGroupBytes = kOneGroupBytes;
// The gathering writes each group's entries in this many lanes, taken in
// turn by number, so that an entry's place does not wait for the one
// before in its group to be counted.
constexpr size_t kLanes = 4;
// In the bits of a frame taken: the frame reaches reach_ past its
// object's points.
constexpr uint8_t kReaches = 0x80;

// The lanes a making takes and stages its frames in: 16 where the
// processor has 512-bit vectors (with their byte, length and leading-zero
// instructions), 8 where it has 256-bit ones, else one at a time; at most
// g_mostLanes (0: as many as the processor has).
int g_mostLanes = 0;
int Lanes() {
  static const int widest =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
              __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
              __builtin_cpu_supports("avx512cd")
          ? 16
          : __builtin_cpu_supports("avx2") ? 8 : 1;
  return g_mostLanes != 0 ? std::min(g_mostLanes, widest) : widest;
}

// a / 2^shift rounded down and up (the shift of a negative number rounds
// down).
int64_t FloorShift(int64_t a, int shift) { return a >> shift; }
int64_t CeilShift(int64_t a, int shift) { return -(-a >> shift); }

// The least k with 2^k at least v (v >= 1).
int CeilLog2(double v) {
  int k = 0;
  while (k < 62 && std::ldexp(1.0, k) < v) ++k;
  return k;
}

}  // namespace

LONG TSheetFrameIndex::MinObjects() { return g_minObjects; }

void TSheetFrameIndex::SetMinObjects(LONG count) { g_minObjects = count > 1 ? count : 1; }

size_t TSheetFrameIndex::KeptBytes() {
  return g_keptBytes != 0 ? g_keptBytes : DefaultKeptBytes();
}

void TSheetFrameIndex::SetKeptBytes(size_t bytes) { g_keptBytes = bytes != 0 ? bytes : 1; }

void TSheetFrameIndex::SetOneGroupBytes(size_t bytes) {
  g_oneGroupBytes = bytes != 0 ? bytes : kOneGroupBytes;
}

void TSheetFrameIndex::SetMostLanes(int lanes) { g_mostLanes = lanes > 0 ? lanes : 0; }

uint64_t TSheetFrameIndex::GridQuestions() {
  return g_gridQuestions.load(std::memory_order_relaxed);
}

void TSheetFrameGrid::Forget() {
  made_ = serves_ = false;
  sheet_ = 0;
  file_ = nullptr;
  count_ = first_ = last_ = 0;
  x0_ = y0_ = 0;
  base_ = 0;
  reach_ = 0;
  extent_ = SPAN{1, 1, 0, 0};
  std::vector<LEVEL>().swap(levels_);
  GRIDARRAY<uint8_t>().swap(narrow_);
  GRIDARRAY<int32_t>().swap(places_);
  wide_ = false;
  GRIDARRAY<int32_t>().swap(starts_);
  GRIDARRAY<ENTRY>().swap(entries_);
  std::vector<EXTRA>().swap(extras_);
  asked_ = refused_ = byPoints_ = false;
  std::vector<int64_t>().swap(keys_);
}

size_t TSheetFrameGrid::Bytes() const {
  return levels_.capacity() * sizeof(LEVEL) + narrow_.capacity() +
         places_.capacity() * sizeof(int32_t) +
         starts_.capacity() * sizeof(int32_t) + entries_.capacity() * sizeof(ENTRY) +
         extras_.capacity() * sizeof(EXTRA) + keys_.capacity() * sizeof(int64_t);
}

bool TSheetFrameGrid::ForSheet(const TMapList& list) const {
  return made_ && sheet_ == list.ListNumber && file_ == list.Files[SHEET_HDR];
}

bool TSheetFrameGrid::InStep(const TMapList& list) const {
  return ForSheet(list) && count_ == list.Head.Count && first_ == list.Head.First &&
         last_ == list.Head.Last;
}

namespace {

// The lowest and highest coordinates of a frame, whichever way round it
// is stored: a frame whose corners are swapped still meets what its
// descriptor's test lets it meet.
template <typename Span>
Span SpanOf(const FRAME& f) {
  return Span{std::min<int64_t>(f.X1, f.X2), std::min<int64_t>(f.Y1, f.Y2),
              std::max<int64_t>(f.X1, f.X2), std::max<int64_t>(f.Y1, f.Y2)};
}

template <typename Span>
bool Meet(const Span& a, const Span& b) {
  return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// The least k with 2^(base + k) at least `size`, at most the last level.
int LevelFor(int64_t size, int base) {
  if (size <= (int64_t(1) << base)) return 0;
  return std::min(int(std::bit_width(uint64_t(size - 1) >> base)), kLevels - 1);
}

// A descriptor's frame with its corners in order (inlined into the loop
// over every descriptor of a sheet).
[[gnu::always_inline]] inline FRAME OrderedFrame(const FVSPR& d) {
  return FRAME{std::min(d.X1, d.X2), std::min(d.Y1, d.Y2), std::max(d.X1, d.X2),
               std::max(d.Y1, d.Y2)};
}

// The bits of a frame's size less one: its level over cells of a unit.
// The corners in order, its sides fit in 32 bits unsigned. Without a
// branch: points (size 0) and other objects come in no order.
[[gnu::always_inline]] inline int BitsOf(const FRAME& f) {
  const uint32_t size =
      std::max(uint32_t(f.X2) - uint32_t(f.X1), uint32_t(f.Y2) - uint32_t(f.Y1));
  const uint32_t less = size - uint32_t(size != 0);
  return int(std::bit_width(less | 1u)) - int(less == 0);
}

// What a frame taken keeps beside it: the bits of its size less one plus
// 1 (0 is no frame), with kReaches when it reaches reach_ past its
// object's points.
[[gnu::always_inline]] inline uint8_t TakenBits(const FRAME& f, bool reaches) {
  return uint8_t(BitsOf(f) + 1) | (reaches ? kReaches : 0);
}

}  // namespace

int32_t TSheetFrameGrid::CellOf(const SPAN& s, int* level, int64_t* column,
                                 int64_t* row) const {
  *level = LevelFor(std::max(s.x2 - s.x1, s.y2 - s.y1), base_);
  if (*level >= int(levels_.size()) || levels_[size_t(*level)].columns == 0) return -1;
  const LEVEL& l = levels_[size_t(*level)];
  // A frame outside the grid (written since) is held beside it.
  if (s.x1 < x0_ || s.y1 < y0_) return -1;
  *column = (s.x1 - x0_) >> l.shift, *row = (s.y1 - y0_) >> l.shift;
  if (*column >= l.columns || *row >= l.rows) return -1;
  return l.first + int32_t(*row * l.columns + *column);
}

TSheetFrameGrid::ENTRY TSheetFrameGrid::EntryAt(uint32_t n, int64_t x, int64_t y, int64_t width,
                                                  int64_t height, int unit) {
  // The frame reaches less than two cells from the cell's corner: its
  // codes stay within a byte.
  return ENTRY{n, uint8_t(x >> unit), uint8_t(y >> unit), uint8_t(CeilShift(x + width, unit)),
               uint8_t(CeilShift(y + height, unit))};
}

TSheetFrameGrid::ENTRY TSheetFrameGrid::EntryOf(uint32_t n, const SPAN& s, const LEVEL& l,
                                                  int64_t column, int64_t row) const {
  const int64_t cx = x0_ + (column << l.shift), cy = y0_ + (row << l.shift);
  return EntryAt(n, s.x1 - cx, s.y1 - cy, s.x2 - s.x1, s.y2 - s.y1, l.unit);
}

namespace {

// The context that tells which objects of the sheet have frames reaching
// a known margin past their points, and how far.
OBJECTFRAMECONTEXT FrameContextOf(const TMapList& list) {
  OBJECTFRAMECONTEXT context{};
  context.UserMap = 1;  // no owner: no margin known
  if (const TMapBase* owner = list.GetOwner())
    SetObjectFrameContext(&context, &owner->Passport, owner->Classifier);
  return context;
}

}  // namespace

uint32_t TSheetFrameGrid::Marked(const TMapList& list, LONG n, const FVSPR& desc) const {
  if (reach_ <= 0) return uint32_t(n);
  return ObjectFramePointsReach(FrameContextOf(list), &desc) >= reach_ ? uint32_t(n) | REACHES
                                                                        : uint32_t(n);
}

void TSheetFrameGrid::Widen(const SPAN& s) {
  if (extent_.x1 > extent_.x2) {
    extent_ = s;
    return;
  }
  extent_.x1 = std::min(extent_.x1, s.x1), extent_.y1 = std::min(extent_.y1, s.y1);
  extent_.x2 = std::max(extent_.x2, s.x2), extent_.y2 = std::max(extent_.y2, s.y2);
}

bool TSheetFrameGrid::PutExtra(LONG n, int32_t run, const FRAME& frame) {
  // Beyond this the list costs a question more than making the index again.
  if (extras_.size() >= size_t(4096 + count_ / 64)) return false;
  try {
    extras_.push_back(EXTRA{n, run, frame});
    SetPlace(size_t(n), ExtraPlace(extras_.size() - 1));
  } catch (const std::bad_alloc&) {
    return false;
  }
  Widen(SpanOf<SPAN>(frame));
  return true;
}

void TSheetFrameGrid::MakeWide() {
  if (wide_) return;
  GRIDARRAY<int32_t> words(narrow_.size());
  for (size_t n = 0; n < narrow_.size(); ++n) words[n] = PlaceOfByte(narrow_[n]);
  places_.swap(words);
  GRIDARRAY<uint8_t>().swap(narrow_);
  wide_ = true;
}

void TSheetFrameGrid::SetPlace(size_t n, int32_t place) {
  if (!wide_ && Narrowable(place)) {
    narrow_[n] = NarrowOf(place);
    return;
  }
  MakeWide();
  places_[n] = place;
}

void TSheetFrameGrid::PushPlace(int32_t place) {
  if (!wide_ && Narrowable(place)) {
    narrow_.push_back(NarrowOf(place));
    return;
  }
  MakeWide();
  places_.push_back(place);
}

namespace {

// The working memory of the makings of the process, kept from one to the
// next: memory the process has not touched yet costs a fault a page, on
// virtual machines many times what the making does with it, and freed
// blocks this large go back to the system at once. It holds what the
// largest sheet made needed (about 40 bytes an object), in whole large
// pages had with their memory in place (plat::AllocPagesReady): the first
// making of a process, whose working memory is all new, pays one clearing
// per 2 MB, not a fault per small page (on a virtual machine over ten
// milliseconds for a sheet of 100,000 objects). Carved into aligned parts
// for one making at a time (the host calls the library from one thread at
// a time).
class MAKESCRATCH {
 public:
  MAKESCRATCH() = default;
  MAKESCRATCH(const MAKESCRATCH&) = delete;
  MAKESCRATCH& operator=(const MAKESCRATCH&) = delete;
  ~MAKESCRATCH() { plat::FreePages(memory_); }

  // Room for `bytes` in all (the parts taken before are let go); throws
  // std::bad_alloc without memory.
  void Reset(size_t bytes) {
    bytes += 64 * kAlign;
    if (bytes > size_) {
      plat::FreePages(memory_);
      memory_ = nullptr;
      size_ = 0;
      const size_t rounded = (bytes + kLargePage - 1) & ~(kLargePage - 1);
      memory_ = static_cast<char*>(plat::AllocPagesReady(rounded));
      if (memory_ == nullptr) throw std::bad_alloc();
      size_ = rounded;
    }
    used_ = 0;
  }
  // The next part of `bytes`, aligned; null past what Reset made room for.
  template <typename T>
  T* Take(size_t count) {
    const size_t at = (used_ + kAlign - 1) & ~(kAlign - 1);
    const size_t bytes = count * sizeof(T);
    if (at + bytes > size_) return nullptr;
    used_ = at + bytes;
    return reinterpret_cast<T*>(memory_ + at);
  }

 private:
  static constexpr size_t kAlign = 64;
  static constexpr size_t kLargePage = size_t(2) << 20;
  char* memory_ = nullptr;
  size_t size_ = 0;
  size_t used_ = 0;
};

MAKESCRATCH& MakeScratch() {
  static MAKESCRATCH scratch;
  return scratch;
}

// Descriptors `first` to `first + count - 1` of a descriptor file into
// `out`, by one call: not through the process's page cache, whose pages
// the questions' own reads (a few descriptors and records each) use far
// better than a copy of every descriptor of each sheet made.
bool ReadDescriptors(HANDLE file, LONG first, LONG count, FVSPR* out) {
  const int64_t at = int64_t(first) * SHEET_RECORD_SIZE;
  const int64_t bytes = int64_t(count) * SHEET_RECORD_SIZE;
  return plat::ReadExactAt(file, at, out, DWORD(bytes));
}

// Whether the frames of a kind's lines or areas reach `reach` past their
// points (those of other local types, and any where the reach is 0, do
// not): two bits for every kind of the classifier, whether it is known and
// the answer, in a table by kind, so that a kind's parameters are asked
// once a making however many kinds a sheet has, and eight or sixteen
// kinds are looked up at once.
class KINDREACHES {
 public:
  static constexpr uint32_t kKnown = 1, kReachesBit = 2;
  KINDREACHES(const OBJECTFRAMECONTEXT& context, LONG reach) : context_(context), reach_(reach) {}
  // Whether any frame may reach past its points.
  bool Any() const { return reach_ > 0; }
  // Whether the frames of local type `type` may: lines and areas.
  static bool Reaching(uint32_t type) { return type <= uint32_t(LOCAL_POLYGON); }
  // The two bits of kind `code` (0 until it is known).
  uint32_t BitsOf(uint32_t code) const { return words_[code >> 4] >> ((code & 15) << 1) & 3; }
  [[gnu::always_inline]] bool Of(const FVSPR& d) {
    if (reach_ <= 0 || !Reaching(uint32_t(FvsprLocal(&d)))) return false;
    uint32_t bits = BitsOf(d.Code);
    if ((bits & kKnown) == 0) [[unlikely]]
      bits = Learn(d);
    return (bits & kReachesBit) != 0;
  }
  // The table: kind k's bits in word k / 16, from bit 2 (k % 16).
  const uint32_t* Words() const { return words_; }
  // The slot of a kind among 32 (the bits kept at hand, in two registers
  // where the processor has 512-bit vectors).
  static constexpr uint32_t kNearFactor = 0x9E3779B1u;
  static uint32_t NearSlotOf(uint32_t code) { return code * kNearFactor >> 27; }

 private:
  [[gnu::noinline]] uint32_t Learn(const FVSPR& d) {
    const uint32_t bits =
        kKnown | (ObjectFramePointsReach(context_, &d) >= reach_ ? kReachesBit : 0);
    words_[d.Code >> 4] |= bits << ((d.Code & 15) << 1);
    return bits;
  }

  const OBJECTFRAMECONTEXT& context_;
  const LONG reach_;
  uint32_t words_[(UINT16_MAX + 1) / 16] = {};
};
static_assert(LOCAL_LINE == 0 && LOCAL_POLYGON == 1);
static_assert(offsetof(FVSPR, Code) == offsetof(FVSPR, Local) + 2);

// An object's links, as the walk follows them: eight bytes, so that the
// next one's place is the number times eight (its local type apart).
struct LINKS {
  uint32_t next, back;
};

using CORNERS = TSheetFrameGrid::CORNERS;

// What the reading counts of the frames and the chain while the
// descriptors are at hand: the extent of the frames (least corners, then
// greatest), how many have each number of bits in their size less one
// (four ways in turn, so that a frame of the size the one before had does
// not wait for that one's count to be stored), the local types met, and
// how many objects are linked both ways to one of their type before them
// in number (`good`). The chain runs by local type (the objects of one
// local type after those of another, each type's in rising numbers, as
// appends lay it out) where every object but the lowest of its type is:
// each then links back to the one of its type just before it, since no
// two link forwards to one object.
struct TAKING {
  LONG x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
  LONG perBits[4][kLevels] = {};
  uint32_t present = 0;
  LONG good = 0;
  // The links forward and local types of the last sixteen objects taken
  // by vectors, objects `carried` - 16 to `carried` - 1 (0: none); taken
  // eight at a time, the last eight, in the upper half.
  uint32_t carriedNext[16] = {}, carriedType[16] = {};
  uint32_t carried = 0;
};

// One descriptor read, object n, taken as the reading takes each: its
// links, local type, frame (corners in order) and bits (TakenBits) into
// their places by number, and counted into `t`.
[[gnu::always_inline]] inline void TakeOne(const FVSPR& d, uint32_t n, KINDREACHES& kinds,
                                           LINKS* links, uint8_t* locals, const CORNERS& frames,
                                           uint8_t* bits, TAKING& t) {
  const uint32_t type = d.Local & 0x0Fu;
  links[n] = LINKS{d.Next, d.Back};
  locals[n] = uint8_t(type);
  const uint32_t b = d.Back;
  t.good += LONG(b != 0 && b < n && links[b].next == n && locals[b] == type);
  t.present |= 1u << type;
  const FRAME f = OrderedFrame(d);
  frames.Set(n, f);
  t.x1 = std::min(t.x1, f.X1), t.y1 = std::min(t.y1, f.Y1);
  t.x2 = std::max(t.x2, f.X2), t.y2 = std::max(t.y2, f.Y2);
  const int w = BitsOf(f);
  bits[n] = uint8_t(w + 1) | (kinds.Of(d) ? kReaches : 0);
  ++t.perBits[n & 3][w];
}

// The `k` descriptors read, objects `at` to `at + k - 1`, taken one by
// one (TakeOne). A function of its own over plain pointers: the stores of
// bytes could otherwise be taken to change whatever else the loop reads.
[[gnu::noinline]] void TakeRead(const FVSPR* read, LONG at, LONG k, KINDREACHES& kinds,
                                LINKS* links, uint8_t* locals, CORNERS frames, uint8_t* bits,
                                TAKING& t) {
  TAKING here = t;
  for (LONG i = 0; i < k; ++i)
    TakeOne(read[i], uint32_t(at + i), kinds, links, locals, frames, bits, here);
  t = here;
}

// Eight lanes of 32 bits, signed and not, and eight bytes.
typedef uint32_t OCTET __attribute__((vector_size(32)));
typedef int32_t SIGNED8 __attribute__((vector_size(32)));
typedef uint8_t BYTES8 __attribute__((vector_size(8)));
typedef uint8_t BYTES32 __attribute__((vector_size(32)));

// The low byte of each of eight lanes.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline BYTES8 LowBytes(OCTET v) {
  const BYTES32 b = BYTES32(v);
  return __builtin_shufflevector(b, b, 0, 4, 8, 12, 16, 20, 24, 28);
}

// As TakeRead, eight descriptors at a time in 256-bit vectors: the first
// 32 bytes of each (links, local type and kind, frame) turned into a
// vector of each field for the eight. Where a kind's answer is not kept
// yet, or at the end, one by one. Only where the processor has them.
[[gnu::noinline]] __attribute__((target("avx2"))) void TakeReadWide(
    const FVSPR* read, LONG at, LONG k, KINDREACHES& kinds, LINKS* links, uint8_t* locals,
    CORNERS frames, uint8_t* bits, TAKING& t) {
  static_assert(offsetof(FVSPR, X1) == 12 && offsetof(FVSPR, Y2) == 24 && sizeof(FVSPR) == 48);
  const OCTET iota = {0, 1, 2, 3, 4, 5, 6, 7};
  SIGNED8 least1 = SIGNED8{} + t.x1, least2 = SIGNED8{} + t.y1;
  SIGNED8 most1 = SIGNED8{} + t.x2, most2 = SIGNED8{} + t.y2;
  OCTET present = OCTET{} + t.present;
  LONG good = t.good;
  // The eight objects before (see below).
  OCTET nextBefore, typeBefore;
  std::memcpy(&nextBefore, t.carriedNext + 8, sizeof(nextBefore));
  std::memcpy(&typeBefore, t.carriedType + 8, sizeof(typeBefore));
  bool before = t.carried != 0 && t.carried == uint32_t(at);
  LONG i = 0;
  for (; i + 8 <= k; i += 8) {
    const uint32_t n0 = uint32_t(at + i);
    OCTET r0, r1, r2, r3, r4, r5, r6, r7;
    std::memcpy(&r0, read + i, sizeof(OCTET));
    std::memcpy(&r1, read + i + 1, sizeof(OCTET));
    std::memcpy(&r2, read + i + 2, sizeof(OCTET));
    std::memcpy(&r3, read + i + 3, sizeof(OCTET));
    std::memcpy(&r4, read + i + 4, sizeof(OCTET));
    std::memcpy(&r5, read + i + 5, sizeof(OCTET));
    std::memcpy(&r6, read + i + 6, sizeof(OCTET));
    std::memcpy(&r7, read + i + 7, sizeof(OCTET));
    // Rows to columns: the fields of the eight, each in a vector. First
    // pairs of rows interleaved by field, then fours, then the halves of
    // objects 0-3 and 4-7 joined.
#define MAPCORE_LOW32(p, q) __builtin_shufflevector(p, q, 0, 8, 1, 9, 4, 12, 5, 13)
#define MAPCORE_HIGH32(p, q) __builtin_shufflevector(p, q, 2, 10, 3, 11, 6, 14, 7, 15)
#define MAPCORE_LOW64(p, q) __builtin_shufflevector(p, q, 0, 1, 8, 9, 4, 5, 12, 13)
#define MAPCORE_HIGH64(p, q) __builtin_shufflevector(p, q, 2, 3, 10, 11, 6, 7, 14, 15)
#define MAPCORE_LOW128(p, q) __builtin_shufflevector(p, q, 0, 1, 2, 3, 8, 9, 10, 11)
#define MAPCORE_HIGH128(p, q) __builtin_shufflevector(p, q, 4, 5, 6, 7, 12, 13, 14, 15)
    const OCTET a0 = MAPCORE_LOW32(r0, r1), a1 = MAPCORE_HIGH32(r0, r1);
    const OCTET a2 = MAPCORE_LOW32(r2, r3), a3 = MAPCORE_HIGH32(r2, r3);
    const OCTET a4 = MAPCORE_LOW32(r4, r5), a5 = MAPCORE_HIGH32(r4, r5);
    const OCTET a6 = MAPCORE_LOW32(r6, r7), a7 = MAPCORE_HIGH32(r6, r7);
    // Fields 0-3 of objects 0-3 in the lower halves, 4-7 in the upper.
    const OCTET b0 = MAPCORE_LOW64(a0, a2), b1 = MAPCORE_HIGH64(a0, a2);
    const OCTET b2 = MAPCORE_LOW64(a1, a3), b3 = MAPCORE_HIGH64(a1, a3);
    const OCTET c0 = MAPCORE_LOW64(a4, a6), c1 = MAPCORE_HIGH64(a4, a6);
    const OCTET c2 = MAPCORE_LOW64(a5, a7), c3 = MAPCORE_HIGH64(a5, a7);
    const OCTET next = MAPCORE_LOW128(b0, c0), back = MAPCORE_LOW128(b1, c1);
    const OCTET word = MAPCORE_LOW128(b2, c2);
    const SIGNED8 fx1 = SIGNED8(MAPCORE_LOW128(b3, c3)), fy1 = SIGNED8(MAPCORE_HIGH128(b0, c0));
    const SIGNED8 fx2 = SIGNED8(MAPCORE_HIGH128(b1, c1)), fy2 = SIGNED8(MAPCORE_HIGH128(b2, c2));
#undef MAPCORE_LOW32
#undef MAPCORE_HIGH32
#undef MAPCORE_LOW64
#undef MAPCORE_HIGH64
#undef MAPCORE_LOW128
#undef MAPCORE_HIGH128
    // Links and local types.
    const OCTET lo = __builtin_shufflevector(next, back, 0, 8, 1, 9, 4, 12, 5, 13);
    const OCTET hi = __builtin_shufflevector(next, back, 2, 10, 3, 11, 6, 14, 7, 15);
    const OCTET l0 = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 8, 9, 10, 11);
    const OCTET l1 = __builtin_shufflevector(lo, hi, 4, 5, 6, 7, 12, 13, 14, 15);
    std::memcpy(links + n0, &l0, sizeof(l0));
    std::memcpy(links + n0 + 4, &l1, sizeof(l1));
    const OCTET type = word & 0x0Fu;
    const BYTES8 types = LowBytes(type);
    std::memcpy(locals + n0, &types, sizeof(types));
    // Frames with their corners in order, and their extent.
    const SIGNED8 x1 = fx1 < fx2 ? fx1 : fx2, x2 = fx1 < fx2 ? fx2 : fx1;
    const SIGNED8 y1 = fy1 < fy2 ? fy1 : fy2, y2 = fy1 < fy2 ? fy2 : fy1;
    std::memcpy(frames.x1 + n0, &x1, sizeof(x1));
    std::memcpy(frames.y1 + n0, &y1, sizeof(y1));
    std::memcpy(frames.x2 + n0, &x2, sizeof(x2));
    std::memcpy(frames.y2 + n0, &y2, sizeof(y2));
    least1 = x1 < least1 ? x1 : least1, least2 = y1 < least2 ? y1 : least2;
    most1 = x2 > most1 ? x2 : most1, most2 = y2 > most2 ? y2 : most2;
    // The bits of each size less one (BitsOf): by the exponent of the
    // number as a float, exact below 2^24 (larger ones shifted down 8).
    const OCTET w = OCTET(x2) - OCTET(x1), h = OCTET(y2) - OCTET(y1);
    const OCTET size = OCTET(_mm256_max_epu32(__m256i(w), __m256i(h)));
    const OCTET less = size - 1u - OCTET(size == 0u);
    const OCTET big = OCTET((less >> 24) != 0u);
    const OCTET small = big != 0u ? less >> 8 : less;
    const SIGNED8 exponent = SIGNED8(OCTET(_mm256_cvtepi32_ps(__m256i(small))) >> 23) - 126;
    const SIGNED8 width = (exponent > 0 ? exponent : SIGNED8{}) + SIGNED8(big & 8u);
    // Whether each line or area reaches past its points, by its kind's
    // bits; one by one where a kind is not known yet.
    OCTET taken = OCTET(width + 1);
    if (kinds.Any()) {
      const OCTET code = word >> 16;
      const OCTET held = OCTET(_mm256_i32gather_epi32(
          reinterpret_cast<const int*>(kinds.Words()), __m256i(code >> 4), 4));
      const OCTET two = held >> ((code & 15u) << 1);
      const OCTET reaching = OCTET(type <= uint32_t(LOCAL_POLYGON));
      if (_mm256_movemask_epi8(__m256i(reaching & OCTET((two & KINDREACHES::kKnown) == 0u))) ==
          0) [[likely]] {
        taken |= reaching & OCTET((two & KINDREACHES::kReachesBit) != 0u) & kReaches;
      } else {
        for (int j = 0; j < 8; ++j)
          taken[j] = uint32_t(width[j] + 1) | (kinds.Of(read[i + j]) ? kReaches : 0u);
      }
    }
    const BYTES8 bytes = LowBytes(taken);
    std::memcpy(bits + n0, &bytes, sizeof(bytes));
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) ++t.perBits[j & 3][uint32_t(width[j])];
    // Linked both ways to one of its type before it. That one lies
    // mostly among these eight and the eight before, whose links forward
    // and types are at hand; one further back is looked up in the arrays
    // (its links and type stored before).
    const OCTET n = iota + n0;
    const OCTET valid = OCTET(back != 0u) &
                        OCTET(OCTET(_mm256_min_epu32(__m256i(back), __m256i(n - 1u))) == back);
    const uint32_t from = before ? n0 - 8 : n0;
    const OCTET near = valid & OCTET((back - from) < (n0 + 8 - from));
    const OCTET place = back - (n0 - 8);
    const __m256i lane = __m256i(place & 7u);
    const OCTET inThese = OCTET((place & 8u) != 0u);
    const OCTET nextOf =
        inThese != 0u ? OCTET(_mm256_permutevar8x32_epi32(__m256i(next), lane))
                      : OCTET(_mm256_permutevar8x32_epi32(__m256i(nextBefore), lane));
    const OCTET typeOf =
        inThese != 0u ? OCTET(_mm256_permutevar8x32_epi32(__m256i(type), lane))
                      : OCTET(_mm256_permutevar8x32_epi32(__m256i(typeBefore), lane));
    const OCTET linked = near & OCTET(nextOf == n) & OCTET(typeOf == type);
    good += std::popcount(uint32_t(_mm256_movemask_ps(__m256(linked))));
    for (uint32_t far = uint32_t(_mm256_movemask_ps(__m256(valid & ~near))); far != 0;
         far &= far - 1) {
      const int j = std::countr_zero(far);
      const uint32_t b = back[j];
      good += LONG(links[b].next == n0 + uint32_t(j) && locals[b] == type[j]);
    }
    nextBefore = next, typeBefore = type;
    before = true;
    present |= (OCTET{} + 1u) << type;
  }
  for (int j = 0; j < 8; ++j) {
    t.x1 = std::min(t.x1, least1[j]), t.y1 = std::min(t.y1, least2[j]);
    t.x2 = std::max(t.x2, most1[j]), t.y2 = std::max(t.y2, most2[j]);
    t.present |= present[j];
  }
  t.good = good;
  std::memcpy(t.carriedNext + 8, &nextBefore, sizeof(nextBefore));
  std::memcpy(t.carriedType + 8, &typeBefore, sizeof(typeBefore));
  t.carried = before && i == k ? uint32_t(at + k) : 0;
  for (; i < k; ++i) TakeOne(read[i], uint32_t(at + i), kinds, links, locals, frames, bits, t);
}

#define MAPCORE_WIDEST __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512dq,avx512cd")))
// The compiler's 512-bit instructions take an undefined vector where no
// lanes are masked, which its flow analysis reports as read uninitialized.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wuninitialized"

// Sixteen lanes of 32 bits from constants.
[[gnu::always_inline]] MAPCORE_WIDEST inline __m512i Lanes16(const uint32_t (&v)[16]) {
  return _mm512_loadu_si512(v);
}
// The first 32 bytes of descriptors d[0] and d[1], side by side.
[[gnu::always_inline]] MAPCORE_WIDEST inline __m512i TwoHeads(const FVSPR* d) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 1));
  return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}
// Pairs of 16-lane vectors interleaved by lane: lanes 0-7 of each, then
// lanes 8-15 (links and entries side by side).
constexpr uint32_t kPairLow[16] = {0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23};
constexpr uint32_t kPairHigh[16] = {8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31};

// Counts into `perBits` the frames of each bits of their sizes from
// `fewest` to `most` among the `count` bits taken at `bits` (TakenBits): 64
// at a time, a compare and a count of each, where counting each frame in
// turn would take a store for each.
MAPCORE_WIDEST void CountBits(const uint8_t* bits, size_t count, int fewest, int most,
                              LONG* perBits) {
  const __m512i sizeBits = _mm512_set1_epi8(int8_t(~kReaches));
  for (size_t at = 0; at < count; at += 64) {
    const __mmask64 lanes = count - at >= 64 ? ~__mmask64(0) : (__mmask64(1) << (count - at)) - 1;
    const __m512i taken =
        _mm512_and_si512(_mm512_maskz_loadu_epi8(lanes, bits + at), sizeBits);
    for (int b = fewest; b <= most; ++b)
      perBits[b] += LONG(std::popcount(
          uint64_t(_mm512_mask_cmpeq_epi8_mask(lanes, taken, _mm512_set1_epi8(int8_t(b + 1))))));
  }
}

// As TakeReadWide, sixteen descriptors at a time in 512-bit vectors: the
// first 32 bytes of each two in a vector, turned into a vector of each
// field for the sixteen in three steps, each exchanging a bit of the
// vector's place for a bit of the lane's (the last one also putting the
// lanes in the objects' order). The object a link back names lies mostly
// among these sixteen and the sixteen before, one pick from the two.
[[gnu::noinline]] MAPCORE_WIDEST void TakeReadWidest(const FVSPR* read, LONG at, LONG k,
                                                   KINDREACHES& kinds, LINKS* links,
                                                   uint8_t* locals, CORNERS frames,
                                                   uint8_t* bits, TAKING& t) {
  static_assert(offsetof(FVSPR, X1) == 12 && offsetof(FVSPR, Y2) == 24 && sizeof(FVSPR) == 48);
  static constexpr uint32_t kStep[3][2][16] = {
      {{0, 16, 2, 18, 4, 20, 6, 22, 8, 24, 10, 26, 12, 28, 14, 30},
       {1, 17, 3, 19, 5, 21, 7, 23, 9, 25, 11, 27, 13, 29, 15, 31}},
      {{0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29},
       {2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31}},
      {{0, 8, 1, 9, 2, 10, 3, 11, 16, 24, 17, 25, 18, 26, 19, 27},
       {4, 12, 5, 13, 6, 14, 7, 15, 20, 28, 21, 29, 22, 30, 23, 31}}};
  const __m512i s0a = Lanes16(kStep[0][0]), s0b = Lanes16(kStep[0][1]);
  const __m512i s1a = Lanes16(kStep[1][0]), s1b = Lanes16(kStep[1][1]);
  const __m512i s2a = Lanes16(kStep[2][0]), s2b = Lanes16(kStep[2][1]);
  const __m512i pairLow = Lanes16(kPairLow), pairHigh = Lanes16(kPairHigh);
  const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i ones = _mm512_set1_epi32(1), lowNibble = _mm512_set1_epi32(0x0F);
  __m512i least1 = _mm512_set1_epi32(t.x1), least2 = _mm512_set1_epi32(t.y1);
  __m512i most1 = _mm512_set1_epi32(t.x2), most2 = _mm512_set1_epi32(t.y2);
  __m512i present = _mm512_set1_epi32(int(t.present));
  LONG good = t.good;
  __m512i nextBefore = _mm512_loadu_si512(t.carriedNext);
  __m512i typeBefore = _mm512_loadu_si512(t.carriedType);
  bool before = t.carried != 0 && t.carried == uint32_t(at);
  // The least and greatest bits of the sizes, whose counts are taken
  // from the bits stored once the vectors are done (CountBits).
  __m512i fewest = _mm512_set1_epi32(INT32_MAX), most = _mm512_setzero_si512();
  // The kinds at hand: code above its two bits, each in its slot among
  // 32 (KINDREACHES::NearSlotOf); none to begin with.
  alignas(64) uint32_t held[32];
  std::fill_n(held, 32, UINT32_MAX);
  __m512i heldLow = _mm512_load_si512(held), heldHigh = _mm512_load_si512(held + 16);
  // Rounds whose kinds the 32 did not all hold: past kMostMisses (kinds
  // met often that share a slot, or more of them than 32), the table
  // answers.
  constexpr int kMostMisses = 64;
  int misses = 0;
  LONG i = 0;
  for (; i + 16 <= k; i += 16) {
    const uint32_t n0 = uint32_t(at + i);
    // Objects 2p and 2p + 1 in vector p, then the three steps.
    const FVSPR* const d = read + i;
    const __m512i v0 = TwoHeads(d), v1 = TwoHeads(d + 2), v2 = TwoHeads(d + 4);
    const __m512i v3 = TwoHeads(d + 6), v4 = TwoHeads(d + 8), v5 = TwoHeads(d + 10);
    const __m512i v6 = TwoHeads(d + 12), v7 = TwoHeads(d + 14);
    const __m512i a0 = _mm512_permutex2var_epi32(v0, s0a, v1);
    const __m512i a1 = _mm512_permutex2var_epi32(v0, s0b, v1);
    const __m512i a2 = _mm512_permutex2var_epi32(v2, s0a, v3);
    const __m512i a3 = _mm512_permutex2var_epi32(v2, s0b, v3);
    const __m512i a4 = _mm512_permutex2var_epi32(v4, s0a, v5);
    const __m512i a5 = _mm512_permutex2var_epi32(v4, s0b, v5);
    const __m512i a6 = _mm512_permutex2var_epi32(v6, s0a, v7);
    const __m512i a7 = _mm512_permutex2var_epi32(v6, s0b, v7);
    const __m512i b0 = _mm512_permutex2var_epi32(a0, s1a, a2);
    const __m512i b2 = _mm512_permutex2var_epi32(a0, s1b, a2);
    const __m512i b1 = _mm512_permutex2var_epi32(a1, s1a, a3);
    const __m512i b3 = _mm512_permutex2var_epi32(a1, s1b, a3);
    const __m512i b4 = _mm512_permutex2var_epi32(a4, s1a, a6);
    const __m512i b6 = _mm512_permutex2var_epi32(a4, s1b, a6);
    const __m512i b5 = _mm512_permutex2var_epi32(a5, s1a, a7);
    const __m512i b7 = _mm512_permutex2var_epi32(a5, s1b, a7);
    const __m512i c[7] = {
        _mm512_permutex2var_epi32(b0, s2a, b4), _mm512_permutex2var_epi32(b1, s2a, b5),
        _mm512_permutex2var_epi32(b2, s2a, b6), _mm512_permutex2var_epi32(b3, s2a, b7),
        _mm512_permutex2var_epi32(b0, s2b, b4), _mm512_permutex2var_epi32(b1, s2b, b5),
        _mm512_permutex2var_epi32(b2, s2b, b6)};
    const __m512i next = c[0], back = c[1], word = c[2];
    const __m512i fx1 = c[3], fy1 = c[4], fx2 = c[5], fy2 = c[6];
    // Links and local types.
    _mm512_storeu_si512(links + n0, _mm512_permutex2var_epi32(next, pairLow, back));
    _mm512_storeu_si512(links + n0 + 8, _mm512_permutex2var_epi32(next, pairHigh, back));
    const __m512i type = _mm512_and_si512(word, lowNibble);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(locals + n0), _mm512_cvtepi32_epi8(type));
    // Frames with their corners in order, and their extent.
    const __m512i x1 = _mm512_min_epi32(fx1, fx2), x2 = _mm512_max_epi32(fx1, fx2);
    const __m512i y1 = _mm512_min_epi32(fy1, fy2), y2 = _mm512_max_epi32(fy1, fy2);
    _mm512_storeu_si512(frames.x1 + n0, x1);
    _mm512_storeu_si512(frames.y1 + n0, y1);
    _mm512_storeu_si512(frames.x2 + n0, x2);
    _mm512_storeu_si512(frames.y2 + n0, y2);
    least1 = _mm512_min_epi32(least1, x1), least2 = _mm512_min_epi32(least2, y1);
    most1 = _mm512_max_epi32(most1, x2), most2 = _mm512_max_epi32(most2, y2);
    // The bits of each size less one (BitsOf).
    const __m512i size = _mm512_max_epu32(_mm512_sub_epi32(x2, x1), _mm512_sub_epi32(y2, y1));
    const __m512i less =
        _mm512_mask_sub_epi32(size, _mm512_test_epi32_mask(size, size), size, ones);
    const __m512i width = _mm512_sub_epi32(_mm512_set1_epi32(32), _mm512_lzcnt_epi32(less));
    fewest = _mm512_min_epi32(fewest, width), most = _mm512_max_epi32(most, width);
    // Whether each line or area reaches past its points, by its kind's
    // bits: those of 32 kinds kept at hand, picked from two registers (a
    // gather from the kinds' table takes many times as long); the table
    // for those it does not hold, and from then on where the 32 miss often.
    __m512i taken = _mm512_add_epi32(width, ones);
    if (kinds.Any()) {
      const __m512i code = _mm512_srli_epi32(word, 16);
      const __mmask16 reaching =
          _mm512_cmple_epu32_mask(type, _mm512_set1_epi32(int(LOCAL_POLYGON)));
      const __m512i known = _mm512_set1_epi32(int(KINDREACHES::kKnown));
      __m512i two;
      __mmask16 answered;
      if (misses <= kMostMisses) [[likely]] {
        // A kind kept at hand: its code above its two bits.
        const __m512i at = _mm512_srli_epi32(
            _mm512_mullo_epi32(code, _mm512_set1_epi32(int(KINDREACHES::kNearFactor))), 27);
        two = _mm512_permutex2var_epi32(heldLow, at, heldHigh);
        answered = _mm512_cmpeq_epi32_mask(_mm512_srli_epi32(two, 2), code) &
                   _mm512_test_epi32_mask(two, known);
      } else {
        const __m512i held = _mm512_i32gather_epi32(_mm512_srli_epi32(code, 4), kinds.Words(), 4);
        two = _mm512_srlv_epi32(held, _mm512_slli_epi32(_mm512_and_si512(code, lowNibble), 1));
        answered = _mm512_test_epi32_mask(two, known);
      }
      if ((reaching & ~answered) == 0) [[likely]] {
        const __m512i reachesBit = _mm512_set1_epi32(int(KINDREACHES::kReachesBit));
        taken = _mm512_mask_or_epi32(taken, reaching & _mm512_test_epi32_mask(two, reachesBit),
                                     taken, _mm512_set1_epi32(kReaches));
      } else {
        // The kinds of these sixteen's lines and areas take their slots
        // among the 32, so that the kinds met lately are those at hand.
        ++misses;
        alignas(64) uint32_t each[16], codes[16], widths[16];
        _mm512_store_si512(codes, code);
        _mm512_store_si512(widths, width);
        for (int j = 0; j < 16; ++j) {
          each[j] = (widths[j] + 1) | (kinds.Of(read[i + j]) ? kReaches : 0u);
          if ((reaching >> j & 1) != 0)
            held[KINDREACHES::NearSlotOf(codes[j])] = codes[j] << 2 | kinds.BitsOf(codes[j]);
        }
        taken = _mm512_load_si512(each);
        heldLow = _mm512_load_si512(held), heldHigh = _mm512_load_si512(held + 16);
      }
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bits + n0), _mm512_cvtepi32_epi8(taken));
    // Linked both ways to one of its type before it: among these sixteen
    // and the sixteen before, picked from the two by the link's place
    // from the first of those before; one further back looked up.
    const __m512i n = _mm512_add_epi32(iota, _mm512_set1_epi32(int(n0)));
    const __mmask16 valid =
        _mm512_test_epi32_mask(back, back) &
        _mm512_cmpeq_epi32_mask(_mm512_min_epu32(back, _mm512_sub_epi32(n, ones)), back);
    const uint32_t from = before ? n0 - 16 : n0;
    const __mmask16 near =
        valid & _mm512_cmplt_epu32_mask(_mm512_sub_epi32(back, _mm512_set1_epi32(int(from))),
                                        _mm512_set1_epi32(int(n0 + 16 - from)));
    const __m512i place = _mm512_sub_epi32(back, _mm512_set1_epi32(int(n0 - 16)));
    const __m512i nextOf = _mm512_permutex2var_epi32(nextBefore, place, next);
    const __m512i typeOf = _mm512_permutex2var_epi32(typeBefore, place, type);
    const __mmask16 linked =
        near & _mm512_cmpeq_epi32_mask(nextOf, n) & _mm512_cmpeq_epi32_mask(typeOf, type);
    good += std::popcount(uint32_t(linked));
    const uint32_t farMask = uint32_t(valid & ~near);
    if (farMask != 0) [[unlikely]] {
      alignas(64) uint32_t backs[16], types[16];
      _mm512_store_si512(backs, back);
      _mm512_store_si512(types, type);
      for (uint32_t far = farMask; far != 0; far &= far - 1) {
        const int j = std::countr_zero(far);
        const uint32_t b = backs[j];
        good += LONG(links[b].next == n0 + uint32_t(j) && locals[b] == types[j]);
      }
    }
    nextBefore = next, typeBefore = type;
    before = true;
    present = _mm512_or_si512(present, _mm512_sllv_epi32(ones, type));
  }
  if (i != 0)
    CountBits(bits + at, size_t(i), _mm512_reduce_min_epi32(fewest),
              _mm512_reduce_max_epi32(most), t.perBits[0]);
  t.x1 = _mm512_reduce_min_epi32(least1), t.y1 = _mm512_reduce_min_epi32(least2);
  t.x2 = _mm512_reduce_max_epi32(most1), t.y2 = _mm512_reduce_max_epi32(most2);
  t.present = uint32_t(_mm512_reduce_or_epi32(present));
  t.good = good;
  _mm512_storeu_si512(t.carriedNext, nextBefore);
  _mm512_storeu_si512(t.carriedType, typeBefore);
  t.carried = before && i == k ? uint32_t(at + k) : 0;
  for (; i < k; ++i) TakeOne(read[i], uint32_t(at + i), kinds, links, locals, frames, bits, t);
}
#pragma GCC diagnostic pop

// The runs of the chain read (TAKING, the local types `locals` of objects
// 1 .. count), where it runs by local type from object `first` to `last`:
// one type after another, each linked both ways to the one before: the
// run of each type into `runOf` (from 0, in the chain's order) and how
// many into `runs`. False where it does not, to be walked.
bool RunsByType(const TAKING& taken, const LINKS* links, const uint8_t* locals, LONG first,
                LONG last, LONG count, uint8_t (&runOf)[16], int* runs) {
  const uint32_t present = taken.present;
  if (taken.good != count - std::popcount(present) || first < 1 || first > count ||
      links[first].back != 0)
    return false;
  // Each type's highest number: the last one of its type met from the end.
  LONG lastOf[16] = {};
  uint32_t found = 0;
  for (LONG n = count; n >= 1 && found != present; --n) {
    const uint32_t t = locals[n];
    if ((found & 1u << t) == 0) lastOf[t] = n, found |= 1u << t;
  }
  // Each type's objects come together once. The chain enters a type at
  // its lowest number: any other links back to one of its own type.
  uint32_t met = 0;
  int run = 0;
  LONG at = first;
  for (;;) {
    const uint32_t t = locals[at];
    if ((met & 1u << t) != 0) return false;
    met |= 1u << t;
    runOf[t] = uint8_t(run++);
    const LONG end = lastOf[t];
    const uint32_t next = links[end].next;
    if (next == 0 || next > uint32_t(count)) {
      *runs = run;
      return end == last && met == present;
    }
    if (links[next].back != uint32_t(end)) return false;
    at = LONG(next);
  }
}

// The places as bytes of objects 1 .. count of a chain by local type:
// byte `base` + the run of its type.
__attribute__((target_clones("avx2", "default"))) void PlaceByType(
    const uint8_t* locals, size_t count, const uint8_t (&runOf)[16], uint8_t base,
    uint8_t* places) {
  typedef uint8_t BYTES16 __attribute__((vector_size(16)));
  BYTES16 table;
  for (int t = 0; t < 16; ++t) table[t] = uint8_t(base + runOf[t]);
  size_t n = 1;
  for (; n + 16 <= count + 1; n += 16) {
    BYTES16 type;
    std::memcpy(&type, locals + n, sizeof(type));
#if defined(__clang__)
    BYTES16 place;
    for (int i = 0; i < 16; ++i) place[i] = table[type[i] & 15];
#else
    const BYTES16 place = __builtin_shuffle(table, type);
#endif
    std::memcpy(places + n, &place, sizeof(place));
  }
  for (; n <= count; ++n) places[n] = table[locals[n]];
}

// A walk of the chain, object by object: where it is (the last object
// met, how many it met, the run it is in), whether the line held (each
// object linked back to the one before and met once), and whether the
// chain led on past the count of steps.
struct WALKED {
  LONG last = 0;
  LONG met = 0;
  int32_t run = 0;
  bool line = true;
  bool more = false;
  bool full = false;   // runs past what a place of its size holds
  uint32_t local = 0;  // the last object's local type

  // Object n met next, linked back to `back`, of local type `local`: its
  // run less `base` into `places`, where `notInChain` stands for an object
  // not met yet (a new run where the number falls or the local type
  // changes); false when the line breaks, or when the run is past what a
  // byte holds where the places are bytes (`full`).
  template <typename PLACE>
  [[gnu::always_inline]] bool Step(LONG n, uint32_t back, uint32_t type, PLACE* places,
                                   PLACE notInChain, int32_t base) {
    // Met twice (a circle), or not linked back to the one before: the
    // walk backwards would meet other objects.
    if (places[n] != notInChain || back != uint32_t(last)) {
      line = false;
      return false;
    }
    if (met != 0 && (n < last || type != local)) [[unlikely]] {
      ++run;
      if constexpr (sizeof(PLACE) == 1) {
        if (run - base > 0xFF) {
          full = true;
          line = false;
          return false;
        }
      }
    }
    places[n] = PLACE(run - base);
    last = n;
    local = type;
    ++met;
    return true;
  }
};

// The walk of the chain from object `first` by the links taken, until the
// chain ends or the line breaks (WALKED::Step). Each step waits on the
// link it reads, so the walk does nothing else. A function of its own
// over plain pointers, as TakeRead.
template <typename PLACE>
[[gnu::noinline]] WALKED WalkLinks(const LINKS* links, const uint8_t* locals, PLACE* places,
                                   LONG first, LONG count, int32_t firstRun, PLACE notInChain,
                                   int32_t base) {
  WALKED w;
  w.run = firstRun;
  LONG n = first >= 1 && first <= count ? first : 0;
  while (n > 0 && w.met < count) {
    const LINKS l = links[n];
    if (!w.Step(n, l.back, locals[n], places, notInChain, base)) break;
    n = l.next <= uint32_t(count) ? LONG(l.next) : 0;
  }
  w.more = w.line && n > 0;
  return w;
}

// How a frame of some taken bits goes into the grid: its level's cells
// (first, columns, 2^shift units wide, mask the bits within one) and the
// steps of its entry's codes (2^unit units, round the steps less one).
struct PLACING {
  uint64_t mask;
  uint64_t round;
  uint32_t first;
  uint32_t columns;
  uint8_t shift;
  uint8_t unit;
};

// Where object n goes into the grid, its frame `f` and taken bits
// `taken` (not 0) placed by `p`: its cell, and its entry into `out`: its
// number (with `reaches` where its bits say so), its frame's lowest corner
// from its cell's, in steps, rounded down, and its highest, rounded up.
// The frame lies at or past the grid's origin (gx, gy).
template <typename Entry>
[[gnu::always_inline]] inline uint32_t StageOne(size_t n, const FRAME& f, uint32_t taken,
                                                const PLACING& p, int64_t gx, int64_t gy,
                                                uint32_t reaches, Entry* out) {
  const uint64_t ox = uint64_t(int64_t(f.X1) - gx), oy = uint64_t(int64_t(f.Y1) - gy);
  const uint32_t cell = p.first + uint32_t(oy >> p.shift) * p.columns + uint32_t(ox >> p.shift);
  const uint64_t x = ox & p.mask, y = oy & p.mask;
  const uint64_t x2 = x + (uint32_t(f.X2) - uint32_t(f.X1)) + p.round;
  const uint64_t y2 = y + (uint32_t(f.Y2) - uint32_t(f.Y1)) + p.round;
  // The codes in their order in an entry, stored at once.
  const uint32_t codes = uint32_t(uint8_t(x >> p.unit)) | uint32_t(uint8_t(y >> p.unit)) << 8 |
                         uint32_t(uint8_t(x2 >> p.unit)) << 16 |
                         uint32_t(uint8_t(y2 >> p.unit)) << 24;
  const uint32_t number = uint32_t(n) | ((taken & kReaches) != 0 ? reaches : 0u);
  static_assert(offsetof(Entry, x1) == sizeof(uint32_t) && sizeof(Entry) == 8);
  unsigned char* const to = reinterpret_cast<unsigned char*>(out);
  std::memcpy(to, &number, sizeof(number));
  std::memcpy(to + offsetof(Entry, x1), &codes, sizeof(codes));
  return cell;
}

// Counts an entry staged in cell `cell` for object n: by group, in its
// lane of its group (kLanes a group, a lane by number in turn) in
// `counts`, to be gathered by group; else by cell.
template <bool kGathered>
[[gnu::always_inline]] inline void CountStaged(uint32_t cell, size_t n, uint32_t* counts) {
  if constexpr (kGathered)
    ++counts[cell / kGroupCells * kLanes + n % kLanes];
  else
    ++counts[cell];
}

// Each object of the chain (bits not 0), from the last number down, staged
// in turn (StageOne): its entry into `out`, its cell into `cells`, and
// counted (CountStaged). At most `most`; how many it staged. A function of
// its own over plain pointers, as TakeRead.
template <typename Entry, bool kGathered>
[[gnu::noinline]] size_t StageEntries(CORNERS frames, const uint8_t* bits, size_t count,
                                      const PLACING* placing, int64_t gx, int64_t gy,
                                      uint32_t reaches, Entry* out, uint32_t* cells, size_t most,
                                      uint32_t* counts) {
  size_t k = 0;
  for (size_t n = count; n >= 1 && k != most; --n) {
    const uint32_t taken = bits[n];
    const uint32_t b = taken & ~uint32_t(kReaches);
    if (b == 0) continue;
    // Copied: the stores below could otherwise be taken to change it.
    const PLACING p = placing[b];
    const uint32_t cell = StageOne(n, frames.At(n), taken, p, gx, gy, reaches, out + k);
    cells[k++] = cell;
    CountStaged<kGathered>(cell, n, counts);
  }
  return k;
}

// Objects `n` to `count`, all of the chain, staged one by one (StageOne)
// into `out` and `cells`, and counted: what the vectors leave.
template <typename Entry, bool kGathered>
[[gnu::always_inline]] inline void StageRest(const CORNERS& frames, const uint8_t* bits, size_t n,
                                             size_t count, const PLACING* placing, int64_t gx,
                                             int64_t gy, uint32_t reaches, Entry* out,
                                             uint32_t* cells, uint32_t* counts) {
  for (; n <= count; ++n, ++out, ++cells) {
    const uint32_t taken = bits[n];
    *cells = StageOne(n, frames.At(n), taken, placing[taken & ~uint32_t(kReaches)], gx, gy,
                      reaches, out);
    CountStaged<kGathered>(*cells, n, counts);
  }
}

// The placings of a grid of at most sixteen levels, each field of all
// levels in two vectors (levels 0 to 7, 8 to 15) that a level picks its
// own from, with the levels' range: frames of taken bits b go to level
// b - 1 - base, within 0 .. top.
struct WIDEPLACING {
  OCTET first[2], columns[2], shift[2], unit[2], mask[2], round[2];
  int32_t base, top;
};

// The field of each of eight levels `l` from a field of sixteen levels in
// two vectors; from the first alone where the levels are at most eight (a
// pick from two vectors takes four instructions).
template <bool kEight>
[[gnu::always_inline]] __attribute__((target("avx2"))) inline OCTET PickLevel(
    const OCTET (&field)[2], OCTET l) {
  const __m256i index = __m256i(l);
  if constexpr (kEight) {
    return OCTET(_mm256_permutevar8x32_epi32(__m256i(field[0]), index));
  } else {
    // Each lane from either vector, by the index's bit 3 as a blend's
    // sign bit.
    const __m256 low = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(__m256i(field[0]), index));
    const __m256 high = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(__m256i(field[1]), index));
    const __m256 second = _mm256_castsi256_ps(_mm256_slli_epi32(index, 28));
    return OCTET(_mm256_castps_si256(_mm256_blendv_ps(low, high, second)));
  }
}

// As StageEntries, where every object 1 .. count is of the chain (its bits
// not 0), from the first number up, eight at a time in 256-bit vectors, on
// a grid of at most sixteen levels (at most eight with kEight), the cells
// of each at most 2^29 units wide (so that an entry's codes are reckoned in
// 32 bits). Only where the processor has them.
template <typename Entry, bool kGathered, bool kEight>
[[gnu::noinline]] __attribute__((target("avx2"))) void StageEntriesWide(
    CORNERS frames, const uint8_t* bits, size_t count, const WIDEPLACING& w,
    const PLACING* placing, int64_t gx, int64_t gy, uint32_t reaches, Entry* out,
    uint32_t* cells, uint32_t* counts) {
  const OCTET ox0 = OCTET{} + uint32_t(gx), oy0 = OCTET{} + uint32_t(gy);
  const OCTET lowest = OCTET{} + uint32_t(w.base + 1), top = OCTET{} + uint32_t(w.top);
  const OCTET iota = {0, 1, 2, 3, 4, 5, 6, 7};
  size_t n = 1, k = 0;
  for (; n + 8 <= count + 1; n += 8, k += 8) {
    OCTET x1, y1, x2, y2;
    std::memcpy(&x1, frames.x1 + n, sizeof(x1));
    std::memcpy(&y1, frames.y1 + n, sizeof(y1));
    std::memcpy(&x2, frames.x2 + n, sizeof(x2));
    std::memcpy(&y2, frames.y2 + n, sizeof(y2));
    // The eight bytes widened in one step (a conversion of the vector
    // type is compiled byte by byte).
    const OCTET taken = OCTET(
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bits + n))));
    // The level, within those the grid has (signed: below the lowest is 0).
    SIGNED8 level = SIGNED8((taken & ~uint32_t(kReaches)) - lowest);
    level = level < 0 ? SIGNED8{} : level;
    level = level > SIGNED8(top) ? SIGNED8(top) : level;
    const OCTET l = OCTET(level);
    // Each level's fields, picked from the vectors that hold them.
    const OCTET s = PickLevel<kEight>(w.shift, l), u = PickLevel<kEight>(w.unit, l);
    const OCTET m = PickLevel<kEight>(w.mask, l), r = PickLevel<kEight>(w.round, l);
    const OCTET first = PickLevel<kEight>(w.first, l), columns = PickLevel<kEight>(w.columns, l);
    const OCTET ox = x1 - ox0, oy = y1 - oy0;
    const OCTET cell = first + (oy >> s) * columns + (ox >> s);
    const OCTET x = ox & m, y = oy & m;
    const OCTET ex2 = x + (x2 - x1) + r, ey2 = y + (y2 - y1) + r;
    const OCTET codes = ((x >> u) & 0xFF) | ((y >> u) & 0xFF) << 8 | ((ex2 >> u) & 0xFF) << 16 |
                        ((ey2 >> u) & 0xFF) << 24;
    const OCTET number =
        (iota + uint32_t(n)) | ((taken & kReaches) != 0 ? OCTET{} + reaches : OCTET{});
    // Number and codes side by side, in the objects' order.
    const OCTET lo = __builtin_shufflevector(number, codes, 0, 8, 1, 9, 4, 12, 5, 13);
    const OCTET hi = __builtin_shufflevector(number, codes, 2, 10, 3, 11, 6, 14, 7, 15);
    const OCTET e0 = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 8, 9, 10, 11);
    const OCTET e1 = __builtin_shufflevector(lo, hi, 4, 5, 6, 7, 12, 13, 14, 15);
    static_assert(sizeof(Entry) == 8);
    std::memcpy(out + k, &e0, sizeof(e0));
    std::memcpy(out + k + 4, &e1, sizeof(e1));
    std::memcpy(cells + k, &cell, sizeof(cell));
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) CountStaged<kGathered>(cell[j], n + size_t(j), counts);
  }
  StageRest<Entry, kGathered>(frames, bits, n, count, placing, gx, gy, reaches, out + k, cells + k,
                              counts);
}

#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wuninitialized"
// As StageEntriesWide, sixteen at a time in 512-bit vectors, each field
// of all sixteen levels in one vector.
template <typename Entry, bool kGathered>
[[gnu::noinline]] MAPCORE_WIDEST void StageEntriesWidest(CORNERS frames, const uint8_t* bits,
                                                       size_t count, const WIDEPLACING& w,
                                                       const PLACING* placing, int64_t gx,
                                                       int64_t gy, uint32_t reaches, Entry* out,
                                                       uint32_t* cells, uint32_t* counts) {
  static_assert(sizeof(w.first) == 64 && sizeof(Entry) == 8);
  const __m512i ox0 = _mm512_set1_epi32(int(uint32_t(gx)));
  const __m512i oy0 = _mm512_set1_epi32(int(uint32_t(gy)));
  const __m512i lowest = _mm512_set1_epi32(w.base + 1), top = _mm512_set1_epi32(w.top);
  const __m512i firsts = _mm512_loadu_si512(w.first), columnsOf = _mm512_loadu_si512(w.columns);
  const __m512i shifts = _mm512_loadu_si512(w.shift), units = _mm512_loadu_si512(w.unit);
  const __m512i masks = _mm512_loadu_si512(w.mask), rounds = _mm512_loadu_si512(w.round);
  const __m512i pairLow = Lanes16(kPairLow), pairHigh = Lanes16(kPairHigh);
  const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i lowByte = _mm512_set1_epi32(0xFF), zero = _mm512_setzero_si512();
  const __m512i reach = _mm512_set1_epi32(int(reaches));
  // The cells of the sixteen before counted a round later (read at once,
  // the lanes just stored would wait for the store to finish).
  const auto countBefore = [&](size_t n, size_t k) {
#pragma GCC unroll 16
    for (int j = 0; j < 16; ++j)
      CountStaged<kGathered>(cells[k - 16 + j], n - 16 + size_t(j), counts);
  };
  size_t n = 1, k = 0;
  for (; n + 16 <= count + 1; n += 16, k += 16) {
    if (k != 0) countBefore(n, k);
    const __m512i x1 = _mm512_loadu_si512(frames.x1 + n), y1 = _mm512_loadu_si512(frames.y1 + n);
    const __m512i x2 = _mm512_loadu_si512(frames.x2 + n), y2 = _mm512_loadu_si512(frames.y2 + n);
    const __m512i taken =
        _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bits + n)));
    // The level, within those the grid has (signed: below the lowest is 0).
    __m512i level = _mm512_sub_epi32(
        _mm512_andnot_si512(_mm512_set1_epi32(kReaches), taken), lowest);
    level = _mm512_min_epi32(_mm512_max_epi32(level, zero), top);
    const __m512i s = _mm512_permutexvar_epi32(level, shifts);
    const __m512i u = _mm512_permutexvar_epi32(level, units);
    const __m512i m = _mm512_permutexvar_epi32(level, masks);
    const __m512i r = _mm512_permutexvar_epi32(level, rounds);
    const __m512i ox = _mm512_sub_epi32(x1, ox0), oy = _mm512_sub_epi32(y1, oy0);
    const __m512i columns = _mm512_permutexvar_epi32(level, columnsOf);
    const __m512i cell = _mm512_add_epi32(
        _mm512_permutexvar_epi32(level, firsts),
        _mm512_add_epi32(_mm512_mullo_epi32(_mm512_srlv_epi32(oy, s), columns),
                         _mm512_srlv_epi32(ox, s)));
    const __m512i x = _mm512_and_si512(ox, m), y = _mm512_and_si512(oy, m);
    const __m512i ex2 = _mm512_add_epi32(_mm512_add_epi32(x, _mm512_sub_epi32(x2, x1)), r);
    const __m512i ey2 = _mm512_add_epi32(_mm512_add_epi32(y, _mm512_sub_epi32(y2, y1)), r);
    const __m512i codes = _mm512_or_si512(
        _mm512_or_si512(_mm512_and_si512(_mm512_srlv_epi32(x, u), lowByte),
                        _mm512_slli_epi32(_mm512_and_si512(_mm512_srlv_epi32(y, u), lowByte), 8)),
        _mm512_or_si512(
            _mm512_slli_epi32(_mm512_and_si512(_mm512_srlv_epi32(ex2, u), lowByte), 16),
            _mm512_slli_epi32(_mm512_srlv_epi32(ey2, u), 24)));
    const __m512i numbers = _mm512_add_epi32(iota, _mm512_set1_epi32(int(n)));
    const __m512i number = _mm512_mask_or_epi32(
        numbers, _mm512_test_epi32_mask(taken, _mm512_set1_epi32(kReaches)), numbers, reach);
    // Number and codes side by side, in the objects' order.
    _mm512_storeu_si512(out + k, _mm512_permutex2var_epi32(number, pairLow, codes));
    _mm512_storeu_si512(out + k + 8, _mm512_permutex2var_epi32(number, pairHigh, codes));
    _mm512_storeu_si512(cells + k, cell);
  }
  if (k != 0) countBefore(n, k);
  StageRest<Entry, kGathered>(frames, bits, n, count, placing, gx, gy, reaches, out + k, cells + k,
                              counts);
}
#pragma GCC diagnostic pop

// The `k` entries staged with their cells, into `out` and `outCells`
// group by group of cells, each group's in its lanes in turn: `lanes`
// holds where each lane begins and is moved on past each entry put. A
// function of its own over plain pointers, as TakeRead.
template <typename Entry>
[[gnu::noinline]] void GatherGroups(const Entry* staged, const uint32_t* cells, size_t k,
                                    Entry* out, uint32_t* outCells, uint32_t* lanes) {
  for (size_t i = 0; i < k; ++i) {
    const uint32_t cell = cells[i];
    const uint32_t at = lanes[cell / kGroupCells * kLanes + staged[i].n % kLanes]++;
    new (out + at) Entry(staged[i]);
    new (outCells + at) uint32_t(cell);
  }
}

}  // namespace

size_t TSheetFrameGrid::StagingBytes(size_t placed, size_t groups) {
  // Staged entries and cells, and the lanes' counts (gathered again where
  // the frames were).
  return placed * (sizeof(ENTRY) + sizeof(uint32_t)) + groups * kLanes * sizeof(uint32_t);
}

size_t TSheetFrameGrid::MostStagingBytes(size_t count) {
  // A grid has at most twice as many cells as objects, and a few more;
  // in one group, a count for each.
  const size_t cells = 2 * count + 16 * kLevels;
  return StagingBytes(count, cells / kGroupCells + 1) + cells * sizeof(uint32_t) + 64;
}

bool TSheetFrameGrid::Take(TMapList& list) {
  Forget();
  made_ = true;
  sheet_ = list.ListNumber;
  file_ = list.Files[SHEET_HDR];
  count_ = list.Head.Count;
  first_ = list.Head.First;
  last_ = list.Head.Last;
  const size_t count = size_t(count_);
  const OBJECTFRAMECONTEXT context = FrameContextOf(list);
  reach_ = ObjectFramePointsMargin(context);
  try {
    // The frames as the walk reads them, each with its corners in order,
    // by number, and the bits of each one's size less one plus 1, with
    // kReaches when the frame reaches reach_ past the object's points, in
    // the working memory of the makings, which the process has touched
    // already (fresh memory costs a fault a page on a virtual machine, and
    // a block let go among the kept indexes' would scatter them). Those of
    // objects the walk does not meet are left as they are: the grid takes
    // only the chain's.
    // Descriptors read at once: 480 KB, few calls to the system (each
    // costs microseconds on a virtual machine; a sheet of up to 10,240
    // objects is read by one), their copy still in the processor's
    // second-level cache when they are taken.
    constexpr LONG kBlock = 10240;
    const size_t walkBytes =
        (count + 1) * (sizeof(LINKS) + 1) + size_t(std::min<LONG>(kBlock, count_)) * sizeof(FVSPR);
    // Each corner's array 64-byte aligned from object 1.
    const size_t stride = (count + 1 + 15) & ~size_t(15);
    const size_t cornerInts = 4 * stride + 16;
    MAKESCRATCH& scratch = MakeScratch();
    scratch.Reset(cornerInts * sizeof(int32_t) + count + 1 + walkBytes + MostStagingBytes(count));
    int32_t* const corners = scratch.Take<int32_t>(cornerInts);
    const CORNERS frames{corners + 15, corners + 15 + stride, corners + 15 + 2 * stride,
                         corners + 15 + 3 * stride};
    uint8_t* const bits = scratch.Take<uint8_t>(count + 1);

    // The walk of the chain: each object met in turn, until one breaks
    // the line (WalkLinks).
    KINDREACHES kinds(context, reach_);
    // Chains run by kind, each kind over the whole sheet, so that a walk
    // over the descriptors themselves waits on memory at nearly every
    // step. So the descriptors are read from the file in order, in blocks,
    // the frames and links of each kept and the extent and sizes of the
    // frames counted for the grid while the block is at hand; the walk
    // then follows the links alone, where the reading did not find the
    // chain laid out by local type (RunsByType). Otherwise (links mended
    // in memory, or the file shorter than its count) through the cache, as
    // every walk reads it, the frames counted when the grid is laid out.
    // The fault layer of the tests sees every read through the cache.
    // The length the handle saw answers without a call where it holds the
    // count (a read that finds the file cut since fails, and the walk
    // answers); the file is asked where it does not, since another
    // process's appends grow the count past it.
    const int64_t heads = int64_t(count + 1) * SHEET_RECORD_SIZE;
    TAKEN taken{};
    bool counted = false;
    WALKED walked;
    if (!list.LinksRepaired() && plat::ViewsAllowed() &&
        (plat::FileLengthSeen(file_) >= heads || plat::FileLength(file_) >= heads)) {
      LINKS* const links = scratch.Take<LINKS>(count + 1);
      uint8_t* const locals = scratch.Take<uint8_t>(count + 1);
      FVSPR* const read = scratch.Take<FVSPR>(size_t(std::min<LONG>(kBlock, count_)));
      // The places as bytes where the runs fit them: zero (no object met
      // yet) as the memory comes.
      narrow_.resize(count + 1);
      bool whole = true;
      TAKING reading;
      links[0] = LINKS{};
      locals[0] = 0xFF;
      const int lanes = Lanes();
      for (LONG first = 1; first <= count_; first += kBlock) {
        const LONG k = std::min<LONG>(kBlock, count_ - first + 1);
        if (!ReadDescriptors(file_, first, k, read)) {
          whole = false;
          break;
        }
        if (lanes == 16)
          TakeReadWidest(read, first, k, kinds, links, locals, frames, bits, reading);
        else if (lanes == 8)
          TakeReadWide(read, first, k, kinds, links, locals, frames, bits, reading);
        else
          TakeRead(read, first, k, kinds, links, locals, frames, bits, reading);
      }
      uint8_t runOf[16] = {};
      int runs = 0;
      if (whole && RunsByType(reading, links, locals, list.Head.First, list.Head.Last, count_,
                              runOf, &runs)) {
        // The walk would meet every object, type after type: its places
        // without it.
        PlaceByType(locals, count, runOf, uint8_t(FIRST_RUN - NARROW_BASE), narrow_.data());
        walked.last = list.Head.Last;
        walked.met = count_;
        walked.run = FIRST_RUN + runs - 1;
        walked.local = locals[list.Head.Last];
      } else if (whole) {
        walked = WalkLinks<uint8_t>(links, locals, narrow_.data(), list.Head.First, count_,
                                    FIRST_RUN, 0, NARROW_BASE);
      }
      if (whole) {
        if (walked.full) {
          // More runs than bytes hold: walked again into words.
          GRIDARRAY<uint8_t>().swap(narrow_);
          places_.assign(count + 1, NOT_IN_CHAIN);
          wide_ = true;
          walked = WalkLinks<int32_t>(links, locals, places_.data(), list.Head.First, count_,
                                      FIRST_RUN, NOT_IN_CHAIN, 0);
        }
        // What the reading counted holds for the chain where it holds every
        // object; else the grid counts the chain's frames, and those of the
        // objects in no chain are none for it.
        counted = walked.met == count_;
        taken = TAKEN{reading.x1, reading.y1, reading.x2, reading.y2, {}};
        for (int b = 0; b < kLevels; ++b)
          taken.perBits[b] = reading.perBits[0][b] + reading.perBits[1][b] +
                             reading.perBits[2][b] + reading.perBits[3][b];
      } else {
        walked.line = false;
      }
    } else {
      // Words: this walk is seldom taken.
      places_.assign(count + 1, NOT_IN_CHAIN);
      wide_ = true;
      int32_t* const places = places_.data();
      walked.run = FIRST_RUN;
      const FVSPR* d = list.FirstHead();
      for (LONG i = 0; d != nullptr && i < count_; ++i) {
        const LONG n = list.CurrentObject;
        if (n < 1 || n > count_) {
          walked.line = false;
          break;
        }
        if (!walked.Step(n, d->Back, uint32_t(FvsprLocal(d)), places, int32_t(NOT_IN_CHAIN), 0))
          break;
        const FRAME f = OrderedFrame(*d);
        frames.Set(size_t(list.CurrentObject), f);
        bits[size_t(list.CurrentObject)] = TakenBits(f, kinds.Of(*d));
        d = list.NextHead();
      }
      walked.more = d != nullptr;
    }
    // The walk backwards starts where this one ended.
    if (!walked.line || walked.more || walked.last != list.Head.Last || walked.run == INT32_MAX) {
      GRIDARRAY<uint8_t>().swap(narrow_);
      GRIDARRAY<int32_t>().swap(places_);
      wide_ = false;
      return false;
    }
    serves_ = true;
    return Lay(list, frames, corners, bits, counted ? &taken : nullptr);
  } catch (const std::bad_alloc&) {
    NoMemory(list);
    return false;
  }
}

void TSheetFrameGrid::NoMemory(const TMapList& list) {
  const int sheet = sheet_;
  const HANDLE file = file_;
  Forget();
  // Without memory the walk answers until the header changes.
  made_ = true;
  sheet_ = sheet, file_ = file;
  count_ = list.Head.Count, first_ = list.Head.First, last_ = list.Head.Last;
}

LONG TSheetFrameGrid::Counted(const CORNERS& frames, uint8_t* bits, const TAKEN* read,
                              TAKEN* taken) const {
  if (read != nullptr) {
    *taken = *read;
    LONG placed = 0;
    for (const LONG k : read->perBits) placed += k;
    return placed;
  }
  const size_t count = size_t(count_);
  const PLACEREADER places = Places();
  LONG placed = 0;
  LONG x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
  *taken = TAKEN{};
  for (size_t m = 1; m <= count; ++m) {
    if (places(m) == NOT_IN_CHAIN) {
      bits[m] = 0;
      continue;
    }
    const FRAME f = frames.At(m);
    ++taken->perBits[(bits[m] & ~kReaches) - 1];
    x1 = std::min(x1, f.X1), y1 = std::min(y1, f.Y1);
    x2 = std::max(x2, f.X2), y2 = std::max(y2, f.Y2);
    ++placed;
  }
  taken->x1 = x1, taken->y1 = y1, taken->x2 = x2, taken->y2 = y2;
  return placed;
}

bool TSheetFrameGrid::Lay(const TMapList& list, const CORNERS& frames, void* block,
                          uint8_t* bits, const TAKEN* read) {
  static_assert(kLevels == LEVELS);
  const size_t count = size_t(count_);
  try {
    // The sizes and the extent of the objects met; the others are in no
    // chain.
    TAKEN taken;
    const LONG placed = Counted(frames, bits, read, &taken);
    const LONG x1 = taken.x1, y1 = taken.y1, x2 = taken.x2, y2 = taken.y2;
    if (placed == 0) return true;
    extent_ = SPAN{x1, y1, x2, y2};
    x0_ = x1, y0_ = y1;

    // The size of the smallest cells: about the spacing of the objects.
    const double area = (double(x2) - x1 + 1) * (double(y2) - y1 + 1);
    base_ = std::max(0, CeilLog2(std::sqrt(area / placed)) - 1);
    LONG perLevel[kLevels] = {};
    for (int b = 0; b < kLevels; ++b) perLevel[std::max(0, b - base_)] += taken.perBits[b];
    // Each level's cells are at least as large as its frames and hold a
    // few of them on average; a level has at most twice as many cells as
    // objects.
    int top = kLevels - 1;
    while (top > 0 && perLevel[top] == 0) --top;
    int64_t cells = 0;
    levels_.resize(size_t(top) + 1);
    for (int level = 0; level <= top; ++level) {
      LEVEL& l = levels_[size_t(level)];
      const LONG objects = perLevel[level];
      l.shift = base_ + level;
      l.columns = l.rows = 0;
      l.first = int32_t(cells);
      if (objects != 0) {
        l.shift = std::max(l.shift, CeilLog2(2.0 * std::sqrt(area / objects)));
        for (;;) {
          l.columns = ((int64_t(x2) - x1) >> l.shift) + 1;
          l.rows = ((int64_t(y2) - y1) >> l.shift) + 1;
          if (double(l.columns) * double(l.rows) <= 2.0 * objects + 16) break;
          ++l.shift;
        }
      }
      // A frame reaches less than two cells from its cell's corner: in
      // steps of a 64th of a cell its highest corner is at most 128.
      l.unit = std::max(0, l.shift - 6);
      cells += l.columns * l.rows;
    }
    // The entries, cell by cell. The objects lie all over the sheet in
    // number order, so they are put in steps that each write near where
    // they wrote last (kGroupCells), and none of which waits on the place
    // of the entry before: staged in number order, gathered by group where
    // there are several, and then, group by group, counted by cell, the
    // cells' starts laid out from the counts, and put in their cells.
    const bool oneGroup = size_t(placed) * sizeof(ENTRY) <= g_oneGroupBytes;
    const size_t groups = oneGroup ? 1 : size_t(cells) / kGroupCells + 1;
    const size_t groupCells = oneGroup ? std::max(size_t(cells), kGroupCells) : kGroupCells;
    MAKESCRATCH& scratch = MakeScratch();
    ENTRY* const staged = scratch.Take<ENTRY>(size_t(placed));
    uint32_t* const stagedCells = scratch.Take<uint32_t>(size_t(placed));
    uint32_t* const lanes = scratch.Take<uint32_t>(groups * kLanes);
    if (staged == nullptr || stagedCells == nullptr || lanes == nullptr) throw std::bad_alloc();
    // Gathered by group where the frames were (four corners an object),
    // read no more once staged.
    static_assert(sizeof(ENTRY) + sizeof(uint32_t) <= 4 * sizeof(int32_t) &&
                  alignof(ENTRY) <= alignof(int32_t));
    const ENTRY* gathered = staged;
    const uint32_t* gatheredCells = stagedCells;
    std::fill_n(lanes, groups * kLanes, 0u);
    // One group is counted by cell as it is staged; several by lane.
    uint32_t onStack[kGroupCells];
    uint32_t* const cursor =
        groupCells > kGroupCells ? scratch.Take<uint32_t>(groupCells) : onStack;
    if (cursor == nullptr) throw std::bad_alloc();
    if (groups == 1) std::fill_n(cursor, size_t(cells), 0u);
    uint32_t* const counts = groups > 1 ? lanes : cursor;
    // How a frame of each taken bits goes into the grid: its level is
    // b - 1 - base (LevelFor), within those the grid has.
    PLACING placing[kLevels + 1] = {};
    for (int b = 1; b <= kLevels; ++b) {
      const LEVEL& l = levels_[size_t(std::clamp(b - 1 - base_, 0, top))];
      placing[b] = PLACING{(uint64_t(1) << l.shift) - 1, (uint64_t(1) << l.unit) - 1,
                           uint32_t(l.first), uint32_t(l.columns), uint8_t(l.shift),
                           uint8_t(l.unit)};
    }
    // Eight at a time where every object is of the chain and the grid's
    // levels fit the vectors.
    const int widest = Lanes();
    bool wide = widest > 1 && size_t(placed) == count && top < 16;
    WIDEPLACING w{};
    for (int level = 0; wide && level <= top; ++level) {
      const LEVEL& l = levels_[size_t(level)];
      wide = l.shift <= 29;
      const int v = level / 8, at = level % 8;
      w.first[v][at] = uint32_t(l.first), w.columns[v][at] = uint32_t(l.columns);
      w.shift[v][at] = uint32_t(l.shift), w.unit[v][at] = uint32_t(l.unit);
      w.mask[v][at] = (uint32_t(1) << l.shift) - 1;
      w.round[v][at] = (uint32_t(1) << l.unit) - 1;
    }
    w.base = base_, w.top = top;
    // The objects with frames are those of the chain, which were counted.
    size_t k = count;
    if (wide && widest == 16 && groups > 1)
      StageEntriesWidest<ENTRY, true>(frames, bits, count, w, placing, x0_, y0_, REACHES, staged,
                                      stagedCells, counts);
    else if (wide && widest == 16)
      StageEntriesWidest<ENTRY, false>(frames, bits, count, w, placing, x0_, y0_, REACHES, staged,
                                       stagedCells, counts);
    else if (wide && groups > 1 && top < 8)
      StageEntriesWide<ENTRY, true, true>(frames, bits, count, w, placing, x0_, y0_, REACHES,
                                          staged, stagedCells, counts);
    else if (wide && groups > 1)
      StageEntriesWide<ENTRY, true, false>(frames, bits, count, w, placing, x0_, y0_, REACHES,
                                           staged, stagedCells, counts);
    else if (wide && top < 8)
      StageEntriesWide<ENTRY, false, true>(frames, bits, count, w, placing, x0_, y0_, REACHES,
                                           staged, stagedCells, counts);
    else if (wide)
      StageEntriesWide<ENTRY, false, false>(frames, bits, count, w, placing, x0_, y0_, REACHES,
                                            staged, stagedCells, counts);
    else if (groups > 1)
      k = StageEntries<ENTRY, true>(frames, bits, count, placing, x0_, y0_, REACHES, staged,
                                    stagedCells, size_t(placed), counts);
    else
      k = StageEntries<ENTRY, false>(frames, bits, count, placing, x0_, y0_, REACHES, staged,
                                     stagedCells, size_t(placed), counts);
    if (groups == 1) lanes[0] = uint32_t(k);
    // Where each group, and each lane of it, begins among the gathered.
    std::vector<uint32_t> groupAt(groups + 1);
    uint32_t at = 0;
    for (size_t g = 0; g < groups; ++g) {
      groupAt[g] = at;
      for (size_t l = 0; l < kLanes; ++l) {
        const uint32_t held = lanes[g * kLanes + l];
        lanes[g * kLanes + l] = at;
        at += held;
      }
    }
    groupAt[groups] = at;
    if (groups > 1) {
      ENTRY* const to = static_cast<ENTRY*>(block);
      uint32_t* const toCells = reinterpret_cast<uint32_t*>(to + k);
      GatherGroups<ENTRY>(staged, stagedCells, k, to, toCells, lanes);
      gathered = std::launder(to);
      gatheredCells = std::launder(toCells);
    }
    starts_.resize(size_t(cells) + 1);
    entries_.resize(size_t(placed));
    int32_t* const starts = starts_.data();
    ENTRY* const entries = entries_.data();
    uint32_t put = 0;
    for (size_t g = 0; g < groups; ++g) {
      const size_t first = g * groupCells;
      if (first >= size_t(cells)) break;
      const size_t within = std::min(groupCells, size_t(cells) - first);
      const uint32_t begin = groupAt[g], end = groupAt[g + 1];
      if (groups > 1) {
        std::fill_n(cursor, within, 0u);
        for (uint32_t e = begin; e < end; ++e) ++cursor[gatheredCells[e] - first];
      }
      for (size_t c = 0; c < within; ++c) {
        const uint32_t held = cursor[c];
        starts[first + c] = int32_t(put);
        cursor[c] = put;
        put += held;
      }
      for (uint32_t e = begin; e < end; ++e) entries[cursor[gatheredCells[e] - first]++] = gathered[e];
    }
    starts[cells] = int32_t(put);
    return true;
  } catch (const std::bad_alloc&) {
    NoMemory(list);
    return false;
  }
}

bool TSheetFrameGrid::Gather(const SPAN& question, bool byPoints) {
  keys_.clear();
  // Nothing held lies there: the sheet is passed over.
  if (!Meet(question, extent_)) return true;
  const SPAN q{std::max(question.x1, extent_.x1), std::max(question.y1, extent_.y1),
               std::min(question.x2, extent_.x2), std::min(question.y2, extent_.y2)};
  // Over much of the objects' extent the walk answers at once (a picture
  // of the whole sheet).
  const double asked = (double(q.x2) - q.x1 + 1) * (double(q.y2) - q.y1 + 1);
  const double held = (double(extent_.x2) - extent_.x1 + 1) * (double(extent_.y2) - extent_.y1 + 1);
  if (asked > held * kSmallShare * 2) return false;
  // Cells and entries looked at: past as many as the sheet holds the walk
  // costs less. An entry is a few bytes of memory looked at; the walk
  // reads every descriptor, which on a large sheet costs several times
  // as much (pages of the file read, or first touched, and each frame
  // tested), so that the grid answers also where the objects' frames are
  // large against the question (signs drawn round points widen them).
  int64_t budget = int64_t(count_) + 256;
  const ENTRY* const entries = entries_.data();
  const PLACEREADER places = Places();
  // Asked by points, an entry marked REACHES meets the question only when
  // its frame less reach_ on every side does: its frame meets the
  // question drawn in by reach_ (an empty one where the question is
  // narrower than twice that, whose test still holds), the question as
  // asked, not as the extent clips it.
  const int64_t in = byPoints ? reach_ : 0;
  for (const LEVEL& l : levels_) {
    if (l.columns == 0) continue;
    // An object of this level that meets the frame has its lowest corner
    // at most a cell's size before the frame.
    const int64_t size = int64_t(1) << l.shift;
    const int64_t c1 = std::clamp<int64_t>(FloorShift(q.x1 - size - x0_, l.shift), 0, l.columns - 1);
    const int64_t c2 = std::clamp<int64_t>(FloorShift(q.x2 - x0_, l.shift), 0, l.columns - 1);
    const int64_t r1 = std::clamp<int64_t>(FloorShift(q.y1 - size - y0_, l.shift), 0, l.rows - 1);
    const int64_t r2 = std::clamp<int64_t>(FloorShift(q.y2 - y0_, l.shift), 0, l.rows - 1);
    budget -= (c2 - c1 + 1) * (r2 - r1 + 1);
    if (budget < 0) return false;
    for (int64_t r = r1; r <= r2; ++r) {
      // The question in the cells' units: an entry meets it when its
      // lowest corner is at most the question's highest and its highest
      // at least the question's lowest.
      const int64_t cy = y0_ + (r << l.shift);
      const int ay = int(std::clamp<int64_t>(FloorShift(q.y2 - cy, l.unit), -1, 255));
      const int by = int(std::clamp<int64_t>(CeilShift(q.y1 - cy, l.unit), 0, 256));
      const int iay = int(std::clamp<int64_t>(FloorShift(question.y2 - in - cy, l.unit), -1, 255));
      const int iby = int(std::clamp<int64_t>(CeilShift(question.y1 + in - cy, l.unit), 0, 256));
      for (int64_t c = c1; c <= c2; ++c) {
        const int64_t cx = x0_ + (c << l.shift);
        const int ax = int(std::clamp<int64_t>(FloorShift(q.x2 - cx, l.unit), -1, 255));
        const int bx = int(std::clamp<int64_t>(CeilShift(q.x1 - cx, l.unit), 0, 256));
        const int iax = int(std::clamp<int64_t>(FloorShift(question.x2 - in - cx, l.unit), -1, 255));
        const int ibx = int(std::clamp<int64_t>(CeilShift(question.x1 + in - cx, l.unit), 0, 256));
        const int32_t cell = l.first + int32_t(r * l.columns + c);
        const int32_t begin = starts_[size_t(cell)], end = starts_[size_t(cell) + 1];
        budget -= end - begin;
        if (budget < 0) return false;
        for (int32_t k = begin; k < end; ++k) {
          const ENTRY& e = entries[k];
          if ((e.n & REACHES) != 0) {
            if (e.x1 > iax || e.x2 < ibx || e.y1 > iay || e.y2 < iby) continue;
          } else if (e.x1 > ax || e.x2 < bx || e.y1 > ay || e.y2 < by) {
            continue;
          }
          // An object written since into the list beside the grid is
          // asked there.
          const LONG n = e.Number();
          const int32_t run = places(size_t(n));
          if (run >= 0) keys_.push_back(int64_t(run) << 32 | n);
        }
      }
    }
  }
  for (const EXTRA& e : extras_)
    if (places(size_t(e.n)) != NOT_IN_CHAIN && Meet(SpanOf<SPAN>(e.frame), q))
      keys_.push_back(int64_t(e.run) << 32 | e.n);
  // Run and number order the objects as the chain does.
  std::sort(keys_.begin(), keys_.end());
  return true;
}

namespace {

// A question's frame, sheet units.
struct BOX {
  int64_t x1, y1, x2, y2;
};

// Whether `cache` reads `file` and its view serves byte `offset`.
template <typename CACHE>
bool ViewServes(const CACHE& cache, HANDLE file, int64_t offset) {
  return cache.File() == file && cache.Viewed(offset);
}

// Reads ahead the pages of the `count` (at most 128) offsets `at` of
// `file` that `cache`'s view does not serve: false where the system reads
// nothing ahead.
template <typename CACHE>
bool ReadAheadBesideView(HANDLE file, const CACHE& cache, const int64_t* at, int32_t count) {
  int64_t ahead[128];
  int32_t n = 0;
  for (int32_t k = 0; k < count && n < 128; ++k)
    if (!ViewServes(cache, file, at[k])) ahead[n++] = at[k];
  return n < 2 || plat::ReadPagesAhead(file, ahead, n);
}

// The pages the objects a question names are read from next, read ahead
// together where the sheet's files are read through the process's page
// cache: the descriptors of the `count` objects `number(0)`, `number(1)`
// ..., then the metric and semantics records of those `wants` picks by
// their descriptors. Each set costs one entry to the kernel where the
// file system batches reads, not a read call a page. What is read ahead
// is only a guess at what the reads will ask, kept under the signal it was
// read under as every page is: it never decides what they get.
template <typename NUMBER, typename WANTS>
void ReadObjectsAhead(TMapList& list, HANDLE descriptors, size_t count, NUMBER&& number,
                      WANTS&& wants) {
  constexpr size_t kMost = 128;
  // Files all mapped are read from their views: nothing to read ahead.
  if (count < 2 || (ViewServes(list.HeadBuffer, descriptors, 0) &&
                    ViewServes(list.DataBuffer, list.Files[SHEET_DAT], 0) &&
                    ViewServes(list.SemnBuffer, list.Files[SHEET_SEM], 0)))
    return;
  count = std::min(count, kMost);
  int64_t at[kMost], data[kMost], semn[kMost] = {};
  for (size_t k = 0; k < count; ++k) at[k] = int64_t(number(k)) * SHEET_RECORD_SIZE;
  // Descriptors of a file mapped are read from its view, the others ahead.
  if (!ReadAheadBesideView(descriptors, list.HeadBuffer, at, int32_t(count))) return;
  int32_t d = 0, m = 0;
  for (size_t k = 0; k < count; ++k) {
    FVSPR desc;
    if (ViewServes(list.HeadBuffer, descriptors, at[k])
            ? !list.HeadBuffer.ReadViewed(at[k], &desc, sizeof(desc))
            : plat::ReadThroughPageCache(descriptors, at[k], &desc, sizeof(desc)) !=
                  int64_t(sizeof(desc)))
      continue;
    bool metric = false, semantics = false;
    wants(desc, metric, semantics);
    if (metric && desc.DataOffset != 0) data[d++] = int64_t(desc.DataOffset);
    if (semantics && desc.SemnOffset != 0) semn[m++] = int64_t(desc.SemnOffset);
  }
  ReadSheetRecordsAhead(list, data, d, semn, m);
}

// A select tests each object it names by its metric and reads those found
// whole: their metric records are read ahead, and the semantics records
// of those it likely finds, as far as their frames tell: those small
// against the question, and those centred in it. An object larger than
// the question and reaching into it from outside is mostly passed over by
// its points; each one found is read alone.
void ReadAheadFor(TMapList& list, HANDLE descriptors, const std::vector<int64_t>& keys,
                  const BOX& q) {
  ReadObjectsAhead(
      list, descriptors, keys.size(), [&](size_t k) { return uint32_t(keys[k]); },
      [&](const FVSPR& desc, bool& metric, bool& semantics) {
        const BOX f = SpanOf<BOX>(FRAME{desc.X1, desc.Y1, desc.X2, desc.Y2});
        const int64_t cx = f.x1 + (f.x2 - f.x1) / 2, cy = f.y1 + (f.y2 - f.y1) / 2;
        const bool small = (f.x2 - f.x1) * 4 <= q.x2 - q.x1 && (f.y2 - f.y1) * 4 <= q.y2 - q.y1;
        metric = true;
        semantics = small || (cx >= q.x1 && cx <= q.x2 && cy >= q.y1 && cy <= q.y2);
      });
}

}  // namespace

void ReadSheetRecordsAhead(const TMapList& list, const int64_t* data, int32_t d,
                           const int64_t* semn, int32_t m) {
  ReadAheadBesideView(list.Files[SHEET_DAT], list.DataBuffer, data, d);
  ReadAheadBesideView(list.Files[SHEET_SEM], list.SemnBuffer, semn, m);
}

void ReadSheetObjectsAhead(TMapList& list, const LONG* numbers, int32_t count,
                           const FRAME& place) {
  if (numbers == nullptr || count <= 0) return;
  ReadObjectsAhead(
      list, list.Files[SHEET_HDR], size_t(count), [&](size_t k) { return uint32_t(numbers[k]); },
      [q = SpanOf<BOX>(place)](const FVSPR& desc, bool& metric, bool&) {
        metric = !FvsprIsDeleted(&desc) &&
                 Meet(SpanOf<BOX>(FRAME{desc.X1, desc.Y1, desc.X2, desc.Y2}), q);
      });
}

bool TSheetFrameGrid::Meeting(TMapList& list, const FRAME& frame, LONG from, int direction,
                               ANSWER* out, bool byPoints) {
  *out = ANSWER{};
  if (list.Head.Count < TSheetFrameIndex::MinObjects()) {
    if (made_) Forget();
    return false;
  }
  const SPAN q = SpanOf<SPAN>(frame);
  // Taken or laid out by this question: the indexes the map keeps are
  // bound once it is answered, this one at the size it keeps.
  struct BOUND {
    TMapList& list;
    bool grown = false;
    ~BOUND() {
      if (grown) list.BoundKeptIndexes();
    }
  } bound{list};
  if (!InStep(list)) {
    // Made only for a question much smaller than the sheet: a picture of
    // the whole sheet, or a select over it, walks as it would anyway.
    if (list.List != nullptr) {
      const DFRAME& f = list.List->Frame;
      const double sheet = (f.X2 - f.X1) * (f.Y2 - f.Y1);
      const double asked = double(q.x2 - q.x1) * double(q.y2 - q.y1);
      if (sheet > 0.0 && std::isfinite(sheet) && asked > sheet * kSmallShare) return false;
    }
    if (!Take(list)) return false;
    bound.grown = true;
  }
  if (!serves_) return false;
  int32_t run = 0;
  if (from != 0) {
    if (from < 1 || from > count_) return false;
    const int32_t place = PlaceOf(size_t(from));
    if (place == NOT_IN_CHAIN) return false;
    run = RunOf(place);
  }
  if (!asked_ || byPoints != byPoints_ || q.x1 != question_.x1 || q.y1 != question_.y1 ||
      q.x2 != question_.x2 || q.y2 != question_.y2) {
    asked_ = false;
    bool gathered;
    g_gridQuestions.fetch_add(1, std::memory_order_relaxed);
    try {
      gathered = Gather(q, byPoints);
    } catch (const std::bad_alloc&) {
      std::vector<int64_t>().swap(keys_);
      return false;
    }
    // A question the grid would answer at more than the walk's cost is
    // remembered as such: a search going on from object to object walks
    // without asking the grid again each time.
    if (!gathered) keys_.clear();
    asked_ = true;
    refused_ = !gathered;
    byPoints_ = byPoints;
    question_ = q;
    // A select reads every object named; a click stops at the first hit.
    if (byPoints) ReadAheadFor(list, file_, keys_, BOX{q.x1, q.y1, q.x2, q.y2});
  }
  if (refused_) return false;
  // Those after `from` in the walk's direction.
  const int64_t* begin = keys_.data();
  const int64_t* end = begin + keys_.size();
  if (from != 0) {
    const int64_t after = int64_t(run) << 32 | from;
    if (direction > 0)
      begin = std::upper_bound(begin, end, after);
    else
      end = std::lower_bound(begin, end, after);
  }
  *out = ANSWER{begin, int32_t(end - begin), direction > 0 ? 1 : -1};
  return true;
}

void TSheetFrameGrid::Appended(const TMapList& list, LONG n, const FVSPR& desc) {
  if (!made_) return;
  asked_ = false;
  if (!serves_ || !ForSheet(list) || n != count_ + 1 || list.Head.Count != n) {
    Forget();
    return;
  }
  auto chained = [&](LONG m) {
    return m >= 1 && m <= count_ && PlaceOf(size_t(m)) != NOT_IN_CHAIN;
  };
  auto runOf = [&](LONG m) { return RunOf(PlaceOf(size_t(m))); };
  const LONG before = LONG(desc.Back), after = LONG(desc.Next);
  int32_t run;
  if (before != 0) {
    // Behind the last object of a run (or of the chain) it joins that run;
    // in the middle of one it would take a place no run and number give.
    if (!chained(before) ||
        (after == 0 ? before != last_ : !chained(after) || runOf(after) <= runOf(before))) {
      Forget();
      return;
    }
    run = runOf(before);
  } else {
    // The new first object: a run of its own before all others.
    if (after != first_ || !chained(after) || runOf(after) == 0) {
      Forget();
      return;
    }
    run = runOf(after) - 1;
  }
  try {
    PushPlace(NOT_IN_CHAIN);
  } catch (const std::bad_alloc&) {
    Forget();
    return;
  }
  count_ = n;
  first_ = list.Head.First;
  last_ = list.Head.Last;
  if (!PutExtra(n, run, FRAME{desc.X1, desc.Y1, desc.X2, desc.Y2})) Forget();
}

void TSheetFrameGrid::Changed(const TMapList& list, LONG n, const FVSPR& desc) {
  if (!made_) return;
  asked_ = false;
  if (!ForSheet(list) || n < 1 || n > count_) {
    Forget();
    return;
  }
  if (!serves_) return;
  const int32_t place = PlaceOf(size_t(n));
  if (place == NOT_IN_CHAIN) return;
  const FRAME frame{desc.X1, desc.Y1, desc.X2, desc.Y2};
  const SPAN s = SpanOf<SPAN>(frame);
  if (place <= -2) {
    extras_[ExtraIndex(place)].frame = frame;
    Widen(s);
    return;
  }
  // Still in the cell of its entry: the entry takes the new frame.
  int level;
  int64_t column, row;
  const int32_t cell = CellOf(s, &level, &column, &row);
  if (cell >= 0) {
    for (int32_t k = starts_[size_t(cell)]; k < starts_[size_t(cell) + 1]; ++k) {
      if (entries_[size_t(k)].Number() != n) continue;
      entries_[size_t(k)] = EntryOf(Marked(list, n, desc), s, levels_[size_t(level)], column, row);
      Widen(s);
      return;
    }
  }
  if (!PutExtra(n, place, frame)) Forget();
}

TSheetFrameIndex::~TSheetFrameIndex() { delete grid_; }

bool TSheetFrameIndex::Meeting(TMapList& list, const FRAME& frame, LONG from, int direction,
                               ANSWER* out, bool byPoints) {
  if (grid_ == nullptr) {
    *out = ANSWER{};
    if (list.Head.Count < MinObjects()) return false;
    grid_ = new (std::nothrow) TSheetFrameGrid;
    if (grid_ == nullptr) return false;
  }
  return grid_->Meeting(list, frame, from, direction, out, byPoints);
}

void TSheetFrameIndex::Appended(const TMapList& list, LONG n, const FVSPR& desc) {
  if (grid_ != nullptr) grid_->Appended(list, n, desc);
}

void TSheetFrameIndex::Changed(const TMapList& list, LONG n, const FVSPR& desc) {
  if (grid_ != nullptr) grid_->Changed(list, n, desc);
}

void TSheetFrameIndex::Forget() {
  delete grid_;
  grid_ = nullptr;
}

void TSheetFrameIndex::Swap(TSheetFrameIndex& other) noexcept { std::swap(grid_, other.grid_); }

bool TSheetFrameIndex::Made() const { return grid_ != nullptr && grid_->Made(); }

size_t TSheetFrameIndex::Bytes() const { return grid_ != nullptr ? grid_->Bytes() : 0; }
