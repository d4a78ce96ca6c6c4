#include "engine/dom/scheduling/animation_frame_queue.h"

#include <algorithm>

#include "engine/dom/events/event.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_hooks.h"
#include "engine/heap/gc_declared_member.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

void AnimationFrameQueue::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(document_);
  for (Event* event : events_) tracer->TraceMember(event);
  for (MediaQueryChangeListener* listener : media_query_listeners_) tracer->TraceMember(listener);
  for (const auto& [id, callback] : frame_callbacks_) tracer->TraceMember(callback);
}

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

void AnimationFrameQueue::QueueFrameCallbackRun(std::function<void()> run) {
  frame_callback_runs_.push_back(std::move(run));
  AskForFrame();
}

uint32_t AnimationFrameQueue::RegisterFrameCallback(FrameRequestCallback* callback) {
  // Ids wrap past the largest but never give 0, which callers keep for "none pending".
  if (++last_frame_callback_id_ == 0) last_frame_callback_id_ = 1;
  frame_callbacks_.push_back({last_frame_callback_id_, callback});
  AskForFrame();
  return last_frame_callback_id_;
}

void AnimationFrameQueue::CancelFrameCallback(uint32_t id) {
  auto found = std::find_if(frame_callbacks_.begin(), frame_callbacks_.end(),
                            [id](const auto& entry) { return entry.first == id; });
  if (found != frame_callbacks_.end()) frame_callbacks_.erase(found);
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
  // Rooted while they run: the queue no longer holds them, and a listener's script may collect.
  std::vector<GcRootHandle<Event>> rooted(taken.begin(), taken.end());
  for (const GcRootHandle<Event>& held : rooted) {
    Event* event = held.Get();
    EventTarget* target = event != nullptr ? event->target() : nullptr;
    if (target == nullptr) continue;
    event->SetTrusted();
    target->DispatchEventInternal(event);
  }
}

void AnimationFrameQueue::QueueMediaQueryListeners(
    const std::vector<MediaQueryChangeListener*>& listeners) {
  for (MediaQueryChangeListener* listener : listeners) {
    if (listener == nullptr) continue;
    if (std::find(media_query_listeners_.begin(), media_query_listeners_.end(), listener) !=
        media_query_listeners_.end()) {
      continue;
    }
    media_query_listeners_.push_back(listener);
  }
  AskForFrame();
}

void AnimationFrameQueue::NotifyMediaQueryListeners() {
  // Rooted while they run: a listener's script may allocate and so collect.
  std::vector<GcRootHandle<MediaQueryChangeListener>> listeners(media_query_listeners_.begin(),
                                                                media_query_listeners_.end());
  media_query_listeners_.clear();
  for (const GcRootHandle<MediaQueryChangeListener>& listener : listeners) {
    listener->NotifyMediaQueryChanged();
  }
}

void AnimationFrameQueue::RunQueuedTasks() {
  std::vector<std::function<void()>> tasks = std::move(tasks_);
  tasks_.clear();
  for (auto& task : tasks) task();
}

void AnimationFrameQueue::ExecuteFrameCallbacks() {
  // Callbacks requested while these run wait for the next frame. The engine's own run first,
  // rooted: the queue no longer holds them, and what they start may collect.
  std::vector<GcRootHandle<FrameRequestCallback>> callbacks;
  for (const auto& [id, callback] : frame_callbacks_) callbacks.emplace_back(callback);
  frame_callbacks_.clear();
  for (const GcRootHandle<FrameRequestCallback>& callback : callbacks) callback->HandleFrame();
  std::vector<std::function<void()>> runs = std::move(frame_callback_runs_);
  frame_callback_runs_.clear();
  for (auto& run : runs) run();
}

void AnimationFrameQueue::ServiceAnimationFrame() {
  if (suspension_count_ != 0 || !HasScheduledWork()) return;
  // Listeners first, so an event one of them queues (a change event, a resize) is dispatched in
  // this same frame.
  NotifyMediaQueryListeners();
  DispatchQueuedEvents(InternedString());
  RunQueuedTasks();
  ExecuteFrameCallbacks();
}

// A document suspends and resumes its frame queue with its tasks through this
// (engine/dom/nodes/document_hooks.h).
[[maybe_unused]] const bool kAnimationFrameDocumentHooksFilledIn = [] {
  SetDocumentHooks({.animation_frames_paused = [](Document& document, bool paused) {
    if (paused) {
      document.animation_frame_queue()->Suspend();
    } else {
      document.animation_frame_queue()->Resume();
    }
  }});
  return true;
}();

}  // namespace engine
