/*
 * Implements the state and services common to execution contexts: pausing, destruction, error
 * events, posted tasks and attached supplements. Pause and destruction are recorded in the context
 * and passed on through its lifecycle notifier, which outside code reaches through the installed
 * NotifierOf hook. Script errors go through ReportErrorEvent, which dispatches them at the
 * context's error target and hands those not canceled to ExceptionThrown. Errors reported during
 * such a dispatch wait in pending_error_events_, which TraceContext keeps alive.
 */
#include "engine/dom/nodes/execution_context.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/core/script_world.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_stand_ins.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// Counted when a context's referrer policy is set, and when it is set over a non-default one.
inline constexpr uint16_t kReferrerPolicySetFeature = 593;
inline constexpr uint16_t kReferrerPolicyChangedFeature = 243;

// The hook is handed a const context but must answer a mutable notifier, hence the cast.
LifecycleNotifier* NotifierOf(const ExecutionContext* context) {
  return &const_cast<ExecutionContext*>(context)->lifecycle_notifier();
}

}  // namespace

// Null text gives an empty URL; other text is parsed on its own, with no base URL applied.
runtime_base::ParsedUrl ExecutionContext::CompleteUrlForContext(const RefString& text) {
  if (text.IsNull()) return runtime_base::ParsedUrl();
  return runtime_base::ParsedUrl(RefStringToUtf8(text));
}

// The task is called with a null context, so it must bring along whatever it needs. On a thread
// without a current task runner it is dropped silently.
void ExecutionContext::PostTask(int32_t, const base::CodeLocation& location,
                                std::function<void(ExecutionContext*)> task, const RefString&) {
  // The notifier answers the thread's default runner when the context has none of its own, and
  // that one must exist.
  if (!base::HasCurrentTaskRunner()) return;
  base::RefPtr<base::TaskRunner> runner = lifecycle_notifier_.TaskRunner();
  (void)runner->PostTask(
      location, base::BindOnce([](std::function<void(ExecutionContext*)> run) { run(nullptr); },
                               std::move(task)));
}

// Setting the same value again still reaches the notifier but calls none of the hooks. The order
// is mirrored: TasksWerePaused runs before the notifier hears of a pause, while on resumption the
// notifier is told first.
void ExecutionContext::SetContextPaused(bool paused) {
  bool resumed = paused_ && !paused;
  bool became_paused = !paused_ && paused;
  paused_ = paused;
  if (became_paused) TasksWerePaused();
  // The binding layer's callbacks (listeners, callback functions) read the pause there, and the
  // context's observers (promises waiting to settle, the font set's events) follow it and hear
  // of the resumption.
  lifecycle_notifier_.SetPaused(paused);
  if (resumed) {
    TasksWereUnpaused();
    DomServices::Current().mutations->ExecutionContextResumed();
    ContextResumed();
  }
}

void ExecutionContext::SignalContextDestroyed() {
  // Set before the notification, so that an observer asking the context already finds it
  // destroyed.
  destroyed_ = true;
  lifecycle_notifier_.NotifyContextDestroyed();
}

void InstallExecutionContextLifecycleHooks() {
  // Static because the pointer to it is kept in use after this function returns.
  static const ContextLifecycleHooks hooks = {&NotifierOf};
  SetContextLifecycleHooks(&hooks);
}

// Kind 2 hides the details and kind 1 shows them; for other kinds CanRequest decides by the source
// URL. A data: URL shows them unless the kind is 2; OR-ing 0x20 folds ASCII case, so "DATA:"
// matches too.
bool ExecutionContext::MustHideScriptErrorDetails(const RefString& source_url,
                                                  int32_t access_kind) const {
  if (access_kind == 2) return true;
  // Scripts made from data carry no other origin's secrets.
  if (source_url.Length() >= 5 && (source_url[0] | 0x20) == 'd' && (source_url[1] | 0x20) == 'a' &&
      (source_url[2] | 0x20) == 't' && (source_url[3] | 0x20) == 'a' && source_url[4] == ':') {
    return false;
  }
  if (access_kind == 1 || CanRequest(source_url)) return false;
  return true;
}

// Answers whether a listener canceled the event; false without a target, so the caller then
// reports the error itself.
bool ExecutionContext::FireErrorEventAtTarget(ErrorEvent* event, int32_t access_kind) {
  EventTarget* target = ErrorEventTarget();
  if (target == nullptr) return false;
  if (MustHideScriptErrorDetails(event->position().file_name, access_kind)) {
    // The sanitised event carries no message or place of the error, only the world.
    event = MakeGarbageCollected<ErrorEvent>(PlainRefPointer<ScriptWorld>(event->world()));
    // Does not bubble but can be canceled, which the answer below depends on.
    event->InitEvent(InternedString("error").string(), false, true);
  }
  in_error_dispatch_ = true;
  target->DispatchTrustedEvent(event);
  in_error_dispatch_ = false;
  // After sanitising, this reads the replacement, the event the listeners saw. The caller's
  // pointer still names the original, so ExceptionThrown receives the full details.
  return (event->flags() & kEventCanceled) != 0;
}

void ExecutionContext::ReportErrorEvent(ErrorEvent* event, int32_t access_kind) {
  // An error thrown by an error listener arrives here again; queueing it instead of dispatching it
  // keeps a failing listener from triggering itself endlessly.
  if (in_error_dispatch_) {
    pending_error_events_.Append(event);
    return;
  }
  if (!FireErrorEventAtTarget(event, access_kind)) ExceptionThrown(event);
  if (pending_error_events_.size() == 0) return;
  uint32_t count = pending_error_events_.size();
  // Queued errors are only reported and never dispatched to listeners.
  for (uint32_t i = 0; i < count; ++i) ExceptionThrown(pending_error_events_[i]);
  pending_error_events_.Clear();
}

int32_t ExecutionContext::NextCircularId() {
  // Wraps from INT32_MAX to 1, avoiding signed overflow and never yielding 0 at the wrap.
  circular_id_ = circular_id_ == INT32_MAX ? 1 : circular_id_ + 1;
  return circular_id_;
}

void ExecutionContext::StoreReferrerPolicy(int32_t policy) {
  CountFeature(kReferrerPolicySetFeature);
  // Tests the old policy, so it must come before the assignment. Going from 1 to another value
  // counts only the first feature; the next call counts both, even for an equal policy.
  if (referrer_policy_ != 1) CountFeature(kReferrerPolicyChangedFeature);
  referrer_policy_ = policy;
}

// Supplements are found by the key's address, not its content, so a caller must pass the same
// pointer it provided with. An unknown key gives null.
ContextAttachment* ExecutionContext::Supplement(const void* key) const {
  auto* bucket =
      const_cast<decltype(supplements_)&>(supplements_).Find(reinterpret_cast<uintptr_t>(key));
  return bucket != nullptr ? bucket->value : nullptr;
}

// Null removes the entry, and does nothing if there is none.
void ExecutionContext::ProvideSupplement(const void* key, ContextAttachment* supplement) {
  uintptr_t address = reinterpret_cast<uintptr_t>(key);
  if (supplement == nullptr) {
    if (auto* bucket = supplements_.Find(address)) supplements_.Remove(bucket);
    return;
  }
  auto result = supplements_.Add(address, supplement);
  // Add may find a bucket already there for this key; assigning the value afterwards makes the new
  // supplement replace the old one.
  result.first->value = supplement;
}

void ExecutionContext::TraceContext(GcTracer* tracer) const {
  // Queued events may have no other holder, so a collection during an error dispatch could
  // otherwise free them before they are reported.
  for (uint32_t i = 0; i < pending_error_events_.size(); ++i) {
    tracer->TraceMember(pending_error_events_[i]);
  }
  TraceHashTableBacking(supplements_, tracer);
}

}  // namespace engine
