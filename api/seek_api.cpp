// The total search and its rules, samples, areas and nearest points for a
// host, forwarded to the document's search, the select context or the
// map object.
#include "api/seek_api.h"

#include "common/door.h"
#include "document/mapaccess.h"
#include "mapstore/map.h"
#include "objects/objectinfo.h"
#include "platform/gdi/hostdc.h"
#include "search/docseek.h"
#include "selection/mapselect.h"

namespace {

// The context of a live handle and its map when that is open.
TMapSelect* Select(HSELECT handle) { return MapSelectOfHandle(handle); }
// Null unless the context exists, has a map and that map is active, so a non-null answer also
// proves the context is non-null; mapGetSampleByNumber relies on this before it calls the context.
TMap* OpenMapOf(const TMapSelect* select) {
  return select != nullptr && select->Map != nullptr && select->Map->IsActive() ? select->Map
                                                                                : nullptr;
}

TObjectInfo* Object(HOBJ handle) { return TObjectInfo::FromOpenHandle(handle); }

// An object with a map and a metric: what the nearest-point searches need.
TObjectInfo* Measured(HOBJ handle) {
  // Null unless the object has both a map and a metric record, so mapSeekNearVirtualPoint can read
  // object->Map and call object->Metric without checking them again.
  TObjectInfo* object = Object(handle);
  return object != nullptr && object->Map != nullptr && object->Metric.Record != nullptr ? object
                                                                                         : nullptr;
}

int UnselectByNumber(TMapSelect* select, int sheet, int object) {
  // The seek object is built with no document; only the select context, the sheet and the object
  // number reach DeleteSampleByNumber, and its answer is returned as it is.
  return TDocumentSeek(nullptr).DeleteSampleByNumber(select, sheet, object);
}

int UnselectByList(TMapSelect* select, int sheet, DWORD key) {
  // The key is turned into an object number within the sheet of the open map. A number of 0 means
  // no object has the key, and then nothing is removed and the answer is 0.
  const int object = TObjectSeek::SeekObjectByKey(OpenMapOf(select), sheet, key);
  return object != 0 ? UnselectByNumber(select, sheet, object) : 0;
}

int SelectByList(TMapSelect* select, int sheet, DWORD key) {
  // The first object of the sheet with the key becomes a sample. Here FirstWithKey is used, while
  // unselecting uses SeekObjectByKey. The select is called only after an object is found, so it
  // must be non-null by then.
  const int object = TDocumentSeek::FirstWithKey(OpenMapOf(select), sheet, key);
  return object != 0 ? select->AppendSample(object, sheet) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The total search

MAPAPI LONG WINAPI mapGetTotalSeekMapRule(HMAP hMap) MC_DOOR {
  // DocumentOf gives null for a handle that is not a live document. Every function in this section
  // then returns 0 or does nothing.
  TMapAccess* doc = DocumentOf(hMap);
  return doc != nullptr ? doc->GetTotalSeekMapRule() : 0;
} MC_DOOR_FAILS(0)

MAPAPI void WINAPI mapSetTotalSeekMapRule(HMAP hMap, LONG rule) MC_DOOR {
  if (TMapAccess* doc = DocumentOf(hMap)) doc->SetTotalSeekMapRule(rule);
} MC_DOOR_FAILS()

MAPAPI void WINAPI mapSetTotalSeekViewRule(HMAP hMap, LONG rule) MC_DOOR {
  // The view rule is set and read through a TDocumentSeek over the document, while the map rule is
  // read and written by the document itself.
  if (TMapAccess* doc = DocumentOf(hMap)) TDocumentSeek(doc).SetTotalSeekViewRule(rule);
} MC_DOOR_FAILS()

MAPAPI LONG WINAPI mapGetTotalSeekViewRule(HMAP hMap) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc != nullptr ? TDocumentSeek(doc).GetTotalSeekViewRule() : 0;
} MC_DOOR_FAILS(0)

MAPAPI void WINAPI mapSetTotalSelectFlag(HMAP hMap, LONG flag) MC_DOOR {
  // The flag is stored as given, with no range check; mapGetTotalSelectFlag reads the same field
  // back.
  if (TMapAccess* doc = DocumentOf(hMap)) doc->TotalSelectFlag = flag;
} MC_DOOR_FAILS()

MAPAPI LONG WINAPI mapGetTotalSelectFlag(HMAP hMap) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc != nullptr ? doc->TotalSelectFlag : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetTotalSeekSample(HMAP hMap, const char* name, LONG key) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // This makes the same call as mapSelectSeekSample, but a key of 0 is passed on here instead of
  // being refused.
  return doc != nullptr ? doc->SelectSeekSample(name, key) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetTotalSeekAccess(HMAP hMap, LONG access) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc != nullptr ? TDocumentSeek(doc).SetTotalSeekAccess(access) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapTotalPaintSelect95(HMAP hMap, HDC hdc, const RECT* rect,
                                         COLORREF colour) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // The rectangle is passed on as *rect, so a null rectangle, like a handle that is not a device
  // context, ends the call with 0 before any painting.
  if (doc == nullptr || !plat::IsDeviceContext(hdc) || rect == nullptr) return 0;
  return doc->TotalPaintSelect95(hdc, *rect, colour);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapTotalViewSelect(HMAP hMap, HWND hwnd, const DOUBLEPOINT* point,
                                      COLORREF colour, LONG kind) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // The window, the point and the kind go to the document unchecked; only the document handle is
  // tested here.
  return doc != nullptr ? doc->TotalViewSelect(hwnd, point, colour, kind) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapTotalSeekObjectCount(HMAP hMap) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc != nullptr ? doc->TotalSeekObjectCount() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetTotalSeekBorder(HMAP hMap, DFRAME* frame) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // The frame pointer is handed on as it is; the document fills it and its answer is returned.
  return doc != nullptr ? doc->GetTotalSeekBorder(frame) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapFreezeMapContents(HMAP hMap) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc != nullptr ? doc->FreezeMapContents() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDefreezeMapContents(HMAP hMap) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc != nullptr ? doc->DefreezeMapContents() : 0;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Samples

MAPAPI LONG WINAPI mapIsSample(HSELECT select) MC_DOOR {
  TMapSelect* context = Select(select);
  return context != nullptr ? context->IsSampleActive() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSampleCount(HSELECT select, LONG sheet) MC_DOOR {
  TMapSelect* context = Select(select);
  return context != nullptr ? context->GetSamplesCount(sheet) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSampleByNumber(HSELECT select, LONG sheet, LONG n) MC_DOOR {
  TMapSelect* context = Select(select);
  TMap* map = OpenMapOf(context);
  // Here map is non-null, so context is too. The sheet's first sample is asked for before sample
  // n, and a 0 answer ends the call before n is read.
  if (map == nullptr || context->GetFirstSample(sheet) == 0) return 0;
  const int object = context->GetSample(n);
  // Sample numbers that are not positive are refused. The sheet's list must open, because
  // map->List is then read as that sheet's list.
  if (object <= 0 || !map->OpenList(sheet)) return 0;
  const FVSPR* desc = map->List.ObjectDesc(object);
  // A sample number is turned into its object's key. A deleted descriptor answers 0 instead of its
  // stale key.
  return desc != nullptr && !FvsprIsDeleted(desc) ? LONG(desc->Key) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetSampleComplex(HSELECT select, LONG flag) MC_DOOR {
  TMapSelect* context = Select(select);
  if (context == nullptr) return 0;
  // The previous flag is returned so a caller can restore it after a temporary change.
  const int previous = context->GetSampleComplex();
  context->SetSampleComplex(flag);
  return previous;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetSampleAllObjects(HSELECT select, LONG sheet) MC_DOOR {
  TMapSelect* context = Select(select);
  TMap* map = OpenMapOf(context);
  // OpenList makes map->List refer to this sheet; if it fails, nothing is added.
  if (map == nullptr || !map->OpenList(sheet)) return 0;
  const int count = map->List.Count();
  int added = 0;
  // Object numbers run from 1 to Count inclusive. A null descriptor stops the walk early, deleted
  // objects are skipped, and only appends that succeed are counted. For example, 10 objects with 2
  // deleted give at most 8.
  for (int n = 1; n <= count; ++n) {
    const FVSPR* desc = map->List.ObjectDesc(n);
    if (desc == nullptr) break;
    if (!FvsprIsDeleted(desc) && context->AppendSample(n, sheet)) ++added;
  }
  return added;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSelectSample(HSELECT select, const char* name, LONG key) MC_DOOR {
  TMapSelect* context = Select(select);
  // The sheet name is matched from its start, while mapUnselectSample asks for a whole match. A
  // sheet of 0 means no match and nothing is selected.
  const int sheet =
      TDocumentSeek::SheetByName(OpenMapOf(context), name, TDocumentSeek::MATCH_START, false);
  // The signed key is reinterpreted as unsigned, so -1 becomes 0xFFFFFFFF in the key search.
  return sheet != 0 ? SelectByList(context, sheet, DWORD(key)) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSelectSampleByList(HSELECT select, LONG sheet, LONG key) MC_DOOR {
  TMapSelect* context = Select(select);
  return context != nullptr ? SelectByList(context, sheet, DWORD(key)) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSelectSampleByNumber(HSELECT select, LONG sheet, LONG object) MC_DOOR {
  TMapSelect* context = Select(select);
  // A sheet or object of 0 is refused; negative numbers are not screened here and go to
  // AppendSample.
  if (context == nullptr || sheet == 0 || object == 0) return 0;
  return context->AppendSample(object, sheet);
} MC_DOOR_FAILS(0)

MAPAPI void WINAPI mapClearSample(HSELECT select) MC_DOOR {
  TMapSelect* context = Select(select);
  // The samples are cleared only when the context has a map; an active map is not required.
  if (context != nullptr && context->Map != nullptr) context->ClearSample();
} MC_DOOR_FAILS()

MAPAPI LONG WINAPI mapSelectViewSample(HMAP hMap, const char* name, LONG key) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // A key of 0 is refused here and in mapSelectSeekSample before the document is called.
  if (doc == nullptr || key == 0) return 0;
  return doc->SelectViewSample(name, key);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSelectSeekSample(HMAP hMap, const char* name, LONG key) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (doc == nullptr || key == 0) return 0;
  return doc->SelectSeekSample(name, key);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapUnselectSample(HSELECT select, const char* name, LONG key) MC_DOOR {
  TMapSelect* context = Select(select);
  const int sheet =
      TDocumentSeek::SheetByName(OpenMapOf(context), name, TDocumentSeek::MATCH_WHOLE, false);
  return sheet != 0 ? UnselectByList(context, sheet, DWORD(key)) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapUnselectSampleByList(HSELECT select, LONG sheet, LONG key) MC_DOOR {
  return UnselectByList(Select(select), sheet, DWORD(key));
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapUnselectSampleByNumber(HSELECT select, LONG sheet, LONG object) MC_DOOR {
  return UnselectByNumber(Select(select), sheet, object);
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Areas

MAPAPI LONG WINAPI mapSelectArea(HMAP hMap, HOBJ area, double distance, LONG keep, LONG relation,
                                 LONG view, const char* name, LONG seek) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (doc == nullptr) return 0;
  // The map file name is turned into a map number by MapByFileName, which is then passed to the
  // same SetSeekArea call that mapSelectAreaEx makes with a number given directly. A null area
  // object is passed on.
  return doc->SetSeekArea(Object(area), distance, keep, relation, view, seek,
                          TDocumentSeek(doc).MapByFileName(name));
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSelectAreaEx(HMAP hMap, HOBJ area, double distance, LONG keep, LONG relation,
                                   LONG view, LONG seek, LONG number) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (doc == nullptr) return 0;
  return doc->SetSeekArea(Object(area), distance, keep, relation, view, seek, number);
} MC_DOOR_FAILS(0)

MAPAPI void WINAPI mapUnselectArea(HMAP hMap) MC_DOOR {
  if (TMapAccess* doc = DocumentOf(hMap)) TDocumentSeek(doc).ClearSeekArea();
} MC_DOOR_FAILS()

MAPAPI LONG WINAPI mapSelectSeekArea(HSELECT select, HOBJ area, double distance, LONG keep,
                                     LONG relation, LONG, LONG seek) MC_DOOR {
  TMapSelect* context = Select(select);
  TObjectInfo* object = Object(area);
  if (context == nullptr || object == nullptr) return 0;
  // These are the point counts of subject 0. An object with a map needs at least two points; one
  // without a map passes with a single point, which is trivially closed.
  const int count = object->PointCount(0);
  if (count < 1 || (object->Map != nullptr && count < 2)) return 0;
  // Only a closed contour bounds an area.
  if (object->XPlane(1, 0) != object->XPlane(count, 0) ||
      object->YPlane(1, 0) != object->YPlane(count, 0))
    return 0;
  // The answer is the context's AreaSwitch as it stands after AreaSet, not a value returned by
  // AreaSet.
  context->AreaSet(distance, object, keep, relation, seek, nullptr);
  return LONG(context->AreaSwitch);
} MC_DOOR_FAILS(0)

MAPAPI void WINAPI mapUnselectSeekArea(HSELECT select) MC_DOOR {
  if (TMapSelect* context = Select(select)) context->AreaClear();
} MC_DOOR_FAILS()

// ---------------------------------------------------------------------------
// Nearest points

MAPAPI LONG WINAPI mapSeekNearVirtualPoint(HMAP hMap, HOBJ info, const DOUBLEPOINT* point,
                                           DOUBLEPOINT* result) MC_DOOR {
  // The document handle is only checked for being live; the object carries the map used for the
  // conversion.
  TObjectInfo* object = Measured(info);
  if (DocumentOf(hMap) == nullptr || object == nullptr || point == nullptr || result == nullptr)
    return 0;
  // A map that keeps internal coordinates stores its objects in its units,
  // relative to their sheet's origin.
  const TMap* map = object->Map;
  // Example: with X0 1000, Factor 0.5 and Origin.X 10, a point at X 1100 becomes (100 / 0.5) - 10
  // = 190. The reverse step below gives (190 + 10) * 0.5 + 1000 = 1100.
  const bool internal = !map->IsRealPlace() && map->Factor > 0.0;
  double x = point->X, y = point->Y;
  if (internal) {
    x = (x - map->X0) / map->Factor - object->Origin.X;
    y = (y - map->Y0) / map->Factor - object->Origin.Y;
  }
  XYDOUBLE found;
  // A 0 from the metric means no point was found; *result is then left untouched.
  const int n = object->Metric.SeekNearVirtualPoint(x, y, &found);
  if (n == 0) return 0;
  if (internal) {
    found.X = (found.X + object->Origin.X) * map->Factor + map->X0;
    found.Y = (found.Y + object->Origin.Y) * map->Factor + map->Y0;
  }
  *result = found;
  return n;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSeekNearPoint(HOBJ info, const DOUBLEPOINT* point, LONG subject) MC_DOOR {
  TObjectInfo* object = Object(info);
  if (object == nullptr || point == nullptr) return 0;
  // The object's own SeekNearPoint gets the coordinates and subject as given; its answer is
  // returned unchanged.
  return object->SeekNearPoint(point->X, point->Y, subject);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSeekNearVirtualPointSubject(HMAP, HOBJ info, LONG subject,
                                                  const DOUBLEPOINT* point,
                                                  DOUBLEPOINT* result) MC_DOOR {
  TObjectInfo* object = Object(info);
  if (object == nullptr || point == nullptr) return 0;
  // Unlike mapSeekNearVirtualPoint, nothing is converted here; the point goes to the object as
  // given and the result pointer is passed on unchecked.
  return object->SeekNearVirtualPoint(point->X, point->Y, result, subject);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSeekVirtualPointByDistance(HOBJ info, LONG start, double distance,
                                                 DOUBLEPOINT* result, LONG subject) MC_DOOR {
  TObjectInfo* object = Object(info);
  // A start of 0 is refused. The object's method takes its arguments in a different order from
  // this function: subject first and start last.
  if (object == nullptr || start == 0 || result == nullptr) return 0;
  return object->SeekVirtualPointByDistance(subject, distance, result, start);
} MC_DOOR_FAILS(0)
