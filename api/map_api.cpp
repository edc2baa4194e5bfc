// The map object's functions for a host.
#include "api/map_api.h"

#include <algorithm>
#include <cstdint>

#include "common/door.h"
#include "groups/mapgroups.h"
#include "document/mapaccess.h"
#include "mapstore/maplist.h"

MAPAPI int WINAPI SetGroupObjectsAccess(int access) MC_DOOR {
  return GroupAccessSet(access);
} MC_DOOR_FAILS(0)

MAPAPI int WINAPI GetGroupObjectsAccess() MC_DOOR { return GroupAccessGet(); } MC_DOOR_FAILS(0)

MAPAPI int WINAPI mapGetLogAccess(HMAP map, HSITE site) MC_DOOR {
  TMap* found = MapOfSite(map, site);
  // Returns the mode last stored in EditModeCopy, or 0 when no map is found for the site.
  return found ? found->EditModeCopy : 0;
} MC_DOOR_FAILS(0)

MAPAPI int WINAPI mapLogAccess(HMAP map, HSITE site, int mode) MC_DOOR {
  TMap* found = MapOfSite(map, site);
  if (found == nullptr) return 0;
  // The mode is set before the sheet files are closed, so that they take the new mode when they
  // reopen.
  found->WorkMode(mode);
  found->CloseList(1);
  return 1;
} MC_DOOR_FAILS(0)

namespace {

// A setting in bytes as megabytes for a host, at most what a LONG holds.
LONG Megabytes(int64_t bytes) { return LONG(std::min<int64_t>(bytes >> 20, 0x7FFFFFFF)); }

}  // namespace

MAPAPI LONG WINAPI mapSetSheetPageCacheSize(LONG megabytes) MC_DOOR {
  const int64_t before = TMapList::PageCacheBytes();
  // The size is widened to 64 bits before the shift, so 4096 megabytes becomes 4294967296 bytes
  // without overflow. A negative size changes nothing but still returns the old size.
  if (megabytes >= 0) TMapList::SetPageCacheBytes(int64_t(megabytes) << 20);
  // Reports the old size rounded down to whole megabytes, so 8388608 bytes gives 8. More than
  // 0x7FFFFFFF megabytes is capped at that value.
  return Megabytes(before);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetSheetKeptCacheSize(LONG megabytes) MC_DOOR {
  const int64_t before = int64_t(TMapList::KeptCacheBytes());
  if (megabytes >= 0) TMapList::SetKeptCacheBytes(size_t(megabytes) << 20);
  return Megabytes(before);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetSheetIndexSize(LONG megabytes) MC_DOOR {
  const int64_t before = int64_t(TMapList::FrameIndexBytes());
  if (megabytes >= 0) TMapList::SetFrameIndexBytes(size_t(megabytes) << 20);
  return Megabytes(before);
} MC_DOOR_FAILS(0)
