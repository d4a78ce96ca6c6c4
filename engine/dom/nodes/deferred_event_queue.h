// DeferredEventQueue: the process-wide queue that holds event dispatches at nodes back while a
// mutation or editing scope is open, and dispatches them, in the order they were queued, when the
// outermost scope closes.
//
//   {
//     engine::DeferredEventScope scope;          // depth + 1
//     node->DispatchScopedEvent(event);           // queued, not dispatched
//   }                                             // depth 0: every queued record is dispatched
//
// DispatchEventOrQueue (events/event_dispatcher.h) appends while the depth is above 0. A flush
// first takes the queued records out, so records queued by the listeners it runs go to a fresh
// queue: a listener that opens and closes a scope of its own gets those dispatched when its scope
// closes, before the flush goes on. The queue is made on first use and never freed; it keeps its
// records alive through a root of the main thread's heap. Leaving more often than entering, and
// holding more than 2^24 records, are fatal traps. Main thread only.

#ifndef ENGINE_DOM_NODES_DEFERRED_EVENT_QUEUE_H_
#define ENGINE_DOM_NODES_DEFERRED_EVENT_QUEUE_H_

#include <stdint.h>

#include "engine/heap/buffer_vector.h"
#include "runtime_base/heap/gc_root_nodes.h"

namespace engine {

class EventDispatchRecord;

inline constexpr uint32_t kMaxDeferredEventRecords = uint32_t{1} << 24;

class DeferredEventQueue {
 public:
  // The queue, made on first use (never null).
  static DeferredEventQueue* Get();

  DeferredEventQueue(const DeferredEventQueue&) = delete;
  DeferredEventQueue& operator=(const DeferredEventQueue&) = delete;

  void Enter() { ++depth_; }
  // Depth - 1; at 0 the queued records are dispatched.
  void Leave();
  void Append(EventDispatchRecord* record);
  // Dispatches every queued record in order (each at its event's target node).
  void DispatchAll();

  int32_t depth() const { return depth_; }
  uint32_t size() const { return records_.size(); }

 private:
  DeferredEventQueue();
  static void TraceRecords(runtime_base::GcTracer* tracer, void* queue);

  BufferVector<EventDispatchRecord*> records_;
  runtime_base::GcRootNode* root_ = nullptr;
  int32_t depth_ = 0;
};

// Holds dispatches back for its lifetime.
class DeferredEventScope {
 public:
  DeferredEventScope() : queue_(DeferredEventQueue::Get()) { queue_->Enter(); }
  ~DeferredEventScope() { queue_->Leave(); }
  DeferredEventScope(const DeferredEventScope&) = delete;
  DeferredEventScope& operator=(const DeferredEventScope&) = delete;

 private:
  DeferredEventQueue* queue_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_DEFERRED_EVENT_QUEUE_H_
