// The edit journal of a map: each function finds the site's journal and
// forwards to it.
#include "api/mapstore_api.h"

#include "common/door.h"
#include "document/mapaccess.h"
#include "mapstore/maplog.h"

namespace {

// The journal of a site's map (a user map of a document too).
TMapLog* SiteLog(HMAP hMap, HSITE hSite) {
  // A missing map gives a null journal, which each log function below receives as is.
  TMap* map = MapOfSite(hMap, hSite);
  return map != nullptr ? &map->Log : nullptr;
}

}  // namespace

MAPAPI LONG WINAPI mapLogCount(HMAP hMap, HSITE hSite) MC_DOOR {
  return logCount(SiteLog(hMap, hSite));
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapLogDate(HMAP hMap, HSITE hSite, LONG* date, LONG* time) MC_DOOR {
  // The date and time pointers are passed on for the journal to fill.
  return logDate(SiteLog(hMap, hSite), date, time);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapLogCreateAction(HMAP hMap, HSITE hSite, LONG type) MC_DOOR {
  return logCreateAction(SiteLog(hMap, hSite), type);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapLogPutRecord(HMAP hMap, HSITE hSite, ACTIONRECORD* record) MC_DOOR {
  return logPutRecord(SiteLog(hMap, hSite), record);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapLogCommitAction(HMAP hMap, HSITE hSite) MC_DOOR {
  // Always commits with 0 as the second argument.
  return logCommitAction(SiteLog(hMap, hSite), 0);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapLogGetActionNumberByTime(HMAP hMap, HSITE hSite, LONG date,
                                               LONG time) MC_DOOR {
  return logGetActionNumberByTime(SiteLog(hMap, hSite), date, time);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapReadLastAction(HMAP hMap, HSITE hSite, ACTIONHEAD* head) MC_DOOR {
  return logReadLastAction(SiteLog(hMap, hSite), head);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapLogReadAction(HMAP hMap, HSITE hSite, LONG number, ACTIONHEAD* head) MC_DOOR {
  return logReadAction(SiteLog(hMap, hSite), number, head);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapLogGetActionRecord(HMAP hMap, HSITE hSite, LONG number,
                                         ACTIONRECORD* record) MC_DOOR {
  return logGetActionRecord(SiteLog(hMap, hSite), number, record);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapLogGetActionRecordCount(HMAP hMap, HSITE hSite) MC_DOOR {
  return logGetActionRecordCount(SiteLog(hMap, hSite));
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapLogIsWrite(HMAP hMap, HSITE hSite) MC_DOOR {
  TMapLog* log = SiteLog(hMap, hSite);
  // Returns 0 unless the journal exists and has a file; only then is IsWrite read.
  return log && log->File ? log->IsWrite : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapLogFlush(HMAP hMap, HSITE hSite) MC_DOOR {
  return logFlush(SiteLog(hMap, hSite));
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapLogAbolitionLastAction(HMAP hMap, HSITE hSite) MC_DOOR {
  // Cancelling the last action goes through the map itself, not through its journal.
  TMap* map = MapOfSite(hMap, hSite);
  return map ? map->AbolitionLastAction() : 0;
} MC_DOOR_FAILS(0)
