// The entries of the map document that the exported functions forward
// to: each checks its handle and calls the document.
#include "document/docentries.h"

#include "document/mapcreate.h"
#include "document/newdocument.h"

namespace {

// A new document with data opened by `open`; null (nothing left) when the
// open fails.
template <class Open>
HMAP OpenDocument(Open open) {
  // NewDocument gives null when its pages cannot be allocated or the document cannot be entered in
  // the live set. The hold is made before the null test, so it receives whatever came back, null
  // included.
  TMapAccess* doc = NewDocument();
  const TNewDocumentHold hold(doc);
  if (doc == nullptr) return 0;
  // On a failed open the document is freed here, which also takes it out of the live set, so its
  // address never reaches the caller as a handle.
  if (!open(doc)) {
    FreeDocument(doc);
    return 0;
  }
  return HandleOf(doc);
}

}  // namespace

HMAP docOpenData(const char* name, LONG mode) {
  // A null name returns 0 before any document is allocated.
  if (name == nullptr) return 0;
  return OpenDocument([&](TMapAccess* doc) { return doc->OpenData(name, mode); });
}

HMAP docOpenMap(const char* name, LONG mode) {
  if (name == nullptr) return 0;
  return OpenDocument([&](TMapAccess* doc) { return doc->OpenMap(name, mode); });
}

HMAP docOpenProject(const char* name) {
  if (name == nullptr) return 0;
  return OpenDocument([&](TMapAccess* doc) { return doc->OpenMpt(name); });
}

HMAP docCreateMapEx(const char* name, const char* rscname, MAPREGISTEREX* map,
                    LISTREGISTER* sheet) {
  // The creator's result goes to HandleOf unchecked; whatever it returns becomes the caller's
  // handle.
  return HandleOf(CreateMapDocument(name, rscname, map, sheet));
}

HMAP docCreateMap(const char* name, const char* rscname, MAPREGISTEREX* map, LISTREGISTER* sheet) {
  return HandleOf(CreateMapDocumentOld(name, rscname, map, sheet));
}

HMAP docCreatePlane(const char* name, const char* rscname, CREATEPLANE* plane) {
  return HandleOf(CreatePlaneDocument(name, rscname, plane));
}

HMAP docCreateSite(const char* name, const char* rscname, CREATESITE* site) {
  return HandleOf(CreateSiteDocument(name, rscname, site));
}

HMAP docCreateTempSite(const char* rscname) { return HandleOf(CreateTempSiteDocument(rscname)); }

HSITE docCreateAndAppendSite(HMAP hMap, const char* name, const char* rscname, CREATESITE* site) {
  // The new user map's handle, as every function taking a user map
  // expects; its chain number is no handle.
  TMapAccess* doc = DocumentOf(hMap);
  const int n = CreateAndAppendSite(doc, name, rscname, site);
  // SiteHandleOf maps number 0 to the document's own handle, so only a positive chain number is
  // turned into a handle; 0 or a negative result gives a null handle rather than the main map's.
  return n > 0 ? SiteHandleOf(doc, n) : 0;
}

LONG docCreateList(HMAP hMap, LISTREGISTER* sheet) {
  // These forwarders pass DocumentOf's result, null for an unknown handle, straight to the callee
  // without testing it.
  return CreateDocumentList(DocumentOf(hMap), sheet);
}

LONG docAppendMapToMap(HMAP hMap, const char* name, HWND window) {
  return AppendMapToDocument(DocumentOf(hMap), name, window);
}

LONG docOpenRstForMap(HMAP hMap, const char* name, LONG mode) {
  TMapAccess* doc = DocumentOf(hMap);
  // A null document or null name answers 0 without touching the document.
  return doc && name ? doc->OpenRst(name, mode) : 0;
}

LONG docOpenMtrForMap(HMAP hMap, const char* name, LONG mode) {
  TMapAccess* doc = DocumentOf(hMap);
  return doc && name ? doc->OpenMtr(name, mode) : 0;
}

LONG docOpenMtqForMap(HMAP hMap, const char* name, LONG mode) {
  TMapAccess* doc = DocumentOf(hMap);
  return doc && name ? doc->OpenMtq(name, mode) : 0;
}

LONG docCloseRstForMap(HMAP hMap, LONG number) {
  TMapAccess* doc = DocumentOf(hMap);
  // The number is passed through unchecked; the document decides what a number outside its chain
  // means.
  return doc ? doc->CloseRst(number) : 0;
}

LONG docCloseMtrForMap(HMAP hMap, LONG number) {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->CloseMtr(number) : 0;
}

LONG docCloseMtqForMap(HMAP hMap, LONG number) {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->CloseMtq(number) : 0;
}

// FreeDocument ignores null and any address that is not a live document, so closing a stale or
// foreign handle does nothing; closing data and closing a map both free the whole document.
void docCloseData(HMAP hMap) { FreeDocument(DocumentOf(hMap)); }

void docCloseMap(HMAP hMap) { FreeDocument(DocumentOf(hMap)); }

LONG docAdjustData(HMAP hMap) {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->AdjustData() : 0;
}

LONG docDeleteMap(HMAP hMap) { return DeleteDocumentMap(DocumentOf(hMap)); }

LONG docSaveProject(HMAP hMap, const char* name) {
  TMapAccess* doc = DocumentOf(hMap);
  return doc && name ? doc->SaveMpt(name) : 0;
}

LONG docCheckAndUpdate(MAPREGISTEREX* map, LISTREGISTER* sheet, LONG mode) {
  return CheckAndUpdateRegister(map, sheet, mode);
}

LONG docCheckAndUpdateOld(MAPREGISTEREX* map, LISTREGISTER* sheet, LONG mode) {
  return CheckAndUpdateOld(map, sheet, mode);
}

LONG docSetViewType(HMAP hMap, LONG type) {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->SetVisualType(type) : 0;
}

LONG docGetViewType(HMAP hMap) {
  TMapAccess* doc = DocumentOf(hMap);
  // VisualType is read directly; 0 stands for an unknown handle as well as for a type of 0.
  return doc ? doc->VisualType : 0;
}

LONG docSetScaleMethod(LONG method) {
  // ScaleMethodValue is one value for the whole process, not per document; the previous value is
  // returned so a caller can put it back.
  const LONG old = ScaleMethodValue;
  ScaleMethodValue = method;
  return old;
}

LONG docGetScaleMethod() { return ScaleMethodValue; }

const char* docSetMapIniName(HMAP hMap, const char* name) {
  TMapAccess* doc = DocumentOf(hMap);
  // On a bad handle or null name the answer is an empty literal, never null, so callers may read
  // it without a test.
  return doc && name ? doc->SetMapIniName(name) : "";
}

const char* docGetMapIniName(HMAP hMap) {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->GetMapIniName() : "";
}

LONG docPaintToScript(HMAP hMap, LONG resolutionX, LONG resolutionY, DrawingCallbackTable* table) {
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->PaintToScript(resolutionX, resolutionY, table) : 0;
}
