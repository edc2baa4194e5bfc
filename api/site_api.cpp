// The user maps of a document for a host: each function turns its handles
// into the document and the map of a user map (checked against the
// document's chain) and calls the document, the map or the functions of
// the objects, classifiers and searches.
#include "api/site_api.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "api/coord_api.h"
#include "api/document_api.h"
#include "api/object_api.h"
#include "api/rsc_api.h"
#include "api/view_api.h"
#include "common/copyfile.h"
#include "common/door.h"
#include "document/mapaccess.h"
#include "document/sitechain.h"
#include "document/sitefiles.h"
#include "mapstore/map.h"
#include "mapstore/mapfiles.h"
#include "objects/objectinfo.h"
#include "platform/gdi/hostdc.h"
#include "search/docseek.h"
#include "selection/mapselect.h"
#include "selection/selectcontexts.h"

namespace {

// This is the empty text that name functions return without a map. It is a static array, so the
// pointer stays valid after the call returns.
const char kEmpty[1] = "";

// The map of a site of a live document: 0 or the document's handle for
// the main map, else a user map in its chain; null when it is not open.
TMap* OpenMapOf(HMAP hMap, HSITE hSite) {
  // The site handle is checked against the document's chain by SiteMapOf, and a map that is found
  // but not active is treated like no map.
  TMap* map = SiteMapOf(DocumentOf(hMap), hSite);
  return map != nullptr && map->IsActive() ? map : nullptr;
}

// What `get` answers of the map of a site, or `none` without one.
template <class T, class Get>
T OfMap(HMAP hMap, HSITE hSite, T none, Get get) {
  // For example, mapGetSiteScale on a closed site gives none, which is 0, without calling get.
  TMap* map = OpenMapOf(hMap, hSite);
  return map != nullptr ? T(get(map)) : none;
}

// The number of a site (0 the main map), -1 for none of the document's.
int NumberOf(HMAP hMap, HSITE hSite) { return SiteNumberOf(DocumentOf(hMap), hSite); }

// One name of two map files: the same text ignoring case, or one file.
bool SameName(const char* a, const char* b) {
  // An empty first name never matches. Case-insensitive text equality is tried first, then
  // IsSameFileName. The first name must not be null.
  return a[0] != 0 && (strcasecmp(a, b) == 0 || IsSameFileName(a, b));
}

// The first user map whose map file has the name; 0 when none.
int SiteByName(TMapAccess* doc, const char* name) {
  // User maps are numbered from 1 up to GetSiteCount. A null node ends the search, and only active
  // maps are compared. The first match wins, so duplicate names give the lowest number.
  if (doc == nullptr || name == nullptr || name[0] == 0) return 0;
  for (int n = 1; n <= doc->GetSiteCount(); ++n) {
    const SITENODE* node = doc->GetSiteChain(n);
    if (node == nullptr) break;
    if (node->Map.IsActive() && SameName(node->Map.Path, name)) return n;
  }
  return 0;
}

// A found object of a group shows its whole group, as the searches of the
// object functions do.
HOBJ FoundObject(TObjectInfo* object) {
  // For a group, UnionGroupData is called on the found object before its handle is returned.
  if (object == nullptr) return 0;
  if (object->IsGroup()) object->UnionGroupData(0.0, nullptr, 0);
  return object->Handle();
}

// The select of a host's handle.
TMapSelect* SelectOf(HSELECT select) { return MapSelectOfHandle(select); }

// Moves an object to a map: 1, or 0.
LONG MoveObject(HOBJ info, TMap* map) {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  // The object needs a descriptor and the target map must be active; ChangeMap's answer is reduced
  // to 1 or 0.
  if (object == nullptr || object->Desc == nullptr || map == nullptr || !map->IsActive()) return 0;
  return object->ChangeMap(map) != 0 ? 1 : 0;
}

// Copies a select into another: 1, or 0.
LONG CopySelect(TMapSelect* to, const TMapSelect* from) {
  // The answer is 1 only when both selects exist and SetSelect reports success.
  return to != nullptr && from != nullptr && to->SetSelect(from) != 0 ? 1 : 0;
}

// The view (or seek) select of map n and the caller's select, one copied
// into the other.
LONG SiteSelect(HMAP hMap, HSITE hSite, HSELECT select, bool view, bool toMap) {
  // SiteNumberOf gives 0 for the main map and -1 for a handle that is not in this document's
  // chain.
  TMapAccess* doc = DocumentOf(hMap);
  TMapSelect* given = SelectOf(select);
  const int n = SiteNumberOf(doc, hSite);
  if (given == nullptr || n < 0 || OpenMapOf(hMap, hSite) == nullptr) return 0;
  // Only the main map's view select goes through mapSetViewSelect and mapGetViewSelect; every
  // other case copies straight to or from the document's select for map n. For example, the main
  // map's seek select is GetSeekSelect(0).
  if (n == 0 && view)
    return toMap ? mapSetViewSelect(hMap, select) : mapGetViewSelect(hMap, select);
  TMapSelect* own = view ? doc->GetViewSelect(n) : doc->GetSeekSelect(n);
  return toMap ? CopySelect(own, given) : CopySelect(given, own);
}

}  // namespace

// ---------------------------------------------------------------------------
// The chain

MAPAPI HMAP WINAPI mapGetMap(HMAP hMap, HSITE hSite) MC_DOOR {
  // The open map's pointer itself is returned as a map handle, or 0 when the site is closed or not
  // in the chain.
  return reinterpret_cast<HMAP>(OpenMapOf(hMap, hSite));
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSiteCount(HMAP hMap) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  return doc != nullptr ? doc->GetSiteCount() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSiteNumber(HMAP hMap, HSITE hSite) MC_DOOR {
  // A site that does not belong to the document (-1) is raised to 0. So 0 answers both for the
  // main map and for a site that is not found.
  return hSite != 0 ? std::max(NumberOf(hMap, hSite), 0) : 0;
} MC_DOOR_FAILS(0)

MAPAPI HSITE WINAPI mapGetSiteIdent(HMAP hMap, LONG number) MC_DOOR {
  return SiteHandleOf(DocumentOf(hMap), number);
} MC_DOOR_FAILS(0)

MAPAPI HSITE WINAPI mapGetSiteIdentByName(HMAP hMap, const char* name) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  const int n = SiteByName(doc, name);
  return n > 0 ? SiteHandleOf(doc, n) : 0;
} MC_DOOR_FAILS(0)

MAPAPI HSITE WINAPI mapGetObjectSiteIdent(HMAP hMap, HOBJ info) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  if (doc == nullptr || object == nullptr || object->Map == nullptr) return 0;
  // Number 0, the main map, is a valid answer here; only a negative number gives 0.
  const int n = doc->GetMapNumber(object->Map);
  return n >= 0 ? SiteHandleOf(doc, n) : 0;
} MC_DOOR_FAILS(0)

MAPAPI HSITE WINAPI mapOpenSiteForMap(HMAP hMap, const char* name, LONG mode) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (doc == nullptr || name == nullptr) return 0;
  // OpenSit answers the new user map's number; only a positive number is turned into a handle.
  const int n = doc->OpenSit(name, mode);
  return n > 0 ? SiteHandleOf(doc, n) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCloseSiteForMap(HMAP hMap, HSITE hSite) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (doc == nullptr) return 0;
  // Only 0 closes them all; the document's own handle is no user map.
  const int n = hSite == 0 ? 0 : SiteNumberOf(doc, hSite);
  // SiteNumberOf gives 0 for the document's own handle and -1 for a handle outside the chain, and
  // both end the call here without closing anything.
  if (hSite != 0 && n < 1) return 0;
  return doc->CloseSit(n);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCloseSiteForMapByName(HMAP hMap, const char* name) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  const int n = SiteByName(doc, name);
  // Only the first user map whose file matches the name is closed.
  return n > 0 ? doc->CloseSit(n) : 0;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Files

MAPAPI LONG WINAPI mapDeleteSite(HMAP hMap, LONG number) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (doc == nullptr || number < 0) return 0;
  // Number 0 deletes the main map through mapDeleteMap; any positive number deletes that user map.
  return number == 0 ? mapDeleteMap(hMap) : DeleteSite(doc, number);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDeleteSiteByName(const char* name) MC_DOOR {
  // This works on files by name, with no document or open map involved.
  return DeleteMapFiles(name);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCopySite(HMAP hMap, HSITE hSite, const char* name) MC_DOOR {
  // A closed site passes a null map to CopySite.
  return CopySite(OpenMapOf(hMap, hSite), name);
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Facts

MAPAPI const char* WINAPI mapGetSiteFileName(HMAP hMap, HSITE hSite) MC_DOOR {
  return OfMap<const char*>(hMap, hSite, kEmpty, [](TMap* m) { return m->Path; });
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapGetSiteName(HMAP hMap, HSITE hSite) MC_DOOR {
  return OfMap<const char*>(hMap, hSite, kEmpty, [](TMap* m) { return m->Name(); });
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSiteType(HMAP hMap, HSITE hSite) MC_DOOR {
  return OfMap<LONG>(hMap, hSite, 0, [](TMap* m) { return m->MapType(); });
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSiteScale(HMAP hMap, HSITE hSite) MC_DOOR {
  return OfMap<LONG>(hMap, hSite, 0, [](TMap* m) { return m->Scale(); });
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetSiteX1(HMAP hMap, HSITE hSite) MC_DOOR {
  return OfMap<double>(hMap, hSite, 0.0, [](TMap* m) { return m->X1(); });
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetSiteY1(HMAP hMap, HSITE hSite) MC_DOOR {
  return OfMap<double>(hMap, hSite, 0.0, [](TMap* m) { return m->Y1(); });
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetSiteX2(HMAP hMap, HSITE hSite) MC_DOOR {
  return OfMap<double>(hMap, hSite, 0.0, [](TMap* m) { return m->X2(); });
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetSiteY2(HMAP hMap, HSITE hSite) MC_DOOR {
  return OfMap<double>(hMap, hSite, 0.0, [](TMap* m) { return m->Y2(); });
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSiteMode(HMAP hMap, HSITE hSite) MC_DOOR {
  // The map's ModeCounter field is reinterpreted as LONG.
  return OfMap<LONG>(hMap, hSite, 0, [](TMap* m) { return LONG(m->Passport.ModeCounter); });
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSiteObjectCount(HMAP hMap, HSITE hSite) MC_DOOR {
  TMap* map = OpenMapOf(hMap, hSite);
  if (map == nullptr) return 0;
  // A user map reports its sheet 1 only. For the main map, sheets 1 through Count are summed in 64
  // bits and clamped, so two sheets of 2,000,000,000 objects give 2147483647.
  if (NumberOf(hMap, hSite) > 0) return map->GetObjectCount(1);
  int64_t total = 0;
  for (int n = 1; n <= map->Count(); ++n) total += map->GetObjectCount(n);
  return LONG(std::min<int64_t>(total, INT32_MAX));
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSiteLayerCount(HMAP hMap, HSITE hSite) MC_DOOR {
  // A site handle of 0 gives 0 here, though elsewhere in this file 0 names the main map.
  return hSite != 0 ? mapGetRscSegmentCount(mapGetRscIdent(hMap, hSite)) : 0;
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapGetSiteLayerName(HMAP hMap, HSITE hSite, LONG layer) MC_DOOR {
  return hSite != 0 ? mapGetRscSegmentName(mapGetRscIdent(hMap, hSite), layer) : kEmpty;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Flags

MAPAPI LONG WINAPI mapGetSiteEditFlag(HMAP hMap, HSITE hSite) MC_DOOR {
  return OfMap<LONG>(hMap, hSite, 0, [](TMap* m) { return m->EditFlag; });
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetSiteEditFlag(HMAP hMap, HSITE hSite, LONG flag) MC_DOOR {
  TMap* map = OpenMapOf(hMap, hSite);
  if (map == nullptr) return 0;
  // The flag is stored as given and the same value is returned as the answer.
  map->EditFlag = flag;
  return flag;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSiteViewFlag(HMAP hMap, HSITE hSite) MC_DOOR {
  return OfMap<LONG>(hMap, hSite, 0, [](TMap* m) { return m->ViewFlag; });
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetSiteViewFlag(HMAP hMap, HSITE hSite, LONG flag) MC_DOOR {
  TMap* map = OpenMapOf(hMap, hSite);
  if (map == nullptr) return 0;
  map->ViewFlag = flag;
  return flag;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSiteViewOrder(HMAP hMap, LONG number) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // MapViewOrder with -1 reads the order without changing it. Numbers of 0 or less and negative
  // answers all give 0.
  return doc != nullptr && number > 0 ? std::max(doc->MapViewOrder(number, -1), 0) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetSiteViewOrder(HMAP hMap, LONG number, LONG order) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (doc == nullptr) return 0;
  // Any non-zero order is stored as 1. A number of 0 or less answers -1 instead of 0.
  return number > 0 ? doc->MapViewOrder(number, order != 0 ? 1 : 0) : -1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSiteRangeScaleVisible(HMAP hMap, LONG number, LONG* bottom,
                                               LONG* top) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // The map is found by its number in the document, not by a site handle, and it is not checked
  // for being active.
  TMap* map = doc != nullptr ? doc->GetMap(number) : nullptr;
  if (map == nullptr || bottom == nullptr || top == nullptr) return 0;
  *bottom = map->VisibleBottom;
  *top = map->VisibleTop;
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetSiteRangeScaleVisible(HMAP hMap, LONG number, LONG bottom,
                                               LONG top) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  TMap* map = doc != nullptr ? doc->GetMap(number) : nullptr;
  // bottom must be at least 1 and not above top; for example, bottom 1000 with top 500 is refused
  // and nothing changes.
  if (map == nullptr || bottom < 1 || bottom > top) return 0;
  map->VisibleBottom = bottom;
  map->VisibleTop = top;
  return 1;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Passports

MAPAPI LONG WINAPI mapGetSiteInfoEx(HMAP hMap, HSITE hSite, MAPREGISTEREX* map, LISTREGISTER* sheet,
                                    LONG number) MC_DOOR {
  TMap* found = OpenMapOf(hMap, hSite);
  if (found == nullptr || map == nullptr || sheet == nullptr) return 0;
  // A user map is read from its first sheet whatever number the caller asked for.
  if (NumberOf(hMap, hSite) > 0) number = 1;
  return found->ListToRegister(map, sheet, number) != 0 ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSiteInfo(HMAP hMap, HSITE hSite, MAPREGISTEREX* map,
                                  LISTREGISTER* sheet) MC_DOOR {
  if (map == nullptr) return 0;
  MAPREGISTEREX whole;
  // The full record is read first; its Length is then set to the old length, and only that many
  // bytes reach the caller's shorter record.
  if (!mapGetSiteInfoEx(hMap, hSite, &whole, sheet, 1)) return 0;
  whole.Length = MAPREGISTER_OLDLENGTH;
  std::memcpy(map, &whole, MAPREGISTER_OLDLENGTH);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMapPassportRecordLength(HMAP hMap, HSITE hSite) MC_DOOR {
  return OpenMapOf(hMap, hSite) != nullptr ? LONG(sizeof(MAPPASSPORTRECORD)) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMapPassportRecord(HMAP hMap, HSITE hSite, char* record,
                                           LONG length) MC_DOOR {
  TMap* map = OpenMapOf(hMap, hSite);
  // The buffer must hold a whole record, even when only the head will be written.
  if (map == nullptr || record == nullptr || length < LONG(sizeof(MAPPASSPORTRECORD))) return 0;
  // The record is zero-filled, so fields that are not filled below stay 0.
  MAPPASSPORTRECORD passport{};
  passport.Ident = MAPPASSPORT_IDENT;
  passport.Length = MAPPASSPORT_LENGTH;
  // A map with no sheets skips ListToRegister and counts as a failure.
  const int got = map->Count() >= 1 && map->ListToRegister(&passport.Map, &passport.Sheet, 1);
  // The head goes to the caller also when the map has no sheet to give.
  std::memcpy(record, &passport, got ? sizeof passport : offsetof(MAPPASSPORTRECORD, Map));
  return got ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI HMAP WINAPI mapPutMapPassportRecord(HMAP hMap, const char* name, const char* rscname,
                                           const char* record, LONG length) MC_DOOR {
  if (name == nullptr || rscname == nullptr || record == nullptr ||
      length < LONG(sizeof(MAPPASSPORTRECORD)))
    return 0;
  // A handle of 0 means the map is opened as a new document; otherwise the handle must name a live
  // document.
  if (hMap != 0 && DocumentOf(hMap) == nullptr) return 0;
  MAPPASSPORTRECORD passport;
  // The record is copied into a local, so the caller's bytes need not be aligned for the
  // structure.
  std::memcpy(&passport, record, sizeof passport);
  if (!CreateMapFromPassport(name, rscname, passport)) return 0;
  return hMap != 0 ? mapOpenSiteForMap(hMap, name, 0) : mapOpenMap(name, 0);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetSiteBorder(HMAP hMap, HSITE hSite, DOUBLEPOINT* first, DOUBLEPOINT* second,
                                    LONG kind) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  TMap* map = OpenMapOf(hMap, hSite);
  if (map == nullptr) return 0;
  // A map that is not in real place, or missing corners, gives 1 with nothing changed.
  if (!map->IsRealPlace() || first == nullptr || second == nullptr) return 1;
  DOUBLEPOINT a = *first, b = *second;
  // Each corner is converted in place from the caller's kind; if either conversion fails, the
  // border is left unchanged.
  if (!mapTransformPoints(hMap, &a, kind, &a, 3, 1) ||
      !mapTransformPoints(hMap, &b, kind, &b, 3, 1))
    return 0;
  // The corners are ordered so low holds both minima; for example, (5,1) and (2,8) give low (2,1)
  // and high (5,8).
  const DOUBLEPOINT low{std::min(a.X, b.X), std::min(a.Y, b.Y)};
  const DOUBLEPOINT high{std::max(a.X, b.X), std::max(a.Y, b.Y)};
  // The border of sheet 1 is updated and then the document's region is recomputed. doc is non-null
  // because the map was found through it.
  map->UpdateListBorder(1, &low, &high);
  doc->SetRegion();
  return 1;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// The classifier of a map

MAPAPI LONG WINAPI mapSiteRscObjectCount(HMAP hMap, HSITE hSite) MC_DOOR {
  // These classifier functions resolve the site's classifier with mapGetRscIdent and forward
  // everything else unchanged.
  return mapGetRscObjectCount(mapGetRscIdent(hMap, hSite));
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSiteRscObjectCountInLayer(HMAP hMap, HSITE hSite, LONG layer) MC_DOOR {
  return mapGetRscObjectCountInLayer(mapGetRscIdent(hMap, hSite), layer);
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapSiteRscObjectNameInLayer(HMAP hMap, HSITE hSite, LONG layer,
                                                      LONG n) MC_DOOR {
  return mapGetRscObjectNameInLayer(mapGetRscIdent(hMap, hSite), layer, n);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSiteRscObjectExcodeInLayer(HMAP hMap, HSITE hSite, LONG layer,
                                                 LONG n) MC_DOOR {
  return mapGetRscObjectExcodeInLayer(mapGetRscIdent(hMap, hSite), layer, n);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSiteRscObjectLocalInLayer(HMAP hMap, HSITE hSite, LONG layer,
                                                LONG n) MC_DOOR {
  return mapGetRscObjectLocalInLayer(mapGetRscIdent(hMap, hSite), layer, n);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSiteRscObjectCodeInLayer(HMAP hMap, HSITE hSite, LONG layer, LONG n) MC_DOOR {
  return mapGetRscObjectCodeInLayer(mapGetRscIdent(hMap, hSite), layer, n);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSiteRscObjectCode(HMAP hMap, HSITE hSite, LONG excode, LONG local) MC_DOOR {
  return mapGetRscObjectCode(mapGetRscIdent(hMap, hSite), excode, local);
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Objects

MAPAPI HOBJ WINAPI mapCreateSiteObject(HMAP hMap, HSITE hSite, LONG kind, LONG text) MC_DOOR {
  const int n = NumberOf(hMap, hSite);
  // The main map's objects are made through mapCreateObject on sheet 1; a site outside the chain
  // (-1) goes on to OpenMapOf and ends with 0.
  if (n == 0) return mapCreateObject(hMap, 1, kind, text);
  TMap* map = OpenMapOf(hMap, hSite);
  if (map == nullptr) return 0;
  // The handle is taken before the object is created and freed again both when creation throws and
  // when it fails, so the caller gets a handle only for a made object.
  TObjectInfo* object = TObjectInfo::NewHandle();
  if (object == nullptr) return 0;
  bool made = false;
  try {
    made = object->CreateObject(map, 1, kind, text) != 0;
  } catch (...) {
    TObjectInfo::FreeHandle(object->Handle());  // nothing left behind
    throw;
  }
  if (!made) {
    TObjectInfo::FreeHandle(object->Handle());
    return 0;
  }
  return object->Handle();
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetObjectMap(HOBJ info, HSITE hSite) MC_DOOR {
  // The user map is looked for in the chains of the open documents, as
  // every other function tests its handle against its document's chain.
  TMapAccess* doc = DocumentOfSite(hSite);
  // A null map from SiteMapOf makes MoveObject return 0.
  return doc != nullptr ? MoveObject(info, SiteMapOf(doc, hSite)) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapChangeObjectMap(HOBJ info, HMAP hMap, HSITE hSite) MC_DOOR {
  return MoveObject(info, OpenMapOf(hMap, hSite));
} MC_DOOR_FAILS(0)

MAPAPI HOBJ WINAPI mapSeekSiteObject(HMAP hMap, HSITE hSite, HOBJ info, DWORD key) MC_DOOR {
  // The search by key is made in sheet 1 of the site.
  return mapSeekObjectInList(hMap, hSite, info, 1, key);
} MC_DOOR_FAILS(0)

MAPAPI HOBJ WINAPI mapSeekSiteSelectObject(HMAP hMap, HSITE hSite, HOBJ info, HSELECT select,
                                           LONG flags) MC_DOOR {
  const int n = NumberOf(hMap, hSite);
  // The main map is searched through mapSeekSelectObject. For other maps the flags gain
  // SEEK_THISMAP and the document searches map n.
  if (n == 0) return mapSeekSelectObject(hMap, info, select, flags);
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  TMapSelect* context = SelectOf(select);
  if (n < 0 || OpenMapOf(hMap, hSite) == nullptr || object == nullptr || context == nullptr)
    return 0;
  return FoundObject(DocumentOf(hMap)->SeekObject(object, context, n, flags | SEEK_THISMAP));
} MC_DOOR_FAILS(0)

MAPAPI HOBJ WINAPI mapSeekSiteViewObject(HMAP hMap, HSITE hSite, HOBJ info, HSELECT select,
                                         LONG flags) MC_DOOR {
  const int n = NumberOf(hMap, hSite);
  if (n == 0) return mapSeekViewObject(hMap, info, select, flags);
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  TMapSelect* context = SelectOf(select);
  // A select handle of 0 is allowed for the view search and passes a null context, but a non-zero
  // handle that names no context is refused.
  if (n < 0 || OpenMapOf(hMap, hSite) == nullptr || object == nullptr ||
      (select != 0 && context == nullptr))
    return 0;
  return FoundObject(DocumentOf(hMap)->SeekViewObject(object, context, n, flags | SEEK_THISMAP));
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSiteObjectNumberByKey(HMAP hMap, HSITE hSite, DWORD key) MC_DOOR {
  TMap* map = OpenMapOf(hMap, hSite);
  // The key is looked up in sheet 1; 0 when the site is closed or the key is not found.
  return map != nullptr ? TObjectSeek::SeekObjectByKey(map, 1, key) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDeleteSiteObjectNumber(HMAP hMap, HSITE hSite, LONG number) MC_DOOR {
  TMap* map = OpenMapOf(hMap, hSite);
  // Sheet 1 must open before its object numbered number can be deleted.
  if (map == nullptr || !map->OpenList(1)) return 0;
  return map->DeleteObject(number) != 0 ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDeleteSiteObjectByNumber(HMAP hMap, HSITE hSite, LONG number) MC_DOOR {
  // This is the same call under a second name.
  return mapDeleteSiteObjectNumber(hMap, hSite, number);
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Selects

MAPAPI LONG WINAPI mapGetSiteViewSelect(HMAP hMap, HSITE hSite, HSELECT select) MC_DOOR {
  return SiteSelect(hMap, hSite, select, true, false);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetSiteViewSelect(HMAP hMap, HSITE hSite, HSELECT select) MC_DOOR {
  return SiteSelect(hMap, hSite, select, true, true);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSiteSeekSelect(HMAP hMap, HSITE hSite, HSELECT select) MC_DOOR {
  return SiteSelect(hMap, hSite, select, false, false);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetSiteSeekSelect(HMAP hMap, HSITE hSite, HSELECT select) MC_DOOR {
  return SiteSelect(hMap, hSite, select, false, true);
} MC_DOOR_FAILS(0)

MAPAPI HSELECT WINAPI mapCreateSiteSelectContext(HMAP hMap, HSITE hSite) MC_DOOR {
  TMap* map = OpenMapOf(hMap, hSite);
  // The new context joins the select list of the site's map, as mapCreateMapSelectContext does for
  // map 0.
  return map != nullptr ? reinterpret_cast<HSELECT>(slCreateSelect(&map->SelectList)) : 0;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Other

MAPAPI LONG WINAPI mapPaintExampleSiteObject(HMAP hMap, HSITE hSite, HDC hdc, RECT* rect,
                                             LONG incode) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  TMap* map = OpenMapOf(hMap, hSite);
  if (map == nullptr || rect == nullptr || !plat::IsDeviceContext(hdc)) return 0;
  // The sample is painted with the site map's classifier. doc is non-null because the map was
  // found through it.
  return doc->PaintExampleObject(hdc, *rect, incode, &map->Rsc, 0, nullptr);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapMessageToLog(HMAP hMap, HSITE hSite, const char* text, LONG kind) MC_DOOR {
  TMap* map = OpenMapOf(hMap, hSite);
  if (map == nullptr || text == nullptr) return 0;
  // The text and its kind go to the map's log; any non-zero answer becomes 1.
  return map->WriteToLog(text, kind) != 0 ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetSiteContext(LONG, LONG) MC_DOOR { return 0; } MC_DOOR_FAILS(0)
