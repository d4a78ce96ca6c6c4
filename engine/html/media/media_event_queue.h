// MediaEventQueue: the events a media element queued for itself, each delivered at the element in
// its own task on the element's runner, in the order queued. Cancelling drops every queued event;
// closing (when the element's context goes) drops them and refuses new ones.
//
//   queue.Enqueue(Event::CreateCancelableNonBubbling(type));   // dispatched later
//   queue.CancelAll();                                          // nothing queued arrives
//
// A member of its element, which traces the queued events through Trace. A delivery task that
// runs after its event was cancelled, or after the queue went away, does nothing. Main thread only.

#ifndef ENGINE_HTML_MEDIA_MEDIA_EVENT_QUEUE_H_
#define ENGINE_HTML_MEDIA_MEDIA_EVENT_QUEUE_H_

#include <stdint.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace runtime_base {
class GcTracer;
}  // namespace runtime_base

namespace engine {

class Event;
class MediaElement;

class MediaEventQueue {
 public:
  explicit MediaEventQueue(MediaElement* owner);
  ~MediaEventQueue();
  MediaEventQueue(const MediaEventQueue&) = delete;
  MediaEventQueue& operator=(const MediaEventQueue&) = delete;

  // Queues `event` for delivery at the owner; nothing once closed.
  void Enqueue(Event* event);
  void CancelAll();
  void Close();
  bool HasPendingEvents() const { return !state_->events.empty(); }
  bool closed() const { return state_->closed; }
  // The types of the queued events, in order (for tests and diagnostics).
  std::vector<std::string> PendingTypes() const;
  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  struct Queued {
    Event* event;
    uint64_t id;
  };
  struct State {
    MediaElement* owner = nullptr;
    std::deque<Queued> events;
    uint64_t next_id = 1;
    bool closed = false;
  };
  // Delivers the event `id` names when it is still the first one queued.
  static void DeliverOne(const std::weak_ptr<State>& weak, uint64_t id);

  std::shared_ptr<State> state_;
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_MEDIA_EVENT_QUEUE_H_
