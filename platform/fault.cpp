#include "platform/fault.h"

#include <atomic>

#include "platform/vfs_fault.h"

namespace plat {
namespace fault {

namespace {

// The allocation fault: counted and checked with atomics, no lock, as the
// allocator runs it on every allocation. Arming happens while nothing
// allocates concurrently.
struct AllocationTrigger {
  std::atomic<int> count{0};   // allocations since the last Reset
  std::atomic<int> target{0};  // count at which the fault fires; 0: disarmed
  std::atomic<bool> persist{false};
};

AllocationTrigger& Allocations() {
  static AllocationTrigger trigger;
  return trigger;
}

// The heap fault, the same way; constant-initialised, so that an operator
// new called before main finds it ready.
struct HeapTrigger {
  std::atomic<int64_t> count{0};
  std::atomic<int64_t> target{0};
  std::atomic<bool> persist{false};
};

constinit HeapTrigger g_heap;

// Puts the fault layer on top when it is not there.
FaultVfs& Installed() {
  FaultVfs& layer = Layer();
  if (&CurrentVfs() != &layer) {
    layer.SetInner(&CurrentVfs());
    SetVfs(&layer);
  }
  return layer;
}

}  // namespace

FaultVfs& Layer() {
  static FaultVfs* layer = new FaultVfs(&SystemVfs());  // outlives static destructors
  return *layer;
}

void FailAllocation(int n, bool persist) {
  AllocationTrigger& a = Allocations();
  a.persist = persist;
  a.target = n > 0 ? a.count + n : 0;
}

void FailWrite(int n, WriteFault kind, bool persist, int bytes) {
  VfsFaultMode mode;
  mode.how = kind == WriteFault::Short      ? VfsFault::Short
             : kind == WriteFault::DiskFull ? VfsFault::DiskFull
                                            : VfsFault::Error;
  mode.persist = persist;
  mode.bytes = bytes;
  Installed().Fail(VfsOp::Write, n, mode);
}

void FailHeap(int64_t n, bool persist) {
  g_heap.target = 0;
  g_heap.count = 0;
  g_heap.persist = persist;
  g_heap.target = n > 0 ? n : 0;
}

int64_t HeapCount() { return g_heap.count.load(std::memory_order_relaxed); }

bool TakeHeap() {
  const int64_t target = g_heap.target.load(std::memory_order_relaxed);
  if (target <= 0) return false;
  const int64_t count = g_heap.count.fetch_add(1, std::memory_order_relaxed) + 1;
  return count == target || (count > target && g_heap.persist.load(std::memory_order_relaxed));
}

void Reset() {
  g_heap.target = 0;
  g_heap.persist = false;
  g_heap.count = 0;
  AllocationTrigger& a = Allocations();
  a.target = 0;
  a.persist = false;
  a.count = 0;
  Installed().Reset();
}

int AllocationCount() { return Allocations().count; }

int WriteCount() { return Layer().Count(VfsOp::Write); }

bool TakeAllocation() {
  if (TakeHeap()) return true;
  AllocationTrigger& a = Allocations();
  const int count = a.count.fetch_add(1, std::memory_order_relaxed) + 1;
  const int target = a.target.load(std::memory_order_relaxed);
  if (target <= 0) return false;
  return count == target || (count > target && a.persist.load(std::memory_order_relaxed));
}

}  // namespace fault
}  // namespace plat
