// Elevation and quality matrices for a host: each function checks its map
// handle (a live document) and forwards to the document's matrix methods,
// to the chain operations or to the matrix file.
#include "api/mtr_api.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "common/door.h"
#include "common/libload.h"
#include "document/mapaccess.h"
#include "document/newdocument.h"
#include "document/rmfchains.h"
#include "document/rmfheights.h"
#include "objects/objectinfo.h"
#include "raster/mtr.h"
#include "raster/chainborder.h"
#include "raster/rmfchain.h"

namespace {

// The entry of the matrix builder in the sibling matrix library.
constexpr const char* kBuildEntry = "mtrBuildMatrix";
using BuildEntry = LONG (*)(HMAP, const char*, LONG, BUILDMTW*, LONG);

// Gives the chain record of one matrix kind in a document, or null for a null document; the count,
// name, view and order functions for quality matrices all read that chain.
CHAININFO* ChainOf(TMapAccess* doc, int kind) { return doc ? DocChain(doc, kind) : nullptr; }

// Elevation or quality matrix n in the document of a handle, or null.
RMFCHAIN* Mtr(HMAP hMap, LONG n, TMapAccess** docOut = nullptr) {
  // The document is resolved and written to docOut before the matrix lookup, so a caller can tell
  // a dead handle (doc null) from a missing matrix number (doc set, result null); mapGetMtrMeasure
  // returns 0 for the first and -1 for the second.
  TMapAccess* doc = DocumentOf(hMap);
  if (docOut) *docOut = doc;
  return doc ? doc->GetChain(n) : nullptr;
}
// Quality-matrix form of Mtr with the same docOut rule; because the result is null whenever the
// document is null, callers may use the written document once the unit is non-null.
RMFCHAIN* Mtq(HMAP hMap, LONG n, TMapAccess** docOut = nullptr) {
  TMapAccess* doc = DocumentOf(hMap);
  if (docOut) *docOut = doc;
  return doc ? doc->GetMtqChain(n) : nullptr;
}

// A description record of length 128 holding bytes 4..71 of the caller's.
BUILDMTW CleanCopy(const BUILDMTW* parm) {
  BUILDMTW copy;
  // Zeroing first leaves bytes 0..3 and everything past byte 71 at zero, because only bytes 4..71
  // are copied in.
  std::memset(&copy, 0, sizeof(copy));
  // Exactly 68 bytes, offsets 4 through 71, come from the caller, so fields the caller placed past
  // byte 71 never reach the builder.
  std::memcpy(reinterpret_cast<BYTE*>(&copy) + 4, reinterpret_cast<const BYTE*>(parm) + 4, 68);
  // Length is overwritten with the full record size whatever the caller's record said, so
  // mapBuildMtw and mapCreateMtw always receive a full-length record.
  copy.Length = sizeof(BUILDMTW);
  return copy;
}

// A new document holding the matrix that `make` creates under the name
// and then closes: its handle, or 0 with nothing left behind.
template <class Make>
HMAP CreateDocument(const char* name, DWORD kind, Make make) {
  TMapAccess* doc = NewDocument();
  const TNewDocumentHold hold(doc);
  if (doc == nullptr) return 0;
  // The nothrow allocation turns an out-of-memory case into a null file and ok false, so the
  // failure path below runs instead of an exception.
  std::unique_ptr<TMtr> file(new (std::nothrow) TMtr());
  // make runs the creation on the new matrix object and reports success with any non-zero value;
  // with no object it is never called.
  bool ok = file && make(file.get()) != 0;
  // The matrix object is closed even after a failed creation.
  if (file) file->Close(1);
  // The matrix object is destroyed before the document opens the file by name, so the document
  // works from what was written and closed.
  file.reset();
  // RMF_MTQ opens the result as a quality matrix; any other kind opens it as an elevation matrix,
  // both with mode 0.
  if (ok) ok = (kind == RMF_MTQ ? doc->OpenMtq(name, 0) : doc->OpenMtr(name, 0)) != 0;
  if (!ok) {
    // On any failure the new document is freed and 0 is returned, so no handle to a half-built
    // document leaves this function.
    FreeDocument(doc);
    return 0;
  }
  return HandleOf(doc);
}

HMAP OpenDocument(const char* name, LONG mode, int kind) {
  // A null name returns before any document is allocated.
  if (name == nullptr) return 0;
  TMapAccess* doc = NewDocument();
  const TNewDocumentHold hold(doc);
  if (doc == nullptr) return 0;
  // DOCKIND_MTQ opens a quality matrix, any other kind an elevation matrix; the caller's mode is
  // passed through unchanged.
  if (!(kind == DOCKIND_MTQ ? doc->OpenMtq(name, mode) : doc->OpenMtr(name, mode))) {
    FreeDocument(doc);
    return 0;
  }
  return HandleOf(doc);
}

// A border point (column, row) in metres, cut to whole elements.
DOUBLEPOINT BorderPointCut(const RMFCHAIN* unit, double column, double row) {
  // std::trunc cuts toward zero, so column 3.7 becomes 3 and -0.5 becomes -0, which keeps border
  // points on whole element indexes before conversion to metres.
  return BorderPointPlane(unit, std::trunc(column), std::trunc(row));
}

LONG PutFrame(RMFCHAIN* unit, const char* buffer, LONG left, LONG top, LONG width, LONG height,
              LONG upward, bool widenRange) {
  // A null unit or buffer, or a width or height below 1, writes nothing and returns 0.
  if (!unit || !buffer || width < 1 || height < 1) return 0;
  // An upward frame is passed to the file with direction -1, and the same sign steps the buffer
  // rows in the range update below.
  const int direction = upward ? -1 : 1;
  TRmf* file = unit->File;
  if (!file->PutFrame(buffer, left, top, width, height, direction, 0)) return 0;
  // Quality matrices pass widenRange false and stop here; only elevation matrices update their
  // minimum and maximum.
  if (!widenRange) return 1;
  // The range widens by what was stored: the rectangle cut to the matrix,
  // whose first row and column are the buffer's first (rows of `width`
  // elements).
  const RMF& h = file->Head;
  // Rows are counted in 64 bits so top + height cannot overflow; for top -2, height 5 and a matrix
  // 100 rows high this gives min(3, 100) - 0 = 3 rows.
  const int64_t rows = std::min<int64_t>(int64_t(top) + height, h.Height) - std::max<LONG>(top, 0);
  // Columns are cut the same way; a rectangle lying wholly right or left of the matrix gives 0 or
  // fewer columns and the loop below does nothing.
  const int64_t columns =
      std::min<int64_t>(int64_t(left) + width, h.Width) - std::max<LONG>(left, 0);
  // Stride is one buffer row in bytes: width 10 with 32-bit elements gives 40 bytes.
  const int64_t stride = int64_t(width) * (h.BitsPerElement / 8);
  // Row i starts i strides after the buffer start, or i strides before it for an upward frame, and
  // each call updates the range from that row's clipped count of elements.
  for (int64_t i = 0; i < rows && columns > 0; ++i)
    file->UpdateMinMax(buffer + i * stride * direction, int(columns), 1, 1);
  return 1;
}

// Colour step i in the older record order.
LONG OldColorDesc(int ok, const MTRCOLORDESCEX& step, MTRCOLORDESC* desc) {
  // On a failed lookup the old record is left untouched and 0 is returned.
  if (!ok) return 0;
  // Only colour, low and high are carried over; any other field of the extended record is dropped.
  desc->Color = step.Color;
  desc->Low = step.Low;
  desc->High = step.High;
  return 1;
}

// The colours per unit of a quality matrix after its colours changed.
void QualityColorScale(RMFCHAIN* unit) {
  // Colours per unit is the colour count over the value range, with 1e-10 as the smallest divisor
  // so an empty or reversed range cannot divide by zero; 16 colours over 0..8 give 2, while 16
  // over an empty range give 1.6e11.
  unit->ColorsPerUnit =
      unit->Colors.GetCount() / std::max(unit->RangeHigh - unit->RangeLow, 1e-10);
}

}  // namespace

// ---------------------------------------------------------------------------
// Building from vector data

MAPAPI LONG WINAPI mapBuildMtw(HMAP hMap, const char* name, LONG mode, BUILDMTW* parm,
                               LONG parameter) MC_DOOR {
  HMODULE lib = nullptr;
  // The matrix library is loaded on every call and found by entry name; if either step fails the
  // result is 0.
  FARPROC proc = LoadLibraryFunction(MAPLIB_MATRIX, &lib, kBuildEntry, 1);
  if (!proc) return 0;
  // All arguments go to the library entry unchecked; the checks happen only in the mapBuildMtrEx
  // and mapBuildMtr callers.
  const LONG result = plat::EntryAs<BuildEntry>(proc)(hMap, name, mode, parm, parameter);
  // The module is freed right after the call, so nothing of the library stays loaded between
  // builds.
  FreeLibraryModule(lib);
  return result;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapBuildMtrEx(HMAP hMap, const char* name, LONG mode, BUILDMTW* parm,
                                 LONG parameter) MC_DOOR {
  // The null checks come before CleanCopy because it reads the caller's record.
  if (!hMap || !name || !parm) return 0;
  BUILDMTW copy = CleanCopy(parm);
  return mapBuildMtw(hMap, name, mode, &copy, parameter);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapBuildMtr(HMAP hMap, const char* name, const LONG* parm,
                               LONG parameter) MC_DOOR {
  if (!hMap || !name || !parm) return 0;
  // Bytes not filled below stay zero: offsets 48..51 and everything from 56 on.
  BYTE record[sizeof(BUILDMTW)] = {};
  // The short form maps onto the full record as Length at 0..3, the first ten LONGs of parm at
  // 4..43, the value 4 at 44..47 and parm[10] at 52..55, so parm must hold eleven LONGs.
  const LONG length = sizeof(BUILDMTW), four = 4;
  std::memcpy(record, &length, 4);
  std::memcpy(record + 4, parm, 40);
  std::memcpy(record + 44, &four, 4);
  std::memcpy(record + 52, parm + 10, 4);
  BUILDMTW full;
  // Copying the bytes into a real BUILDMTW gives a typed record without reading the byte array
  // through a cast pointer.
  std::memcpy(&full, record, sizeof(full));
  // The short form always builds with mode 0, and mapBuildMtrEx cleans the record once more before
  // the build.
  return mapBuildMtrEx(hMap, name, 0, &full, parameter);
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Documents

MAPAPI HMAP WINAPI mapOpenMtr(const char* name, LONG mode) MC_DOOR {
  // Both open functions share OpenDocument and differ only in the kind that picks the elevation or
  // quality open.
  return OpenDocument(name, mode, DOCKIND_MTR);
} MC_DOOR_FAILS(0)

MAPAPI HMAP WINAPI mapOpenMtq(const char* name, LONG mode) MC_DOOR {
  return OpenDocument(name, mode, DOCKIND_MTQ);
} MC_DOOR_FAILS(0)

MAPAPI void WINAPI mapCloseMtr(HMAP hMap, LONG number) MC_DOOR {
  // A dead handle is ignored; the number goes to the document unchanged.
  if (TMapAccess* doc = DocumentOf(hMap)) doc->CloseMtr(number);
} MC_DOOR_FAILS()

MAPAPI void WINAPI mapCloseMtq(HMAP hMap, LONG number) MC_DOOR {
  if (TMapAccess* doc = DocumentOf(hMap)) doc->CloseMtq(number);
} MC_DOOR_FAILS()

MAPAPI HMAP WINAPI mapCreateMtw(const char* name, BUILDMTW* parm, MTRPROJECTIONDATA* proj) MC_DOOR {
  // proj may be null here, as mapCreateMtr passes; the lambda captures by reference and runs
  // inside CreateDocument before this call returns.
  if (!name || !parm) return 0;
  return CreateDocument(name, RMF_MTW,
                        [&](TMtr* file) { return file->Create(name, parm, proj, 1); });
} MC_DOOR_FAILS(0)

MAPAPI HMAP WINAPI mapCreateMtr(const char* name, BUILDMTW* parm) MC_DOOR {
  if (!name || !parm) return 0;
  // The cleaned copy resets Length and clears fields past byte 71 before creation.
  BUILDMTW copy = CleanCopy(parm);
  return mapCreateMtw(name, &copy, nullptr);
} MC_DOOR_FAILS(0)

MAPAPI HMAP WINAPI mapCreateMtrEx(const char* name, BUILDMTW* parm,
                                  MTRPROJECTIONDATA* proj) MC_DOOR {
  // Unlike mapCreateMtr, the projection record is required here.
  if (!name || !parm || !proj) return 0;
  BUILDMTW copy = CleanCopy(parm);
  return mapCreateMtw(name, &copy, proj);
} MC_DOOR_FAILS(0)

MAPAPI HMAP WINAPI mapCreateMtq(const char* name, BUILDMTW* parm, MTRPROJECTIONDATA* proj,
                                const COLORREF* colors, LONG count) MC_DOOR {
  if (!name || !parm || !proj) return 0;
  // Creator is written into the record the caller passed; through mapCreateMtqEx that is the local
  // cleaned copy, not the caller's record.
  parm->Creator = 1;
  // RMF_MTQ makes CreateDocument open the new file as a quality matrix.
  return CreateDocument(name, RMF_MTQ, [&](TMtr* file) {
    return file->CreateMtq(name, parm, proj, colors, count);
  });
} MC_DOOR_FAILS(0)

MAPAPI HMAP WINAPI mapCreateMtqEx(const char* name, BUILDMTW* parm, MTRPROJECTIONDATA* proj,
                                  const COLORREF* colors, LONG count) MC_DOOR {
  // Only parm is checked here because CleanCopy reads it; name and proj are checked by
  // mapCreateMtq.
  if (!parm) return 0;
  BUILDMTW copy = CleanCopy(parm);
  return mapCreateMtq(name, &copy, proj, colors, count);
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Chains and view

MAPAPI LONG WINAPI mapGetMtrCount(HMAP hMap) MC_DOOR {
  // A dead handle or a document without this chain gives 0 matrices.
  CHAININFO* chain = ChainOf(DocumentOf(hMap), DOCKIND_MTR);
  return chain ? chain->Count : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtqCount(HMAP hMap) MC_DOOR {
  CHAININFO* chain = ChainOf(DocumentOf(hMap), DOCKIND_MTQ);
  return chain ? chain->Count : 0;
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapGetMtrName(HMAP hMap, LONG number) MC_DOOR {
  // Elevation names come from the document, while quality names below come from the quality chain.
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetMtrName(number) : nullptr;
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapGetMtqName(HMAP hMap, LONG number) MC_DOOR {
  CHAININFO* chain = ChainOf(DocumentOf(hMap), DOCKIND_MTQ);
  return chain ? GetChainName(chain, number) : nullptr;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrView(HMAP hMap, LONG number) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->CheckMtrView(number) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtrView(HMAP hMap, LONG number, LONG view) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->SetMtrView(number, view) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtqView(HMAP hMap, LONG number) MC_DOOR {
  CHAININFO* chain = ChainOf(DocumentOf(hMap), DOCKIND_MTQ);
  return chain ? CheckChainView(chain, number) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtqView(HMAP hMap, LONG number, LONG view) MC_DOOR {
  CHAININFO* chain = ChainOf(DocumentOf(hMap), DOCKIND_MTQ);
  return chain ? SetChainView(chain, number, view) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrViewOrder(HMAP hMap, LONG number) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // -1 only reads the order; a negative result from the document is clamped to 0, as is a dead
  // handle.
  return doc ? std::max(doc->MtrViewOrder(number, -1), 0) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtrViewOrder(HMAP hMap, LONG number, LONG order) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // Any non-zero order becomes 1, so only 1 or 0 reaches the document.
  return doc ? std::max(doc->MtrViewOrder(number, order ? 1 : 0), 0) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtqViewOrder(HMAP hMap, LONG number) MC_DOOR {
  // Same read and clamp as the elevation form, but the chain is passed even when the handle gave
  // no document.
  return std::max(ChainViewOrder(ChainOf(DocumentOf(hMap), DOCKIND_MTQ), number, -1), 0);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtqViewOrder(HMAP hMap, LONG number, LONG order) MC_DOOR {
  return std::max(ChainViewOrder(ChainOf(DocumentOf(hMap), DOCKIND_MTQ), number, order ? 1 : 0),
                  0);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrShadow(HMAP hMap) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetMtrShadow() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtrShadow(HMAP hMap, LONG value) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->SetMtrShadow(value) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtqShadow(HMAP hMap, LONG number) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetMtqShadow(number) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtqShadow(HMAP hMap, LONG number, LONG value) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->SetMtqShadow(number, value) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrRangeScaleVisible(HMAP hMap, LONG number, LONG* bottom,
                                              LONG* top) MC_DOOR {
  // A dead handle or missing number passes a null unit to the range reader.
  return GetUnitScaleRange(Mtr(hMap, number), bottom, top);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtrRangeScaleVisible(HMAP hMap, LONG number, LONG bottom,
                                              LONG top) MC_DOOR {
  return SetUnitScaleRange(Mtr(hMap, number), bottom, top);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapShowMtrByBorder(HMAP hMap, LONG number, LONG on) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->ShowMtrByBorder(number, on) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCheckShowMtrByBorder(HMAP hMap, LONG number) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->CheckShowMtrByBorder(number) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrDescribe(HMAP hMap, LONG number, MTRDESCRIBE* describe) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetMtrDescribe(number, describe) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtqDescribe(HMAP hMap, LONG number, MTRDESCRIBE* describe) MC_DOOR {
  return GetChainDescribe(ChainOf(DocumentOf(hMap), DOCKIND_MTQ), number, describe);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrProjectionData(HMAP hMap, LONG number,
                                           MTRPROJECTIONDATA* data) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetMtrProjectionData(number, data) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtqProjectionData(HMAP hMap, LONG number,
                                           MTRPROJECTIONDATA* data) MC_DOOR {
  return GetChainProjectionData(ChainOf(DocumentOf(hMap), DOCKIND_MTQ), number, data);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrNumberInPoint(HMAP hMap, double x, double y, LONG k) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetMtrNumberInPoint(x, y, k) : 0;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Heights and values

MAPAPI double WINAPI mapGetHeightValue(HMAP hMap, double x, double y) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // A dead handle yields MTL_NO_HEIGHT rather than 0, so callers can tell a missing height from a
  // height of zero.
  return doc ? doc->GetHeightValue(x, y) : MTL_NO_HEIGHT;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetHeightValueOfMtr(HMAP hMap, LONG number, double x, double y) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // Passing the number as int picks the document overload that reads one matrix instead of the
  // whole stack.
  return doc ? doc->GetHeightValue(int(number), x, y) : MTL_NO_HEIGHT;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetPrecisionHeightValue(HMAP hMap, double x, double y) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetPrecisionHeightValue(x, y) : MTL_NO_HEIGHT;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetPrecisionHeightTriangle(HMAP hMap, double x, double y) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetPrecisionHeightTriangle(x, y) : MTL_NO_HEIGHT;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetHeightArray(HMAP hMap, double* heights, LONG count, DOUBLEPOINT* first,
                                     DOUBLEPOINT* last) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // Only the pointers are checked; count goes to the document as given.
  if (!doc || !heights || !first || !last) return 0;
  return doc->GetHeightArray(heights, count, first, last);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPutHeightValue(HMAP hMap, LONG number, double x, double y,
                                     double height) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->PutHeightValue(number, x, y, height) : 0;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetMtqValue(HMAP hMap, LONG number, double x, double y) MC_DOOR {
  RMFCHAIN* unit = Mtq(hMap, number);
  double value = MTL_NO_HEIGHT;
  // value starts at MTL_NO_HEIGHT and is returned only when GetUnitHeight reports success.
  return unit && GetUnitHeight(unit, &value, x, y) ? value : MTL_NO_HEIGHT;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPutMtqValue(HMAP hMap, LONG number, double x, double y,
                                  double value) MC_DOOR {
  return PutChainHeight(ChainOf(DocumentOf(hMap), DOCKIND_MTQ), number, x, y, value);
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Colours of the elevation matrices

MAPAPI LONG WINAPI mapGetMtrPaletteCount(HMAP hMap) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->MtrPalette.GetPaletteCount() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrPalette(HMAP hMap, COLORREF* colors, LONG count) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // Fewer than two entries are rejected; for count 300 and a 256-colour palette, 256 entries are
  // written and the rest of the caller's array is left unchanged.
  if (!doc || !colors || count < 2) return 0;
  const int n = std::min<int>(count, doc->MtrPalette.GetPaletteCount());
  for (int i = 0; i < n; ++i) colors[i] = doc->MtrPalette.Colors()[i];
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrStandardPalette(HMAP hMap, COLORREF* colors, LONG count) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (!doc || !colors || count < 2) return 0;
  const int n = std::min<int>(count, doc->MtrPalette.GetPaletteCount());
  // This copy reads colours one by one through GetColor instead of the Colors array used by
  // mapGetMtrPalette.
  for (int i = 0; i < n; ++i) colors[i] = doc->MtrPalette.GetColor(i);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtrPalette(HMAP hMap, const COLORREF* colors, LONG count) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (!doc || !colors || count < 2) return 0;
  // At most 256 colours are taken, so a count of 300 installs 256.
  if (!doc->MtrPalette.InitBaseColors(colors, std::min<int>(count, 256))) return 0;
  // The matrices map their heights onto the new count of colours.
  SetMtrColorRanges(doc);
  // The document palette is rebuilt only after the matrices have remapped their ranges.
  doc->SetupPalette();
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrBright(HMAP hMap) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->MtrPalette.GetBright() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrContrast(HMAP hMap) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->MtrPalette.GetContrast() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrColorStyle(HMAP hMap) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->MtrPalette.GetColorStyle() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtrBright(HMAP hMap, LONG bright) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (!doc) return 0;
  // Each brightness, contrast or style change ends with SetupPalette so the document palette
  // reflects it.
  doc->MtrPalette.SetBright(bright);
  doc->SetupPalette();
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtrContrast(HMAP hMap, LONG contrast) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (!doc) return 0;
  doc->MtrPalette.SetContrast(contrast);
  doc->SetupPalette();
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtrColorStyle(HMAP hMap, LONG style) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (!doc) return 0;
  doc->MtrPalette.Style(style);
  doc->SetupPalette();
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrColorDescEx(HMAP hMap, LONG number, LONG index,
                                        MTRCOLORDESCEX* desc) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetMtrColorDesc(number, index, desc) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrColorDesc(HMAP hMap, LONG number, LONG index,
                                      MTRCOLORDESC* desc) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (!doc || !desc) return 0;
  // The extended record is zero-initialised so nothing uninitialised is copied.
  MTRCOLORDESCEX step{};
  return OldColorDesc(doc->GetMtrColorDesc(number, index, &step), step, desc);
} MC_DOOR_FAILS(0)

MAPAPI COLORREF WINAPI mapSetMtrColor(HMAP hMap, LONG number, LONG index, COLORREF color) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // SetMtrColor takes colour before index, while SetMtqColor below takes index before colour.
  if (!doc || !doc->SetMtrColor(number, color, index)) return 0;
  doc->SetupPalette();
  // After the palette is rebuilt, the colour now at the index is returned, which may differ from
  // the one passed.
  return doc->MtrPalette.GetColor(index);
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Colours of the quality matrices

MAPAPI LONG WINAPI mapGetMtqPaletteCount(HMAP hMap, LONG number) MC_DOOR {
  return GetChainColorCount(Mtq(hMap, number));
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtqPalette(HMAP hMap, COLORREF* colors, LONG count, LONG number) MC_DOOR {
  RMFCHAIN* unit = Mtq(hMap, number);
  // Counts from 2 to 256 are accepted; with 16 chain colours and count 20, entries 16..19 are set
  // to 0.
  if (!unit || !colors || count < 2 || count > 256) return 0;
  const int have = unit->Colors.GetCount();
  for (int i = 0; i < count; ++i) colors[i] = i < have ? unit->Colors.Colors()[i] : 0;
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtqStandardPalette(HMAP hMap, COLORREF* colors, LONG count,
                                            LONG number) MC_DOOR {
  RMFCHAIN* unit = Mtq(hMap, number);
  if (!unit || !colors || count < 2 || count > 256) return 0;
  // Every requested entry comes from GetColor, with no padding by the chain's colour count.
  for (int i = 0; i < count; ++i) colors[i] = unit->Colors.GetColor(i);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtqPalette(HMAP hMap, const COLORREF* colors, LONG count,
                                    LONG number) MC_DOOR {
  TMapAccess* doc;
  // doc is read only after unit is non-null, which Mtq guarantees only when the document exists.
  RMFCHAIN* unit = Mtq(hMap, number, &doc);
  if (!unit || !colors || count < 2) return 0;
  if (!unit->Colors.InitBaseColors(colors, std::min<int>(count, 256))) return 0;
  // The scale is recomputed from the new colour count before the document palette is rebuilt.
  QualityColorScale(unit);
  doc->SetupPalette();
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtqBright(HMAP hMap, LONG number) MC_DOOR {
  RMFCHAIN* unit = Mtq(hMap, number);
  return unit ? unit->Colors.GetBright() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtqContrast(HMAP hMap, LONG number) MC_DOOR {
  RMFCHAIN* unit = Mtq(hMap, number);
  return unit ? unit->Colors.GetContrast() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtqBright(HMAP hMap, LONG number, LONG bright) MC_DOOR {
  TMapAccess* doc;
  RMFCHAIN* unit = Mtq(hMap, number, &doc);
  if (!unit) return 0;
  unit->Colors.SetBright(bright);
  doc->SetupPalette();
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtqContrast(HMAP hMap, LONG number, LONG contrast) MC_DOOR {
  TMapAccess* doc;
  RMFCHAIN* unit = Mtq(hMap, number, &doc);
  if (!unit) return 0;
  unit->Colors.SetContrast(contrast);
  doc->SetupPalette();
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtqColorDescEx(HMAP hMap, LONG number, LONG index,
                                        MTRCOLORDESCEX* desc) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetMtqColorDesc(number, index, desc) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtqColorDesc(HMAP hMap, LONG number, LONG index,
                                      MTRCOLORDESC* desc) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (!doc || !desc) return 0;
  MTRCOLORDESCEX step{};
  return OldColorDesc(doc->GetMtqColorDesc(number, index, &step), step, desc);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtqColor(HMAP hMap, LONG number, LONG index, COLORREF color) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (!doc || !doc->SetMtqColor(number, index, color)) return 0;
  doc->SetupPalette();
  return 1;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Elements, header and blocks

MAPAPI LONG WINAPI mapGetMtrFrame(HMAP hMap, LONG number, char* buffer, LONG left, LONG top,
                                  LONG width, LONG height) MC_DOOR {
  RMFCHAIN* unit = Mtr(hMap, number);
  if (!unit || !buffer || width < 1 || height < 1) return 0;
  // Any non-zero result from the file becomes 1.
  return unit->File->GetFrame(buffer, left, top, width, height, 0) ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPutMtrFrame(HMAP hMap, LONG number, const char* buffer, LONG left, LONG top,
                                  LONG width, LONG height, LONG upward) MC_DOOR {
  // Elevation frames widen the stored value range; the quality form below does not.
  return PutFrame(Mtr(hMap, number), buffer, left, top, width, height, upward, true);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPutMtqFrame(HMAP hMap, LONG number, const char* buffer, LONG left, LONG top,
                                  LONG width, LONG height, LONG upward) MC_DOOR {
  return PutFrame(Mtq(hMap, number), buffer, left, top, width, height, upward, false);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetActualMtrFrame(HMAP hMap, DFRAME* frame, LONG number) MC_DOOR {
  return ActualUnitFrame(Mtr(hMap, number), frame);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetActualMtqFrame(HMAP hMap, DFRAME* frame, LONG number) MC_DOOR {
  return ActualUnitFrame(Mtq(hMap, number), frame);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtrShowRange(HMAP hMap, LONG number, double low, double high) MC_DOOR {
  RMFCHAIN* unit = Mtr(hMap, number);
  if (!unit) return 0;
  RMF& head = unit->File->Head;
  // Heights arrive in metres and are stored times HeightFactor; with factor 1000, low 12.5 is
  // stored as 12500, while quality limits below are stored as given.
  head.Minimum = low * unit->File->HeightFactor;
  head.Maximum = high * unit->File->HeightFactor;
  // HeadChanged marks the header as changed after the limits are set.
  unit->File->HeadChanged = 1;
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtqShowRange(HMAP hMap, LONG number, double low, double high) MC_DOOR {
  RMFCHAIN* unit = Mtq(hMap, number);
  if (!unit) return 0;
  unit->File->Head.Minimum = low;
  unit->File->Head.Maximum = high;
  unit->File->HeadChanged = 1;
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtrUserName(HMAP hMap, LONG number, const char* name) MC_DOOR {
  RMFCHAIN* unit = Mtr(hMap, number);
  if (!unit || !name) return 0;
  char* field = unit->File->Head.Name;
  // The field is cleared first, and at most its size is copied, so a name as long as the field or
  // longer fills it with no terminating zero.
  std::memset(field, 0, sizeof(unit->File->Head.Name));
  std::memcpy(field, name, strnlen(name, sizeof(unit->File->Head.Name)));
  unit->File->HeadChanged = 1;
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrScale(HMAP hMap, LONG number) MC_DOOR {
  RMFCHAIN* unit = Mtr(hMap, number);
  return unit ? WholeScale(unit->File->Head.Scale) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtqScale(HMAP hMap, LONG number) MC_DOOR {
  RMFCHAIN* unit = Mtq(hMap, number);
  return unit ? WholeScale(unit->File->Head.Scale) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrMeasure(HMAP hMap, LONG number) MC_DOOR {
  TMapAccess* doc;
  RMFCHAIN* unit = Mtr(hMap, number, &doc);
  // A dead handle gives 0; a live document without that matrix gives -1.
  if (!doc) return 0;
  return unit ? unit->File->Head.HeightUnit : -1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrMapType(HMAP hMap, LONG number) MC_DOOR {
  RMFCHAIN* unit = Mtr(hMap, number);
  return unit ? unit->File->Head.ProjectionWord : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrElementRow(HMAP hMap, LONG number) MC_DOOR {
  RMFCHAIN* unit = Mtr(hMap, number);
  return unit ? unit->File->Head.Height : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrElementColumn(HMAP hMap, LONG number) MC_DOOR {
  RMFCHAIN* unit = Mtr(hMap, number);
  return unit ? unit->File->Head.Width : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrElementSize(HMAP hMap, LONG number) MC_DOOR {
  RMFCHAIN* unit = Mtr(hMap, number);
  // Bits become bytes by integer division, so 32 bits give 4 bytes.
  return unit ? unit->File->Head.BitsPerElement / 8 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtqElementSize(HMAP hMap, LONG number) MC_DOOR {
  RMFCHAIN* unit = Mtq(hMap, number);
  return unit ? unit->File->Head.BitsPerElement / 8 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrBlockSize(HMAP hMap, LONG number) MC_DOOR {
  RMFCHAIN* unit = Mtr(hMap, number);
  if (!unit) return 0;
  const int64_t size = unit->File->FullBlockSize();
  // Only sizes from 1 to 0x7FFFFFFF fit the LONG result; anything else, including 0, returns 0.
  return size > 0 && size <= 0x7FFFFFFF ? LONG(size) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrBlockSide(HMAP hMap, LONG number) MC_DOOR {
  RMFCHAIN* unit = Mtr(hMap, number);
  return unit ? unit->File->Head.BlockHeight : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrBlockWidth(HMAP hMap, LONG number) MC_DOOR {
  RMFCHAIN* unit = Mtr(hMap, number);
  return unit ? unit->File->Head.BlockWidth : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrBlockRow(HMAP hMap, LONG number) MC_DOOR {
  RMFCHAIN* unit = Mtr(hMap, number);
  return unit ? unit->File->Head.BlockRows : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrBlockColumn(HMAP hMap, LONG number) MC_DOOR {
  RMFCHAIN* unit = Mtr(hMap, number);
  return unit ? unit->File->Head.BlockColumns : 0;
} MC_DOOR_FAILS(0)

MAPAPI char* WINAPI mapGetMtrBlockAddress(HMAP hMap, LONG number, LONG row, LONG column) MC_DOOR {
  RMFCHAIN* unit = Mtr(hMap, number);
  // The block address comes straight from the file, with row and column unchecked here.
  return unit ? reinterpret_cast<char*>(unit->File->GetBlockAddress(row, column)) : nullptr;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Border

MAPAPI LONG WINAPI mapSetMtrBorder(HMAP hMap, LONG number, HOBJ info) MC_DOOR {
  TMapAccess* doc;
  // The matrix must exist before the object is converted; the lambda then hands the converted
  // plane to the document for that number.
  if (!Mtr(hMap, number, &doc)) return 0;
  return BorderFromObject(TObjectInfo::FromOpenHandle(info), [&](TDataEdit* plane) {
    return doc->SetMtrBorderPlane(number, plane);
  });
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtrBorder(HMAP hMap, LONG number, HOBJ info) MC_DOOR {
  TMapAccess* doc;
  RMFCHAIN* unit = Mtr(hMap, number, &doc);
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  // The border is asked for only once the matrix exists, since doc is then known to be valid.
  TDataEdit* border = unit ? doc->GetMtrBorderPlane(number) : nullptr;
  if (!unit || !object || !border) return 0;
  // Element column and row are turned into metres with fractions cut, matching BorderPointCut.
  const auto place = [unit](double c, double r) { return BorderPointCut(unit, c, r); };
  return BorderIntoObject(*border, object, place) ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDeleteMtrBorder(HMAP hMap, LONG number) MC_DOOR {
  RMFCHAIN* unit = Mtr(hMap, number);
  if (!unit) return 0;
  unit->File->DeleteBorder();
  // The file is saved straight after deletion, and 1 is returned whatever Save returns.
  unit->File->Save();
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCheckExistenceMtrBorder(HMAP hMap, LONG number) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // A border exists exactly when the document returns a non-null plane for the number.
  return doc && doc->GetMtrBorderPlane(number) ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetImmediatePointOfMtrBorder(HMAP hMap, LONG number,
                                                   const DOUBLEPOINT* point,
                                                   DOUBLEPOINT* result) MC_DOOR {
  TMapAccess* doc;
  RMFCHAIN* unit = Mtr(hMap, number, &doc);
  // The point and result pointers are checked only after the border lookup, and a missing border
  // also returns 0.
  TDataEdit* border = unit ? doc->GetMtrBorderPlane(number) : nullptr;
  if (!unit || !border || !point || !result) return 0;
  const auto place = [unit](double c, double r) { return BorderPointCut(unit, c, r); };
  return NearestBorderPoint(unit, *border, place, *point, result) ? 1 : 0;
} MC_DOOR_FAILS(0)
