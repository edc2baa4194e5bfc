// Select contexts for a host: their life, their conditions and their
// record, forwarded to the select context.
#include "api/select_api.h"

#include "common/door.h"
#include "document/mapaccess.h"
#include "selection/mapselect.h"
#include "selection/selectcontexts.h"

namespace {

TMapSelect* Select(HSELECT handle) { return MapSelectOfHandle(handle); }

// A host handle is the context pointer itself, cast; a null context gives a null handle.
HSELECT HandleOf(TMapSelect* select) { return reinterpret_cast<HSELECT>(select); }

// One of the four sets a number selects: its switch, its bits and its
// operations.
struct SELECTSET {
  // This is a pointer to a TSample member that CheckIn reads on a TMapSelect, so each context must
  // contain the TSample these fields belong to.
  DWORD TSample::*Switch;
  // In this file it is called only with 0, which turns the set's filter off, or 1, which turns it
  // on.
  int (TMapSelect::*SetSwitch)(int);
  void (TMapSelect::*Select)(int);
  void (TMapSelect::*Unselect)(int);
  void (TMapSelect::*All)();
  void (TMapSelect::*None)();
  int (TMapSelect::*Check)(int) const;
};

// There are four tables, one per set, each built from the seven member pointers in the same order.
// The public functions differ only in which table they pass.
constexpr SELECTSET kLayers{&TSample::LayerSwitch,        &TMapSelect::SetLayerSwitch,
                            &TMapSelect::SelectLayer,     &TMapSelect::UnselectLayer,
                            &TMapSelect::SelectAllLayers, &TMapSelect::ClearAllLayers,
                            &TMapSelect::CheckLayer};
constexpr SELECTSET kSheets{&TSample::SheetSwitch,        &TMapSelect::SetSheetSwitch,
                            &TMapSelect::SelectSheet,     &TMapSelect::UnselectSheet,
                            &TMapSelect::SelectAllSheets, &TMapSelect::ClearAllSheets,
                            &TMapSelect::CheckSheet};
constexpr SELECTSET kKinds{&TSample::KindSwitch,        &TMapSelect::SetKindSwitch,
                           &TMapSelect::SelectKind,     &TMapSelect::UnselectKind,
                           &TMapSelect::SelectAllKinds, &TMapSelect::ClearAllKinds,
                           &TMapSelect::CheckKind};
constexpr SELECTSET kLocals{&TSample::LocalSwitch,        &TMapSelect::SetLocalSwitch,
                            &TMapSelect::SelectLocal,     &TMapSelect::UnselectLocal,
                            &TMapSelect::SelectAllLocals, &TMapSelect::ClearAllLocals,
                            &TMapSelect::CheckLocal};

// A non-zero flag with n of 0 or more adds item n and leaves the switch as it is. A negative n
// turns the switch off and selects every item. A flag of 0 turns the switch on, then drops item n,
// or all items when n is negative. For example, layer -1 with flag 1 selects all layers, and layer
// 5 with flag 0 filters out layer 5.
void SelectIn(const SELECTSET& set, HSELECT handle, LONG n, LONG flag) {
  TMapSelect* select = Select(handle);
  if (select == nullptr) return;
  if (flag != 0) {
    if (n >= 0) {
      (select->*set.Select)(n);
    } else {
      (select->*set.SetSwitch)(0);
      (select->*set.All)();
    }
    return;
  }
  (select->*set.SetSwitch)(1);
  if (n >= 0)
    (select->*set.Unselect)(n);
  else
    (select->*set.None)();
}

// With the switch off, every item passes and the answer is 1. With it on, a negative n answers 0
// and any other n is left to the set's check.
LONG CheckIn(const SELECTSET& set, HSELECT handle, LONG n) {
  TMapSelect* select = Select(handle);
  if (select == nullptr) return 0;
  if (select->*set.Switch == 0) return 1;
  if (n < 0) return 0;
  return (select->*set.Check)(n);
}

// Whether n names one of a context's measurement conditions.
bool HasMeasure(const TMapSelect* select, LONG n) {
  // Measurement conditions are numbered from 1 up to MeasureCount inclusive.
  return select != nullptr && n >= 1 && n <= select->MeasureCount();
}

}  // namespace

// ---------------------------------------------------------------------------
// Contexts

MAPAPI HSELECT WINAPI mapCreateMapSelectContext(HMAP hMap) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  TMap* map = doc != nullptr ? doc->GetMap(0) : nullptr;
  // The new context joins the select list of map 0 of the document; without such a map the answer
  // is 0.
  return map != nullptr ? HandleOf(slCreateSelect(&map->SelectList)) : 0;
} MC_DOOR_FAILS(0)

MAPAPI HSELECT WINAPI mapCreateSelectContext() MC_DOOR {
  // This context is made with no map and belongs to no map's list.
  return HandleOf(NewHostSelect(nullptr));
} MC_DOOR_FAILS(0)

MAPAPI HSELECT WINAPI mapCreateCopySelectContext(HSELECT source) MC_DOOR {
  TMapSelect* from = Select(source);
  // The source must have a map, because the copy is created in that map's select list before
  // SetSelect copies the conditions. A failed creation gives a null handle.
  if (from == nullptr || from->Map == nullptr) return 0;
  TMapSelect* select = slCreateSelect(&from->Map->SelectList);
  if (select != nullptr) select->SetSelect(from);
  return HandleOf(select);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCopySelectContext(HSELECT target, HSELECT source) MC_DOOR {
  TMapSelect* to = Select(target);
  TMapSelect* from = Select(source);
  if (to == nullptr || from == nullptr) return 0;
  // Both contexts must exist; SetSelect's own answer is not used, and 1 is returned whenever both
  // are present.
  to->SetSelect(from);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapClearSelectContext(HSELECT select) MC_DOOR {
  TMapSelect* context = Select(select);
  if (context == nullptr) return 0;
  // A cleared context is one on which SelectAll was called, and the answer is 1 whenever the
  // context exists.
  context->SelectAll();
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI void WINAPI mapDeleteSelectContext(HSELECT select) MC_DOOR {
  TMapSelect* context = Select(select);
  if (context == nullptr) return;
  // A context that took another map by a copy has left its list.
  if (context->Listed != nullptr)
    slDeleteSelect(context->Listed, context);
  else
    FreeHostSelect(context);
} MC_DOOR_FAILS()

// ---------------------------------------------------------------------------
// Sets

MAPAPI void WINAPI mapSelectLayer(HSELECT select, LONG layer, LONG flag) MC_DOOR {
  SelectIn(kLayers, select, layer, flag);
} MC_DOOR_FAILS()
MAPAPI void WINAPI mapSelectList(HSELECT select, LONG sheet, LONG flag) MC_DOOR {
  SelectIn(kSheets, select, sheet, flag);
} MC_DOOR_FAILS()
MAPAPI void WINAPI mapSelectObject(HSELECT select, LONG kind, LONG flag) MC_DOOR {
  SelectIn(kKinds, select, kind, flag);
} MC_DOOR_FAILS()
MAPAPI void WINAPI mapSelectLocal(HSELECT select, LONG local, LONG flag) MC_DOOR {
  SelectIn(kLocals, select, local, flag);
} MC_DOOR_FAILS()
MAPAPI LONG WINAPI mapCheckLayer(HSELECT select, LONG layer) MC_DOOR {
  return CheckIn(kLayers, select, layer);
} MC_DOOR_FAILS(0)
MAPAPI LONG WINAPI mapCheckList(HSELECT select, LONG sheet) MC_DOOR {
  return CheckIn(kSheets, select, sheet);
} MC_DOOR_FAILS(0)
MAPAPI LONG WINAPI mapCheckObject(HSELECT select, LONG kind) MC_DOOR {
  return CheckIn(kKinds, select, kind);
} MC_DOOR_FAILS(0)
MAPAPI LONG WINAPI mapCheckLocal(HSELECT select, LONG local) MC_DOOR {
  return CheckIn(kLocals, select, local);
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Keys

MAPAPI void WINAPI mapSelectKey(HSELECT select, LONG minimum, LONG maximum) MC_DOOR {
  TMapSelect* context = Select(select);
  if (context == nullptr) return;
  // The AND is all ones only when both bounds are -1. That pair turns the key filter off and
  // resets the range to 0 through 0x7FFFFFFF. Any other pair, such as 10 and 20, is stored as
  // given and turns the filter on.
  if ((DWORD(minimum) & DWORD(maximum)) != 0xFFFFFFFFu) {
    context->SetKeyMinimum(DWORD(minimum));
    context->SetKeyMaximum(DWORD(maximum));
    context->SetKeySwitch(1);
  } else {
    context->SetKeySwitch(0);
    context->SetKeyMinimum(0);
    context->SetKeyMaximum(0x7FFFFFFFu);
  }
} MC_DOOR_FAILS()

MAPAPI LONG WINAPI mapCheckKey(HSELECT select, LONG key) MC_DOOR {
  TMapSelect* context = Select(select);
  if (context == nullptr) return 0;
  // With the key filter off, every key passes. With it on, -1 is refused before CheckKey sees it.
  if (context->KeySwitch == 0) return 1;
  return key == -1 ? 0 : context->CheckKey(DWORD(key));
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMinKey(HSELECT select) MC_DOOR {
  TMapSelect* context = Select(select);
  // The stored DWORD bound is reinterpreted as LONG, so the reset maximum 0x7FFFFFFF comes back
  // positive.
  return context != nullptr ? LONG(context->GetKeyMinimum()) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetMaxKey(HSELECT select) MC_DOOR {
  TMapSelect* context = Select(select);
  return context != nullptr ? LONG(context->GetKeyMaximum()) : 0;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Semantic conditions

MAPAPI LONG WINAPI mapSelectSemanticAppend(HSELECT select, LONG condition, LONG code,
                                           const char* value) MC_DOOR {
  TMapSelect* context = Select(select);
  // The condition, the semantic code and the value text go to the context unchecked; its answer is
  // returned.
  return context != nullptr ? context->SemanticAppend(condition, code, value) : 0;
} MC_DOOR_FAILS(0)

MAPAPI void WINAPI mapSelectSemanticClear(HSELECT select) MC_DOOR {
  if (TMapSelect* context = Select(select)) context->SemanticClear();
} MC_DOOR_FAILS()

MAPAPI LONG WINAPI mapSelectSemanticCount(HSELECT select) MC_DOOR {
  TMapSelect* context = Select(select);
  return context != nullptr ? context->SemanticCount() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSelectSemanticCondition(HSELECT select, LONG n) MC_DOOR {
  TMapSelect* context = Select(select);
  return context != nullptr ? context->SemanticCondition(n) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSelectSemanticCode(HSELECT select, LONG n) MC_DOOR {
  TMapSelect* context = Select(select);
  return context != nullptr ? context->SemanticCode(n) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSelectSemanticLink(HSELECT select, LONG link) MC_DOOR {
  TMapSelect* context = Select(select);
  // This sets the link between semantic conditions; mapGetSelectSemanticLink reads it through the
  // overload without an argument.
  return context != nullptr ? context->SemanticLink(link) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSelectSemanticLink(HSELECT select) MC_DOOR {
  TMapSelect* context = Select(select);
  return context != nullptr ? context->SemanticLink() : 0;
} MC_DOOR_FAILS(0)

MAPAPI char* WINAPI mapSelectSemanticValue(HSELECT select, LONG n, char* buffer,
                                           LONG size) MC_DOOR {
  TMapSelect* context = Select(select);
  // The buffer and its size are passed on as given; without a context the answer is a null
  // pointer.
  return context != nullptr ? context->SemanticValue(n, buffer, size) : nullptr;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSelectSemanticDelete(HSELECT select, LONG n) MC_DOOR {
  TMapSelect* context = Select(select);
  return context != nullptr ? context->SemanticDelete(n) : 0;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Measurement conditions

MAPAPI LONG WINAPI mapSelectMeasureCount(HSELECT select) MC_DOOR {
  TMapSelect* context = Select(select);
  return context != nullptr ? context->MeasureCount() : 0;
} MC_DOOR_FAILS(0)

MAPAPI HSELECT WINAPI mapSelectMeasureClear(HSELECT select) MC_DOOR {
  TMapSelect* context = Select(select);
  // On success the same handle comes back, so calls can be chained.
  if (context == nullptr) return 0;
  context->MeasureClear();
  return select;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSelectMeasureAppend(HSELECT select, LONG kind, LONG comparison, double value,
                                          LONG second, double secondValue) MC_DOOR {
  TMapSelect* context = Select(select);
  // A map is required because its scale factor converts the values below.
  if (context == nullptr || context->Map == nullptr) return 0;
  // Only the four measure kinds are accepted; any other kind adds nothing.
  if (kind != MEASURE_LENGTH && kind != MEASURE_AREA && kind != MEASURE_PERIMETER &&
      kind != MEASURE_HEIGHT)
    return 0;
  MEASUREMENT condition{kind, 1, comparison, 0, value, 0.0};
  // Without a second comparison the condition holds one value; Range becomes 2 only in this
  // branch.
  if (second != 0) {
    // Only "between": at least the first value and at most the second.
    if (comparison != 6 || second != 3) return 0;
    condition.Range = 2;
    condition.Second = second;
    condition.SecondValue = secondValue;
  }
  // Plane metres to the map's units: lengths by the scale factor, areas by
  // its square; heights stay metres.
  const double s = context->Map->Factor;
  // The factor must be positive; the negated test also refuses NaN.
  if (!(s > 0.0)) return 0;
  // Example: with Factor 2, an area of 100 becomes 100 / 4 = 25, a length of 100 becomes 50, and a
  // height of 100 stays 100. A SecondValue of 0 stays 0.
  const double unit = kind == MEASURE_AREA ? s * s : kind == MEASURE_HEIGHT ? 1.0 : s;
  condition.FirstValue /= unit;
  condition.SecondValue /= unit;
  // Any non-zero answer from MeasureAdd becomes 1.
  return context->MeasureAdd(&condition) != 0 ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapIsSelectMeasureRange(HSELECT select, LONG n) MC_DOOR {
  TMapSelect* context = Select(select);
  return context != nullptr ? context->MeasureRange(n) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSelectMeasureLink(HSELECT select, LONG link) MC_DOOR {
  TMapSelect* context = Select(select);
  if (context == nullptr) return 0;
  // Only LINK_ANY and LINK_ALL are stored. Any other value is returned unchanged without touching
  // the context.
  return link == LINK_ANY || link == LINK_ALL ? context->MeasureLink(link) : link;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSelectMeasureLink(HSELECT select) MC_DOOR {
  TMapSelect* context = Select(select);
  // The link is read straight from the Measures flags field and not through MeasureLink.
  return context != nullptr ? LONG(context->Measures.Flags) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSelectMeasureCode(HSELECT select, LONG n) MC_DOOR {
  TMapSelect* context = Select(select);
  return context != nullptr ? context->MeasureKind(n) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSelectMeasureValue(HSELECT select, LONG n, double* first,
                                         double* second) MC_DOOR {
  TMapSelect* context = Select(select);
  // n must name an existing condition and first must be writable, or nothing is written and the
  // answer is 0.
  if (!HasMeasure(context, n) || first == nullptr) return 0;
  *first = context->MeasureValue(n, 1);
  // The answer is the number of values written: 1 for a single condition, or for a range when
  // second is null, and 2 when both are written.
  if (context->MeasureRange(n) != 2 || second == nullptr) return 1;
  *second = context->MeasureValue(n, 2);
  return 2;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSelectMeasureCondition(HSELECT select, LONG n, LONG* first,
                                             LONG* second) MC_DOOR {
  TMapSelect* context = Select(select);
  // This uses the same rules as mapSelectMeasureValue, but for the comparison codes of the
  // condition instead of its values.
  if (!HasMeasure(context, n) || first == nullptr) return 0;
  *first = context->MeasureCondition(n, 1);
  if (context->MeasureRange(n) != 2 || second == nullptr) return 1;
  *second = context->MeasureCondition(n, 2);
  return 2;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// The select record

MAPAPI LONG WINAPI mapGetSelectRecordSize(HSELECT select) MC_DOOR {
  TMapSelect* context = Select(select);
  return context != nullptr ? context->GetSelectRecordSize() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSelectRecord(HSELECT select, char* buffer, LONG length) MC_DOOR {
  TMapSelect* context = Select(select);
  // The buffer and its length go to the context unchecked here; its answer is returned.
  return context != nullptr ? context->GetSelectRecord(buffer, length) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPutSelectRecord(HSELECT select, const char* buffer, LONG length) MC_DOOR {
  TMapSelect* context = Select(select);
  // The record and its length are handed to the context, which applies them; without a context the
  // answer is 0.
  return context != nullptr ? context->PutSelectRecord(buffer, length) : 0;
} MC_DOOR_FAILS(0)
