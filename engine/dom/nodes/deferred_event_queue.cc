/*
 * Gives the queue its storage, its garbage collection root and its flush. The root's callback
 * traces whatever records_ holds, and the last Leave moves those records into a local buffer
 * before dispatching them.
 */
#include "engine/dom/nodes/deferred_event_queue.h"

#include <new>
#include <utility>

#include "base/check/check.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

DeferredEventQueue* DeferredEventQueue::Get() {
  // Note: the allocator ends the process when memory runs out, so every caller gets a queue.
  static DeferredEventQueue* const queue = [] {
    void* memory =
        runtime_base::PartitionedAllocator::Allocate(sizeof(DeferredEventQueue), "DeferredEvents");
    KILN_CHECK(memory != nullptr, "the deferred event queue could not be allocated");
    return new (memory) DeferredEventQueue();
  }();
  return queue;
}

// The root node carries this object and the callback, so the collector reaches records_ although
// the queue itself is not a collected object.
DeferredEventQueue::DeferredEventQueue()
    : root_(CurrentGcThreadData()->root_node_pool.Allocate(this, &TraceRecords)) {}

void DeferredEventQueue::TraceRecords(runtime_base::GcTracer* tracer, void* queue) {
  for (EventDispatchRecord* record : static_cast<DeferredEventQueue*>(queue)->records_)
    tracer->TraceMember(record);
}

void DeferredEventQueue::Leave() {
  KILN_CHECK(depth_ > 0, "a deferred event scope was left more often than entered");
  // With two nested scopes the first Leave takes the depth from 2 to 1 and dispatches nothing; the
  // second reaches 0 and flushes.
  if (--depth_ == 0) DispatchAll();
}

void DeferredEventQueue::Append(EventDispatchRecord* record) {
  KILN_CHECK(records_.size() < kMaxDeferredEventRecords, "too many deferred events");
  records_.Append(record);
}

void DeferredEventQueue::DispatchAll() {
  // Taken out first: what the listeners queue goes to a fresh queue.
  BufferVector<EventDispatchRecord*> records = std::move(records_);
  for (EventDispatchRecord*& slot : records) {
    // The slot is emptied before the listeners run, so the buffer stops referring to a record once
    // it is handed over.
    EventDispatchRecord* record = std::exchange(slot, nullptr);
    DispatchEventAtNode(record->event()->target()->ToNode(), record);
  }
}

}  // namespace engine
