#include "engine/dom/scheduling/animation_frame_queue.h"

#include "engine/dom/events/event.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_declared_member.h"

namespace engine {

void AnimationFrameQueue::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(document_);
  for (Event* event : events_) tracer->TraceMember(event);
}

KILN_DEFINE_DECLARED_MEMBER_TRACE(AnimationFrameQueue)

void AnimationFrameQueue::Resume() {
  if (suspension_count_ == 0) return;
  if (--suspension_count_ == 0 && HasScheduledWork()) AskForFrame();
}

void AnimationFrameQueue::AskForFrame() {
  if (suspension_count_ == 0 && document_ != nullptr) document_->ScheduleFrameUpdate();
}

void AnimationFrameQueue::QueueFrameTask(std::function<void()> task) {
  tasks_.push_back(std::move(task));
  AskForFrame();
}

void AnimationFrameQueue::EnqueueEvent(Event* event) {
  events_.push_back(event);
  AskForFrame();
}

void AnimationFrameQueue::QueueEventOncePerFrame(Event* event) {
  if (!per_frame_.insert({event->target(), event->interned_type().record()}).second) return;
  EnqueueEvent(event);
}

void AnimationFrameQueue::DispatchQueuedEvents(const InternedString& filter) {
  std::vector<Event*> taken;
  if (filter.string().IsEmpty()) {
    taken = std::move(events_);
    events_.clear();
    per_frame_.clear();
  } else {
    std::vector<Event*> kept;
    for (Event* event : events_) {
      if (event != nullptr && event->interned_type() == filter) {
        per_frame_.erase({event->target(), event->interned_type().record()});
        taken.push_back(event);
      } else {
        kept.push_back(event);
      }
    }
    events_ = std::move(kept);
  }
  for (Event* event : taken) {
    EventTarget* target = event != nullptr ? event->target() : nullptr;
    if (target == nullptr) continue;
    event->SetTrusted();
    target->DispatchEventInternal(event);
  }
}

void AnimationFrameQueue::RunQueuedTasks() {
  std::vector<std::function<void()>> tasks = std::move(tasks_);
  tasks_.clear();
  for (auto& task : tasks) task();
}

void AnimationFrameQueue::ServiceAnimationFrame() {
  if (suspension_count_ != 0 || !HasScheduledWork()) return;
  DispatchQueuedEvents(InternedString());
  RunQueuedTasks();
}

}  // namespace engine
