// Layer matrix files: creation from build parameters, opening with the
// layer block, and the cell records with their heights and thicknesses.
// The triangle interpolations are in rmftriangle.cpp.
#include "raster/mtl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/door.h"
#include "common/maperr.h"
#include "devices/devdraw.h"
#include "geodesy/translate.h"
#include "platform/fileio.h"
#include "raster/rmfpages.h"

namespace {

// Scale for each unit code: a stored whole number is the value times this factor, and reads
// multiply by its inverse. For example, a thickness of 1.25 under unit 2 is stored as 125.
constexpr double kFactors[] = {1.0, 10.0, 100.0, 1000.0};

// Any code above 2 reads the last entry, including a DWORD that came from a negative number, so
// the index never leaves the four entries. Both unit 3 and unit 9 give 1000.
double FactorOf(DWORD unit) { return kFactors[unit <= 2 ? unit : 3]; }

DWORD NoValueOf(int bytes) {
  // A power field's no-value marker is all ones in its width, and any width other than 1 or 2 gets
  // the 4-byte marker. ReadLayerDesc requires the stored NoValue to equal this, and Create writes
  // it.
  return bytes == 1 ? 0xFFu : bytes == 2 ? 0xFFFFu : 0xFFFFFFFFu;
}

// Cells along an extent: extent / size + 0.5 truncated; 0 when that is not
// a positive 32-bit count.
LONG CellCount(double extent, double size) {
  // Worked example: extent 1000 and size 30 give 33.83, truncated to 33; extent 10 and size 30
  // give 0.83, which yields 0. A NaN fails both comparisons and also yields 0.
  const double n = extent / size + 0.5;
  return n >= 1.0 && n < 2147483648.0 ? LONG(n) : 0;
}

bool ValidParm(const MTLBUILDPARM& p) {
  const int h = p.HeightBytes, w = p.PowerBytes;
  // Every field is checked before any count or size is derived from it. HeightBytes 0 means
  // records carry no surface height, while each layer power needs 1, 2 or 4 bytes.
  return p.Length == int32_t(sizeof(MTLBUILDPARM)) && p.EndX - p.BeginX > 0 &&
         p.EndY - p.BeginY > 0 && p.ElementSize > 0 && p.LayerCount >= 1 &&
         (h == 0 || h == 2 || h == 4) && (w == 1 || w == 2 || w == 4) && p.HeightUnit >= 0 &&
         p.HeightUnit <= 3 && p.PowerUnit >= 0 && p.PowerUnit <= 3 && p.Scale >= 1;
}

// v rounded half away from zero as a whole number; false when it is not
// finite. Values past the 64-bit range are held at its ends (they are cut
// to the element's width anyway).
bool RoundedValue(double v, int64_t* out) {
  if (!std::isfinite(v)) return false;
  // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. Since 9.2e18 lies below 2^63, the
  // conversion to int64_t only runs on values it can hold.
  const double r = v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
  *out = r >= 9.2e18 ? INT64_MAX : r <= -9.2e18 ? INT64_MIN : int64_t(r);
  return true;
}

// A little-endian value of 1, 2 or 4 bytes, cut to its width.
void StoreWidth(BYTE* to, int bytes, int64_t value) {
  // The low 32 bits of the value are kept, then the first `bytes` of them in memory order are
  // copied. A value of -1 with bytes 2 leaves both bytes at 0xFF.
  const DWORD v = DWORD(uint64_t(value));
  std::memcpy(to, &v, size_t(bytes));
}

// The surface height at the start of a record: 2 bytes signed, else 4.
LONG LoadHeight(const BYTE* from, int bytes) {
  // Any width other than 2 reads 4 bytes, so callers check the width first; GetHeight and
  // WidenHeightRange accept only 2 or 4. A 2-byte height is sign-extended, so 0xFFFF reads as -1.
  if (bytes == 2) {
    int16_t v;
    std::memcpy(&v, from, 2);
    return v;
  }
  LONG v;
  std::memcpy(&v, from, 4);
  return v;
}

}  // namespace

TMtl::TMtl() = default;

TMtl::TMtl(const char* name, int mode) {
  // A matrix that cannot be opened is reported by throwing the int 0 instead of returning.
  if (!Open(name, mode)) throw 0;
}

TMtl::~TMtl() {
  // Close with free set writes a changed layer block back while the file is still open.
  Close(1);
  rmfpages::Release(LayerBlock);
}

void TMtl::ClearAll() {
  TRmf::ClearAll();
  LayerChanged = 0;
  // A factor of 1 keeps thickness reads and writes unscaled until a layer block sets its unit.
  LayerFactor = LayerInverse = 1.0;
}

void TMtl::SetLayerFactor(DWORD unit) {
  LayerFactor = FactorOf(unit);
  // The inverse is kept so reads multiply rather than divide.
  LayerInverse = 1.0 / LayerFactor;
}

void TMtl::Close(int free) {
  // The layer block must be written before TRmf::Close, after which there is no file to write to.
  // LayerChanged is cleared in every case, so it never carries over to the next file.
  if (Main && LayerChanged && IsWritable()) WriteLayerDesc();
  LayerChanged = 0;
  TRmf::Close(free);
  LayerItem = nullptr;
  // When the buffer is kept for reuse, it is zeroed so none of this file's layers can be read
  // through it.
  if (LayerBlock) std::memset(LayerBlock, 0, LayerBlockSize);
  if (free) {
    rmfpages::Release(LayerBlock);
    LayerBlockSize = 0;
  }
  // Unit 0 returns both factors to 1.
  SetLayerFactor(0);
}

int TMtl::Save(int force) MC_DOOR {
  if (!IsWritable()) return 0;
  // A layer write that returns 0 without setting Error does not stop the save; this happens, for
  // example, with no layer position yet. The table and header are still saved.
  if ((LayerChanged || force) && !WriteLayerDesc() && Error) return 0;
  return TRmf::Save(force);
} MC_DOOR_FAILS_KEEP(Error = doorCode, 0)

// ---------------------------------------------------------------------------
// The layer block

int TMtl::AllocateLayerDesc(int size) {
  if (size < 1) return Fail(MAPERR_DATA);
  // The block only grows: a smaller request keeps the larger buffer and its contents.
  // LayerBlockSize is this capacity, while the data length is Head.LayerLength. A new buffer
  // starts zeroed.
  if (!LayerBlock || LayerBlockSize < DWORD(size)) {
    if (!rmfpages::Grow(LayerBlock, size_t(size))) {
      // On failed growth the file is closed without freeing buffers, so no half-prepared matrix
      // stays open.
      Close(0);
      return Fail(MAPERR_MEMORY);
    }
    LayerBlockSize = DWORD(size);
    std::memset(LayerBlock, 0, LayerBlockSize);
  }
  return 1;
}

int TMtl::ReadLayerDesc() {
  if (!Main) return Fail(MAPERR_OPEN);
  const DWORD length = Head.LayerLength;
  // One layer takes at least one byte of a record: a longer block cannot
  // belong to the header's records.
  const int64_t longest = MTL_LAYER_HEAD + int64_t(MTL_LAYER_ITEM) * (Head.BitsPerElement / 8);
  // A position below 1 means the file has no layer block.
  if (Head.LayerPosition < 1 || length < MTL_LAYER_HEAD + MTL_LAYER_ITEM || length > longest)
    return Fail(MAPERR_DATA);
  if (!AllocateLayerDesc(int(length))) return 0;
  if (!ReadAt(Head.LayerPosition, LayerBlock, length)) return Fail(MAPERR_READ);
  // The block must describe the records the header gives, or the layer
  // reads would leave them.
  const MTLLAYERHEAD& l = *LayerHead();
  // Worked example: height 2 bytes, power 2 bytes and 4 layers give 2 + 8 = 10 record bytes, so
  // BitsPerElement must be 80 and the length must be head + 4 items.
  const DWORD h = l.HeightBytes, w = l.PowerBytes, n = l.LayerCount;
  const bool ok = l.Marker == MTL_LAYER_MARKER && l.Length == length &&
                  (h == 0 || h == 2 || h == 4) && (w == 1 || w == 2 || w == 4) && n >= 1 &&
                  length == MTL_LAYER_HEAD + MTL_LAYER_ITEM * n &&
                  int64_t(h) + int64_t(w) * n == Head.BitsPerElement / 8 &&
                  l.NoValue == NoValueOf(int(w));
  if (!ok) {
    // A refused block is zeroed and LayerItem is not set, so accessors never see a block that
    // failed these checks.
    std::memset(LayerBlock, 0, LayerBlockSize);
    return Fail(MAPERR_DATA);
  }
  // The layer items follow the head directly.
  LayerItem = reinterpret_cast<MTLLAYER*>(LayerBlock + MTL_LAYER_HEAD);
  SetLayerFactor(l.PowerUnit);
  // Later records are read with the height width that the block gives.
  RecordHeight = LONG(h);
  LayerChanged = 0;
  return 1;
}

int TMtl::WriteLayerDesc() {
  // These refusals return 0 without an error code, which callers such as Save rely on.
  if (!IsWritable() || !Head.LayerPosition || !Head.LayerLength || !LayerBlock) return 0;
  const DWORD position = Head.LayerPosition;
  // With UnitShift, positions count units, so the block must lie past the header's units and
  // within the addressable range. In byte mode it only has to lie past the header bytes.
  if (Head.UnitShift ? position < RMF_HEADER_UNITS || position > RMF_MAX_ADDRESS
                     : position < RMF_HEADER_SIZE)
    return Fail(MAPERR_DATA);
  const DWORD length = Head.LayerLength;
  // The header's length must fit the buffer, or the write would read past it.
  if (length > LayerBlockSize) return Fail(MAPERR_DATA);
  // The block is rewritten in place while no block or area of the file
  // holds a byte of its place (a damaged header may put it over a block of
  // elements), else stored anew at the end of the data and the header
  // moved to it. One reaching past the end is the block of a matrix being
  // made, written where its header puts it.
  RmfPlace place;
  const int64_t size = PartLength(position, &place);
  DWORD at = position;
  if (size >= 0 && place.offset + length <= uint64_t(size))
    at = StoreArea(RmfArea::Layer, position, length, LayerBlock, length);
  else if (!WriteAt(position, LayerBlock, length))
    at = 0;
  // `at` is where the block actually went, since StoreArea may move it. An existing error code is
  // kept; a write error is recorded only when none was set.
  if (!at) return Error ? 0 : Fail(MAPERR_WRITE);
  Head.LayerPosition = at;
  LayerChanged = 0;
  return 1;
}

int TMtl::LayerMeasure(LONG unit) {
  // The factor changes even without a block, so later reads and writes use the new unit. The
  // stored unit changes only with a block, and Save or Close then writes it.
  SetLayerFactor(DWORD(unit));
  if (LayerBlock) {
    LayerHead()->PowerUnit = DWORD(unit);
    LayerChanged = 1;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Creation and opening

int TMtl::Create(const char* name, MTLBUILDPARM* parm) MC_DOOR {
  // Close(1) frees whatever an earlier file held, and Error restarts so only this call's failures
  // show.
  Close(1);
  Error = 0;
  if (!name || !parm) return Fail(MAPERR_INPUT);
  // Each refusal also writes the error code into the caller's parm->Length.
  auto refuse = [this, parm] {
    parm->Length = MAPERR_INPUT;
    return Fail(MAPERR_INPUT);
  };
  if (!ValidParm(*parm)) return refuse();
  // Rows come from the X extent and columns from Y. X 0..3000 and Y 0..2000 at size 10 give 300
  // rows and 200 columns.
  const LONG rows = CellCount(parm->EndX - parm->BeginX, parm->ElementSize);
  const LONG columns = CellCount(parm->EndY - parm->BeginY, parm->ElementSize);
  // Record bytes: 3 layers of 2 bytes plus a 2-byte height give 8 bytes, which is 64 bits per
  // element.
  const int64_t record =
      int64_t(parm->PowerBytes) * parm->LayerCount + parm->HeightBytes;
  if (rows < 1 || columns < 1 || record > MTL_MAX_RECORD) return refuse();

  RMF h{};
  h.Ident = RMF_MTL;
  h.Version = RMF_VERSION;
  h.Creator = DWORD(parm->UserWord);
  h.BitsPerElement = LONG(record * 8);
  h.Height = rows;
  h.Width = columns;
  // Block counts round up. A single block row or column takes the whole extent as its size; the
  // last block holds the remainder, or a full block when the count divides evenly.
  h.BlockColumns = (columns + MTL_BLOCK_SIDE - 1) / MTL_BLOCK_SIDE;
  h.BlockRows = (rows + MTL_BLOCK_SIDE - 1) / MTL_BLOCK_SIDE;
  h.BlockWidth = h.BlockColumns == 1 ? columns : MTL_BLOCK_SIDE;
  h.BlockHeight = h.BlockRows == 1 ? rows : MTL_BLOCK_SIDE;
  h.LastWidth = columns % h.BlockWidth ? columns % h.BlockWidth : h.BlockWidth;
  h.LastHeight = rows % h.BlockHeight ? rows % h.BlockHeight : h.BlockHeight;
  const int64_t blocks = int64_t(h.BlockRows) * h.BlockColumns;
  // The block table holds 8 bytes per block and must stay within its limit.
  if (!RmfGeometryValid(h) || blocks * 8 > RMF_MAX_TABLE_BYTES) return refuse();
  // Computed in 64 bits: the product passes 32 bits long before the limit.
  const bool unit = int64_t(rows) * columns * record > RMF_BYTE_MODE_LIMIT;
  // In unit mode, positions are counted in units and the layer block starts after the table,
  // rounded up to whole units. In byte mode it follows the table directly.
  h.UnitShift = unit ? RMF_UNIT_SHIFT : 0;
  h.TablePosition = unit ? RMF_HEADER_UNITS : RMF_HEADER_SIZE;
  h.TableLength = DWORD(blocks * 8);
  h.LayerPosition = unit ? h.TablePosition + (h.TableLength + RMF_UNIT - 1) / RMF_UNIT
                         : h.TablePosition + h.TableLength;
  h.LayerLength = MTL_LAYER_HEAD + MTL_LAYER_ITEM * DWORD(parm->LayerCount);
  h.AdditionLength = RMF_ADDITION_SIZE;
  // -1 marks that no projection is set; CreateMtlFileEx fills these afterwards.
  h.ProjectionWord = -1;
  h.ProjectionCode = DWORD(-1);
  h.Scale = std::max(1.0, double(parm->Scale));
  // Precision is scale over element size, at least 1: scale 50000 with size 10 gives 5000.
  h.Precision = std::max(1.0, parm->Scale / parm->ElementSize);
  h.ElementSize = parm->ElementSize;
  h.LocationX = parm->BeginX;
  h.LocationY = parm->BeginY;
  h.LocationSet = 1;
  if (parm->HeightBytes) {
    // The minimum and maximum start inverted, so the first stored height sets both through
    // WidenHeightRange. Without heights these fields stay zero.
    h.Minimum = 1e308;
    h.Maximum = -1e308;
    h.EmptyValue = parm->HeightBytes == 2 ? -32767.0 : -32767000.0;
    h.HeightUnit = parm->HeightUnit;
  }

  // The disk check counts every record, as if all blocks were written.
  const double bytes = double(blocks) * 8 + 640 + double(parm->LayerCount) * 48 +
                       double(rows) * double(columns) * double(record);
  if (!GetDiskFreeSpaceBytes(name, bytes)) return Fail(MAPERR_DISKFULL);
  if (!TRmf::Create(name)) return Fail(MAPERR_OPEN);
  Head = h;
  SetHeightFactor();
  RecordHeight = parm->HeightBytes;
  if (!AllocateBlockDesc(int(h.TableLength)) || !AllocateLayerDesc(int(h.LayerLength)) ||
      AllocateBuffer(kDefaultSlots) == 0) {
    // The half-made file is closed and deleted, so a failed creation leaves no file behind.
    TRmf::Close(1);
    plat::DeleteFileA(name);
    return Fail(MAPERR_MEMORY);
  }
  std::memset(LayerBlock, 0, LayerBlockSize);
  MTLLAYERHEAD& l = *LayerHead();
  l.Marker = MTL_LAYER_MARKER;
  l.Length = h.LayerLength;
  l.LayerCount = DWORD(parm->LayerCount);
  l.HeightBytes = DWORD(parm->HeightBytes);
  l.PowerBytes = DWORD(parm->PowerBytes);
  l.NoValue = NoValueOf(parm->PowerBytes);
  LayerItem = reinterpret_cast<MTLLAYER*>(LayerBlock + MTL_LAYER_HEAD);
  // This sets the factor, stores the unit in the new block and marks it changed.
  LayerMeasure(parm->PowerUnit);
  // The table and the layer block first, so that the header's end
  // position covers them.
  TableChanged = HeadChanged = 1;
  if (!WriteBlockDesc() || !WriteLayerDesc() || !WriteHeader()) return Error ? 0 : Fail(MAPERR_WRITE);
  return 1;
} MC_DOOR_FAILS_KEEP(Error = doorCode, 0)

int TMtl::CreateMtlFileEx(const char* name, MTLBUILDPARM* parm, MTRPROJECTIONDATA* proj) {
  Error = 0;
  if (!name || !parm || !proj || proj->Length != sizeof(MTRPROJECTIONDATA)) return Fail(MAPERR_INPUT);
  // The record is checked before Create, so a refused one leaves any existing file of that name
  // untouched.
  if (proj->ProjectionCode != -1) {
    CONSTPROJ c{};
    c.FirstMainParallel = proj->Parameters[0];
    c.SecondMainParallel = proj->Parameters[1];
    c.AxisMeridian = proj->Parameters[2];
    c.MainPointParallel = proj->Parameters[3];
    if (TTranslate::TestConstproj(proj->ProjectionCode, &c) != 0) return Fail(MAPERR_INPUT);
  }
  if (!Create(name, parm)) return 0;
  // The projection goes into a header already written by Create, so the header is written a second
  // time.
  Head.ProjectionWord = proj->ProjectionWord;
  Head.ProjectionCode = DWORD(proj->ProjectionCode);
  std::memcpy(Head.ProjParams, proj->Parameters, sizeof(Head.ProjParams));
  HeadChanged = 1;
  return WriteHeader() ? 1 : (Error ? 0 : Fail(MAPERR_WRITE));
}

int TMtl::Open(const char* name, int mode) MC_DOOR {
  // Close(0) keeps the buffers for reuse.
  Close(0);
  if (!TRmf::Open(name, mode)) return 0;
  auto fail = [this](int code) {
    // Code 0 keeps the Error left by the failing call. Changes are forgotten so Close writes
    // nothing into a file that failed to open, and Error is set again after Close.
    const int c = code ? code : Error;
    ForgetChanges();
    LayerChanged = 0;
    Close(0);
    Error = c;
    return 0;
  };
  DWORD sign = 0;
  if (!ReadSign(&sign)) return fail(MAPERR_READ);
  if (sign != RMF_MTL && sign != RMF_MTW) return fail(MAPERR_DATA);
  if (!ReadHeader()) return fail(0);
  // The header's ident must match the sign read first, so an MTW sign cannot carry an MTL header.
  if (Head.Ident != sign || !Verify(sign)) return fail(MAPERR_DATA);
  const int blocks = BlockCount();
  if (!AllocateBlockDesc(blocks * 8) ||
      !AllocateBlockFlags(int(std::min<DWORD>(Head.FlagsLength, DWORD(blocks)))) ||
      AllocateBuffer(kDefaultSlots) == 0)
    return fail(0);
  if (!ReadBlockDesc() || !ReadLayerDesc()) return fail(0);
  // The remaining parts are optional: a 0 return fails the open only when it sets Error, which is
  // cleared beforehand so older codes don't count.
  Error = 0;
  if (!ReadPalette() && Error) return fail(0);
  if (!ReadAddition() && Error) return fail(0);
  if (!ReadBlockFlags() && Error) return fail(0);
  if (!ReadBorder() && Error) return fail(0);
  Error = 0;
  return 1;
} MC_DOOR_FAILS_KEEP(Error = doorCode, 0)

// ---------------------------------------------------------------------------
// Records

BYTE* TMtl::Record(int row, int col, bool create) {
  if (!Main) {
    Fail(MAPERR_OPEN);
    return nullptr;
  }
  int br, bc;
  int64_t k;
  // Place gives the block row and column and the record index k within the block.
  if (row < 0 || col < 0 || row >= Head.Height || col >= Head.Width || !Place(row, col, &br, &bc, &k)) {
    Fail(MAPERR_INPUT);
    return nullptr;
  }
  BYTE* block;
  if (!create) {
    block = GetBlockAddress(br, bc);
  } else {
    block = GetBlockAddressAndCreate(br, bc);
    // A record reached for writing marks its slot's block as changed, so Save writes it.
    if (block && IsWritable()) BlockChanged(CurrentSlot);
  }
  // k times the record size gives the byte offset of the record. Without create, a block absent
  // from the file gives null.
  return block ? block + k * RecordSize() : nullptr;
}

BYTE* TMtl::GetElement(int row, int col) { return Record(row, col, false); }

BYTE* TMtl::GetElementAndCreate(int row, int col) { return Record(row, col, true); }

int TMtl::PutElement(const char* record, int size, int row, int col) {
  if (!Main) return Fail(MAPERR_OPEN);
  if (!IsWritable()) return 0;
  // Only a whole record of exactly the file's record size is accepted.
  if (!record || size != RecordSize()) return Fail(MAPERR_INPUT);
  BYTE* to = Record(row, col, true);
  if (!to) return 0;
  std::memcpy(to, record, size_t(size));
  // The header's height range is widened after the copy so it covers the new height.
  WidenHeightRange(to);
  return 1;
}

BYTE* TMtl::GetPlaneElement(double x, double y) {
  double r, c;
  if (!PlaneToElement(x, y, true, &r, &c)) return nullptr;
  // The element coordinates are truncated to whole row and column indexes.
  return Record(int(r), int(c), false);
}

BYTE* TMtl::GetPlaneElementAndCreate(double x, double y) {
  double r, c;
  if (!PlaneToElement(x, y, true, &r, &c)) return nullptr;
  return Record(int(r), int(c), true);
}

int TMtl::PutPlaneElement(const char* record, int size, double x, double y) {
  double r, c;
  if (!PlaneToElement(x, y, true, &r, &c)) return 0;
  return PutElement(record, size, int(r), int(c));
}

// ---------------------------------------------------------------------------
// Heights and thicknesses

int TMtl::GetHeight(LONG& h, int row, int col) {
  const LONG empty = RmfTruncate(Head.EmptyValue);
  // h is preset to the empty height, so a failure leaves it there; an empty cell also returns 0.
  h = empty;
  if (!Main) return Fail(MAPERR_OPEN);
  const int bytes = HeightBytes();
  if (bytes != 2 && bytes != 4) return Fail(MAPERR_DATA);
  const BYTE* e = GetElement(row, col);
  if (!e) return 0;
  h = LoadHeight(e, bytes);
  return h != empty;
}

int TMtl::GetPlaneHeight(double& h, double x, double y) {
  if (!Main) return Fail(MAPERR_OPEN);
  if (!HeightBytes()) return Fail(MAPERR_DATA);
  double r, c;
  if (!PlaneToElement(x, y, true, &r, &c)) return 0;
  LONG v;
  if (!GetHeight(v, int(r), int(c))) return 0;
  h = v * HeightInverse;
  return 1;
}

int TMtl::PutPlaneHeight(double x, double y, double h) {
  if (!Main) return Fail(MAPERR_OPEN);
  const int bytes = HeightBytes();
  if (!bytes) return Fail(MAPERR_DATA);
  if (!IsWritable()) return 0;
  int64_t v;
  // The height is rounded before any element is fetched, so a non-finite height creates no block.
  if (!RoundedValue(h * HeightFactor, &v)) return Fail(MAPERR_INPUT);
  BYTE* e = GetPlaneElementAndCreate(x, y);
  if (!e) return 0;
  StoreWidth(e, bytes, v);
  WidenHeightRange(e);
  return 1;
}

void TMtl::WidenHeightRange(const BYTE* record) {
  const int bytes = HeightBytes();
  if (bytes != 2 && bytes != 4) return;
  const LONG v = LoadHeight(record, bytes);
  // The empty height is no height: it leaves the range as it is.
  if (v == RmfTruncate(Head.EmptyValue)) return;
  if (v < Head.Minimum) Head.Minimum = v;
  if (v > Head.Maximum) Head.Maximum = v;
  HeadChanged = 1;
}

DWORD TMtl::PowerOf(const BYTE* record, int layer) const {
  const int w = PowerBytes();
  DWORD v = 0;
  // Layers count from 1: with a 2-byte height and 2-byte powers, layer 3 starts at byte 6. Only w
  // bytes are copied into a zeroed DWORD, so a 1-byte marker reads as 255.
  std::memcpy(&v, record + HeightBytes() + int64_t(layer - 1) * w, size_t(w));
  return v;
}

BYTE* TMtl::GetPowers(int row, int col) {
  BYTE* e = GetElement(row, col);
  if (!e || !LayerBlock) return nullptr;
  // Only layer 1 decides whether the record has powers.
  return PowerOf(e, 1) == LayerHead()->NoValue ? nullptr : e + HeightBytes();
}

int TMtl::GetPower(LONG& p, int row, int col, int layer) {
  // Without a block, the 4-byte marker is used.
  const DWORD none = LayerBlock ? LayerHead()->NoValue : 0xFFFFFFFFu;
  p = LONG(none);
  if (!Main) return Fail(MAPERR_OPEN);
  if (layer < 1 || layer > LayerCount()) return Fail(MAPERR_INPUT);
  const BYTE* e = GetElement(row, col);
  if (!e) return 0;
  const DWORD v = PowerOf(e, layer);
  // p gets the stored value even when it is the marker, and the return tells the two cases apart.
  p = LONG(v);
  return v != none;
}

int TMtl::GetPlanePower(double& p, double x, double y, LONG layer) {
  double r, c;
  if (!PlaneToElement(x, y, true, &r, &c)) return 0;
  LONG v;
  if (!GetPower(v, int(r), int(c), int(layer))) return 0;
  // Going through DWORD keeps 4-byte values above 2^31 positive.
  p = DWORD(v) * LayerInverse;
  return 1;
}

int TMtl::PutPlanePower(double x, double y, double p, LONG layer) {
  if (!Main) return Fail(MAPERR_OPEN);
  if (layer < 1 || layer > LayerCount()) return Fail(MAPERR_INPUT);
  if (!IsWritable()) return 0;
  int64_t v;
  if (!RoundedValue(p * LayerFactor, &v)) return Fail(MAPERR_INPUT);
  BYTE* e = GetPlaneElementAndCreate(x, y);
  if (!e) return 0;
  // The offset is the same as in PowerOf.
  StoreWidth(e + HeightBytes() + int64_t(layer - 1) * PowerBytes(), PowerBytes(), v);
  return 1;
}

int TMtl::GetMtlDescribe(MTLDESCRIBE* d) {
  if (!Main || !LayerBlock) return Fail(MAPERR_OPEN);
  if (!d) return Fail(MAPERR_INPUT);
  const int view = d->View;
  // View is saved before the memset and put back below.
  std::memset(d, 0, sizeof(*d));
  const MTLLAYERHEAD& l = *LayerHead();
  std::memcpy(d->Name, FileName, sizeof(d->Name));
  std::memcpy(d->MatrixName, l.Name, sizeof(d->MatrixName));
  // The last byte is zeroed so MatrixName is always terminated.
  d->MatrixName[sizeof(d->MatrixName) - 1] = 0;
  d->LayerCount = int32_t(l.LayerCount);
  d->SecondCount = int32_t(l.SecondCount);
  d->ElementSize = Head.ElementSize;
  d->FrameX1 = Head.LocationX;
  d->FrameY1 = Head.LocationY;
  // Rows run along X and columns along Y, matching Create.
  d->FrameX2 = Head.LocationX + Head.Height * Head.ElementSize;
  d->FrameY2 = Head.LocationY + Head.Width * Head.ElementSize;
  d->MinHeight = Head.Minimum * HeightInverse;
  d->MaxHeight = Head.Maximum * HeightInverse;
  d->BottomLevel = l.BottomLevel;
  d->UserWord = int32_t(Head.Creator);
  d->View = view;
  d->UserWord2 = int32_t(Head.Creator);
  d->HasHeight = l.HeightBytes ? 1 : 0;
  return 1;
}
