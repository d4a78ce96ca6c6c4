#include "engine/html/media/media_event_queue.h"

#include <utility>

#include "base/callback/bind.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/dom/events/event.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/media/media_element.h"

namespace engine {

MediaEventQueue::MediaEventQueue(MediaElement* owner) : state_(std::make_shared<State>()) {
  state_->owner = owner;
}

MediaEventQueue::~MediaEventQueue() { state_->events.clear(); }

void MediaEventQueue::Enqueue(Event* event) {
  if (state_->closed || event == nullptr) return;
  base::RefPtr<base::TaskRunner> runner = state_->owner->TaskRunnerForTimers();
  // Without a runner nothing could deliver the event; it is dropped rather than kept forever.
  if (runner == nullptr) return;
  const uint64_t id = state_->next_id++;
  state_->events.push_back({event, id});
  std::weak_ptr<State> weak = state_;
  (void)runner->PostTask(KILN_FROM_HERE,
                         base::BindOnce(&MediaEventQueue::DeliverOne, std::move(weak), id));
}

void MediaEventQueue::CancelAll() { state_->events.clear(); }

void MediaEventQueue::Close() {
  state_->closed = true;
  CancelAll();
}

std::vector<std::string> MediaEventQueue::PendingTypes() const {
  std::vector<std::string> types;
  for (const Queued& queued : state_->events) types.push_back(RefStringToUtf8(queued.event->type()));
  return types;
}

void MediaEventQueue::Trace(runtime_base::GcTracer* tracer) const {
  for (const Queued& queued : state_->events) tracer->TraceMember(queued.event);
}

void MediaEventQueue::DeliverOne(const std::weak_ptr<State>& weak, uint64_t id) {
  std::shared_ptr<State> state = weak.lock();
  // Tasks run in the order posted, so the first queued event is the one of the earliest task
  // still due; a task whose event was cancelled finds another id (or none) in front.
  if (state == nullptr || state->events.empty() || state->events.front().id != id) return;
  Event* event = state->events.front().event;
  state->events.pop_front();
  // Events queued for another target (a track list) go there; the rest go to the element.
  EventTarget* target = event->target();
  if (target != nullptr) {
    (void)target->DispatchTrustedEvent(event);
  } else {
    (void)state->owner->DispatchTrustedEvent(event);
  }
  // The event is delivered in a task of its own: the reactions its listeners queued run before
  // the next task.
  if (v8::Isolate* isolate = MainEngineInstance()) PerformMicrotaskCheckpoint(isolate);
}

}  // namespace engine
