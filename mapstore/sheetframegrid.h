// The grid behind an index of a sheet's frames (mapstore/sheetframes.h):
// its levels, cells and entries, the objects written since it was laid
// out, and the last question's answer. Only the index and its own file
// see it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "mapstore/sheetfile.h"
#include "mapstore/sheetframes.h"
#include "platform/memory.h"
#include "platform/win_types.h"
#include "types/polydata.h"

class TMapList;

// Memory for the grid's arrays, which a making writes whole at once: had
// with its pages in place (plat::AllocPagesReady, zero-filled), and its
// elements left as that memory holds them where no value is given, not
// cleared again. Throws std::bad_alloc without memory.
template <typename T>
struct GRIDMEMORY {
  using value_type = T;
  GRIDMEMORY() = default;
  template <typename U>
  GRIDMEMORY(const GRIDMEMORY<U>&) noexcept {}
  T* allocate(size_t n) {
    void* p = n <= SIZE_MAX / sizeof(T) ? plat::AllocPagesReady(n * sizeof(T)) : nullptr;
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) noexcept { plat::FreePages(p); }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
  template <typename U>
  bool operator==(const GRIDMEMORY<U>&) const noexcept {
    return true;
  }
};
template <typename T>
using GRIDARRAY = std::vector<T, GRIDMEMORY<T>>;

class TSheetFrameGrid {
 public:
  TSheetFrameGrid() = default;
  TSheetFrameGrid(const TSheetFrameGrid&) = delete;
  TSheetFrameGrid& operator=(const TSheetFrameGrid&) = delete;

  using ANSWER = TSheetFrameIndex::ANSWER;
  // The frames taken, by number, each with its corners in order: each
  // corner's coordinate in an array of its own, so that eight frames are
  // read and written as four vectors.
  struct CORNERS {
    int32_t* x1;
    int32_t* y1;
    int32_t* x2;
    int32_t* y2;
    FRAME At(size_t n) const { return FRAME{x1[n], y1[n], x2[n], y2[n]}; }
    void Set(size_t n, const FRAME& f) const {
      x1[n] = f.X1, y1[n] = f.Y1, x2[n] = f.X2, y2[n] = f.Y2;
    }
  };

  // The objects of `list`'s open sheet whose stored frames may meet
  // `frame` (sheet units, X1 <= X2 and Y1 <= Y2), into `out`: every object
  // of the chain whose frame meets it, and perhaps a few others, each to
  // be tested by its descriptor, in the order of the chain walked forwards
  // from its first object (direction > 0) or backwards from its last
  // (direction < 0), only those after object `from` in that direction when
  // it is not 0. The index is made or made again first when it must be
  // and the frame is small against the sheet. False when the walk must
  // answer: a small sheet, a chain that does not run as one line, `from`
  // not in it, a frame spanning much of the sheet, no memory. `byPoints`:
  // as TSheetFrameIndex::Meeting.
  bool Meeting(TMapList& list, const FRAME& frame, LONG from, int direction, ANSWER* out,
               bool byPoints);

  // Object n was appended with the descriptor `desc` (its links as
  // written); the header of `list` counts it.
  void Appended(const TMapList& list, LONG n, const FVSPR& desc);
  // Object n of `list`'s open sheet was written again with the descriptor
  // `desc`, its links kept.
  void Changed(const TMapList& list, LONG n, const FVSPR& desc);
  // Drops the index and its memory.
  void Forget();
  // Whether the index is made (for the tests), and the bytes it holds.
  bool Made() const { return made_; }
  size_t Bytes() const;

 private:
  // What the index knows of an object by its number: its run (0 and up),
  // not in the chain, or its place in the list beside the grid.
  enum : int32_t { NOT_IN_CHAIN = -1, FIRST_RUN = 1 << 30 };
  static int32_t ExtraPlace(size_t i) { return -2 - int32_t(i); }
  static size_t ExtraIndex(int32_t place) { return size_t(-2 - place); }
  // The run of an object of the chain by its place.
  int32_t RunOf(int32_t place) const {
    return place >= 0 ? place : extras_[ExtraIndex(place)].run;
  }
  // The places by number are bytes (narrow_) where every one is a run
  // within a byte of NARROW_BASE or NOT_IN_CHAIN: byte 0 not in the chain,
  // byte b the run NARROW_BASE + b. The walk lays them out so where it can,
  // a quarter of the memory of words, all of it new to a fresh process.
  // Else they are words (places_, wide_): a run, NOT_IN_CHAIN or an
  // ExtraPlace. An object put beside the grid, or a run out of the bytes'
  // range (more runs than a byte holds, many objects put before the first
  // run), turns the bytes into words (MakeWide). A run below FIRST_RUN comes
  // of an object appended before the first of the chain.
  static constexpr int32_t NARROW_BASE = FIRST_RUN - 17;
  static bool Narrowable(int32_t place) {
    return place == NOT_IN_CHAIN || (place > NARROW_BASE && place - NARROW_BASE <= 0xFF);
  }
  static uint8_t NarrowOf(int32_t place) {
    return place == NOT_IN_CHAIN ? 0 : uint8_t(place - NARROW_BASE);
  }
  static int32_t PlaceOfByte(uint8_t b) { return b != 0 ? NARROW_BASE + b : NOT_IN_CHAIN; }
  // Object n's place, read by a reader over plain pointers (for loops
  // over many objects, Places()).
  struct PLACEREADER {
    const uint8_t* bytes;
    const int32_t* words;  // null where the places are bytes
    int32_t operator()(size_t n) const {
      return words != nullptr ? words[n] : PlaceOfByte(bytes[n]);
    }
  };
  PLACEREADER Places() const { return {narrow_.data(), wide_ ? places_.data() : nullptr}; }
  int32_t PlaceOf(size_t n) const { return Places()(n); }
  // Sets or appends object n's place; throws std::bad_alloc where the
  // bytes turn into words without memory.
  void SetPlace(size_t n, int32_t place);
  void PushPlace(int32_t place);
  // The places as words from now on; throws std::bad_alloc without memory
  // (the bytes then stay as they were).
  void MakeWide();
  // One level of the grid: cells 2^shift units wide in both axes,
  // `columns` by `rows` of them from the grid's origin, numbered from
  // `first`; the frames in them in steps of 2^unit from the cell's lowest
  // corner.
  struct LEVEL {
    int64_t columns;
    int64_t rows;
    int32_t first;
    int shift;
    int unit;
  };
  // An object in a cell: its number, with REACHES when its stored frame
  // reaches reach_ past its points, and its frame from the cell's lowest
  // corner, in the level's units (lowest corner rounded down, highest up).
  struct ENTRY {
    uint32_t n;
    uint8_t x1, y1, x2, y2;
    LONG Number() const { return LONG(n & ~REACHES); }
  };
  static constexpr uint32_t REACHES = 0x80000000u;
  static_assert(sizeof(ENTRY) == 8);
  // An object written since the grid was made: its number, run and frame.
  struct EXTRA {
    LONG n;
    int32_t run;
    FRAME frame;
  };
  struct SPAN {
    int64_t x1, y1, x2, y2;
  };
  // The levels a grid may have: cells of the smallest size times 2^33 hold
  // any frame of 32-bit coordinates.
  static constexpr int LEVELS = 40;
  // What the reading counted of the frames it took: their extent and how
  // many have each number of bits in their size less one (BitsOf in the
  // index's file), over the objects of the chain.
  struct TAKEN {
    LONG x1, y1, x2, y2;
    LONG perBits[LEVELS];
  };

  // Reads the chain, taking each object's frame and run (walking its
  // links where it is not laid out by local type), and lays out the grid
  // over them; false when the walk must answer (the index is then
  // kept empty, known not to serve).
  bool Take(TMapList& list);
  // Lays out the grid over the frames taken (`frames` and `bits`, by
  // number, in the working memory of the makings: the frames' arrays lie
  // in `block`, which serves the laying out once they are read), with what
  // the reading counted of them where that holds (`read`, else null);
  // false without memory (the walk then answers until the header changes).
  bool Lay(const TMapList& list, const CORNERS& frames, void* block, uint8_t* bits,
           const TAKEN* read);
  // The extent and sizes of the frames of the chain: `read` where given,
  // else counted now (the bits of the objects in no chain cleared on the
  // way); and how many objects the chain holds.
  LONG Counted(const CORNERS& frames, uint8_t* bits, const TAKEN* read, TAKEN* taken) const;
  // The working memory the staged entries of a grid laying out take: for
  // `placed` objects in `groups` groups of cells, and at most for `count`
  // objects.
  static size_t StagingBytes(size_t placed, size_t groups);
  static size_t MostStagingBytes(size_t count);
  // The index kept empty after the walk found no memory.
  void NoMemory(const TMapList& list);
  // The sheet of `list` is the one the index was made for, and its header
  // the one the index was made or kept for.
  bool ForSheet(const TMapList& list) const;
  bool InStep(const TMapList& list) const;
  // The level and cell of a frame (its column and row in the level), -1
  // when no level of the grid takes it.
  int32_t CellOf(const SPAN& s, int* level, int64_t* column, int64_t* row) const;
  // The entry of a frame in the cell at `column` and `row` of a level.
  ENTRY EntryOf(uint32_t n, const SPAN& s, const LEVEL& l, int64_t column, int64_t row) const;
  // The entry of a frame whose lowest corner lies x and y from its cell's
  // corner, in steps of 2^unit.
  static ENTRY EntryAt(uint32_t n, int64_t x, int64_t y, int64_t width, int64_t height, int unit);
  // Object n's number in an entry, REACHES added when its descriptor's
  // frame reaches reach_ past its points.
  uint32_t Marked(const TMapList& list, LONG n, const FVSPR& desc) const;
  // Puts object n of run `run` in the list beside the grid with its
  // frame; false when that list is full or no memory is left for it (the
  // index is then to forget itself).
  bool PutExtra(LONG n, int32_t run, const FRAME& frame);
  // The keys of the objects whose frames may meet `q`, ascending, into
  // keys_; false when the question costs more than the walk.
  bool Gather(const SPAN& q, bool byPoints);
  void Widen(const SPAN& s);

  bool made_ = false;    // made for the sheet below (perhaps not serving)
  bool serves_ = false;  // the chain runs as one line: the index answers
  int sheet_ = 0;        // the sheet and descriptor file it was made for
  HANDLE file_ = nullptr;
  LONG count_ = 0;       // the header's count, first and last object as kept
  LONG first_ = 0;
  LONG last_ = 0;
  int64_t x0_ = 0, y0_ = 0;  // the grid's origin, sheet units
  int base_ = 0;             // frames up to 2^(base_ + k) units go to level k or below
  LONG reach_ = 0;           // what the frames of entries with REACHES reach past their points
  SPAN extent_{1, 1, 0, 0};  // of every frame held (empty: x1 > x2)
  std::vector<LEVEL> levels_;
  GRIDARRAY<uint8_t> narrow_;   // by number: the places as bytes, or
  GRIDARRAY<int32_t> places_;   // as words (wide_): run, NOT_IN_CHAIN or ExtraPlace
  bool wide_ = false;
  GRIDARRAY<int32_t> starts_;   // by cell: first entry, and one past the last cell's
  GRIDARRAY<ENTRY> entries_;    // cell by cell
  std::vector<EXTRA> extras_;
  // The last question's answer, ascending, while nothing changed since;
  // or that the walk answers it (refused_).
  bool asked_ = false;
  bool refused_ = false;
  bool byPoints_ = false;
  SPAN question_{};
  std::vector<int64_t> keys_;
};
