// Object sets for a host: each function checks its handles and forwards to
// the set.
#include "api/objset_api.h"

#include "common/door.h"
#include "common/liveset.h"
#include "document/mapaccess.h"
#include "objects/objectinfo.h"
#include "platform/gdi/hostdc.h"
#include "search/objectset.h"
#include "selection/mapselect.h"

namespace {

// The set of a live handle whose map (when it has one) is still open.
TObjectSet* Live(HSET set) {
  // ObjectSetOfHandle resolves the handle; a null result ends the check.
  TObjectSet* s = ObjectSetOfHandle(set);
  if (s == nullptr) return nullptr;
  // Both the set's own map and its Base's map are checked; either one that is non-null but no
  // longer registered as a live map makes the whole set unusable.
  for (const TMap* map : {s->GetMap(), s->Base.GetMap()})
    if (map != nullptr && !liveIsRegistered(LIVE_MAP, map)) return nullptr;
  return s;
}

TObjectInfo* Object(HOBJ info) { return TObjectInfo::FromOpenHandle(info); }

// A set and an object, both live: the set's method, or 0.
template <class Call>
LONG WithObject(HSET set, HOBJ info, Call call) {
  // Both handles are resolved before the call, and call runs only when both are live; its result
  // is narrowed to LONG.
  TObjectSet* s = Live(set);
  TObjectInfo* object = Object(info);
  return s != nullptr && object != nullptr ? LONG(call(s, object)) : 0;
}

// A set and an object, both live, given to a method that takes one more
// number: its result, or 0.
LONG Forward(HSET set, HOBJ info, int (TObjectSet::*method)(TObjectInfo*, int), int value) {
  // The lambda captures method and value by reference, which holds because WithObject calls it
  // before Forward returns.
  return WithObject(set, info,
                    [&](TObjectSet* s, TObjectInfo* o) { return (s->*method)(o, value); });
}

bool IsGroupCode(LONG code) {
  // Only the three group semantic codes pass; callers check this before any handle is resolved, so
  // a bad code gives 0 even for live handles.
  return code == GROUPSEM_LEADER || code == GROUPSEM_SUBORDINATE || code == GROUPSEM_EQUITABLE;
}

}  // namespace

MAPAPI HSET WINAPI mapCreateObjectSet(void) MC_DOOR {
  // The new handle is returned as an HSET; mapFreeObjectSet gives it back.
  return reinterpret_cast<HSET>(ObjectSetNewHandle());
} MC_DOOR_FAILS(0)

MAPAPI void WINAPI mapFreeObjectSet(HSET set) MC_DOOR { ObjectSetFreeHandle(set); } MC_DOOR_FAILS()

MAPAPI LONG WINAPI mapBuildObjectSet(HSET set, HOBJ info) MC_DOOR {
  // Build takes 0 here where mapBuildObjectSetByType passes a group code.
  return Forward(set, info, &TObjectSet::Build, 0);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapBuildObjectSetByType(HSET set, HOBJ info, LONG code) MC_DOOR {
  if (!IsGroupCode(code)) return 0;
  return Forward(set, info, &TObjectSet::Build, code);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapBuildSelect(HSET set, HSELECT select) MC_DOOR {
  TObjectSet* s = Live(set);
  // The selection handle is resolved on its own; either one failing gives 0.
  TMapSelect* context = MapSelectOfHandle(select);
  return s != nullptr && context != nullptr ? s->BuildSelect(context) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectSetCount(HSET set) MC_DOOR {
  TObjectSet* s = Live(set);
  return s != nullptr ? s->GetCount() : 0;
} MC_DOOR_FAILS(0)

MAPAPI HOBJ WINAPI mapObjectSetObject(HSET set, LONG n) MC_DOOR {
  TObjectSet* s = Live(set);
  // Member n of the set is turned into an object handle; a dead set gives handle 0.
  return s != nullptr ? ObjectSetMemberHandle(s->GetObjectA(n)) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectSetFramePlane(HSET set, DFRAME* frame) MC_DOOR {
  TObjectSet* s = Live(set);
  return s != nullptr ? s->ViewObjectFramePlane(frame) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectSetNominateLeader(HSET set, LONG number) MC_DOOR {
  TObjectSet* s = Live(set);
  return s != nullptr ? s->NominateGeneral(number) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectSetClearObject(HSET set, LONG n, LONG commit) MC_DOOR {
  TObjectSet* s = Live(set);
  return s != nullptr ? s->Remove(int(n), commit) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectSetClear(HSET set, LONG commit) MC_DOOR {
  TObjectSet* s = Live(set);
  return s != nullptr ? s->RemoveAll(commit) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectSetIsGroup(HSET set, HOBJ info, LONG* number) MC_DOOR {
  return WithObject(set, info, [number](TObjectSet* s, TObjectInfo* o) {
    return s->IsObjectGroup(o, number);
  });
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectSetGetTypeSemn(HSET set, HOBJ info, LONG code) MC_DOOR {
  if (!IsGroupCode(code)) return 0;
  return WithObject(set, info, [code](TObjectSet* s, TObjectInfo* o) {
    // code reaches the GROUPSEMCODE cast only after IsGroupCode, so only the three group values
    // are converted.
    return s->GetGroupSemn(o, GROUPSEMCODE(code));
  });
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectSetDelete(HSET set) MC_DOOR {
  TObjectSet* s = Live(set);
  return s != nullptr ? s->Delete() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectSetDeleteSemantic(HSET set, HOBJ info, LONG number) MC_DOOR {
  return Forward(set, info, &TObjectSet::DeleteSemantic, number);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaintObjectSet(HSET set, HMAP hMap, HDC hdc, RECT* rect) MC_DOOR {
  TObjectSet* s = Live(set);
  TMapAccess* doc = DocumentOf(hMap);
  // Besides the two handles, hdc must pass plat::IsDeviceContext and rect must be non-null; the
  // rectangle is then passed by value.
  if (s == nullptr || doc == nullptr || !plat::IsDeviceContext(hdc) || rect == nullptr) return 0;
  // The constant 0xFFFF00 and the 2 go to PaintGroup as they stand.
  return s->PaintGroup(doc, hdc, *rect, 0xFFFF00, 2);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectSetSave(HSET set, LONG force) MC_DOOR {
  TObjectSet* s = Live(set);
  return s != nullptr ? s->Save(force) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectSetRemoveNumber(HSET set, LONG number, LONG commit) MC_DOOR {
  TObjectSet* s = Live(set);
  return s != nullptr ? s->RemoveNumber(number, commit) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectSetAppendGeneral(HSET set, HOBJ info, LONG commit) MC_DOOR {
  return Forward(set, info, &TObjectSet::AppendGeneral, commit);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectSetAppendGeneralNew(HSET set, HOBJ info, LONG commit) MC_DOOR {
  return Forward(set, info, &TObjectSet::AppendGeneralNew, commit);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectSetAppendSubordinate(HSET set, HOBJ info, LONG commit) MC_DOOR {
  return Forward(set, info, &TObjectSet::AppendSubordinate, commit);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectSetAppendSubordinateNew(HSET set, HOBJ info, LONG commit) MC_DOOR {
  return Forward(set, info, &TObjectSet::AppendSubordinateNew, commit);
} MC_DOOR_FAILS(0)

MAPAPI HOBJ WINAPI mapObjectSetFindGeneral(HSET set, LONG number) MC_DOOR {
  TObjectSet* s = Live(set);
  return s != nullptr ? ObjectSetMemberHandle(s->FindGeneral(number)) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectSetUnion(HSET set, HSET other, LONG mode, HOBJ info,
                                     LONG commit) MC_DOOR {
  // The other set is checked first; the lambda then gets it, with mode and commit, by reference.
  TObjectSet* with = Live(other);
  if (with == nullptr) return 0;
  return WithObject(set, info, [&](TObjectSet* s, TObjectInfo* o) {
    return s->Union(with, mode, o, commit);
  });
} MC_DOOR_FAILS(0)
