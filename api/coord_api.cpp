// The coordinate functions: each checks its handle and pointers and calls
// the document, a map's transformation or a transformation of its own.
#include "api/coord_api.h"

#include <cmath>

#include "common/door.h"
#include "common/textformat.h"
#include "document/mapaccess.h"
#include "geodesy/measure.h"
#include "geodesy/translate.h"
#include "objects/objectinfo.h"

namespace {

// Every angle in this file is in radians, and degrees are converted through kPi/180.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// The document of a handle with both variables, or null.
TMapAccess* Document(HMAP hMap, const double* a, const double* b) {
  // Both coordinate pointers are tested before the handle is looked up, so a null pointer answers
  // null just as a bad handle does.
  return a && b ? DocumentOf(hMap) : nullptr;
}

// The map of a distance: the main map with its data open, else the first
// user map with its data open.
TMap* DistanceMap(TMapAccess* doc) {
  // The document converts to TMap* as its own main map, so it is used whenever its data is open.
  // GetMap(1) is the first user map.
  if (doc->IsActive()) return doc;
  // When the main map is closed and user map 1 is missing or closed, the null result sends the
  // caller back to the plane distance.
  TMap* site = doc->GetMap(1);
  return site && site->IsActive() ? site : nullptr;
}

// A transformation of Gauss-Krueger on Krasovsky about the meridian L (a
// zone system on the map's ellipsoid when the map's own kind is one), for
// a map with geodetic support; L below 0 gets a turn added.
int SetTranslateMeridian(TMap* map, double* L, TTranslate* t) {
  // A map without ProjectionReady gives 0 and leaves t and L as they were.
  if (!map || !t || !map->ProjectionReady) return 0;
  // L is changed in place, so the caller's longitude is wrapped too. For example, -0.1 becomes
  // 6.1832. The second test only catches a value that was below -2π, and that value is clamped to
  // 0.
  if (*L < 0) *L += kTwoPi;
  if (*L < 0) *L = 0;
  // The axis meridian L is the third value, and every other value is 0.
  CONSTPROJ p = {0, 0, *L, 0, 0, 0};
  // A map in UTM zones keeps its own ellipsoid. Every other kind of map gets Gauss-Krueger on
  // Krasovsky, whatever its ellipsoid is.
  if (map->Translate.ProjectionKind == PRJ_ZONEUTM)
    SetProjection(t, PRJ_ZONEUTM, &p, map->Translate.EllipsoidKind);
  else
    SetProjection(t, PRJ_GAUSSKRUGER, &p, ELLIPSOID_KRASOVSKY);
  return 1;
}

// A 6-degree zone's Gauss-Krueger on Krasovsky.
bool ZoneTranslate(LONG zone, TTranslate* t) {
  // A zone outside 1..60 gives an axis of 0.0, which is taken here as failure.
  const double axis = mapGetAxisMeridianByZone(zone);
  if (axis == 0.0) return false;
  CONSTPROJ p = {0, 0, axis, 0, 0, 0};
  // Success means SetProjection returned 0.
  return t->SetProjection(PRJ_GAUSSKRUGER, &p, ELLIPSOID_KRASOVSKY) == 0;
}

// Converts a point in place by one of the document's conversions between
// its coordinate kinds: 1, or 0 for a bad handle or pointer.
LONG Convert(HMAP hMap, double* x, double* y, void (TMapAccess::*convert)(double&, double&) const) {
  TMapAccess* doc = Document(hMap, x, y);
  if (doc == nullptr) return 0;
  (doc->*convert)(*x, *y);
  return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// The document's coordinate kinds

MAPAPI LONG WINAPI mapMapToPicture(HMAP hMap, double* x, double* y) MC_DOOR {
  return Convert(hMap, x, y, &TMapAccess::MapToPicture);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapMapToPlane(HMAP hMap, double* x, double* y) MC_DOOR {
  return Convert(hMap, x, y, &TMapAccess::MapToPlane);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPictureToMap(HMAP hMap, double* x, double* y) MC_DOOR {
  return Convert(hMap, x, y, &TMapAccess::PictureToMap);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPictureToPlane(HMAP hMap, double* x, double* y) MC_DOOR {
  return Convert(hMap, x, y, &TMapAccess::PictureToPlane);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPlaneToMap(HMAP hMap, double* x, double* y) MC_DOOR {
  return Convert(hMap, x, y, &TMapAccess::PlaneToMap);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPlaneToPicture(HMAP hMap, double* x, double* y) MC_DOOR {
  return Convert(hMap, x, y, &TMapAccess::PlaneToPicture);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPlaneToGeo(HMAP hMap, double* x, double* y) MC_DOOR {
  TMapAccess* doc = Document(hMap, x, y);
  // Here PlaneToGeo's own result is returned, rather than a fixed 1 as in Convert.
  return doc ? doc->PlaneToGeo(*x, *y) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGeoToPlane(HMAP hMap, double* b, double* l) MC_DOOR {
  TMapAccess* doc = Document(hMap, b, l);
  return doc ? doc->GeoToPlane(*b, *l) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapIsGeoSupported(HMAP hMap) MC_DOOR {
  // Only the handle is needed, since no coordinates take part.
  TMapAccess* doc = DocumentOf(hMap);
  return doc ? doc->IsGeoSupported() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetTotalBorder(HMAP hMap, DFRAME* frame, LONG kind) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // On any failure frame is left unwritten.
  if (doc == nullptr || frame == nullptr) return 0;
  // Kind 2 is the picture frame. Its whole-number FRAME corners are copied as doubles, and it
  // needs no geodetic support.
  if (kind == 2) {
    const FRAME& p = doc->PictureFrame;
    *frame = DFRAME{double(p.X1), double(p.Y1), double(p.X2), double(p.Y2)};
    return 1;
  }
  // Kind 1 is the stored Region in map coordinates, kind 3 is that region in plane coordinates,
  // and kind 4 is it in geodetic coordinates, which needs geodetic support. Kinds 0 and below, and
  // 5 and up, give 0.
  if (kind < 1 || kind > 4 || (kind == 4 && !doc->IsGeoSupported())) return 0;
  DFRAME f = doc->Region;
  // The corners are converted one by one. For kind 4 the frame therefore holds the geodetic values
  // of the two plane corners, not a latitude-longitude box around the region.
  if (kind >= 3) {
    doc->MapToPlane(f.X1, f.Y1);
    doc->MapToPlane(f.X2, f.Y2);
  }
  if (kind == 4) {
    doc->PlaneToGeo(f.X1, f.Y1);
    doc->PlaneToGeo(f.X2, f.Y2);
  }
  *frame = f;
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapTransformPoints(HMAP hMap, DOUBLEPOINT* src, LONG from, DOUBLEPOINT* dst,
                                      LONG to, LONG count) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (doc == nullptr || src == nullptr || dst == nullptr) return 0;
  // from, to and count go on to TransformPoints as given; note that count is passed before to. The
  // answer is 1 once the document and both arrays are present.
  doc->TransformPoints(src, from, dst, count, to);
  return 1;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Geodetic systems

MAPAPI LONG WINAPI mapPlaneToGeoWGS84(HMAP hMap, double* x, double* y) MC_DOOR {
  TMapAccess* doc = Document(hMap, x, y);
  return doc ? doc->PlaneToGeoWGS84(*x, *y) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPlaneToGeoWGS843D(HMAP hMap, double* x, double* y, double* h) MC_DOOR {
  TMapAccess* doc = Document(hMap, x, y);
  // The 3D forms also need h, and the height goes through the same conversion as b and l.
  return doc && h ? doc->PlaneToGeoWGS84(*x, *y, *h) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPlaneToGeo42(HMAP hMap, double* x, double* y) MC_DOOR {
  TMapAccess* doc = Document(hMap, x, y);
  return doc ? doc->PlaneToGeo42(*x, *y) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPlaneToGeo423D(HMAP hMap, double* x, double* y, double* h) MC_DOOR {
  TMapAccess* doc = Document(hMap, x, y);
  return doc && h ? doc->PlaneToGeo42(*x, *y, *h) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGeo42ToGeoWGS84(HMAP hMap, double* b, double* l) MC_DOOR {
  TMapAccess* doc = Document(hMap, b, l);
  return doc ? doc->Geo42ToGeoWGS84(*b, *l) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGeo42ToGeoWGS843D(HMAP hMap, double* b, double* l, double* h) MC_DOOR {
  TMapAccess* doc = Document(hMap, b, l);
  return doc && h ? doc->Geo42ToGeoWGS84(*b, *l, *h) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGeoWGS84ToGeo42(HMAP hMap, double* b, double* l) MC_DOOR {
  TMapAccess* doc = Document(hMap, b, l);
  return doc ? doc->GeoWGS84ToGeo42(*b, *l) : 0;
} MC_DOOR_FAILS(0)

// The handle is only tested: the shift needs nothing of the document.
MAPAPI LONG WINAPI mapGeoWGS84ToGeo423D(HMAP hMap, double* b, double* l, double* h) MC_DOOR {
  // BLWGS842BL42 reads the old b, l and h as values and writes the results back through the same
  // three pointers.
  if (Document(hMap, b, l) == nullptr || h == nullptr) return 0;
  BLWGS842BL42(*b, *l, *h, b, l, h);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGeoEP90ToGeo42(HMAP hMap, double* b, double* l) MC_DOOR {
  TMapAccess* doc = Document(hMap, b, l);
  return doc ? doc->GeoEP90ToGeo42(*b, *l) : 0;
} MC_DOOR_FAILS(0)

// Always 1 for a document.
MAPAPI LONG WINAPI mapGeoEP90ToGeo423D(HMAP hMap, double* b, double* l, double* h) MC_DOOR {
  TMapAccess* doc = Document(hMap, b, l);
  if (doc == nullptr || h == nullptr) return 0;
  doc->GeoEP90ToGeo42(*b, *l, *h);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGeo42ToGeoEP90(HMAP hMap, double* b, double* l) MC_DOOR {
  TMapAccess* doc = Document(hMap, b, l);
  return doc ? doc->Geo42ToGeoEP90(*b, *l) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGeo42ToGeoEP903D(HMAP hMap, double* b, double* l, double* h) MC_DOOR {
  TMapAccess* doc = Document(hMap, b, l);
  return doc && h ? doc->Geo42ToGeoEP90(*b, *l, *h) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGeo42ToPlaneUTM(HMAP hMap, double* b, double* l) MC_DOOR {
  TMapAccess* doc = Document(hMap, b, l);
  return doc ? doc->Geo42ToPlaneUTM(*b, *l) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGeo42ToPlaneUTM3D(HMAP hMap, double* b, double* l, double* h) MC_DOOR {
  TMapAccess* doc = Document(hMap, b, l);
  return doc && h ? doc->Geo42ToPlaneUTM(*b, *l, *h) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGeoWGS84ToPlane42(HMAP hMap, double* b, double* l) MC_DOOR {
  // This takes two steps: a datum shift to 1942 geodetic, then the document's geodetic-to-plane
  // conversion. A 0 from the shift returns 0 before any plane conversion.
  if (!mapGeoWGS84ToGeo42(hMap, b, l)) return 0;
  return mapGeoToPlane(hMap, b, l);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGeoWGS84ToPlane3D(HMAP hMap, double* b, double* l, double* h) MC_DOOR {
  TMapAccess* doc = Document(hMap, b, l);
  if (doc == nullptr || h == nullptr) return 0;
  // The datum shift runs only for a map on Krasovsky. For any other ellipsoid the WGS84 values go
  // straight to GeoToPlane, and h is left as given.
  if (doc->Translate.EllipsoidKind == ELLIPSOID_KRASOVSKY && !mapGeoWGS84ToGeo423D(hMap, b, l, h))
    return 0;
  return mapGeoToPlane(hMap, b, l);
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// 6-degree zones

MAPAPI LONG WINAPI mapPlaneToPlaneByZone(LONG zone1, LONG zone2, double* x, double* y) MC_DOOR {
  // In the same zone there is nothing to convert, so the answer is 1 even for null pointers.
  if (zone1 == zone2) return 1;
  if (x == nullptr || y == nullptr) return 0;
  TTranslate t;
  // The point goes through geodetic coordinates: the zone1 plane point becomes B and L on zone1's
  // meridian, and is then projected on zone2's. One TTranslate is set anew for each zone.
  if (!ZoneTranslate(zone1, &t)) return 0;
  double b, l;
  t.XY2BL(*x, *y, &b, &l);
  if (!ZoneTranslate(zone2, &t)) return 0;
  t.BL2XY(b, l, x, y);
  // The answer is decided by ErrorCode as BL2XY leaves it.
  return t.ErrorCode == 0 ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPlaneToGeo42ByZone(LONG zone, double* x, double* y) MC_DOOR {
  // Unlike mapPlaneToPlaneByZone there is no same-zone shortcut, so the pointers are always
  // tested.
  if (x == nullptr || y == nullptr) return 0;
  TTranslate t;
  if (!ZoneTranslate(zone, &t)) return 0;
  double b, l;
  // The outputs replace the inputs in order: x receives latitude B and y receives longitude L,
  // both in radians.
  t.XY2BL(*x, *y, &b, &l);
  *x = b;
  *y = l;
  return t.ErrorCode == 0 ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGeo42ToPlaneByOwnZone(double* b, double* l) MC_DOOR {
  if (b == nullptr || l == nullptr) return 0;
  TTranslate t;
  // The zone is chosen from the point's own longitude before projecting, so the result lies in the
  // point's own zone.
  t.SetNumberZone(*l);
  double x, y;
  t.BL2XY_GK(*b, *l, &x, &y);
  *b = x;
  *l = y;
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetAxisMeridianByZone(LONG zone) MC_DOOR {
  if (zone < 1 || zone > 60) return 0.0;
  // This is the centre of the zone in radians. Zone 1 gives 3°, zone 31 gives 183° (3.1940 rad)
  // and zone 60 gives 357°.
  return ((zone - 1) * 6 + 3) * kPi / 180;
} MC_DOOR_FAILS(0)

// A longitude just west of 0 that reduces to a whole turn is in zone 60;
// one that is no number has no zone (0).
MAPAPI LONG WINAPI mapGetZoneByMeridian(double l) MC_DOOR {
  // NaN and the infinities give zone 0, which mapGetAxisMeridianByZone turns into 0.0.
  if (!std::isfinite(l)) return 0;
  // l is reduced by whole turns toward zero and keeps its sign. For example, 7.0 becomes 0.7168,
  // while -0.5 stays -0.5 here and is then lifted to 5.7832.
  l -= kTwoPi * std::trunc(l / kTwoPi);
  if (l < 0) l += kTwoPi;
  // The zone is the number of whole 6-degree steps plus 1. For example, 0.7168 rad is 41.07°,
  // which is 6 steps and zone 7, and 5.7832 rad is 331.36°, which is 55 steps and zone 56.
  const LONG zone = static_cast<LONG>(std::trunc(l * 180 / kPi / 6)) + 1;
  return zone > 60 ? 60 : zone;
} MC_DOOR_FAILS(0)

namespace {

// Both setters below share this helper, which turns a zone number, 0 included, into the main map's
// axis meridian.
LONG SetAxisMeridianOfZone(HMAP hMap, LONG zone) {
  TMapAccess* doc = DocumentOf(hMap);
  // Only a document whose main map is open and of map type 1 is changed; any other document gives
  // 0.
  if (doc == nullptr || !doc->IsActive() || doc->MapType() != 1) return 0;
  TMap* map = doc->GetMap(0);
  if (map == nullptr) return 0;
  // A non-finite longitude reaches here as zone 0, so the axis meridian becomes 0.0 by that path
  // as well.
  map->AxisMeridian(mapGetAxisMeridianByZone(zone));
  // The map's conversions follow the new axis meridian at once.
  map->SetDataProjection();
  // The map is saved within this call, straight after the change.
  map->Save(1);
  return 1;
}

}  // namespace

MAPAPI LONG WINAPI mapSetAxisMeridianByMeridian(HMAP hMap, double l) MC_DOOR {
  return SetAxisMeridianOfZone(hMap, mapGetZoneByMeridian(l));
} MC_DOOR_FAILS(0)

// A Y whose millions are no zone sets the axis meridian 0.0.
MAPAPI LONG WINAPI mapSetAxisMeridianByPlaneY(HMAP hMap, double y) MC_DOOR {
  // The millions part of Y is the zone number. For example, 7 512 345.0 gives 7 and so zone 7. A Y
  // below 1 000 000, or from 61 000 000 up, gives zone 0.
  const double millions = std::trunc(y * 1e-6);
  const LONG zone = millions >= 1 && millions <= 60 ? static_cast<LONG>(millions) : 0;
  return SetAxisMeridianOfZone(hMap, zone);
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Object copies

MAPAPI LONG WINAPI mapReadObjectCopyByNumber(HOBJ info, LONG number) MC_DOOR {
  // FromOpenHandle gives null for a handle it does not accept, and that answers 0.
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->ReadObjectCopyByNumber(number) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDeleteObjectCopyToNumber(HOBJ info, LONG number) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->DeleteObjectCopyToNumber(number) : 0;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Distances and angles

MAPAPI double WINAPI mapDistance(DOUBLEPOINT* a, DOUBLEPOINT* b) MC_DOOR {
  // A temporary TMeasure is made for each call, and a null point gives 0.0.
  return a && b ? TMeasure().Distance(a, b) : 0.0;
} MC_DOOR_FAILS(0)

// Without a document (a null or foreign handle) the distance is the plane
// one; a null point gives 0.0.
MAPAPI double WINAPI mapRealDistance(HMAP hMap, DOUBLEPOINT* a, DOUBLEPOINT* b) MC_DOOR {
  // The points are tested before the handle, so a null point gives 0.0 even with a good document.
  if (a == nullptr || b == nullptr) return 0.0;
  TMapAccess* doc = DocumentOf(hMap);
  if (doc == nullptr) return mapDistance(a, b);
  TMap* map = DistanceMap(doc);
  if (map == nullptr) return mapDistance(a, b);
  TTranslate local;
  DOUBLEPOINT g1, g2;
  // Both points are taken to geodetic coordinates through the chosen map's own transformation.
  // They are then projected again on a system whose axis runs through the first point, and
  // measured on that plane.
  map->Translate.XY2BL(a->X, a->Y, &g1.X, &g1.Y);
  // SetTranslateMeridian wraps g1.Y into [0, 2π) in place. Without projection support, the answer
  // falls back to the plane distance between the original points.
  if (!SetTranslateMeridian(map, &g1.Y, &local)) return mapDistance(a, b);
  map->Translate.XY2BL(b->X, b->Y, &g2.X, &g2.Y);
  // Only a negative second longitude is lifted by a turn, matching what SetTranslateMeridian did
  // to the first.
  if (g2.Y < 0) g2.Y += kTwoPi;
  DOUBLEPOINT p1, p2;
  local.BL2XY(g1.X, g1.Y, &p1.X, &p1.Y);
  local.BL2XY(g2.X, g2.Y, &p2.X, &p2.Y);
  return TMeasure().Distance(&p1, &p2);
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapBisectorAngle(DOUBLEPOINT* a, DOUBLEPOINT* b, DOUBLEPOINT* c) MC_DOOR {
  // A null point of the three gives 0.0, and the angle itself comes from TMeasure.
  return a && b && c ? TMeasure().BisectorAngle(a, b, c) : 0.0;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Degrees, minutes and seconds

MAPAPI LONG WINAPI mapSignDegreeToRadian(SIGNDEGREE* in, double* out) MC_DOOR {
  if (in == nullptr || out == nullptr) return 0;
  // Degrees, minutes and seconds are summed as a magnitude and the sign is applied afterwards. For
  // example, Sign -1 with 30°30'0" gives -30.5°, which is -0.5323 rad.
  double v = in->Degree + in->Minute * (1.0 / 60) + in->Second * (1.0 / 3600);
  if (in->Sign < 0) v = -v;
  *out = v * kPi * (1.0 / 180);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapRadianToSignDegree(double* in, SIGNDEGREE* out) MC_DOOR {
  if (in == nullptr || out == nullptr) return 0;
  RadianToSignDegree(*in, out);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDegreeToRadian(DEGREE* in, double* out) MC_DOOR {
  if (in == nullptr || out == nullptr) return 0;
  *out = (in->Degree + in->Minute * (1.0 / 60) + in->Second * (1.0 / 3600)) * kPi * (1.0 / 180);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapRadianToDegree(double* in, DEGREE* out) MC_DOOR {
  if (in == nullptr || out == nullptr) return 0;
  RadianToDegree(*in, out);
  return 1;
} MC_DOOR_FAILS(0)
