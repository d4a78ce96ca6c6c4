// AnimationFrameQueue: the work a document keeps for its page's next animation frame: media query
// listeners to notify, plain tasks and events (scroll and resize among them), the events
// de-duplicated per frame by (target, type) and the listeners by identity.
// MediaQueryChangeListener is what the queue notifies. Made by the document on first use
// (Document::EnsureAnimationFrameQueue).
//
//   document->EnqueueScrollEventForNode(element);   // twice before a frame: one event
//   document->EnsureAnimationFrameQueue()->ServiceAnimationFrame();
//
// A frame services the queue as the listeners in queuing order, then the events in queuing order,
// then the tasks, then the frame callback runs; each step takes its own kind of work out first, so
// work of that kind queued while the step runs waits for the next frame (an event or a task queued
// by a listener still runs in the same frame). Queued work asks the document for a frame (so a page
// view that services its documents' queues at each paint gets one); while the suspension count is
// above 0 (a document made without a frame starts at 1) the queue asks for no frame, and it asks
// once the count is back at 0 with work waiting. Dispatch marks an event as the engine's own
// (0x200) and sends it through its target's dispatch.
//
// Scripts' frame callbacks (requestAnimationFrame) run as one frame callback run of it per frame
// and window (engine/html/window/window_animation_frames.h).
// Collected heap; main thread only.

#ifndef ENGINE_DOM_SCHEDULING_ANIMATION_FRAME_QUEUE_H_
#define ENGINE_DOM_SCHEDULING_ANIMATION_FRAME_QUEUE_H_

#include <stdint.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class Event;
class EventTarget;

// Notified once at the next frame however often it was queued before it (a media query list's
// legacy listener, which calls its script callback). Collected; its Trace is virtual.
class MediaQueryChangeListener {
 public:
  virtual ~MediaQueryChangeListener() = default;
  virtual void NotifyMediaQueryChanged() = 0;
  virtual void Trace(runtime_base::GcTracer* tracer) const {}
};

// An engine-side frame callback (a marquee's), registered with the queue under an id and
// cancellable by it; run once at the next frame, before the scripts' frame callbacks. Collected;
// its Trace is virtual.
class FrameRequestCallback {
 public:
  virtual ~FrameRequestCallback() = default;
  virtual void HandleFrame() = 0;
  virtual void Trace(runtime_base::GcTracer* tracer) const {}
};

class AnimationFrameQueue {
 public:
  AnimationFrameQueue(Document* document, int32_t suspension_count)
      : document_(document), suspension_count_(suspension_count) {}
  void Trace(runtime_base::GcTracer* tracer) const;

  int32_t suspension_count() const { return suspension_count_; }
  void Suspend() { ++suspension_count_; }
  void Resume();
  bool HasScheduledWork() const {
    return !tasks_.empty() || !frame_callback_runs_.empty() || !events_.empty() ||
           !media_query_listeners_.empty() || !frame_callbacks_.empty();
  }
  size_t event_count() const { return events_.size(); }
  size_t media_query_listener_count() const { return media_query_listeners_.size(); }

  void QueueFrameTask(std::function<void()> task);
  // Queues a run of a window's frame callbacks: the last step of the next frame, after its tasks.
  void QueueFrameCallbackRun(std::function<void()> run);
  // Registers `callback` for the next frame; its id (from 1, never 0) cancels it.
  uint32_t RegisterFrameCallback(FrameRequestCallback* callback);
  // Forgets the callback of `id` when it has not run yet (an unknown id does nothing).
  void CancelFrameCallback(uint32_t id);
  size_t frame_callback_count() const { return frame_callbacks_.size(); }
  void EnqueueEvent(Event* event);
  // Queues the event unless one of the same target and type waits already (then it is dropped).
  void QueueEventOncePerFrame(Event* event);
  // Dispatches the waiting events of type `filter` (null: all) in order; the others stay.
  void DispatchQueuedEvents(const InternedString& filter);
  // Adds each listener not waiting already at the end of the waiting ones (a waiting one keeps its
  // place; null is skipped).
  void QueueMediaQueryListeners(const std::vector<MediaQueryChangeListener*>& listeners);
  // Notifies the waiting listeners once each in queuing order; those queued meanwhile wait.
  void NotifyMediaQueryListeners();
  void RunQueuedTasks();
  void ExecuteFrameCallbacks();
  // One frame: the listeners, the events, the tasks, then the frame callbacks (nothing while
  // suspended).
  void ServiceAnimationFrame();

 private:
  using PerFrameKey = std::pair<EventTarget*, RefStringRecord*>;

  // Asks the document for a frame unless suspended.
  void AskForFrame();

  Document* document_;
  int32_t suspension_count_;
  std::vector<std::function<void()>> tasks_;
  std::vector<std::function<void()>> frame_callback_runs_;
  std::vector<std::pair<uint32_t, FrameRequestCallback*>> frame_callbacks_;
  uint32_t last_frame_callback_id_ = 0;
  std::vector<Event*> events_;
  std::set<PerFrameKey> per_frame_;
  std::vector<MediaQueryChangeListener*> media_query_listeners_;
};

}  // namespace engine

#endif  // ENGINE_DOM_SCHEDULING_ANIMATION_FRAME_QUEUE_H_
