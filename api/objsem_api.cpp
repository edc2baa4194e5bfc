// An object's characteristics, identity, classification, place, text and
// graphics for a host: each function checks its handle and pointers and
// forwards to the map object or its editing buffers.
#include "api/objsem_api.h"

#include <cstdio>
#include <cstring>

#include "classifier/maprsc.h"
#include "common/door.h"
#include "mapstore/map.h"
#include "objects/objectinfo.h"

namespace {

// A single zero byte handed out in place of a null text, so the name-returning functions here give
// the host a pointer it can read even when they fail.
const char kEmpty[1] = {0};

// The object of a live handle whose map (when it has one) is still open.
TObjectInfo* Live(HOBJ info) { return TObjectInfo::FromOpenHandle(info); }

// A live object holding a descriptor.
TObjectInfo* Described(HOBJ info) {
  TObjectInfo* object = Live(info);
  // Both a live handle and a non-null Desc are required because the callers write or read Desc
  // fields directly: mapSetObjectKey, mapSetSegmentNumber, mapSetObjectScale and mapObjectRscKey.
  return object != nullptr && object->Desc != nullptr ? object : nullptr;
}

// The buffer of a text function: usable when given with room, and then
// first set to "".
bool Buffer(char* buffer, LONG size) {
  // A null buffer or a size below 1 leaves nothing to write, not even the terminating byte, so the
  // host's memory is left untouched.
  if (buffer == nullptr || size < 1) return false;
  // Clearing up front means that a lookup failing later still leaves a terminated text rather than
  // whatever the buffer held before.
  buffer[0] = 0;
  return true;
}

// Copies a text into the buffer: 1 when it is not empty.
LONG CopyOut(const char* text, char* buffer, LONG size) {
  // Returns 0 for an unusable buffer, a null text or a text that starts with its terminator; in
  // the last two cases Buffer has already left the buffer cleared.
  if (!Buffer(buffer, size) || text == nullptr || text[0] == 0) return 0;
  // snprintf truncates to size - 1 bytes and terminates: with size 4 and the text "River" the
  // buffer holds "Riv" and the function still returns 1.
  std::snprintf(buffer, size_t(size), "%s", text);
  return 1;
}

// A null from the object becomes kEmpty; any other pointer is passed on unchanged.
const char* NotNull(const char* text) { return text != nullptr ? text : kEmpty; }

}  // namespace

// ---------------------------------------------------------------------------
// Characteristics

MAPAPI LONG WINAPI mapSemanticAmount(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  // Each query in this file answers 0 for a dead handle or one whose map was closed, the same
  // answer an object with no characteristics gives.
  return object ? object->SemanticAmount() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSemanticCode(HOBJ info, LONG number) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->SemanticCode(number) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSemanticValue(HOBJ info, LONG number, char* buffer, LONG size) MC_DOOR {
  // The buffer is cleared before the handle is checked, so even a dead handle leaves its first
  // byte zero.
  const bool text = Buffer(buffer, size);
  TObjectInfo* object = Live(info);
  if (object == nullptr || !text) return 0;
  // SemanticValue's pointer result is folded to 1 or 0; the text itself is in the caller's buffer.
  return object->SemanticValue(number, buffer, size) != nullptr;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapSemanticDoubleValue(HOBJ info, LONG number) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->SemanticDoubleValue(number) : 0.0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSemanticValueName(HOBJ info, LONG number, char* buffer, LONG size) MC_DOOR {
  // Same pattern as mapSemanticValue: buffer cleared first, then 1 when SemanticValueName returns
  // a pointer.
  const bool text = Buffer(buffer, size);
  TObjectInfo* object = Live(info);
  if (object == nullptr || !text) return 0;
  return object->SemanticValueName(number, buffer, size) != nullptr;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSemanticValueFullName(HOBJ info, LONG number, char* buffer,
                                            LONG size) MC_DOOR {
  const bool text = Buffer(buffer, size);
  TObjectInfo* object = Live(info);
  if (object == nullptr || !text) return 0;
  return object->SemanticValueFullName(number, buffer, size) != nullptr;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSemanticCodeValue(HOBJ info, LONG code, char* buffer, LONG size,
                                        LONG k) MC_DOOR {
  const bool text = Buffer(buffer, size);
  TObjectInfo* object = Live(info);
  // Unlike mapSemanticValue, an unusable buffer does not stop the call: SemanticCodeValue is then
  // asked with no buffer, and its own result, not a 1 or 0, goes back to the host.
  if (object == nullptr) return 0;
  return text ? object->SemanticCodeValue(code, buffer, size, k)
              : object->SemanticCodeValue(code, nullptr, 0, k);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSemanticCodeValueName(HOBJ info, LONG code, char* buffer, LONG size,
                                            LONG k) MC_DOOR {
  const bool text = Buffer(buffer, size);
  TObjectInfo* object = Live(info);
  if (object == nullptr) return 0;
  // The characteristic's number for code and k is found without a buffer first, then its value
  // name is written separately; the number is returned even when the buffer was unusable and no
  // name was written.
  const int number = object->SemanticCodeValue(code, nullptr, 0, k);
  if (number != 0 && text) object->SemanticValueName(number, buffer, size);
  return number;
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapSemanticName(HOBJ info, LONG number) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? NotNull(object->SemanticName(number)) : kEmpty;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSemanticNameEx(HOBJ info, LONG number, char* buffer, LONG size) MC_DOOR {
  // Buffer's result is not needed here because CopyOut checks the buffer again; the call clears it
  // so that a dead handle also leaves it cleared.
  Buffer(buffer, size);
  TObjectInfo* object = Live(info);
  if (object == nullptr) return 0;
  // CopyOut returns 0 for a null or zero-length name, so the host gets 1 only when some text was
  // copied.
  return CopyOut(object->SemanticName(number), buffer, size);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapAvailableSemanticCount(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->AvailableSemanticCount() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapAvailableSemanticCode(HOBJ info, LONG number) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->AvailableSemanticCode(number) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapAppendSemantic(HOBJ info, LONG code, const char* value, LONG size) MC_DOOR {
  TObjectInfo* object = Live(info);
  // A null value is refused before the object is touched.
  return object && value ? object->AppendSemantic(code, value, size) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDeleteSemantic(HOBJ info, LONG number) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->DeleteSemantic(number) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetSemanticCode(HOBJ info, LONG number, LONG code) MC_DOOR {
  TObjectInfo* object = Live(info);
  // A null pointer from SetSemanticCode becomes 0, anything else 1.
  return object && object->SetSemanticCode(number, code) != nullptr;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetSemanticValue(HOBJ info, LONG number, const char* value,
                                       LONG size) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object && value && object->SetSemanticValue(number, value, size) != nullptr;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSemanticDescribe(HOBJ info, SEMANTICTYPE* type, LONG code) MC_DOOR {
  TObjectInfo* object = Live(info);
  // A null description buffer gives 0 without calling the object.
  return object && type ? object->SemanticDescribe(type, code) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSemanticDescribeEx(HOBJ info, SEMANTICTYPEEX* type, LONG code) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object && type ? object->SemanticDescribeEx(type, code) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSemanticClassificatorCount(HOBJ info, LONG code) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->SemanticClassificatorCount(code) : 0;
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapSemanticClassificatorName(HOBJ info, LONG code, LONG number) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? NotNull(object->SemanticClassificatorName(code, number)) : kEmpty;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSemanticClassificatorNameEx(HOBJ info, LONG code, LONG number,
                                                  char* buffer, LONG size) MC_DOOR {
  Buffer(buffer, size);
  TObjectInfo* object = Live(info);
  if (object == nullptr) return 0;
  // Same buffer handling as mapSemanticNameEx, with the classifier value's name as the text.
  return CopyOut(object->SemanticClassificatorName(code, number), buffer, size);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSemanticClassificatorCode(HOBJ info, LONG code, LONG number) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->SemanticClassificatorCode(code, number) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapAlignSemantic(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->AlignSemantic() : 0;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Identity, classification and place

MAPAPI const char* WINAPI mapListName(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  const char* name = object ? object->ListName() : nullptr;
  if (name == nullptr) return kEmpty;
  // Trimmed in a copy: the sheet's record itself stays as it is stored.
  static char trimmed[256];
  // One static buffer serves all calls, so the pointer returned is overwritten by the next
  // mapListName call from any thread; names past 255 bytes are cut.
  std::snprintf(trimmed, sizeof(trimmed), "%s", name);
  // Trailing spaces are stripped from the end back: "Sheet 12  " becomes "Sheet 12", and a name of
  // spaces only becomes zero-length because the loop stops at n = 0.
  for (size_t n = std::strlen(trimmed); n > 0 && trimmed[n - 1] == ' '; --n) trimmed[n - 1] = 0;
  return trimmed;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectKey(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  // The key is cast from its own type to LONG for the host.
  return object ? LONG(object->ObjectKey()) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetObjectKey(HOBJ info, LONG key) MC_DOOR {
  TObjectInfo* object = Described(info);
  // A zero key is refused and leaves the descriptor as it was; any other key goes straight into
  // Desc and is echoed back.
  if (object == nullptr || key == 0) return 0;
  object->Desc->Key = DWORD(key);
  return key;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectExcode(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->ObjectExcode() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectLocal(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->ObjectLocal() : 0;
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapObjectName(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? NotNull(object->ObjectName()) : kEmpty;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectNameSize(HOBJ info) MC_DOOR {
  // The size comes from TObjectInfo itself; the handle is checked only so that a dead one answers
  // 0.
  return Live(info) ? TObjectInfo::ObjectNameSize() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSegmentNumber(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->SegmentNumber() : 0;
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapSegmentName(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? NotNull(object->SegmentName()) : kEmpty;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSegmentNameSize(HOBJ info) MC_DOOR {
  return Live(info) ? TObjectInfo::SegmentNameSize() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectCode(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->ObjectCode() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetSegmentNumber(HOBJ info, LONG layer) MC_DOOR {
  TObjectInfo* object = Described(info);
  // The layer can change only while the descriptor's Code is 0, and it must fit the BYTE it is
  // stored in: 255 is kept, while 256 or -1 gives 0 instead of wrapping.
  if (object == nullptr || object->Desc->Code != 0 || layer < 0 || layer > 255) return 0;
  object->Desc->Segment = BYTE(layer);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapClearBotTop(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->ClearBotTop() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectTopScale(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->TopScale() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetObjectTopScale(HOBJ info, LONG scale) MC_DOOR {
  TObjectInfo* object = Live(info);
  // The one-argument TopScale overload sets the scale, and its result is returned as is.
  return object ? object->TopScale(int(scale)) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectBotScale(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->BotScale() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetObjectBotScale(HOBJ info, LONG scale) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->BotScale(int(scale)) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetObjectScale(HOBJ info, LONG flag) MC_DOOR {
  TObjectInfo* object = Described(info);
  if (object == nullptr) return 0;
  // Any nonzero flag turns into true.
  object->Descriptor().Scale(flag != 0);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectBotTopUniqueness(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->Descriptor().IsBotTop() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapRegisterObject(HOBJ info, LONG excode, LONG local) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->RegisterObject(excode, local) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapRegisterObjectByKey(HOBJ info, const char* key) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object && key ? object->RegisterObjectByKey(key) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDescribeObject(HOBJ info, LONG code) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->DescribeObject(code) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapRegisterDrawObject(HOBJ info, LONG layer, LONG local) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->RegisterDrawObject(layer, local) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapRedefineObject(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->RedefineObject() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetObjectListNumber(HOBJ info, LONG sheet) MC_DOOR {
  TObjectInfo* object = Live(info);
  if (object == nullptr) return 0;
  // The key is cleared when there is a descriptor, and the object number set to 0, before the
  // sheet changes, so the object carries neither into the new sheet; the result is ListNumber's.
  if (object->Desc != nullptr) object->Desc->Key = 0;
  object->ObjectNumber(0);
  return object->ListNumber(sheet);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetListNumber(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->ListNumber() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetObjectNumber(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->ObjectNumber() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetObjectKind(HOBJ info, LONG kind) MC_DOOR {
  TObjectInfo* object = Live(info);
  // Changing the kind needs the metric record.
  if (object == nullptr || object->Metric.Record == nullptr) return 0;
  const int result = object->ChangeKind(kind);
  // ChangedFlag is raised only after ChangeKind succeeds, so a refused change does not mark the
  // metric as edited.
  if (result) object->Metric.ChangedFlag = 1;
  return result;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetObjectSpline(HOBJ info, LONG flags) MC_DOOR {
  TObjectInfo* object = Live(info);
  LONGMETRIC* record = object ? object->Metric.Record : nullptr;
  if (record == nullptr) return 0;
  // Bits outside METRIC_SPLINE_FLAGS in the host's flags are dropped.
  const WORD bits = WORD(flags) & METRIC_SPLINE_FLAGS;
  // The flags are rewritten and marked changed only when the spline bits differ, so repeating the
  // current value leaves ChangedFlag as it was.
  if ((record->Flags & METRIC_SPLINE_FLAGS) != bits) {
    record->Flags = WORD((record->Flags & ~METRIC_SPLINE_FLAGS) | bits);
    object->Metric.ChangedFlag = 1;  // so that the commit writes it
  }
  // The masked bits are returned whether or not they changed, so asking to clear all spline bits
  // returns 0 just as a failure does.
  return bits;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetObjectSpline(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  LONGMETRIC* record = object ? object->Metric.Record : nullptr;
  return record ? record->Flags & METRIC_SPLINE_FLAGS : 0;
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapObjectRscKey(HOBJ info) MC_DOOR {
  // Empty unless the object has a descriptor, a map and an open classifier, and the descriptor's
  // Code is nonzero; the key is then looked up by that Code.
  TObjectInfo* object = Described(info);
  if (object == nullptr || object->Map == nullptr || !object->Map->Rsc.IsActive() ||
      object->Desc->Code == 0)
    return kEmpty;
  return NotNull(object->Map->Rsc.GetObjKey(object->Desc->Code));
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapIsObject3D(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  LONGMETRIC* record = object ? object->Metric.Record : nullptr;
  // The 3D test reads the kind from the metric record's Ident; with no record the answer is 0.
  return record && ObjectKindIs3D(record->Ident) ? 1 : 0;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Text

MAPAPI LONG WINAPI mapGetText(HOBJ info, char* buffer, LONG size, LONG subject) MC_DOOR {
  // Same buffer pattern as mapSemanticValue, with subject passed through to GetText.
  const bool text = Buffer(buffer, size);
  TObjectInfo* object = Live(info);
  if (object == nullptr || !text) return 0;
  return object->GetText(buffer, size, subject) != nullptr;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPutText(HOBJ info, const char* text, LONG subject) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object && text ? object->PutText(text, subject) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetTextLengthMkm(HOBJ info, LONG subject) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->GetTextLengthMkm(subject) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetTextHorizontalAlign(HOBJ info, LONG subject) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->GetTextHorizontalAlign(subject) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetTextVerticalAlign(HOBJ info, LONG subject) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->GetTextVerticalAlign(subject) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPutTextHorizontalAlign(HOBJ info, LONG align, LONG subject) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->PutTextHorizontalAlign(align, subject) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPutTextVerticalAlign(HOBJ info, LONG align, LONG subject) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->PutTextVerticalAlign(align, subject) : 0;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Graphics

MAPAPI LONG WINAPI mapIsDrawObject(HOBJ info) MC_DOOR {
  // An emptied buffer left from an earlier object is no graphics.
  TObjectInfo* object = Live(info);
  return object && object->Draw.Count() > 0 ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDrawCount(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->Draw.Count() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDrawImage(HOBJ info, LONG number) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->Draw.ElementIdent(number) : 0;
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapDrawParameters(HOBJ info, LONG number) MC_DOOR {
  TObjectInfo* object = Live(info);
  // Drawing parameters are binary, so failures return null here, not kEmpty.
  if (object == nullptr) return nullptr;
  // Number 0 stands for the whole drawing record, any other number for one element; an empty
  // record also gives null.
  if (number == 0)
    return object->Draw.Length() > 0 ? reinterpret_cast<const char*>(object->Draw.Record())
                                     : nullptr;
  return object->Draw.ElementParmAddress(number);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDrawLength(HOBJ info, LONG number) MC_DOOR {
  TObjectInfo* object = Live(info);
  if (object == nullptr) return 0;
  // Number 0 gives the whole record's length, matching what mapDrawParameters returns for 0.
  return number == 0 ? object->Draw.Length() : object->Draw.ElementLength(number);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapAppendDraw(HOBJ info, LONG image, const char* parameters) MC_DOOR {
  TObjectInfo* object = Live(info);
  // Null parameters are refused before the buffer is touched.
  return object && parameters ? object->Draw.AppendElement(image, parameters) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapClearDraw(HOBJ info) MC_DOOR {
  TObjectInfo* object = Live(info);
  // The buffer is marked changed only when Clear succeeds.
  if (object == nullptr || !object->Draw.Clear()) return 0;
  object->Draw.SetChanged(1);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDeleteDraw(HOBJ info, LONG number) MC_DOOR {
  TObjectInfo* object = Live(info);
  return object ? object->Draw.DeleteElement(number) : 0;
} MC_DOOR_FAILS(0)
