// Creating maps into documents, deleting a document's map, and the sheet
// corners of a register recomputed.
#include "document/mapcreate.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "document/newdocument.h"
#include "geodesy/translate.h"
#include "platform/file.h"

namespace {

// Copies at most size - 1 characters of a field and terminates.
void CopyField(char* field, size_t size, const char* text, size_t textSize) {
  // The length stops at the first zero within min(size - 1, textSize) bytes, so a source without a
  // terminator is still cut short. Zeroing the whole field first keeps the copy terminated and the
  // tail zero. For example, with size 32, textSize 32 and "Lake", n is 4 and bytes 4 to 31 stay
  // zero. The field size must be at least 1.
  const size_t n = strnlen(text, std::min(size - 1, textSize));
  std::memset(field, 0, size);
  std::memcpy(field, text, n);
}

// The map of `reg` created and opened as the document's main map: the
// document, or null with the document destroyed (a failed creation also
// deletes sheet 1 and its files).
TMapAccess* CreateAndOpen(TMapAccess* doc, const char* name, const char* rscname,
                          TMapRegister& reg) {
  // A failed CreateData removes sheet 1 before the document is freed. A CreateData that succeeds
  // but whose OpenMap fails frees the document with nothing deleted.
  if (doc->TMap::CreateData(name, rscname, &reg)) {
    if (doc->OpenMap(name, 0)) return doc;
  } else {
    doc->TMap::DeleteList(1, 1);
  }
  // Both failure paths end here, so callers only ever get back an opened document or null.
  FreeDocument(doc);
  return nullptr;
}

// The map name of a record into the map's name, its sheet's name and
// nomenclature.
void TakeSiteName(TMapRegister& reg, const char* name) {
  // With an empty name, the names already in the register stay as they are, whether they came from
  // RegisterFromMapType or from a model map.
  if (!name[0]) return;
  // Each of the three fields takes at most 32 characters of the name, and fewer if the field
  // itself is smaller.
  CopyField(reg.Map.Name, sizeof(reg.Map.Name), name, 32);
  CopyField(reg.List.Register.Name, sizeof(reg.List.Register.Name), name, 32);
  CopyField(reg.List.Register.Nomenclature, sizeof(reg.List.Register.Nomenclature), name, 32);
}

}  // namespace

TMapAccess* CreateMapDocument(const char* name, const char* rscname, const MAPREGISTEREX* map,
                              const LISTREGISTER* sheet) {
  // Both source registers are required, because the memcpy calls below read them whole.
  if (map == nullptr || sheet == nullptr) return nullptr;
  TMapAccess* doc = NewDocument();
  const TNewDocumentHold hold(doc);
  if (doc == nullptr) return nullptr;
  TMapRegister reg;
  reg.SetValueType();
  // The register is cleared before the copies, so the first 4 bytes of each part keep the values
  // Clear gave them.
  reg.Clear();
  // Everything after the length words.
  std::memcpy(reinterpret_cast<char*>(&reg.List.Register) + 4,
              reinterpret_cast<const char*>(sheet) + 4, sizeof(LISTREGISTER) - 4);
  // As with the sheet, the first 4 bytes of the map register stay as they are and everything after
  // them comes from the caller.
  std::memcpy(reinterpret_cast<char*>(&reg.Map) + 4, reinterpret_cast<const char*>(map) + 4,
              sizeof(MAPREGISTEREX) - 4);
  // A topographic map with projection data takes its sheet's plane corners
  // from the geodetic ones; one without gets its type's defaults and the
  // sheet from its nomenclature (a nomenclature that is no sheet name
  // leaves the corners as given). A map of another type keeps its register.
  const double axis = reg.Map.AxisMeridian;
  // The axis meridian must lie within plus or minus 2π. A value such as 0.52 passes, but a value
  // such as 45 fails and leads to PrepareRegister(0).
  const bool fromGeodetic = reg.Map.MapType == MAPTYPE_TOPOGRAPHIC && reg.Map.DataProjection != 0 &&
                            axis >= -2 * std::numbers::pi && axis <= 2 * std::numbers::pi;
  reg.PrepareRegister(fromGeodetic ? 1 : 0);
  // A zero device capability takes the default constant. Any non-zero value from the caller is
  // kept.
  if (reg.Map.DeviceCapability == 0) reg.Map.DeviceCapability = MAPREGISTER_DEVICECAPABILITY;
  return CreateAndOpen(doc, name, rscname, reg);
}

TMapAccess* CreateMapDocumentOld(const char* name, const char* rscname, const void* map,
                                 const LISTREGISTER* sheet) {
  MAPREGISTEREX full;
  // A register that cannot be converted returns null before any document is made.
  if (!MapRegisterFromOld(map, &full)) return nullptr;
  return CreateMapDocument(name, rscname, &full, sheet);
}

TMapAccess* CreatePlaneDocument(const char* name, const char* rscname, const CREATEPLANE* plane) {
  // A zero scale is rejected before a document is made.
  if (plane == nullptr || plane->Scale == 0) return nullptr;
  TMapAccess* doc = NewDocument();
  const TNewDocumentHold hold(doc);
  if (doc == nullptr) return nullptr;
  TMapRegister reg;
  // Starts from the register of map type 5. Only the fields set below are changed from that
  // default.
  reg.RegisterFromMapType(5);
  // Set to -1 here, as CreateSiteDocument does when no material projection is given.
  reg.Map.CoordinateSystem = -1;
  reg.Map.FrameKind = -1;
  reg.Map.Scale = plane->Scale;
  // Each copy is bounded by the size of the source array, so the texts in CREATEPLANE need no
  // terminator.
  CopyField(reg.Map.Name, sizeof(reg.Map.Name), plane->MapName, sizeof(plane->MapName));
  LISTREGISTER& s = reg.List.Register;
  CopyField(s.Nomenclature, sizeof(s.Nomenclature), plane->Nomenclature,
            sizeof(plane->Nomenclature));
  CopyField(s.Name, sizeof(s.Name), plane->ListName, sizeof(plane->ListName));
  CopyField(s.FileName, sizeof(s.FileName), plane->FileName, sizeof(plane->FileName));
  // Only the four plane corners are taken. The geodetic corners stay as RegisterFromMapType left
  // them.
  s.XSouthWest = plane->XSouthWest, s.YSouthWest = plane->YSouthWest;
  s.XNorthWest = plane->XNorthWest, s.YNorthWest = plane->YNorthWest;
  s.XNorthEast = plane->XNorthEast, s.YNorthEast = plane->YNorthEast;
  s.XSouthEast = plane->XSouthEast, s.YSouthEast = plane->YSouthEast;
  return CreateAndOpen(doc, name, rscname, reg);
}

TMapAccess* CreateSiteDocument(const char* name, const char* rscname, CREATESITE* site) {
  // The name is required because it also becomes the sheet's file name.
  if (site == nullptr || name == nullptr) return nullptr;
  TMapAccess* doc = NewDocument();
  const TNewDocumentHold hold(doc);
  if (doc == nullptr) return nullptr;
  TMapRegister reg;
  reg.RegisterFromMapType(site->MapType);
  if (site->MaterialProjection != 0) {
    reg.Map.MaterialProjection = site->MaterialProjection;
    // Material projection 8 also sets DataProjection to 1.
    if (site->MaterialProjection == 8) reg.Map.DataProjection = 1;
  } else {
    reg.Map.CoordinateSystem = -1;
    reg.Map.FrameKind = -1;
  }
  reg.Map.DeviceCapability = 1;
  reg.Map.IsRealPlace = 1;
  // A zero scale becomes 100000 in the caller's own record, which is why the record is not const.
  // The caller sees the default afterwards.
  if (site->Scale == 0) site->Scale = 100000;
  reg.Map.Scale = site->Scale;
  TakeSiteName(reg, site->MapName);
  CopyField(reg.List.Register.FileName, sizeof(reg.List.Register.FileName), name, MAX_PATH);
  // The four projection values are copied even when they are zero. CreateAndAppendSite, by
  // contrast, keeps the model's values for zeros.
  reg.Map.FirstMainParallel = site->FirstMainParallel;
  reg.Map.SecondMainParallel = site->SecondMainParallel;
  reg.Map.AxisMeridian = site->AxisMeridian;
  reg.Map.MainPointParallel = site->MainPointParallel;
  return CreateAndOpen(doc, name, rscname, reg);
}

TMapAccess* CreateTempSiteDocument(const char* rscname) {
  TMapAccess* doc = NewDocument();
  const TNewDocumentHold hold(doc);
  if (doc == nullptr) return nullptr;
  // If CreateTempMap fails, the document is freed and null is returned.
  if (!doc->CreateTempMap(rscname)) {
    FreeDocument(doc);
    return nullptr;
  }
  // The document takes the new map as its main map.
  doc->BaseScale = doc->Scale();
  doc->SetDisScale(doc->BaseScale);
  doc->SetDisToMeter(doc->BaseScale / doc->Dis.Base);
  doc->SetViewScale(doc->DrawScale);
  doc->SetupPalette();
  return doc;
}

int CreateAndAppendSite(TMapAccess* doc, const char* name, const char* rscname,
                        const CREATESITE* site) {
  if (doc == nullptr || name == nullptr || site == nullptr) return 0;
  TMapRegister reg;
  // The projection of the main map, else of the first user map.
  TMap* model = doc->TMap::IsActive() ? doc : doc->GetMap(1);
  if (model != nullptr && model->IsActive()) {
    // Sheet 1's register is copied and its list part cleared, so only the map-level settings, such
    // as the projection, carry over.
    model->ListToRegister(&reg, 1);
    reg.List.Clear();
  } else {
    // With no active model, the map type's defaults are used.
    reg.RegisterFromMapType(site->MapType);
  }
  reg.Map.DeviceCapability = 1;
  reg.Map.IsRealPlace = 1;
  CopyField(reg.List.Register.FileName, sizeof(reg.List.Register.FileName), name, MAX_PATH);
  // Zero values in the site record keep what the model or the defaults gave. Only non-zero values
  // override them.
  if (site->MaterialProjection != 0) reg.Map.MaterialProjection = site->MaterialProjection;
  if (site->Scale != 0) reg.Map.Scale = site->Scale;
  TakeSiteName(reg, site->MapName);
  if (site->FirstMainParallel != 0.0) reg.Map.FirstMainParallel = site->FirstMainParallel;
  if (site->SecondMainParallel != 0.0) reg.Map.SecondMainParallel = site->SecondMainParallel;
  if (site->AxisMeridian != 0.0) reg.Map.AxisMeridian = site->AxisMeridian;
  if (site->MainPointParallel != 0.0) reg.Map.MainPointParallel = site->MainPointParallel;
  // The files are built by a separate TMap and closed before the document opens them through
  // OpenSit.
  auto local = std::make_unique<TMap>();
  if (!local->CreateData(name, rscname, &reg)) {
    // On failure, sheet 1 is deleted and the data closed. The unique_ptr frees the object on
    // return.
    local->DeleteList(1, 1);
    local->CloseData();
    return 0;
  }
  local->CloseData();
  // The result is OpenSit's own.
  return doc->OpenSit(name, 0);
}

int CreateDocumentList(TMapAccess* doc, const LISTREGISTER* sheet) {
  if (doc == nullptr || sheet == nullptr) return 0;
  TListRegister reg;
  // The copy skips the first 4 bytes, as in CreateMapDocument, and the sheet is created as sheet
  // 1.
  std::memcpy(reinterpret_cast<char*>(&reg.Register) + 4, reinterpret_cast<const char*>(sheet) + 4,
              sizeof(LISTREGISTER) - 4);
  return doc->TMap::CreateList(&reg, 1) ? 1 : 0;
}

int AppendMapToDocument(TMapAccess* doc, const char* name, HWND window) {
  if (doc == nullptr || name == nullptr) return 0;
  auto other = std::make_unique<TMap>();
  // A map that fails to open returns 0 before anything is appended.
  if (!other->OpenData(name, 0)) return 0;
  const int result = doc->Append(other.get(), window);
  // The other map is closed after the append whatever Append returned, and the unique_ptr then
  // frees it.
  other->CloseData();
  return result;
}

int DeleteDocumentMap(TMapAccess* doc) {
  if (doc == nullptr) return 0;
  // Sheets are deleted from the highest number down to 1.
  for (int n = doc->Count(); n >= 1; --n) doc->TMap::DeleteList(n, 1);
  char path[MAX_PATH], folder[MAX_PATH], file[MAX_PATH];
  // The three paths are copied out because the document is freed next and its fields cannot be
  // read after that.
  std::memcpy(path, doc->Path, sizeof(path));
  std::memcpy(folder, doc->LogFolder, sizeof(folder));
  std::memcpy(file, doc->FileName, sizeof(file));
  FreeDocument(doc);
  // The logs are named after the map file with its extension.
  for (const char* ext : {".log", ".ini", ".tac", ".LOG", ".INI", ".TAC"}) {
    char log[2 * MAX_PATH];
    std::snprintf(log, sizeof(log), "%s%s%s", folder, file, ext);
    plat::DeleteFileA(log);
  }
  // A trailing backslash or slash is dropped before the folder is removed. For example, "logs\"
  // becomes "logs".
  const size_t length = std::strlen(folder);
  if (length > 0 && (folder[length - 1] == '\\' || folder[length - 1] == '/'))
    folder[length - 1] = 0;
  if (folder[0]) plat::RemoveDirectoryA(folder);
  // An empty map path returns 0, after the logs and the folder have already been handled.
  if (!path[0]) return 0;
  // The result reflects only the map file. The ".ini" beside it is deleted afterwards without its
  // result being checked.
  const int result = plat::DeleteFileA(path) ? 1 : 0;
  char ini[MAX_PATH + 8];
  std::snprintf(ini, sizeof(ini), "%s.ini", path);
  plat::DeleteFileA(ini);
  return result;
}

int CheckAndUpdateRegister(const MAPREGISTEREX* map, LISTREGISTER* sheet, int mode) {
  if (map == nullptr || sheet == nullptr) return 0;
  auto translate = std::make_unique<TTranslate>();
  CONSTPROJ parameters = {map->FirstMainParallel, map->SecondMainParallel, map->AxisMeridian,
                          map->MainPointParallel, map->PoleLatitude,       map->PoleLongitude};
  // If the projection cannot be set, the sheet is left untouched and 0 is returned.
  if (translate->SetProjection(map->MaterialProjection, &parameters, map->EllipsoideKind) != 0)
    return 0;
  struct Corner {
    double* x;
    double* y;
    double* b;
    double* l;
  } corners[4] = {
      {&sheet->XSouthWest, &sheet->YSouthWest, &sheet->BSouthWestCoordinate,
       &sheet->LSouthWestCoordinate},
      {&sheet->XNorthWest, &sheet->YNorthWest, &sheet->BNorthWestCoordinate,
       &sheet->LNorthWestCoordinate},
      {&sheet->XNorthEast, &sheet->YNorthEast, &sheet->BNorthEastCoordinate,
       &sheet->LNorthEastCoordinate},
      {&sheet->XSouthEast, &sheet->YSouthEast, &sheet->BSouthEastCoordinate,
       &sheet->LSouthEastCoordinate},
  };
  // The corners are handled in the order south-west, north-west, north-east, south-east. Mode 0
  // writes plane X/Y from B/L, and any other mode writes B/L from X/Y. Each conversion's own
  // result is not checked.
  for (const Corner& c : corners) {
    if (mode == 0)
      translate->BL2XY(*c.b, *c.l, c.x, c.y);
    else
      translate->XY2BL(*c.x, *c.y, c.b, c.l);
  }
  return 1;
}

int CheckAndUpdateOld(const void* map, LISTREGISTER* sheet, int mode) {
  MAPREGISTEREX full;
  // Like CheckAndUpdateRegister, but the old register is converted first, and a failed conversion
  // returns 0.
  if (!MapRegisterFromOld(map, &full)) return 0;
  return CheckAndUpdateRegister(&full, sheet, mode);
}
