// The raster file: opening either format, the conversion of old files in
// place, and the changes carried into the reduced copies.
#include "raster/rst.h"

#include <algorithm>
#include <cstring>

#include "common/door.h"
#include "common/maperr.h"
#include "platform/fileio.h"

namespace {

// Factor applied to the old header's Resolution to give Precision in InitializeNewHeader; a
// Resolution of 2, for example, gives a Precision of about 78.74.
constexpr double kDotsPerMetre = 39.37007874015748;  // per inch

}  // namespace

TRst::TRst() = default;

// The raster is created through TRmf; only when the file opened is the identifier stamped RMF_RSW
// and the header marked changed, so the header written later carries that identifier.
TRst::TRst(const char* name, int columns, int rows, int bits, const DWORD* palette, double scale,
           double precision)
    : TRmf(name, columns, rows, bits, palette, scale, precision) {
  if (IsOpen()) {
    HeadChanged = 1;
    Head.Ident = RMF_RSW;
  }
}

// On failure the code Open left in Error is held across ClearAll and put back, so the caller still
// reads why the open failed.
TRst::TRst(const char* name, int mode) {
  if (!Open(name, mode)) {
    const int code = Error;
    ClearAll();
    Error = code;
  }
}

// Attaches to a handle opened elsewhere, with the header at `position`; nothing is read here,
// Shared is set and CopyLoaded cleared.
TRst::TRst(void* handle, DWORD position) {
  Current = static_cast<HANDLE>(handle);
  HeadPosition = position;
  Shared = 1;
  CopyLoaded = 0;
}

// Only the copy object is freed here; unlike Close, nothing is saved before it goes.
TRst::~TRst() {
  delete Copy;
  Copy = nullptr;
}

// Any failure the door macro catches stores its code in Error and returns 0; on success the
// identifier becomes RMF_RSW with the header marked changed.
int TRst::Create(const char* name, LONG columns, LONG rows, LONG bits, const DWORD* palette,
                 double scale, double precision) MC_DOOR {
  if (!TRmf::Create(name, columns, rows, bits, palette, scale, precision)) return 0;
  HeadChanged = 1;
  Head.Ident = RMF_RSW;
  return 1;
} MC_DOOR_FAILS_KEEP(Error = doorCode, 0)

void TRst::Close() {
  // The reduced copy and its duplicates are saved before the copy is freed and before the base
  // file closes.
  if (Copy) {
    Copy->Save();
    SaveDuplicates(0);
    delete Copy;
    Copy = nullptr;
  }
  TRmf::Close(0);
}

int TRst::Open(const char* name, int mode) MC_DOOR {
  Close();
  if (!TRmf::Open(name, mode)) return 0;
  DWORD sign = 0;
  // The first DWORD picks the format: RST_SIGN means an old file, RMF_RSW a new one, and any other
  // value is a data error.
  if (!ReadSign(&sign)) return FailOpen(MAPERR_READ);
  if (sign == RST_SIGN) {
    Current = Main;
    RST old;
    if (!ReadOldHeader(&old)) return FailOpen(0);
    // The new header of an old file lives at the old length, after all of the old data.
    HeadPosition = old.Length;
    // A file that ends at the old length has nothing appended, whatever
    // byte 63 says.
    if (plat::FileLength(Main) == int64_t(old.Length)) old.Converted = 0;
    // An unconverted old file gets a header, table and palette built in memory and appended; Head
    // is then already filled, so the header reading below is skipped. A converted file goes on to
    // read the header already appended at HeadPosition.
    if (!old.Converted) {
      if (!InitializeNewHeader(&old) || !WriteNewHeaderToFileEnd(&old)) return FailOpen(0);
      return 1;
    }
  } else if (sign != RMF_RSW) {
    return FailOpen(MAPERR_DATA);
  }
  // New files and converted old files share this path.
  if (!ReadHeader()) return FailOpen(0);
  if (!Verify(RMF_RSW)) return FailOpen(MAPERR_DATA);
  return OpenNew() ? 1 : FailOpen(0);
} MC_DOOR_FAILS_KEEP(Error = doorCode, 0)

int TRst::OpenNew() {
  // The cache grows with the data: 16 slots above 128 full blocks' worth,
  // 32 asked above 512 (the file object keeps at most 16).
  const int64_t block = FullBlockSize();
  const int64_t end = EndPosition();
  // Bytes taken by `slots` full blocks, counted in RMF_UNIT steps when UnitShift is set so that
  // they compare with the end position. With 16 slots the second test asks whether end/32 exceeds
  // 16 blocks, that is whether the data passes 512 blocks' worth.
  auto room = [&](int64_t slots) {
    const int64_t bytes = slots * block;
    return Head.UnitShift ? (bytes + RMF_UNIT - 1) / RMF_UNIT : bytes;
  };
  int slots = kDefaultSlots;
  if (end / 16 > room(slots)) slots = 16;
  if (end / 32 > room(slots)) slots = 32;
  // Buffers of the sizes the geometry needs (a damaged length word cannot
  // ask for more).
  const int blocks = BlockCount();
  if (!AllocateBlockDesc(blocks * 8) ||
      !AllocateBlockFlags(int(std::min<DWORD>(Head.FlagsLength, DWORD(blocks)))) ||
      AllocateBuffer(slots) == 0)
    return Fail(MAPERR_MEMORY);
  if (!ReadBlockDesc()) return 0;
  // A reader of an optional section that returns false with Error still 0 means the section is
  // absent, which is accepted; only a false return with an error code set fails the open. Error is
  // cleared again at the end so that absent sections leave no code behind.
  Error = 0;
  if (Head.BitsPerElement <= 8 && !ReadPalette() && Error) return 0;
  if (!ReadAddition() && Error) return 0;
  if (!ReadBorder() && Error) return 0;
  if (ShowByBorder() && !ReadBlockFlags() && Error) return 0;
  Error = 0;
  return 1;
}

// ---------------------------------------------------------------------------
// The old format

int TRst::ReadOldHeader(RST* old) {
  if (!Main || !old) return Fail(MAPERR_OPEN);
  DWORD got = 0;
  // A failed call counts as MAPERR_DATA and a short read as MAPERR_READ.
  if (!plat::ReadAt(Main, 0, old, sizeof(RST), &got)) return Fail(MAPERR_DATA);
  if (got < sizeof(RST)) return Fail(MAPERR_READ);
  return 1;
}

int TRst::InitializeNewHeader(RST* old) {
  if (!Main || !old) return Fail(MAPERR_OPEN);
  // Head is zeroed so that every field the old format lacks starts at 0.
  std::memset(&Head, 0, sizeof(Head));
  Head.Ident = RMF_RSW;
  Head.Version = RMF_VERSION_CONVERTED;
  Head.Length = old->Length;
  Head.BitsPerElement = old->Bits;
  Head.Height = old->Height;
  Head.Width = old->Width;
  Head.BlockColumns = old->BlockColumns;
  Head.BlockRows = old->BlockRows;
  Head.BlockHeight = old->BlockHeight;
  Head.BlockWidth = old->BlockWidth;
  Head.LastHeight = old->LastHeight;
  Head.LastWidth = old->LastWidth;
  Head.LocationX = old->LocationX;
  Head.LocationY = old->LocationY;
  Head.ProjectionWord = -1;
  Head.Scale = 1.0;
  // A zero Resolution gives a Precision of 1.0; with Scale at 1.0 the element size is 1/Precision.
  Head.Precision = old->Resolution ? old->Resolution * kDotsPerMetre : 1.0;
  Head.ElementSize = Head.Scale / Head.Precision;
  HeadPosition = old->Length;
  // The old sizes must describe blocks that lie inside the old data.
  const int bits = Head.BitsPerElement;
  // Besides the geometry, the file must be at least as long as its old header claims.
  if (!RmfGeometryValid(Head) || bits > 32 || int64_t(plat::FileLength(Main)) < old->Length)
    return Fail(MAPERR_DATA);
  const int blocks = BlockCount();
  // The table follows straight after the new header, which sits at the old length, with 8 bytes
  // per block.
  Head.TablePosition = old->Length + RMF_HEADER_SIZE;
  Head.TableLength = DWORD(blocks) * 8;
  // A table position below the old length is rejected.
  if (Head.TablePosition < old->Length) return Fail(MAPERR_DATA);
  if (!AllocateBlockDesc(blocks * 8) || AllocateBuffer(kDefaultSlots) == 0)
    return Fail(MAPERR_MEMORY);
  HeadChanged = TableChanged = 1;
  // An 8-bit file keeps its palette in the last 1024 bytes of the old data, so the blocks must end
  // before it.
  const uint64_t dataEnd = bits == 8 ? uint64_t(old->Length) - 1024 : old->Length;
  // Blocks lie back to back from RST_DATA in row order. Two blocks of 4096 raw bytes, for example,
  // sit at RST_DATA and at RST_DATA + 4096.
  uint64_t at = RST_DATA;
  for (int r = 0; r < Head.BlockRows; ++r) {
    for (int c = 0; c < Head.BlockColumns; ++c) {
      const DWORD raw = DWORD(BlockRawLength(r, c));
      Table[r * Head.BlockColumns + c] = RMFBLOCKDESC{DWORD(at), raw};
      at += raw;
    }
  }
  // Checked after the walk: the summed blocks must fit within dataEnd, the old data must reach
  // RST_DATA, and an 8-bit file must have room for its palette.
  if (old->Length < RST_DATA || at > dataEnd || (bits == 8 && old->Length < RST_DATA + 1024))
    return Fail(MAPERR_DATA);
  // The palette: after the table (1 and 4 bits, from the old triplets), in
  // place before the old length (8 bits).
  if (bits == 1 || bits == 4) {
    Head.PalettePosition = Head.TablePosition + Head.TableLength;
    // 8 bytes hold two DWORD entries for 1 bit, and 64 bytes hold sixteen for 4 bits.
    Head.PaletteLength = bits == 1 ? 8 : 64;
    BYTE triplets[48];
    DWORD got = 0;
    // All 16 triplets are read at every depth. The first byte of each triplet goes into the low
    // byte of its DWORD and the third into bits 16 to 23.
    if (!plat::ReadAt(Main, RST_COLORS, triplets, sizeof(triplets), &got) || got != sizeof(triplets))
      return Fail(MAPERR_READ);
    for (int i = 0; i < 16; ++i)
      PaletteWords[i] = DWORD(triplets[i * 3]) | DWORD(triplets[i * 3 + 1]) << 8 |
                        DWORD(triplets[i * 3 + 2]) << 16;
  } else if (bits == 8) {
    // The 8-bit palette stays where the old file keeps it, as 256 DWORDs.
    Head.PalettePosition = old->Length - 1024;
    Head.PaletteLength = 1024;
    DWORD got = 0;
    if (!plat::ReadAt(Main, Head.PalettePosition, PaletteWords, 1024, &got) || got != 1024)
      return Fail(MAPERR_READ);
  }
  return 1;
}

// Writes the table, then the palette for 1 and 4 bits, then the new header, and only then marks
// the old header Converted. A failure before the mark leaves a file that the next Open treats as
// unconverted.
int TRst::WriteNewHeaderToFileEnd(RST* old) {
  if (!Main || !old) return 0;
  // A read-only file is not extended, so the conversion is redone in memory at each Open.
  if (!IsWritable()) return 1;
  if (!WriteBlockDesc()) {
    // The raster stays usable, read-only.
    Access = GENERIC_READ;
    return 1;
  }
  if (Head.BitsPerElement == 1 || Head.BitsPerElement == 4) {
    Head.PalettePosition = Head.TablePosition + Head.TableLength;
    PaletteChanged = 1;
    if (!WritePalette()) return 0;
  }
  HeadChanged = 1;
  // A failed header write that left Error at 0 still fails, with MAPERR_WRITE.
  if (!WriteHeader()) return Error ? 0 : Fail(MAPERR_WRITE);
  old->Converted = 1;
  if (!plat::WriteExactAt(Main, 0, old, sizeof(RST))) return Fail(MAPERR_WRITE);
  Error = 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Changes carried into the reduced copies

bool TRst::Carry() {
  // Marks the header changed and, when reduced copies exist (NextCopy), writes the change into
  // them; with no copies it succeeds at once.
  HeadChanged = 1;
  return !Head.NextCopy || SaveDuplicates(0);
}

// Returns the base write's result. A positive write on a raster with copies records the block's
// place and updates the copies, and a failure there turns the result into 0.
int TRst::CarryBlock(int written, int row, int col, DWORD refused) {
  if (written > 0 && Head.NextCopy) {
    BlockWritten = 1;
    WrittenRow = row;
    WrittenColumn = col;
    if (!SaveCopies(0, refused)) return 0;
  }
  return written;
}

double TRst::LocationX(double x) {
  Head.LocationX = x;
  // Setting a location moves the version to RMF_VERSION, so a converted file stops reporting
  // RMF_VERSION_CONVERTED.
  Head.Version = RMF_VERSION;
  Head.LocationSet = 1;
  return Carry() ? Head.LocationX : 0;
}

double TRst::LocationY(double y) {
  Head.LocationY = y;
  Head.Version = RMF_VERSION;
  Head.LocationSet = 1;
  return Carry() ? Head.LocationY : 0;
}

double TRst::Scale(double scale) {
  // Scale is clamped to at least 1, and the element size divides by a Precision floored at 1. A
  // scale of 0.5 with a precision of 200 gives a Scale of 1 and an element size of 0.005.
  Head.Scale = scale < 1.0 ? 1.0 : scale;
  Head.ElementSize = Head.Scale / std::max(Head.Precision, 1.0);
  return Carry() ? Head.Scale : 0;
}

double TRst::Precision(double precision) {
  // Precision is clamped to at least 1 the same way; a precision of 0 gives an element size equal
  // to Scale (floored at 1).
  Head.Precision = precision < 1.0 ? 1.0 : precision;
  Head.ElementSize = std::max(Head.Scale, 1.0) / Head.Precision;
  return Carry() ? Head.Precision : 0;
}

int TRst::Negative(int negative) {
  Head.Negative = BYTE(negative);
  return Carry() ? Head.Negative : 0;
}

int TRst::SetBorder(TDataEdit* border) {
  // The copies' border flag is set before TRmf::SetBorder runs, whatever it returns.
  if (Head.NextCopy) CopyBorderChanged = 1;
  if (!TRmf::SetBorder(border)) return 0;
  return Carry() ? 1 : 0;
}

int TRst::ShowByBorder(int on) {
  TRmf::ShowByBorder(on);
  // Carry's result is not used here; the return is the state TRmf reports after the change.
  Carry();
  return TRmf::ShowByBorder();
}

int TRst::DeleteBorder() {
  if (!TRmf::DeleteBorder()) return 0;
  return Carry() ? 1 : 0;
}

int TRst::WriteBlock(int row, int col, const char* data, int length) {
  DWORD refused = 0;
  // The refused-copies mask is read before the base write and handed on to SaveCopies.
  if (!RefusedCopies(&refused)) return 0;
  return CarryBlock(TRmf::WriteBlock(row, col, data, length), row, col, refused);
}

int TRst::PutBlockByMask(int row, int col, const char* mask, LONG size, LONG width, LONG height,
                         LONG value) {
  DWORD refused = 0;
  if (!RefusedCopies(&refused)) return 0;
  return CarryBlock(TRmf::PutBlockByMask(row, col, mask, size, width, height, value), row, col,
                    refused);
}

int TRst::PutFrame(const char* buffer, int column, int row, int width, int height, int direction,
                   int stride) {
  // Frames are written to the base raster only; no copy is updated here.
  return TRmf::PutFrame(buffer, column, row, width, height, direction, stride);
}
