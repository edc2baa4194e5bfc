// The map document's functions for a host.
#include "api/document_api.h"

#include "common/door.h"
#include "document/docentries.h"

MAPAPI HMAP WINAPI mapOpenData(const char* name, LONG mode) MC_DOOR {
  // Every entry here forwards its arguments unchanged to the doc function of the matching name.
  // Handle checks and results come from that function.
  return docOpenData(name, mode);
} MC_DOOR_FAILS(0)

MAPAPI HMAP WINAPI mapOpenMap(const char* name, LONG mode) MC_DOOR {
  // mapOpenMap has its own entry, docOpenMap, and does not pass through docOpenData.
  return docOpenMap(name, mode);
} MC_DOOR_FAILS(0)

MAPAPI HMAP WINAPI mapOpenProject(const char* name) MC_DOOR {
  return docOpenProject(name);
} MC_DOOR_FAILS(0)

MAPAPI HMAP WINAPI mapCreateMapEx(const char* name, const char* rscname, MAPREGISTEREX* map,
                                  LISTREGISTER* sheet) MC_DOOR {
  // mapCreateMapEx and mapCreateMap take the same MAPREGISTEREX pointer type but go to separate
  // entries, docCreateMapEx and docCreateMap.
  return docCreateMapEx(name, rscname, map, sheet);
} MC_DOOR_FAILS(0)

MAPAPI HMAP WINAPI mapCreateMap(const char* name, const char* rscname, MAPREGISTEREX* map,
                                LISTREGISTER* sheet) MC_DOOR {
  return docCreateMap(name, rscname, map, sheet);
} MC_DOOR_FAILS(0)

MAPAPI HMAP WINAPI mapCreatePlane(const char* name, const char* rscname,
                                  CREATEPLANE* plane) MC_DOOR {
  return docCreatePlane(name, rscname, plane);
} MC_DOOR_FAILS(0)

MAPAPI HMAP WINAPI mapCreateSite(const char* name, const char* rscname, CREATESITE* site) MC_DOOR {
  return docCreateSite(name, rscname, site);
} MC_DOOR_FAILS(0)

MAPAPI HMAP WINAPI mapCreateTempSite(const char* rscname) MC_DOOR {
  return docCreateTempSite(rscname);
} MC_DOOR_FAILS(0)

MAPAPI HSITE WINAPI mapCreateAndAppendSite(HMAP hMap, const char* name, const char* rscname,
                                           CREATESITE* site) MC_DOOR {
  // The answer is an HSITE for the user map added to the given document, not a new document
  // handle.
  return docCreateAndAppendSite(hMap, name, rscname, site);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCreateList(HMAP hMap, LISTREGISTER* sheet) MC_DOOR {
  return docCreateList(hMap, sheet);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapAppendMapToMap(HMAP hMap, const char* name, HWND window) MC_DOOR {
  return docAppendMapToMap(hMap, name, window);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapOpenRstForMap(HMAP hMap, const char* name, LONG mode) MC_DOOR {
  // The three open and three close calls differ only in the doc entry they reach. The number an
  // open returns is the one the matching close takes.
  return docOpenRstForMap(hMap, name, mode);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapOpenMtrForMap(HMAP hMap, const char* name, LONG mode) MC_DOOR {
  return docOpenMtrForMap(hMap, name, mode);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapOpenMtqForMap(HMAP hMap, const char* name, LONG mode) MC_DOOR {
  return docOpenMtqForMap(hMap, name, mode);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCloseRstForMap(HMAP hMap, LONG number) MC_DOOR {
  return docCloseRstForMap(hMap, number);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCloseMtrForMap(HMAP hMap, LONG number) MC_DOOR {
  return docCloseMtrForMap(hMap, number);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCloseMtqForMap(HMAP hMap, LONG number) MC_DOOR {
  return docCloseMtqForMap(hMap, number);
} MC_DOOR_FAILS(0)

MAPAPI void WINAPI mapCloseData(HMAP hMap) MC_DOOR { docCloseData(hMap); } MC_DOOR_FAILS()

MAPAPI void WINAPI mapCloseMap(HMAP hMap) MC_DOOR { docCloseMap(hMap); } MC_DOOR_FAILS()

MAPAPI LONG WINAPI mapAdjustData(HMAP hMap) MC_DOOR { return docAdjustData(hMap); } MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDeleteMap(HMAP hMap) MC_DOOR { return docDeleteMap(hMap); } MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSaveProject(HMAP hMap, const char* name) MC_DOOR {
  // name is where the project file is written, and the document to save is given by hMap.
  return docSaveProject(hMap, name);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCheckAndUpdate(MAPREGISTEREX* map, LISTREGISTER* sheet, LONG mode) MC_DOOR {
  // The prefixed name goes to docCheckAndUpdate and the unprefixed CheckAndUpdate goes to
  // docCheckAndUpdateOld, though both take the same parameter types.
  return docCheckAndUpdate(map, sheet, mode);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI CheckAndUpdate(MAPREGISTEREX* map, LISTREGISTER* sheet, LONG mode) MC_DOOR {
  return docCheckAndUpdateOld(map, sheet, mode);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetViewType(HMAP hMap, LONG type) MC_DOOR {
  // The type is passed on unchanged. The doc entry decides how any value is kept and what the
  // previous type was.
  return docSetViewType(hMap, type);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetViewType(HMAP hMap) MC_DOOR {
  return docGetViewType(hMap);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetScaleMethod(LONG method) MC_DOOR {
  // There is no handle because the scale method belongs to the library rather than to any one
  // document.
  return docSetScaleMethod(method);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetScaleMethod() MC_DOOR { return docGetScaleMethod(); } MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapSetMapIniName(HMAP hMap, const char* name) MC_DOOR {
  // What the returned text pointer points at, and how long it stays valid, are decided by
  // docSetMapIniName.
  return docSetMapIniName(hMap, name);
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapGetMapIniName(HMAP hMap) MC_DOOR {
  return docGetMapIniName(hMap);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaintToScript(HMAP hMap, LONG resolutionX, LONG resolutionY,
                                    DrawingCallbackTable* table) MC_DOOR {
  // The resolutions and the callback table go through unchanged, and the answer is
  // docPaintToScript's.
  return docPaintToScript(hMap, resolutionX, resolutionY, table);
} MC_DOOR_FAILS(0)
