// An object's metric for a host, forwarded to the map object and its
// metric buffer. The tools that rebuild the metric (splines of one subject,
// zones) assemble the new record in a buffer of their own and load it into
// the object only when it is complete, so a failure leaves the object as
// it was.
#include "api/objmetric_api.h"

#include <cmath>

#include "api/coord_api.h"
#include "common/door.h"
#include "document/mapaccess.h"
#include "geometry/buildzone.h"
#include "geometry/spline.h"
#include "mapstore/map.h"
#include "objects/objectinfo.h"

namespace {

// The object of a handle with a metric record, or null.
TObjectInfo* MetricObject(HOBJ info) {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  // Callers that read Metric.Record directly go through this check, so an object without a metric
  // record answers 0 instead of being dereferenced.
  return object != nullptr && object->Metric.Record != nullptr ? object : nullptr;
}

bool HasSubject(TObjectInfo* object, LONG subject) {
  // Contours are numbered from 0 up to Record->Count inclusive, so with Count 2 the valid subjects
  // are 0, 1 and 2. Negative numbers are refused.
  return subject >= 0 && subject <= LONG(object->Metric.Record->Count);
}

// Copies the text entry of contour `from` of `source` to the contour the
// target's cursor is on, when both carry texts.
void CopyText(TDataEdit& source, int from, TDataEdit& target) {
  // Nothing is copied unless both buffers were created with texts and contour `from` exists.
  // Putting the source cursor on that contour is what lets GetTextData read its entry.
  if (!source.TextFlag || !target.TextFlag || source.FirstPointSubject(from) == nullptr) return;
  const char* entry = source.GetTextData();
  if (entry != nullptr) target.PutTextData(reinterpret_cast<const TEXTDATA*>(entry));
}

// Appends the points of contour `from` of `source`, with their heights
// when both records have heights, as contour `to` of the target (created
// first unless it is contour 0). False when a point cannot be written.
bool CopyContour(TDataEdit& source, int from, TDataEdit& target, int to) {
  // Contours are created one after another, so callers must copy contours 0, 1, 2 and so on in
  // order.
  if (to > 0 && !target.CreateSubject()) return false;
  // Heights are carried only when both records are 3D. Otherwise only X and Y are written.
  const bool heights = MetricIs3D(source.Record->Ident) && MetricIs3D(target.Record->Ident);
  const int count = source.PointCount(from);
  // An empty contour stays empty in the target. A non-empty contour needs the cursor on its first
  // point before any reading.
  if (count > 0 && source.FirstPointSubject(from) == nullptr) return false;
  for (int i = 1; i <= count; ++i) {
    // After FirstPointSubject the cursor is already on point 1, and each later point is reached
    // with NextPoint. A contour shorter than its count fails the copy instead of repeating points.
    if (i > 1 && source.NextPoint() == nullptr) return false;
    // The source height is read before the append, so that HDouble(h) on the target sets the point
    // just appended.
    const double h = source.HDouble();
    if (!target.AppendPointSubject(to, source.XDouble(), source.YDouble())) return false;
    if (heights) target.HDouble(h);
  }
  return true;
}

// The object's metric rebuilt aside with contour `subject` taken from
// contour 0 of `with`: the other contours keep their numbers, points and
// (when `texts`) text entries. The object is changed only when all was
// built.
int ReplaceContour(TObjectInfo* object, int subject, TDataEdit& with, bool texts) {
  TDataEdit& metric = object->Metric;
  // `built` is a separate buffer. The object's metric can therefore be read through the whole loop
  // and is replaced by a single Load at the end.
  TDataEdit built;
  built.Init();
  bool ok = built.Create(int(metric.Record->Ident), texts ? 1 : 0) != 0;
  // A failed Create sets `subjects` to -1, which skips the loop. With Count 2 and subject 1,
  // contours 0 and 2 come from the object and contour 1 comes from contour 0 of `with`.
  const int subjects = ok ? metric.Record->Count : -1;
  for (int k = 0; ok && k <= subjects; ++k) {
    ok = k == subject ? CopyContour(with, 0, built, k) : CopyContour(metric, k, built, k);
    // Texts are copied from the object's metric for every contour, including the replaced one, so
    // the new contour keeps the old text entry.
    if (ok && texts) CopyText(metric, k, built);
  }
  if (ok) ok = object->Metric.Load(built.Record, texts ? 1 : 0) != 0;
  // `built` is freed whether or not Load succeeded.
  built.Free();
  if (!ok) return 0;
  // The flag is set only after a successful load, so a failed rebuild leaves it as it was.
  object->Metric.ChangedFlag = 1;
  return 1;
}

// Plane point n of a subject, false when there is none.
bool PlanePoint(TObjectInfo* object, int n, int subject, DOUBLEPOINT* p) {
  // Points are numbered from 1, so n runs from 1 to PointCount(subject). A subject with no points
  // fails for every n.
  if (n < 1 || n > object->PointCount(subject)) return false;
  p->X = object->XPlane(n, subject);
  p->Y = object->YPlane(n, subject);
  return true;
}

bool MapHasProjection(const TMap* map) {
  // mapSideAzimuth uses this check and falls back to the plane direction when it is false.
  return map != nullptr && map->IsActive() && map->ProjectionReady;
}

// Metres to the units of the object's metric.
double ToMetricUnits(const TObjectInfo* object, double metres) {
  const TMap* map = object->GetMap();
  // Without a map, on a real-place map, or with a Factor of zero or less, metres pass unchanged.
  // For example, 20 m with Factor 4 gives 5 units.
  return map != nullptr && !map->IsRealPlace() && map->Factor > 0 ? metres / map->Factor : metres;
}

}  // namespace

// ---------------------------------------------------------------------------
// Contours and points

MAPAPI LONG WINAPI mapGetExclusiveSubject(HOBJ info, LONG subject) MC_DOOR {
  TObjectInfo* object = MetricObject(info);
  return object ? object->Metric.GetExclusiveSubject(subject) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCircuitousSubject(HOBJ info, LONG subject) MC_DOOR {
  TObjectInfo* object = MetricObject(info);
  if (object == nullptr) return 0;
  const int count = object->PointCount(subject);
  DOUBLEPOINT first, last;
  if (count < 1 || !PlanePoint(object, 1, subject, &first) ||
      !PlanePoint(object, count, subject, &last))
    return 0;
  // The ends must match exactly, with no tolerance. A single-point contour compares point 1 with
  // itself and so answers 1.
  return first.X == last.X && first.Y == last.Y ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectFrame(HOBJ info, DFRAME* frame) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->ObjectFramePlane(frame) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectViewFrame(HOBJ info, DFRAME* frame) MC_DOOR {
  // Passes `rebuild` as 0.
  return mapObjectViewFrameEx(info, frame, 0);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapObjectViewFrameEx(HOBJ info, DFRAME* frame, LONG rebuild) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->ViewObjectFramePlane(frame, rebuild) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPointCount(HOBJ info, LONG subject) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->PointCount(subject) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPolyCount(HOBJ info) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->PolyCount() : 0;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapXPlane(HOBJ info, LONG number, LONG subject) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->XPlane(number, subject) : 0.0;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapYPlane(HOBJ info, LONG number, LONG subject) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->YPlane(number, subject) : 0.0;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapHPlane(HOBJ info, LONG number, LONG subject) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->HPlane(number, subject) : 0.0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapAppendPointPlane(HOBJ info, double x, double y, LONG subject) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->AppendPointPlane(x, y, subject) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDeletePointPlane(HOBJ info, LONG number, LONG subject) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->DeletePoint(number, subject) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapInsertPointPlane(HOBJ info, double x, double y, LONG number,
                                       LONG subject) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->InsertPointPlane(x, y, number, subject) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapUpdatePointPlane(HOBJ info, double x, double y, LONG number,
                                       LONG subject) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->UpdatePointPlane(x, y, number, subject) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapUpdatePointPlaneInMap(HOBJ info, double x, double y, LONG number,
                                            LONG subject) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->UpdatePointPlaneInMap(x, y, number, subject, OBJECT_MOVE_PRECISION)
                : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapUpdatePointPlane3DInMap(HOBJ info, double x, double y, double h,
                                              LONG number, LONG subject) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->UpdatePointPlane3DInMap(x, y, h, number, subject,
                                                  OBJECT_MOVE_PRECISION)
                : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapUpdatePointPlaneInLayer(HOBJ info, double x, double y, LONG number,
                                              LONG subject) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->UpdatePointPlaneInLayer(x, y, number, subject, OBJECT_MOVE_PRECISION)
                : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapUpdatePointPlane3DInLayer(HOBJ info, double x, double y, double h,
                                                LONG number, LONG subject) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->UpdatePointPlane3DInLayer(x, y, h, number, subject,
                                                    OBJECT_MOVE_PRECISION)
                : 0;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapSetXPlane(HOBJ info, double x, LONG number, LONG subject) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->XPlane(x, number, subject) : 0.0;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapSetYPlane(HOBJ info, double y, LONG number, LONG subject) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->YPlane(y, number, subject) : 0.0;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapSetHPlane(HOBJ info, double h, LONG number, LONG subject) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->HPlane(h, number, subject) : 0.0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCreateSubject(HOBJ info) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->CreateSubject() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapDeleteSubject(HOBJ info, LONG subject) MC_DOOR {
  TObjectInfo* object = MetricObject(info);
  if (object == nullptr) return 0;
  // The buffer removes contours only from under a cursor, which a metric
  // just read does not have yet.
  if (object->Metric.CurrentPoint == nullptr) object->Metric.DescPointSubject(0);
  return object->DeleteSubject(subject);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetCurrentSubject(HOBJ info) MC_DOOR {
  TObjectInfo* object = MetricObject(info);
  return object ? object->Metric.SubjectNumber : 0;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Direction and whole-object changes

MAPAPI LONG WINAPI mapObjectDirect(HOBJ info) MC_DOOR {
  TObjectInfo* object = MetricObject(info);
  // Only the direction of contour 0 is asked for.
  return object ? object->Metric.GetDirection(0) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapChangeObjectDirect(HOBJ info) MC_DOOR {
  TObjectInfo* object = MetricObject(info);
  return object ? object->Metric.ChangeDirection() : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapRelocateObjectPlane(HOBJ info, DOUBLEPOINT* delta) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object && delta ? object->RelocateObject(delta) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapRelocateObject(HMAP hMap, HOBJ info, DOUBLEPOINT* delta, LONG kind) MC_DOOR {
  TObjectInfo* object = MetricObject(info);
  if (DocumentOf(hMap) == nullptr || object == nullptr || delta == nullptr) return 0;
  // Kind 3 is the plane system that mapRelocateObjectPlane also uses, so `delta` is applied as
  // given.
  if (kind == 3) return object->RelocateObject(delta);
  // The other accepted kinds are 1, 2 and 4, and 4 only when mapIsGeoSupported agrees.
  if (kind < 1 || kind > 4 || (kind == 4 && !mapIsGeoSupported(hMap))) return 0;
  // A displacement is no point: both ends of it, starting at the object's
  // first point, are converted, and their difference moves the object.
  DOUBLEPOINT start{0.0, 0.0};
  // An object with no points keeps `start` at 0,0, so the displacement is converted around the
  // plane origin instead.
  PlanePoint(object, 1, 0, &start);
  DOUBLEPOINT from = start, to;
  // Suppose `start` (100,200) converts to (x,y) in `kind`. Adding `delta` (1,2) gives (x+1,y+2).
  // If that converts back to (101.5,202.3), the object moves by (1.5,2.3) in the plane.
  if (!mapTransformPoints(hMap, &from, 3, &from, kind, 1)) return 0;
  to = DOUBLEPOINT{from.X + delta->X, from.Y + delta->Y};
  if (!mapTransformPoints(hMap, &to, kind, &to, 3, 1)) return 0;
  const DOUBLEPOINT plane{to.X - start.X, to.Y - start.Y};
  // A conversion that yields infinity or NaN refuses the move, and the object stays where it was.
  if (!std::isfinite(plane.X) || !std::isfinite(plane.Y)) return 0;
  return object->RelocateObject(&plane);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapLinearFilter(HOBJ info, double precision) MC_DOOR {
  TObjectInfo* object = MetricObject(info);
  return object ? object->Metric.LinearFilter(precision) : 0;
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Splines, arcs and zones

namespace {

// `a` is the corner or bulge value. A negative subject rebuilds the whole metric from
// spline.Result. Any other subject rebuilds only that contour through ReplaceContour, so the other
// contours keep their points and, when the metric has texts, their text entries.
LONG Spline(HOBJ info, LONG subject, LONG a, LONG points, double precision, bool envelope) {
  TObjectInfo* object = MetricObject(info);
  if (object == nullptr || (subject >= 0 && !HasSubject(object, subject))) return 0;
  TSplin spline;
  TDataEdit& metric = object->Metric;
  if (subject < 0) {
    const int built = envelope ? spline.BuildOgib(&metric, a, points, precision)
                               : spline.BuildSglad(&metric, a, points, precision);
    // The whole-object result is loaded with the text flag 0.
    if (!built || !metric.Load(spline.Result.Record, 0)) return 0;
    metric.ChangedFlag = 1;
    return 1;
  }
  const int built = envelope ? spline.BuildOgibSubject(&metric, subject, a, points, precision)
                             : spline.BuildSgladSubject(&metric, subject, a, points, precision);
  return built ? ReplaceContour(object, subject, spline.Result, metric.TextFlag != 0) : 0;
}

}  // namespace

MAPAPI LONG WINAPI mapCashionSpline(HOBJ info, LONG corner, LONG points, double precision) MC_DOOR {
  return Spline(info, -1, corner, points, precision, false);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCashionSplineSubject(HOBJ info, LONG subject, LONG corner, LONG points,
                                           double precision) MC_DOOR {
  // Negative subjects are refused here, because Spline would treat them as the whole object.
  return subject >= 0 ? Spline(info, subject, corner, points, precision, false) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSmoothObject(HOBJ info, HMAP, LONG corner, LONG points) MC_DOOR {
  // The map handle is not read. The precision passed is -1.0.
  return mapCashionSpline(info, corner, points, -1.0);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSmoothObjectEx(HOBJ info, double corner, LONG points) MC_DOOR {
  // `corner` must fit in a LONG before the cast. NaN fails the comparison and infinity exceeds the
  // bound, so both answer 0. A value such as 45.9 becomes 45.
  if (!(std::fabs(corner) < 2147483647.0)) return 0;
  return mapCashionSpline(info, LONG(corner), points, -1.0);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapBendSpline(HOBJ info, LONG bulge, LONG points, double precision) MC_DOOR {
  return Spline(info, -1, bulge, points, precision, true);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapBendSplineSubject(HOBJ info, LONG subject, LONG bulge, LONG points,
                                        double precision) MC_DOOR {
  return subject >= 0 ? Spline(info, subject, bulge, points, precision, true) : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCreateArc(HMAP hMap, HOBJ info, DOUBLEPOINT* first, DOUBLEPOINT* centre,
                                DOUBLEPOINT* last, double radius) MC_DOOR {
  TObjectInfo* object = MetricObject(info);
  // A negative radius passes this check. Only zero and non-finite radii are refused.
  if (DocumentOf(hMap) == nullptr || object == nullptr || first == nullptr || centre == nullptr ||
      last == nullptr || radius == 0.0 || !std::isfinite(radius))
    return 0;
  const TMap* map = object->GetMap();
  if (map == nullptr) return 0;
  // The metric keeps the units of its sheet, counted from the sheet's
  // origin.
  DOUBLEPOINT p[3] = {*first, *centre, *last};
  // For example, X 1050 with X0 1000, Factor 10 and Origin.X 2 becomes (1050 - 1000) / 10 - 2 = 3,
  // and the radius is divided by the same Factor.
  if (!map->IsRealPlace()) {
    if (!(map->Factor > 0)) return 0;
    radius /= map->Factor;
    for (DOUBLEPOINT& q : p)
      q = DOUBLEPOINT{(q.X - map->X0) / map->Factor - object->Origin.X,
                      (q.Y - map->Y0) / map->Factor - object->Origin.Y};
  }
  // On a real-place map the points and radius are passed as given.
  return object->Metric.BuildCircular(&p[0], &p[1], &p[2], radius);
} MC_DOOR_FAILS(0)

namespace {

// A refused zone leaves the object as it was, with its last error saying
// why: MAPERR_INPUT for a width, subject or contour no zone can be built
// from, MAPERR_MEMORY when the zone cannot be written into the metric.
LONG Zone(double width, HOBJ info, LONG subject, LONG cap, bool half) {
  TObjectInfo* object = MetricObject(info);
  if (object == nullptr) return 0;
  // The `!(width > 0)` form also refuses a NaN width.
  if (object->GetMap() == nullptr || !HasSubject(object, subject) || !(width > 0))
    return object->SetError(MAPERR_INPUT), 0;
  width = ToMetricUnits(object, width);
  TBuildZone zone;
  // A half zone takes no cap.
  const int built = half ? zone.BuildHalf(width, &object->Metric, subject, -1.0)
                         : zone.Build(width, &object->Metric, subject, -1.0, cap);
  if (!built) return object->SetError(MAPERR_INPUT), 0;
  // A zone rebuild is created and loaded with the text flag 0 and copies no text entries, so the
  // rebuilt metric carries no texts for any contour.
  if (!ReplaceContour(object, subject, zone.Result, false))
    return object->SetError(MAPERR_MEMORY), 0;
  // Success sets the error to MAPERR_NONE, replacing any error left by an earlier call.
  object->SetError(MAPERR_NONE);
  return 1;
}

}  // namespace

MAPAPI LONG WINAPI mapZoneObject(double width, HOBJ info, LONG subject, LONG cap) MC_DOOR {
  return Zone(width, info, subject, cap, false);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapHalfZoneObject(double width, HOBJ info, LONG subject) MC_DOOR {
  return Zone(width, info, subject, 0, true);
} MC_DOOR_FAILS(0)

// ---------------------------------------------------------------------------
// Measures

MAPAPI double WINAPI mapSideLength(HOBJ info, LONG number, LONG subject) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->SideLength(number, subject) : 0.0;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapSideAzimuth(HOBJ info, LONG number, LONG subject) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  if (object == nullptr) return 0.0;
  // With no map, an inactive map or no ready projection, this answers the plane direction instead
  // of the azimuth.
  return MapHasProjection(object->GetMap()) ? object->SideAzimuth(number, subject)
                                            : object->SideDirection(number, subject);
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapSideDirection(HOBJ info, LONG number, LONG subject) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->SideDirection(number, subject) : 0.0;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapSquare(HOBJ info) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->Square() : 0.0;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapPerimeter(HOBJ info) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->Perimeter() : 0.0;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapLength(HOBJ info) MC_DOOR {
  TObjectInfo* object = TObjectInfo::FromOpenHandle(info);
  return object ? object->Length() : 0.0;
} MC_DOOR_FAILS(0)

namespace {

double DistanceToSegments(HMAP hMap, HOBJ info, LONG subject, DOUBLEPOINT* point) {
  TObjectInfo* object = MetricObject(info);
  if (DocumentOf(hMap) == nullptr || object == nullptr || point == nullptr) return 0.0;
  DOUBLEPOINT nearest;
  // SeekNearVirtualPoint looks for the nearest point on the segments of `subject`, or with -1 as
  // mapDistancePointObject passes it. A failure here and a point lying on the object both answer
  // 0.0.
  if (!object->SeekNearVirtualPoint(point->X, point->Y, &nearest, subject)) return 0.0;
  return mapDistance(point, &nearest);
}

}  // namespace

MAPAPI double WINAPI mapDistancePointSubject(HMAP hMap, HOBJ info, LONG subject,
                                             DOUBLEPOINT* point) MC_DOOR {
  return subject >= 0 ? DistanceToSegments(hMap, info, subject, point) : 0.0;
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapDistancePointObject(HMAP hMap, HOBJ info, DOUBLEPOINT* point) MC_DOOR {
  return DistanceToSegments(hMap, info, -1, point);
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapDistanceObject(HOBJ first, HOBJ second) MC_DOOR {
  TObjectInfo* a = TObjectInfo::FromOpenHandle(first);
  TObjectInfo* b = TObjectInfo::FromOpenHandle(second);
  if (a == nullptr || b == nullptr) return 0.0;
  DOUBLEPOINT nearest;
  double distance = 0.0;
  // As with the other measures, 0.0 stands both for failure and for a zero distance.
  return a->DistanceObject(b, 0, &nearest, &distance) ? distance : 0.0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapAbrige(HOBJ info, double gap) MC_DOOR {
  TObjectInfo* object = MetricObject(info);
  // Only objects whose ObjectLocal() is LOCAL_SQUARE are processed. Any other object answers 0.
  if (object == nullptr || object->GetMap() == nullptr || object->ObjectLocal() != LOCAL_SQUARE)
    return 0;
  // The tolerance is gap times Scale() times 0.001. For example, gap 2 at Scale 10000 gives 20.
  const double tolerance = double(object->GetMap()->Scale()) * gap * 0.001;
  const int subjects = object->Metric.Record->Count;
  for (int s = 0; s <= subjects; ++s) {
    const int count = object->PointCount(s);
    // A subject already closed gets no second copy of its end.
    if (count <= 2 || object->Metric.GetExclusiveSubject(s)) continue;
    DOUBLEPOINT a, b;
    if (!PlanePoint(object, 1, s, &a) || !PlanePoint(object, count, s, &b)) continue;
    const double d = std::hypot(b.X - a.X, b.Y - a.Y);
    // An end gap at least as large as the tolerance passes mode 4 to Abridge, and a smaller one
    // passes mode 1.
    object->Abridge(s, d >= tolerance ? 4 : 1);
  }
  // Answers 1 even when no contour was changed.
  return 1;
} MC_DOOR_FAILS(0)
