// The document's information and the library's version for a host.
#include "api/info_api.h"

#include "common/door.h"
#include "common/language.h"
#include "document/infoentries.h"
#include "document/mapaccess.h"

namespace {

constexpr LONG kApiVersion = 0x710;
// A fixed depth reported to hosts, matching the 32 bits a pixel that imgGetDibDescribe describes.
constexpr LONG kScreenDepth = 32;

}  // namespace

MAPAPI LONG WINAPI GetMapAccessVersion() MC_DOOR {
  // Both this and mapGetMapAccessVersion return the same value from TMapAccess.
  return TMapAccess::GetMapAccessVersion();
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMapAccessVersion() MC_DOOR {
  return TMapAccess::GetMapAccessVersion();
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMapApiVersion() MC_DOOR { return kApiVersion; } MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapGetApplicationVersion() MC_DOOR {
  // The text is chosen by the language in force at each call. Both texts are string literals, so
  // the returned pointer stays valid for the life of the program.
  return IsRussianLanguage() ? "Версия 7.70.5b" : "Version 7.70.5b";
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMapScreenDepth() MC_DOOR { return kScreenDepth; } MC_DOOR_FAILS(0)

MAPAPI void WINAPI mapTorvekanStart() MC_DOOR {} MC_DOOR_FAILS()

MAPAPI LONG WINAPI mapTorvekanType() MC_DOOR { return 1; } MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetPathShellEx(char* buffer, LONG size) MC_DOOR {
  // Copies the shell path into the caller's buffer of size bytes; the result is CopyToBuffer's.
  return CopyToBuffer(PathShellGet(), buffer, size);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapIsActive(HMAP hMap) MC_DOOR { return docIsActive(hMap); } MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetBreakCallAndParm(HMAP hMap, BREAKCALL call, intptr_t parameter) MC_DOOR {
  // Hands the callback and its parameter to the document together; the result is the document's.
  return docSetBreakCallAndParm(hMap, call, parameter);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetBeforePaintCallAndParm(HMAP hMap, BEFOREPAINTCALL call,
                                                intptr_t parameter) MC_DOOR {
  return docSetBeforePaintCallAndParm(hMap, call, parameter);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMapScale(HMAP hMap) MC_DOOR {
  return docGetMapScale(hMap);
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapGetMapName(HMAP hMap) MC_DOOR {
  return docGetMapName(hMap);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMapNameEx(HMAP hMap, char* buffer, LONG size) MC_DOOR {
  return docGetMapNameEx(hMap, buffer, size);
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapGetMapPath(HMAP hMap) MC_DOOR {
  return docGetMapPath(hMap);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMapType(HMAP hMap) MC_DOOR { return docGetMapType(hMap); } MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetMapX1(HMAP hMap) MC_DOOR {
  // Frame indexes 0 to 3 give X1, Y1, X2 and Y2 in turn, as this function and the three after it
  // show.
  return docGetMapFrame(hMap, 0);
} MC_DOOR_FAILS(0)
MAPAPI double WINAPI mapGetMapY1(HMAP hMap) MC_DOOR {
  return docGetMapFrame(hMap, 1);
} MC_DOOR_FAILS(0)
MAPAPI double WINAPI mapGetMapX2(HMAP hMap) MC_DOOR {
  return docGetMapFrame(hMap, 2);
} MC_DOOR_FAILS(0)
MAPAPI double WINAPI mapGetMapY2(HMAP hMap) MC_DOOR {
  return docGetMapFrame(hMap, 3);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetListCount(HMAP hMap) MC_DOOR {
  return docGetListCount(hMap);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetObjectCount(HMAP hMap, LONG list) MC_DOOR {
  // The list number goes to the document unchecked here.
  return docGetObjectCount(hMap, list);
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapGetMainName(HMAP hMap) MC_DOOR {
  return docGetMainName(hMap);
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapGetProjectName(HMAP hMap) MC_DOOR {
  return docGetProjectName(hMap);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMapInfoEx(HMAP hMap, LONG list, MAPREGISTEREX* map,
                                   LISTREGISTER* sheet) MC_DOOR {
  return docGetMapInfoEx(hMap, list, map, sheet);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMapInfo(HMAP hMap, LONG list, MAPREGISTEREX* map,
                                 LISTREGISTER* sheet) MC_DOOR {
  // Takes the same arguments as mapGetMapInfoEx but forwards to a different document function.
  return docGetMapInfo(hMap, list, map, sheet);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMapInfoByName(const char* name, LONG list, MAPREGISTEREX* map,
                                       LISTREGISTER* sheet) MC_DOOR {
  return docGetMapInfoByName(name, list, map, sheet);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCheckNomenclature(const char* name, LONG size, LONG mapType,
                                        LONG scale) MC_DOOR {
  return docCheckNomenclature(name, size, mapType, scale);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetFileNameFromNomenclature(const char* name, LONG size, char* out) MC_DOOR {
  return docSetFileNameFromNomenclature(name, size, out);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCalcTopographicSheet(HMAP hMap, MAPREGISTEREX* map,
                                           LISTREGISTER* sheet) MC_DOOR {
  return docCalcTopographicSheet(hMap, map, sheet);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetLayerCount(HMAP hMap) MC_DOOR {
  return docGetLayerCount(hMap);
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapGetLayerName(HMAP hMap, LONG number) MC_DOOR {
  return docGetLayerName(hMap, number);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetLayerNameEx(HMAP hMap, LONG number, char* buffer, LONG size) MC_DOOR {
  return docGetLayerNameEx(hMap, number, buffer, size);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapWhatListNumber(HMAP hMap, double x, double y, LONG number,
                                     LONG kind) MC_DOOR {
  // A handle that names no live document gives 0 rather than a list number.
  TMapAccess* doc = DocumentOf(hMap);
  return doc != nullptr ? doc->WhatListNumber(x, y, number, kind) : 0;
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapWhatListName(HMAP hMap, double x, double y, LONG number,
                                          LONG kind) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // A missing document and a null name from the document both become an empty string, so a host
  // can read the result without testing for null.
  const char* name = doc != nullptr ? doc->WhatListName(x, y, number, kind) : nullptr;
  return name != nullptr ? name : "";
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapWhatListNameEx(HMAP hMap, double x, double y, LONG number, LONG kind,
                                     char* buffer, LONG size) MC_DOOR {
  // The handle is checked here as well, so an invalid handle returns 0 before anything is copied.
  if (DocumentOf(hMap) == nullptr) return 0;
  const char* name = mapWhatListName(hMap, x, y, number, kind);
  // Returns 1 only when the copy succeeds and the name is not empty. An empty name gives 0 even
  // though the empty text was copied into the buffer.
  return CopyToBuffer(name, buffer, size) && name[0] != 0 ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapGetListName(HMAP hMap, LONG list) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // Uses the same null-to-empty rule as mapWhatListName.
  const char* name = doc != nullptr ? doc->GetListName(list) : nullptr;
  return name != nullptr ? name : "";
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetListNameEx(HMAP hMap, LONG list, char* buffer, LONG size) MC_DOOR {
  if (DocumentOf(hMap) == nullptr) return 0;
  const char* name = mapGetListName(hMap, list);
  // As in mapWhatListNameEx, a result of 1 needs both a successful copy and a non-empty name.
  return CopyToBuffer(name, buffer, size) && name[0] != 0 ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapWhatListLayoutIs(HMAP hMap, const char* name) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // Returns -1, not 0, for an invalid handle or a null name.
  return doc != nullptr && name != nullptr ? doc->WhatListLayoutIs(name) : -1;
} MC_DOOR_FAILS(0)

MAPAPI HOBJ WINAPI mapGetListFrameObject(HMAP hMap, LONG list, HOBJ info) MC_DOOR {
  return docGetListFrameObject(hMap, list, info);
} MC_DOOR_FAILS(0)

MAPAPI HOBJ WINAPI mapCreateListFrameObject(HMAP hMap, LONG list, HOBJ info) MC_DOOR {
  return docCreateListFrameObject(hMap, list, info);
} MC_DOOR_FAILS(0)
