// Objects written across sheets and object groups, forwarded to the map
// object.
#include "api/objgroup_api.h"

#include "common/door.h"
#include "mapstore/map.h"
#include "objects/objectinfo.h"

// Group and commit calls for a host. Each call turns its open handle into the map object with
// TObjectInfo::FromOpenHandle, answers 0 when that gives null, and otherwise forwards to the
// object. The group walk hands back the same handle it was given to fill, so a caller reads the
// members one at a time through that one handle.
MAPAPI LONG WINAPI mapCommitWithPlace(HOBJ info) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->CommitWithPlace(1, 0, nullptr) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCommitWithPlaceForList(HOBJ info, TNewObjectsList* list) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object && list ? object->CommitWithPlace(1, 0, list) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectIsGroup(HOBJ info) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->IsGroup() : 0;
} MC_DOOR_FAILS(0)

MAPAPI HOBJ WINAPI mapFirstObjectInGroup(HOBJ object, HOBJ group) MC_DOOR {
  TObjectInfo* target = TObjectInfo::FromOpenHandle(object);
  TObjectInfo* source = TObjectInfo::FromOpenHandle(group);
  if (target == nullptr || source == nullptr) return 0;
  // The group fills `object` with its first member. The answer is that same handle, or 0 when
  // nothing was filled.
  return source->FirstObjectInGroup(target) ? object : 0;
} MC_DOOR_FAILS(0)

MAPAPI HOBJ WINAPI mapNextObjectInGroup(HOBJ object, HOBJ) MC_DOOR {
  TObjectInfo* target = TObjectInfo::FromOpenHandle(object);
  // The group handle is not read. The object is asked for its next member into itself.
  return target && target->NextObjectInGroup(target) ? object : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapUnionGroupObject(HOBJ info, double precision) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  if (object == nullptr || object->GetMap() == nullptr) return 0;
  // Metres to the map's units.
  const TMap* map = object->GetMap();
  // A Factor of zero or less leaves the precision as given. For example, 5 m with Factor 0.5
  // becomes 10 units.
  if (!map->IsRealPlace() && map->Factor > 0) precision /= map->Factor;
  return object->UnionGroupData(precision, nullptr, 0);
} MC_DOOR_FAILS(0)
