// Editing of object kinds: appending, deleting, single fields and the
// exchange of two kinds' numbers.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "classifier/maprsc.h"
#include "common/door.h"
#include "common/maperr.h"
#include "platform/memory.h"

namespace {

// Key letters of the local types.
char KeyLetter(int local) { return local >= 0 && local <= 5 ? "LSPTVC"[local] : 'X'; }

// 60005 for a closed classifier.
bool Loaded(TMapRsc* rsc) {
  // Callers stop on false and return 0 or nullptr; the error code is set here and the classifier
  // is left as it was.
  if (rsc->IsActive()) return true;
  rsc->ErrorCode = MAPERR_DATA;
  return false;
}

// A text into a 32-byte field: cleared, at most 31 characters.
void StoreName(char (&field)[32], const char* text) {
  // Clearing the whole field first drops the tail of a longer earlier text, so the 32nd byte
  // always stays 0.
  memset(field, 0, sizeof field);
  memcpy(field, text, strnlen(text, 31));
}

// Image functions that suit each local type besides a set of primitives.
const WORD kLineImages[] = {128, 129, 148, 149, 146, 157};
const WORD kSquareImages[] = {128, 129, 148, 135, 136, 144, 146, 154, 155};
const WORD kPointImages[] = {143, 149, 151};
const WORD kTitleImages[] = {142};
const WORD kVectorImages[] = {128, 129, 148, 149, 146, 151};
const WORD kMixedImages[] = {150};

}  // namespace

// Returns the first of the 15 entries of the active scale table (the second table when
// Head.ScaleTable is 1) whose value is at least d. It returns 15 when none is, and 0 for d == 0.
// For example, if entry 3 is the first not below d, the result is 3.
int TMapRsc::ScaleIndex(DWORD d) const {
  if (d == 0) return 0;
  const int table = Head.ScaleTable == 1 ? 1 : 0;
  for (int i = 0; i < 15; i++)
    if (DWORD(GetTableScaleItem(table, i)) >= d) return i;
  return 15;
}

int TMapRsc::GetImageSuitable(int local, int function) {
  if (local < 0 || local > 5) return 0;
  // IMG_DRAW is accepted before any list is searched, so it never appears in the lists above.
  if (function == IMG_DRAW) return 1;  // a set of primitives suits every type
  struct LIST {
    const WORD* Codes;
    size_t Count;
  };
  static const LIST lists[6] = {
      {kLineImages, std::size(kLineImages)},     {kSquareImages, std::size(kSquareImages)},
      {kPointImages, std::size(kPointImages)},   {kTitleImages, std::size(kTitleImages)},
      {kVectorImages, std::size(kVectorImages)}, {kMixedImages, std::size(kMixedImages)},
  };
  // local is already known to be 0..5 here, so it indexes the six lists directly.
  const LIST& list = lists[local];
  for (size_t i = 0; i < list.Count; i++)
    if (list.Codes[i] == function) return 1;
  return 0;
}

bool TMapRsc::ReserveObjectIndex() {
  const DWORD count = Head.Tables[RSC_OBJ].Count;
  // The index holds entries 0..count, so it is reallocated when count + 1 reaches its size or the
  // spare is used up. For example, count 150 and size 151 give a new size of 251 and a spare of
  // 100, which drops to 99 on return.
  if (ObjSpare == 0 || count + 1 >= ObjIndexSize) {
    DWORD size = count + RSC_INDEX_SPARE + 1;
    auto* index = (RSCOBJINDEX*)plat::AllocPages(sizeof(RSCOBJINDEX) * size);
    if (!index) return false;
    // Entry 0 is copied too, so entries keep their numbers after the move. Any reference into the
    // old ObjIndex is stale after this call.
    memcpy(index, ObjIndex, sizeof(RSCOBJINDEX) * (count + 1));
    plat::FreePages(ObjIndex);
    ObjIndex = index;
    ObjIndexSize = size;
    ObjSpare = RSC_INDEX_SPARE;
  }
  ObjSpare--;
  return true;
}

int TMapRsc::StoreDirect(int n, int d) {
  // d is first forced into 0..4 and then narrowed per local type. A line keeps 1 or 3, else 0. A
  // square keeps 4, else 2. A title or mixed kind always gets 1. A vector keeps 1, else 0. Any
  // other type gets 0. For example, a square asked for 3 gets 2. The returned value is the one
  // stored.
  if (d > 4 || d < 0) d = 0;
  switch (ObjIndex[n].Local) {
    case LOCAL_LINE:
      if (d != 1 && d != 3) d = 0;
      break;
    case LOCAL_SQUARE:
      if (d != 4) d = 2;
      break;
    case LOCAL_TITLE:
    case LOCAL_MIXED:
      d = 1;
      break;
    case LOCAL_VECTOR:
      if (d != 1) d = 0;
      break;
    default:
      d = 0;
      break;
  }
  ObjIndex[n].Obj->Direct = BYTE(d);
  return d;
}

int TMapRsc::SetObjDirect(int n, int d) {
  if (!IsActive()) {
    ErrorCode = MAPERR_DATA;
    return 0;
  }
  if (!ValidObject(n)) return 0;
  ErrorCode = 0;
  Modify++;
  return StoreDirect(n, d);
}

LONG TMapRsc::SetObjExcode(int n, LONG code) {
  if (!IsActive()) {
    ErrorCode = MAPERR_DATA;
    return 0;
  }
  if (!ValidObject(n)) return 0;
  ErrorCode = 0;
  // The code is written both to the index entry and to the record, so searches by index and saving
  // agree.
  ObjIndex[n].Excode = DWORD(code);
  ObjIndex[n].Obj->Excode = DWORD(code);
  Head.Style++;
  Modify++;
  return code;
}

int TMapRsc::SetObjExtloc(int n, int value) {
  if (!IsActive()) {
    ErrorCode = MAPERR_DATA;
    return 0;
  }
  if (!ValidObject(n)) return 0;
  ErrorCode = 0;
  ObjIndex[n].Extloc = BYTE(value);
  ObjIndex[n].Obj->Extloc = BYTE(value);
  Modify++;
  // The result matches what was stored: the value 300 is kept as BYTE 44 and 44 is returned.
  return value & 0xFF;
}

int TMapRsc::AppendObject(RSCOBJ* desc, int check) MC_DOOR {
  if (!IsActive()) {
    ErrorCode = MAPERR_DATA;
    return 0;
  }
  if (!desc) return 0;
  // With check set, a code already used by this local type refuses the append before any memory is
  // reserved.
  if (check && !CheckObjectCode(desc->Excode, desc->Local)) return 0;
  if (!ReserveObjectIndex()) {
    ErrorCode = MAPERR_MEMORY;
    return 0;
  }
  const int n = int(Head.Tables[RSC_OBJ].Count) + 1;
  auto* obj = (TABOBJ*)rscGetMemoryBlock(this, RSC_OBJ_MINSIZE);
  if (!obj) {
    // Gives back the index slot taken by ReserveObjectIndex, so a failed append leaves the spare
    // count unchanged.
    ObjSpare++;
    ErrorCode = MAPERR_MEMORY;
    return 0;
  }
  RSCOBJINDEX& e = ObjIndex[n];
  e = RSCOBJINDEX{};
  e.Obj = obj;
  e.Excode = desc->Excode;
  e.Segment = desc->Segment;
  e.Local = BYTE(desc->Local);
  obj->Length = RSC_OBJ_MINSIZE;
  // A new kind's number is one past the current count, and Incode records that number in the
  // record itself.
  obj->Incode = DWORD(n);
  obj->Excode = desc->Excode;
  obj->Segment = BYTE(desc->Segment);
  obj->Local = BYTE(desc->Local);
  obj->ScaleFlag = BYTE(desc->Scale);
  obj->Top = BYTE(desc->Top);
  obj->Bot = BYTE(desc->Bot);
  memcpy(obj->Name, desc->Name, strnlen(desc->Name, 31));
  StoreDirect(n, 0);

  obj->Ident = DWORD(MaxKey() + 1);
  SetMaxKey();

  // A unique key: the local type's letter and the excode, with a number
  // added when another kind has that key already.
  char key[32];
  // The base key is the type letter followed by the excode as 10 zero-padded digits; local 0 with
  // excode 42 gives L0000000042. While a lookup finds that name, the numbers 1, 2, ... are
  // appended, as in L00000000421.
  snprintf(key, sizeof key, "%c%010u", KeyLetter(desc->Local), desc->Excode);
  char candidate[48];
  snprintf(candidate, sizeof candidate, "%s", key);
  for (unsigned k = 1; GetElementbyName(candidate, 5) != 0; k++) {
    char suffix[16];
    snprintf(suffix, sizeof suffix, "%u", k);
    if (strlen(key) + strlen(suffix) >= 31)
      snprintf(candidate, sizeof candidate, "%.11s%s", key, suffix);
    else
      snprintf(candidate, sizeof candidate, "%s%s", key, suffix);
  }
  memcpy(obj->Key, candidate, strnlen(candidate, 31));

  Modify++;
  Head.Style++;
  // The count is raised only at the end, so every lookup above still sees the old count.
  Head.Tables[RSC_OBJ].Count = DWORD(n);
  Head.Tables[RSC_OBJ].Length += RSC_OBJ_MINSIZE;
  ErrorCode = 0;
  return n;
} MC_DOOR_FAILS_KEEP(Error(doorCode), 0)

int TMapRsc::CreateDefaultView(int n) {
  if (!IsActive()) {
    ErrorCode = MAPERR_DATA;
    return 0;
  }
  if (!ValidObject(n)) return 0;
  char params[160];
  int function = 0;
  // DefaultImage fills params for the kind's local type and reports the image function; a length
  // of 0 or less means no default view is stored.
  int length = DefaultImage(ObjIndex[n].Local, params, &function);
  if (length <= 0) return 0;
  return SetTabPar(n, length, function, params) ? 1 : 0;
}

int TMapRsc::DeleteObject(int n) {
  if (!IsActive()) {
    ErrorCode = MAPERR_DATA;
    return 0;
  }
  // Kinds numbered below 16 and series members are never deleted. A deleted kind keeps its number
  // and record: it is flagged, its excode becomes 0 and its key a single space.
  if (n < 16 || !ValidObject(n) || ObjIndex[n].Series != 0) return 0;
  RSCOBJINDEX& e = ObjIndex[n];
  e.Flags = RSCINDEX_DELETED;
  SetObjExcode(n, 0);
  memset(e.Obj->Key, 0, sizeof e.Obj->Key);
  e.Obj->Key[0] = ' ';
  DeleteDefObject(n);
  // Only title and mixed kinds have relation texts, found through the ident.
  if (e.Local == LOCAL_TITLE || e.Local == LOCAL_MIXED) DeleteObjectRelationText(e.Obj->Ident);
  Modify++;
  Head.Style++;
  ErrorCode = 0;
  return n;
}

int TMapRsc::ExchangeObjectNumber(int n, int to) {
  if (!IsActive()) {
    ErrorCode = MAPERR_DATA;
    return 0;
  }
  const int count = int(Head.Tables[RSC_OBJ].Count);
  // n must be a valid kind, but to need only lie in 1..count.
  if (!ValidObject(n) || to < 1 || to > count) return 0;
  ErrorCode = 0;
  if (n == to) return to;
  RSCOBJINDEX swap = ObjIndex[n];
  ObjIndex[n] = ObjIndex[to];
  ObjIndex[to] = swap;
  // After the swap, each record's own number (Incode, and Number in its screen and printer images)
  // is rewritten to the position it now holds.
  for (int k : {n, to}) {
    RSCOBJINDEX& e = ObjIndex[k];
    if (e.Obj) e.Obj->Incode = DWORD(k);
    if (e.Par) e.Par->Number = WORD(k);
    if (e.Prn) e.Prn->Number = WORD(k);
  }
  // Object-specific defaults follow their kinds.
  TABSEM* sem = rscSemTable(this);
  for (DWORD i = 0; sem && i < Head.Tables[RSC_SEM].Count; i++) {
    auto* def = (TABDEF*)rscRefAddress(this, sem[i].Def);
    for (DWORD j = 0; def && j < sem[i].DefCount; j++) {
      // Every object-specific default of each semantic is retargeted, so references to n and to
      // are exchanged in one pass.
      if (def[j].Object == DWORD(n))
        def[j].Object = DWORD(to);
      else if (def[j].Object == DWORD(to))
        def[j].Object = DWORD(n);
    }
  }
  Modify++;
  Head.Style++;
  return to;
}

int TMapRsc::AppendObjectDefaultView(const RSCOBJECT* desc) {
  if (!Loaded(this)) return 0;
  ErrorCode = 0;
  if (!desc || desc->Length != sizeof(RSCOBJECT)) {
    ErrorCode = RSCERR_PARM;
    return 0;
  }
  // A local type past 5 is treated as a line rather than refused.
  const int local = desc->Local > 5 ? LOCAL_LINE : int(desc->Local);
  if (!CheckObjectCode(desc->Excode, local)) {
    ErrorCode = RSCERR_EXIST;
    return 0;
  }
  // Layers are numbered 0..count-1: a number past them names no layer.
  RSCOBJ obj{};
  obj.Excode = desc->Excode;
  obj.Local = WORD(local);
  obj.Segment = desc->Segment >= Head.Tables[RSC_SEG].Count ? 0 : WORD(desc->Segment);
  obj.Scale = desc->Scale ? 1 : 0;
  obj.Bot = WORD(ScaleIndex(desc->Bot));
  // Top counts from the other end of the scale table: a Top scale whose index is 4 is stored as
  // 11. A zero Top means no upper limit and is stored as 0.
  obj.Top = desc->Top ? WORD(15 - ScaleIndex(desc->Top)) : 0;
  memcpy(obj.Name, desc->Name, strnlen(desc->Name, 31));
  const int n = AppendObject(&obj, 0);
  if (!n) {
    // A memory failure keeps its own code; any other failure of AppendObject is reported as
    // RSCERR_APPEND.
    if (ErrorCode != MAPERR_MEMORY) ErrorCode = RSCERR_APPEND;
    return 0;
  }
  // By this point the kind has already been appended, so a 0 result here leaves the new kind in
  // the classifier without a default view.
  if (CreateDefaultView(n) <= 0) return 0;
  return n;
}

int TMapRsc::UpdateObjExcode(int n, LONG code) {
  if (!Loaded(this)) return 0;
  if (!ValidObject(n)) return 0;
  SetObjExcode(n, code);
  // The kind's semantics record carries the excode too, so it is updated along with the index and
  // the record.
  if (TABPOS* pos = ObjIndex[n].Pos) pos->Excode = DWORD(code);
  return n;
}

int TMapRsc::SetObjLocal(int n, int local) {
  if (!Loaded(this)) return 0;
  if (!ValidObject(n) || local < 0 || local > 5) return 0;
  ObjIndex[n].Local = BYTE(local);
  ObjIndex[n].Obj->Local = BYTE(local);
  // Text fonts depend on the local type, so they are bound again after the change.
  BindTextFonts(n);
  Head.Style++;
  Modify++;
  ErrorCode = 0;
  return local;
}

int TMapRsc::SetObjScale(int n, int flag) {
  if (!Loaded(this)) return 0;
  if (!ValidObject(n) || (flag != 0 && flag != 1)) return 0;
  ObjIndex[n].Obj->ScaleFlag = BYTE(flag);
  Modify++;
  ErrorCode = 0;
  return flag;
}

int TMapRsc::SetObjTop(int n, int value) {
  if (!Loaded(this)) return 0;
  if (!ValidObject(n)) return 0;
  // Out-of-range values are clamped, not refused: 20 is stored as 15 and -3 as 0.
  value = value < 0 ? 0 : value > 15 ? 15 : value;
  ObjIndex[n].Obj->Top = BYTE(value);
  Modify++;
  ErrorCode = 0;
  return value;
}

int TMapRsc::SetObjBot(int n, int value) {
  if (!Loaded(this)) return 0;
  if (!ValidObject(n)) return 0;
  // Clamped like Top, to 0..15.
  value = value < 0 ? 0 : value > 15 ? 15 : value;
  ObjIndex[n].Obj->Bot = BYTE(value);
  Modify++;
  ErrorCode = 0;
  return value;
}

const char* TMapRsc::SetObjName(int n, const char* name) {
  if (!Loaded(this)) return nullptr;
  if (!ValidObject(n) || !name) return nullptr;
  // The returned pointer addresses the stored field, which holds at most 31 characters.
  StoreName(ObjIndex[n].Obj->Name, name);
  Modify++;
  ErrorCode = 0;
  return ObjIndex[n].Obj->Name;
}

const char* TMapRsc::SetObjKey(int n, const char* key) {
  if (!Loaded(this)) return nullptr;
  if (!ValidObject(n) || !key) return nullptr;
  StoreName(ObjIndex[n].Obj->Key, key);
  Modify++;
  ErrorCode = 0;
  return ObjIndex[n].Obj->Key;
}

int TMapRsc::UpdateObject(int n, const RSCOBJECT* desc) MC_DOOR {
  if (!Loaded(this)) return 0;
  ErrorCode = 0;
  // A local type outside 0..5 is refused before anything changes.
  if (!ValidObject(n) || !desc || desc->Length != sizeof(RSCOBJECT) || desc->Local > 5) {
    ErrorCode = RSCERR_PARM;
    return 0;
  }
  RSCOBJINDEX* e = &ObjIndex[n];
  TABOBJ* obj = e->Obj;
  // A kind outside any series may change its code and local type, but only to a pair that no other
  // kind uses. Its layer is then set in every case.
  if (obj->Series == 0) {
    if (desc->Excode != obj->Excode || desc->Local != obj->Local) {
      if (!CheckObjectCode(desc->Excode, int(desc->Local))) {
        ErrorCode = RSCERR_EXIST;
        return 0;
      }
      if (!UpdateObjExcode(n, LONG(desc->Excode))) {
        ErrorCode = RSCERR_PARM;
        return 0;
      }
      SetObjLocal(n, int(desc->Local));
    }
    SetObjSegment(n, int(desc->Segment));
  } else if (desc->Excode != obj->Excode && desc->Local != obj->Local && desc->Segment != obj->Segment) {
    // A series member keeps the code, local type and layer of its series.
    ErrorCode = RSCERR_PARM;
    return 0;
  }
  StoreName(obj->Name, desc->Name);
  obj->ScaleFlag = desc->Scale ? 1 : 0;
  obj->Bot = BYTE(ScaleIndex(desc->Bot));
  obj->Top = desc->Top ? BYTE(15 - ScaleIndex(desc->Top)) : 0;
  // e->Local is already the new type here. If the current image function does not suit it, the
  // printer image is dropped and a default screen view is built.
  if (!GetImageSuitable(e->Local, e->Function)) {
    e->Prn = nullptr;
    CreateDefaultView(n);
  }
  Modify++;
  ErrorCode = 0;
  return n;
} MC_DOOR_FAILS_KEEP(Error(doorCode), 0)

int TMapRsc::CopyObject(int n) {
  // The copy gets the service excode and is appended without a code check, so it does not clash
  // with the source's code.
  if (!Loaded(this)) return 0;
  if (!ValidObject(n)) return 0;
  const TABOBJ* source = ObjIndex[n].Obj;
  RSCOBJ desc{};
  desc.Excode = RSC_SERVICE_EXCODE;
  desc.Local = ObjIndex[n].Local;
  desc.Segment = ObjIndex[n].Segment;
  desc.Scale = source->ScaleFlag;
  desc.Bot = source->Bot;
  desc.Top = source->Top;
  memcpy(desc.Name, source->Name, strnlen(source->Name, 31));
  const int m = AppendObject(&desc, 0);
  if (!m) return 0;
  // Appending may have moved the index.
  RSCOBJINDEX& from = ObjIndex[n];
  RSCOBJINDEX& to = ObjIndex[m];
  to.Flags = 0;
  to.Series = 0;
  to.Obj->Series = 0;
  to.Obj->Direct = source->Direct;
  if (!from.Par || !SetTabPar(m, from.Par)) {
    to.Par = nullptr;
    to.Function = 0;
  }
  if (!from.Prn || !SetTabPrn(m, from.Prn)) to.Prn = nullptr;
  // The length of a semantics record is its head plus 4 bytes per code: Must 2 and Pos 3 give
  // RSC_POS_HEAD + 20. If the block is not granted, the copy is left without semantics.
  const DWORD codes = from.Pos ? DWORD(from.Pos->Must) + from.Pos->Pos : 0;
  if (codes) {
    const DWORD length = RSC_POS_HEAD + 4 * codes;
    if (auto* pos = (TABPOS*)rscGetMemoryBlock(this, LONG(length))) {
      memcpy(pos, from.Pos, length);
      pos->Length = length;
      pos->Excode = RSC_SERVICE_EXCODE;
      to.Pos = pos;
    }
  }
  Modify++;
  ErrorCode = 0;
  return m;
}

int TMapRsc::CopyObject(int to, int from) {
  if (!Loaded(this)) return 0;
  if (!ValidObject(to) || !ValidObject(from) || to == from) return 0;
  RSCOBJINDEX& t = ObjIndex[to];
  const RSCOBJINDEX& f = ObjIndex[from];
  // A source with excode 0 (an empty or deleted kind) and a target in a series are refused.
  if (f.Excode == 0 || t.Series != 0 || t.Obj->Series != 0) return 0;

  // What can fail comes first. A record shorter than the 112 bytes copied
  // (a damaged file may hold one) is replaced by a pool record.
  TABOBJ* record = t.Obj;
  const DWORD oldLength = record->Length;
  if (oldLength < DWORD(RSC_OBJ_MINSIZE)) {
    record = (TABOBJ*)rscGetMemoryBlock(this, RSC_OBJ_MINSIZE);
    if (!record) {
      ErrorCode = MAPERR_MEMORY;
      return 0;
    }
  }
  const DWORD codes = f.Pos ? DWORD(f.Pos->Must) + f.Pos->Pos : 0;
  TABPOS* pos = nullptr;
  if (codes) {
    const DWORD length = RSC_POS_HEAD + 4 * codes;
    pos = (TABPOS*)rscGetMemoryBlock(this, LONG(length));
    if (pos) {
      memcpy(pos, f.Pos, length);
      pos->Length = length;
      pos->Excode = RSC_SERVICE_EXCODE;
    }
  }

  // The target's object-specific defaults are removed before its record is overwritten.
  DeleteDefObject(to);
  // The target keeps its own key and ident: both name one kind only (the
  // relations of other kinds and the key tables of maps point at them).
  const DWORD ident = t.Obj->Ident;
  char key[32];
  memcpy(key, t.Obj->Key, sizeof key);
  VIEPAR* ownPar = t.Par;

  t = f;
  t.Obj = record;
  // A source shorter than 112 bytes is copied as far as it goes and the rest is zeroed, so the
  // target always holds a full 112-byte record.
  const DWORD have = f.Obj->Length < DWORD(RSC_OBJ_MINSIZE) ? f.Obj->Length : DWORD(RSC_OBJ_MINSIZE);
  memmove(record, f.Obj, have);
  memset((BYTE*)record + have, 0, RSC_OBJ_MINSIZE - have);
  record->Length = RSC_OBJ_MINSIZE;
  record->Incode = DWORD(to);
  record->Excode = RSC_SERVICE_EXCODE;
  record->Ident = ident;
  memcpy(record->Key, key, sizeof key);
  record->Series = 0;
  record->RelCount = 0;
  memset(rscRelations(record), 0, RSC_RELATION_SIZE);
  DWORD& tableLength = Head.Tables[RSC_OBJ].Length;
  // The table length drops by the target's old record length and grows by 112: a table of 1000
  // with an 80-byte record becomes 1032.
  tableLength = (tableLength > oldLength ? tableLength - oldLength : 0) + RSC_OBJ_MINSIZE;

  // Images and semantics of its own: nothing is shared with the source.
  t.Excode = RSC_SERVICE_EXCODE;
  t.Series = 0;
  t.Lim = nullptr;
  t.Flags = 0;
  t.Prn = nullptr;
  t.Pos = pos;
  // The target's own screen-image record is put back, so SetTabPar works on it with the source's
  // image instead of sharing the source's.
  t.Par = ownPar;
  if (!f.Par || !SetTabPar(to, f.Par)) {
    t.Par = nullptr;
    t.Function = 0;
  }
  Modify++;
  Head.Style++;
  ErrorCode = 0;
  return to;
}

int TMapRsc::SetObjectView(DWORD scale) {
  if (!Loaded(this)) return 0;
  ErrorCode = 0;
  const int table = Head.ScaleTable == 1 ? 1 : 0;
  int i = 0;
  while (i < 15 && DWORD(GetTableScaleItem(table, i)) < scale) i++;
  if (i == 15)
    i = 14;
  else if (i < 14)
    i++;
  const int top = 15 - i;
  int changed = 0;
  const int count = int(Head.Tables[RSC_OBJ].Count);
  for (int n = 1; n <= count; n++) {
    const RSCOBJINDEX& e = ObjIndex[n];
    if (!e.Obj || (e.Local != LOCAL_POINT && e.Local != LOCAL_TITLE && e.Local != LOCAL_MIXED)) continue;
    TABOBJ* obj = e.Obj;
    // Only point, title and mixed kinds are raised. Their Top is set when it is 0 or below the new
    // value and their Bot stays below i. For example, a scale first reached at entry 5 gives i 6
    // and Top 9. A point kind with Top 0 and Bot 3 then gets Top 9, while one with Bot 7 is left
    // as it is.
    if ((obj->Top < top || obj->Top == 0) && obj->Bot < 15 - top) {
      obj->Top = BYTE(top);
      changed++;
    }
  }
  // The return value counts the changed kinds, and the classifier is marked modified only when
  // there is at least one.
  if (changed) Modify++;
  return changed;
}
