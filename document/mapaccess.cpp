// TMapAccess: opening by kind, the names of a document, its coordinate
// conversions, and documents as handles.
#include "document/mapaccess.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "common/door.h"
#include "common/filekind.h"
#include "common/messages.h"
#include "document/docfind.h"
#include "document/rmfheights.h"
#include "geodesy/translate.h"
#include "document/sitechain.h"
#include "platform/file.h"
#include "platform/gdi/gdi.h"
#include "platform/memory.h"
#include "platform/numeric.h"

namespace {

// Copies at most size - 1 characters and terminates.
void CopyName(char* field, size_t size, const char* name) {
  // strnlen is bounded by size - 1, so a name that is too long, or lacks a zero within that bound,
  // is cut and still terminated; size must be at least 1.
  const size_t n = strnlen(name, size - 1);
  std::memcpy(field, name, n);
  field[n] = 0;
}

// 1 when the file exists and can be opened for reading.
int CanRead(const char* name) {
  if (name == nullptr || !*name) return 0;
  // The file is opened with read and write sharing, so a file another process holds open still
  // counts as readable.
  HANDLE h = plat::CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  plat::CloseHandle(h);
  return 1;
}

// The live documents: a handle is used as a document only when it is one
// of these (a map handle of another kind is refused).
struct Documents {
  std::mutex lock;
  std::unordered_set<const void*> live;
};
Documents& LiveDocuments() {
  // The set is allocated once and never deleted, so it stays usable while other static objects are
  // destroyed and documents are freed late.
  static Documents* documents = new Documents;
  return *documents;
}

}  // namespace

// The document docfind::Find found last; FreeDocument clears it when that document goes.
std::atomic<const void*> docfind::last{nullptr};

TMapAccess::TMapAccess() = default;
TMapAccess::~TMapAccess() = default;

// ---------------------------------------------------------------------------
// Opening and closing

int TMapAccess::OpenData(const char* name, int mode) MC_DOOR {
  // The file's kind, not its extension, picks the opener; the two raster kinds, the two matrix
  // kinds and the passport and site kinds each share one opener.
  switch (CheckFileKind(name)) {
    case FILEKIND_RST:
    case FILEKIND_RSW:
      return OpenRst(name, mode);
    case FILEKIND_MTW:
    case FILEKIND_MTR:
      return OpenMtr(name, mode);
    case FILEKIND_MTQ:
      return OpenMtq(name, mode);
    case FILEKIND_MTL:
      return OpenMtl(name, mode);
    case FILEKIND_MPT:
      return OpenMpt(name);
    case FILEKIND_PSP:
    case FILEKIND_SIT:
      return OpenMap(name, mode);
    case FILEKIND_NONE:
      // An unrecognised file is reported as bad input when it can be read and as not found
      // otherwise; a null name is shown as an empty string.
      ShowErrorMessage(CanRead(name) ? MAPERR_INPUT : MAPERR_NOTFOUND, name ? name : "");
      return 0;
    default:
      ShowErrorMessage(MAPERR_INPUT, name);
      return 0;
  }
} MC_DOOR_FAILS(0)

int TMapAccess::OpenMap(const char* name, int mode) MC_DOOR {
  // The name is recorded only after the base open succeeds, so a failed open leaves DocumentName
  // as it was.
  if (!TMapControl::OpenMap(name, mode)) return 0;
  if (TMap::IsActive()) SetupPalette();
  CopyName(DocumentName, sizeof(DocumentName), name);
  return 1;
} MC_DOOR_FAILS(0)

void TMapAccess::TakeName(const char* name) {
  if (name != nullptr) CopyName(DocumentName, sizeof(DocumentName), name);
}

int TMapAccess::OpenInto(int kind, const char* name, int mode) {
  // Activity is read before the open: only the first data opened into an empty document gives the
  // document its name, and later additions leave that name alone.
  const int wasActive = IsActive();
  const int n = OpenChain(kind, name, mode);
  // 0 from OpenChain means nothing was opened; the palette is not rebuilt.
  if (n == 0) return 0;
  SetupPalette();
  if (!wasActive) TakeName(name);
  return n;
}

int TMapAccess::OpenRst(const char* name, int mode) { return OpenInto(DOCKIND_RST, name, mode); }
int TMapAccess::OpenMtr(const char* name, int mode) { return OpenInto(DOCKIND_MTR, name, mode); }
int TMapAccess::OpenMtq(const char* name, int mode) { return OpenInto(DOCKIND_MTQ, name, mode); }
int TMapAccess::OpenMtl(const char* name, int mode) { return OpenInto(DOCKIND_MTL, name, mode); }
int TMapAccess::OpenSit(const char* name, int mode) { return OpenInto(DOCKIND_SITE, name, mode); }

int TMapAccess::CloseOf(int kind, int n) {
  // The answer is 1 whatever CloseChain did; the palette is rebuilt after every close.
  CloseChain(kind, n);
  SetupPalette();
  return 1;
}

int TMapAccess::CloseRst(int n) { return CloseOf(DOCKIND_RST, n); }
int TMapAccess::CloseMtr(int n) { return CloseOf(DOCKIND_MTR, n); }
int TMapAccess::CloseMtq(int n) { return CloseOf(DOCKIND_MTQ, n); }
int TMapAccess::CloseMtl(int n) { return CloseOf(DOCKIND_MTL, n); }
int TMapAccess::CloseSit(int n) { return CloseOf(DOCKIND_SITE, n); }

int TMapAccess::CloseMap() {
  TMapControl::CloseMap();
  SetupPalette();
  return 1;
}

int TMapAccess::CloseData() {
  TMapControl::Close();
  return 1;
}

int TMapAccess::AdjustData() {
  // The palette is rebuilt only when the base adjustment reports a change, and that report is
  // returned.
  const int changed = TMapControl::AdjustData();
  if (changed) SetupPalette();
  return changed;
}

int TMapAccess::OpenMpt(const char* name) {
  // A project names what the document shows; its reader fills the slot.
  return OpenChain(DOCKIND_MPT, name, 0);
}

int TMapAccess::SaveMpt(const char* name) {
  const DOCUMENTKIND& project = DocumentKinds[DOCKIND_MPT];
  // Saving goes through the project kind's table entry; a kind without a saver answers 0.
  return project.Save != nullptr ? project.Save(this, name) : 0;
}

// ---------------------------------------------------------------------------
// Names

const char* TMapAccess::SetMapIniName(const char* name) {
  // A null name leaves the stored name unchanged.
  if (name == nullptr) return "";
  CopyName(MapIniName, sizeof(MapIniName), name);
  return MapIniName;
}

// ---------------------------------------------------------------------------
// Painting

int TMapAccess::Paint(HDC dc, int erase, const RECT& rect) MC_DOOR {
  POINT old{0, 0};
  // The viewport origin is moved by the rectangle's top-left corner for the paint and put back
  // afterwards, but only when moving it succeeded.
  const bool moved = dc != nullptr && plat::OffsetViewportOrgEx(dc, rect.left, rect.top, &old);
  const int result = TMapPaint::Paint(dc, erase, rect);
  if (moved) plat::SetViewportOrgEx(dc, old.x, old.y, nullptr);
  return result;
} MC_DOOR_FAILS(0)

int TMapAccess::Paint95(HDC dc, int erase, const RECT& rect) {
  // Unlike Paint, the viewport origin is left as the caller set it.
  return TMapPaint::Paint(dc, erase, rect);
}

int TMapAccess::PaintObject(HDC dc, const RECT& rect, TObjectInfo* object, int erase, int keep) {
  if (dc == nullptr || object == nullptr) return 0;
  POINT old{0, 0};
  // With keep set the viewport is not moved, and so not restored.
  const bool moved = !keep && plat::OffsetViewportOrgEx(dc, rect.left, rect.top, &old);
  TMapPaint::PaintObject(dc, erase, rect, object, keep);
  if (moved) plat::SetViewportOrgEx(dc, old.x, old.y, nullptr);
  return 1;
}

int TMapAccess::PaintObject95(HDC dc, const RECT& rect, TObjectInfo* object) {
  if (dc == nullptr || object == nullptr) return 0;
  TMapPaint::PaintObject(dc, 1, rect, object, 0);
  return 1;
}

int TMapAccess::Print(HDC dc, const RECT& rect, const PRINTPARM* print) {
  if (dc == nullptr || print == nullptr) return 0;
  // The print type is VisualType, plus 3 for device type 1, and anything below 3 becomes 6:
  // VisualType 1 on device type 0 gives 6, VisualType 2 on device type 1 gives 5.
  int type = print->VisualType + (print->DeviceType == 1 ? 3 : 0);
  if (type < 3) type = 6;
  const int oldType = SetVisualType(type);
  // The zoom is saved so it can be restored; the print zoom is the show scale over the print
  // scale, each at least 1, so 100000 over 50000 gives a zoom of 2.
  const double zoom = DrawScale;
  const LONG scale = print->Scale < 1 ? 1 : print->Scale;
  TMapControl::ChangeViewScale(double(ShowScale < 1 ? 1 : ShowScale) / scale);
  const int result = PaintDevice(dc, 0, rect, nullptr, 0, print);
  // Zoom and visual type are restored whatever PaintDevice answered.
  TMapControl::SetViewScale(zoom);
  SetVisualType(oldType);
  return result;
}

// ---------------------------------------------------------------------------
// View scale

namespace {

// The zoom range both scale setters accept, ends included.
constexpr double kZoomLeast = 0.001, kZoomMost = 400.0;

// v truncated toward zero and held within the range of LONG.
LONG TruncateLong(double v) { return plat::TruncateTo<LONG>(v); }

LONG NearestLong(double v) { return plat::RoundTo<LONG>(v); }

}  // namespace

int TMapAccess::SetViewScale(LONG& x, LONG& y, float scale) {
  double zoom = 1.0;
  // A positive scale with BaseScale of 1 or more gives zoom BaseScale / scale (100000 / 50000 =
  // 2); with a smaller BaseScale the scale itself is the zoom; a scale of 0 or less means zoom 1.
  if (scale > 0.0f) zoom = BaseScale >= 1 ? BaseScale / double(scale) : double(scale);
  // The test is negated so that NaN fails as well; on failure x, y and the zoom stay unchanged.
  if (!(zoom >= kZoomLeast && zoom <= kZoomMost)) return 0;
  // The point is rescaled by new over old zoom so it keeps its map position: DrawScale 1 and zoom
  // 2 turn x 300 into 600.
  const double ratio = zoom / DrawScale;
  x = TruncateLong(x * ratio);
  y = TruncateLong(y * ratio);
  TMapControl::SetViewScale(zoom);
  return 1;
}

int TMapAccess::ChangeViewScale(LONG& x, LONG& y, float f) {
  // The factor multiplies the current zoom: DrawScale 2 and f 0.5 give zoom 1, and x 600 becomes
  // 300.
  if (f >= 0.001f) {
    const double zoom = double(f) * DrawScale;
    if (!(zoom >= kZoomLeast && zoom <= kZoomMost)) return 0;
    TMapControl::SetViewScale(zoom);
    x = TruncateLong(x * double(f));
    y = TruncateLong(y * double(f));
    return 1;
  }
  // A factor below 0.001, zero and negatives included, resets the zoom to 1 and divides the point
  // by the old zoom.
  x = TruncateLong(x / DrawScale);
  y = TruncateLong(y / DrawScale);
  TMapControl::SetViewScale(1.0);
  return 1;
}

// ---------------------------------------------------------------------------
// Coordinates

void TMapAccess::MapToPlane(double& x, double& y) const {
  // Map units become plane metres by MeterPerDis plus the origin; PlaneToMap inverts this with
  // DisPerMeter.
  x = x * MeterPerDis + PlaneX0;
  y = y * MeterPerDis + PlaneY0;
}

void TMapAccess::PlaneToMap(double& x, double& y) const {
  x = (x - PlaneX0) * DisPerMeter;
  y = (y - PlaneY0) * DisPerMeter;
}

void TMapAccess::MapToPicture(double& x, double& y) const {
  DOUBLEPOINT pixel;
  Dis2Pix(DOUBLEPOINT{x, y}, pixel);
  // The picture x is measured from the frame's Y1 and the picture y downward from its X2;
  // PictureToMap undoes both before Pix2Dis.
  x = pixel.X - PictureFrame.Y1;
  y = PictureFrame.X2 - pixel.Y;
}

void TMapAccess::PictureToMap(double& x, double& y) const {
  DOUBLEPOINT dis;
  Pix2Dis(DOUBLEPOINT{PictureFrame.Y1 + x, PictureFrame.X2 - y}, dis);
  x = dis.X;
  y = dis.Y;
}

void TMapAccess::PictureToPlane(double& x, double& y) const {
  PictureToMap(x, y);
  MapToPlane(x, y);
}

void TMapAccess::PlaneToPicture(double& x, double& y) const {
  PlaneToMap(x, y);
  MapToPicture(x, y);
}

void TMapAccess::PictureToMap(LONG& x, LONG& y) const {
  double a = x, b = y;
  PictureToMap(a, b);
  // The LONG forms round to the nearest value, where the scale setters truncate.
  x = NearestLong(a);
  y = NearestLong(b);
}

void TMapAccess::MapToPicture(const DOUBLEPOINT* map, POINT* picture) const {
  if (map == nullptr || picture == nullptr) return;
  double x = map->X, y = map->Y;
  MapToPicture(x, y);
  *picture = POINT{NearestLong(x), NearestLong(y)};
}

void TMapAccess::PlaneToPicture(const DOUBLEPOINT* plane, POINT* picture) const {
  if (plane == nullptr || picture == nullptr) return;
  double x = plane->X, y = plane->Y;
  PlaneToPicture(x, y);
  *picture = POINT{NearestLong(x), NearestLong(y)};
}

void TMapAccess::PictureToPlane(const POINT* picture, DOUBLEPOINT* plane) const {
  if (picture == nullptr || plane == nullptr) return;
  double x = picture->x, y = picture->y;
  PictureToPlane(x, y);
  *plane = DOUBLEPOINT{x, y};
}

int TMapAccess::GeoToPicture(const DOUBLEPOINT* geo, POINT* picture) {
  if (geo == nullptr || picture == nullptr) return 0;
  double x = geo->X, y = geo->Y;
  if (!GeoToPlane(x, y)) return 0;
  PlaneToPicture(x, y);
  *picture = POINT{NearestLong(x), NearestLong(y)};
  return 1;
}

int TMapAccess::GetLayerCount() { return Rsc.IsActive() ? Rsc.GetSegCount() : 0; }

const char* TMapAccess::GetLayerName(int n) {
  const char* name = Rsc.IsActive() ? Rsc.GetSegName(n) : nullptr;
  return name != nullptr ? name : "";
}

int TMapAccess::IsGeoSupported() const { return TMap::IsActive() && ProjectionReady ? 1 : 0; }

void TMapAccess::TransformPoints(const DOUBLEPOINT* src, int from, DOUBLEPOINT* dst, int count,
                                 int to) {
  // Null buffers or a count below 1 leave dst untouched.
  if (src == nullptr || dst == nullptr || count < 1) return;
  // dst first receives the source points, with memmove because the buffers may overlap, so every
  // early return below leaves dst holding unconverted points.
  if (dst != src) std::memmove(dst, src, size_t(count) * sizeof(DOUBLEPOINT));
  // Kinds run 1 to 4; kind 3 has no step of its own because its points are already plane metres,
  // so 3 to 1 is just PlaneToMap.
  if (from == to || from < 1 || from > 4 || to < 1 || to > 4) return;
  // Any way through geodetic coordinates needs a map that supports them; otherwise the points stay
  // copied.
  if ((from == 4 || to == 4) && !IsGeoSupported()) return;
  for (int i = 0; i < count; ++i) {
    double& x = dst[i].X;
    double& y = dst[i].Y;
    // To plane metres unless the way is direct.
    if (from == 1 && to == 2) {
      MapToPicture(x, y);
      continue;
    }
    if (from == 2 && to == 1) {
      PictureToMap(x, y);
      continue;
    }
    if (from == 1) MapToPlane(x, y);
    if (from == 2) PictureToPlane(x, y);
    if (from == 4) GeoToPlane(x, y);
    if (to == 1) PlaneToMap(x, y);
    if (to == 2) PlaneToPicture(x, y);
    if (to == 4) PlaneToGeo(x, y);
  }
}

namespace {

// Clears the code that an earlier conversion left in the map's
// transformation, so that each conversion answers for itself: one point
// outside the projection does not fail every later one. Only a projection
// the map asked for and could not set up keeps its code, and every
// conversion then fails.
void ClearConversionError(TMapAccess* doc) {
  // Only an active map with a projection asked for but not made ready keeps its error code.
  const bool refused = doc->TMap::IsActive() && !doc->ProjectionReady &&
                       doc->Passport.Register.DataProjection != 0;
  if (!refused) doc->Translate.ErrorCode = 0;
}

}  // namespace

// A map whose projection gives no geodetic coordinates converts nothing:
// the point stays as it was and the answer is 0.
int TMapAccess::PlaneToGeo(double& x, double& y) {
  // Without geodetic support the point is left unchanged.
  if (!IsGeoSupported()) return 0;
  double b = 0.0, l = 0.0;
  ClearConversionError(this);
  // x and y take the results even when the error code is set; only the answer tells the caller.
  Translate.XY2BL(x, y, &b, &l);
  x = b;
  y = l;
  return Translate.ErrorCode == 0 ? 1 : 0;
}

int TMapAccess::GeoToPlane(double& b, double& l) {
  if (!IsGeoSupported()) return 0;
  double x = 0.0, y = 0.0;
  ClearConversionError(this);
  Translate.BL2XY(b, l, &x, &y);
  b = x;
  l = y;
  return Translate.ErrorCode == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Geodetic systems

namespace {

// A datum shift of B, L, H in place.
using DatumShift = void (*)(double, double, double, double*, double*, double*);

// The height a map's point is shifted at when the caller gives none: the
// finest elevation matrix's height there; 0 where no matrix has one, as
// without open matrices.
double MatrixHeight(TMapAccess* doc, double x, double y) {
  const double h = GetPrecisionHeightValue(doc, x, y);
  // A value at or below MTL_NO_HEIGHT means no matrix has a height there, and 0 is used.
  return h <= MTL_NO_HEIGHT ? 0.0 : h;
}

// B, L, H shifted in place: 1, or 0 when the transformation holds an error.
int Shift(TMapAccess* doc, double& b, double& l, double& h, DatumShift shift) {
  ClearConversionError(doc);
  // The same variables serve as input and output of the shift.
  shift(b, l, h, &b, &l, &h);
  return doc->Translate.ErrorCode == 0 ? 1 : 0;
}

}  // namespace

int TMapAccess::ShiftedPlaneToGeo(double& x, double& y, double* h, int toWgs84) {
  // The height is looked up before PlaneToGeo rewrites x and y, because the matrices are read at
  // plane coordinates.
  double height = h != nullptr ? *h : MatrixHeight(this, x, y);
  if (!PlaneToGeo(x, y)) return 0;
  // Points of the 1942 datum go to WGS84; points of any other datum are
  // taken as WGS84 on the way to the 1942 datum.
  const bool on42 = Translate.EllipsoidKind == ELLIPSOID_KRASOVSKY;
  if (toWgs84 && on42) BL422BLWGS84(x, y, height, &x, &y, &height);
  if (!toWgs84 && !on42) BLWGS842BL42(x, y, height, &x, &y, &height);
  // The shifted height goes back only when the caller supplied one.
  if (h != nullptr) *h = height;
  return 1;
}

int TMapAccess::PlaneToGeoWGS84(double& x, double& y) {
  return ShiftedPlaneToGeo(x, y, nullptr, 1);
}
int TMapAccess::PlaneToGeoWGS84(double& x, double& y, double& h) {
  return ShiftedPlaneToGeo(x, y, &h, 1);
}
int TMapAccess::PlaneToGeo42(double& x, double& y) { return ShiftedPlaneToGeo(x, y, nullptr, 0); }
int TMapAccess::PlaneToGeo42(double& x, double& y, double& h) {
  return ShiftedPlaneToGeo(x, y, &h, 0);
}

// Without a height of its own the point takes the matrices' height at its
// plane position.
int TMapAccess::Geo42ToGeoWGS84(double& b, double& l) {
  double x = b, y = l;
  // When the point has no plane position the height is 0.
  double h = GeoToPlane(x, y) ? MatrixHeight(this, x, y) : 0.0;
  return Shift(this, b, l, h, BL422BLWGS84);
}
int TMapAccess::Geo42ToGeoWGS84(double& b, double& l, double& h) {
  return Shift(this, b, l, h, BL422BLWGS84);
}
int TMapAccess::GeoWGS84ToGeo42(double& b, double& l) {
  // Without a given height the shift uses 0, not a matrix height.
  double h = 0.0;
  return Shift(this, b, l, h, BLWGS842BL42);
}
int TMapAccess::GeoWGS84ToGeo42(double& b, double& l, double& h) {
  return Shift(this, b, l, h, BLWGS842BL42);
}
int TMapAccess::GeoEP90ToGeo42(double& b, double& l) {
  double h = 0.0;
  return Shift(this, b, l, h, BLEC902BL42);
}
int TMapAccess::GeoEP90ToGeo42(double& b, double& l, double& h) {
  return Shift(this, b, l, h, BLEC902BL42);
}
int TMapAccess::Geo42ToGeoEP90(double& b, double& l) {
  double h = 0.0;
  return Shift(this, b, l, h, BL422BLEC90);
}
int TMapAccess::Geo42ToGeoEP90(double& b, double& l, double& h) {
  return Shift(this, b, l, h, BL422BLEC90);
}
int TMapAccess::Geo42ToPlaneUTM(double& b, double& l) {
  double h = 0.0;
  // Without a height the conversion uses 0.
  return Geo42ToPlaneUTM(b, l, h);
}
int TMapAccess::Geo42ToPlaneUTM(double& b, double& l, double& h) {
  ClearConversionError(this);
  // The results overwrite b and l; h is read only.
  BL422XYNAHRWAN(b, l, h, &b, &l);
  return Translate.ErrorCode == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Documents as handles

TMapAccess* NewDocument() {
  // The document lives in pages of its own, built there by placement new; a throwing constructor
  // frees the pages and passes the exception on.
  void* block = plat::AllocPages(sizeof(TMapAccess));
  if (block == nullptr) return nullptr;
  TMapAccess* doc = nullptr;
  try {
    doc = new (block) TMapAccess;
  } catch (...) {
    plat::FreePages(block);  // a document that could not be made
    throw;
  }
  Documents& d = LiveDocuments();
  // Insertion happens under the lock; if it runs out of memory the document is destroyed and
  // freed, so no document exists outside the live set.
  std::lock_guard<std::mutex> guard(d.lock);
  try {
    d.live.insert(doc);
  } catch (const std::bad_alloc&) {
    doc->~TMapAccess();
    plat::FreePages(block);
    return nullptr;
  }
  return doc;
}

void FreeDocument(TMapAccess* doc) {
  if (doc == nullptr) return;
  {
    Documents& d = LiveDocuments();
    std::lock_guard<std::mutex> guard(d.lock);
    // An address not in the set is neither destroyed nor freed, so a second free of the same
    // handle does nothing.
    if (d.live.erase(doc) == 0) return;
    // docfind::last is cleared under the same lock, so it never names a freed document.
    if (docfind::last.load(std::memory_order_relaxed) == doc)
      docfind::last.store(nullptr, std::memory_order_release);
  }
  doc->~TMapAccess();
  // Destruction and freeing mirror NewDocument's placement new and page allocation.
  plat::FreePages(doc);
}

TMapAccess* docfind::Find(HMAP handle) {
  // A handle is taken as the document's address and accepted only when that address is in the live
  // set.
  const void* address = reinterpret_cast<const void*>(handle);
  if (address == nullptr) return nullptr;
  Documents& d = LiveDocuments();
  std::lock_guard<std::mutex> guard(d.lock);
  if (!d.live.count(address)) return nullptr;
  // The document found is recorded as the last one, for the next lookup.
  docfind::last.store(address, std::memory_order_release);
  return reinterpret_cast<TMapAccess*>(handle);
}

TMapAccess* DocumentOf(HMAP handle) {
  // Most calls name the document the call before named: found without a
  // lookup.
  return DocumentHere(handle);
}

HSITE SiteHandleOf(TMapAccess* doc, int n) {
  if (doc == nullptr) return 0;
  // Number 0 stands for the document's own map and gives its own handle; any other number gives
  // the address of that chain node.
  if (n == 0) return HSITE(HandleOf(doc));
  return reinterpret_cast<HSITE>(doc->GetSiteChain(n));
}

int SiteNumberOf(TMapAccess* doc, HSITE site) {
  if (doc == nullptr) return -1;
  // A null site or the document's own handle both mean number 0.
  if (site == 0 || site == HSITE(HandleOf(doc))) return 0;
  // Every call of a host through a user map's handle asks this: the chain
  // is walked once, not from its head for each number.
  const DATACHAIN& chain = doc->SiteChainHead;
  int n = 1;
  // The walk stops at a null link or after Count nodes, whichever comes first; numbers start at 1.
  for (const SITENODE* node = static_cast<const SITENODE*>(chain.First); node != nullptr && n <= chain.Count;
       node = node->Next, ++n)
    if (reinterpret_cast<HSITE>(node) == site) return n;
  // -1 means the site is not in this document's chain.
  return -1;
}

TMap* SiteMapOf(TMapAccess* doc, HSITE site) {
  const int n = SiteNumberOf(doc, site);
  if (n < 0) return nullptr;
  // Number 0 is the document itself as a TMap; any other number is the Map inside the chain node
  // the handle addresses.
  return n == 0 ? static_cast<TMap*>(doc) : &reinterpret_cast<SITENODE*>(site)->Map;
}

TMap* MapOfSite(HMAP hMap, HSITE site) {
  if (TMapAccess* doc = DocumentOf(hMap)) return SiteMapOf(doc, site);
  // When the handle is no live document the search falls to FindLiveMap.
  return FindLiveMap(hMap, site);
}

TMapAccess* DocumentOfSite(HSITE site) {
  if (site == 0) return nullptr;
  // A site handle may be a document's own handle; otherwise every live document's chain is
  // searched.
  if (TMapAccess* doc = DocumentOf(HMAP(site))) return doc;
  Documents& d = LiveDocuments();
  std::lock_guard<std::mutex> guard(d.lock);
  // The search runs under the live-set lock and costs a chain walk per document; only numbers
  // above 0 count, because 0 would mean the document's own handle.
  for (const void* live : d.live) {
    TMapAccess* doc = static_cast<TMapAccess*>(const_cast<void*>(live));
    if (SiteNumberOf(doc, site) > 0) return doc;
  }
  return nullptr;
}

int LiveDocumentCount() {
  Documents& d = LiveDocuments();
  std::lock_guard<std::mutex> guard(d.lock);
  // The count is read under the lock, so it matches the set at that moment.
  return int(d.live.size());
}
