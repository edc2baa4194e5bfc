// The map object's functions for a host.
#include "api/map_api.h"

#include "common/door.h"
#include "groups/mapgroups.h"
#include "document/mapaccess.h"

MAPAPI int WINAPI SetGroupObjectsAccess(int access) MC_DOOR {
  return GroupAccessSet(access);
} MC_DOOR_FAILS(0)

MAPAPI int WINAPI GetGroupObjectsAccess() MC_DOOR { return GroupAccessGet(); } MC_DOOR_FAILS(0)

MAPAPI int WINAPI mapGetLogAccess(HMAP map, HSITE site) MC_DOOR {
  TMap* found = MapOfSite(map, site);
  return found ? found->EditModeCopy : 0;
} MC_DOOR_FAILS(0)

MAPAPI int WINAPI mapLogAccess(HMAP map, HSITE site, int mode) MC_DOOR {
  TMap* found = MapOfSite(map, site);
  if (found == nullptr) return 0;
  found->WorkMode(mode);
  found->CloseList(1);
  return 1;
} MC_DOOR_FAILS(0)
