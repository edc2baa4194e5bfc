// Classifiers for a host: each function finds the classifier of its handle
// and forwards to one operation of TMapRsc.
#include "api/rsc_api.h"
#include "api/site_api.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "classifier/maprsc.h"
#include "classifier/rscclass.h"
#include "common/door.h"
#include "common/liveset.h"
#include "common/maperr.h"
#include "common/messages.h"
#include "document/mapaccess.h"
#include "mapstore/map.h"
#include "platform/gdi/hostdc.h"
#include "records/drawedit.h"
#include "records/primitives.h"

namespace {

// Where a map keeps its classifier, from the start of the map: learnt when
// the first map classifier is handed out (0 until then, when no handle can
// name one).
std::atomic<uintptr_t> g_mapRscOffset{0};

// The classifier of a host's handle: one this interface opened, or the
// classifier of a live map that mapGetRscIdent handed out; null for
// anything else.
TMapRsc* RscOf(HRSC hRsc) {
  // A zero handle never names a classifier.
  if (hRsc == 0) return nullptr;
  const uintptr_t address = uintptr_t(hRsc);
  // A handle that NewHandle registered is the TMapRsc itself and is taken as is.
  if (liveIsRegistered(LIVE_CLASSIFIER, reinterpret_cast<const void*>(address)))
    return reinterpret_cast<TMapRsc*>(address);
  // Otherwise the handle is read as the address of a map's Rsc member and the learnt offset is
  // subtracted to find the TMap: with Rsc 64 bytes into TMap, a handle of 1064 names the map at
  // 1000.
  const uintptr_t offset = g_mapRscOffset.load(std::memory_order_relaxed);
  // An offset of 0 means mapGetRscIdent has not yet run, and an address below the offset cannot
  // belong to a map, so both give null before any subtraction.
  if (offset == 0 || address < offset) return nullptr;
  auto* map = reinterpret_cast<TMap*>(address - offset);
  // The derived map must still be registered as live, so the classifier handle of a closed map
  // resolves to null.
  return liveIsRegistered(LIVE_MAP, map) ? &map->Rsc : nullptr;
}

// A failure the door caught (common/door.h), kept by the handle's
// classifier, where mapGetRscError reads it.
void KeepCode(HRSC hRsc, int code) {
  // Nothing is kept when the handle resolves to no classifier.
  if (TMapRsc* rsc = RscOf(hRsc)) rsc->Error(code);
}

// The same, open.
TMapRsc* Loaded(HRSC hRsc) {
  TMapRsc* rsc = RscOf(hRsc);
  // Loaded also demands IsActive, so a classifier that is not open answers 0 or an empty name
  // through every function that calls Loaded.
  return rsc && rsc->IsActive() ? rsc : nullptr;
}

// The open classifier of a document's main map.
TMapRsc* MapRsc(HMAP hMap) {
  TMap* map = DocumentOf(hMap);
  // A null document or an inactive classifier gives null.
  return map && map->Rsc.IsActive() ? &map->Rsc : nullptr;
}

// Names the classifier lacks come back as RSC_EMPTY_STRING instead of null.
const char* Text(const char* text) { return text ? text : RSC_EMPTY_STRING; }

// A new classifier handle in page-allocated memory, or null.
TMapRsc* NewHandle() {
  TMapRsc* rsc = new TMapRsc;
  // A classifier that cannot be registered is deleted at once, so no handle is handed out that
  // RscOf would refuse.
  if (rsc && !liveRegister(LIVE_CLASSIFIER, rsc)) {
    delete rsc;
    return nullptr;
  }
  return rsc;
}

void FreeHandle(TMapRsc* rsc) {
  // Unregistering before deleting keeps RscOf from accepting the address once the memory is freed.
  liveUnregister(LIVE_CLASSIFIER, rsc);
  delete rsc;
}

// A classifier that could not be opened or created: its code reported with
// the file's name (the message while messages are on, the code to the host
// message window either way), as no handle is left to ask; the handle
// freed; 0.
HRSC Refuse(TMapRsc* rsc, const char* name, int fallback) {
  // The code chosen is MAPERR_MEMORY without a classifier, else the classifier's own error when
  // nonzero, else fallback: a failed OpenRsc with no error recorded reports MAPERR_DATA.
  const int code = rsc == nullptr ? MAPERR_MEMORY : rsc->Error() ? rsc->Error() : fallback;
  // The error is read before FreeHandle because the classifier is deleted there.
  if (rsc != nullptr) FreeHandle(rsc);
  ShowErrorMessage(code, name);
  return 0;
}

// The n-th kind (from 1, in incode order) of a layer, 0 when there is none.
int KindInLayer(TMapRsc* rsc, int layer, int n) {
  // n counts from 1, so 0 or a negative n finds nothing.
  if (n < 1) return 0;
  const int count = rsc->GetObjCount();
  // Kinds without a table entry are skipped; if incodes 2, 5 and 9 are the ones in layer 3, n = 2
  // returns 5. Each call walks the kinds from 1, so its cost grows with GetObjCount.
  for (int k = 1; k <= count; ++k)
    if (rsc->GetTabObj(k) && rsc->GetObjSegment(k) == layer && --n == 0) return k;
  return 0;
}

// The image record of a kind: the printer's when asked for and present,
// else the screen's; null without one.
const VIEPAR* ImageOf(TMapRsc* rsc, int n, int print) {
  // With print set, the printer record is tried first and the screen record serves when there is
  // none.
  const VIEPAR* rec = print ? rsc->GetTabPrn(n) : nullptr;
  if (rec == nullptr) rec = rsc->GetTabPar(n);
  // A record shorter than RSC_PAR_HEAD is refused, which keeps ParamLength from going negative.
  return rec && rec->Length >= DWORD(RSC_PAR_HEAD) ? rec : nullptr;
}

// The parameters start right after the record's RSC_PAR_HEAD-byte head, and ParamLength below is
// the record's Length less that head.
const char* ParamsOf(const VIEPAR* rec) { return reinterpret_cast<const char*>(rec) + RSC_PAR_HEAD; }
int ParamLength(const VIEPAR* rec) { return int(rec->Length) - RSC_PAR_HEAD; }

// The element set that `length` bytes at `params` hold, or null.
IMGDRAW* SetAt(const char* params, int length) {
  // Fewer than IMGDRAW_HEAD bytes cannot hold the set's head, so it is not read.
  if (length < IMGDRAW_HEAD) return nullptr;
  auto* draw = reinterpret_cast<IMGDRAW*>(const_cast<char*>(params));
  // The head must carry IMGDRAW_IDENT and a Length between the head's size and the bytes
  // available; a Length of 200 in a 120-byte area is refused.
  if (draw->Ident != IMGDRAW_IDENT || draw->Length < DWORD(IMGDRAW_HEAD) || draw->Length > DWORD(length))
    return nullptr;
  return draw;
}

// The set of a set image (function 147), or null.
IMGDRAW* SetOf(const VIEPAR* rec) {
  // Only PRIM_SET records are read as sets.
  return rec->Function == PRIM_SET ? SetAt(ParamsOf(rec), ParamLength(rec)) : nullptr;
}

// Element n of a kind's image: an element of its set, or the whole image
// as its only element (null head then).
struct ELEMENT {
  // A null Record means there is no such element.
  const VIEPAR* Record = nullptr;
  // A null Head with a Record set means the whole image stands as the element.
  const IMGELEMENT* Head = nullptr;
};

ELEMENT ElementOf(HRSC hRsc, LONG incode, LONG n, LONG print) {
  ELEMENT e;
  TMapRsc* rsc = RscOf(hRsc);
  const VIEPAR* rec = rsc ? ImageOf(rsc, incode, print) : nullptr;
  if (rec == nullptr) return e;
  // A non-set image is returned as its own element whatever n is, so any n reads the same record.
  if (rec->Function != PRIM_SET) {
    e.Record = rec;
    return e;
  }
  IMGDRAW* set = SetOf(rec);
  // DrawElementAddress finds element n within the set's declared Length; a malformed set or an n
  // it does not find leaves both fields null.
  const char* at = set ? DrawElementAddress(set, LONG(set->Length), n) : nullptr;
  if (at == nullptr) return e;
  e.Record = rec;
  e.Head = reinterpret_cast<const IMGELEMENT*>(at);
  return e;
}

// Semantic descriptions: the interface's short and longer forms.
RSCSEMANTICEX FromShort(const RSCSEMANTIC& s) {
  // The value-initialisation leaves every field that the short form lacks at zero.
  RSCSEMANTICEX ex{};
  ex.Code = s.Code;
  ex.Type = s.Type;
  ex.Reply = s.Reply;
  ex.Service = s.Service;
  std::memcpy(ex.Name, s.Name, sizeof ex.Name);
  std::memcpy(ex.Unit, s.Unit, sizeof ex.Unit);
  ex.Minimum = s.Minimum;
  ex.Default = s.Default;
  ex.Maximum = s.Maximum;
  return ex;
}

void ToShort(const RSCSEMANTICEX& ex, RSCSEMANTIC* s) {
  // Zeroing first clears padding and every field that is not copied below.
  std::memset(s, 0, sizeof *s);
  s->Code = ex.Code;
  s->Type = ex.Type;
  s->Reply = ex.Reply;
  s->Service = ex.Service;
  std::memcpy(s->Name, ex.Name, sizeof s->Name);
  std::memcpy(s->Unit, ex.Unit, sizeof s->Unit);
  s->Minimum = ex.Minimum;
  s->Default = ex.Default;
  s->Maximum = ex.Maximum;
}

// An image function a kind's record takes: an element of a drawing
// description, or a fill (136, 138) that a kind's record holds alone as a
// set holds it among its elements.
bool KindImageFunction(LONG function) {
  return TDrawEdit::IsElement(function) || PrimitiveIs(function, PRIMF_KIND_IMAGE);
}

}  // namespace

// --- Opening, creating, closing ---------------------------------------

MAPAPI HRSC WINAPI mapOpenRsc(const char* name) MC_DOOR {
  // A null name gives 0 with no message, unlike the failures below.
  if (name == nullptr) return 0;
  TMapRsc* rsc = NewHandle();
  // When NewHandle fails, Refuse gets null and reports MAPERR_MEMORY.
  if (rsc == nullptr) return Refuse(rsc, name, MAPERR_MEMORY);
  int opened = rsc->OpenRsc(name, 0);
  // A classifier of an older version opens once the converter made it
  // current.
  if (!opened && rsc->Error() == MAPERR_OLDVERSION) opened = rsc->CheckAndLoadOldVersion(name, -1);
  // When both the open and the conversion fail, the classifier's own error is reported if it has
  // one, else MAPERR_DATA.
  if (!opened) return Refuse(rsc, name, MAPERR_DATA);
  // The flag marks a classifier this interface opened; mapCloseRsc frees only handles that carry
  // it.
  rsc->ApiOpenFlag(1);
  return reinterpret_cast<HRSC>(rsc);
} MC_DOOR_FAILS(0)

MAPAPI HRSC WINAPI mapCreateRsc(const char* name, RSCCREATE* create, PALETTE256* palette) MC_DOOR {
  if (name == nullptr || create == nullptr) return 0;
  TMapRsc* rsc = NewHandle();
  if (rsc == nullptr) return Refuse(rsc, name, MAPERR_MEMORY);
  // The new classifier is saved at once; a failed create or save frees the handle and reports,
  // with MAPERR_CREATE when the classifier has no error of its own.
  if (!rsc->CreateRsc(name, create, palette, 1) || !rsc->Save(0))
    return Refuse(rsc, name, MAPERR_CREATE);
  rsc->ApiOpenFlag(1);
  return reinterpret_cast<HRSC>(rsc);
} MC_DOOR_FAILS(0)

MAPAPI HRSC WINAPI mapCreateKeyObjectRsc(const char* name, RSCCREATE* create,
                                         PALETTE256* palette) MC_DOOR {
  // Built on mapCreateRsc, so a failure there is already reported and yields 0, which RscOf turns
  // into null.
  const HRSC hRsc = mapCreateRsc(name, create, palette);
  TMapRsc* rsc = RscOf(hRsc);
  if (rsc != nullptr) {
    // The code type is set after creation and a second Save writes it; that Save's result does not
    // change the handle returned.
    rsc->SetRscObjectCodeType(1);
    rsc->Save(0);
  }
  return hRsc;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCloseRsc(HRSC hRsc) MC_DOOR {
  // Closing needs all three: the handle resolves, ApiOpenFlag is set, and the handle itself is a
  // registered classifier, which a map's classifier from mapGetRscIdent is not.
  TMapRsc* rsc = RscOf(hRsc);
  // A map's classifier belongs to the map.
  if (rsc == nullptr || !rsc->ApiOpenFlag() ||
      !liveIsRegistered(LIVE_CLASSIFIER, reinterpret_cast<const void*>(hRsc)))
    return 0;
  FreeHandle(rsc);
  return 1;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapCommitRsc(HRSC hRsc) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->Save(0) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapRevertRsc(HRSC hRsc) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->Revert() : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscError(HRSC hRsc) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  // A dead handle answers 0, the same as a classifier with no error.
  return rsc ? rsc->Error() : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscFileName(HRSC hRsc, char* buffer, LONG size) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  // The buffer's size is passed to GetRscName as given.
  return rsc && buffer ? rsc->GetRscName(buffer, size) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapGetRscName(HRSC hRsc) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  // The classifier's FileName is returned directly; a dead handle gets RSC_EMPTY_STRING.
  return rsc ? rsc->FileName : RSC_EMPTY_STRING;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscDescribe(HRSC hRsc, RSCCREATE* describe, PALETTE256* palette) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->GetRscDescribe(describe, palette) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscScaleCount(HRSC hRsc) MC_DOOR {
  // The count is the constant RSC_SCALE_COUNT for any resolved handle.
  return RscOf(hRsc) ? RSC_SCALE_COUNT : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscScaleItem(HRSC hRsc, LONG n) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  // Numbers run from 1 to RSC_SCALE_COUNT and are shifted to GetScaleItem's index from 0: n = 1
  // reads item 0.
  return rsc && n >= 1 && n <= RSC_SCALE_COUNT ? rsc->GetScaleItem(n - 1) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscLocalCount(HRSC hRsc) MC_DOOR {
  // These counts and names come from TMapRsc statics; the handle only has to resolve.
  return RscOf(hRsc) ? TMapRsc::GetLocalCount() : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscLocalNameSize(HRSC hRsc) MC_DOOR {
  return RscOf(hRsc) ? TMapRsc::GetLocalNameSize() : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapGetRscLocalName(HRSC hRsc, LONG local, LONG language) MC_DOOR {
  return RscOf(hRsc) ? Text(TMapRsc::GetLocalName(local, language)) : RSC_EMPTY_STRING;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

// --- The classifier of a document's main map ---------------------------

MAPAPI LONG WINAPI mapRscObjectCount(HMAP hMap) MC_DOOR {
  // The functions taking an HMAP reach the main map's classifier through MapRsc and need it open.
  TMapRsc* rsc = MapRsc(hMap);
  return rsc ? rsc->GetObjCount() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapRscObjectCountInLayer(HMAP hMap, LONG layer) MC_DOOR {
  TMapRsc* rsc = MapRsc(hMap);
  return rsc ? rsc->GetSegmentObjectCount(layer) : 0;
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapRscObjectNameInLayer(HMAP hMap, LONG layer, LONG n) MC_DOOR {
  TMapRsc* rsc = MapRsc(hMap);
  // The layer's n-th kind is found first, then its name; 0 from KindInLayer gives the empty
  // string.
  const int k = rsc ? KindInLayer(rsc, layer, n) : 0;
  return k ? rsc->GetObjName(k) : RSC_EMPTY_STRING;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapRscObjectCodeInLayer(HMAP hMap, LONG layer, LONG n) MC_DOOR {
  TMapRsc* rsc = MapRsc(hMap);
  return rsc ? KindInLayer(rsc, layer, n) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapRscObjectExcodeInLayer(HMAP hMap, LONG layer, LONG n) MC_DOOR {
  TMapRsc* rsc = MapRsc(hMap);
  const int k = rsc ? KindInLayer(rsc, layer, n) : 0;
  return k ? rsc->GetObjExcode(k) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapRscObjectLocalInLayer(HMAP hMap, LONG layer, LONG n) MC_DOOR {
  TMapRsc* rsc = MapRsc(hMap);
  const int k = rsc ? KindInLayer(rsc, layer, n) : 0;
  return k ? rsc->GetObjLocal(k) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapRscObjectCode(HMAP hMap, LONG excode, LONG local) MC_DOOR {
  TMapRsc* rsc = MapRsc(hMap);
  // The host's excode is reinterpreted as DWORD for the lookup.
  return rsc ? rsc->GetObjIncode(DWORD(excode), local) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapRscSemanticCount(HMAP hMap) MC_DOOR {
  TMapRsc* rsc = MapRsc(hMap);
  return rsc ? rsc->GetSemCount() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapRscSemanticCode(HMAP hMap, LONG n) MC_DOOR {
  TMapRsc* rsc = MapRsc(hMap);
  // n picks a semantic by its place in the classifier's order, and the result is its code.
  return rsc ? LONG(rsc->GetSemOrderExcode(n)) : 0;
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapRscSemanticName(HMAP hMap, LONG code) MC_DOOR {
  TMapRsc* rsc = MapRsc(hMap);
  return rsc ? Text(rsc->GetSemName(DWORD(code))) : RSC_EMPTY_STRING;
} MC_DOOR_FAILS(0)

MAPAPI HRSC WINAPI mapGetRscIdent(HMAP hMap, HSITE hSite) MC_DOOR {
  // SiteMapOf picks the map of hSite within the document; the map and its classifier must both be
  // active.
  TMap* map = SiteMapOf(DocumentOf(hMap), hSite);
  if (map == nullptr || !map->IsActive() || !map->Rsc.IsActive()) return 0;
  // The offset is that of the Rsc member within TMap, so every call stores the same number, which
  // RscOf then uses to find the map from a handle.
  g_mapRscOffset.store(uintptr_t(&map->Rsc) - uintptr_t(map), std::memory_order_relaxed);
  // The handle is the map's own member, so mapCloseRsc will not free it.
  return reinterpret_cast<HRSC>(&map->Rsc);
} MC_DOOR_FAILS(0)

// --- Layers ----------------------------------------------------------------

MAPAPI LONG WINAPI mapGetRscSegmentCount(HRSC hRsc) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  // GetSegCount is asked through RscOf, without Loaded's open check.
  return rsc ? rsc->GetSegCount() : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSegmentNameSize(HRSC hRsc) MC_DOOR {
  return Loaded(hRsc) ? TMapRsc::GetSegNameSize() : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapGetRscSegmentName(HRSC hRsc, LONG layer) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  return rsc ? Text(rsc->GetSegName(layer)) : RSC_EMPTY_STRING;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSegmentOrder(HRSC hRsc, LONG layer) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  return rsc ? rsc->GetSegOrder(layer) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSegmentObjectCount(HRSC hRsc, LONG layer) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  return rsc ? rsc->GetSegmentObjectCount(layer) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetSegmentByName(HRSC hRsc, const char* name) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  // GetElementbyName's second argument picks what is searched: 1 here, 2 for layer keys, 4 for
  // semantic short names, 6 for kind names.
  return rsc && name ? rsc->GetElementbyName(name, 1) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSegmentByKey(HRSC hRsc, const char* key) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc && key ? rsc->GetElementbyName(key, 2) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSegmentByShortName(HRSC hRsc, const char* name) MC_DOOR {
  // Both spellings of the short-name lookup are the key lookup.
  return mapGetRscSegmentByKey(hRsc, name);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSegmentbyShortName(HRSC hRsc, const char* name) MC_DOOR {
  return mapGetRscSegmentByKey(hRsc, name);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapGetRscSegmentShortName(HRSC hRsc, LONG layer) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? Text(rsc->GetSegShortName(layer)) : RSC_EMPTY_STRING;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapGetRscSegmentKey(HRSC hRsc, LONG layer) MC_DOOR {
  // A layer's key is its short name.
  return mapGetRscSegmentShortName(hRsc, layer);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapSetRscSegmentShortName(HRSC hRsc, LONG layer, const char* name) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc && name ? rsc->SetSegShortName(layer, name) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapSetRscSegmentKey(HRSC hRsc, LONG layer, const char* key) MC_DOOR {
  return mapSetRscSegmentShortName(hRsc, layer, key);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapSetRscSegmentName(HRSC hRsc, LONG layer, const char* name) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  return rsc && name ? rsc->SetSegName(layer, name) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapSetRscSegmentOrder(HRSC hRsc, LONG layer, LONG order) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  // order is cut to a char: 300 becomes 44.
  return rsc ? rsc->SetSegOrder(layer, char(order)) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapDeleteRscSegment(HRSC hRsc, LONG layer) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  return rsc ? rsc->DeleteSegment(layer) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapMoveRscSegmentObjects(HRSC hRsc, LONG from, LONG to) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  return rsc ? rsc->MoveSegmentObjects(from, to) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapAppendRscSegment(HRSC hRsc, RSCSEG* segment) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc && segment ? rsc->AppendSeg(segment) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSegment(HRSC hRsc, RSCSEGMENT* segment, LONG layer) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc && segment ? rsc->GetSegment(layer, segment) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSegmentSemanticCount(HRSC hRsc, LONG layer) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->GetSegSemCount(layer) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSegmentSemanticCode(HRSC hRsc, LONG layer, LONG n) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? LONG(rsc->GetSegSemCode(layer, n)) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapAppendRscSegmentSemantic(HRSC hRsc, LONG layer, LONG code) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->AppendSegSemCode(layer, DWORD(code)) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapDeleteRscSegmentSemantic(HRSC hRsc, LONG layer, LONG code) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->DeleteSegSemCode(layer, DWORD(code)) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapBuildRscSegmentSemantic(HRSC hRsc, LONG layer, LONG obligatoryOnly) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  // BuildSegmentSemantic's result is folded to 1 or 0.
  return rsc && rsc->BuildSegmentSemantic(layer, obligatoryOnly) ? 1 : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

// --- Object kinds -------------------------------------------------------

MAPAPI LONG WINAPI mapGetRscObjectCount(HRSC hRsc) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->GetObjCount() : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscObjectCountInLayer(HRSC hRsc, LONG layer) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  return rsc ? rsc->GetSegmentObjectCount(layer) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapGetRscObjectNameInLayer(HRSC hRsc, LONG layer, LONG n) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  const int k = rsc ? KindInLayer(rsc, layer, n) : 0;
  // As with the HMAP form, the kind is found by KindInLayer first, but this form needs the
  // classifier open through Loaded.
  return k ? rsc->GetObjName(k) : RSC_EMPTY_STRING;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscObjectExcodeInLayer(HRSC hRsc, LONG layer, LONG n) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  const int k = rsc ? KindInLayer(rsc, layer, n) : 0;
  return k ? rsc->GetObjExcode(k) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscObjectLocalInLayer(HRSC hRsc, LONG layer, LONG n) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  const int k = rsc ? KindInLayer(rsc, layer, n) : 0;
  return k ? rsc->GetObjLocal(k) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscObjectCodeInLayer(HRSC hRsc, LONG layer, LONG n) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  return rsc ? KindInLayer(rsc, layer, n) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscObjectCode(HRSC hRsc, LONG excode, LONG local) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  return rsc ? rsc->GetObjIncode(DWORD(excode), local) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscObjectsCount(HRSC hRsc, LONG excode, LONG local) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  // GetObjNumber counts the kinds with this excode and local; mapGetRscObjectCodeByNumber uses it
  // as its upper bound.
  return rsc ? rsc->GetObjNumber(DWORD(excode), local) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscObjectCodeByNumber(HRSC hRsc, LONG excode, LONG local, LONG n) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  // An n outside 1 to that count gives 0 before the walk.
  if (rsc == nullptr || n < 1 || n > rsc->GetObjNumber(DWORD(excode), local)) return 0;
  // GetNextObjIncode steps through the kinds with this excode, starting from 0 and ending when it
  // returns 0; those with another local are skipped. With incodes 4 (local 1), 7 (local 2) and 8
  // (local 1), n = 2 with local 1 returns 8.
  for (int k = rsc->GetNextObjIncode(DWORD(excode), 0); k; k = rsc->GetNextObjIncode(DWORD(excode), k))
    if (rsc->GetObjLocal(k) == local && --n == 0) return k;
  return 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscObjectNumber(HRSC hRsc, LONG incode) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->GetObjExtend(incode) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscObject(HRSC hRsc, LONG incode, RSCOBJECT* object) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc && object ? rsc->GetDescribeObj(incode, object) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapAppendRscObject(HRSC hRsc, RSCOBJECT* object) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  // The kind is appended with a default view through AppendObjectDefaultView.
  return rsc && object ? rsc->AppendObjectDefaultView(object) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapCopyRscObject(HRSC hRsc, LONG incode) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->CopyObject(int(incode)) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapUpdateRscObject(HRSC hRsc, LONG incode, RSCOBJECT* object) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc && object ? rsc->UpdateObject(incode, object) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapDeleteRscObject(HRSC hRsc, LONG incode) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->DeleteObject(incode) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapGetRscObjectName(HRSC hRsc, LONG incode) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  return rsc ? Text(rsc->GetObjName(incode)) : RSC_EMPTY_STRING;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapGetRscObjectKey(HRSC hRsc, LONG incode) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  return rsc ? Text(rsc->GetObjKey(incode)) : RSC_EMPTY_STRING;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscObjectIdent(HRSC hRsc, LONG incode) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  return rsc ? rsc->GetObjIdent(incode) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapSetRscObjectKey(HRSC hRsc, LONG incode, const char* key) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  // The kind must have a table entry; otherwise, or with a null key, the answer is
  // RSC_EMPTY_STRING.
  if (rsc == nullptr || key == nullptr || rsc->GetTabObj(incode) == nullptr) return RSC_EMPTY_STRING;
  // A key is one kind's only.
  const int holder = rsc->GetObjKeyIncode(key);
  // A key the kind holds already comes back unchanged without a write.
  if (holder == incode) return Text(rsc->GetObjKey(incode));
  // A key another kind holds is refused with the empty string.
  if (holder != 0) return RSC_EMPTY_STRING;
  // Otherwise the result is what SetObjKey returns, with null mapped to the empty string.
  return Text(rsc->SetObjKey(incode, key));
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscObjectIdentIncode(HRSC hRsc, LONG ident) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->GetObjIdentIncode(ident) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscObjectKeyIncode(HRSC hRsc, const char* key) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc && key ? rsc->GetObjKeyIncode(key) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscObjectCodeByName(HRSC hRsc, const char* name) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc && name ? rsc->GetElementbyName(name, 6) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscImageSemanticCount(HRSC hRsc, LONG incode) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->GetObjLimSemCount(incode) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscImageSemanticCode(HRSC hRsc, LONG incode, LONG n) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? LONG(rsc->GetObjLimSem(incode, n)) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscObjectRelate(HRSC hRsc, LONG incode, LONG code) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  // GetObjectRelate gives the related kind's ident, with null as its third argument, and that
  // ident is mapped back to an incode; 0 stays 0.
  const DWORD ident = rsc ? rsc->GetObjectRelate(incode, DWORD(code), nullptr) : 0;
  return ident ? rsc->GetObjIdentIncode(LONG(ident)) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscObjectRelateCount(HRSC hRsc, LONG incode) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->GetObjectRelateCount(incode) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscObjectRelateOrder(HRSC hRsc, LONG incode, LONG k,
                                              RSCRELATION* relation) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? LONG(rsc->GetObjectRelateOrder(incode, k, relation)) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

// --- Images of kinds --------------------------------------------------

MAPAPI LONG WINAPI mapGetRscObjectFunction(HRSC hRsc, LONG incode) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  // The screen functions use Loaded and print 0; the print functions below use RscOf and print 1,
  // falling back to the screen image.
  const VIEPAR* rec = rsc ? ImageOf(rsc, incode, 0) : nullptr;
  return rec ? rec->Function : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscObjectParametersSize(HRSC hRsc, LONG incode) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  const VIEPAR* rec = rsc ? ImageOf(rsc, incode, 0) : nullptr;
  // The size leaves out the RSC_PAR_HEAD-byte head.
  return rec ? ParamLength(rec) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapGetRscObjectParameters(HRSC hRsc, LONG incode) MC_DOOR {
  TMapRsc* rsc = Loaded(hRsc);
  const VIEPAR* rec = rsc ? ImageOf(rsc, incode, 0) : nullptr;
  return rec ? ParamsOf(rec) : nullptr;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscPrintObjectFunction(HRSC hRsc, LONG incode) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  const VIEPAR* rec = rsc ? ImageOf(rsc, incode, 1) : nullptr;
  return rec ? rec->Function : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscPrintObjectParametersSize(HRSC hRsc, LONG incode) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  const VIEPAR* rec = rsc ? ImageOf(rsc, incode, 1) : nullptr;
  return rec ? ParamLength(rec) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapGetRscPrintObjectParameters(HRSC hRsc, LONG incode) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  const VIEPAR* rec = rsc ? ImageOf(rsc, incode, 1) : nullptr;
  return rec ? ParamsOf(rec) : nullptr;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscPrimitiveCount(HRSC hRsc, LONG incode, LONG print) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  const VIEPAR* rec = rsc ? ImageOf(rsc, incode, print) : nullptr;
  if (rec == nullptr) return 0;
  // A lone image counts as one primitive; a set that fails SetOf's checks counts 0.
  if (rec->Function != PRIM_SET) return 1;
  const IMGDRAW* set = SetOf(rec);
  return set ? set->Count : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscPrimitiveFunction(HRSC hRsc, LONG incode, LONG n, LONG print) MC_DOOR {
  const ELEMENT e = ElementOf(hRsc, incode, n, print);
  if (e.Record == nullptr) return 0;
  // An element of a set reports its Image, a lone image its record's Function.
  return e.Head ? e.Head->Image : e.Record->Function;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscPrimitiveLength(HRSC hRsc, LONG incode, LONG n, LONG print) MC_DOOR {
  const ELEMENT e = ElementOf(hRsc, incode, n, print);
  if (e.Record == nullptr) return 0;
  // For a lone image this is the record's Length, which counts the RSC_PAR_HEAD bytes that
  // mapGetRscObjectParametersSize leaves out.
  return e.Head ? LONG(e.Head->Length) : LONG(e.Record->Length);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapGetRscPrimitiveParameters(HRSC hRsc, LONG incode, LONG n,
                                                       LONG print) MC_DOOR {
  const ELEMENT e = ElementOf(hRsc, incode, n, print);
  if (e.Record == nullptr) return nullptr;
  // An element's parameters follow its IMGELEMENT_HEAD-byte head; a lone image's follow the record
  // head.
  return e.Head ? reinterpret_cast<const char*>(e.Head) + IMGELEMENT_HEAD : ParamsOf(e.Record);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscImageSuitable(HRSC hRsc, LONG local, LONG function) MC_DOOR {
  return Loaded(hRsc) ? TMapRsc::GetImageSuitable(local, function) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapSetRscObjectImage(HRSC hRsc, LONG incode, LONG length, LONG function,
                                        const char* parameters) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  // The screen image may also be a library sign (PRIM_LIBRARY); any other function must be one
  // KindImageFunction accepts.
  if (rsc == nullptr || (function != PRIM_LIBRARY && !KindImageFunction(function))) return 0;
  return rsc->SetTabPar(incode, length, function, parameters) ? 1 : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapSetRscPrintObjectImage(HRSC hRsc, LONG incode, LONG length,
                                             LONG function, const char* parameters) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  // The printer image accepts only what KindImageFunction accepts, with no library case.
  if (rsc == nullptr || !KindImageFunction(function)) return 0;
  return rsc->SetTabPrn(incode, length, function, parameters) ? 1 : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapAppendRscObjectPrimitive(HRSC hRsc, LONG incode, LONG length,
                                               LONG primitive, const char* parameters,
                                               LONG print) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  // The kind must already have an image; with print set and no printer image, the screen image is
  // read.
  const VIEPAR* rec = rsc ? ImageOf(rsc, incode, print) : nullptr;
  if (rec == nullptr || parameters == nullptr) return 0;
  const int function = rec->Function;
  // Unless the image is a library sign, the new primitive must suit the kind's local.
  if (function != PRIM_LIBRARY && !TMapRsc::GetImageSuitable(rsc->GetObjLocal(incode), primitive))
    return 0;
  // The element's parameters lie within the caller's `length` bytes.
  const int need = TObjectDraw::ElementParmLength(primitive, parameters);
  // A need of 0 or less means ElementParmLength could not size the primitive; a need of 24 with a
  // length of 16 is refused.
  if (need <= 0 || need > length) return 0;

  // The image as a set: a set as it is, the set after a library sign's
  // 16-byte head, any other image as a set of its one element.
  enum { kLibraryHead = 16 };
  const char* params = ParamsOf(rec);
  const int size = ParamLength(rec);
  // edit collects the set that will be stored.
  TDrawEdit edit;
  if (function == PRIM_SET) {
    IMGDRAW* set = SetOf(rec);
    // A set image is loaded with its elements as they are.
    if (set == nullptr || !edit.Load(TObjectDraw(set))) return 0;
  } else if (function == PRIM_LIBRARY) {
    // A library image shorter than its head is refused.
    if (size < kLibraryHead) return 0;
    IMGDRAW* set = SetAt(params + kLibraryHead, size - kLibraryHead);
    // Without a valid set after the head, edit starts from nothing, so the result holds only the
    // new primitive.
    if (set ? !edit.Load(TObjectDraw(set)) : !edit.Clear()) return 0;
  } else if (function == PRIM_EMPTY || function == PRIM_NONE) {
    if (!edit.Clear()) return 0;  // draws nothing: no element of its own
  } else {
    // Any other function is loaded as the first element, and its own parameters must fit within
    // the image.
    const int own = TObjectDraw::ElementParmLength(function, params);
    if (own <= 0 || own > size || !edit.Load(function, params)) return 0;
  }
  // The new primitive goes last.
  if (!edit.AppendElement(primitive, parameters)) return 0;

  const char* set = reinterpret_cast<const char*>(edit.Record());
  const int setLength = edit.Length();
  const VIEPAR* stored = nullptr;
  // A library sign keeps its 16-byte head with the first 4 bytes rewritten to the new total: a
  // 40-byte set gives a 56-byte image whose first 4 bytes hold 56.
  if (function == PRIM_LIBRARY) {
    std::vector<char> image(size_t(kLibraryHead) + size_t(setLength));
    std::memcpy(image.data(), params, kLibraryHead);
    const DWORD total = DWORD(setLength) + kLibraryHead;
    std::memcpy(image.data(), &total, 4);
    std::memcpy(image.data() + kLibraryHead, set, size_t(setLength));
    // The result goes to the table print names, so with print set and no printer image the screen
    // image's content becomes the kind's printer image.
    stored = print ? rsc->SetTabPrn(incode, int(image.size()), PRIM_LIBRARY, image.data())
                   : rsc->SetTabPar(incode, int(image.size()), PRIM_LIBRARY, image.data());
  } else {
    // Any other image is stored as a set, so a lone element becomes a set of two.
    stored = print ? rsc->SetTabPrn(incode, setLength, PRIM_SET, set)
                   : rsc->SetTabPar(incode, setLength, PRIM_SET, set);
  }
  // The element count after the append, or 0 when the table refuses the record.
  return stored ? edit.Count() : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscImageSize(HRSC hRsc, LONG function, const char* parameters,
                                      const char* value, IMAGESIZE* size) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  if (rsc == nullptr || parameters == nullptr || size == nullptr) return 0;
  // The parameters' length by the rule of the function.
  const int length = TObjectDraw::ElementParmLength(function, parameters);
  // GetImageSize takes the derived length and the output before value, in its own argument order.
  return rsc->GetImageSize(function, parameters, length, size, value);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscMarkFrame(HRSC hRsc, LONG function, const char* parameters,
                                      double angle, IMAGEFRAME* frame) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->GetImageFrame(function, parameters, angle, frame) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

// --- Semantics ------------------------------------------------------------

MAPAPI LONG WINAPI mapAppendRscSemantic(HRSC hRsc, RSCSEMANTIC* semantic) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  if (rsc == nullptr || semantic == nullptr) return 0;
  // The short form is widened with zeros for the fields it lacks.
  const RSCSEMANTICEX ex = FromShort(*semantic);
  return LONG(rsc->AppendSemantic(&ex));
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapAppendRscSemanticEx(HRSC hRsc, RSCSEMANTICEX* semantic) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc && semantic ? LONG(rsc->AppendSemantic(static_cast<const RSCSEMANTICEX*>(semantic))) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapUpdateRscSemantic(HRSC hRsc, RSCSEMANTIC* semantic, LONG code,
                                        LONG drop) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  if (rsc == nullptr || semantic == nullptr) return 0;
  // The update works on a widened copy.
  RSCSEMANTICEX ex = FromShort(*semantic);
  // drop goes through to UpdateSemantic unchanged.
  return LONG(rsc->UpdateSemantic(DWORD(code), &ex, drop));
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapUpdateRscSemanticEx(HRSC hRsc, RSCSEMANTICEX* semantic, LONG code,
                                          LONG drop) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  if (rsc == nullptr || semantic == nullptr) return 0;
  RSCSEMANTICEX ex = *semantic;  // the caller's description stays as it was
  return LONG(rsc->UpdateSemantic(DWORD(code), &ex, drop));
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapDeleteRscSemantic(HRSC hRsc, LONG code) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->DeleteSemantic(DWORD(code)) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapRscSemanticDescribe(HRSC hRsc, RSCSEMANTIC* semantic, LONG code) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  if (rsc == nullptr || semantic == nullptr) return 0;
  RSCSEMANTICEX ex;
  // The narrowed description is written to the caller whatever found is.
  const int found = rsc->SemanticDescribeEx(&ex, DWORD(code), 0);
  ToShort(ex, semantic);
  return found;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSemantic(HRSC hRsc, RSCSEMANTIC* semantic, LONG code) MC_DOOR {
  return mapRscSemanticDescribe(hRsc, semantic, code);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSemanticEx(HRSC hRsc, RSCSEMANTICLONG* semantic, LONG code) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  if (rsc == nullptr || semantic == nullptr) return 0;
  RSCSEMANTICEX ex;
  const int found = rsc->SemanticDescribeEx(&ex, DWORD(code), 0);
  RSCSEMANTIC head;
  ToShort(ex, &head);
  // The static_assert pins RSCSEMANTICLONG's start to RSCSEMANTIC's size, so the short form is
  // copied as one block and the longer fields follow it.
  static_assert(sizeof head == offsetof(RSCSEMANTICLONG, Size));
  std::memcpy(semantic, &head, sizeof head);
  // Enable, Size, Decimal and ShortName come from the longer form only.
  semantic->Enable = ex.Enable;
  semantic->Size = ex.Size;
  semantic->Decimal = ex.Decimal;
  std::memcpy(semantic->ShortName, ex.ShortName, sizeof semantic->ShortName);
  return found;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSemanticExByCode(HRSC hRsc, RSCSEMANTICEX* semantic,
                                             LONG code) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc && semantic ? rsc->SemanticDescribeEx(semantic, DWORD(code), 0) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscApplySemantic(HRSC hRsc, LONG code, LONG* possible, LONG* must,
                                          LONG* limit) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  if (rsc == nullptr) return 0;
  APPLYSEMANTIC use;
  // Each output pointer is optional; those given are filled from use whatever GetSemInfo returned.
  const int result = rsc->GetSemInfo(DWORD(code), &use);
  if (possible) *possible = LONG(use.Possible);
  if (must) *must = LONG(use.Must);
  if (limit) *limit = LONG(use.Limit);
  return result;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapRscSemanticAmount(HRSC hRsc) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->GetSemCount() : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSemanticCount(HRSC hRsc) MC_DOOR {
  return mapRscSemanticAmount(hRsc);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapRscSemanticCodeByNumber(HRSC hRsc, LONG n) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? LONG(rsc->GetSemOrderExcode(n)) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSemanticCodeByNumber(HRSC hRsc, LONG n) MC_DOOR {
  // The Get-prefixed names here call the plain-named functions, so both answer alike.
  return mapRscSemanticCodeByNumber(hRsc, n);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapRscSemanticNameByNumber(HRSC hRsc, LONG n) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? Text(rsc->GetSemOrderName(n)) : RSC_EMPTY_STRING;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapGetRscSemanticNameByNumber(HRSC hRsc, LONG n) MC_DOOR {
  return mapRscSemanticNameByNumber(hRsc, n);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSemanticByShortName(HRSC hRsc, const char* name) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc && name ? rsc->GetElementbyName(name, 4) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSemanticByKey(HRSC hRsc, const char* key) MC_DOOR {
  return mapGetRscSemanticByShortName(hRsc, key);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapGetRscSemanticShortName(HRSC hRsc, LONG code) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? Text(rsc->GetSemShortName(DWORD(code))) : RSC_EMPTY_STRING;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapGetRscSemanticKey(HRSC hRsc, LONG code) MC_DOOR {
  return mapGetRscSemanticShortName(hRsc, code);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapSetRscSemanticShortName(HRSC hRsc, LONG code, const char* name) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc && name ? rsc->SetSemShortName(DWORD(code), name) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapSetRscSemanticKey(HRSC hRsc, LONG code, const char* key) MC_DOOR {
  return mapSetRscSemanticShortName(hRsc, code, key);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapRscSemanticTypeByCode(HRSC hRsc, LONG code) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->GetSemType(DWORD(code)) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSemanticTypeByCode(HRSC hRsc, LONG code) MC_DOOR {
  return mapRscSemanticTypeByCode(hRsc, code);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapSetRscSemanticDecimal(HRSC hRsc, LONG code, LONG size,
                                            LONG decimals) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  // size and decimals go to SetSemDecimal as given.
  return rsc ? rsc->SetSemDecimal(DWORD(code), size, decimals) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapRscSemanticClassificatorCount(HRSC hRsc, LONG code) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->GetClassificatorCount(DWORD(code)) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSemanticClassificatorCount(HRSC hRsc, LONG code) MC_DOOR {
  return mapRscSemanticClassificatorCount(hRsc, code);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapRscSemanticClassificatorName(HRSC hRsc, LONG code, LONG n) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? Text(rsc->GetClassificatorName(DWORD(code), n)) : RSC_EMPTY_STRING;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapGetRscSemanticClassificatorName(HRSC hRsc, LONG code, LONG n) MC_DOOR {
  return mapRscSemanticClassificatorName(hRsc, code, n);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapRscSemanticClassificatorCode(HRSC hRsc, LONG code, LONG n) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->GetClassificatorValue(DWORD(code), n) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSemanticClassificatorCode(HRSC hRsc, LONG code, LONG n) MC_DOOR {
  return mapRscSemanticClassificatorCode(hRsc, code, n);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapAppendRscClassificator(HRSC hRsc, LONG code, LONG value,
                                             const char* name) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  if (rsc == nullptr || name == nullptr || !rsc->AppendCls(DWORD(code), value, name)) return 0;
  // Success returns the value count after the append, not 1.
  return rsc->GetClassificatorCount(DWORD(code));
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapUpdateRscClassificatorName(HRSC hRsc, LONG code, LONG n,
                                                 const char* name) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc && name ? rsc->UpdateClassificatorName(DWORD(code), n, name) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSemanticObjectCount(HRSC hRsc, LONG incode, LONG use) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  if (rsc == nullptr) return 0;
  // use 1 asks the possible-only list, 2 the obligatory list, 3 the list of GetObjLimSemCount, and
  // 4 the first two together; any other value gives 0.
  switch (use) {
    case 1: return rsc->GetObjOnlyPosSemCount(incode);
    case 2: return rsc->GetObjMustSemCount(incode);
    case 3: return rsc->GetObjLimSemCount(incode);
    case 4: return rsc->GetObjMustSemCount(incode) + rsc->GetObjOnlyPosSemCount(incode);
    default: return 0;
  }
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSemanticObjectCode(HRSC hRsc, LONG incode, LONG i, LONG use) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  if (rsc == nullptr) return 0;
  switch (use) {
    case 1: return LONG(rsc->GetObjOnlyPosSem(incode, i));
    case 2: return LONG(rsc->GetObjMustSem(incode, i));
    case 3: return LONG(rsc->GetObjLimSem(incode, i));
    case 4: {
      // The obligatory codes first, then the possible ones.
      const int must = rsc->GetObjMustSemCount(incode);
      // With 3 obligatory codes, i = 2 gives the second obligatory code and i = 5 the second
      // possible one.
      return LONG(i <= must ? rsc->GetObjMustSem(incode, i) : rsc->GetObjOnlyPosSem(incode, i - must));
    }
    default: return 0;
  }
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscSemanticObjectUsed(HRSC hRsc, LONG incode, LONG code) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->GetObjCanSem(incode, DWORD(code)) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapAppendRscSemanticObject(HRSC hRsc, LONG incode, LONG code, LONG use) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  // The code is appended with use as given; mapEnableRscSemantic is the same call.
  return rsc ? rsc->AppendObjectSemantic(incode, DWORD(code), use, 0) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapEnableRscSemantic(HRSC hRsc, LONG incode, LONG code, LONG use) MC_DOOR {
  return mapAppendRscSemanticObject(hRsc, incode, code, use);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapUpdateRscSemanticObject(HRSC hRsc, LONG incode, LONG code, LONG use) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  if (rsc == nullptr) return 0;
  // By the kind's own list: a common semantic the kind does not list is
  // not used by it yet.
  switch (rsc->GetOnlyObjCanSem(incode, DWORD(code))) {
    // A code the kind's own list lacks (answer 0) is appended with the requested use.
    case 0: return rsc->AppendObjectSemantic(incode, DWORD(code), use, 0);
    // An answer of 3 from GetOnlyObjCanSem is refused.
    case 3: return 0;
    default: break;
  }
  // Otherwise use 1 makes the code possible and use 2 obligatory; any other use gives 0.
  if (use == 1) return rsc->SetTypePosSemantic(incode, DWORD(code), 0);
  if (use == 2) return rsc->SetTypeMustSemantic(incode, DWORD(code), 0);
  return 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapDeleteRscSemanticObject(HRSC hRsc, LONG incode, LONG code) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  if (rsc == nullptr) return 0;
  const int used = rsc->GetOnlyObjCanSem(incode, DWORD(code));
  // Only a code in the kind's own list can be removed; answers 0 and 3 give 0.
  if (used == 0 || used == 3) return 0;
  return rsc->DeletePosSemantic(incode, DWORD(code), 0);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

// --- Colours and fonts --------------------------------------------------

MAPAPI LONG WINAPI mapGetRscColorCount(HRSC hRsc) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->GetRscColorCount() : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetRscPaletteCount(HRSC hRsc) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->GetPaletteCount() : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI const char* WINAPI mapGetRscPaletteName(HRSC hRsc, LONG palette) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? Text(rsc->GetPaletteName(palette)) : RSC_EMPTY_STRING;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI COLORREF WINAPI mapGetRscColor(HRSC hRsc, LONG color, LONG palette) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  // palette and color both count from 1 and must lie within the classifier's counts; color 1 reads
  // colors[0]. A colour whose value is 0 looks like a failure to the host.
  if (rsc == nullptr || palette < 1 || palette > rsc->GetPaletteCount() || color < 1 ||
      color > rsc->GetRscColorCount())
    return 0;
  const DWORD* colors = rsc->GetPalette(palette);
  // A null palette from GetPalette also answers 0.
  return colors ? colors[color - 1] : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapSetRscColor(HRSC hRsc, COLORREF value, LONG color, LONG palette) MC_DOOR {
  // The host's order is value, colour, palette; SetPaletteColor takes palette, colour, value.
  TMapRsc* rsc = RscOf(hRsc);
  // Counted as a change, so that the next commit writes it.
  return rsc ? rsc->SetPaletteColor(palette, color, value) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetFontCount(HRSC hRsc) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->GetFontCount() : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetFontCode(HRSC hRsc, LONG n) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc ? rsc->GetFontcode(n) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapAppendFont(HRSC hRsc, RSCFONT* font) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc && font ? rsc->AppendFont(font) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapReplaceFont(HRSC hRsc, LONG n, RSCFONT* font) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc && font ? rsc->ReplaceFont(n, font) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetFont(HRSC hRsc, LONG n, RSCFONT* font) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  return rsc && font ? rsc->GetFont(n, font) : 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

MAPAPI LONG WINAPI mapGetFontByCode(HRSC hRsc, LONG code, RSCFONT* font) MC_DOOR {
  TMapRsc* rsc = RscOf(hRsc);
  if (rsc == nullptr || font == nullptr) return 0;
  const int count = rsc->GetFontCount();
  // The first font whose code matches decides: its position n comes back when GetFont fills font,
  // else 0, without trying later fonts.
  for (int n = 1; n <= count; ++n)
    if (rsc->GetFontcode(n) == code) return rsc->GetFont(n, font) ? n : 0;
  return 0;
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)

// --- Legend samples of a caller's classifier --------------------------------

MAPAPI LONG WINAPI mapPaintExampleRscObject(HMAP hMap, HRSC hRsc, HDC hdc, RECT* rect,
                                            LONG incode) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  TMapRsc* rsc = RscOf(hRsc);
  // The sample is drawn from the given classifier, which need not be the map's own, and rect is
  // passed by value.
  if (doc == nullptr || rsc == nullptr || rect == nullptr || !plat::IsDeviceContext(hdc))
    return 0;
  return doc->PaintExampleObject(hdc, *rect, incode, rsc, 0, nullptr);
} MC_DOOR_FAILS_KEEP(KeepCode(hRsc, doorCode), 0)
