// A failed allocation is an error, never the end of the host:
// a host's flows (allocfail/hostflows.c, C on the C interface) run once
// for each allocation they make, that allocation failing (operator new,
// FreeType's and the page allocator's, through plat::fault::FailHeap and
// the operator new of allocfail/failing_new.cpp), each run in a child
// process of its own, so that an abort, a crash, a sanitizer's report or a
// leak is seen and blamed on its allocation instead of ending the test.
// After the failure the child opens what the flow made in a fresh
// document, no allocation failing, and every object, value and save the
// library acknowledged before must be there.
//
// CI samples every k-th allocation of each flow (about kSamples runs a
// flow), every other sample failing every allocation from the n-th on (a
// failure while a failure unwinds); MC_ALLOCFAIL_STEP=1 sweeps every one
// (scripts/run-allocfail), and MC_ALLOCFAIL_PERSIST=1 fails every
// allocation from the n-th on.
// MC_ALLOCFAIL_ONLY=n runs allocation n alone in this process, for a
// debugger (the map of the open flow must be made first: run it once).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "allocfail/hostflows.h"
#include "common/maperr.h"
#include "geometry/objectcutbyline.h"
#include "geometry/support/contours.h"
#include "platform/fault.h"
#include "support/forkrun.h"
#include "support/scratch_dir.h"

namespace {

constexpr int64_t kSamples = 60;

enum class Flow { Map, Raster, Open };

// What a run tells its parent.
enum : uint32_t {
  kRan = 1,       // the task ran to its end (a failed task answers 0)
  kFired = 2,     // the armed allocation was reached and failed
  kLost = 4,      // something acknowledged was not found afterwards
  kNoReopen = 8,  // the map acknowledged did not open afterwards
};

// Runs the flow with allocation n failing (0: none), and every one after
// it where `persist`, then checks what it acknowledged; the bits above.
// `prepared` holds a map made beforehand, which the open flow opens
// (copied into the slot).
uint32_t RunFlow(Flow flow, int64_t n, const std::string& slot, const std::string& prepared,
                 bool persist) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator(slot)) fs::remove_all(entry.path());
  if (flow == Flow::Open)
    fs::copy(prepared, slot, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  mapMessageEnable(0);
  HOSTACKS acks{};
  int written = 0;
  plat::fault::FailHeap(n > 0 ? n : INT64_MAX, persist);
  switch (flow) {
    case Flow::Map: HostMapFlow(slot.c_str(), &acks); break;
    case Flow::Raster: HostRasterFlow(slot.c_str(), &written); break;
    case Flow::Open: HostOpenFlow(slot.c_str()); break;
  }
  const int64_t count = plat::fault::HeapCount();
  plat::fault::FailHeap(0);
  uint32_t result = kRan | (n > 0 && count >= n ? uint32_t(kFired) : 0u);
  if (flow == Flow::Map) {
    const int missing = HostMapCheck(slot.c_str(), &acks);
    if (missing < 0) result |= kNoReopen;
    if (missing > 0) result |= kLost;
  } else if (flow == Flow::Raster) {
    if (HostRasterCheck(slot.c_str(), written) != 0) result |= kLost;
  } else {
    // The map opened afresh after the failure holds its four objects.
    HOSTACKS all{};
    all.map = 1;
    all.objects = 0xF;
    const int missing = HostMapCheck(slot.c_str(), &all);
    if (missing < 0) result |= kNoReopen;
    if (missing > 0) result |= kLost;
  }
  // The count of an unfaulted run goes back instead.
  return n > 0 ? result : uint32_t(std::min<int64_t>(count, INT32_MAX));
}

const char* FlowName(Flow flow) {
  return flow == Flow::Map ? "map" : flow == Flow::Raster ? "raster" : "open";
}

// Whether the run of sample `index` fails every allocation from its own on.
bool PersistOf(int64_t index) {
  if (std::getenv("MC_ALLOCFAIL_PERSIST") != nullptr) return true;
  return std::getenv("MC_ALLOCFAIL_STEP") == nullptr && index % 2 == 1;
}

int64_t StepOf(int64_t count) {
  if (const char* step = std::getenv("MC_ALLOCFAIL_STEP"))
    return std::max<int64_t>(1, std::atoll(step));
  return std::max<int64_t>(1, (count + kSamples - 1) / kSamples);
}

class AllocationFails : public ::testing::TestWithParam<Flow> {};

TEST_P(AllocationFails, EachFailedAllocationIsAnErrorAndKeepsWhatWasAcknowledged) {
  const Flow flow = GetParam();
  mctest::ScratchDir dir(MC_TEST_TMP);
  fuzz::RunOptions options;
  options.scratch = dir.path();
  options.parallel = 4;
  options.batch = 1;  // each run in a fresh child: its first font, first map
  options.seconds = 60.0;

  // The map the open flow opens, made by a child (in a slot of its own:
  // a child writes only there) so that this process stays cold; and how
  // many allocations an unfaulted run makes.
  fuzz::RunOptions making = options;
  making.scratch = dir / "make/";
  std::filesystem::create_directories(making.scratch);
  const fuzz::RunResult made = fuzz::RunInChildren(1, making, [&](int, const std::string& slot) {
    HOSTACKS acks{};
    mapMessageEnable(0);
    HostMapFlow(slot.c_str(), &acks);
    return uint32_t(acks.objects);
  });
  ASSERT_TRUE(made.failures.empty()) << made.failures[0].output;
  ASSERT_EQ(0x3Fu, made.results[0]) << "the flow acknowledges 4 objects and 2 pieces";
  std::string prepared;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(making.scratch))
    if (entry.path().filename() == "nomem.map") prepared = entry.path().parent_path().string();
  ASSERT_FALSE(prepared.empty());
  const fuzz::RunResult counted =
      fuzz::RunInChildren(1, options, [&](int, const std::string& slot) {
        return RunFlow(flow, 0, slot, prepared, false);
      });
  ASSERT_TRUE(counted.failures.empty()) << counted.failures[0].output;
  const int64_t count = counted.results[0];
  ASSERT_GT(count, 100) << "the flow's allocations are counted";

  if (const char* only = std::getenv("MC_ALLOCFAIL_ONLY")) {
    const std::string slot = dir / "only/";
    std::filesystem::create_directories(slot);
    const uint32_t r = RunFlow(flow, std::atoll(only), slot, prepared, PersistOf(0));
    EXPECT_EQ(0u, r & (kLost | kNoReopen)) << r;
    return;
  }
  const int64_t step = StepOf(count);
  const int runs = int((count + step - 1) / step);
  const fuzz::RunResult run =
      fuzz::RunInChildren(runs, options, [&](int index, const std::string& slot) {
        return RunFlow(flow, 1 + int64_t(index) * step, slot, prepared, PersistOf(index));
      });
  for (const fuzz::ChildFailure& failure : run.failures)
    ADD_FAILURE() << FlowName(flow) << ": allocation " << 1 + int64_t(failure.index) * step
                  << (PersistOf(failure.index) ? " and on" : "")
                  << " failing: " << fuzz::EndingName(failure.ending) << " (" << failure.detail
                  << ")\n"
                  << failure.output;
  int fired = 0;
  for (int i = 0; i < runs; ++i) {
    const uint32_t r = run.results[size_t(i)];
    if (r == 0) continue;  // a failure, told above
    fired += (r & kFired) != 0;
    EXPECT_EQ(0u, r & (kLost | kNoReopen))
        << FlowName(flow) << ": allocation " << 1 + int64_t(i) * step << " failing: "
        << ((r & kNoReopen) ? "the map acknowledged does not open"
                            : "an acknowledged change is lost");
  }
  EXPECT_GT(fired, runs / 2) << "the runs failed the allocations they armed";
  std::printf("%s flow: %ld allocations, %d runs (every %ld-th), %d failed one\n", FlowName(flow),
              count, runs, step, fired);
}

// An exported class answers by its code (a cut, where a failed
// allocation in the noding left LoadObjects and aborted the host): each
// allocation of a cut failing in turn, the cut answers 0 with
// MAPERR_MEMORY, or is whole.
TEST(AllocationFailsInAClass, ACutByALineAnswersMemoryByItsCode) {
  Metric square, line;
  ASSERT_TRUE(Fill(square, METRIC_F64, {Square(0, 0, 10, 10)}));
  ASSERT_TRUE(Fill(line, METRIC_F64, {{{-5, 4}, {15, 4}}}));
  mapMessageEnable(0);
  int refused = 0;
  for (int64_t n = 1; n < 10000; ++n) {
    TObjectCutByLine cut;
    plat::fault::FailHeap(n);
    const int loaded = cut.LoadObjects(&line, &square, 1, 0.001);
    const bool fired = plat::fault::HeapCount() >= n;
    plat::fault::FailHeap(0);
    if (!fired) {
      EXPECT_EQ(1, loaded);
      break;
    }
    if (loaded == 0) {
      EXPECT_EQ(MAPERR_MEMORY, cut.State) << "allocation " << n;
      ++refused;
    }
  }
  EXPECT_GT(refused, 3);
}

INSTANTIATE_TEST_SUITE_P(HostFlows, AllocationFails,
                         ::testing::Values(Flow::Map, Flow::Raster, Flow::Open),
                         [](const auto& info) { return std::string(FlowName(info.param)); });

}  // namespace
