// Copying and deleting maps, copying files and mapping files: forwarded to
// the map store.
#include "api/mapfiles_api.h"

#include "common/door.h"
#include "mapstore/mapfiles.h"

// Both names are forwarded unchanged, and the map store's result is returned as is.
MAPAPI LONG WINAPI CopyMap(const char* from, const char* to) MC_DOOR {
  return CopyMapFiles(from, to);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI DeleteMap(const char* name) MC_DOOR {
  return DeleteMapFiles(name);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCopyFile(const char* from, const char* to, LONG access, LONG share) MC_DOOR {
  return CopyOneFile(from, to, access, share);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapOpenTheFileMapping(const char* name, LONG length, LONG offset,
                                         FILEMAPPING* mapping) MC_DOOR {
  // The map store fills the mapping record. mapReadTheFileMapping and mapCloseTheFileMapping take
  // the same record that this call fills.
  return OpenFileMapping(name, length, offset, mapping);
} MC_DOOR_FAILS(0)

MAPAPI void WINAPI mapCloseTheFileMapping(FILEMAPPING* mapping) MC_DOOR {
  // Nothing is reported back, even when the close does not succeed.
  CloseFileMapping(mapping);
} MC_DOOR_FAILS()

MAPAPI char* WINAPI mapReadTheFileMapping(FILEMAPPING* mapping, LONG offset, LONG length) MC_DOOR {
  return ReadFileMapping(mapping, offset, length);
} MC_DOOR_FAILS(0)
