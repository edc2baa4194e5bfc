// Small services for a host, forwarded to the common services, the
// classifier's folder setting and the object's records.
#include "api/utility_api.h"

#include "classifier/rscdata.h"
#include "common/door.h"
#include "common/textformat.h"
#include "objects/objectinfo.h"
#include "records/semantic.h"

MAPAPI LONG WINAPI mapCompareString(const char* text, const char* pattern) MC_DOOR {
  return CompareTemplateString(text, pattern);
} MC_DOOR_FAILS(0)

MAPAPI char* WINAPI mapPathToShort(const char* path, char* buffer, LONG size) MC_DOOR {
  // The caller owns buffer and states its capacity in size; both go to PathToShort, and its char
  // pointer comes back to the host as it is.
  return PathToShort(path, buffer, size);
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapBuildShortName(const char* base, const char* name) MC_DOOR {
  return BuildShortName(base, name);
} MC_DOOR_FAILS(0)

MAPAPI char* WINAPI mapBuildLongName(const char* base, const char* name, char* out) MC_DOOR {
  return BuildLongName(base, name, out);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDateToLong(const char* text) MC_DOOR {
  return DateToLong(text);
} MC_DOOR_FAILS(0)
MAPAPI LONG WINAPI mapLongToDate(LONG date, char* buffer, LONG size) MC_DOOR {
  return LongToDate(date, buffer, size);
} MC_DOOR_FAILS(0)
MAPAPI LONG WINAPI mapTimeToLong(const char* text) MC_DOOR {
  return TimeToLong(text);
} MC_DOOR_FAILS(0)
MAPAPI LONG WINAPI mapLongToTime(LONG time, char* buffer, LONG size) MC_DOOR {
  return LongToTime(time, buffer, size);
} MC_DOOR_FAILS(0)
MAPAPI double WINAPI mapAngleToRadian(const char* text) MC_DOOR {
  return AngleToRadian(text);
} MC_DOOR_FAILS(0)
MAPAPI LONG WINAPI mapRadianToAngle(double radians, char* buffer, LONG size) MC_DOOR {
  return RadianToAngle(radians, buffer, size);
} MC_DOOR_FAILS(0)
MAPAPI LONG WINAPI mapLongToString(LONG value, char* buffer, LONG size) MC_DOOR {
  // The host name says LongToString, but the text is made by LongToGroupedString; mapInt64ToString
  // below uses the matching 64-bit grouped form.
  return LongToGroupedString(value, buffer, size);
} MC_DOOR_FAILS(0)
MAPAPI LONG WINAPI mapInt64ToString(int64_t value, char* buffer, LONG size) MC_DOOR {
  return Int64ToGroupedString(value, buffer, size);
} MC_DOOR_FAILS(0)
MAPAPI LONG WINAPI mapScaleToString(double scale, char* buffer, LONG size) MC_DOOR {
  return ScaleToString(scale, buffer, size);
} MC_DOOR_FAILS(0)
MAPAPI LONG WINAPI mapObjectKeyToString(DWORD key, char* buffer, LONG size, LONG format) MC_DOOR {
  // The format travels with this call, while mapGetObjectKeyFormat and mapSetObjectKeyFormat below
  // read and write a stored setting through ObjectKeyFormatGet and ObjectKeyFormatSet.
  return ObjectKeyToString(key, buffer, size, format);
} MC_DOOR_FAILS(0)
MAPAPI LONG WINAPI mapStringToObjectKey(const char* text, DWORD* key) MC_DOOR {
  return StringToObjectKey(text, key);
} MC_DOOR_FAILS(0)
MAPAPI LONG WINAPI mapGetObjectKeyFormat(void) MC_DOOR {
  return ObjectKeyFormatGet();
} MC_DOOR_FAILS(0)
MAPAPI LONG WINAPI mapSetObjectKeyFormat(LONG format) MC_DOOR {
  return ObjectKeyFormatSet(format);
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapSetCommonRscPath(const char* path) MC_DOOR {
  return CommonRscPathSet(path);
} MC_DOOR_FAILS(0)
MAPAPI const char* WINAPI mapGetCommonRscPath(void) MC_DOOR {
  return CommonRscPathGet();
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI sxfMetricType(HOBJ info) MC_DOOR {
  // Every sxf entry tests the pointer FromOpenHandle gives before it touches the object, so a
  // handle that does not resolve never reaches the object's members.
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  // A return of 0 covers both a handle that does not resolve and an object without a metric
  // record; otherwise the record's Ident is widened to LONG.
  return object && object->Metric.Record ? LONG(object->Metric.Record->Ident) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI sxfIsTextMetric(HOBJ info) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  // TextFlag is read only after the object and its metric record are both present, so the answer
  // is 1 only when all three hold and 0 in every other case.
  return object && object->Metric.Record && object->Metric.TextFlag ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI char* WINAPI sxfMetricAddress(HOBJ info) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  // The result is null when the handle does not resolve; for an open object the metric record
  // pointer is returned as it stands, even when that pointer is itself null.
  return object ? reinterpret_cast<char*>(object->Metric.Record) : nullptr;
} MC_DOOR_FAILS(0)

MAPAPI char* WINAPI sxfSemanticBase(HOBJ info) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? reinterpret_cast<char*>(object->Semn.Record()) : nullptr;
} MC_DOOR_FAILS(0)

MAPAPI char* WINAPI sxfSemanticAddress(HOBJ info) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  // Record() is checked first, so the cursor's GoFirst runs only when a semantic record exists;
  // the address returned is GoFirst's, the same first step that starts a GoFirst and GoNext walk
  // over the characteristics.
  return object && object->Semn.Record() ? object->Semn.Cursor()->GoFirst() : nullptr;
} MC_DOOR_FAILS(0)
