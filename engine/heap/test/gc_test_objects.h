// Small collected types for the collector's and the tracing's tests: a two-reference node that
// logs its finalization and counts its traces, a leaf, and the log itself.
//
//   engine::GcFinalizeLog::Clear();
//   auto* a = engine::MakeGarbageCollected<engine::TestGcNode>(1);
//   a->first = engine::MakeGarbageCollected<engine::TestGcNode>(2);
//   engine::CollectGarbageNow();
//   EXPECT_EQ(engine::GcFinalizeLog::Count(2), 1);
//
// Main-thread tests and thread tests use the log from one thread at a time.

#ifndef ENGINE_HEAP_TEST_GC_TEST_OBJECTS_H_
#define ENGINE_HEAP_TEST_GC_TEST_OBJECTS_H_

#include <stdint.h>

#include <algorithm>
#include <vector>

#include "engine/heap/gc_allocation.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

struct GcFinalizeLog {
  static std::vector<int64_t>& Ids() {
    static std::vector<int64_t> ids;
    return ids;
  }
  static void Clear() { Ids().clear(); }
  static int64_t Count(int64_t id) { return std::count(Ids().begin(), Ids().end(), id); }
  static uint64_t Total() { return Ids().size(); }
};

class TestGcNode {
 public:
  explicit TestGcNode(int64_t id) : id(id) {}
  ~TestGcNode() { GcFinalizeLog::Ids().push_back(id); }

  void Trace(GcTracer* tracer) const {
    ++trace_count;
    tracer->TraceMember(first);
    tracer->TraceMember(second);
  }

  int64_t id;
  TestGcNode* first = nullptr;
  TestGcNode* second = nullptr;
  mutable int32_t trace_count = 0;
};

// A collected type with nothing to trace.
struct TestGcLeaf {
  using GcLeafTag = void;
  int64_t value = 0;
};

}  // namespace engine

#endif  // ENGINE_HEAP_TEST_GC_TEST_OBJECTS_H_
