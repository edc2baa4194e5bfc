// Rasters for a host: each function finds the document of its handle and
// forwards to the document's raster methods, to the raster file or to its
// blocked file access.
#include "api/rst_api.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/door.h"
#include "document/docfind.h"
#include "document/mapaccess.h"
#include "document/newdocument.h"
#include "document/rmfchains.h"
#include "drawing/rasterizer.h"
#include "objects/objectinfo.h"
#include "raster/chainborder.h"
#include "raster/chainlinks.h"
#include "raster/rst.h"

namespace {

// Unit n of a document's raster chain while its file is open; null for
// anything else. The chain is walked here rather than by a call of the
// document's GetRstChain: a host that reads elements one by one
// (mapGetRstPoint) would pay for the call as much as for the read.
[[gnu::always_inline]] inline RMFCHAIN* RasterUnit(TMapAccess* d, LONG n) {
  // A null document gives a null unit without touching any chain, so every caller can pass
  // DocumentOf's result unchecked.
  RMFCHAIN* unit = d ? ChainUnitAt(&d->RstChainHead, n) : nullptr;
  // A unit counts only when its file is open and it carries a raster object. Every raster function
  // below relies on this test, so a closed or rasterless unit reads as absent rather than as an
  // error.
  return unit && unit->File->IsOpen() && unit->Raster() ? unit : nullptr;
}

// Unit n of a live document's raster chain; null for anything else.
RMFCHAIN* UnitOf(HMAP hMap, LONG n, TMapAccess** doc = nullptr) {
  // The document is reported even when no unit is found. Callers that take it still test the
  // returned unit before using the document.
  TMapAccess* d = DocumentOf(hMap);
  if (doc) *doc = d;
  return RasterUnit(d, n);
}

TRst* RasterOf(HMAP hMap, LONG n) {
  // Shortcut for callers that need only the raster object. It returns null under the same
  // conditions as UnitOf.
  RMFCHAIN* unit = UnitOf(hMap, n);
  return unit ? unit->Raster() : nullptr;
}

// Colours of a palette raster by depth (2, 16, 256), else 0.
int PaletteColors(int bits) { return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0; }

// The number of block (row, column), -1 outside the grid.
int BlockNumber(const TRmf* file, LONG row, LONG column) {
  // The grid is the block grid of the header, not the element grid.
  const RMF& h = file->Head;
  if (row < 0 || column < 0 || row >= h.BlockRows || column >= h.BlockColumns) return -1;
  // Blocks are numbered row by row. With 5 block columns, block (2, 3) is 2 x 5 + 3 = 13. The
  // product is formed in 64 bits before it is narrowed to int.
  return int(int64_t(row) * h.BlockColumns + column);
}

// A border point (column, row in elements, truncated toward zero and held
// to the grid) in metres on the unit's frame: X = X1 + (rows - r) x size,
// Y = Y1 + c x size, the edges taken from the frame itself.
DOUBLEPOINT BorderPointMeters(const RMFCHAIN* unit, double column, double row) {
  // Rows count downward from the top edge while X grows upward, so X falls as the row rises.
  // Columns run with Y.
  const RMF& h = unit->File->Head;
  const double size = unit->ElementSize;
  // Elements outside the raster are pulled onto its edge, so a border point never lands outside
  // the frame.
  const LONG c = std::clamp<LONG>(RmfTruncate(column), 0, h.Width);
  const LONG r = std::clamp<LONG>(RmfTruncate(row), 0, h.Height);
  DOUBLEPOINT p;
  // With Height 100, size 2 and X1 1000, row 30 gives X = 1000 + (100 - 30) x 2 = 1140. Row 0 and
  // row 100 take X2 and X1 exactly, so the box built from these points meets the frame even if the
  // frame is not Height x size tall.
  p.X = r < 1 ? unit->Frame.X2 : r >= h.Height ? unit->Frame.X1
                                               : unit->Frame.X1 + (h.Height - r) * size;
  // Column 0 takes Y1 and any column at or past Width takes Y2. Between them, with Y1 500 and size
  // 2, column 10 gives Y = 520.
  p.Y = c < 1 ? unit->Frame.Y1 : c >= h.Width ? unit->Frame.Y2 : unit->Frame.Y1 + c * size;
  return p;
}

// The element factors of the document at the raster's element size.
TMapAccess* ElementScale(HMAP hMap, LONG n) {
  // Fails for a missing unit and for an element size that is zero, negative or NaN; the !(x > 0)
  // form also rejects NaN.
  TMapAccess* doc = nullptr;
  RMFCHAIN* unit = UnitOf(hMap, n, &doc);
  if (!unit || !(unit->ElementSize > 0)) return nullptr;
  // This changes the document's element scale state, which mapRstElementToPixel and
  // mapPixelToRstElement read right after. With BaseScale 10000 and element size 2, the factor is
  // 5000.
  doc->SetElemScale(doc->BaseScale / unit->ElementSize);
  return doc;
}

// A new document with a raster file opened into it; null (nothing left
// behind) when it does not open.
TMapAccess* OpenInNewDocument(const char* name, LONG mode) {
  // The hold object is constructed before the null test, so it exists on every return path.
  TMapAccess* doc = NewDocument();
  const TNewDocumentHold hold(doc);
  if (!doc) return nullptr;
  // OpenRst yields the raster's number, and 0 means the file did not open. In that case the empty
  // document is freed, so a failed open leaves no document behind.
  if (!doc->OpenRst(name, mode)) {
    FreeDocument(doc);
    return nullptr;
  }
  return doc;
}

// Creates the file (the raster is closed again at once): true on success.
// Only the colours the caller gave are read; the rest of the palette the
// depth uses stays black.
bool CreateFile(const char* name, LONG width, LONG height, LONG bits, const COLORREF* palette,
                LONG count, double scale, double precision) {
  // A null name, or a width, height or depth below 1, fails before any file is touched.
  if (!name || width < 1 || height < 1 || bits < 1) return false;
  // The zeroed 256-entry table is what leaves unspecified colours black.
  DWORD colors[256] = {};
  const DWORD* given = nullptr;
  if (palette && count > 0) {
    // At most 256 entries are copied, so a count of 300 reads only 256 colours from the caller.
    std::memcpy(colors, palette, sizeof(DWORD) * std::min<LONG>(count, 256));
    given = colors;
  }
  TRst r;
  if (!r.Create(name, width, height, bits, given, scale, precision)) return false;
  // The raster is closed right after creation because callers reopen the file by name, either in a
  // new document or in an existing one.
  r.Close();
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Documents

MAPAPI HMAP WINAPI mapOpenRst(const char* name, LONG mode) MC_DOOR {
  // A null name fails at once. Otherwise the handle of the new document is returned, and that
  // document holds the raster as its only chain unit.
  return name ? HandleOf(OpenInNewDocument(name, mode)) : 0;
} MC_DOOR_FAILS(0)

MAPAPI void WINAPI mapCloseRst(HMAP hMap, LONG n) MC_DOOR {
  // Does nothing without a live document. The number is handed to the document without any check
  // here.
  if (TMapAccess* doc = DocumentOf(hMap)) doc->CloseRst(n);
} MC_DOOR_FAILS()

MAPAPI HMAP WINAPI mapCreateRst(const char* name, LONG width, LONG height, LONG nbits,
                                const COLORREF* palette, LONG colorcount, double scale,
                                double precision) MC_DOOR {
  // The palette is dropped only when the count exceeds 256 and the depth exceeds 8 bits. A count
  // above 256 at 8 bits or less keeps the palette, and CreateFile then cuts it to 256 colours.
  if (colorcount > 256 && nbits > 8) palette = nullptr;
  if (!CreateFile(name, width, height, nbits, palette, colorcount, scale, precision)) return 0;
  // The new file is reopened by name in mode 0 in a fresh document.
  return HandleOf(OpenInNewDocument(name, 0));
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCreateAndAppendRst(HMAP hMap, const char* name, LONG width, LONG height,
                                         LONG nbits, const COLORREF* palette, LONG useColors,
                                         double scale, double precision, double x,
                                         double y) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (!doc) return 0;
  // With useColors zero the raster is created without a caller palette, so its palette is the
  // all-black table.
  if (!useColors) palette = nullptr;
  // The number of colours read comes from the depth, not from the caller. At 4 bits 16 colours are
  // read; at 24 bits PaletteColors gives 0, so no palette is passed.
  if (!CreateFile(name, width, height, nbits, palette, PaletteColors(nbits), scale, precision))
    return 0;
  // Unlike mapCreateRst, the file joins the existing document's chain. The result is its number in
  // that chain.
  const int n = doc->OpenRst(name, 0);
  if (!n) return 0;
  const DOUBLEPOINT place = {x, y};
  // Placing goes through the public setter, so the location is saved in the file and the unit is
  // reinitialised before the number is returned.
  if (!mapSetRstLocation(hMap, n, &place)) return 0;
  return n;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapRstFileLengthCalculation(LONG word, LONG width, LONG height,
                                                 LONG nbits) MC_DOOR {
  // Only the size is computed; no file is opened or created. A zero word, a width or height below
  // 1, or a depth of 0 or below gives 0.0.
  if (!word || width < 1 || height < 1 || nbits <= 0) return 0.0;
  TRmf file;
  return double(file.CalculationFileLength(width, height, nbits));
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapRtsFileLengthCalculation(LONG word, LONG width, LONG height,
                                                 LONG nbits) MC_DOOR {
  // Same computation under a second name.
  return mapRstFileLengthCalculation(word, width, height, nbits);
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// The chain and the view

MAPAPI LONG WINAPI mapGetRstCount(HMAP hMap) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // Counts every unit in the chain, open or not, so it can exceed the number of units that UnitOf
  // accepts.
  return doc ? doc->RstChainHead.Count : 0;
} MC_DOOR_FAILS(0)

// The document keeps its current raster number beside its chain heads.
MAPAPI LONG WINAPI mapGetRstCurrentNumber(HMAP hMap) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->CurrentRst : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetRstCurrentNumber(HMAP hMap, LONG n) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (!doc) return 0;
  // The number is stored and returned as given, without being checked against the chain.
  doc->CurrentRst = n;
  return n;
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapGetRstName(HMAP hMap, LONG n) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // Without a document the caller gets an empty string rather than null.
  return doc ? doc->GetRstName(n) : "";
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstView(HMAP hMap, LONG n) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->CheckRstView(n) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetRstView(HMAP hMap, LONG n, LONG view) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->SetRstView(n, view) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstViewOrder(HMAP hMap, LONG n) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // A second argument of -1 asks for the current order without changing it. A negative result is
  // reported as 0.
  return doc ? std::max(doc->RstViewOrder(n, -1), 0) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetRstViewOrder(HMAP hMap, LONG n, LONG order) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // Any nonzero order is passed as 1. As with the getter, a negative result is reported as 0.
  return doc ? std::max(doc->RstViewOrder(n, order ? 1 : 0), 0) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstRangeScaleVisible(HMAP hMap, LONG n, LONG* bottom, LONG* top) MC_DOOR {
  // The unit may be null when the document or raster is missing; it is passed to GetUnitScaleRange
  // as it is.
  return GetUnitScaleRange(UnitOf(hMap, n), bottom, top);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetRstRangeScaleVisible(HMAP hMap, LONG n, LONG bottom, LONG top) MC_DOOR {
  // As for the getter, a missing unit reaches SetUnitScaleRange as null.
  return SetUnitScaleRange(UnitOf(hMap, n), bottom, top);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapShowRstByBorder(HMAP hMap, LONG n, LONG on) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // Passed straight to the document; the unit is not tested here.
  return doc ? doc->ShowRstByBorder(n, on) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCheckShowRstByBorder(HMAP hMap, LONG n) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // Passed straight to the document, as for the setter.
  return doc ? doc->CheckShowRstByBorder(n) : 0;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Colours

// Copies count (2..256) colours of raster n's palette as `palette` gives
// them: 1, or 0.
template <class Palette>
LONG CopyRstPalette(HMAP hMap, COLORREF* colors, LONG count, LONG n, Palette palette) {
  // The palette callback runs only after the raster, the buffer and the count have all passed. A
  // count of 1 or 257 fails without copying anything.
  TMapAccess* doc = nullptr;
  if (!UnitOf(hMap, n, &doc) || !colors || count < 2 || count > 256) return 0;
  // Copies count colours from whatever array the callback returns, so it takes for granted that
  // the array holds at least count entries.
  std::memcpy(colors, palette(doc), sizeof(COLORREF) * count);
  return 1;
}

MAPAPI LONG WINAPI mapGetRstPalette(HMAP hMap, COLORREF* colors, LONG count, LONG n) MC_DOOR {
  // The copy is taken from the palette the raster is currently shown with.
  return CopyRstPalette(hMap, colors, count, n,
                        [n](TMapAccess* doc) { return doc->GetRstPalette(n); });
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstStandardPalette(HMAP hMap, COLORREF* colors, LONG count,
                                            LONG n) MC_DOOR {
  // The copy is taken from the document's standard palette for the raster, rather than from the
  // one now in use.
  return CopyRstPalette(hMap, colors, count, n,
                        [n](TMapAccess* doc) { return doc->GetRstStandardPalette(n); });
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetRstPalette(HMAP hMap, const COLORREF* colors, LONG count, LONG n) MC_DOOR {
  TMapAccess* doc = nullptr;
  RMFCHAIN* unit = UnitOf(hMap, n, &doc);
  // Fewer than 2 colours fail. A larger count is cut to 256.
  if (!unit || count < 2) return 0;
  count = std::min<LONG>(count, 256);
  const int bits = unit->File->Head.BitsPerElement;
  // With no colours from the caller, a 4- or 8-bit raster falls back to the palette words read
  // from its file. At other depths the null pointer reaches InitBaseColors.
  if (!colors && (bits == 4 || bits == 8)) colors = unit->File->PaletteWords;
  if (!unit->Colors.InitBaseColors(colors, count)) return 0;
  // The document's drawing palette is rebuilt after any colour change, so later drawing uses the
  // new colours. The same step follows each colour setter below.
  doc->SetupPalette();
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapRestoreRstPalette(HMAP hMap, LONG n) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // A failed restore leaves the drawing palette as it was.
  if (!doc || !doc->RestoreRstPalette(n)) return 0;
  doc->SetupPalette();
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstColorCount(HMAP hMap, LONG n) MC_DOOR {
  TMapAccess* doc = nullptr;
  RMFCHAIN* unit = UnitOf(hMap, n, &doc);
  if (!unit) return 0;
  // A raster above 8 bits holds its colours in its elements: the colours
  // its unit keeps (the 16 default ones unless a host set others) are no
  // count of them.
  const int bits = unit->File->Head.BitsPerElement;
  // For palette depths the document's count is used; above 8 bits the lookup is skipped.
  const int count = bits <= 8 ? doc->GetRstColorCount(n) : 0;
  if (count) return count;
  // 32 bits is reported as 16777216, the same value as 24 bits, because 1 << 32 cannot be formed.
  if (bits == 32) return 16777216;
  // A palette raster whose document reports no colours gives 0.
  if (bits <= 8) return 0;
  // For the remaining depths, 2 to the depth: 16 bits gives 65536 and 24 bits gives 16777216.
  return LONG(1u << (bits % 32));
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstBright(HMAP hMap, LONG n) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetRstBright(n) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstContrast(HMAP hMap, LONG n) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetRstContrast(n) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstGamma(HMAP hMap, LONG n) MC_DOOR {
  RMFCHAIN* unit = UnitOf(hMap, n);
  // The gamma value is the unit's nonlinear brightness, read from its colours directly rather than
  // through the document.
  return unit ? unit->Colors.GetNonlinearBright() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetRstBright(HMAP hMap, LONG bright, LONG n) MC_DOOR {
  TMapAccess* doc = nullptr;
  if (!UnitOf(hMap, n, &doc)) return 0;
  // Returns 1 whenever the raster exists; SetRstBright gives no result to check.
  doc->SetRstBright(n, bright);
  doc->SetupPalette();
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetRstContrast(HMAP hMap, LONG contrast, LONG n) MC_DOOR {
  TMapAccess* doc = nullptr;
  if (!UnitOf(hMap, n, &doc)) return 0;
  // As with brightness, success depends only on the raster existing.
  doc->SetRstContrast(n, contrast);
  doc->SetupPalette();
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetRstGamma(HMAP hMap, LONG gamma, LONG n) MC_DOOR {
  TMapAccess* doc = nullptr;
  RMFCHAIN* unit = UnitOf(hMap, n, &doc);
  if (!unit) return 0;
  // Writes the unit's nonlinear brightness directly, mirroring mapGetRstGamma.
  unit->Colors.SetNonlinearBright(gamma);
  doc->SetupPalette();
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCheckInversionRst(HMAP hMap, LONG n) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->CheckInversionRst(n) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapInvertRst(HMAP hMap, LONG n, LONG value) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // The palette is rebuilt only when InvertRst reports success.
  if (!doc || !doc->InvertRst(n, value)) return 0;
  doc->SetupPalette();
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCheckVisibilityColor(HMAP hMap, LONG n, LONG index) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // Passed to the document without testing the raster or the index here.
  return doc ? doc->CheckVisibilityColor(n, index) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetVisibilityColor(HMAP hMap, LONG n, LONG index, LONG on) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // The document does any range checking of the index.
  return doc ? doc->SetVisibilityColor(n, index, on) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetVisibilityColorInRstFile(HMAP hMap, LONG n, LONG index, LONG on) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // Passed on as given, like mapSetVisibilityColor, but to the document's in-file variant.
  return doc ? doc->SetVisibilityColorInRstFile(n, index, on) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstPlanePointColor(HMAP hMap, LONG n, COLORREF* color, double x,
                                            double y) MC_DOOR {
  // The colour is cleared before any other test, so every failure after this point leaves 0 in it.
  if (!color) return 0;
  *color = 0;
  TMapAccess* doc = nullptr;
  RMFCHAIN* unit = UnitOf(hMap, n, &doc);
  LONG value = 0;
  // The value is the element under the plane point (x, y), read from the raster.
  if (!unit || !unit->Raster()->GetPlanePoint(value, x, y)) return 0;
  const int bits = unit->File->Head.BitsPerElement;
  // Above 8 bits the element value is itself the colour.
  if (bits > 8) {
    *color = COLORREF(value);
    return 1;
  }
  // A palette raster: the colour of the element's index among the colours
  // the raster uses.
  const int count = bits > 0 ? doc->GetRstColorCount(n) : 0;
  // The index must fall inside the used colours. With 16 colours, value 15 is accepted and value
  // 16 fails.
  if (count < 2 || count > 256 || value < 0 || value >= count) return 0;
  *color = unit->Colors.Colors()[value];
  return 1;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Geometry and location

MAPAPI LONG WINAPI mapGetRstFrameMeters(HMAP hMap, DFRAME* frame, LONG n) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  const DFRAME* meters = doc ? doc->GetRstFrameMeters(n) : nullptr;
  // The frame is copied only when both the document's frame and the caller's buffer exist.
  if (!meters || !frame) return 0;
  *frame = *meters;
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetActualRstFrame(HMAP hMap, DFRAME* frame, LONG n) MC_DOOR {
  RMFCHAIN* unit = UnitOf(hMap, n);
  // A hidden raster, with View equal to 0, fails even though it is open.
  if (!unit || !frame || unit->View == 0) return 0;
  const double size = unit->ElementSize;
  // Without border display, or without a positive element size, the whole frame is the answer.
  if (!unit->File->ShowByBorder() || !(size > 0)) {
    *frame = unit->Frame;
    return 1;
  }
  const auto place = [unit](double c, double r) { return BorderPointMeters(unit, c, r); };
  // The box of the border points, converted to metres, replaces the frame. If BorderBox fails the
  // whole frame is used instead, so the call still returns 1.
  if (!BorderBox(unit, unit->File->Border, place, frame)) *frame = unit->Frame;
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstLocation(HMAP hMap, LONG n, DOUBLEPOINT* point) MC_DOOR {
  RMFCHAIN* unit = UnitOf(hMap, n);
  if (!unit || !point) return 0;
  // The location is the X1, Y1 corner of the unit's frame.
  point->X = unit->Frame.X1;
  point->Y = unit->Frame.Y1;
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetRstLocation(HMAP hMap, LONG n, const DOUBLEPOINT* point) MC_DOOR {
  TMapAccess* doc = nullptr;
  RMFCHAIN* unit = UnitOf(hMap, n, &doc);
  // Infinite or NaN coordinates fail before anything is written.
  if (!unit || !point || !std::isfinite(point->X) || !std::isfinite(point->Y)) return 0;
  TRst* r = unit->Raster();
  r->LocationX(point->X);
  r->LocationY(point->Y);
  // The location is saved to the file before the unit is reinitialised, so the reinitialisation
  // reads the new location.
  r->Save();
  doc->InitRstChainUnit(unit, 1);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCheckExistenceRstLocation(HMAP hMap, LONG n) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  // Reports the header's location flag as it is stored.
  return r ? r->Head.LocationSet : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetRstScale(HMAP hMap, LONG n, double scale) MC_DOOR {
  TMapAccess* doc = nullptr;
  RMFCHAIN* unit = UnitOf(hMap, n, &doc);
  // Zero, negative, NaN and infinite scales fail.
  if (!unit || !(scale > 0) || !std::isfinite(scale)) return 0;
  // The unit and the raster each keep the scale. Both are set before the save and the
  // reinitialisation.
  unit->Scale = scale;
  unit->Raster()->Scale(scale);
  unit->Raster()->Save();
  doc->InitRstChainUnit(unit, 1);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetRstPrecision(HMAP hMap, LONG n, double precision) MC_DOOR {
  TMapAccess* doc = nullptr;
  RMFCHAIN* unit = UnitOf(hMap, n, &doc);
  // Precisions below 1, NaN and infinity fail.
  if (!unit || !(precision >= 1.0) || !std::isfinite(precision)) return 0;
  // The precision is set through the document, then the raster is saved and its unit
  // reinitialised, in the same order as for scale.
  doc->SetRstPrecision(n, precision);
  unit->Raster()->Save();
  doc->InitRstChainUnit(unit, 1);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstScale(HMAP hMap, LONG n, double* scale) MC_DOOR {
  RMFCHAIN* unit = UnitOf(hMap, n);
  if (!unit || !scale) return 0;
  *scale = unit->Scale;
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstPrecision(HMAP hMap, LONG n, double* precision) MC_DOOR {
  RMFCHAIN* unit = UnitOf(hMap, n);
  if (!unit || !precision) return 0;
  *precision = unit->Precision;
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstMeterInElement(HMAP hMap, LONG n, double* metres) MC_DOOR {
  RMFCHAIN* unit = UnitOf(hMap, n);
  if (!unit || !metres) return 0;
  *metres = unit->ElementSize;
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSizeRstElemInPix(HMAP hMap, LONG n, double* size) MC_DOOR {
  TMapAccess* doc = nullptr;
  RMFCHAIN* unit = UnitOf(hMap, n, &doc);
  // A zero or negative BaseScale fails here, because it would give a zero divisor below.
  if (!unit || !size || !(unit->ElementSize > 0) || doc->BaseScale <= 0) return 0;
  *size = doc->PixelsPerMeterV * doc->DrawScale / (doc->BaseScale / unit->ElementSize);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapRstElementToPixel(HMAP hMap, LONG n, double value, double* pixels) MC_DOOR {
  if (!pixels) return 0;
  // The element scale must be set first, because the factor read next depends on it.
  TMapAccess* doc = ElementScale(hMap, n);
  if (!doc) return 0;
  *pixels = value * doc->Elem.PixelsPerUnitV;
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPixelToRstElement(HMAP hMap, LONG n, double value, double* elements) MC_DOOR {
  if (!elements) return 0;
  TMapAccess* doc = ElementScale(hMap, n);
  if (!doc) return 0;
  *elements = value * doc->Elem.UnitsPerPixelV;
  return 1;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Border

MAPAPI LONG WINAPI mapSetRstBorder(HMAP hMap, LONG n, HOBJ object) MC_DOOR {
  TMapAccess* doc = nullptr;
  RMFCHAIN* unit = UnitOf(hMap, n, &doc);
  // A raster without an open object handle fails.
  TObjectInfo* info = TObjectInfo::FromOpenHandle(object);
  if (!unit || !info) return 0;
  TDataEdit plane;
  plane.Init();
  int result = 0;
  // The object's geometry is copied into a plane editor. Contour 0 must have at least 4 points and
  // must pass GetExclusiveSubject before it becomes the border.
  if (info->PutDataPlane(&plane) && plane.PointCount(0) >= 4 && plane.GetExclusiveSubject(0))
    result = doc->SetRstBorderPlane(n, &plane);
  // The editor is freed on every path after Init, whether the border was set or not.
  plane.Free();
  return result;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstBorder(HMAP hMap, LONG n, HOBJ object) MC_DOOR {
  TMapAccess* doc = nullptr;
  RMFCHAIN* unit = UnitOf(hMap, n, &doc);
  TObjectInfo* info = TObjectInfo::FromOpenHandle(object);
  TDataEdit* border = unit ? doc->GetRstBorderPlane(n) : nullptr;
  // Fails when the raster has no border, when the handle is not open, or when the object has no
  // metric record.
  if (!border || !info || !info->Metric.Record) return 0;
  const RMF& h = unit->File->Head;
  const double size = unit->ElementSize;
  info->DeleteSubject(-1);
  bool ok = true;
  // The callback cannot stop the walk, so after the first failure the ok flag makes it ignore
  // every remaining point.
  ForBorderPoints(*border, [&](int contour, double column, double row) {
    if (!ok) return;
    // A contour past the object's current subjects gets a new subject first. With one polygon,
    // contour 1 creates a second subject.
    if (contour > 0 && info->PolyCount() <= contour && !info->CreateSubject()) ok = false;
    // Same formula as BorderPointMeters, without the clamping or the snapping to the frame edges.
    // With Height 100, size 2 and X1 1000, row 30.9 truncates to 30 and gives X 1140.
    const double x = (h.Height - RmfTruncate(row)) * size + unit->Frame.X1;
    const double y = RmfTruncate(column) * size + unit->Frame.Y1;
    if (ok && !info->AppendPointPlane(x, y, contour)) ok = false;
  });
  // A border with no points still returns 1, leaving the object without subjects.
  return ok ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDeleteRstBorder(HMAP hMap, LONG n) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  if (!r) return 0;
  // The border is removed and the file is saved at once.
  r->DeleteBorder();
  r->Save();
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCheckExistenceRstBorder(HMAP hMap, LONG n) MC_DOOR {
  TMapAccess* doc = nullptr;
  // Existence means the document can give a border plane for the raster.
  return UnitOf(hMap, n, &doc) && doc->GetRstBorderPlane(n) ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetImmediatePointOfRstBorder(HMAP hMap, LONG n, const DOUBLEPOINT* point,
                                                   DOUBLEPOINT* nearest) MC_DOOR {
  RMFCHAIN* unit = UnitOf(hMap, n);
  if (!unit || !point || !nearest) return 0;
  const auto place = [unit](double c, double r) { return BorderPointMeters(unit, c, r); };
  // Border points are converted with the same helper that mapGetActualRstFrame uses, so the
  // nearest point lies on the same outline.
  return NearestBorderPoint(unit, unit->File->Border, place, *point, nearest) ? 1 : 0;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Elements and blocks

MAPAPI LONG WINAPI mapGetRstPoint(HMAP hMap, LONG n, LONG* value, LONG row, LONG column) MC_DOOR {
  // The document is looked up with DocumentHere and the unit is read straight from the chain, with
  // no other step between the handle and the element read.
  const RMFCHAIN* unit = RasterUnit(DocumentHere(hMap), n);
  TRst* r = unit ? unit->Raster() : nullptr;
  if (!r || !value) return 0;
  return r->GetPoint(*value, row, column) ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPutRstPoint(HMAP hMap, LONG n, LONG value, LONG row, LONG column) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  // Read-only rasters give 0 without trying the write.
  return r && r->IsWritable() ? r->PutPoint(value, row, column) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstPlanePoint(HMAP hMap, LONG n, LONG* value, double x, double y) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  if (!r || !value) return 0;
  LONG v = 0;
  // The value is written out even when the read fails.
  const int result = r->GetPlanePoint(v, x, y);
  *value = v;
  return result ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstPlanePointTriangle(HMAP hMap, LONG n, LONG* value, double x,
                                               double y) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  if (!r || !value) return 0;
  double h = 0;
  if (!r->GetPlanePointTriangle(h, x, y)) return 0;
  *value = h < 0 ? 0 : RmfTruncate(h);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPutRstPlanePoint(HMAP hMap, LONG n, LONG value, double x, double y) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  // As with mapPutRstPoint, a raster that cannot be written is refused first.
  return r && r->IsWritable() ? r->PutPlanePoint(value, x, y) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstWidth(HMAP hMap, LONG n) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  return r ? r->Head.Width : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstHeight(HMAP hMap, LONG n) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  return r ? r->Head.Height : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstLength(HMAP hMap, LONG n) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  // The header length is narrowed to LONG.
  return r ? LONG(r->Head.Length) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstElementSize(HMAP hMap, LONG n) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  return r ? r->Head.BitsPerElement : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstBlockCount(HMAP hMap, LONG n) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  return r ? r->BlockCount() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstBlockRow(HMAP hMap, LONG n) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  return r ? r->Head.BlockRows : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstBlockColumn(HMAP hMap, LONG n) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  return r ? r->Head.BlockColumns : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstBlockSize(HMAP hMap, LONG n) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  // The size of a full block, not of an edge block.
  return r ? LONG(r->FullBlockSize()) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstBlockWidth(HMAP hMap, LONG n) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  return r ? r->Head.BlockWidth : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstBlockHeight(HMAP hMap, LONG n) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  return r ? r->Head.BlockHeight : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstCurrentBlockSize(HMAP hMap, LONG n, LONG row, LONG column) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  // BlockNumber serves only as a bounds check on the block row and column.
  return r && BlockNumber(r, row, column) >= 0 ? r->BlockRawLength(row, column) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstCurrentBlockWidth(HMAP hMap, LONG n, LONG column) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  // Checked against row 0, so a raster with no block rows fails for every column.
  return r && BlockNumber(r, 0, column) >= 0 ? r->BlockWidth(column) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstCurrentBlockHeight(HMAP hMap, LONG n, LONG row) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  // Checked against column 0, in the same way as the width call.
  return r && BlockNumber(r, row, 0) >= 0 ? r->BlockHeight(row) : 0;
} MC_DOOR_FAILS(0)

MAPAPI char* WINAPI mapGetRstBlock(HMAP hMap, LONG n, LONG row, LONG column) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  return r ? reinterpret_cast<char*>(r->GetBlockAddress(row, column)) : nullptr;
} MC_DOOR_FAILS(0)

MAPAPI char* WINAPI mapGetRstBlockAndCreate(HMAP hMap, LONG n, LONG row, LONG column) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  // Unlike mapGetRstBlock, this calls the raster's AndCreate variant for the address.
  return r ? reinterpret_cast<char*>(r->GetBlockAddressAndCreate(row, column)) : nullptr;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetBlockCacheSize(LONG megabytes) MC_DOOR {
  // Megabytes are turned into bytes, so 64 becomes 67108864. Any negative value is passed on as
  // -1.
  const int64_t before = TRmf::CacheLimit(megabytes < 0 ? -1 : int64_t(megabytes) << 20);
  // Returns the previous limit in whole megabytes, capped at 0x7FFFFFFF. A previous limit of 2^31
  // bytes is reported as 2048.
  return LONG(std::min<int64_t>(before >> 20, 0x7FFFFFFF));
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapWriteRstBlock(HMAP hMap, LONG n, LONG row, LONG column, const char* data,
                                    LONG size) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  // A null buffer, or a size of 0 or below, fails before the write.
  return r && data && size > 0 ? r->WriteBlock(row, column, data, size) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPutRstBlockByMask(HMAP hMap, LONG n, LONG row, LONG column, LONG value,
                                        const char* mask, LONG size, LONG width,
                                        LONG height) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  return r ? r->PutBlockByMask(row, column, mask, size, width, height, value) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPutRstFrame(HMAP hMap, LONG n, const char* bits, LONG left, LONG top,
                                  LONG width, LONG height) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  // The flags 1 and 0 are fixed here, so the caller cannot choose them.
  return r && bits ? r->PutFrame(bits, left, top, width, height, 1, 0) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstFrame(HMAP hMap, LONG n, char* bits, LONG left, LONG top, LONG width,
                                  LONG height) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  // The flag 0 is fixed here.
  return r && bits ? r->GetFrame(bits, left, top, width, height, 0) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetRstFrameTurn(HMAP hMap, LONG n, COLORREF* bits, LONG width, LONG height,
                                      double row1, double column1, double row2,
                                      double column2) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  // Rows and columns are doubles, so the window's corners can fall between elements.
  return r && bits ? r->GetFrameTurn(bits, width, height, row1, column1, row2, column2) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSaveRst(HMAP hMap, LONG n) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  // Saves with the flag 1, unlike the internal saves above, which use the default.
  return r ? r->Save(1) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCheckRstEdit(HMAP hMap, LONG n) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  // For a writable raster the answer is the GENERIC_WRITE bit of its access, not just 1.
  return r && r->IsWritable() ? LONG(r->Access & GENERIC_WRITE) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCheckRstCompressNumber(HMAP hMap, LONG n) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  return r ? r->Head.Compression : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCheckRstBlockExistence(HMAP hMap, LONG n, LONG index) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  if (!r || index < 0 || index >= r->BlockCount()) return 0;
  // A block exists only when it has both a nonzero position and a nonzero length in the file.
  return r->BlockPosition(index) && r->BlockLength(index) ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCheckRstBlockVisible(HMAP hMap, LONG n, LONG index) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  if (!r || index < 0 || index >= r->BlockCount()) return 0;
  // Returns the raw flag, which mapBuildRstBlockMask reads as 0, 1 or 2.
  return r->BlockFlag(index);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapBuildRstBlockMask(HMAP hMap, LONG n, char* mask, LONG size, LONG row,
                                        LONG column) MC_DOOR {
  TRst* r = RasterOf(hMap, n);
  if (!r || !mask || size <= 0) return 0;
  const int number = BlockNumber(r, row, column);
  if (number < 0) return 0;
  // Rows of whole 32-bit words, as the mask painter writes them.
  const int64_t rowBytes = (int64_t(r->Head.BlockWidth) + 31) / 32 * 4;
  const int64_t bytes = rowBytes * r->Head.BlockHeight;
  switch (r->BlockFlag(number)) {
    case 2: {
      // Only a border-cut block needs the full computed mask size from the caller.
      if (size < bytes) return 0;
      // Painted into the file's own (aligned) block mask, then copied.
      const POLYDATA* part = r->GetBorderMetric(row, column);
      // The painted width is the padded row in bits, 128 for the example above, so the rows match
      // the byte layout that is copied.
      if (part && r->Mask && r->MaskSize >= bytes &&
          PaintObjectToMask(part, reinterpret_cast<DWORD*>(r->Mask), int(rowBytes * 8),
                            r->Head.BlockHeight)) {
        std::memcpy(mask, r->Mask, size_t(bytes));
        return 1;
      }
      // If there is no border part, no file mask, or painting fails, the whole block is marked.
      std::memset(mask, 0xFF, size_t(bytes));
      return 1;
    }
    case 0:
      // Flags 0 and 1 fill all size bytes the caller gave, not the computed mask size: 0 clears
      // every bit.
      std::memset(mask, 0x00, size_t(size));
      return 1;
    case 1:
      // Every bit is set.
      std::memset(mask, 0xFF, size_t(size));
      return 1;
    default:
      // Any other flag value fails.
      return 0;
  }
} MC_DOOR_FAILS(0)
