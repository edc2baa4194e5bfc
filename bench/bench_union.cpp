// Union and cutting of areas beside GEOS on the same pairs in the same
// run, with the ratio of the two times (geos_over_ours above 1: ours is
// faster). GEOS is only a point of comparison.
//
// Two areas of 10,000 outer vertices with 100 holes each (the holes of one
// meeting the holes of the other here and there), in general position:
// their union, the second cut by the first's outer contour, and the
// consent (the second less the first's outer contour), and the first's
// outer contour, opened, cut as a line by the second's. Two areas made of
// the cells of one 10 m grid, the second half a cell aside, as parcels
// digitised on a grid are (shared sides, sides along each other, vertices
// on sides, holes): the same, the second cut by a zigzag line on the grid,
// and that line cut by the second's outer contour. And two jagged stars of
// 2,000 to 20,000 vertices (radii 3,000 to 4,000 at random angles), the
// second cut by the first into thousands of pieces and less the first,
// so that the cost shows against the number of pieces. Then the growth
// with the number of contours and crossings, checked against its goals
// (below).
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_peer.h"
#include "geometry/objectconsent.h"
#include "geometry/objectcut.h"
#include "geometry/objectcutbyline.h"
#include "geometry/objectunion.h"
#include "tests/geometry/support/geos_oracle.h"

namespace {

constexpr int kVertices = 10000;
constexpr int kHoleSide = 10;  // holes on a 10 x 10 grid
constexpr int kHoleVertices = 32;

using Ring = Contour;
using Area = std::vector<Ring>;

// An outer contour whose radius wanders slowly around 4,000, and a grid of
// round holes of radius 120 within 2,500 of the centre.
Area MakeArea(std::mt19937_64& rng, double cx, double cy, double shift) {
  std::uniform_real_distribution<double> wobble(3900, 4100), jitter(-30, 30);
  Area a(1);
  double r = 4000;
  for (int i = 0; i < kVertices; ++i) {
    const double t = 2 * std::numbers::pi * i / kVertices;
    r = 0.99 * r + 0.01 * wobble(rng);
    a[0].push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
  }
  a[0].push_back(a[0].front());
  for (int gx = 0; gx < kHoleSide; ++gx) {
    for (int gy = 0; gy < kHoleSide; ++gy) {
      const double hx = cx - 2250 + 500 * gx + shift + jitter(rng);
      const double hy = cy - 2250 + 500 * gy + shift + jitter(rng);
      Ring h;
      for (int k = 0; k < kHoleVertices; ++k) {
        const double t = -2 * std::numbers::pi * k / kHoleVertices;
        h.push_back({hx + 120 * std::cos(t), hy + 120 * std::sin(t)});
      }
      h.push_back(h.front());
      a.push_back(h);
    }
  }
  return a;
}

// The cells of an n x n grid of `cell` metres, each taken with
// probability p: the largest polygon of their union, every cell corner
// along it a vertex.
Area Cells(GEOSContextHandle_t h, std::mt19937_64& rng, int n, double cell, double x0, double p) {
  std::bernoulli_distribution take(p);
  std::vector<GEOSGeometry*> squares;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      if (!take(rng)) continue;
      const double x = x0 + i * cell, y = j * cell;
      GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, 5, 2);
      const double c[5][2] = {{x, y}, {x, y + cell}, {x + cell, y + cell}, {x + cell, y}, {x, y}};
      for (unsigned k = 0; k < 5; ++k) GEOSCoordSeq_setXY_r(h, s, k, c[k][0], c[k][1]);
      squares.push_back(GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, s), nullptr, 0));
    }
  GEOSGeometry* all = GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, squares.data(),
                                                 static_cast<unsigned>(squares.size()));
  GEOSGeometry* u = GEOSUnaryUnion_r(h, all);
  const GEOSGeometry* best = nullptr;
  double largest = -1;
  for (int i = 0; i < GEOSGetNumGeometries_r(h, u); ++i) {
    double a = 0;
    GEOSArea_r(h, GEOSGetGeometryN_r(h, u, i), &a);
    if (a > largest) largest = a, best = GEOSGetGeometryN_r(h, u, i);
  }
  Area out;
  auto ring = [&](const GEOSGeometry* r) {
    const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(h, r);
    unsigned count = 0;
    GEOSCoordSeq_getSize_r(h, s, &count);
    Ring dense;
    for (unsigned k = 0; k + 1 < count; ++k) {
      Pt a, b;
      GEOSCoordSeq_getXY_r(h, s, k, &a.x, &a.y);
      GEOSCoordSeq_getXY_r(h, s, k + 1, &b.x, &b.y);
      const int steps = std::max(1, static_cast<int>(std::lround(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)) / cell)));
      for (int t = 0; t < steps; ++t)
        dense.push_back({a.x + (b.x - a.x) * t / steps, a.y + (b.y - a.y) * t / steps});
    }
    dense.push_back(dense.front());
    out.push_back(dense);
  };
  ring(GEOSGetExteriorRing_r(h, best));
  for (int i = 0; i < GEOSGetNumInteriorRings_r(h, best); ++i) ring(GEOSGetInteriorRingN_r(h, best, i));
  GEOSGeom_destroy_r(h, u);
  GEOSGeom_destroy_r(h, all);
  return out;
}

struct Pair {
  Area a, b;
  Ring line;  // a zigzag on the grid across the second; the first's outer contour, open
  // 0: the general pair, 1: the grid pair.
  explicit Pair(int grid) {
    std::mt19937_64 rng(122);
    if (!grid) {
      a = MakeArea(rng, 5000, 5000, 0);
      b = MakeArea(rng, 5100, 5050, 50);
      line.assign(a[0].begin(), a[0].end() - 1);
      return;
    }
    GEOSContextHandle_t h = GEOS_init_r();
    a = Cells(h, rng, 100, 10.0, 0.0, 0.62);
    b = Cells(h, rng, 100, 10.0, 5.0, 0.62);
    GEOS_finish_r(h);
    std::uniform_int_distribution<int> y(0, 100);
    for (int i = -1; i <= 101; i += 6) line.push_back({10.0 * i, 10.0 * y(rng)});
  }
};

const Pair& Data(int grid) {
  static const Pair general(0), cells(1);
  return grid ? cells : general;
}

struct Buffer {
  TDataEdit m;
  explicit Buffer(const Area& area) {
    m.Init();
    m.Create(static_cast<int>(METRIC_F64), 0);
    for (size_t c = 0; c < area.size(); ++c) {
      if (c > 0) m.CreateSubject();
      for (const Pt& p : area[c]) m.AppendPointSubject(static_cast<int>(c), p.x, p.y);
    }
  }
  ~Buffer() { m.Free(); }
};

GEOSCoordSequence* Sequence(GEOSContextHandle_t h, const Ring& r) {
  GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(r.size()), 2);
  for (size_t i = 0; i < r.size(); ++i) GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(i), r[i].x, r[i].y);
  return s;
}

GEOSGeometry* LineString(GEOSContextHandle_t h, const Ring& r) {
  return GEOSGeom_createLineString_r(h, Sequence(h, r));
}

GEOSGeometry* Polygon(GEOSContextHandle_t h, const Area& a) {
  auto ring = [&](const Ring& r) { return GEOSGeom_createLinearRing_r(h, Sequence(h, r)); };
  std::vector<GEOSGeometry*> holes;
  for (size_t i = 1; i < a.size(); ++i) holes.push_back(ring(a[i]));
  return GEOSGeom_createPolygon_r(h, ring(a[0]), holes.data(), static_cast<unsigned>(holes.size()));
}

// Seconds per run of our side, by operation and pair, for the ratios.
double gOurs[5][2] = {};

// Our side of one operation on pair state.range(0): 0 union, 1 the second
// cut by the first's outer contour, 2 the second cut by the line, 3 the
// second less the first's outer contour, 4 the line's pieces inside the
// second's outer contour.
void Ours(benchmark::State& state, int op) {
  const Pair& pair = Data(static_cast<int>(state.range(0)));
  Buffer a(pair.a), b(pair.b), outer(Area{pair.a[0]}), line(Area{pair.line});
  Buffer outerB(Area{pair.b[0]});
  double area = 0;
  int parts = 0, rings = 0;
  // Every piece a loaded worker hands out, added up by the measure.
  const auto pieces = [&](auto& w, int loaded, double (TDataEdit::*measure)()) {
    if (loaded)
      while (TDataEdit* p = w.GetNextObject()) area += (p->*measure)(), ++parts;
  };
  gOurs[op][state.range(0)] = benchsupport::SecondsPerIteration(state, [&] {
    area = 0;
    parts = rings = 0;
    if (op == 0) {
      TObjectUnion u;
      if (u.LoadObjects(&a.m, &b.m, 1, 0.0, 0.0))
        if (TDataEdit* r = u.GetObjectA()) rings = r->Record->Count + 1;
    } else if (op == 1) {
      TObjectCut cut;
      pieces(cut, cut.LoadObjects(&outer.m, &b.m, 1, 0.0, 0), &TDataEdit::Square);
    } else if (op == 4) {
      TObjectCut cut;
      pieces(cut, cut.LoadObjects(&outerB.m, &line.m, 0, 0.0, 0), &TDataEdit::Perimeter);
    } else if (op == 3) {
      TObjectConsent consent;
      pieces(consent, consent.LoadObjects(&b.m, &outer.m, 1, 0, 0.0), &TDataEdit::Square);
    } else {
      TObjectCutByLine cut;
      pieces(cut, cut.LoadObjects(&line.m, &b.m, 1, 0.001), &TDataEdit::Square);
    }
  });
  if (op == 0) state.counters["rings"] = rings;
  else if (op == 4) state.counters["length"] = area, state.counters["parts"] = parts;
  else state.counters["area"] = area, state.counters["parts"] = parts;
}

// GEOS's cut of an area by a line: the faces of the line and the area's
// contours noded together, those inside the area; their area and count
// added to `area` and `parts`.
void GeosCutByLine(GEOSContextHandle_t h, const GEOSGeometry* region, const GEOSGeometry* line,
                   double* area, int* parts) {
  GEOSGeometry* both[] = {GEOSBoundary_r(h, region), GEOSGeom_clone_r(h, line)};
  GEOSGeometry* linework = GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, both, 2);
  GEOSGeometry* noded = GEOSNode_r(h, linework);
  const GEOSGeometry* lines[] = {noded};
  GEOSGeometry* faces = GEOSPolygonize_r(h, lines, 1);
  const GEOSPreparedGeometry* inside = GEOSPrepare_r(h, region);
  for (int i = 0; i < GEOSGetNumGeometries_r(h, faces); ++i) {
    const GEOSGeometry* f = GEOSGetGeometryN_r(h, faces, i);
    GEOSGeometry* p = GEOSPointOnSurface_r(h, f);
    if (GEOSPreparedContains_r(h, inside, p) == 1) {
      double fa = 0;
      GEOSArea_r(h, f, &fa);
      *area += fa;
      ++*parts;
    }
    GEOSGeom_destroy_r(h, p);
  }
  GEOSPreparedGeom_destroy_r(h, inside);
  for (GEOSGeometry* g : {linework, noded, faces}) GEOSGeom_destroy_r(h, g);
}

void Geos(benchmark::State& state, int op) {
  const Pair& pair = Data(static_cast<int>(state.range(0)));
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* a = Polygon(h, pair.a);
  GEOSGeometry* b = Polygon(h, pair.b);
  GEOSGeometry* outer = Polygon(h, Area{pair.a[0]});
  GEOSGeometry* outerB = Polygon(h, Area{pair.b[0]});
  GEOSGeometry* line = LineString(h, pair.line);
  double area = 0;
  int parts = 0, rings = 0;
  const double geos = benchsupport::SecondsPerIteration(state, [&] {
    area = 0;
    parts = rings = 0;
    if (op == 0) {
      GEOSGeometry* u = GEOSUnion_r(h, a, b);
      for (int i = 0; i < GEOSGetNumGeometries_r(h, u); ++i)
        rings += 1 + GEOSGetNumInteriorRings_r(h, GEOSGetGeometryN_r(h, u, i));
      GEOSGeom_destroy_r(h, u);
      return;
    }
    if (op == 4) {
      // GEOS also splits the line where it only touches the border from
      // inside (on the grid pair, at a corner of the area it passes
      // through): one part more than ours, of the same length.
      GEOSGeometry* x = GEOSIntersection_r(h, line, outerB);
      GEOSLength_r(h, x, &area);
      parts = GEOSGetNumGeometries_r(h, x);
      GEOSGeom_destroy_r(h, x);
      return;
    }
    if (op == 1 || op == 3) {
      GEOSGeometry* x = op == 1 ? GEOSIntersection_r(h, outer, b) : GEOSDifference_r(h, b, outer);
      GEOSArea_r(h, x, &area);
      for (int i = 0; i < GEOSGetNumGeometries_r(h, x); ++i)
        parts += GEOSGeomTypeId_r(h, GEOSGetGeometryN_r(h, x, i)) == GEOS_POLYGON ? 1 : 0;
      GEOSGeom_destroy_r(h, x);
      return;
    }
    GeosCutByLine(h, b, line, &area, &parts);
  });
  if (op == 0) state.counters["rings"] = rings;
  else if (op == 4) state.counters["length"] = area, state.counters["parts"] = parts;
  else state.counters["area"] = area, state.counters["parts"] = parts;
  const double ours = gOurs[op][state.range(0)];
  state.counters["geos_over_ours"] = ours > 0.0 ? geos / ours : 0.0;
  for (GEOSGeometry* g : {a, b, outer, outerB, line}) GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
}

// The pair of stars of n vertices each.
const std::pair<Area, Area>& Stars(int n) {
  static std::map<int, std::pair<Area, Area>> made;
  auto it = made.find(n);
  if (it == made.end()) {
    std::mt19937_64 rng(static_cast<uint64_t>(n));
    // Stars of radii 3,000 to 4,000.
    Area a{StarContour(rng, n, 5000, 5000, 3000, 4000)};
    Area b{StarContour(rng, n, 5400, 5300, 3000, 4000)};
    it = made.emplace(n, std::make_pair(std::move(a), std::move(b))).first;
  }
  return it->second;
}

double gOursStars[2][3] = {};

int StarIndex(int n) { return n <= 2000 ? 0 : n <= 10000 ? 1 : 2; }

// op 0: the second star cut by the first; 1: the second less the first.
void OursStars(benchmark::State& state, int op) {
  const int n = static_cast<int>(state.range(0));
  Buffer a(Stars(n).first), b(Stars(n).second);
  double area = 0;
  int parts = 0;
  gOursStars[op][StarIndex(n)] = benchsupport::SecondsPerIteration(state, [&] {
    area = 0;
    parts = 0;
    if (op == 0) {
      TObjectCut cut;
      if (cut.LoadObjects(&a.m, &b.m, 1, 0.0, 0))
        while (TDataEdit* p = cut.GetNextObject()) area += p->Square(), ++parts;
    } else {
      TObjectConsent consent;
      if (consent.LoadObjects(&b.m, &a.m, 1, 0, 0.0))
        while (TDataEdit* p = consent.GetNextObject()) area += p->Square(), ++parts;
    }
  });
  state.counters["area"] = area;
  state.counters["parts"] = parts;
}

void GeosStars(benchmark::State& state, int op) {
  const int n = static_cast<int>(state.range(0));
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* a = Polygon(h, Stars(n).first);
  GEOSGeometry* b = Polygon(h, Stars(n).second);
  double area = 0;
  int parts = 0;
  const double geos = benchsupport::SecondsPerIteration(state, [&] {
    GEOSGeometry* x = op == 0 ? GEOSIntersection_r(h, a, b) : GEOSDifference_r(h, b, a);
    GEOSArea_r(h, x, &area);
    parts = 0;
    for (int i = 0; i < GEOSGetNumGeometries_r(h, x); ++i)
      parts += GEOSGeomTypeId_r(h, GEOSGetGeometryN_r(h, x, i)) == GEOS_POLYGON ? 1 : 0;
    GEOSGeom_destroy_r(h, x);
  });
  state.counters["area"] = area;
  state.counters["parts"] = parts;
  const double ours = gOursStars[op][StarIndex(n)];
  state.counters["geos_over_ours"] = ours > 0.0 ? geos / ours : 0.0;
  GEOSGeom_destroy_r(h, a);
  GEOSGeom_destroy_r(h, b);
  GEOS_finish_r(h);
}

// Arg 0: the general pair; 1: the grid pair.
void BM_ObjectUnion(benchmark::State& state) { Ours(state, 0); }
void BM_GeosUnion(benchmark::State& state) { Geos(state, 0); }
void BM_ObjectCut(benchmark::State& state) { Ours(state, 1); }
void BM_GeosIntersection(benchmark::State& state) { Geos(state, 1); }
void BM_ObjectCutByLine(benchmark::State& state) { Ours(state, 2); }
void BM_GeosPolygonize(benchmark::State& state) { Geos(state, 2); }
void BM_ObjectConsent(benchmark::State& state) { Ours(state, 3); }
void BM_GeosDifference(benchmark::State& state) { Geos(state, 3); }
void BM_ObjectCutLine(benchmark::State& state) { Ours(state, 4); }
void BM_GeosLineIntersection(benchmark::State& state) { Geos(state, 4); }
BENCHMARK(BM_ObjectUnion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosUnion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectCut)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosIntersection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectCutByLine)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosPolygonize)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectConsent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosDifference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectCutLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosLineIntersection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Arg: the vertices of each star.
void BM_ObjectCutStars(benchmark::State& state) { OursStars(state, 0); }
void BM_GeosIntersectionStars(benchmark::State& state) { GeosStars(state, 0); }
void BM_ObjectConsentStars(benchmark::State& state) { OursStars(state, 1); }
void BM_GeosDifferenceStars(benchmark::State& state) { GeosStars(state, 1); }
BENCHMARK(BM_ObjectCutStars)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosIntersectionStars)
    ->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectConsentStars)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosDifferenceStars)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Growth with the number of contours and of crossings, n vertices each
// (10,000 to 200,000): a square holding n/4 square holes united with a
// square over its right half, which covers half the holes (the answer has
// about n/8); and a circle of n vertices cut into n/2 + 1 strips by a line
// running to and fro across it, crossing its border n times. Both answers
// grow linearly with n; so should the time, within a logarithm.
constexpr double kPitch = 10.0;  // a hole in each 10 m cell, 4 m square

struct HoledPair {
  Area a, b;
};

// The pair `make` makes for n, made once.
template <typename Pair>
const Pair& MadeOnce(int n, Pair (*make)(int)) {
  static std::map<int, Pair> made;
  auto it = made.find(n);
  if (it == made.end()) it = made.emplace(n, make(n)).first;
  return it->second;
}

HoledPair MakeHoled(int n) {
  const int holes = n / 4;
  const int cols = 2 * std::max(1, static_cast<int>(std::lround(std::sqrt(holes) / 2)));
  const int rows = (holes + cols - 1) / cols;
  const double side = kPitch * std::max(cols, rows);
  HoledPair p;
  p.a.push_back({{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}});
  for (int k = 0; k < holes; ++k) {
    const double x = kPitch * (k % cols) + 3, y = kPitch * (k / cols) + 3;
    p.a.push_back({{x, y}, {x, y + 4}, {x + 4, y + 4}, {x + 4, y}, {x, y}});
  }
  // The square over the right half: from between two columns of holes on,
  // beyond the first's other three sides.
  const double x0 = kPitch * (cols / 2) + 1, l = 1.25 * side, y0 = side / 2 - l / 2;
  p.b.push_back({{x0, y0}, {x0 + l, y0}, {x0 + l, y0 + l}, {x0, y0 + l}, {x0, y0}});
  return p;
}

const HoledPair& Holed(int n) { return MadeOnce(n, MakeHoled); }

struct StripPair {
  Ring circle, line;
};

StripPair MakeStrips(int n) {
  StripPair p;
  const double r = 10000;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * std::numbers::pi * (i + 0.5) / n;
    p.circle.push_back({r * std::cos(t), r * std::sin(t)});
  }
  p.circle.push_back(p.circle.front());
  // n/2 passes at heights spread evenly inside the circle, joined outside it.
  const int passes = n / 2;
  for (int k = 0; k < passes; ++k) {
    const double y = -r + 2 * r * (k + 0.5) / passes;
    const double x = k % 2 ? -r - 10 : r + 10;
    p.line.push_back({-x, y});
    p.line.push_back({x, y});
  }
  return p;
}

const StripPair& Strips(int n) { return MadeOnce(n, MakeStrips); }

std::map<int, double> gOursHoled;

// The goals: at n = 80,000 (the union with 20,000 holes, the cut with
// 80,000 crossings) no slower than GEOS; from 10,000 to n, time growing
// no faster than n log n (with half as much again for the noise of a
// shared machine). A run that misses one fails.
constexpr int kGoalSize = 80000, kFirstSize = 10000;
constexpr double kGrowthSlack = 1.5;

void CheckGoals(benchmark::State& state, const std::map<int, double>& ours, int n, double ratio,
                int goal = kGoalSize, double lead = 1.0, int from = kFirstSize) {
  if (n == goal && ratio < 1.0) state.SkipWithError("slower than GEOS at the goal size");
  else if (n == goal && ratio < lead) state.SkipWithError("less far ahead of GEOS than the goal");
  const auto first = ours.find(from);
  if (n == from || first == ours.end() || first->second <= 0.0) return;
  const double nlogn = n * std::log(n) / (from * std::log(from));
  const double growth = ours.at(n) / first->second / nlogn;
  state.counters["growth_over_nlogn"] = growth;
  if (growth > kGrowthSlack) state.SkipWithError("grows faster than n log n");
}
std::map<int, int> gRingsHoled;

void OursHoled(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Buffer a(Holed(n).a), b(Holed(n).b);
  int rings = 0;
  gOursHoled[n] = benchsupport::SecondsPerIteration(state, [&] {
    rings = 0;
    TObjectUnion u;
    if (u.LoadObjects(&a.m, &b.m, 1, 0.0, 0.0))
      if (TDataEdit* r = u.GetObjectA()) rings = r->Record->Count + 1;
  });
  gRingsHoled[n] = rings;
  state.counters["rings"] = rings;
}

void GeosHoled(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* a = Polygon(h, Holed(n).a);
  GEOSGeometry* b = Polygon(h, Holed(n).b);
  int rings = 0;
  const double geos = benchsupport::SecondsPerIteration(state, [&] {
    GEOSGeometry* u = GEOSUnion_r(h, a, b);
    rings = 0;
    for (int i = 0; i < GEOSGetNumGeometries_r(h, u); ++i)
      rings += 1 + GEOSGetNumInteriorRings_r(h, GEOSGetGeometryN_r(h, u, i));
    GEOSGeom_destroy_r(h, u);
  });
  state.counters["rings"] = rings;
  const double ours = gOursHoled[n];
  state.counters["geos_over_ours"] = ours > 0.0 ? geos / ours : 0.0;
  if (gRingsHoled[n] != rings) state.SkipWithError("the unions' rings differ");
  else CheckGoals(state, gOursHoled, n, ours > 0.0 ? geos / ours : 0.0);
  GEOSGeom_destroy_r(h, a);
  GEOSGeom_destroy_r(h, b);
  GEOS_finish_r(h);
}

// What our cut of an area by a line gave for each n: seconds per run,
// pieces and their area.
struct CutRuns {
  std::map<int, double> seconds, area;
  std::map<int, int> parts;
};
CutRuns gStrips, gSpikes;

// Our side of an area cut by a line (n vertices each).
void OursCutByLine(benchmark::State& state, const Ring& region, const Ring& cutter, CutRuns& runs) {
  const int n = static_cast<int>(state.range(0));
  Buffer circle(Area{region}), line(Area{cutter});
  double area = 0;
  int parts = 0;
  runs.seconds[n] = benchsupport::SecondsPerIteration(state, [&] {
    area = 0;
    parts = 0;
    TObjectCutByLine cut;
    if (cut.LoadObjects(&line.m, &circle.m, 1, 0.001))
      while (TDataEdit* p = cut.GetNextObject()) area += p->Square(), ++parts;
  });
  runs.parts[n] = parts;
  runs.area[n] = area;
  state.counters["area"] = area;
  state.counters["parts"] = parts;
}

// The faces of the area and the line noded together, those inside the
// area, as on the grid pair above; checked against ours and the goals.
void GeosCutByLineBeside(benchmark::State& state, const Ring& region, const Ring& cutter,
                         const CutRuns& runs, int goal) {
  const int n = static_cast<int>(state.range(0));
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* circle = Polygon(h, Area{region});
  GEOSGeometry* line = LineString(h, cutter);
  double area = 0;
  int parts = 0;
  const double geos = benchsupport::SecondsPerIteration(state, [&] {
    area = 0;
    parts = 0;
    GeosCutByLine(h, circle, line, &area, &parts);
  });
  state.counters["area"] = area;
  state.counters["parts"] = parts;
  const double ours = runs.seconds.count(n) ? runs.seconds.at(n) : 0.0;
  state.counters["geos_over_ours"] = ours > 0.0 ? geos / ours : 0.0;
  if (!runs.parts.count(n) || runs.parts.at(n) != parts ||
      std::fabs(runs.area.at(n) - area) > 1e-6 * area)
    state.SkipWithError("the cuts' pieces differ");
  else CheckGoals(state, runs.seconds, n, ours > 0.0 ? geos / ours : 0.0, goal);
  GEOSGeom_destroy_r(h, circle);
  GEOSGeom_destroy_r(h, line);
  GEOS_finish_r(h);
}

void OursStrips(benchmark::State& state) {
  const StripPair& p = Strips(static_cast<int>(state.range(0)));
  OursCutByLine(state, p.circle, p.line, gStrips);
}

void GeosStrips(benchmark::State& state) {
  const StripPair& p = Strips(static_cast<int>(state.range(0)));
  GeosCutByLineBeside(state, p.circle, p.line, gStrips, kGoalSize);
}


// A track stopping on the border: a square's contour cut as a line by a
// line whose n points lie on one point of its left side, between a start
// outside and an end beyond the right side (the answer: the contour in
// two halves). Ours no slower than GEOS noding the contour and the line
// together at each n, and growing no faster than n log n from 4,000 to
// 40,000.
//
// Off the grid (second argument 1): the n points scattered within 0.05 mm
// of a point of the side that straddles a grid line (the grid points
// round them a step apart), 4,000 to 100,000 of them. GEOS beside ours
// has them merged and snapped to the grid first (below). Ours growing no
// faster than n log n
// from 4,000, and 40,000 points cut in at most a second with at most
// 100 MB more at the peak (peak_mb: the growth of the process's resident
// peak over one cut by a new worker).
struct ClusterPair {
  Ring square, line;
};

// Key 2 n + off.
ClusterPair MakeCluster(int key) {
  const int n = key / 2;
  const bool off = key % 2 != 0;
  ClusterPair p;
  p.square = {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}};
  p.line.push_back({-10, 30});
  std::mt19937_64 rng(static_cast<uint64_t>(n));
  std::uniform_real_distribution<double> scatter(-0.00005, 0.00005);
  for (int k = 0; k < n; ++k)
    p.line.push_back(off ? Pt{scatter(rng), 50.0005 + scatter(rng)} : Pt{0, 50});
  p.line.push_back({110, 50});
  return p;
}

const ClusterPair& Cluster(int n, int off) { return MadeOnce(2 * n + off, MakeCluster); }

CutRuns gCluster;  // by 2 n + off
constexpr int kClusterFirst = 4000;
constexpr int kClusterGoal = 40000;
constexpr double kClusterSeconds = 1.0, kClusterMegabytes = 100.0;

// A field of /proc/self/status in kB (VmRSS:, VmHWM:), -1 when unread.
double StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string k;
  while (status >> k) {
    if (k == key) {
      double v = -1;
      status >> v;
      return v;
    }
    std::getline(status, k);
  }
  return -1;
}

// The growth of the resident peak over f(), in MB: the peak reset first
// (clear_refs 5), -1 when the system does not allow it.
template <class F>
double PeakGrowthMb(F&& f) {
  std::ofstream reset("/proc/self/clear_refs");
  if (!(reset << "5" << std::flush)) return -1;
  const double before = StatusKb("VmRSS:");
  f();
  const double peak = StatusKb("VmHWM:");
  return before < 0 || peak < 0 ? -1 : (peak - before) / 1024;
}

void BM_ObjectCutByLineCluster(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), off = static_cast<int>(state.range(1));
  const int key = 2 * n + off;
  Buffer square(Area{Cluster(n, off).square}), line(Area{Cluster(n, off).line});
  double length = 0;
  int parts = 0;
  const auto cut = [&](TObjectCutByLine& worker) {
    length = 0;
    parts = 0;
    worker.InitPointCross();
    if (worker.LoadObjects(&line.m, &square.m, 0, 0.001))
      while (TDataEdit* p = worker.GetNextObject()) length += p->Perimeter(), ++parts;
  };
  // One worker for every run, as a host cutting object after object keeps
  // one: its memory is touched once.
  TObjectCutByLine worker;
  gCluster.seconds[key] = benchsupport::SecondsPerIteration(state, [&] { cut(worker); });
  gCluster.parts[key] = parts;
  gCluster.area[key] = length;
  state.counters["parts"] = parts;
  state.counters["length"] = length;
  if (!off) return;
  const double peak = PeakGrowthMb([&] {
    TObjectCutByLine fresh;
    cut(fresh);
  });
  state.counters["peak_mb"] = peak;
  const double seconds = gCluster.seconds[key];
  if (n == kClusterGoal && seconds > kClusterSeconds)
    state.SkipWithError(("over a second: " + std::to_string(seconds)).c_str());
  else if (n == kClusterGoal && peak > kClusterMegabytes)
    state.SkipWithError(("over 100 MB: " + std::to_string(peak)).c_str());
}

void BM_GeosNodeCluster(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), off = static_cast<int>(state.range(1));
  const int key = 2 * n + off;
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* square = Polygon(h, Area{Cluster(n, off).square});
  GEOSGeometry* ring = GEOSBoundary_r(h, square);
  const Ring& cutter = Cluster(n, off).line;
  GEOSGeometry* line = LineString(h, cutter);
  double length = 0;
  int parts = 0;
  const GEOSPreparedGeometry* onRing = GEOSPrepare_r(h, ring);
  GEOSGeometry* start = GEOSGeom_createPointFromXY_r(h, 0, 0);
  const bool startCut = GEOSIntersects_r(h, start, line) == 1;
  // The contour and the line noded together, the line's repeated points
  // taken out first (GEOS's noding of them grows as their square, and so
  // does its snap rounding of those scattered off the grid: over five
  // minutes for 40,000), off the grid those within half a step of the one
  // before, the rest then snapped to the grid; the contour's edges are its
  // pieces, those meeting at its first point (no cut there) counted as
  // one.
  const double geos = benchsupport::SecondsPerIteration(state, [&] {
    GEOSGeometry* cleaned = GEOSRemoveRepeatedPoints_r(h, line, off ? 0.0005 : 0.0);
    GEOSGeometry* snapped = off ? GEOSGeom_setPrecision_r(h, cleaned, 0.001, 0) : nullptr;
    if (snapped != nullptr) GEOSGeom_destroy_r(h, cleaned);
    GEOSGeometry* both[] = {GEOSGeom_clone_r(h, ring), snapped != nullptr ? snapped : cleaned};
    GEOSGeometry* linework = GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, both, 2);
    GEOSGeometry* noded = GEOSNode_r(h, linework);
    parts = 0;
    length = 0;
    for (int i = 0; i < GEOSGetNumGeometries_r(h, noded); ++i) {
      const GEOSGeometry* edge = GEOSGetGeometryN_r(h, noded, i);
      if (GEOSPreparedCovers_r(h, onRing, edge) != 1) continue;
      double l = 0;
      GEOSLength_r(h, edge, &l);
      length += l;
      ++parts;
    }
    if (parts > 1 && !startCut) --parts;
    GEOSGeom_destroy_r(h, linework);
    GEOSGeom_destroy_r(h, noded);
  });
  GEOSPreparedGeom_destroy_r(h, onRing);
  GEOSGeom_destroy_r(h, start);
  state.counters["parts"] = parts;
  state.counters["length"] = length;
  const double ours = gCluster.seconds.count(key) ? gCluster.seconds.at(key) : 0.0;
  state.counters["geos_over_ours"] = ours > 0.0 ? geos / ours : 0.0;
  const int first = 2 * kClusterFirst + off;
  if (!gCluster.parts.count(key) || gCluster.parts.at(key) != parts ||
      std::fabs(gCluster.area.at(key) - length) > (off ? 0.01 : 1e-6 * length)) {
    state.SkipWithError("the cuts' pieces differ");
  } else if (!off && ours > 0.0 && geos / ours < 1.0) {
    state.SkipWithError(("slower than GEOS: " + std::to_string(geos / ours)).c_str());
  } else if (n != kClusterFirst && gCluster.seconds.count(first)) {
    const double nlogn = n * std::log(n) / (kClusterFirst * std::log(kClusterFirst));
    const double growth = ours / gCluster.seconds.at(first) / nlogn;
    state.counters["growth_over_nlogn"] = growth;
    if (growth > kGrowthSlack) state.SkipWithError("grows faster than n log n");
  }
  GEOSGeom_destroy_r(h, ring);
  GEOSGeom_destroy_r(h, square);
  GEOSGeom_destroy_r(h, line);
  GEOS_finish_r(h);
}

// Args: n, off the grid.
void ClusterSizes(benchmark::internal::Benchmark* b) {
  for (int n : {4000, 40000}) b->Args({n, 0});
  for (int n : {4000, 40000, 100000}) b->Args({n, 1});
}
BENCHMARK(BM_ObjectCutByLineCluster)->Apply(ClusterSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosNodeCluster)->Apply(ClusterSizes)->Unit(benchmark::kMillisecond);

// The comb and the spiky line, n vertices each (10,000 to 200,000): a comb
// of n/4 teeth cut by a box across them, which crosses each tooth's two
// sides (n/2 crossings; the answer, the comb below the box's top, is one
// piece); and a square cut by a line across it that turns back on itself
// in a spike of no width every third vertex (the answer, the square cut
// in two). Both no slower than GEOS at 200,000 and growing no faster than
// n log n.
constexpr int kLargeGoalSize = 200000;

struct CombPair {
  Area comb, box;
};

CombPair MakeComb(int n) {
  CombPair p;
  const int teeth = n / 4;
  Ring c;
  for (int k = 0; k < teeth; ++k) {
    const double x = 10.0 * k;
    c.push_back({x, 0});
    c.push_back({x, 100});
    c.push_back({x + 5, 100});
    c.push_back({x + 5, 0});
  }
  c.push_back({10.0 * teeth, -20});
  c.push_back({0, -20});
  c.push_back(c.front());
  p.comb.push_back(c);
  const double w = 10.0 * teeth;
  p.box.push_back({{-10, -50}, {-10, 50}, {w + 10, 50}, {w + 10, -50}, {-10, -50}});
  return p;
}

const CombPair& Comb(int n) { return MadeOnce(n, MakeComb); }

struct SpikePair {
  Ring square, line;
};

SpikePair MakeSpikes(int n) {
  SpikePair p;
  const double side = 10.0 * n / 3.0;
  p.square = {{0, 0}, {0, side}, {side, side}, {side, 0}, {0, 0}};
  // Across the square along a wave; each step a vertex, a tip 5 m aside
  // and back halfway along the way to it.
  for (int k = 0; k < n / 3; ++k) {
    const double x = -20 + (side + 40) * k / (n / 3 - 1);
    const double y = side / 2 + side / 4 * std::sin(x / side * 6.0);
    p.line.push_back({x, y});
    p.line.push_back({x + 3, y + 4});
    p.line.push_back({x + 1.5, y + 2});
  }
  return p;
}

const SpikePair& Spikes(int n) { return MadeOnce(n, MakeSpikes); }

std::map<int, double> gOursComb, gAreaComb;
std::map<int, int> gPartsComb;

void OursComb(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Buffer box(Comb(n).box), comb(Comb(n).comb);
  double area = 0;
  int parts = 0;
  gOursComb[n] = benchsupport::SecondsPerIteration(state, [&] {
    area = 0;
    parts = 0;
    TObjectCut cut;
    if (cut.LoadObjects(&box.m, &comb.m, 1, 0.001, 0))
      while (TDataEdit* p = cut.GetNextObject()) area += p->Square(), ++parts;
  });
  gPartsComb[n] = parts;
  gAreaComb[n] = area;
  state.counters["area"] = area;
  state.counters["parts"] = parts;
}

void GeosComb(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* box = Polygon(h, Comb(n).box);
  GEOSGeometry* comb = Polygon(h, Comb(n).comb);
  double area = 0;
  int parts = 0;
  const double geos = benchsupport::SecondsPerIteration(state, [&] {
    GEOSGeometry* r = GEOSIntersection_r(h, box, comb);
    area = 0;
    GEOSArea_r(h, r, &area);
    parts = GEOSGetNumGeometries_r(h, r);
    GEOSGeom_destroy_r(h, r);
  });
  state.counters["area"] = area;
  state.counters["parts"] = parts;
  const double ours = gOursComb[n];
  state.counters["geos_over_ours"] = ours > 0.0 ? geos / ours : 0.0;
  if (gPartsComb[n] != parts || std::fabs(gAreaComb[n] - area) > 1e-6 * area)
    state.SkipWithError("the intersections differ");
  else CheckGoals(state, gOursComb, n, ours > 0.0 ? geos / ours : 0.0, kLargeGoalSize);
  GEOSGeom_destroy_r(h, box);
  GEOSGeom_destroy_r(h, comb);
  GEOS_finish_r(h);
}

void OursSpikes(benchmark::State& state) {
  const SpikePair& p = Spikes(static_cast<int>(state.range(0)));
  OursCutByLine(state, p.square, p.line, gSpikes);
}

void GeosSpikes(benchmark::State& state) {
  const SpikePair& p = Spikes(static_cast<int>(state.range(0)));
  GeosCutByLineBeside(state, p.square, p.line, gSpikes, kLargeGoalSize);
}

// Arg: n.
void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {10000, 20000, 40000, 80000, 160000, 200000}) b->Arg(n);
}
void BM_ObjectUnionHoles(benchmark::State& state) { OursHoled(state); }
void BM_GeosUnionHoles(benchmark::State& state) { GeosHoled(state); }
void BM_ObjectCutByLineStrips(benchmark::State& state) { OursStrips(state); }
void BM_GeosPolygonizeStrips(benchmark::State& state) { GeosStrips(state); }
BENCHMARK(BM_ObjectUnionHoles)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosUnionHoles)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectCutByLineStrips)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosPolygonizeStrips)->Apply(Sizes)->Unit(benchmark::kMillisecond);
void BM_ObjectCutComb(benchmark::State& state) { OursComb(state); }
void BM_GeosIntersectionComb(benchmark::State& state) { GeosComb(state); }
void BM_ObjectCutByLineSpikes(benchmark::State& state) { OursSpikes(state); }
void BM_GeosPolygonizeSpikes(benchmark::State& state) { GeosSpikes(state); }
BENCHMARK(BM_ObjectCutComb)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosIntersectionComb)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectCutByLineSpikes)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosPolygonizeSpikes)->Apply(Sizes)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Many pieces, and crossings only at shared vertices (50,000 to 400,000
// vertices).
//
// The comb of n/4 teeth above, cut by a box across the tips of its teeth:
// each tooth's tip is a piece of its own (n/4 pieces of the n/2
// crossings), so a search of each piece's start from the first crossing
// would cost their square. At 200,000 and 400,000 at least three times
// as fast as GEOS, and growing no faster than n log n.
//
// The rungs: an area of n vertices, two rails 200 m apart with a vertex
// every 10 m (those of one rail halfway between those of the other), cut
// as a line by a line that runs to and fro across it through its vertices
// two by two, zigzagging from rail to rail and turning 20 m outside: every
// crossing is at a vertex of the area, each passed twice (the line
// crossing itself there), so the search finds each of those vertices twice
// on the area's contour and removes the repeated records with their
// partners. The pieces are the stretches of the contour between those
// vertices (n - 2). At 200,000 no slower than GEOS (the contour less the
// line), growing no faster than n log n to 400,000.
//
// Their growth is measured from 50,000: below it the work of one run fits
// the caches and the heap's blocks freed by the run before, and beyond it
// every run has fresh pages from the system, so that the growth from
// 10,000 measures the machine's memory more than the work.
constexpr double kTipsLead = 3.0;
constexpr int kManyFirstSize = 50000;

struct TipsPair {
  Area comb, box;
};

TipsPair MakeTips(int n) {
  TipsPair p;
  p.comb = Comb(n).comb;
  const double w = 10.0 * (n / 4);
  p.box.push_back({{-10, 50}, {-10, 150}, {w + 10, 150}, {w + 10, 50}, {-10, 50}});
  return p;
}

const TipsPair& Tips(int n) { return MadeOnce(n, MakeTips); }

struct RungPair {
  Ring area, line;
};

RungPair MakeRungs(int n) {
  RungPair p;
  const int m = n / 2 - 1;
  const double pitch = 10, rail = 100, out = 20;
  for (int k = 0; k < m; ++k) p.area.push_back({k * pitch + pitch / 2, -rail});
  for (int k = m; k >= 0; --k) p.area.push_back({k * pitch, rail});
  p.area.push_back({-pitch, 0});
  p.area.push_back(p.area.front());
  // Through the vertices of one rail and the other in turn, each rung
  // going on `out` beyond both.
  std::vector<Pt> through;
  for (int k = 0; k < m; ++k) {
    through.push_back({k * pitch, rail});
    through.push_back({k * pitch + pitch / 2, -rail});
  }
  for (size_t i = 0; i + 1 < through.size(); ++i) {
    const Pt& a = through[i];
    const Pt& b = through[i + 1];
    const double l = std::hypot(b.x - a.x, b.y - a.y);
    const double dx = out * (b.x - a.x) / l, dy = out * (b.y - a.y) / l;
    p.line.push_back({a.x - dx, a.y - dy});
    p.line.push_back({b.x + dx, b.y + dy});
  }
  return p;
}

const RungPair& Rungs(int n) { return MadeOnce(n, MakeRungs); }

CutRuns gTips, gRungs;
// Our seconds of each repetition by n: the median stands for the run, so
// that one disturbed by the machine's load moves neither the ratio nor the
// growth.
std::map<int, std::vector<double>> gTipsRepeats, gRungsRepeats;
constexpr int kRepetitions = 3;

void KeepMedian(CutRuns& runs, std::map<int, std::vector<double>>& repeats, int n, double seconds) {
  repeats[n].push_back(seconds);
  runs.seconds[n] = benchsupport::Median(repeats[n]);
}

// Our side of a cut at n, timed (the median of its repetitions kept):
// `cut` cuts once, adding the pieces' area or length (`measure` names it)
// and their count.
template <typename Cut>
void TimeOurs(benchmark::State& state, CutRuns& runs, std::map<int, std::vector<double>>& repeats,
              const char* measure, Cut cut) {
  const int n = static_cast<int>(state.range(0));
  double sum = 0;
  int parts = 0;
  KeepMedian(runs, repeats, n, benchsupport::SecondsPerIteration(state, [&] {
    sum = 0;
    parts = 0;
    cut(&sum, &parts);
  }));
  runs.parts[n] = parts;
  runs.area[n] = sum;
  state.counters[measure] = sum;
  state.counters["parts"] = parts;
}

void OursTips(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Buffer box(Tips(n).box), comb(Tips(n).comb);
  TimeOurs(state, gTips, gTipsRepeats, "area", [&](double* sum, int* parts) {
    TObjectCut cut;
    if (cut.LoadObjects(&box.m, &comb.m, 1, 0.001, 0))
      while (TDataEdit* p = cut.GetNextObject()) *sum += p->Square(), ++*parts;
  });
}

// GEOS's side of a cut beside ours (TimeOurs): `make` gives GEOS's result
// each round, measured by `measure` (its area or length) as ours was. The
// same measure within `tolerance` (and, with `sameCount`, as many pieces)
// or the run fails with `differ`; then the goals.
template <typename Make>
void TimeGeosBeside(benchmark::State& state, GEOSContextHandle_t h, const CutRuns& runs,
                    const char* what,
                    int (*measure)(GEOSContextHandle_t, const GEOSGeometry*, double*),
                    double tolerance, bool sameCount, const char* differ, int largeGoal,
                    double lead, Make make) {
  const int n = static_cast<int>(state.range(0));
  double value = 0;
  int parts = 0;
  const double geos = benchsupport::SecondsPerIteration(state, [&] {
    GEOSGeometry* r = make();
    value = 0;
    measure(h, r, &value);
    parts = GEOSGetNumGeometries_r(h, r);
    GEOSGeom_destroy_r(h, r);
  });
  state.counters[what] = value;
  state.counters["parts"] = parts;
  const double ours = runs.seconds.count(n) ? runs.seconds.at(n) : 0.0;
  const double ratio = ours > 0.0 ? geos / ours : 0.0;
  state.counters["geos_over_ours"] = ratio;
  const bool same = runs.area.count(n) && std::fabs(runs.area.at(n) - value) <= tolerance * value &&
                    (!sameCount || (runs.parts.count(n) && runs.parts.at(n) == parts));
  if (!same)
    state.SkipWithError(differ);
  else
    CheckGoals(state, runs.seconds, n, ratio, largeGoal, lead, kManyFirstSize);
}

void GeosTips(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* box = Polygon(h, Tips(n).box);
  GEOSGeometry* comb = Polygon(h, Tips(n).comb);
  TimeGeosBeside(state, h, gTips, "area", GEOSArea_r, 1e-6, true, "the intersections differ",
                 n >= kLargeGoalSize ? n : kLargeGoalSize, kTipsLead,
                 [&] { return GEOSIntersection_r(h, box, comb); });
  GEOSGeom_destroy_r(h, box);
  GEOSGeom_destroy_r(h, comb);
  GEOS_finish_r(h);
}

void OursRungs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Buffer area(Area{Rungs(n).area}), line(Area{Rungs(n).line});
  TimeOurs(state, gRungs, gRungsRepeats, "length", [&](double* sum, int* parts) {
    TObjectCutByLine cut;
    if (cut.LoadObjects(&line.m, &area.m, 0, 0.001))
      while (TDataEdit* p = cut.GetNextObject()) *sum += p->Perimeter(), ++*parts;
  });
}

void GeosRungs(benchmark::State& state) {
  const RungPair& p = Rungs(static_cast<int>(state.range(0)));
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* area = Polygon(h, Area{p.area});
  GEOSGeometry* contour = GEOSBoundary_r(h, area);
  GEOSGeometry* line = LineString(h, p.line);
  TimeGeosBeside(state, h, gRungs, "length", GEOSLength_r, 1e-6, true, "the cuts' pieces differ",
                 kLargeGoalSize, 1.0, [&] { return GEOSDifference_r(h, contour, line); });
  for (GEOSGeometry* g : {area, contour, line}) GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
}

// The same rungs, the line cut by the area (the stretches of the line
// inside it), beside GEOS's intersection of the two: the same length
// within 0.01 % (ours leaves about 12 mm of each rung where the line
// crosses itself on the area's vertex), no slower at 200,000 and growing
// no faster than n log n.
CutRuns gLineRungs;
std::map<int, std::vector<double>> gLineRungsRepeats;

void OursLineRungs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Buffer area(Area{Rungs(n).area}), line(Area{Rungs(n).line});
  TimeOurs(state, gLineRungs, gLineRungsRepeats, "length", [&](double* sum, int* parts) {
    TObjectCut cut;
    if (cut.LoadObjects(&area.m, &line.m, 0, 0.001, 0))
      while (TDataEdit* p = cut.GetNextObject()) *sum += p->Perimeter(), ++*parts;
  });
}

void GeosLineRungs(benchmark::State& state) {
  const RungPair& p = Rungs(static_cast<int>(state.range(0)));
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* area = Polygon(h, Area{p.area});
  GEOSGeometry* line = LineString(h, p.line);
  TimeGeosBeside(state, h, gLineRungs, "length", GEOSLength_r, 1e-4, false,
                 "the cuts' lengths differ", kLargeGoalSize, 1.0,
                 [&] { return GEOSIntersection_r(h, area, line); });
  GEOSGeom_destroy_r(h, area);
  GEOSGeom_destroy_r(h, line);
  GEOS_finish_r(h);
}

void BM_ObjectCutLineRungs(benchmark::State& state) { OursLineRungs(state); }
void BM_GeosIntersectionRungs(benchmark::State& state) { GeosLineRungs(state); }
BENCHMARK(BM_ObjectCutLineRungs)
    ->Arg(50000)->Arg(200000)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosIntersectionRungs)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_ObjectCutCombTips(benchmark::State& state) { OursTips(state); }
void BM_GeosIntersectionCombTips(benchmark::State& state) { GeosTips(state); }
void BM_ObjectCutByLineRungs(benchmark::State& state) { OursRungs(state); }
void BM_GeosDifferenceRungs(benchmark::State& state) { GeosRungs(state); }
BENCHMARK(BM_ObjectCutCombTips)
    ->Arg(50000)->Arg(200000)->Arg(400000)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosIntersectionCombTips)
    ->Arg(50000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectCutByLineRungs)
    ->Arg(50000)->Arg(200000)->Arg(400000)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosDifferenceRungs)
    ->Arg(50000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// To a million vertices, the cut by a line beside GEOS on the same shapes
// in the same run (the rungs above stop at 400,000: their line of twice
// as many points fills a metric at about 520,000):
//
// Through: the rungs' area of n vertices cut by a line through its
// vertices from rail to rail and back (A0 B0 A1 B1 ..., n points), every
// crossing at a vertex of both: as a line, the contour into n - 2
// stretches (GEOS: the contour less the line); as an area, into n - 2
// triangles (GEOS: the faces of the two noded together that lie inside).
// The comb of n vertices above cut by a line across its teeth: n / 4 + 1
// pieces (GEOS: the comb's parts on either side of the line). From
// 125,000 to 1,000,000 vertices: no slower than GEOS at every n, and
// growing no faster than n log n from 125,000.
constexpr int kMillionFirst = 125000;

void Millions(benchmark::internal::Benchmark* b) {
  for (int n : {125000, 250000, 500000, 1000000}) b->Arg(n);
}

// Made once each, as the other shapes are (a type of its own, so that
// the shapes of one n are kept apart).
struct ThroughPair : RungPair {};
struct CombLinePair : RungPair {};

ThroughPair MakeThrough(int n) {
  ThroughPair p;
  p.area = Rungs(n).area;
  const int m = n / 2 - 1;
  const double pitch = 10, rail = 100;
  p.line = {{-5, rail + 20}};
  for (int k = 0; k < m; ++k) {
    p.line.push_back({k * pitch, rail});
    p.line.push_back({k * pitch + pitch / 2, -rail});
  }
  p.line.push_back({m * pitch, -rail - 20});
  return p;
}

const RungPair& Through(int n) { return MadeOnce(n, MakeThrough); }

CombLinePair MakeCombLine(int n) {
  CombLinePair p;
  p.area = Comb(n).comb[0];
  p.line = {{-10, 50}, {10.0 * (n / 4) + 10, 50}};
  return p;
}

const RungPair& CombLine(int n) { return MadeOnce(n, MakeCombLine); }

// Shapes by their number: 0 through (as a line), 1 through (as an area),
// 2 the comb and its line.
const RungPair& Shape(int shape, int n) { return shape == 2 ? CombLine(n) : Through(n); }

CutRuns gMillion[3];
std::map<int, std::vector<double>> gMillionRepeats[3];

void OursMillion(benchmark::State& state, int shape) {
  const int n = static_cast<int>(state.range(0));
  const RungPair& p = Shape(shape, n);
  Buffer area(Area{p.area}), line(Area{p.line});
  const int mode = shape == 0 ? 0 : 1;
  TimeOurs(state, gMillion[shape], gMillionRepeats[shape], mode ? "area" : "length",
           [&](double* sum, int* parts) {
             TObjectCutByLine cut;
             if (cut.LoadObjects(&line.m, &area.m, mode, 0.001))
               while (TDataEdit* q = cut.GetNextObject())
                 *sum += mode ? q->Square() : q->Perimeter(), ++*parts;
           });
}

void GeosMillion(benchmark::State& state, int shape) {
  const int n = static_cast<int>(state.range(0));
  const RungPair& p = Shape(shape, n);
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* area = Polygon(h, Area{p.area});
  GEOSGeometry* contour = GEOSBoundary_r(h, area);
  GEOSGeometry* line = LineString(h, p.line);
  // The half-planes on either side of a straight line along X at y0,
  // as boxes beyond the area.
  const double y0 = p.line.front().y, x0 = p.line.front().x - 10, x1 = p.line.back().x + 10;
  const auto box = [&](double ya, double yb) {
    return Polygon(h, Area{{{x0, ya}, {x1, ya}, {x1, yb}, {x0, yb}, {x0, ya}}});
  };
  GEOSGeometry* above = box(y0, y0 + 1e4);
  GEOSGeometry* below = box(y0 - 1e4, y0);
  double sum = 0;
  int parts = 0;
  const double geos = benchsupport::SecondsPerIteration(state, [&] {
    sum = 0;
    parts = 0;
    if (shape == 0) {
      GEOSGeometry* r = GEOSDifference_r(h, contour, line);
      GEOSLength_r(h, r, &sum);
      parts = GEOSGetNumGeometries_r(h, r);
      GEOSGeom_destroy_r(h, r);
    } else if (shape == 1) {
      GeosCutByLine(h, area, line, &sum, &parts);
    } else {
      // The comb's line is straight: its pieces are the comb's parts on
      // either side of it (the faces of the comb and the line noded
      // together cost GEOS the square of the teeth, 72 s at 125,000).
      for (GEOSGeometry* side : {above, below}) {
        GEOSGeometry* r = GEOSIntersection_r(h, area, side);
        double a = 0;
        GEOSArea_r(h, r, &a);
        sum += a;
        parts += GEOSGetNumGeometries_r(h, r);
        GEOSGeom_destroy_r(h, r);
      }
    }
  });
  state.counters[shape == 0 ? "length" : "area"] = sum;
  state.counters["parts"] = parts;
  const CutRuns& runs = gMillion[shape];
  const double ours = runs.seconds.count(n) ? runs.seconds.at(n) : 0.0;
  const double ratio = ours > 0.0 ? geos / ours : 0.0;
  state.counters["geos_over_ours"] = ratio;
  if (!runs.parts.count(n) || runs.parts.at(n) != parts ||
      std::fabs(runs.area.at(n) - sum) > 1e-6 * sum)
    state.SkipWithError("the cuts' pieces differ");
  else if (ratio < 1.0)
    state.SkipWithError("slower than GEOS");
  else
    CheckGoals(state, runs.seconds, n, ratio, n, 1.0, kMillionFirst);
  for (GEOSGeometry* g : {area, contour, line, above, below}) GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
}

void BM_ObjectCutByLineThrough(benchmark::State& state) { OursMillion(state, 0); }
void BM_GeosDifferenceThrough(benchmark::State& state) { GeosMillion(state, 0); }
void BM_ObjectCutByLineThroughArea(benchmark::State& state) { OursMillion(state, 1); }
void BM_GeosPolygonizeThrough(benchmark::State& state) { GeosMillion(state, 1); }
void BM_ObjectCutByLineComb(benchmark::State& state) { OursMillion(state, 2); }
void BM_GeosIntersectionCombSides(benchmark::State& state) { GeosMillion(state, 2); }
// Ours by the median of its repetitions, as the rungs above.
BENCHMARK(BM_ObjectCutByLineThrough)->Apply(Millions)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosDifferenceThrough)->Apply(Millions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectCutByLineThroughArea)->Apply(Millions)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosPolygonizeThrough)->Apply(Millions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectCutByLineComb)->Apply(Millions)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosIntersectionCombSides)->Apply(Millions)->Unit(benchmark::kMillisecond);

}  // namespace
