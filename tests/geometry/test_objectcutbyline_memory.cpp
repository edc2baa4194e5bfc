// Cutting by a line short of memory: every allocation through operator new
// from the nth on refused, for every n a cut makes, as a line and as an
// area. The cut answers MAPERR_MEMORY (or, refused too late to matter, its
// pieces) and lets no std::bad_alloc out; the same worker then cuts
// again as if nothing had happened.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "geometry/objectcutbyline.h"
#include "support/contours.h"

namespace {
// Allocations through operator new counted while armed; from the
// g_failFrom-th of them on, each is refused.
bool g_armed = false;
int64_t g_count = 0, g_failFrom = 0;
// Kept out of line: the compiler does not then pair the operators' malloc
// and free with the new and delete expressions they serve.
[[gnu::noinline]] void ReleaseBlock(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t size) {
  if (!g_armed || ++g_count < g_failFrom)
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { ReleaseBlock(p); }
void operator delete[](void* p) noexcept { ReleaseBlock(p); }
void operator delete(void* p, std::size_t) noexcept { ReleaseBlock(p); }
void operator delete[](void* p, std::size_t) noexcept { ReleaseBlock(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { ReleaseBlock(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { ReleaseBlock(p); }

namespace {

// The pieces of one cut (their number), or -state when it fails; *thrown
// set when an exception got out.
int Pieces(TObjectCutByLine& cut, TDataEdit& line, TDataEdit& object, int mode, bool* thrown) {
  int pieces = 0;
  try {
    cut.InitPointCross();
    if (cut.LoadObjects(&line, &object, mode, 0.001))
      while (cut.GetNextObject() != nullptr && pieces < 100) ++pieces;
  } catch (...) {
    *thrown = true;
  }
  return cut.State == 0 ? pieces : -cut.State;
}

}  // namespace

TEST(ObjectCutByLineShortOfMemory, AnswersTheLackOfMemoryAndCutsAgainAfterIt) {
  // A square crossed by a line that runs beside one side within the weld's
  // reach and passes a corner just inside (the weld, the noding and the
  // pieces all at work), and a square with a hole.
  Metric line, object;
  ASSERT_TRUE(Fill(line, METRIC_F64,
                   {{{-5, 4}, {3, 0.0008}, {6, 0.0012}, {9.9993, 0.0006}, {10.0004, 9.9995},
                     {5, 15}}}));
  ASSERT_TRUE(Fill(object, METRIC_F64, {Square(0, 0, 10, 10), Square(2, 2, 4, 4)}));
  for (const int mode : {0, 1}) {
    bool thrown = false;
    TObjectCutByLine first;
    const int expect = Pieces(first, line, object, mode, &thrown);
    ASSERT_FALSE(thrown);
    ASSERT_GE(expect, 2) << "mode " << mode;
    int refused = 0, wrong = 0;
    for (int64_t n = 1;; ++n) {
      // A new worker, whose buffers have yet to grow.
      TObjectCutByLine cut;
      g_count = 0;
      g_failFrom = n;
      g_armed = true;
      const int got = Pieces(cut, line, object, mode, &thrown);
      g_armed = false;
      const bool reached = g_count >= n;
      if (got == -MAPERR_MEMORY) ++refused;
      else if (got != expect && ++wrong <= 5)
        ADD_FAILURE() << "mode " << mode << ", refused from allocation " << n << ": " << got;
      ASSERT_FALSE(thrown) << "mode " << mode << ", refused from allocation " << n;
      // The same worker again, with all the memory it asks for.
      ASSERT_EQ(expect, Pieces(cut, line, object, mode, &thrown)) << "after allocation " << n;
      if (!reached) break;  // the cut made fewer than n allocations
      ASSERT_LT(n, 100000);
    }
    std::printf("mode %d: refused from each of %d allocations\n", mode, refused);
    EXPECT_GT(refused, 10) << "mode " << mode;
    EXPECT_EQ(0, wrong) << "mode " << mode;
  }
}
