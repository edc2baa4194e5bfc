// Layer matrices for a host: each function checks its map handle (a live
// document) and forwards to the document's layer-matrix methods, or
// touches one value of the unit, its file's header or its layer block.
#include "api/mtl_api.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "common/door.h"
#include "common/libload.h"
#include "document/mapaccess.h"
#include "document/mtlchains.h"
#include "document/newdocument.h"
#include "document/rmfchains.h"
#include "objects/objectinfo.h"
#include "raster/chainborder.h"

namespace {

// The sibling library that builds layer matrices, and its builder.
constexpr const char* kBuildLibrary = "TORVELSA.DLL";
// The builder is looked up by name in kBuildLibrary on every call to mapBuildMtl, and no library
// handle is kept between calls.
constexpr const char* kBuildEntry = "mtlBuildMatrix";
using BuildEntry = LONG (*)(HMAP, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);

// Layer matrix n in the document of a handle, or null.
MTLCHAIN* Mtl(HMAP hMap, LONG n, TMapAccess** docOut = nullptr) {
  TMapAccess* doc = DocumentOf(hMap);
  // docOut is written before the document is checked, so a caller that passes it always gets a
  // defined value, null or not.
  if (docOut) *docOut = doc;
  // Null for an invalid handle; otherwise whatever GetMtlChain returns for the number.
  return doc ? doc->GetMtlChain(n) : nullptr;
}

// Makes the file with `make` on a layer matrix object that is closed
// again at once: true when it was made.
template <class Make>
bool MakeFile(Make make) {
  // Allocated with nothrow new, so a failed allocation returns false instead of throwing.
  std::unique_ptr<TMtl> file(new (std::nothrow) TMtl());
  if (!file) return false;
  const bool made = make(*file) != 0;
  // The file is closed whether make succeeded or not, before the unique_ptr deletes the object.
  file->Close(1);
  return made;
}

// A new document holding the layer matrix of the file, which `make` (when
// given) creates first: its handle, or 0 with no document left behind.
template <class Make>
HMAP OpenInNewDocument(const char* name, LONG mode, Make make) {
  TMapAccess* doc = NewDocument();
  const TNewDocumentHold hold(doc);
  if (!doc) return 0;
  // make runs first and creates the file, and OpenMtl runs only when make returned true. Either
  // failure frees the new document, so no document is left behind.
  if (!make() || !doc->OpenMtl(name, mode)) {
    FreeDocument(doc);
    return 0;
  }
  // A handle is produced only after both the create step and the open have succeeded.
  return HandleOf(doc);
}

}  // namespace

// ---------------------------------------------------------------------------
// Documents and files

MAPAPI HMAP WINAPI mapOpenMtl(const char* name, LONG mode) MC_DOOR {
  if (!name) return 0;
  // There is nothing to create, so the step always lets the open go ahead.
  return OpenInNewDocument(name, mode, [] { return true; });
} MC_DOOR_FAILS(0)

MAPAPI HMAP WINAPI mapCreateMtl(const char* name, MTLBUILDPARM* parm) MC_DOOR {
  if (!name || !parm) return 0;
  // The file is created and closed inside MakeFile, then opened into the new document with mode 0.
  return OpenInNewDocument(name, 0, [&] {
    return MakeFile([&](TMtl& file) { return file.Create(name, parm); });
  });
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCreateAndAppendMtl(HMAP hMap, const char* name, MTLBUILDPARM* parm,
                                         MTRPROJECTIONDATA* proj) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (!doc || !name || !parm || !proj) return 0;
  // The file is made and closed first, then opened into the existing document with mode 0; the
  // result is OpenMtl's.
  if (!MakeFile([&](TMtl& file) { return file.CreateMtlFileEx(name, parm, proj); })) return 0;
  return doc->OpenMtl(name, 0);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapOpenMtlForMap(HMAP hMap, const char* name, LONG mode) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc && name ? doc->OpenMtl(name, mode) : 0;
} MC_DOOR_FAILS(0)

MAPAPI void WINAPI mapCloseMtl(HMAP hMap, LONG number) MC_DOOR {
  // Discards CloseMtl's result, which mapCloseMtlForMap returns.
  if (TMapAccess* doc = DocumentOf(hMap)) doc->CloseMtl(number);
} MC_DOOR_FAILS()

MAPAPI LONG WINAPI mapCloseMtlForMap(HMAP hMap, LONG number) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->CloseMtl(number) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSaveMtl(HMAP hMap, LONG number) MC_DOOR {
  MTLCHAIN* unit = Mtl(hMap, number);
  // Saves with argument 0. An invalid handle or matrix number returns 0.
  return unit ? unit->Matrix.Save(0) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapBuildMtl(HMAP hMap, intptr_t parm1, intptr_t parm2, intptr_t parm3,
                               intptr_t parm4, intptr_t parm5) MC_DOOR {
  // The handle is checked before any library is loaded, so a dead handle returns 0 without
  // loading.
  if (!DocumentOf(hMap)) return 0;
  HMODULE lib = nullptr;
  // The library is loaded on every call, and a missing library or entry returns 0.
  FARPROC proc = LoadLibraryFunction(kBuildLibrary, &lib, kBuildEntry, 1);
  if (!proc) return 0;
  // The five parameters go to the builder untouched, with the handle first; their meaning belongs
  // to the builder.
  const LONG result = plat::EntryAs<BuildEntry>(proc)(hMap, parm1, parm2, parm3, parm4, parm5);
  // The module is freed as soon as the builder returns, so the builder's work has to finish within
  // this call.
  FreeLibraryModule(lib);
  return result;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Chain and view

MAPAPI LONG WINAPI mapGetMtlCount(HMAP hMap) MC_DOOR {
  // Counts come from the document's chain information; there are none without a document or chain.
  MTLCHAININFO* chain = MtlChain(DocumentOf(hMap));
  return chain ? chain->Count : 0;
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapGetMtlName(HMAP hMap, LONG number) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetMtlName(number) : nullptr;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtlDescribe(HMAP hMap, LONG number, MTLDESCRIBE* describe) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetMtlDescribe(number, describe) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtlProjectionData(HMAP hMap, LONG number,
                                           MTRPROJECTIONDATA* data) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetMtlProjectionData(number, data) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtlView(HMAP hMap, LONG number) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->CheckMtlView(number) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtlView(HMAP hMap, LONG number, LONG view) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->SetMtlView(number, view) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtlViewOrder(HMAP hMap, LONG number) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // Calls MtlViewOrder with -1 to read the order, and reports any negative result as 0.
  return doc ? std::max(doc->MtlViewOrder(number, -1), 0) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtlViewOrder(HMAP hMap, LONG number, LONG order) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // Any non-zero order becomes 1, so 5 and -2 both set 1.
  return doc ? doc->MtlViewOrder(number, order ? 1 : 0) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtlRangeScaleVisible(HMAP hMap, LONG number, LONG* bottom,
                                              LONG* top) MC_DOOR {
  // A bad handle or matrix number passes a null unit on to GetUnitScaleRange.
  return GetUnitScaleRange(Mtl(hMap, number), bottom, top);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtlRangeScaleVisible(HMAP hMap, LONG number, LONG bottom,
                                              LONG top) MC_DOOR {
  return SetUnitScaleRange(Mtl(hMap, number), bottom, top);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtlNumberInPoint(HMAP hMap, double x, double y, LONG k) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetMtlNumberInPoint(x, y, k) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtlNumberLastVisible(HMAP hMap) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetMtlNumberLastVisible() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtlShowRange(HMAP hMap, LONG number, double low, double high) MC_DOOR {
  MTLCHAIN* unit = Mtl(hMap, number);
  if (!unit) return 0;
  // Writes both bounds without checking their order and flags the header as changed. Nothing is
  // saved here.
  unit->Matrix.Head.Minimum = low;
  unit->Matrix.Head.Maximum = high;
  unit->Matrix.HeadChanged = 1;
  return 1;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Geometry

MAPAPI LONG WINAPI mapGetMtlScale(HMAP hMap, LONG number) MC_DOOR {
  MTLCHAIN* unit = Mtl(hMap, number);
  // The unit's scale is at least 1.
  return unit ? WholeScale(unit->Scale) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtlElementRow(HMAP hMap, LONG number) MC_DOOR {
  MTLCHAIN* unit = Mtl(hMap, number);
  // Rows come from the header's Height; the columns below come from its Width.
  return unit ? unit->Matrix.Head.Height : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtlElementColumn(HMAP hMap, LONG number) MC_DOOR {
  MTLCHAIN* unit = Mtl(hMap, number);
  return unit ? unit->Matrix.Head.Width : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtlBlockRow(HMAP hMap, LONG number) MC_DOOR {
  MTLCHAIN* unit = Mtl(hMap, number);
  return unit ? unit->Matrix.Head.BlockRows : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtlBlockColumn(HMAP hMap, LONG number) MC_DOOR {
  MTLCHAIN* unit = Mtl(hMap, number);
  return unit ? unit->Matrix.Head.BlockColumns : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtlBlockSize(HMAP hMap, LONG number) MC_DOOR {
  MTLCHAIN* unit = Mtl(hMap, number);
  if (!unit) return 0;
  // The block size is computed in 64 bits, and only 1 through 0x7FFFFFFF fits the LONG result. A
  // zero size, or 3 GB (3221225472 bytes), returns 0.
  const int64_t size = unit->Matrix.FullBlockSize();
  return size > 0 && size <= 0x7FFFFFFF ? LONG(size) : 0;
} MC_DOOR_FAILS(0)

MAPAPI char* WINAPI mapGetMtlBlockAddress(HMAP hMap, LONG number, LONG row, LONG column) MC_DOOR {
  MTLCHAIN* unit = Mtl(hMap, number);
  // Returns the pointer GetBlockAddress gives into the matrix's block memory, or null for an
  // unknown matrix.
  return unit ? reinterpret_cast<char*>(unit->Matrix.GetBlockAddress(row, column)) : nullptr;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Heights and powers

MAPAPI double WINAPI mapGetElementHeight(HMAP hMap, double x, double y) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // Without a document the result is MTL_NO_HEIGHT, not 0, so a real height of 0 stays distinct
  // from failure.
  return doc ? doc->GetElementHeight(x, y) : MTL_NO_HEIGHT;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetElementHeightOfMtl(HMAP hMap, LONG number, double x, double y) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // The int cast selects the GetElementHeight overload that takes a matrix number.
  return doc ? doc->GetElementHeight(int(number), x, y) : MTL_NO_HEIGHT;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetPrecisionElementHeight(HMAP hMap, double x, double y) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetPrecisionElementHeight(x, y) : MTL_NO_HEIGHT;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPutElementHeight(HMAP hMap, LONG number, double x, double y,
                                       double height) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->PutElementHeight(number, x, y, height) : 0;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetElementPower(HMAP hMap, double x, double y, LONG layer) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // MTL_NO_POWER serves as the failure value for powers in the same way.
  return doc ? doc->GetElementPower(x, y, layer) : MTL_NO_POWER;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetElementPowerOfMtl(HMAP hMap, LONG number, double x, double y,
                                             LONG layer) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetElementPower(int(number), x, y, layer) : MTL_NO_POWER;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetPrecisionElementPower(HMAP hMap, double x, double y,
                                                 LONG layer) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetPrecisionElementPower(x, y, layer) : MTL_NO_POWER;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetElementPowersTriangleOfMtl(HMAP hMap, LONG number, double x, double y,
                                                    double* powers, LONG count) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // The document fills up to count values into powers; the result is the document's.
  return doc ? doc->GetElementPowersTriangle(number, x, y, powers, count) : 0;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetElementPowerTriangleOfMtl(HMAP hMap, LONG number, double x, double y,
                                                     LONG layer) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetElementPowerTriangle(number, x, y, layer) : MTL_NO_POWER;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPutElementPower(HMAP hMap, LONG number, double x, double y, double power,
                                      LONG layer) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->PutElementPower(number, x, y, power, layer) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetHeightArrayFromMtl(HMAP hMap, double* heights, LONG count,
                                            DOUBLEPOINT* first, DOUBLEPOINT* last) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // The document fills up to count heights along the line from first to last.
  return doc ? doc->GetHeightArrayFromMtl(heights, count, first, last) : 0;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetMaxSummaryPowerOfMtl(HMAP hMap, LONG number) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetMaxSummaryPowerOfMtl(number) : MTL_NO_POWER;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetLayerCountOfMtl(HMAP hMap, LONG number) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetLayerCountOfMtl(number) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMaxLayerCount(HMAP hMap) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->LayerCountMax : 0;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetMinBotLevelHeight(HMAP hMap) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // An invalid handle returns 0.0 here, not MTL_NO_POWER.
  return doc ? doc->LayerValueMin : 0.0;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetMaxSummaryPower(HMAP hMap) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->LayerValueMax : MTL_NO_POWER;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtlBotLevel(HMAP hMap, LONG number, double level) MC_DOOR {
  return SetMtlBotLevel(DocumentOf(hMap), number, level);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMtlMaxSummaryPower(HMAP hMap, LONG number, double power) MC_DOOR {
  return SetMtlMaxSummaryPower(DocumentOf(hMap), number, power);
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Layers

MAPAPI COLORREF WINAPI mapGetLayerColor(HMAP hMap, LONG number, LONG layer) MC_DOOR {
  MTLLAYER* item = GetMtlLayer(DocumentOf(hMap), number, layer);
  // Returns 0 when no layer is found, and also for a layer whose colour is 0.
  return item ? item->Color : 0;
} MC_DOOR_FAILS(0)

MAPAPI COLORREF WINAPI mapSetLayerColor(HMAP hMap, LONG number, LONG layer,
                                        COLORREF color) MC_DOOR {
  MTLLAYER* item = GetMtlLayer(DocumentOf(hMap), number, layer);
  if (!item) return 0;
  item->Color = color;
  // Marks the matrix's layer block as changed. The new colour is returned, so setting colour 0
  // returns the same value as a failure.
  Mtl(hMap, number)->Matrix.LayerChanged = 1;
  return color;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMaxLayerHeight(HMAP hMap, LONG number, LONG layer) MC_DOOR {
  MTLLAYER* item = GetMtlLayer(DocumentOf(hMap), number, layer);
  return item ? LONG(item->MaxThickness) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetMaxLayerHeight(HMAP hMap, LONG number, LONG layer, LONG value) MC_DOOR {
  MTLLAYER* item = GetMtlLayer(DocumentOf(hMap), number, layer);
  if (!item) return 0;
  // The value is stored as a DWORD, so -1 becomes 4294967295, and mapGetMaxLayerHeight casts it
  // back to -1.
  item->MaxThickness = DWORD(value);
  Mtl(hMap, number)->Matrix.LayerChanged = 1;
  return value;
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapGetLayerShortName(HMAP hMap, LONG number, LONG layer) MC_DOOR {
  return GetMtlLayerShortName(DocumentOf(hMap), number, layer);
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapSetLayerShortName(HMAP hMap, LONG number, LONG layer,
                                               const char* name) MC_DOOR {
  return SetMtlLayerShortName(DocumentOf(hMap), number, layer, name);
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Border

MAPAPI LONG WINAPI mapSetMtlBorder(HMAP hMap, LONG number, HOBJ info) MC_DOOR {
  TMapAccess* doc;
  // Mtl sets doc before it checks for the unit, so doc is defined even when the call returns 0
  // here.
  if (!Mtl(hMap, number, &doc)) return 0;
  // The object handle is resolved to an open object. BorderFromObject then calls back with a
  // TDataEdit plane, which the callback stores through the document for this matrix number.
  return BorderFromObject(TObjectInfo::FromOpenHandle(info), [&](TDataEdit* plane) {
    return doc->SetMtlBorderPlane(number, plane);
  });
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMtlBorder(HMAP hMap, LONG number, HOBJ info) MC_DOOR {
  TMapAccess* doc;
  MTLCHAIN* unit = Mtl(hMap, number, &doc);
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  // doc is used only when the unit was found.
  TDataEdit* border = unit ? doc->GetMtlBorderPlane(number) : nullptr;
  if (!unit || !object || !border) return 0;
  const auto place = [unit](double c, double r) {
    // Border coordinates are rounded to the nearest element, halves away from zero: 2.5 gives 3,
    // 2.4 gives 2, and -2.5 gives -3.
    return BorderPointPlane(unit, std::round(c), std::round(r));
  };
  return BorderIntoObject(*border, object, place) ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDeleteMtlBorder(HMAP hMap, LONG number) MC_DOOR {
  MTLCHAIN* unit = Mtl(hMap, number);
  if (!unit) return 0;
  // Saves right after deleting, so the removal does not wait for mapSaveMtl.
  unit->Matrix.DeleteBorder();
  unit->Matrix.Save(0);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCheckExistenceMtlBorder(HMAP hMap, LONG number) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // Returns 1 only when the document has a border plane for the matrix.
  return doc && doc->GetMtlBorderPlane(number) ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCheckShowMtlByBorder(HMAP hMap, LONG number) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // Returns -1 for an invalid handle, which keeps it distinct from a result of 0.
  return doc ? doc->CheckShowMtlByBorder(number) : -1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetImmediatePointOfMtlBorder(HMAP hMap, LONG number,
                                                   const DOUBLEPOINT* point,
                                                   DOUBLEPOINT* result) MC_DOOR {
  TMapAccess* doc;
  MTLCHAIN* unit = Mtl(hMap, number, &doc);
  TDataEdit* border = unit ? doc->GetMtlBorderPlane(number) : nullptr;
  if (!unit || !border || !point || !result) return 0;
  const auto place = [unit](double c, double r) {
    // Here the column and row are truncated toward zero instead of rounded: 2.9 gives 2, and -2.9
    // gives -2.
    return BorderPointPlane(unit, std::trunc(c), std::trunc(r));
  };
  // Returns 1 when NearestBorderPoint finds a point and fills result.
  return NearestBorderPoint(unit, *border, place, *point, result) ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetActualMtlFrame(HMAP hMap, DFRAME* frame, LONG number) MC_DOOR {
  // A bad handle or matrix number passes a null unit on to ActualUnitFrame.
  return ActualUnitFrame(Mtl(hMap, number), frame);
} MC_DOOR_FAILS(0)
