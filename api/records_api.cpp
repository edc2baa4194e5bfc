// Object records: semantics values.
#include "api/records_api.h"

#include "common/door.h"
#include "records/semantic.h"

// Both texts and the result pass through CompareTemplateString unchanged, with no handle to check.
MAPAPI int WINAPI mapCompareTemplateString(const char* string, const char* pattern) MC_DOOR {
  return CompareTemplateString(string, pattern);
} MC_DOOR_FAILS(0)
