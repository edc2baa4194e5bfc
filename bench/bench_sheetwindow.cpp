// Work on a small place of a large map, on maps of several sizes at the
// same density (a 300 m square holds about 50 objects), so that the work
// asked stays the same and only the map grows: one sheet of 100,000 and
// of 1,000,000 objects, 16 sheets (4 x 4) of 1,000,000 objects together,
// and 4 sheets (2 x 2) of 400,000 and of 6,400,000 objects together. The
// objects are 40 % points, 35 % lines of 2 to 200 points and 25 % areas of
// 6 to 50 points, each with three characteristics, appended in no order of
// place (each to the sheet its first point lies on, lines reaching past
// it): the objects of one place lie scattered through the files.
//
// On one sheet (/100000, /1000000):
// - BM_Cull: a picture of the empty fifth along the sheet's east side at
//   the zoom of the whole sheet, on a document that has made no index of
//   the sheet's frames: every descriptor is looked at, nothing is drawn
//   (the whole-sheet cull).
// - BM_SelectByFrame: the objects of a 300 m square (area relation 1), as
//   a host finds them: the area set on a select context without a search,
//   and the objects sought one after another (first, then next); and the
//   same with the area search filling the sample first.
// - BM_PaintWindow: a 1000 x 1000 picture of a square holding 1 % of the
//   sheet's objects; BM_PaintSheet: the whole sheet in 1000 x 1000.
// - BM_WhatObject: a click of 5 x 5 pixels in the strip (a miss) and on an
//   object near the centre (a hit), at the zoom of the window picture; and
//   the first click on the sheet of a map just opened, which makes the
//   index of the sheet's frames (a miss).
// - BM_MemoryAfterPaint: the anonymous memory of the process after the
//   whole sheet was painted and clicked on, over what it was before the
//   first paint, per object of the sheet, and the bytes the index of the
//   sheet's frames holds per object.
// - Beside them, in the same run, SQLite doing the same work (below): the
//   300 m square's objects and the click's nearest object.
// On 16 sheets (/16x1000000): BM_SelectAllSheets, the 300 m select of a
// square inside one sheet with every sheet on, against BM_SelectOneSheet,
// the same with only that sheet on.
// On 4 sheets (/4x400000, /4x6400000): BM_PaintView, a fixed view of 3 km
// by 5.3 km painted at 1920 x 1080 over the corner the four sheets share;
// BM_ClickAfterRepaint, a click on an object near that corner after each
// repaint of the view (only the click timed).
// On a nomenclature, the objects written sheet by sheet, each lying on its
// own sheet's ground: 1,000,000 objects in 100 sheets of 10,000 (10 x 10,
// /1000000/10), each object's characteristic 9 a value from 0 to 2,997,
// beside SQLite doing the same work; and 5,000,000 in 16 sheets
// (/5000000/4). After a select at
// the middle of every sheet (not timed), each round takes a new random
// place, and our work and SQLite's on it take turns on the clock:
// BM_ManySheetsSelect, the 300 m select sought as above;
// BM_ManySheetsSelectSearched, after the area search;
// BM_ManySheetsSelectSemantic, sought with the value above 1,500;
// BM_ManySheetsSelectSmall, a 30 m select; BM_ManySheetsClick, a click on a
// point object. Each fails its run when its ratio to SQLite's time is over
// the goal: 2, and 3 with the semantic condition; a select also fails it
// when a round's two answers differ by more than two objects (each round
// whose counts differ is printed).
// BM_TenMillionSelect: the 300 m select sought on 10,000,000 objects in
// 100 sheets of 100,000 (/10000000/10, at the same density: sheets √10
// times as wide, so that the square holds about the same objects) against
// the 100 sheets of 10,000 above, taking turns; its time over theirs fails
// the run over 2 (the time per object found is printed beside). The page
// faults of the selects (of each map, per select) are counted beside: the
// first touch of each page of a sheet's files after the map opens is one
// (the pages are in the system's cache, but not yet in the process's
// tables), ten times as many pages on 10,000,000 objects, which a longer
// run passes over.
// On 3,969 sheets (63 x 63) of 252 (/1000188/63), as national maps of
// thousands of sheets are laid out: BM_ManySheetsSelect,
// BM_ManySheetsSelectSmall and BM_ManySheetsClick beside SQLite, each
// select failing its run when slower than SQLite's.
// BM_ClickAtRandom: on 1,024 sheets of 1,000 objects (32 x 32,
// /1024000/32), on 3,969 of 252, on 10,000,000 in 100 sheets and on one
// sheet of 1,000,000, a click on a random point object each round; the time
// on 1,024 sheets over one sheet's fails the run over 2, on 3,969 over 4.
// BM_ClickAtRandomLowBudget: the same on 10,000,000 objects with the
// indexes of frames a map keeps held to 64 MB (TMapList::
// SetFrameIndexBytes), about half what they take: the budget's cliff,
// printed beside the clicks with the default budget (no goal).
// BM_FreshDocumentClicks: 1,000 clicks at random point objects on a
// document of 1,024 sheets just opened, each sheet's first visit
// included; their time over one sheet's clicks fails the run over 2.
// With MAPCORE_BENCH_20M=1 (8.6 GB of files, minutes to build): 19,999,840
// objects in 196 sheets (14 x 14) of 102,040, at the same density, the
// 300 m select and the click against 10,000,000 in 100 sheets, each
// failing over 2 (the selects through a document of each map opened for
// them, so that neither has read its files before).
// BM_FirstSelectOverFirstClick: on documents just opened, the first click
// at a random point object and the first 300 m select round it (each on a
// document of its own), on both maps; the select's time over the click's
// fails the run over 3. The first select of a document takes what every
// sheet's objects cover (objects may lie beyond their sheet) from the
// stamps the map's writer left in the map file when it closed, and reads
// no sheet its area does not reach.
// Beside another process that writes the map (an editor, edit mode on), on
// 100 sheets of 10,000 and 1,024 of 1,000: BM_FirstSelectAfterAnAppend,
// the first 300 m select of a document just opened after the editor
// appended one object to one sheet (the editor still open, or killed)
// against the same select on the map as its writer left it, which fails
// the run over 3; BM_ViewerBesideAnEditor, a document's 300 m selects in
// blocks of ten alone and beside the editor appending one object before
// each block, whose worst tenths' ratio fails the run over 2. Both count
// processor time of this process only.
// BM_FreshProcess: on 100 sheets of 10,000 (and, with MAPCORE_BENCH_10M=1,
// on 10,000,000 in 100 sheets, its peer built too), each engine in a
// process of its own started for the run (--fresh): the opening and the
// first 100, then the next 1,000 300 m selects, 30 m selects and clicks
// at seeded random places, on the processor clock of that process, three
// rounds taking turns; each phase over SQLite's fails the run over 1 (the
// opening and first 100 on 10,000,000 over 1.5), and the private memory
// (anonymous pages) over 256 MB (512 MB on 10,000,000).
// Printed first: what a first touch of a view's block and a read call
// cost on this machine, which decide how far through views the first
// questions can come near a peer reading by call.
// BM_WarmPass: on the same maps, the same 1,000 windows again in one fresh
// process (the second pass over them timed), with the default settings
// over the same build reading through views, seven rounds taking turns,
// failing over 1.1.
//
// SQLite does what a host keeping these objects in it does to give the
// answer our select and click give, so that the times compare like with
// like: a database file in the scratch folder, opened with default
// settings, holding a table of the objects (number, kind, the three
// characteristics, the points as a blob of plane doubles) and an R*Tree
// over the frames of their points; filled while the map is built, none of
// it timed. Per square the query joins the R*Tree's rows to the objects'
// (and with the semantic condition tests characteristic 9 there), each
// candidate's points are read and tested exactly: a point in the square, a
// segment of a line meeting it, an area whose contour meets it or that
// holds it. Per click: the rows of the click's box, and of them the object
// nearest the point. The two selects then find the same objects but for
// one now and then lying under 5 mm outside the square: our area test
// counts a touch within a thousandth of the map's unit (5 m here), the
// peer's test none.
//
// After the runs the program prints each goal's ratio, and fails (exit
// status 1) when a goal of a map it ran is missed. Building the large
// maps takes a minute or more; pick some with --benchmark_filter (e.g.
// '/100000$').
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_peer.h"
#include "bench/bench_support.h"
#include "common/messages.h"
#include "drawing/paintcontext.h"
#include "platform/gdi/gdi_test.h"
#include "platform/pagecache.h"
#include "platform/systemcalls.h"
#include "search/docseek.h"
#include "search/whatobject.h"
#include "selection/compare.h"
#include "selection/mapselect.h"
#include "tests/support/process_memory.h"

namespace {

constexpr double kDensity = 50.0 / (300.0 * 300.0);  // objects per square metre
constexpr double kSheetX = 6000000, kSheetY = 7400000;
constexpr int kPicture = 1000;  // pixels of the window and sheet pictures
constexpr double kSquare = 300;  // the select's square, metres
constexpr int kViewWidth = 1920, kViewHeight = 1080;
constexpr double kViewMetres = 3000;  // the view's height, north to south

// A map: its object count and its sheets on a side.
struct Shape {
  int objects;
  int grid;
  bool operator<(const Shape& o) const {
    return objects != o.objects ? objects < o.objects : grid < o.grid;
  }
  bool operator==(const Shape&) const = default;
};
constexpr int kOneSheet[] = {100000, 1000000};
constexpr Shape kSixteen{1000000, 4};
constexpr Shape kFourSmall{400000, 2}, kFourLarge{6400000, 2};
// Maps laid out as a nomenclature, built sheet by sheet, each object on its
// own sheet's ground: 100 sheets of 10,000 and 16 of 312,500.
constexpr Shape kHundred{1000000, 10}, kSixteenLarge{5000000, 4};
// And 100 sheets of 100,000, at the same density: sheets √10 times as wide.
constexpr Shape kTenMillion{10000000, 10};
// And, asked for (MAPCORE_BENCH_20M=1: 8.6 GB and minutes to build), 196
// sheets (14 x 14) of 102,040 at the same density.
constexpr Shape kTwentyMillion{19999840, 14};
// And 1,024 sheets (32 x 32) of 1,000, and 3,969 (63 x 63) of 252.
constexpr Shape kThousand{1024000, 32};
constexpr Shape kFourThousand{1000188, 63};
bool Nomenclature(Shape shape) {
  return shape == kHundred || shape == kSixteenLarge || shape == kThousand ||
         shape == kTenMillion || shape == kFourThousand || shape == kTwentyMillion;
}
// The sheets of a shape, for the names of its figures.
std::string SheetsOf(Shape shape) { return std::to_string(shape.grid * shape.grid) + " sheets"; }

// The frame of an object's points in plane metres.
struct Box {
  double x1, y1, x2, y2;
};

Box BoxOf(const std::vector<DOUBLEPOINT>& points) {
  Box b{points[0].X, points[0].Y, points[0].X, points[0].Y};
  for (const DOUBLEPOINT& p : points) {
    b.x1 = std::min(b.x1, p.X), b.y1 = std::min(b.y1, p.Y);
    b.x2 = std::max(b.x2, p.X), b.y2 = std::max(b.y2, p.Y);
  }
  return b;
}

struct Scene {
  Scene(Shape shape)
      : objects(shape.objects),
        grid(shape.grid),
        folder("bench_sheetwindow_" + std::to_string(shape.grid) + "_" +
               std::to_string(shape.objects)) {}
  // The document and the peer go before their folder.
  ~Scene() {
    if (doc != nullptr) FreeDocument(doc);
    if (cullDoc != nullptr) FreeDocument(cullDoc);
    sqlite3_finalize(query);
    sqlite3_finalize(valueQuery);
    sqlite3_finalize(insertRow);
    sqlite3_finalize(insertFrame);
    if (db != nullptr) sqlite3_close(db);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  int objects, grid;
  benchsupport::ScratchFolder folder;
  std::string path;
  TMapAccess* doc = nullptr;
  // The same map opened apart, only painted over the strip: the walk of
  // every descriptor, no index made.
  TMapAccess* cullDoc = nullptr;
  double side = 0;  // metres: the objects lie in [0, side) x [0, side) from the corner
  double windowZoom = 0, sheetZoom = 0, viewZoom = 0;
  DFRAME window{}, strip{}, square{}, sheet{}, view{};  // plane metres
  int squareSheet = 0;  // the sheet holding the square
  DOUBLEPOINT hit{};    // a point object near the centre (plane metres)
  // SQLite holding the same objects (on one sheet by their numbers, on a
  // nomenclature by their order), its queries and, while it is filled, its
  // inserts; on a nomenclature the point objects (plane metres) the clicks
  // are made on.
  sqlite3* db = nullptr;
  sqlite3_stmt* query = nullptr;
  sqlite3_stmt* valueQuery = nullptr;
  sqlite3_stmt* insertRow = nullptr;
  sqlite3_stmt* insertFrame = nullptr;
  std::vector<DOUBLEPOINT> points;
  int codes[3] = {};  // the classifier's line, area and point kinds
};

// Sheet `n` (from 1) of a grid of sheets `side` metres wide from the
// corner, its files S<n>.*; a map of one sheet reaches a fifth further
// east, where no object lies.
LISTREGISTER GridSheet(int n, int grid, double side) {
  LISTREGISTER r{};
  std::snprintf(r.FileName, sizeof(r.FileName), "S%d", n);
  std::snprintf(r.Nomenclature, sizeof(r.Nomenclature), "GRID-%d", n);
  const double x = kSheetX + ((n - 1) / grid) * side, y = kSheetY + ((n - 1) % grid) * side;
  const double east = grid == 1 ? side * 1.2 : side;
  r.XSouthWest = x, r.YSouthWest = y;
  r.XNorthWest = x + side, r.YNorthWest = y;
  r.XNorthEast = x + side, r.YNorthEast = y + east;
  r.XSouthEast = x, r.YSouthEast = y + east;
  return r;
}

// A metric record of one f32 contour through plane points, in the units
// of the document's sheet n.
std::vector<char> PlaneMetric(TMapAccess* doc, int n, const std::vector<DOUBLEPOINT>& points) {
  const DOUBLEPOINT* view = doc->ViewPosition(n);
  std::vector<std::pair<float, float>> sheet;
  sheet.reserve(points.size());
  for (const DOUBLEPOINT& p : points)
    sheet.push_back({float((p.X - doc->X0) / doc->Factor - view->X),
                     float((p.Y - doc->Y0) / doc->Factor - view->Y)});
  return benchsupport::F32Metric(sheet);
}

// Three 4-byte characteristics, codes 9 to 11, of values seed * 3 and the
// two after it.
std::vector<char> Semantics(int seed) {
  std::vector<char> b(4 + 3 * 8, 0);
  const WORD head[2] = {0x7FFF, WORD(b.size())};
  std::memcpy(b.data(), head, 4);
  for (int v = 0; v < 3; ++v) {
    char* at = b.data() + 4 + v * 8;
    const WORD code = WORD(9 + v);
    const int32_t value = seed * 3 + v;
    std::memcpy(at, &code, 2);
    at[2] = 4;  // a 32-bit integer
    at[3] = 0;  // times ten to the power 0
    std::memcpy(at + 4, &value, 4);
  }
  return b;
}

// Says which step of building a scene failed; null.
Scene* Failed(const char* step) {
  std::fprintf(stderr, "cannot build the map: %s\n", step);
  return nullptr;
}

// The peer: SQLite as a host keeps these objects in it, a database file
// of default settings with a table of the objects (number, kind, the three
// characteristics, the points as a blob of plane doubles X, Y) and an
// R*Tree over the frames of their points. Filled while the map is built,
// in one transaction with a larger page cache, then closed and opened
// again as a host opens it.
constexpr const char* kPeerSchema =
    "CREATE TABLE objects(id INTEGER PRIMARY KEY, kind INTEGER, v9 INTEGER, v10 INTEGER, "
    "v11 INTEGER, points BLOB);"
    "CREATE VIRTUAL TABLE frames USING rtree(id, x1, x2, y1, y2);"
    "PRAGMA cache_size = -262144;"
    "BEGIN";
// The rows whose frames meet a frame (?1 .. ?4: X1, X2, Y1, Y2), with
// their geometry; and those whose characteristic 9 is above ?5.
constexpr const char* kPeerQuery =
    "SELECT o.id, o.kind, o.points FROM frames AS f JOIN objects AS o ON o.id = f.id "
    "WHERE f.x1 <= ?2 AND f.x2 >= ?1 AND f.y1 <= ?4 AND f.y2 >= ?3";

std::string PeerPath(const Scene* s) { return s->folder.path() + "peer.db"; }

bool PeerExec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The peer's file made, its transaction begun; false on failure.
bool OpenPeer(Scene* s) {
  return sqlite3_open(PeerPath(s).c_str(), &s->db) == SQLITE_OK && PeerExec(s->db, kPeerSchema) &&
         sqlite3_prepare_v2(s->db, "INSERT INTO objects VALUES(?,?,?,?,?,?)", -1, &s->insertRow,
                            nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(s->db, "INSERT INTO frames VALUES(?,?,?,?,?)", -1, &s->insertFrame,
                            nullptr) == SQLITE_OK;
}

// One object in the peer: its row and its frame; false on failure.
bool AddToPeer(Scene* s, sqlite3_int64 id, int kind, int seed,
               const std::vector<DOUBLEPOINT>& points) {
  sqlite3_stmt* row = s->insertRow;
  sqlite3_bind_int64(row, 1, id);
  sqlite3_bind_int(row, 2, kind);
  for (int v = 0; v < 3; ++v) sqlite3_bind_int(row, 3 + v, seed * 3 + v);
  sqlite3_bind_blob(row, 6, points.data(), int(points.size() * sizeof(DOUBLEPOINT)),
                    SQLITE_STATIC);
  const bool rowDone = sqlite3_step(row) == SQLITE_DONE;
  sqlite3_reset(row);
  const Box b = BoxOf(points);
  sqlite3_stmt* frame = s->insertFrame;
  sqlite3_bind_int64(frame, 1, id);
  sqlite3_bind_double(frame, 2, b.x1);
  sqlite3_bind_double(frame, 3, b.x2);
  sqlite3_bind_double(frame, 4, b.y1);
  sqlite3_bind_double(frame, 5, b.y2);
  const bool frameDone = sqlite3_step(frame) == SQLITE_DONE;
  sqlite3_reset(frame);
  return rowDone && frameDone;
}

// The peer's transaction committed and its file opened again with default
// settings, its queries prepared; false on failure.
bool FinishPeer(Scene* s) {
  sqlite3_finalize(s->insertRow);
  sqlite3_finalize(s->insertFrame);
  s->insertRow = s->insertFrame = nullptr;
  const bool committed = PeerExec(s->db, "COMMIT");
  sqlite3_close(s->db);
  s->db = nullptr;
  return committed && sqlite3_open(PeerPath(s).c_str(), &s->db) == SQLITE_OK &&
         sqlite3_prepare_v2(s->db, kPeerQuery, -1, &s->query, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(s->db, (std::string(kPeerQuery) + " AND o.v9 > ?5").c_str(), -1,
                            &s->valueQuery, nullptr) == SQLITE_OK;
}

// Whether the segment a-b meets the frame (edges included).
bool SegmentMeetsFrame(const DOUBLEPOINT& a, const DOUBLEPOINT& b, const DFRAME& q) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  // a + t (b - a) lies in the frame where p[k] t <= r[k] for every k.
  const double p[4] = {-dx, dx, -dy, dy};
  const double r[4] = {a.X - q.X1, q.X2 - a.X, a.Y - q.Y1, q.Y2 - a.Y};
  double t0 = 0, t1 = 1;
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (r[k] < 0) return false;
      continue;
    }
    const double t = r[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

// Whether p lies inside the closed ring of `count` points (a ray to +X).
bool InsideRing(const DOUBLEPOINT& p, const DOUBLEPOINT* ring, int count) {
  bool in = false;
  for (int k = 0, j = count - 1; k < count; j = k++) {
    const DOUBLEPOINT& a = ring[k];
    const DOUBLEPOINT& b = ring[j];
    if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < a.X + (p.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y))
      in = !in;
  }
  return in;
}

// Squared distance from p to the segment a-b.
double SegmentDistance2(const DOUBLEPOINT& p, const DOUBLEPOINT& a, const DOUBLEPOINT& b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y, length = dx * dx + dy * dy;
  double t = length > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.X + t * dx - p.X, ey = a.Y + t * dy - p.Y;
  return ex * ex + ey * ey;
}

// A candidate row's geometry, copied out of its blob.
struct PeerObject {
  sqlite3_int64 id = 0;
  int kind = 0;
  std::vector<DOUBLEPOINT> points;
};

// Steps the query `q` (bound) row by row, handing each row's object to
// `take`; the statement reset after.
template <class Take>
void PeerRows(sqlite3_stmt* q, Take&& take) {
  PeerObject o;
  while (sqlite3_step(q) == SQLITE_ROW) {
    o.id = sqlite3_column_int64(q, 0);
    o.kind = sqlite3_column_int(q, 1);
    const void* blob = sqlite3_column_blob(q, 2);
    const size_t bytes = size_t(sqlite3_column_bytes(q, 2));
    o.points.resize(bytes / sizeof(DOUBLEPOINT));
    if (bytes != 0) std::memcpy(o.points.data(), blob, o.points.size() * sizeof(DOUBLEPOINT));
    if (!o.points.empty()) take(o);
  }
  sqlite3_reset(q);
}

void BindFrame(sqlite3_stmt* q, const DFRAME& f) {
  sqlite3_bind_double(q, 1, f.X1);
  sqlite3_bind_double(q, 2, f.X2);
  sqlite3_bind_double(q, 3, f.Y1);
  sqlite3_bind_double(q, 4, f.Y2);
}

// Whether the object meets the square `q`: a point in it, a segment of a
// line meeting it, an area whose contour meets it or that holds it.
bool MeetsSquare(const PeerObject& o, const DFRAME& q) {
  const std::vector<DOUBLEPOINT>& p = o.points;
  if (o.kind == LOCAL_POINT) return p[0].X >= q.X1 && p[0].X <= q.X2 && p[0].Y >= q.Y1 && p[0].Y <= q.Y2;
  for (size_t k = 1; k < p.size(); ++k)
    if (SegmentMeetsFrame(p[k - 1], p[k], q)) return true;
  return o.kind == LOCAL_SQUARE && InsideRing(DOUBLEPOINT{q.X1, q.Y1}, p.data(), int(p.size()));
}

// The peer's answer to the select of the square `q` (plane metres): the
// rows whose frames meet it, each tested exactly; with `above` (not null)
// only the rows whose characteristic 9 is greater. The objects found.
int PeerSelectBy(sqlite3_stmt* query, const DFRAME& q, const int* above = nullptr) {
  BindFrame(query, q);
  if (above != nullptr) sqlite3_bind_int(query, 5, *above);
  int found = 0;
  PeerRows(query, [&](const PeerObject& o) { found += MeetsSquare(o, q) ? 1 : 0; });
  return found;
}
int PeerSelect(Scene* s, const DFRAME& q, const int* above = nullptr) {
  return PeerSelectBy(above != nullptr ? s->valueQuery : s->query, q, above);
}

// The peer's answer to a click at `at` whose box is `box` (plane metres):
// the rows whose frames meet the box, and of them the object nearest the
// point (an area holding it at no distance). Its id, 0 when none.
sqlite3_int64 PeerClickBy(sqlite3_stmt* query, const DFRAME& box, const DOUBLEPOINT& at) {
  BindFrame(query, box);
  sqlite3_int64 nearest = 0;
  double least = 1e300;
  PeerRows(query, [&](const PeerObject& o) {
    const std::vector<DOUBLEPOINT>& p = o.points;
    double d = SegmentDistance2(at, p[0], p[0]);
    for (size_t k = 1; k < p.size(); ++k) d = std::min(d, SegmentDistance2(at, p[k - 1], p[k]));
    if (o.kind == LOCAL_SQUARE && InsideRing(at, p.data(), int(p.size()))) d = 0;
    if (d < least) least = d, nearest = o.id;
  });
  return nearest;
}
sqlite3_int64 PeerClick(Scene* s, const DFRAME& box, const DOUBLEPOINT& at) {
  return PeerClickBy(s->query, box, at);
}

// The points of an object at (x, y) (plane metres) of the kind drawn (in
// [0, 1)), its descriptor's local type and code into `d`: 40 % points, 35 %
// lines of 2 to 200 points and 25 % areas of 6 to 50 points.
std::vector<DOUBLEPOINT> RandomObject(std::mt19937& rng, const int* codes, double kind, double x,
                                      double y, FVSPR* d) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<DOUBLEPOINT> points{{x, y}};
  if (kind < 0.40) {
    d->Local = LOCAL_POINT, d->Code = WORD(codes[2]);
  } else if (kind < 0.75) {
    d->Local = LOCAL_LINE, d->Code = WORD(codes[0]);
    const int count = 2 + int(rng() % 199);
    double heading = unit(rng) * 6.283185307179586;
    for (int k = 1; k < count; ++k) {
      heading += (unit(rng) - 0.5) * 0.8;
      const double step = 2 + unit(rng) * 4;
      points.push_back({points.back().X + step * std::cos(heading),
                        points.back().Y + step * std::sin(heading)});
    }
  } else {
    d->Local = LOCAL_SQUARE, d->Code = WORD(codes[1]);
    const int count = 6 + int(rng() % 45);
    const double radius = 10 + unit(rng) * 30;
    points.clear();
    for (int k = 0; k < count - 1; ++k) {
      const double a = 6.283185307179586 * k / (count - 1);
      const double r = radius * (0.7 + 0.3 * unit(rng));
      points.push_back({x + r * std::cos(a), y + r * std::sin(a)});
    }
    points.push_back(points.front());
  }
  return points;
}


// Moves the points as one so that their frame lies within `f` (no wider
// than the frame of the points): a nomenclature cuts its objects at the
// sheets' edges.
void KeepWithin(std::vector<DOUBLEPOINT>* points, const DFRAME& f) {
  const Box b = BoxOf(*points);
  const double dx = b.x1 < f.X1 ? f.X1 - b.x1 : (b.x2 > f.X2 ? f.X2 - b.x2 : 0.0);
  const double dy = b.y1 < f.Y1 ? f.Y1 - b.y1 : (b.y2 > f.Y2 ? f.Y2 - b.y2 : 0.0);
  for (DOUBLEPOINT& p : *points) p.X += dx, p.Y += dy;
}

// Whether the fresh processes run on 10,000,000 objects too
// (MAPCORE_BENCH_10M=1), whose peer then takes minutes and gigabytes more
// to build.
bool FreshTenMillion() {
  const char* on = std::getenv("MAPCORE_BENCH_10M");
  return on != nullptr && on[0] == '1';
}

Scene* MakeScene(Shape shape) {
  MessageEnableSet(0);
  plat::SetWriteThroughEnabled(false);
  auto s = std::make_unique<Scene>(shape);
  const int n = shape.objects, grid = shape.grid;
  s->side = std::sqrt(n / kDensity);
  const double sheetSide = s->side / grid;
  int* const codes = s->codes;
  const std::string rsc = s->folder.path() + "bench.rsc";
  if (!benchsupport::CreateLineAreaPointClassifier(rsc, codes)) return Failed("classifier");
  s->path = s->folder.path() + "bench.map";
  const LISTREGISTER first = GridSheet(1, grid, sheetSide);
  TMapAccess* doc = benchsupport::CreateSheetDocument(
      s->path, rsc, first.XSouthWest, first.YSouthWest, sheetSide, first.YNorthEast - first.YSouthWest);
  s->doc = doc;
  if (doc == nullptr) return Failed("map");
  for (int k = 2; k <= grid * grid; ++k) {
    LISTREGISTER r = GridSheet(k, grid, sheetSide);
    if (doc->CreateList(&r, 1) != 1) return Failed("sheet");
  }
  if (!doc->OpenList(1)) return Failed("sheet");
  doc->WorkMode(0);  // one writer: no journal, no lock per object

  std::mt19937 rng(85), values(86);
  std::uniform_real_distribution<double> place(0.0, 1.0), unit(0.0, 1.0);
  // The point object nearest a place just north-east of the centre: the
  // click's hit (on a grid, inside one sheet).
  const DOUBLEPOINT target{kSheetX + s->side / 2 + 300, kSheetY + s->side / 2 + 300};
  double nearest = 1e300;
  const bool nomenclature = Nomenclature(shape);
  // The peer takes the objects by number on one sheet, by their order on
  // the 100 sheets.
  const bool peer = grid == 1 || shape == kHundred || shape == kFourThousand ||
                    (shape == kTenMillion && FreshTenMillion());
  if (peer && !OpenPeer(s.get())) return Failed("SQLite");
  const int sheets = grid * grid, perSheet = n / sheets;
  for (int i = 0; i < n; ++i) {
    // A nomenclature's objects come sheet by sheet, on the sheet's ground.
    int sheet = nomenclature ? std::min(sheets, i / perSheet + 1) : 0;
    const double x0 = nomenclature ? kSheetX + ((sheet - 1) / grid) * sheetSide : kSheetX;
    const double y0 = nomenclature ? kSheetY + ((sheet - 1) % grid) * sheetSide : kSheetY;
    const double wide = nomenclature ? sheetSide : s->side;
    const double kind = unit(rng);
    const double x = x0 + place(rng) * (wide - 200) + 100;
    const double y = y0 + place(rng) * (wide - 200) + 100;
    FVSPR d{};
    std::vector<DOUBLEPOINT> points = RandomObject(rng, codes, kind, x, y, &d);
    if (nomenclature) {
      KeepWithin(&points, DFRAME{x0 + 1, y0 + 1, x0 + sheetSide - 1, y0 + sheetSide - 1});
    } else {
      // The sheet the first point lies on.
      const int row = std::min(grid - 1, int((points[0].X - kSheetX) / sheetSide));
      const int column = std::min(grid - 1, int((points[0].Y - kSheetY) / sheetSide));
      sheet = row * grid + column + 1;
    }
    if (doc->List.Number() != sheet && !doc->OpenList(sheet)) return Failed("sheet");
    std::vector<char> metric = PlaneMetric(doc, sheet, points);
    const int seed = nomenclature ? int(values() % 1000) : i;
    std::vector<char> semn = Semantics(seed);
    const int number = doc->AppendObject(&d, reinterpret_cast<LONGMETRIC*>(metric.data()),
                                         reinterpret_cast<SEMANTIC*>(semn.data()), nullptr);
    if (number == 0) return Failed("append");
    const sqlite3_int64 id = grid == 1 ? number : i + 1;
    if (peer && !AddToPeer(s.get(), id, d.Local, seed, points)) return Failed("SQLite");
    if ((nomenclature || grid == 1) && d.Local == LOCAL_POINT && i % 16 == 0)
      s->points.push_back(points[0]);
    const double away = std::hypot(x - target.X, y - target.Y);
    if (d.Local == LOCAL_POINT && away < nearest) nearest = away, s->hit = {x, y};
  }
  // Opened again, as a host finds it: the caches sized for what it holds.
  FreeDocument(doc);
  s->doc = doc = NewDocument();
  if (doc == nullptr || !doc->OpenData(s->path.c_str(), 0) || !doc->OpenList(1))
    return Failed("reopen");
  doc->SetBackGround(0xFFFFFF);
  if (peer && !FinishPeer(s.get())) return Failed("SQLite");
  s->cullDoc = NewDocument();
  if (s->cullDoc == nullptr || !s->cullDoc->OpenData(s->path.c_str(), 0)) return Failed("reopen");
  s->cullDoc->SetBackGround(0xFFFFFF);

  const double cx = kSheetX + s->side / 2, cy = kSheetY + s->side / 2;
  const double w = s->side * 0.1;  // a hundredth of the map's area
  s->window = DFRAME{cx - w / 2, cy - w / 2, cx + w / 2, cy + w / 2};
  s->sheet = DFRAME{kSheetX, kSheetY, kSheetX + s->side, kSheetY + s->side * 1.2};
  // The square inside the sheet north-east of the centre.
  const double sx = cx + sheetSide / 4, sy = cy + sheetSide / 4;
  s->square = DFRAME{sx - kSquare / 2, sy - kSquare / 2, sx + kSquare / 2, sy + kSquare / 2};
  s->squareSheet = std::min(grid - 1, int((sx - kSheetX) / sheetSide)) * grid +
                   std::min(grid - 1, int((sy - kSheetY) / sheetSide)) + 1;
  s->strip = DFRAME{kSheetX, kSheetY + s->side * 1.05, kSheetX + s->side, kSheetY + s->side * 1.2};
  const double viewWide = kViewMetres * kViewWidth / kViewHeight;
  s->view = DFRAME{cx - kViewMetres / 2, cy - viewWide / 2, cx + kViewMetres / 2, cy + viewWide / 2};
  // The zooms at which the window, the sheet and the view are a picture
  // high.
  auto rows = [&](double metres) {
    double x1 = kSheetX, y1 = kSheetY, x2 = kSheetX + metres, y2 = kSheetY;
    doc->PlaneToPicture(x1, y1);
    doc->PlaneToPicture(x2, y2);
    return std::fabs(y1 - y2);
  };
  doc->SetViewScale(1.0);
  s->windowZoom = kPicture / rows(w);
  s->sheetZoom = kPicture / rows(s->side);
  s->viewZoom = kViewHeight / rows(kViewMetres);
  return s.release();
}

// The scene of `key` in `scenes`, made the first time it is asked for.
template <typename Key>
Scene* SceneOf(std::map<Key, std::unique_ptr<Scene>>& scenes, Key key, Scene* (*make)(Key)) {
  auto it = scenes.find(key);
  if (it == scenes.end()) it = scenes.emplace(key, std::unique_ptr<Scene>(make(key))).first;
  return it->second.get();
}

// The scenes made, by shape; emptied at the end, which removes their files.
std::map<Shape, std::unique_ptr<Scene>>& Scenes() {
  static std::map<Shape, std::unique_ptr<Scene>> scenes;
  return scenes;
}

Scene* TheScene(Shape shape) { return SceneOf(Scenes(), shape, MakeScene); }

// The picture rectangle of a frame in plane metres at the current zoom.
RECT PictureOf(TMapAccess* doc, const DFRAME& f) {
  double x1 = f.X1, y1 = f.Y1, x2 = f.X2, y2 = f.Y2;
  doc->PlaneToPicture(x1, y1);  // x1 becomes the column, y1 the row
  doc->PlaneToPicture(x2, y2);
  return RECT{LONG(std::lround(std::min(x1, x2))), LONG(std::lround(std::min(y1, y2))),
              LONG(std::lround(std::max(x1, x2))), LONG(std::lround(std::max(y1, y2)))};
}

// Figures by name and map, for the ratios printed at the end.
std::map<std::string, std::map<Shape, double>>& Figures() {
  static std::map<std::string, std::map<Shape, double>> figures;
  return figures;
}

Shape ShapeOf(benchmark::State& state) { return Shape{int(state.range(0)), int(state.range(1))}; }

Scene* Start(benchmark::State& state) {
  // The map of 3,969 sheets runs as a host working on one map: the maps of
  // the runs before are closed, whose kept sheets would hold descriptors
  // its own are kept with.
  if (ShapeOf(state) == kFourThousand)
    std::erase_if(Scenes(), [](const auto& s) { return !(s.first == kFourThousand); });
  Scene* s = TheScene(ShapeOf(state));
  if (s == nullptr || GetPaintDc() == nullptr) state.SkipWithError("no scene");
  return s;
}

// Paints the scene's `frame` at its `zoom` once per iteration, the
// milliseconds of a picture kept as the figure `name`; the scene, or null
// (the benchmark skipped).
Scene* TimePicture(benchmark::State& state, DFRAME Scene::*frame, double Scene::*zoom,
                   const char* name) {
  Scene* s = Start(state);
  if (s == nullptr) return nullptr;
  s->doc->SetViewScale(s->*zoom);
  const RECT rect = PictureOf(s->doc, s->*frame);
  // Painted once first, as a host shows a place before it pans round it:
  // what the first picture makes (an index of frames) is not timed.
  s->doc->PaintDib(nullptr, 1, rect);
  const double ms =
      benchsupport::SecondsPerIteration(state, [&] { s->doc->PaintDib(nullptr, 1, rect); }) * 1e3;
  state.counters["ms"] = ms;
  Figures()[name][ShapeOf(state)] = ms;
  return s;
}

void WritePicture(const std::string& name) {
  char folder[MAX_PATH];
  plat::GetTempPathA(sizeof folder, folder);
  plat::gdi::WritePng(PaintContext.MemoryDc, (std::string(folder) + name).c_str());
}

void BM_Cull(benchmark::State& state) {
  Scene* s = Start(state);
  if (s == nullptr) return;
  s->cullDoc->SetViewScale(s->sheetZoom);
  const RECT rect = PictureOf(s->cullDoc, s->strip);
  const double ms =
      benchsupport::SecondsPerIteration(state, [&] { s->cullDoc->PaintDib(nullptr, 1, rect); }) *
      1e3;
  if (s->cullDoc->List.FrameIndex.Made()) return state.SkipWithError("the index answered");
  state.counters["ms"] = ms;
  Figures()["cull of the whole sheet"][ShapeOf(state)] = ms;
}

// The objects of the square on sheets `sheet` (0: all) of the document:
// with `search` the area search fills the sample first; without, each
// object is sought and tested in turn; with `keep` the context's other
// conditions hold. The objects found, -1 when the area cannot be set.
int SelectSquare(TMapAccess* doc, TMapSelect& select, TObjectInfo& area, bool search, int sheet,
                 bool keep = false) {
  if (sheet != 0) {
    select.ClearAllSheets();
    select.SelectSheet(sheet);
    select.SetSheetSwitch(1);
  }
  if (!select.AreaSet(0.0, &area, sheet != 0 || keep ? 1 : 0, 1, search ? 1 : 0, nullptr))
    return -1;
  TObjectInfo info;
  int found = 0;
  for (TObjectInfo* o = doc->SeekObject(&info, &select, SEEK_FIRST); o != nullptr;
       o = doc->SeekObject(&info, &select, SEEK_NEXT))
    ++found;
  return found;
}

// The area of a frame (plane metres): an object of five points, on no map.
bool MakeArea(TObjectInfo& area, const DFRAME& q) {
  if (!area.CreateObject(int(METRIC_F64), 0)) return false;
  for (const DOUBLEPOINT& p : {DOUBLEPOINT{q.X1, q.Y1}, DOUBLEPOINT{q.X1, q.Y2},
                               DOUBLEPOINT{q.X2, q.Y2}, DOUBLEPOINT{q.X2, q.Y1},
                               DOUBLEPOINT{q.X1, q.Y1}})
    area.Metric.AppendPointSubject(0, p.X, p.Y);
  return true;
}

// Times the square's select, kept as the figure `name`.
void TimeSelect(benchmark::State& state, bool search, bool oneSheet, const char* name) {
  Scene* s = Start(state);
  if (s == nullptr) return;
  TObjectInfo area;
  if (!MakeArea(area, s->square)) return state.SkipWithError("no area");
  TMapSelect select(s->doc);
  select.ProgressWindow = reinterpret_cast<HWND>(intptr_t(-1));
  int found = 0;
  const int sheet = oneSheet ? s->squareSheet : 0;
  const double seconds = benchsupport::SecondsPerIteration(
      state, [&] { found = SelectSquare(s->doc, select, area, search, sheet); });
  if (found < 1) return state.SkipWithError("nothing found");
  state.counters["ms"] = seconds * 1e3;
  state.counters["found"] = found;
  Figures()[name][ShapeOf(state)] = seconds * 1e3;
}

void BM_SelectByFrame(benchmark::State& state) {
  TimeSelect(state, false, false, "select, sought");
}
void BM_SelectByFrameSearched(benchmark::State& state) {
  TimeSelect(state, true, false, "select, area search");
}
void BM_SelectAllSheets(benchmark::State& state) {
  TimeSelect(state, false, false, "select, every sheet on");
}
void BM_SelectOneSheet(benchmark::State& state) {
  TimeSelect(state, false, true, "select, its sheet alone on");
}

// SQLite: the square's rows, each tested exactly.
void BM_SqliteSelect(benchmark::State& state) {
  Scene* s = Start(state);
  if (s == nullptr || s->db == nullptr) return state.SkipWithError("no peer");
  int found = 0;
  const double seconds =
      benchsupport::SecondsPerIteration(state, [&] { found = PeerSelect(s, s->square); });
  if (found < 1) return state.SkipWithError("nothing found");
  state.counters["ms"] = seconds * 1e3;
  state.counters["found"] = found;
  Figures()["SQLite, the square's objects"][ShapeOf(state)] = seconds * 1e3;
}

void BM_PaintWindow(benchmark::State& state) {
  Scene* s = TimePicture(state, &Scene::window, &Scene::windowZoom, "window picture");
  if (s != nullptr) WritePicture("bench_sheetwindow_" + std::to_string(s->objects) + ".png");
}

void BM_PaintSheet(benchmark::State& state) {
  TimePicture(state, &Scene::sheet, &Scene::sheetZoom, "sheet picture");
}

// The click of 5 x 5 pixels round a plane point at the current zoom, in
// plane metres.
DFRAME ClickFrame(TMapAccess* doc, const DOUBLEPOINT& at) {
  double x = at.X, y = at.Y;
  doc->PlaneToPicture(x, y);
  DFRAME f{x - 2, y - 2, x + 2, y + 2};
  doc->PictureToPlane(f.X1, f.Y1);
  doc->PictureToPlane(f.X2, f.Y2);
  return DFRAME{std::min(f.X1, f.X2), std::min(f.Y1, f.Y2), std::max(f.X1, f.X2),
                std::max(f.Y1, f.Y2)};
}

// A click of 5 x 5 pixels round a plane point at the current zoom: the
// object found (0 none), through the host's object handle.
int Click(TMapAccess* doc, TObjectInfo& info, const DOUBLEPOINT& at) {
  double x = at.X, y = at.Y;
  doc->PlaneToPicture(x, y);
  DFRAME frame{x - 2, y - 2, x + 2, y + 2};
  return TObjectHit(doc).WhatObject(&info, &frame, SEEK_FIRST, SEEKPOINT_PICTURE) != nullptr
             ? info.ObjectNumber()
             : 0;
}

DOUBLEPOINT StripMiddle(const Scene* s) {
  return DOUBLEPOINT{(s->strip.X1 + s->strip.X2) / 2, (s->strip.Y1 + s->strip.Y2) / 2};
}

// Clicks on the object near the centre (hit) or in the strip (miss).
void WhatObject(benchmark::State& state, bool hit) {
  Scene* s = Start(state);
  if (s == nullptr) return;
  s->doc->SetViewScale(s->windowZoom);
  const DOUBLEPOINT at = hit ? s->hit : StripMiddle(s);
  TObjectInfo info;
  int found = 0;
  const double seconds =
      benchsupport::SecondsPerIteration(state, [&] { found = Click(s->doc, info, at); });
  if ((found != 0) != hit) return state.SkipWithError("wrong answer");
  state.counters["ms_per_click"] = seconds * 1e3;
  state.counters["object"] = found;
  Figures()[hit ? "click, hit" : "click, miss"][ShapeOf(state)] = seconds * 1e3;
}

void BM_WhatObjectMiss(benchmark::State& state) { WhatObject(state, false); }
void BM_WhatObjectHit(benchmark::State& state) { WhatObject(state, true); }

// SQLite: the click on the object near the centre, the nearest of the
// rows of its box.
void BM_SqliteClick(benchmark::State& state) {
  Scene* s = Start(state);
  if (s == nullptr || s->db == nullptr) return state.SkipWithError("no peer");
  s->doc->SetViewScale(s->windowZoom);
  const DFRAME click = ClickFrame(s->doc, s->hit);
  sqlite3_int64 found = 0;
  const double seconds =
      benchsupport::SecondsPerIteration(state, [&] { found = PeerClick(s, click, s->hit); });
  if (found == 0) return state.SkipWithError("nothing found");
  state.counters["ms_per_click"] = seconds * 1e3;
  Figures()["SQLite, the click"][ShapeOf(state)] = seconds * 1e3;
}

// The first click on the sheet of the map just opened (a miss), which
// makes the index of the sheet's frames; the opening is not timed. Each
// round paints the whole-sheet cull (BM_Cull) just before its click, so
// that the two are taken over one stretch of the machine's load: the check
// holds the median of the rounds' click over cull.
void BM_WhatObjectFirstClick(benchmark::State& state) {
  Scene* s = Start(state);
  if (s == nullptr) return;
  s->cullDoc->SetViewScale(s->sheetZoom);
  const RECT cullRect = PictureOf(s->cullDoc, s->strip);
  s->cullDoc->PaintDib(nullptr, 1, cullRect);
  constexpr int kCulls = 5;
  double seconds = 0;
  size_t bytes = 0;
  std::vector<double> overCull;
  for (auto _ : state) {
    // The median of several: the first after a document was freed finds
    // the caches cold.
    std::vector<double> culls;
    for (int k = 0; k < kCulls; ++k) {
      const auto start = benchsupport::CpuClock::now();
      s->cullDoc->PaintDib(nullptr, 1, cullRect);
      culls.push_back(std::chrono::duration<double>(benchsupport::CpuClock::now() - start).count());
    }
    const double cull = benchsupport::Median(culls);
    TMapAccess* doc = NewDocument();
    if (doc == nullptr || !doc->OpenData(s->path.c_str(), 0)) return state.SkipWithError("cannot open");
    doc->SetViewScale(s->windowZoom);
    TObjectInfo info;
    const auto start = benchsupport::CpuClock::now();
    const int found = Click(doc, info, StripMiddle(s));
    const double click = std::chrono::duration<double>(benchsupport::CpuClock::now() - start).count();
    seconds += click;
    overCull.push_back(click / cull);
    bytes = doc->List.FrameIndex.Bytes();
    FreeDocument(doc);
    if (found != 0) return state.SkipWithError("wrong answer");
  }
  if (s->cullDoc->List.FrameIndex.Made()) return state.SkipWithError("the index answered the cull");
  seconds /= double(state.iterations());
  state.counters["ms_per_click"] = seconds * 1e3;
  state.counters["index_bytes_per_object"] = double(bytes) / s->objects;
  Figures()["click, first on the sheet"][ShapeOf(state)] = seconds * 1e3;
  Figures()["click, first on the sheet, over the cull"][ShapeOf(state)] =
      benchsupport::Median(overCull);
}

void BM_MemoryAfterPaint(benchmark::State& state) {
  Scene* s = Start(state);
  if (s == nullptr) return;
  // A fresh document over the same map: nothing painted or sought yet.
  TMapAccess* doc = NewDocument();
  if (doc == nullptr || !doc->OpenData(s->path.c_str(), 0)) return state.SkipWithError("cannot open");
  doc->SetBackGround(0xFFFFFF);
  doc->SetViewScale(s->sheetZoom);
  const RECT rect = PictureOf(doc, s->sheet);
  // The memory image made and the sheet open, with its caches.
  doc->PaintDib(nullptr, 1, RECT{0, 0, 1, 1});
  if (!doc->OpenList(1)) return state.SkipWithError("cannot open the sheet");
  const double before = testsupport::AnonymousBytes();
  TObjectInfo info;
  for (auto _ : state) {
    doc->PaintDib(nullptr, 1, rect);
    doc->SetViewScale(s->windowZoom);
    Click(doc, info, s->hit);
    doc->SetViewScale(s->sheetZoom);
  }
  const double grown = testsupport::AnonymousBytes() - before;
  const double index = double(doc->List.FrameIndex.Bytes()) / s->objects;
  FreeDocument(doc);
  state.counters["bytes_per_object"] = grown / s->objects;
  state.counters["index_bytes_per_object"] = index;
  Figures()["memory after painting, bytes per object"][ShapeOf(state)] = grown / s->objects;
  Figures()["index of the frames, bytes per object"][ShapeOf(state)] = index;
}

void BM_PaintView(benchmark::State& state) {
  Scene* s = TimePicture(state, &Scene::view, &Scene::viewZoom, "view picture");
  if (s != nullptr)
    WritePicture("bench_sheetwindow_view_" + std::to_string(s->objects) + ".png");
}

// A click on the object near the corner after each repaint of the view;
// only the clicks timed.
void BM_ClickAfterRepaint(benchmark::State& state) {
  Scene* s = Start(state);
  if (s == nullptr) return;
  s->doc->SetViewScale(s->viewZoom);
  const RECT rect = PictureOf(s->doc, s->view);
  TObjectInfo info;
  double seconds = 0;
  int found = 0;
  for (auto _ : state) {
    s->doc->PaintDib(nullptr, 1, rect);
    const auto start = benchsupport::CpuClock::now();
    found = Click(s->doc, info, s->hit);
    seconds += std::chrono::duration<double>(benchsupport::CpuClock::now() - start).count();
    if (found == 0) return state.SkipWithError("wrong answer");
  }
  seconds /= double(state.iterations());
  state.counters["ms_per_click"] = seconds * 1e3;
  Figures()["click after a repaint"][ShapeOf(state)] = seconds * 1e3;
}

// ---------------------------------------------------------------------------
// A nomenclature of 100 sheets beside SQLite holding the same objects

// The goals checked on a nomenclature, in the order run; printed again
// after the runs.
std::vector<std::string>& Checks() {
  static std::vector<std::string> lines;
  return lines;
}

// A run of the nomenclature failed its goal or its answer: the program
// fails, as for the ratios checked after the runs.
void Missed(benchmark::State& state, const std::string& why) {
  Checks().push_back("FAILED: " + why);
  state.SkipWithError(why.c_str());
}

// Our seconds over the peer's against `goal`: reported, and the run failed
// above the goal.
void Check(benchmark::State& state, const std::string& what, double ours, double peer,
           double goal) {
  const double ratio = ours / peer;
  const double n = double(state.iterations());
  state.counters["ms"] = ours / n * 1e3;
  state.counters["peer_ms"] = peer / n * 1e3;
  state.counters["ratio"] = ratio;
  char line[200];
  std::snprintf(line, sizeof(line), "  %-58s %8.2f  (goal <= %.0f)", what.c_str(), ratio, goal);
  Checks().push_back(line);
  if (!(ratio <= goal)) Missed(state, what + ": above the goal");
}

DFRAME SquareAt(const DOUBLEPOINT& c, double side) {
  return DFRAME{c.X - side / 2, c.Y - side / 2, c.X + side / 2, c.Y + side / 2};
}

// A select at the middle of every sheet, not timed, as a host that has
// worked over the whole map: each sheet's index made once is kept.
// `doc`: another document over the scene's map, instead of its own.
void WarmUp(Scene* s, TMapAccess* doc = nullptr) {
  if (doc == nullptr) doc = s->doc;
  const int sheets = s->grid * s->grid;
  const double sheetSide = s->side / s->grid;
  TMapSelect select(doc);
  select.ProgressWindow = reinterpret_cast<HWND>(intptr_t(-1));
  for (int k = 0; k < sheets; ++k) {
    const DOUBLEPOINT c{kSheetX + (k / s->grid + 0.5) * sheetSide,
                        kSheetY + (k % s->grid + 0.5) * sheetSide};
    TObjectInfo area;
    if (MakeArea(area, SquareAt(c, kSquare))) SelectSquare(doc, select, area, false, 0);
  }
}

using Clock = benchsupport::CpuClock;
double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The select of a square of `side` metres at a new random place each
// round, and SQLite's answer to the same square, taking turns: sought (the
// area set, the objects sought one after another), after the area search,
// or sought with a semantic condition (characteristic 9 above 1,500:
// about half the objects; SQLite's rows with the same value above it).
// The two answers must hold the same objects: a round whose counts differ
// is printed, and one that differs by more than kEdgeObjects fails the run.
enum SelectWay { SOUGHT, SEARCHED, SEMANTIC };
// The objects just outside the square's edge the two may count apart: our
// test counts a touch within its precision (5 mm on this map), SQLite's
// exact test none.
constexpr int kEdgeObjects = 2;
void ManySheetsSelect(benchmark::State& state, SelectWay way, double side, const char* what,
                      double goal) {
  Scene* s = Start(state);
  if (s == nullptr || s->db == nullptr) return state.SkipWithError("no peer");
  TMapSelect select(s->doc);
  select.ProgressWindow = reinterpret_cast<HWND>(intptr_t(-1));
  const int above = 1500;
  if (way == SEMANTIC && !select.SemanticAppend(COMPARE_GREATER, 9, "1500"))
    return state.SkipWithError("no semantic condition");
  WarmUp(s);
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> at(side, s->side - side);
  double ours = 0, peer = 0;
  int64_t found = 0, rows = 0;
  int apart = 0, most = 0;
  for (auto _ : state) {
    const DFRAME q = SquareAt(DOUBLEPOINT{kSheetX + at(rng), kSheetY + at(rng)}, side);
    TObjectInfo area;
    if (!MakeArea(area, q)) return state.SkipWithError("no area");
    const Clock::time_point start = Clock::now();
    const int n = SelectSquare(s->doc, select, area, way == SEARCHED, 0, way == SEMANTIC);
    ours += Since(start);
    if (n < 0) return state.SkipWithError("the area cannot be set");
    const Clock::time_point middle = Clock::now();
    const int m = PeerSelect(s, q, way == SEMANTIC ? &above : nullptr);
    peer += Since(middle);
    found += n, rows += m;
    if (n != m) {
      ++apart, most = std::max(most, std::abs(n - m));
      std::printf("%s: the square (%.3f, %.3f) - (%.3f, %.3f): ours %d, SQLite %d\n", what, q.X1,
                  q.Y1, q.X2, q.Y2, n, m);
    }
  }
  if (found < 1 || rows < 1) return state.SkipWithError("nothing found");
  const double n = double(state.iterations());
  state.counters["found"] = double(found) / n;
  state.counters["peer_found"] = double(rows) / n;
  state.counters["rounds_apart"] = apart;
  Figures()[what][ShapeOf(state)] = ours / n * 1e3;
  Figures()[std::string(what) + ", SQLite"][ShapeOf(state)] = peer / n * 1e3;
  if (most > kEdgeObjects) return Missed(state, std::string(what) + ": SQLite's answer is not ours");
  Check(state, std::string(what) + " over SQLite", ours, peer, goal);
}

// On 100 sheets each within its goal of SQLite's time; on 3,969 sheets of
// 252 the selects sought no slower than SQLite's.
void ManySheets(benchmark::State& state, SelectWay way, double side, const char* what,
                double goal) {
  const Shape shape = ShapeOf(state);
  const std::string name = SheetsOf(shape) + ": " + what;
  ManySheetsSelect(state, way, side, name.c_str(), shape == kFourThousand ? 1 : goal);
}
void BM_ManySheetsSelect(benchmark::State& state) {
  ManySheets(state, SOUGHT, kSquare, "300 m select, sought", 2);
}
void BM_ManySheetsSelectSearched(benchmark::State& state) {
  ManySheets(state, SEARCHED, kSquare, "300 m select, area search", 2);
}
void BM_ManySheetsSelectSemantic(benchmark::State& state) {
  ManySheets(state, SEMANTIC, kSquare, "300 m select, semantic condition", 3);
}
void BM_ManySheetsSelectSmall(benchmark::State& state) {
  ManySheets(state, SOUGHT, kSquare / 10, "30 m select, sought", 2);
}

// The process's page faults that needed no read from the disk so far.
int64_t MinorFaults() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return int64_t(usage.ru_minflt);
}

// The 300 m select sought at a new random place each round on 10,000,000
// objects in 100 sheets and on 1,000,000 in 100 sheets, taking turns (each
// after a select at the middle of every sheet, not timed). At the same
// density the square holds about the same objects on both, so the times
// compare the same work on a map ten times as large; the time per object
// found is reported beside. The first's time over the second's fails the
// run over 2. On 20,000,000 against 10,000,000 both maps are read through
// documents opened for the run, whatever the benchmarks before did with
// the scenes' own (in a full run, thousands of selects and clicks on
// 10,000,000, which bring most of its files' pages into the process).

void BM_TenMillionSelect(benchmark::State& state) {
  const bool twenty = ShapeOf(state) == kTwentyMillion;
  const Shape smaller = twenty ? kTenMillion : kHundred;
  Scene* large = Start(state);
  Scene* small = TheScene(smaller);
  if (large == nullptr || small == nullptr) return state.SkipWithError("no scene");
  Scene* scenes[2] = {small, large};
  using Owned = std::unique_ptr<TMapAccess, void (*)(TMapAccess*)>;
  Owned own[2] = {Owned(nullptr, FreeDocument), Owned(nullptr, FreeDocument)};
  TMapAccess* docs[2] = {small->doc, large->doc};
  for (int k = 0; twenty && k < 2; ++k) {
    own[k].reset(NewDocument());
    if (!own[k] || !own[k]->OpenData(scenes[k]->path.c_str(), 0))
      return state.SkipWithError("cannot open");
    docs[k] = own[k].get();
  }
  // Declared after the documents: they go first.
  std::vector<std::unique_ptr<TMapSelect>> selects;
  for (int k = 0; k < 2; ++k) {
    selects.push_back(std::make_unique<TMapSelect>(docs[k]));
    selects.back()->ProgressWindow = reinterpret_cast<HWND>(intptr_t(-1));
    WarmUp(scenes[k], docs[k]);
  }
  std::mt19937 rng(31);
  double seconds[2] = {0, 0};
  int64_t found[2] = {0, 0}, faults[2] = {0, 0};
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      Scene* s = scenes[k];
      std::uniform_real_distribution<double> at(kSquare, s->side - kSquare);
      TObjectInfo area;
      if (!MakeArea(area, SquareAt(DOUBLEPOINT{kSheetX + at(rng), kSheetY + at(rng)}, kSquare)))
        return state.SkipWithError("no area");
      const int64_t before = MinorFaults();
      const Clock::time_point start = Clock::now();
      const int n = SelectSquare(docs[k], *selects[size_t(k)], area, false, 0);
      seconds[k] += Since(start);
      faults[k] += MinorFaults() - before;
      if (n < 0) return state.SkipWithError("the area cannot be set");
      found[k] += n;
    }
  }
  if (found[0] < 1 || found[1] < 1) return state.SkipWithError("nothing found");
  const double n = double(state.iterations());
  state.counters["found"] = double(found[1]) / n;
  state.counters["found_1M"] = double(found[0]) / n;
  const double perObject = (seconds[1] / double(found[1])) / (seconds[0] / double(found[0]));
  state.counters["per_object_ratio"] = perObject;
  state.counters["faults"] = double(faults[1]) / n;
  state.counters["faults_1M"] = double(faults[0]) / n;
  Figures()["300 m select, large maps"][smaller] = seconds[0] / n * 1e3;
  Figures()["300 m select, large maps"][ShapeOf(state)] = seconds[1] / n * 1e3;
  const std::string what = smaller == kHundred ? "10,000,000 over 1,000,000 in 100 sheets"
                                               : "20,000,000 in 196 sheets over 10,000,000";
  char line[200];
  std::snprintf(line, sizeof(line), "  %-58s %8.2f  (no goal)",
                ("300 m select, " + what + ", per object found").c_str(), perObject);
  Checks().push_back(line);
  Check(state, "300 m select, " + what, seconds[1], seconds[0], 2);
}

// A click on a random point object each round at the zoom of the window
// picture, and SQLite's nearest object of the same 5 x 5 pixels, taking
// turns.
void BM_ManySheetsClick(benchmark::State& state) {
  Scene* s = Start(state);
  if (s == nullptr || s->db == nullptr || s->points.empty()) return state.SkipWithError("no peer");
  WarmUp(s);
  s->doc->SetViewScale(s->windowZoom);
  std::mt19937 rng(19);
  TObjectInfo info;
  double ours = 0, peer = 0;
  for (auto _ : state) {
    const DOUBLEPOINT at = s->points[rng() % s->points.size()];
    const DFRAME frame = ClickFrame(s->doc, at);
    const Clock::time_point start = Clock::now();
    const int found = Click(s->doc, info, at);
    ours += Since(start);
    const Clock::time_point middle = Clock::now();
    const sqlite3_int64 nearest = PeerClick(s, frame, at);
    peer += Since(middle);
    if (found == 0 || nearest == 0) return state.SkipWithError("a click on an object found none");
  }
  const double n = double(state.iterations());
  const std::string sheets = SheetsOf(ShapeOf(state));
  Figures()[sheets + ": click"][ShapeOf(state)] = ours / n * 1e3;
  Figures()[sheets + ": click, SQLite"][ShapeOf(state)] = peer / n * 1e3;
  Check(state, sheets + ": click over SQLite", ours, peer, 2);
}

// Clicks of `doc` at point objects picked at random (seeded by `seed`),
// one each iteration of `state`, each timed alone: the milliseconds of a
// click, or -1 (the run failed) when one found nothing.
double TimedClicks(benchmark::State& state, TMapAccess* doc,
                   const std::vector<DOUBLEPOINT>& points, unsigned seed) {
  std::mt19937 rng(seed);
  TObjectInfo info;
  double seconds = 0;
  for (auto _ : state) {
    const DOUBLEPOINT at = points[rng() % points.size()];
    const Clock::time_point start = Clock::now();
    const int found = Click(doc, info, at);
    seconds += Since(start);
    if (found == 0) {
      state.SkipWithError("a click on an object found none");
      return -1;
    }
  }
  return seconds / double(state.iterations()) * 1e3;
}

// A click on a random point object each round at the zoom of the window
// picture, after a select at the middle of every sheet (not timed): on
// 1,024 sheets of 1,000 and 3,969 of 252 against one sheet of 1,000,000,
// the cost of a click that follows the window, not the sheets kept. The
// milliseconds of a click kept as the figure `name`.
void ClickAtRandom(benchmark::State& state, const char* name) {
  Scene* s = Start(state);
  if (s == nullptr || s->points.empty()) return state.SkipWithError("no points");
  if (s->grid > 1) WarmUp(s);
  s->doc->SetViewScale(s->windowZoom);
  const double ms = TimedClicks(state, s->doc, s->points, 29);
  if (ms < 0) return;
  state.counters["ms_per_click"] = ms;
  Figures()[name][ShapeOf(state)] = ms;
}
void BM_ClickAtRandom(benchmark::State& state) {
  ClickAtRandom(state, "click at a random point object");
}
// The same with the indexes of frames a map keeps held to 64 MB: on
// 10,000,000 objects in 100 sheets they take about twice that, and a click
// on a sheet whose index was given up makes it again (the budget's cliff;
// no goal).
void BM_ClickAtRandomLowBudget(benchmark::State& state) {
  const size_t before = TMapList::FrameIndexBytes();
  TMapList::SetFrameIndexBytes(size_t(64) << 20);
  ClickAtRandom(state, "click at a random point object, 64 MB of indexes");
  TMapList::SetFrameIndexBytes(before);
}

// 1,000 clicks at random point objects on a document just opened (the
// opening not timed), each sheet's first visit included: on 1,024 sheets
// of 1,000 against the clicks on one sheet of 1,000,000 (BM_ClickAtRandom).
constexpr int kFreshClicks = 1000;
void BM_FreshDocumentClicks(benchmark::State& state) {
  Scene* s = Start(state);
  if (s == nullptr || s->points.empty()) return state.SkipWithError("no points");
  std::mt19937 rng(37);
  double ours = 0;
  for (auto _ : state) {
    TMapAccess* doc = NewDocument();
    if (doc == nullptr || !doc->OpenData(s->path.c_str(), 0))
      return state.SkipWithError("cannot open");
    doc->SetViewScale(s->windowZoom);
    bool missed = false;
    {
      TObjectInfo info;
      const Clock::time_point start = Clock::now();
      for (int k = 0; k < kFreshClicks && !missed; ++k)
        missed = Click(doc, info, s->points[rng() % s->points.size()]) == 0;
      ours += Since(start);
    }
    FreeDocument(doc);
    if (missed) return state.SkipWithError("a click on an object found none");
  }
  const double ms = ours / double(state.iterations()) / kFreshClicks * 1e3;
  state.counters["ms_per_click"] = ms;
  Figures()["click, 1,000 from a fresh document"][ShapeOf(state)] = ms;
}

// On documents just opened (the opening not timed), at a random point
// object each round: the first click there, and, on another document, the
// first 300 m select round it; each makes the indexes of the sheets it
// reaches.
void BM_FirstSelectOverFirstClick(benchmark::State& state) {
  Scene* s = Start(state);
  if (s == nullptr || s->points.empty()) return;
  std::mt19937 rng(23);
  double click = 0, select = 0;
  for (auto _ : state) {
    const DOUBLEPOINT at = s->points[rng() % s->points.size()];
    for (const bool selecting : {false, true}) {
      TMapAccess* doc = NewDocument();
      if (doc == nullptr || !doc->OpenData(s->path.c_str(), 0))
        return state.SkipWithError("cannot open");
      doc->SetViewScale(s->windowZoom);
      int found = 0;
      {
        TMapSelect context(doc);
        context.ProgressWindow = reinterpret_cast<HWND>(intptr_t(-1));
        TObjectInfo area, info;
        if (!MakeArea(area, SquareAt(at, kSquare))) return state.SkipWithError("no area");
        const Clock::time_point start = Clock::now();
        found = selecting ? SelectSquare(doc, context, area, false, 0) : Click(doc, info, at);
        (selecting ? select : click) += Since(start);
      }
      FreeDocument(doc);
      if (found < 1) return state.SkipWithError("nothing found");
    }
  }
  const std::string at = std::to_string(s->grid * s->grid) + " sheets of " +
                         std::to_string(s->objects / (s->grid * s->grid)) + " objects";
  const double n = double(state.iterations());
  Figures()["first click of a fresh document"][ShapeOf(state)] = click / n * 1e3;
  Figures()["first select of a fresh document"][ShapeOf(state)] = select / n * 1e3;
  Check(state, "first select over first click, " + at, select, click, 3);
}

// ---------------------------------------------------------------------------
// Another process writing the map: an editor beside the documents of this
// one. It appends one point object at the parent's word (a byte down a
// pipe) to a sheet at random, on the sheet's ground, with edit mode on, and
// answers (a byte back) once the object is made and told; its end is the
// parent's word too: the pipe closed (it closes the map) or a kill. It is
// this program started again (--editor), not a fork of it: a fork would
// leave every page of this process shared with the child, and the first
// write to each after it (any allocation of the documents measured) would
// be a copy on this process's clock that no separate editor causes.
struct Editor {
  pid_t pid = -1;
  int orders = -1, answers = -1;
};

// The editor's side: --editor <map> <grid> <side> <code> <seed>, orders on
// descriptor 3 and answers on 4; the exit status 0 when it ended at the
// parent's word.
int EditorMain(char** argv) {
  const std::string path = argv[2];
  const int grid = std::atoi(argv[3]);
  const double sideAll = std::atof(argv[4]);
  const int code = std::atoi(argv[5]);
  const unsigned seed = unsigned(std::strtoul(argv[6], nullptr, 10));
  enum { ORDERS = 3, ANSWERS = 4 };
  int status = 2;
  TMapAccess* doc = NewDocument();
  if (grid > 0 && doc != nullptr && doc->OpenData(path.c_str(), 0)) {
    doc->WorkMode(1);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> place(0.1, 0.9);
    const int sheets = grid * grid;
    const double side = sideAll / grid;
    const std::vector<char> semn = Semantics(0);
    char order = 0;
    status = 0;
    while (status == 0 && read(ORDERS, &order, 1) == 1) {
      const int k = 1 + int(rng() % unsigned(sheets));
      const DOUBLEPOINT p{kSheetX + ((k - 1) / grid + place(rng)) * side,
                          kSheetY + ((k - 1) % grid + place(rng)) * side};
      FVSPR d{};
      d.Local = LOCAL_POINT, d.Code = WORD(code);
      std::vector<char> metric = PlaneMetric(doc, k, {p});
      std::vector<char> semantics = semn;
      if (!doc->OpenList(k) ||
          doc->AppendObject(&d, reinterpret_cast<LONGMETRIC*>(metric.data()),
                            reinterpret_cast<::SEMANTIC*>(semantics.data()), nullptr) == 0 ||
          write(ANSWERS, &order, 1) != 1)
        status = 3;
    }
  }
  if (doc != nullptr) FreeDocument(doc);
  return status;
}

Editor StartEditor(const Scene* s, unsigned seed) {
  int down[2], up[2];
  if (pipe2(down, O_CLOEXEC) != 0) return {};
  if (pipe2(up, O_CLOEXEC) != 0) {
    close(down[0]), close(down[1]);
    return {};
  }
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  pid_t pid = -1;
  if (length > 0) {
    self[length] = 0;
    const std::string args[] = {self,
                                "--editor",
                                s->path,
                                std::to_string(s->grid),
                                std::to_string(s->side),
                                std::to_string(s->codes[2]),
                                std::to_string(seed)};
    char* argv[std::size(args) + 1] = {};
    for (size_t k = 0; k < std::size(args); ++k) argv[k] = const_cast<char*>(args[k].c_str());
    // The pipe's ends become the child's descriptors 3 and 4 (dup2 clears
    // close-on-exec), from copies above both, so that neither is put over
    // the other; the descriptors of this process opened close-on-exec (the
    // library's, the pipes' other ends) do not pass.
    const int orders = fcntl(down[0], F_DUPFD_CLOEXEC, 5);
    const int answers = fcntl(up[1], F_DUPFD_CLOEXEC, 5);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, orders, 3);
    posix_spawn_file_actions_adddup2(&actions, answers, 4);
    std::fflush(nullptr);
    if (orders < 0 || answers < 0 ||
        posix_spawn(&pid, self, &actions, nullptr, argv, environ) != 0)
      pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (orders >= 0) close(orders);
    if (answers >= 0) close(answers);
  }
  close(down[0]), close(up[1]);
  if (pid < 0) {
    close(down[1]), close(up[0]);
    return {};
  }
  return Editor{pid, down[1], up[0]};
}

// One append by the editor, waited for: false when it did not answer.
bool Edit(const Editor& e) {
  char byte = 1;
  return e.pid > 0 && write(e.orders, &byte, 1) == 1 && read(e.answers, &byte, 1) == 1;
}

// Ends the editor: killed, or told to close the map (and waited for).
void StopEditor(Editor& e, bool kill) {
  if (e.pid <= 0) return;
  if (kill) ::kill(e.pid, SIGKILL);
  close(e.orders), close(e.answers);
  int status = 0;
  waitpid(e.pid, &status, 0);
  e = Editor{};
}

// The first 300 m select of a document just opened, on the map as its last
// writer left it, and at the same place on a document opened after the
// editor appended one object to one sheet, the editor then left open
// (closed after the select) or killed, in turn. No other document of this
// process has the map open meanwhile, so that none takes what another
// learnt. The second over the first fails the run over 3. After a killed
// editor, a writer that changes nothing but the counter opens and closes
// the map (not timed), so that each round starts from a map left whole.
void BM_FirstSelectAfterAnAppend(benchmark::State& state) {
  Scene* s = Start(state);
  if (s == nullptr || s->points.empty()) return;
  FreeDocument(s->doc);
  s->doc = nullptr;
  auto first = [&](const DOUBLEPOINT& at, double* seconds) {
    TMapAccess* doc = NewDocument();
    if (doc == nullptr || !doc->OpenData(s->path.c_str(), 0)) return -1;
    int found = 0;
    {
      TMapSelect context(doc);
      context.ProgressWindow = reinterpret_cast<HWND>(intptr_t(-1));
      TObjectInfo area;
      if (!MakeArea(area, SquareAt(at, kSquare))) return -1;
      const Clock::time_point start = Clock::now();
      found = SelectSquare(doc, context, area, false, 0);
      *seconds += Since(start);
    }
    FreeDocument(doc);
    return found;
  };
  std::mt19937 rng(31);
  double unchanged = 0, changed = 0;
  int round = 0;
  for (auto _ : state) {
    const DOUBLEPOINT at = s->points[rng() % s->points.size()];
    if (first(at, &unchanged) < 1) return Missed(state, "after an append: nothing found");
    Editor editor = StartEditor(s, unsigned(rng()));
    if (!Edit(editor)) {
      StopEditor(editor, true);
      return Missed(state, "after an append: the editor did not append");
    }
    const bool killed = round++ % 2 == 1;
    if (killed) StopEditor(editor, true);
    const int found = first(at, &changed);
    StopEditor(editor, false);
    if (killed) {
      TMapAccess* doc = NewDocument();
      if (doc == nullptr || !doc->OpenData(s->path.c_str(), 0)) return state.SkipWithError("open");
      doc->UpdateMode();
      FreeDocument(doc);
    }
    if (found < 1) return Missed(state, "after an append: nothing found");
  }
  s->doc = NewDocument();
  if (s->doc == nullptr || !s->doc->OpenData(s->path.c_str(), 0))
    return state.SkipWithError("cannot open");
  const std::string at = std::to_string(s->grid * s->grid) + " sheets";
  Check(state, "first select after another's append over the map left whole, " + at, changed,
        unchanged, 3);
}

// The time under which nine in ten of `seconds` lie.
double WorstTenth(std::vector<double> seconds) {
  if (seconds.empty()) return 0;
  const size_t k = std::min(seconds.size() - 1, seconds.size() * 9 / 10);
  std::nth_element(seconds.begin(), seconds.begin() + ptrdiff_t(k), seconds.end());
  return seconds[k];
}

// A viewer (the scene's document, having selected at the middle of every
// sheet) makes 300 m selects at random places, in blocks of ten, alone and
// beside the editor, which appends one object before each block beside it
// (a select every 20 ms, an append every 200 ms): the worst tenth of the
// selects beside it over the worst tenth alone fails the run over 2.
void BM_ViewerBesideAnEditor(benchmark::State& state) {
  Scene* s = Start(state);
  if (s == nullptr) return;
  WarmUp(s);
  TMapSelect select(s->doc);
  select.ProgressWindow = reinterpret_cast<HWND>(intptr_t(-1));
  Editor editor = StartEditor(s, 41);
  std::mt19937 rng(43);
  std::uniform_real_distribution<double> place(kSquare, s->side - kSquare);
  std::vector<double> alone, beside;
  int round = 0;
  for (auto _ : state) {
    const bool withEditor = (round / 10) % 2 == 1;
    if (withEditor && round % 10 == 0 && !Edit(editor)) {
      StopEditor(editor, true);
      return Missed(state, "beside an editor: the editor did not append");
    }
    ++round;
    const DFRAME q = SquareAt(DOUBLEPOINT{kSheetX + place(rng), kSheetY + place(rng)}, kSquare);
    TObjectInfo area;
    if (!MakeArea(area, q)) return state.SkipWithError("no area");
    const Clock::time_point start = Clock::now();
    if (SelectSquare(s->doc, select, area, false, 0) < 0) return state.SkipWithError("no select");
    (withEditor ? beside : alone).push_back(Since(start));
  }
  StopEditor(editor, false);
  const double worstAlone = WorstTenth(alone), worstBeside = WorstTenth(beside);
  state.counters["worst_tenth_alone_ms"] = worstAlone * 1e3;
  state.counters["worst_tenth_beside_ms"] = worstBeside * 1e3;
  const std::string at = std::to_string(s->grid * s->grid) + " sheets";
  char line[200];
  std::snprintf(line, sizeof(line), "  %-58s %8.2f  (goal <= 2)",
                ("viewer beside an editor over alone, worst tenth, " + at).c_str(),
                worstBeside / worstAlone);
  Checks().push_back(line);
  if (!(worstBeside <= 2 * worstAlone)) Missed(state, "beside an editor: above the goal");
}

// ---------------------------------------------------------------------------
// Two more layouts of 100 sheets (10 x 10) of the nomenclature's size, each
// built apart from the shapes above, beside SQLite holding the same objects.
//
// A town among fields, on sheets of 10 km: the four sheets in the middle
// hold 225,000 objects each, nine in ten of them in the town, an 8 km
// square over their common corner, the others 1,000 each.
// BM_DenseSheetSelect: after a 300 m select in the town (its sheet's index
// made), each round a square of 1.5 to 3.4 km at a random place in the
// town, sought object by object, then the same square by the area search,
// then SQLite's answer; the sought select over the area search fails the
// run above 2, and so do answers that are not the same objects.
// BM_DenseSheetClick: clicks at random point objects, nine in ten in the
// town, from a document just opened (no goal).
//
// Objects beyond their sheets: 2,000 objects a sheet, each lying a sheet
// and a half south of its sheet's frame in the register (the first rows'
// south of the map), as a map that is not a user map takes them.
// BM_OffFrameSelect: each round a 300 m select at a random place, sought
// and by the area search, beside SQLite: the run fails when our answers
// differ from each other or from SQLite's by more than two objects, or
// the sought select takes over 2 times SQLite's time. BM_OffFrameFirstSelect:
// the first 300 m select of a document just opened, which learns what the
// objects of every sheet cover.

enum Layout { TOWN, OFF_FRAME };
constexpr int kTownSheets[] = {45, 46, 55, 56};
constexpr int kTownObjects = 225000, kFieldObjects = 1000, kOffFrameObjects = 2000;
constexpr double kTownSheetSide = 10000;

bool InTown(int sheet) {
  return std::find(std::begin(kTownSheets), std::end(kTownSheets), sheet) != std::end(kTownSheets);
}

Scene* MakeLaidScene(Layout layout) {
  MessageEnableSet(0);
  plat::SetWriteThroughEnabled(false);
  const int grid = 10, sheets = grid * grid;
  const int n = layout == TOWN ? 4 * kTownObjects + 96 * kFieldObjects : sheets * kOffFrameObjects;
  auto s = std::make_unique<Scene>(Shape{n, layout == TOWN ? -grid : -grid - 1});
  s->grid = grid;
  s->side = layout == TOWN ? kTownSheetSide * grid : std::sqrt(kHundred.objects / kDensity);
  const double sheetSide = s->side / grid;
  // The town: a square of 0.8 sheets over the middle of the map.
  const double centreX = kSheetX + s->side / 2, centreY = kSheetY + s->side / 2;
  const double reach = 0.4 * sheetSide;
  // Objects beyond their sheets lie this far south of them.
  const double south = layout == OFF_FRAME ? 1.5 * sheetSide : 0.0;
  int codes[3];
  const std::string rsc = s->folder.path() + "bench.rsc";
  if (!benchsupport::CreateLineAreaPointClassifier(rsc, codes)) return Failed("classifier");
  s->path = s->folder.path() + "bench.map";
  const LISTREGISTER first = GridSheet(1, grid, sheetSide);
  TMapAccess* doc = benchsupport::CreateSheetDocument(s->path, rsc, first.XSouthWest,
                                                      first.YSouthWest, sheetSide, sheetSide);
  s->doc = doc;
  if (doc == nullptr) return Failed("map");
  for (int k = 2; k <= sheets; ++k) {
    LISTREGISTER r = GridSheet(k, grid, sheetSide);
    if (doc->CreateList(&r, 1) != 1) return Failed("sheet");
  }
  doc->WorkMode(0);
  if (!OpenPeer(s.get())) return Failed("SQLite");
  std::mt19937 rng(87), values(88);
  std::uniform_real_distribution<double> place(0.0, 1.0), unit(0.0, 1.0);
  sqlite3_int64 id = 0;
  for (int sheet = 1; sheet <= sheets; ++sheet) {
    if (!doc->OpenList(sheet)) return Failed("sheet");
    const int count = layout == OFF_FRAME ? kOffFrameObjects
                      : InTown(sheet)     ? kTownObjects
                                          : kFieldObjects;
    const double x0 = kSheetX + ((sheet - 1) / grid) * sheetSide;
    const double y0 = kSheetY + ((sheet - 1) % grid) * sheetSide;
    // The part of the sheet in the town.
    const double tx1 = std::max(x0, centreX - reach);
    const double tx2 = std::min(x0 + sheetSide, centreX + reach);
    const double ty1 = std::max(y0, centreY - reach);
    const double ty2 = std::min(y0 + sheetSide, centreY + reach);
    for (int i = 0; i < count; ++i) {
      const double kind = unit(rng);
      double x = x0 + place(rng) * (sheetSide - 200) + 100;
      double y = y0 + place(rng) * (sheetSide - 200) + 100;
      if (layout == TOWN && InTown(sheet) && i % 10 != 0)
        x = tx1 + place(rng) * (tx2 - tx1), y = ty1 + place(rng) * (ty2 - ty1);
      FVSPR d{};
      std::vector<DOUBLEPOINT> points = RandomObject(rng, codes, kind, x, y, &d);
      KeepWithin(&points, DFRAME{x0 + 1, y0 + 1, x0 + sheetSide - 1, y0 + sheetSide - 1});
      for (DOUBLEPOINT& p : points) p.X -= south;
      std::vector<char> metric = PlaneMetric(doc, sheet, points);
      const int seed = int(values() % 1000);
      std::vector<char> semn = Semantics(seed);
      if (doc->AppendObject(&d, reinterpret_cast<LONGMETRIC*>(metric.data()),
                            reinterpret_cast<::SEMANTIC*>(semn.data()), nullptr) == 0)
        return Failed("append");
      if (!AddToPeer(s.get(), ++id, d.Local, seed, points)) return Failed("SQLite");
      if (d.Local == LOCAL_POINT && i % 16 == 0) s->points.push_back(points[0]);
    }
  }
  FreeDocument(doc);
  s->doc = doc = NewDocument();
  if (doc == nullptr || !doc->OpenData(s->path.c_str(), 0)) return Failed("reopen");
  if (!FinishPeer(s.get())) return Failed("SQLite");
  return s.release();
}

// The laid-out scenes made; emptied at the end, which removes their files.
std::map<Layout, std::unique_ptr<Scene>>& LaidScenes() {
  static std::map<Layout, std::unique_ptr<Scene>> scenes;
  return scenes;
}

Scene* TheLaidScene(Layout layout) { return SceneOf(LaidScenes(), layout, MakeLaidScene); }

// The sought select of a square of 1.5 to 3.4 km in the town against the
// area search of the same square, SQLite's answer beside them.
void BM_DenseSheetSelect(benchmark::State& state) {
  Scene* s = TheLaidScene(TOWN);
  if (s == nullptr) return state.SkipWithError("no scene");
  const double sheetSide = s->side / s->grid;
  // The town: 0.8 sheets square over the corner of the four sheets.
  const double town = 0.8 * sheetSide;
  const double tx = kSheetX + s->side / 2 - town / 2, ty = kSheetY + s->side / 2 - town / 2;
  TMapSelect select(s->doc);
  select.ProgressWindow = reinterpret_cast<HWND>(intptr_t(-1));
  {
    TObjectInfo area;
    if (!MakeArea(area, SquareAt(DOUBLEPOINT{tx + town / 4, ty + town / 4}, kSquare)) ||
        SelectSquare(s->doc, select, area, false, 0) < 1)
      return state.SkipWithError("nothing found in the town");
  }
  std::mt19937 rng(29);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  double sought = 0, searched = 0, peer = 0;
  int64_t found = 0;
  int apart = 0;
  for (auto _ : state) {
    const double side = 1500 + unit(rng) * 1900;
    const DOUBLEPOINT c{tx + side / 2 + unit(rng) * (town - side),
                        ty + side / 2 + unit(rng) * (town - side)};
    const DFRAME q = SquareAt(c, side);
    TObjectInfo area;
    if (!MakeArea(area, q)) return state.SkipWithError("no area");
    Clock::time_point start = Clock::now();
    const int a = SelectSquare(s->doc, select, area, false, 0);
    sought += Since(start);
    start = Clock::now();
    const int b = SelectSquare(s->doc, select, area, true, 0);
    searched += Since(start);
    start = Clock::now();
    const int m = PeerSelect(s, q);
    peer += Since(start);
    found += a;
    if (a != b) return Missed(state, "town: the sought select and the area search differ");
    if (a != m) {
      ++apart;
      std::printf("town: the square (%.3f, %.3f) - (%.3f, %.3f): ours %d, SQLite %d\n", q.X1, q.Y1,
                  q.X2, q.Y2, a, m);
    }
  }
  const double n = double(state.iterations());
  state.counters["found"] = double(found) / n;
  state.counters["searched_ms"] = searched / n * 1e3;
  state.counters["sqlite_ms"] = peer / n * 1e3;
  state.counters["rounds_apart"] = apart;
  Check(state, "town: 1.5-3.4 km select, sought over the area search", sought, searched, 2);
}

// A 300 m select at a random place of the map whose objects lie beyond
// their sheets, sought and by the area search, beside SQLite.
void BM_OffFrameSelect(benchmark::State& state) {
  Scene* s = TheLaidScene(OFF_FRAME);
  if (s == nullptr || s->points.empty()) return state.SkipWithError("no scene");
  TMapSelect select(s->doc);
  select.ProgressWindow = reinterpret_cast<HWND>(intptr_t(-1));
  std::mt19937 rng(31);
  double ours = 0, peer = 0;
  int64_t found = 0;
  int most = 0;
  for (auto _ : state) {
    // Round a point object, so that every square holds objects.
    const DOUBLEPOINT at = s->points[rng() % s->points.size()];
    const DFRAME q = SquareAt(at, kSquare);
    TObjectInfo area;
    if (!MakeArea(area, q)) return state.SkipWithError("no area");
    const Clock::time_point start = Clock::now();
    const int a = SelectSquare(s->doc, select, area, false, 0);
    ours += Since(start);
    const int b = SelectSquare(s->doc, select, area, true, 0);
    const Clock::time_point middle = Clock::now();
    const int m = PeerSelect(s, q);
    peer += Since(middle);
    found += a;
    if (a != b)
      return Missed(state, "beyond their sheets: the sought select and the area search differ");
    most = std::max(most, std::abs(a - m));
  }
  state.counters["found"] = double(found) / double(state.iterations());
  if (found < 1) return Missed(state, "beyond their sheets: nothing found");
  if (most > kEdgeObjects)
    return Missed(state, "beyond their sheets: SQLite's answer is not ours");
  Check(state, "beyond their sheets: 300 m select, sought over SQLite", ours, peer, 2);
}

// The first 300 m select of a document just opened on the map whose
// objects lie beyond their sheets (the opening not timed).
void BM_OffFrameFirstSelect(benchmark::State& state) {
  Scene* s = TheLaidScene(OFF_FRAME);
  if (s == nullptr || s->points.empty()) return state.SkipWithError("no scene");
  std::mt19937 rng(37);
  double seconds = 0;
  for (auto _ : state) {
    const DOUBLEPOINT at = s->points[rng() % s->points.size()];
    TMapAccess* doc = NewDocument();
    if (doc == nullptr || !doc->OpenData(s->path.c_str(), 0))
      return state.SkipWithError("cannot open");
    int found = 0;
    {
      TMapSelect context(doc);
      context.ProgressWindow = reinterpret_cast<HWND>(intptr_t(-1));
      TObjectInfo area;
      if (!MakeArea(area, SquareAt(at, kSquare))) return state.SkipWithError("no area");
      const Clock::time_point start = Clock::now();
      found = SelectSquare(doc, context, area, false, 0);
      seconds += Since(start);
    }
    FreeDocument(doc);
    if (found < 1) return Missed(state, "beyond their sheets: the first select found nothing");
  }
  state.counters["ms"] = seconds / double(state.iterations()) * 1e3;
}

// Clicks at random point objects of the town among fields (nine in ten of
// them on the town's four sheets of 225,000, where scores of frames meet
// a click's place), in a picture 1 km high, from a document just opened:
// each sheet's index is made by its first click, timed with the others.
void BM_DenseSheetClick(benchmark::State& state) {
  Scene* s = TheLaidScene(TOWN);
  if (s == nullptr || s->points.empty()) return state.SkipWithError("no scene");
  TMapAccess* doc = NewDocument();
  if (doc == nullptr || !doc->OpenData(s->path.c_str(), 0)) {
    if (doc != nullptr) FreeDocument(doc);
    return state.SkipWithError("cannot open");
  }
  doc->SetViewScale(1.0);
  double x1 = kSheetX, y1 = kSheetY, x2 = kSheetX + 1000, y2 = kSheetY;
  doc->PlaneToPicture(x1, y1);
  doc->PlaneToPicture(x2, y2);
  doc->SetViewScale(kPicture / std::fabs(y1 - y2));
  const double ms = TimedClicks(state, doc, s->points, 41);
  FreeDocument(doc);
  if (ms >= 0) state.counters["ms_per_click"] = ms;
}

// ---------------------------------------------------------------------------
// Each engine in a process of its own, freshly started, as a user opens a
// national map: the opening and the first 100 operations, then the next
// 1,000, on the processor clock of the process, and its resident memory
// at its peak. The program starts itself again (--fresh) for each engine
// and kind, our map and SQLite's copy of it (its page cache 64 MB) taking
// turns, three rounds; the ratios take the medians. Kinds: 300 m and 30 m
// selects at seeded random places (the same for both), each candidate read
// and tested exactly, and clicks at random point objects. For comparisons
// by hand the program (and so the child) takes MAPCORE_BENCH_VIEWS=1
// (sheet files read through views) and MAPCORE_BENCH_PAGECACHE_MB=n (the
// page cache's bound), and the child MAPCORE_BENCH_DEBUG=1 (the time the
// opening took, and what the page cache and the system calls did, on the
// standard error stream).

constexpr int kFreshFirst = 100, kFreshNext = 1000, kFreshRounds = 3;
// Rounds of the warm pass: its two sides read alike on most machines, so
// that three rounds' median ratio is the machine's noise (0.94 to 1.35
// seen here for the same build); seven hold it within a few hundredths.
constexpr int kWarmRounds = 7;
enum FreshKind { FRESH_SELECT, FRESH_SMALL, FRESH_CLICK, FRESH_KINDS };
const char* const kFreshNames[FRESH_KINDS] = {"300 m select", "30 m select", "click"};
constexpr double kFreshSides[FRESH_KINDS] = {kSquare, 30, 0};

// What one fresh process measured.
struct FreshRun {
  double seconds[2] = {};  // the opening and the first operations; the next
  int64_t found[2] = {};
  int64_t peakKb = 0;  // VmHWM: file pages its views map included
  int64_t privateKb = 0;  // anonymous memory after the operations
  bool ok = false;
};

// How a fresh process reads: SQLite; our map with the default settings or
// through views (SetSheetFilesMapped(true)); and whether it goes over its
// places once before the timed pass (warm: the same windows again).
struct FreshEngine {
  const char* name;
  bool sqlite;
  bool views;
  bool warm;
};
constexpr FreshEngine kEngines[] = {{"sqlite", true, false, false},
                                    {"mapcore", false, false, false},
                                    {"mapcore-warm", false, false, true},
                                    {"views-warm", false, true, true}};
const FreshEngine* EngineNamed(const char* name) {
  for (const FreshEngine& e : kEngines)
    if (std::strcmp(e.name, name) == 0) return &e;
  return nullptr;
}

// How sheet files are read, as the environment asks (for comparisons by
// hand): MAPCORE_BENCH_VIEWS=1 through views, =0 by call through the page
// cache, MAPCORE_BENCH_PAGECACHE_MB the page cache's bound.
void ReadingAsAsked() {
  if (const char* views = std::getenv("MAPCORE_BENCH_VIEWS"); views != nullptr)
    TMapList::SetSheetFilesMapped(views[0] == '1');
  if (const char* mb = std::getenv("MAPCORE_BENCH_PAGECACHE_MB"); mb != nullptr)
    TMapList::SetPageCacheBytes(int64_t(std::atoll(mb)) << 20);
}

// The peak of the resident memory of this process, in KB.
int64_t PeakResidentKb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  char line[256];
  int64_t kb = 0;
  while (std::fgets(line, sizeof(line), f) != nullptr)
    if (std::sscanf(line, "VmHWM: %" SCNd64 " kB", &kb) == 1) break;
  std::fclose(f);
  return kb;
}

// The child's side: --fresh <engine> <map> <peer> <kind> <side of the
// objects' square> <zoom> <click box> <points file> <seed>; prints what it
// measured on one line.
// The page cache's and the system calls' counts so far, on stderr (for
// MAPCORE_BENCH_DEBUG).
void PrintFreshCounts() {
  const plat::PAGECACHECOUNTS c = plat::PageCacheCounts();
  const plat::SystemCallCounts calls = plat::SystemCalls();
  std::fprintf(stderr,
               "page cache: hits %" PRIu64 " misses %" PRIu64 " dropped %" PRIu64 " bytes %" PRId64
               "; calls: reads %" PRIu64 " opens %" PRIu64 " maps %" PRIu64,
               c.Hits, c.Misses, c.Dropped, c.Bytes, calls.read, calls.open, calls.map);
}

int FreshMain(char** argv) {
  const FreshEngine* engine = EngineNamed(argv[2]);
  if (engine == nullptr) return 2;
  const bool sqlite = engine->sqlite;
  if (engine->views) TMapList::SetSheetFilesMapped(true);
  const std::string map = argv[3], peerPath = argv[4];
  const int kind = std::atoi(argv[5]);
  const double sideAll = std::atof(argv[6]), zoom = std::atof(argv[7]),
               clickBox = std::atof(argv[8]);
  const unsigned seed = unsigned(std::strtoul(argv[10], nullptr, 10));
  std::vector<DOUBLEPOINT> points;
  if (FILE* f = std::fopen(argv[9], "rb")) {
    DOUBLEPOINT p;
    while (std::fread(&p, sizeof p, 1, f) == 1) points.push_back(p);
    std::fclose(f);
  }
  if (kind < 0 || kind >= FRESH_KINDS || points.empty()) return 2;
  MessageEnableSet(0);
  std::mt19937 rng(seed);
  const double side = kFreshSides[kind];
  std::uniform_real_distribution<double> at(side, sideAll - side);
  // The places of both phases, drawn before anything is timed.
  std::vector<DOUBLEPOINT> places;
  for (int k = 0; k < kFreshFirst + kFreshNext; ++k)
    places.push_back(kind == FRESH_CLICK ? points[rng() % points.size()]
                                         : DOUBLEPOINT{kSheetX + at(rng), kSheetY + at(rng)});
  FreshRun run;
  Clock::time_point start = Clock::now();
  sqlite3* db = nullptr;
  sqlite3_stmt* query = nullptr;
  TMapAccess* doc = nullptr;
  std::unique_ptr<TMapSelect> select;
  if (sqlite) {
    if (sqlite3_open(peerPath.c_str(), &db) != SQLITE_OK ||
        !PeerExec(db, "PRAGMA cache_size = -65536") ||
        sqlite3_prepare_v2(db, kPeerQuery, -1, &query, nullptr) != SQLITE_OK)
      return 3;
  } else {
    doc = NewDocument();
    if (doc == nullptr || !doc->OpenData(map.c_str(), 0)) return 3;
    doc->SetViewScale(zoom);
    select = std::make_unique<TMapSelect>(doc);
    select->ProgressWindow = reinterpret_cast<HWND>(intptr_t(-1));
  }
  const double opening = Since(start);
  TObjectInfo info;
  // Warm: the places once untimed, then the timed pass over them again.
  const int untimed = engine->warm ? kFreshFirst + kFreshNext : 0;
  for (int step = 0; step < untimed + kFreshFirst + kFreshNext; ++step) {
    const int k = step < untimed ? step : step - untimed;
    if (step == untimed && untimed > 0) start = Clock::now();
    if (step >= untimed && k == kFreshFirst) {
      run.seconds[0] = Since(start);
      if (std::getenv("MAPCORE_BENCH_DEBUG") != nullptr) {
        std::fprintf(stderr, "first %d: ", kFreshFirst);
        PrintFreshCounts();
        std::fprintf(stderr, "\n");
      }
      start = Clock::now();
    }
    const DOUBLEPOINT& p = places[size_t(k)];
    int64_t found = 0;
    if (kind == FRESH_CLICK) {
      found = sqlite ? (PeerClickBy(query, SquareAt(p, clickBox), p) != 0)
                     : (Click(doc, info, p) != 0);
    } else if (sqlite) {
      found = PeerSelectBy(query, SquareAt(p, side));
    } else {
      TObjectInfo area;
      if (!MakeArea(area, SquareAt(p, side))) return 4;
      found = SelectSquare(doc, *select, area, false, 0);
    }
    if (step >= untimed) run.found[k < kFreshFirst ? 0 : 1] += found;
  }
  run.seconds[1] = Since(start);
  if (std::getenv("MAPCORE_BENCH_DEBUG") != nullptr) {
    std::fprintf(stderr, "opening %.1f ms; ", opening * 1e3);
    PrintFreshCounts();
    std::fprintf(stderr, "; anonymous memory %.0f MB\n", testsupport::AnonymousBytes() / 1048576);
  }
  std::printf("%.9f %.9f %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 "\n", run.seconds[0],
              run.seconds[1], run.found[0], run.found[1], PeakResidentKb(),
              int64_t(testsupport::AnonymousBytes() / 1024));
  std::fflush(stdout);
  select.reset();
  if (doc != nullptr) FreeDocument(doc);
  sqlite3_finalize(query);
  if (db != nullptr) sqlite3_close(db);
  return 0;
}

// Starts this program again for one engine and kind, and reads what it
// measured.
FreshRun RunFresh(const Scene* s, const char* engine, int kind, const std::string& pointsFile,
                  double clickBox, unsigned seed) {
  FreshRun run;
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) return run;
  self[length] = 0;
  char command[8192];
  std::snprintf(command, sizeof(command), "'%s' --fresh %s '%s' '%s' %d %.6f %.9g %.9g '%s' %u",
                self, engine, s->path.c_str(), PeerPath(s).c_str(), kind,
                s->side, s->windowZoom, clickBox, pointsFile.c_str(), seed);
  std::fflush(nullptr);
  FILE* child = popen(command, "r");
  if (child == nullptr) return run;
  run.ok = std::fscanf(child, "%lf %lf %" SCNd64 " %" SCNd64 " %" SCNd64 " %" SCNd64,
                       &run.seconds[0], &run.seconds[1], &run.found[0], &run.found[1],
                       &run.peakKb, &run.privateKb) == 6;
  run.ok &= pclose(child) == 0;
  return run;
}

// What the fresh processes of one scene share: the points the clicks aim
// at, in a file, and the click's box of 5 x 5 pixels at the window's zoom,
// in metres.
struct FreshSetting {
  std::string pointsFile;
  double clickBox = 0;
  std::string map;  // "1M in 100 sheets" and the like
};
FreshSetting FreshSettingOf(benchmark::State& state, Scene* s) {
  FreshSetting f;
  f.pointsFile = s->folder.path() + "clicks.bin";
  if (FILE* out = std::fopen(f.pointsFile.c_str(), "wb")) {
    std::fwrite(s->points.data(), sizeof(DOUBLEPOINT), s->points.size(), out);
    std::fclose(out);
  }
  s->doc->SetViewScale(s->windowZoom);
  const DFRAME box = ClickFrame(s->doc, s->points[0]);
  f.clickBox = std::max(box.X2 - box.X1, box.Y2 - box.Y1);
  f.map = std::to_string(s->objects / 1000000) + "M in " + SheetsOf(ShapeOf(state));
  return f;
}

// Engines `a` and `b` in fresh processes on one kind, a round for each of
// `runs`, taking turns at going first: false when a process failed.
template <size_t kRounds>
bool FreshRounds(Scene* s, const FreshSetting& f, int kind, const char* a, const char* b,
                 FreshRun (&runs)[kRounds][2]) {
  for (int round = 0; round < int(kRounds); ++round) {
    const unsigned seed = 1000u + unsigned(round);
    const int first = round % 2;
    runs[round][first] = RunFresh(s, first == 0 ? a : b, kind, f.pointsFile, f.clickBox, seed);
    runs[round][1 - first] =
        RunFresh(s, first == 0 ? b : a, kind, f.pointsFile, f.clickBox, seed);
    if (!runs[round][0].ok || !runs[round][1].ok) return false;
  }
  return true;
}

// What this machine charges for the two ways a fresh process can read a
// sheet file: the first touch of a block of 64 KB of a view (its pages put
// in place first, as the library puts them) and a read call of 4 KB, each
// the median of 256 at random places of the scene's metric files, which
// are in the system's cache. Through views a fresh process's first
// questions pay about a touch where a peer reading by call pays a call, so
// the ratio of the two tells how far the fresh goals are the machine's.
// Timed by the wall clock on a quiet core: the processor's clock of the
// process is a call of its own, dearer than a read at this scale. Zeros
// when the files cannot be mapped.
struct MachineCosts {
  double touchUs = 0, callUs = 0;
};
MachineCosts MeasureMachineCosts(const Scene* s) {
  constexpr int kSamples = 256;
  constexpr int64_t kBlock = 0x10000, kRead = 4096;
#ifndef MADV_POPULATE_READ
  constexpr int MADV_POPULATE_READ = 22;
#endif
  struct MAPPED {
    int fd;
    char* view;
    int64_t length;
    int64_t start;  // the block its touches begin at
  };
  std::mt19937 rng(7);
  std::vector<MAPPED> files;
  for (int n = 1; n <= s->grid * s->grid; ++n) {
    const std::string name = s->folder.path() + "S" + std::to_string(n) + ".DAT";
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    const int64_t length = lseek(fd, 0, SEEK_END);
    void* view = length >= 2 * kBlock ? mmap(nullptr, size_t(length), PROT_READ, MAP_SHARED, fd, 0)
                                      : MAP_FAILED;
    if (view == MAP_FAILED) {
      close(fd);
      continue;
    }
    files.push_back({fd, static_cast<char*>(view), length, int64_t(rng() % uint64_t(length / kBlock))});
  }
  MachineCosts costs;
  if (!files.empty()) {
    std::vector<double> touches, calls;
    std::vector<char> buffer(static_cast<size_t>(kRead));
    volatile char sink = 0;
    for (int k = 0; k < kSamples; ++k) {
      const MAPPED& f = files[size_t(k) % files.size()];
      // A block not touched before: each file's blocks in turn from a
      // random start, a file taken again only after every other.
      const int64_t blocks = f.length / kBlock;
      const int64_t block = (f.start + k / int64_t(files.size())) % blocks;
      char* at = f.view + block * kBlock;
      const auto t0 = std::chrono::steady_clock::now();
      madvise(at, size_t(kBlock), MADV_POPULATE_READ);
      sink = sink + at[(rng() % 16) * 4096];
      const auto t1 = std::chrono::steady_clock::now();
      const int64_t offset = int64_t(rng() % uint64_t(f.length - kRead)) & ~(kRead - 1);
      if (pread(f.fd, buffer.data(), size_t(kRead), offset) != kRead) continue;
      const auto t2 = std::chrono::steady_clock::now();
      touches.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      calls.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    if (!touches.empty())
      costs = MachineCosts{benchsupport::Median(touches), benchsupport::Median(calls)};
  }
  for (const MAPPED& f : files) {
    munmap(f.view, size_t(f.length));
    close(f.fd);
  }
  return costs;
}

// Our time over SQLite's in fresh processes, by kind and phase, each
// failing over 1; and our private memory (anonymous pages: those of files
// a view maps are the system's file cache), failing over 256 MB on
// 1,000,000 objects and 512 MB on 10,000,000.
void BM_FreshProcess(benchmark::State& state) {
  Scene* s = Start(state);
  if (s == nullptr || s->db == nullptr || s->points.empty()) return state.SkipWithError("no peer");
  const FreshSetting f = FreshSettingOf(state, s);
  const double mostMb = s->objects > 5000000 ? 512 : 256;
  if (const MachineCosts costs = MeasureMachineCosts(s); costs.callUs > 0) {
    char line[300];
    std::snprintf(line, sizeof(line),
                  "  %-58s %8.1f  (a read call of 4 KB %.1f us: %.1f calls a touch)",
                  (f.map + ", machine: first touch of 64 KB of a view, us").c_str(), costs.touchUs,
                  costs.callUs, costs.touchUs / costs.callUs);
    Checks().push_back(line);
  }
  for (auto _ : state) {
    for (int kind = 0; kind < FRESH_KINDS; ++kind) {
      FreshRun runs[kFreshRounds][2];
      if (!FreshRounds(s, f, kind, "mapcore", "sqlite", runs))
        return state.SkipWithError("a fresh process failed");
      std::vector<double> ratios[2];
      int64_t peak = 0, peerPeak = 0, own = 0, found[2] = {}, peerFound[2] = {};
      double ours[2] = {}, peer[2] = {};
      for (const auto& [a, b] : runs) {
        for (int phase = 0; phase < 2; ++phase) {
          ratios[phase].push_back(a.seconds[phase] / b.seconds[phase]);
          ours[phase] += a.seconds[phase] / kFreshRounds;
          peer[phase] += b.seconds[phase] / kFreshRounds;
          found[phase] += a.found[phase], peerFound[phase] += b.found[phase];
        }
        peak = std::max(peak, a.peakKb), peerPeak = std::max(peerPeak, b.peakKb);
        own = std::max(own, a.privateKb);
      }
      for (int phase = 0; phase < 2; ++phase) {
        const double count = phase == 0 ? kFreshFirst : kFreshNext;
        const std::string what = f.map + ", fresh process: " + kFreshNames[kind] +
                                 (phase == 0 ? ", opening and first 100" : ", next 1,000");
        Figures()[what][ShapeOf(state)] = ours[phase] / count * 1e3;
        Figures()[what + ", SQLite"][ShapeOf(state)] = peer[phase] / count * 1e3;
        const double ratio = benchsupport::Median(ratios[phase]);
        // The first questions on 10,000,000 objects make the indexes of
        // sheets ten times as large: half as much again.
        const double goal = phase == 0 && ShapeOf(state) == kTenMillion ? 1.5 : 1.0;
        char line[300];
        std::snprintf(line, sizeof(line),
                      "  %-58s %8.2f  (goal <= %g; found %" PRId64 ", SQLite %" PRId64 ")",
                      (what + " over SQLite").c_str(), ratio, goal, found[phase],
                      peerFound[phase]);
        Checks().push_back(line);
        if (!(ratio <= goal))
          Checks().push_back("FAILED: " + what + " over SQLite: above the goal");
      }
      const std::string what = f.map + ", fresh process: " + kFreshNames[kind] + ", private MB";
      char line[300];
      std::snprintf(line, sizeof(line),
                    "  %-58s %8.0f  (goal <= %.0f; resident at most %.0f, SQLite's %.0f)",
                    what.c_str(), double(own) / 1024, mostMb, double(peak) / 1024,
                    double(peerPeak) / 1024);
      Checks().push_back(line);
      if (double(own) / 1024 > mostMb) Checks().push_back("FAILED: " + what + ": above the goal");
    }
  }
}

// The same 1,000 windows again in one process (warm: the pass timed is the
// second over the same places), with the default settings over the same
// build reading through views (SetSheetFilesMapped(true)), each in a fresh
// process, kWarmRounds rounds taking turns: failing over 1.1 by kind.
void BM_WarmPass(benchmark::State& state) {
  Scene* s = Start(state);
  if (s == nullptr || s->points.empty()) return state.SkipWithError("no points");
  const FreshSetting f = FreshSettingOf(state, s);
  for (auto _ : state) {
    for (int kind = 0; kind < FRESH_KINDS; ++kind) {
      FreshRun runs[kWarmRounds][2];
      if (!FreshRounds(s, f, kind, "mapcore-warm", "views-warm", runs))
        return state.SkipWithError("a fresh process failed");
      std::vector<double> ratios;
      double ours = 0, views = 0;
      for (const auto& [a, b] : runs) {
        if (a.found[0] + a.found[1] != b.found[0] + b.found[1])
          return Missed(state, f.map + ", warm pass: the default's answer is not the views'");
        const double x = a.seconds[0] + a.seconds[1], y = b.seconds[0] + b.seconds[1];
        ratios.push_back(x / y);
        ours += x / kWarmRounds, views += y / kWarmRounds;
      }
      const std::string what = f.map + ", warm pass: " + kFreshNames[kind];
      Figures()[what][ShapeOf(state)] = ours / (kFreshFirst + kFreshNext) * 1e3;
      Figures()[what + ", views"][ShapeOf(state)] = views / (kFreshFirst + kFreshNext) * 1e3;
      const double ratio = benchsupport::Median(ratios);
      char line[300];
      std::snprintf(line, sizeof(line), "  %-58s %8.2f  (goal <= 1.1)",
                    (what + " over views").c_str(), ratio);
      Checks().push_back(line);
      if (!(ratio <= 1.1)) Checks().push_back("FAILED: " + what + " over views: above the goal");
    }
  }
}

void Register() {
  using Run = void (*)(benchmark::State&);
  auto add = [](const char* name, Run run, Shape shape) {
    return benchmark::RegisterBenchmark(name, run)
        ->Args({shape.objects, shape.grid})
        ->Unit(benchmark::kMillisecond);
  };
  const std::pair<const char*, Run> oneSheet[] = {
      {"BM_Cull", BM_Cull},
      {"BM_SelectByFrame", BM_SelectByFrame},
      {"BM_SelectByFrameSearched", BM_SelectByFrameSearched},
      {"BM_SqliteSelect", BM_SqliteSelect},
      {"BM_PaintWindow", BM_PaintWindow},
      {"BM_PaintSheet", BM_PaintSheet},
      {"BM_WhatObjectMiss", BM_WhatObjectMiss},
      {"BM_WhatObjectHit", BM_WhatObjectHit},
      {"BM_SqliteClick", BM_SqliteClick},
  };
  for (int n : kOneSheet) {
    for (const auto& [name, run] : oneSheet) add(name, run, Shape{n, 1});
    add("BM_WhatObjectFirstClick", BM_WhatObjectFirstClick, Shape{n, 1})->Iterations(5);
    add("BM_MemoryAfterPaint", BM_MemoryAfterPaint, Shape{n, 1})->Iterations(1);
  }
  add("BM_SelectAllSheets", BM_SelectAllSheets, kSixteen);
  add("BM_SelectOneSheet", BM_SelectOneSheet, kSixteen);
  for (Shape shape : {kFourSmall, kFourLarge}) add("BM_PaintView", BM_PaintView, shape);
  add("BM_ClickAfterRepaint", BM_ClickAfterRepaint, kFourLarge);
  const std::pair<const char*, Run> hundred[] = {
      {"BM_ManySheetsSelect", BM_ManySheetsSelect},
      {"BM_ManySheetsSelectSearched", BM_ManySheetsSelectSearched},
      {"BM_ManySheetsSelectSemantic", BM_ManySheetsSelectSemantic},
      {"BM_ManySheetsSelectSmall", BM_ManySheetsSelectSmall},
      {"BM_ManySheetsClick", BM_ManySheetsClick},
  };
  // A fixed count, one run each: a check failed in a run that sizes the
  // count would end the benchmark there.
  for (const auto& [name, run] : hundred) add(name, run, kHundred)->Iterations(1000);
  add("BM_TenMillionSelect", BM_TenMillionSelect, kTenMillion)->Iterations(1000);
  for (Shape shape : {kHundred, kSixteenLarge})
    add("BM_FirstSelectOverFirstClick", BM_FirstSelectOverFirstClick, shape)->Iterations(12);
  for (Shape shape : {Shape{1000000, 1}, kThousand, kTenMillion})
    add("BM_ClickAtRandom", BM_ClickAtRandom, shape)->Iterations(2000);
  add("BM_ClickAtRandomLowBudget", BM_ClickAtRandomLowBudget, kTenMillion)->Iterations(2000);
  if (const char* large = std::getenv("MAPCORE_BENCH_20M"); large != nullptr && large[0] == '1') {
    add("BM_TenMillionSelect", BM_TenMillionSelect, kTwentyMillion)->Iterations(1000);
    add("BM_ClickAtRandom", BM_ClickAtRandom, kTwentyMillion)->Iterations(2000);
  }
  add("BM_FreshDocumentClicks", BM_FreshDocumentClicks, kThousand)->Iterations(3);
  add("BM_FreshProcess", BM_FreshProcess, kHundred)->Iterations(1);
  add("BM_WarmPass", BM_WarmPass, kHundred)->Iterations(1);
  if (FreshTenMillion()) {
    add("BM_FreshProcess", BM_FreshProcess, kTenMillion)->Iterations(1);
    add("BM_WarmPass", BM_WarmPass, kTenMillion)->Iterations(1);
  }
  for (Shape shape : {kHundred, kThousand}) {
    add("BM_FirstSelectAfterAnAppend", BM_FirstSelectAfterAnAppend, shape)->Iterations(12);
    add("BM_ViewerBesideAnEditor", BM_ViewerBesideAnEditor, shape)->Iterations(400);
  }
  // The laid-out maps: not by shape.
  benchmark::RegisterBenchmark("BM_DenseSheetSelect", BM_DenseSheetSelect)
      ->Iterations(8)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_DenseSheetClick", BM_DenseSheetClick)
      ->Iterations(1000)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_OffFrameSelect", BM_OffFrameSelect)
      ->Iterations(500)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_OffFrameFirstSelect", BM_OffFrameFirstSelect)
      ->Iterations(12)->Unit(benchmark::kMillisecond);
  // The map of 3,969 sheets last, the maps above closed first (Start): the
  // sheets it keeps take most of the descriptors the process keeps sheets
  // with.
  for (const auto& [name, run] : hundred)
    if (run != BM_ManySheetsSelectSearched && run != BM_ManySheetsSelectSemantic)
      add(name, run, kFourThousand)->Iterations(1000);
  add("BM_ClickAtRandom", BM_ClickAtRandom, kFourThousand)->Iterations(2000);
}

// The figure `name` of a map, 0 when not run.
double Figure(const char* name, Shape shape) {
  auto& by = Figures()[name];
  auto it = by.find(shape);
  return it != by.end() ? it->second : 0.0;
}

// Prints a ratio a / b (when both were measured) against its goal, the
// most it may be: false, naming it, when it is more.
bool PrintRatio(const char* what, double a, double b, double most) {
  if (a <= 0 || b <= 0) return true;
  std::printf("  %-58s %8.2f  (goal <= %g)\n", what, a / b, most);
  if (a / b <= most) return true;
  std::printf("FAILED: %s, %.2f over its goal of %g\n", what, a / b, most);
  return false;
}

// Prints the figures and the ratios of the benchmarks run: false when a
// goal of a map run is missed.
bool PrintRatios() {
  std::printf("\n%-44s", "figure (ms, or as named)");
  std::vector<Shape> shapes;
  for (int n : kOneSheet) shapes.push_back(Shape{n, 1});
  for (Shape shape :
       {kSixteen, kFourSmall, kFourLarge, kHundred, kSixteenLarge, kThousand, kFourThousand,
        kTenMillion, kTwentyMillion})
    shapes.push_back(shape);
  for (Shape shape : shapes)
    std::printf(" %12s", (std::to_string(shape.grid * shape.grid) + "x" +
                          std::to_string(shape.objects / shape.grid / shape.grid))
                             .c_str());
  std::printf("\n");
  for (const auto& [name, by] : Figures()) {
    std::printf("%-44s", name.c_str());
    for (Shape shape : shapes) {
      auto it = by.find(shape);
      if (it != by.end())
        std::printf(" %12.4f", it->second);
      else
        std::printf(" %12s", "-");
    }
    std::printf("\n");
  }
  std::printf("\nratios:\n");
  bool held = true;
  for (int n : kOneSheet) {
    const Shape one{n, 1};
    const std::string at = " at " + std::to_string(n);
    held &= PrintRatio(("select, sought over SQLite" + at).c_str(),
                       Figure("select, sought", one), Figure("SQLite, the square's objects", one), 5);
    held &= PrintRatio(("select, area search over SQLite" + at).c_str(),
                       Figure("select, area search", one),
                       Figure("SQLite, the square's objects", one), 5);
    held &= PrintRatio(("click, hit over SQLite" + at).c_str(), Figure("click, hit", one),
                       Figure("SQLite, the click", one), 3);
    held &= PrintRatio(("first click on the sheet over the whole-sheet cull" + at).c_str(),
                       Figure("click, first on the sheet, over the cull", one), 1, 3);
    const double window = Figure("window picture", one), sheet = Figure("sheet picture", one);
    if (window > 0 && sheet > 0)
      std::printf("  %-58s %8.2f  (no goal: the window holds 1 %% of the objects)\n",
                  ("window picture over the sheet picture" + at).c_str(), window / sheet);
    held &= PrintRatio(("index, bytes per object" + at).c_str(),
                       Figure("index of the frames, bytes per object", one), 1, 16);
  }
  held &= PrintRatio("select on 16 sheets, every sheet on over its sheet alone",
                     Figure("select, every sheet on", kSixteen),
                     Figure("select, its sheet alone on", kSixteen), 2);
  held &= PrintRatio("3 km view on 6,400,000 objects over 400,000",
                     Figure("view picture", kFourLarge), Figure("view picture", kFourSmall), 1.5);
  held &= PrintRatio("click on 1,024 sheets of 1,000 over one sheet of 1,000,000",
                     Figure("click at a random point object", kThousand),
                     Figure("click at a random point object", Shape{1000000, 1}), 2);
  held &= PrintRatio("click on 3,969 sheets of 252 over one sheet of 1,000,000",
                     Figure("click at a random point object", kFourThousand),
                     Figure("click at a random point object", Shape{1000000, 1}), 4);
  held &= PrintRatio("click from a fresh document on 1,024 sheets over one sheet",
                     Figure("click, 1,000 from a fresh document", kThousand),
                     Figure("click at a random point object", Shape{1000000, 1}), 2);
  const double lowBudget = Figure("click at a random point object, 64 MB of indexes", kTenMillion),
               budget = Figure("click at a random point object", kTenMillion);
  held &= PrintRatio("click on 20,000,000 in 196 sheets over 10,000,000 in 100",
                     Figure("click at a random point object", kTwentyMillion), budget, 2);
  if (lowBudget > 0 && budget > 0)
    std::printf("  %-58s %8.2f  (no goal: the indexes' budget below what they need)\n",
                "click on 10,000,000 with 64 MB of indexes over the default", lowBudget / budget);
  held &= PrintRatio("click after a repaint on 4 x 1,600,000, ms",
                     Figure("click after a repaint", kFourLarge), 1, 1);
  for (const std::string& line : Checks()) {
    std::printf("%s\n", line.c_str());
    held &= line.rfind("FAILED: ", 0) != 0;
  }
  return held;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[1], "--editor") == 0) return EditorMain(argv);
  ReadingAsAsked();
  if (argc == 11 && std::strcmp(argv[1], "--fresh") == 0) return FreshMain(argv);
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const bool held = PrintRatios();
  Scenes().clear();
  LaidScenes().clear();
  return held ? 0 : 1;
}
