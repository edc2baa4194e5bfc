// Making a sheet's index of frames against reading its descriptors: the
// first small question of a large sheet walks its chain and lays a grid
// out over the frames taken, which should cost about what one read call
// of the same descriptors costs, since it reads them all anyway.
//
// Sheets of 10,000 and 100,000 objects (/10000, /100000): 40 % points,
// 35 % lines, 25 % areas at random over the sheet, appended in no order of
// place as a host writes them (the chain runs by local type). Each round
// makes the index anew (its first question, the grid laid out at once)
// and reads the sheet's descriptors by one call into memory already
// touched, both on the processor clock, in the same round. The median of
// the rounds' ratios is printed, and the run fails above kMostRatio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_peer.h"
#include "bench/bench_support.h"
#include "common/messages.h"
#include "platform/fileio.h"

namespace {

// The most the making may cost over the read.
constexpr double kMostRatio = 2.0;
// Objects a square metre: a 300 m square holds about 50 of them.
constexpr double kDensity = 50.0 / (300.0 * 300.0);
constexpr double kSheetX = 6000000, kSheetY = 7400000;

struct Sheet {
  explicit Sheet(int count)
      : objects(count), folder("bench_frameindex_" + std::to_string(count)) {}
  ~Sheet() {
    if (doc != nullptr) FreeDocument(doc);
  }
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;
  int objects;
  benchsupport::ScratchFolder folder;
  TMapAccess* doc = nullptr;
};

// The points of an object at (x, y), its local type and kind set in `d`:
// a point (40 %), a straight line of 2 to 9 steps of up to 40 m (35 %),
// or a square ring 20 to 80 m wide round it (25 %).
std::vector<DOUBLEPOINT> RandomObject(std::mt19937& rng, const int* codes, double x, double y,
                                      FVSPR* d) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double kind = unit(rng);
  const int local = kind < 0.40 ? LOCAL_POINT : kind < 0.75 ? LOCAL_LINE : LOCAL_SQUARE;
  d->Local = BYTE(local);
  d->Code = WORD(codes[local == LOCAL_LINE ? 0 : local == LOCAL_SQUARE ? 1 : 2]);
  std::vector<DOUBLEPOINT> points{{x, y}};
  if (local == LOCAL_LINE) {
    const double dx = (unit(rng) - 0.5) * 56, dy = (unit(rng) - 0.5) * 56;
    const int steps = 2 + int(rng() % 8);
    for (int k = 1; k <= steps; ++k) points.push_back({x + dx * k, y + dy * k});
  } else if (local == LOCAL_SQUARE) {
    const double r = 10 + unit(rng) * 30;
    points = {{x - r, y - r}, {x + r, y - r}, {x + r, y + r}, {x - r, y + r}, {x - r, y - r}};
  }
  return points;
}

// A map of one sheet of `count` objects, opened again as a host opens it;
// null when a step fails (said on stderr).
Sheet* MakeSheet(int count) {
  MessageEnableSet(0);
  plat::SetWriteThroughEnabled(false);
  auto s = std::make_unique<Sheet>(count);
  auto failed = [](const char* step) -> Sheet* {
    std::fprintf(stderr, "cannot build the map: %s\n", step);
    return nullptr;
  };
  int codes[3] = {};
  const std::string rsc = s->folder.path() + "bench.rsc";
  if (!benchsupport::CreateLineAreaPointClassifier(rsc, codes)) return failed("classifier");
  const std::string path = s->folder.path() + "bench.map";
  const double side = std::sqrt(count / kDensity);
  TMapAccess* doc = benchsupport::CreateSheetDocument(path, rsc, kSheetX, kSheetY, side, side);
  s->doc = doc;
  if (doc == nullptr || !doc->OpenList(1)) return failed("map");
  doc->WorkMode(0);  // one writer: no journal, no lock per object
  std::mt19937 rng(85);
  std::uniform_real_distribution<double> place(100.0, side - 100.0);
  const DOUBLEPOINT* view = doc->ViewPosition(1);
  for (int i = 0; i < count; ++i) {
    FVSPR d{};
    const std::vector<DOUBLEPOINT> points =
        RandomObject(rng, codes, kSheetX + place(rng), kSheetY + place(rng), &d);
    std::vector<std::pair<float, float>> units;
    for (const DOUBLEPOINT& p : points)
      units.push_back({float((p.X - doc->X0) / doc->Factor - view->X),
                       float((p.Y - doc->Y0) / doc->Factor - view->Y)});
    std::vector<char> metric = benchsupport::F32Metric(units);
    if (doc->AppendObject(&d, reinterpret_cast<LONGMETRIC*>(metric.data()), nullptr, nullptr) == 0)
      return failed("append");
  }
  FreeDocument(doc);
  s->doc = doc = NewDocument();
  if (doc == nullptr || !doc->OpenData(path.c_str(), 0) || !doc->OpenList(1))
    return failed("reopen");
  return s.release();
}

Sheet* TheSheet(int count) {
  static std::map<int, std::unique_ptr<Sheet>> sheets;
  auto it = sheets.find(count);
  if (it == sheets.end())
    it = sheets.emplace(count, std::unique_ptr<Sheet>(MakeSheet(count))).first;
  return it->second.get();
}

using Clock = benchsupport::CpuClock;
double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_MakeOverRead(benchmark::State& state) {
  Sheet* s = TheSheet(int(state.range(0)));
  if (s == nullptr) return state.SkipWithError("no map");
  TMapList& list = s->doc->List;
  const LONG count = list.Head.Count;
  if (count != s->objects) return state.SkipWithError("the sheet does not hold its objects");
  // The read's memory, touched before it is timed, as the making's
  // working memory is after the first round.
  std::vector<FVSPR> read(static_cast<size_t>(count));
  const HANDLE file = list.Files[SHEET_HDR];
  const DWORD bytes = DWORD(count) * SHEET_RECORD_SIZE;
  if (!plat::ReadExactAt(file, SHEET_RECORD_SIZE, read.data(), bytes))
    return state.SkipWithError("cannot read the descriptors");
  // A small question at the first object, a hundredth of the sheet's
  // width a side, as a click or a window asks.
  LONG x1 = INT32_MAX, x2 = INT32_MIN;
  for (const FVSPR& d : read) x1 = std::min({x1, d.X1, d.X2}), x2 = std::max({x2, d.X1, d.X2});
  const LONG side = LONG((int64_t(x2) - x1) / 100);
  const FVSPR& at = read[0];
  const FRAME question{at.X1 - side / 2, at.Y1 - side / 2, at.X1 + side / 2, at.Y1 + side / 2};
  std::vector<double> makes, reads, ratios;
  for (auto _ : state) {
    list.FrameIndex.Forget();
    auto start = Clock::now();
    TSheetFrameIndex::ANSWER answer;
    const bool answered = list.FrameIndex.Meeting(list, question, 0, 1, &answer);
    const double make = Since(start);
    start = Clock::now();
    const bool readAll = plat::ReadExactAt(file, SHEET_RECORD_SIZE, read.data(), bytes);
    const double once = Since(start);
    if (!answered || !readAll || answer.Count == 0)
      return state.SkipWithError("the index did not answer");
    makes.push_back(make);
    reads.push_back(once);
    ratios.push_back(make / once);
  }
  const double ratio = benchsupport::Median(ratios);
  state.counters["make_ms"] = benchsupport::Median(makes) * 1e3;
  state.counters["read_ms"] = benchsupport::Median(reads) * 1e3;
  state.counters["ratio"] = ratio;
  state.counters["index_B_per_object"] = double(list.FrameIndex.Bytes()) / count;
  std::printf("  making the index of %d objects over one read of their descriptors: %.2f"
              " (%.3f ms over %.3f ms, %.1f bytes an object; goal <= %g)\n",
              int(count), ratio, benchsupport::Median(makes) * 1e3,
              benchsupport::Median(reads) * 1e3, double(list.FrameIndex.Bytes()) / count,
              kMostRatio);
  if (ratio > kMostRatio) state.SkipWithError("making the index costs over twice the read");
}

BENCHMARK(BM_MakeOverRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Iterations(100);

}  // namespace
