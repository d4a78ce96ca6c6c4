/*
 * Installs a recording function as the barrier's sink, makes four stores that must stay silent,
 * then one that must be reported. The expectations read a vector local to the test, which the sink
 * reaches through a global pointer.
 */
#include "engine/heap/heap_write_barrier.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/heap/gc_allocation.h"

#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

struct Cell {
  void Trace(GcTracer*) const {}
};

std::vector<const void*>* g_handed = nullptr;
void Record(const void* stored) { g_handed->push_back(stored); }

// Sets the mark bit straight in the object's header, so the test gets marked cells without running
// a marking pass.
void SetWrapperMark(const void* object) {
  runtime_base::GcObjectHeader::FromPayload(object)->word |= runtime_base::kGcTraceFlagBit;
}

// Only a store of an unmarked object into a marked holder reaches the sink.
TEST(HeapWriteBarrierTest, HandsOverOnlyWhatAMarkedHolderWouldHide) {
  runtime_base::SetUpEngineHeap();
  std::vector<const void*> handed;
  g_handed = &handed;
  HeapWriteBarrierSink previous = SetHeapWriteBarrierSink(&Record);
  Cell* plain_holder = MakeGarbageCollected<Cell>();
  Cell* marked_holder = MakeGarbageCollected<Cell>();
  Cell* plain = MakeGarbageCollected<Cell>();
  Cell* marked = MakeGarbageCollected<Cell>();
  SetWrapperMark(marked_holder);
  SetWrapperMark(marked);
  HeapWriteBarrier(plain_holder, plain);
  HeapWriteBarrier(marked_holder, marked);
  HeapWriteBarrier(marked_holder, nullptr);
  HeapWriteBarrier(nullptr, plain);
  EXPECT_TRUE(handed.empty());
  HeapWriteBarrier(marked_holder, plain);
  EXPECT_EQ(handed, std::vector<const void*>{plain});
  // The old sink returns before the pointer is cleared, since Record dereferences it without a
  // null test.
  SetHeapWriteBarrierSink(previous);
  g_handed = nullptr;
}

}  // namespace
}  // namespace engine
