/*
 * Turns the engine's promise messages into records and moves them through two lists.
 * HandlePromiseRejectMessage gathers reason, text, source location and access status, and the
 * tracker appends a Record to queue_. ProcessQueue moves the whole queue into a posted task, where
 * ProcessQueueNow skips records that are dead or handled by then, reports the rest and parks them
 * in reported_ with weak handles. HandlerAdded searches queue_ first, then reported_; a match in
 * reported_ leaves that list for a task that runs Revoke. Records are owned by unique_ptr
 * throughout, so a record sits in one place at a time.
 */
#include "engine/bindings/callbacks/rejected_promise_tracker.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/callbacks/script_error_reporting.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/bindings/core/wrappable_object.h"

namespace engine {

namespace {

// Not owned: the installed object must outlive its installation. Readers test both this pointer
// and the hook they need for null.
const RejectionEventHooks* g_hooks = nullptr;

// Dropping a batch instead of one record spares shifting the whole vector on every further report
// once the limit is reached.
constexpr size_t kMaxReportedRecords = 1000;
constexpr size_t kReportedRecordsDroppedAtOnce = 100;

constexpr char kUnhandledRejectionType[] = "unhandledrejection";
constexpr char kRejectionHandledType[] = "rejectionhandled";

// Note: asked from posted tasks too, where no handle scope is open.
bool HasContextAndData(ScriptContextState* state) {
  if (state == nullptr) return false;
  v8::HandleScope scope(state->isolate());
  return !state->GetContext().IsEmpty() && state->per_context_data() != nullptr;
}

}  // namespace

void SetRejectionEventHooks(const RejectionEventHooks* hooks) { g_hooks = hooks; }

// One rejection, from its queueing to its report and revocation.
class RejectedPromiseTracker::Record {
 public:
  // Members are initialised in declaration order, so resource_name_ reads location->url() before
  // location_ takes the pointer. Declaring location_ ahead of resource_name_ would read a
  // moved-from, null pointer. A null location gives a default-constructed name.
  Record(ScriptContextState* state, v8::Local<v8::Promise> promise, v8::Local<v8::Value> reason,
         const RefString& message, std::unique_ptr<ScriptSourceLocation> location,
         int32_t access_status)
      : state_(state),
        promise_(state->isolate(), promise),
        reason_(state->isolate(), reason),
        message_(message),
        resource_name_(location != nullptr ? location->url() : RefString()),
        location_(std::move(location)),
        access_status_(access_status) {}

  bool collected() const { return collected_; }
  bool HasValidContext() const { return HasContextAndData(state_.get()); }
  // Still worth looking at: neither collected nor in a dead context.
  bool IsLive() const { return !collected_ && HasValidContext(); }
  bool HoldsPromise(v8::Local<v8::Promise> promise) const { return promise_ == promise; }

  // Whether the promise has a handler by now, asked in the record's context.
  bool HasHandler() {
    v8::Isolate* isolate = state_->isolate();
    v8::HandleScope scope(isolate);
    v8::Context::Scope enter(state_->GetContext());
    return promise_.Get(isolate)->HasHandler();
  }

  void Report();
  void Revoke();

  // After the report the record must not keep the promise or the reason alive.
  void MakeWeak() {
    // The callbacks get this raw pointer, so the record must keep its address. It does, because
    // the lists move the unique_ptr and not the Record. Destroying the record resets both globals,
    // and with them the pending callbacks.
    promise_.SetWeak(this, &OnPromiseCollected, v8::WeakCallbackType::kParameter);
    reason_.SetWeak(this, &OnReasonCollected, v8::WeakCallbackType::kParameter);
  }
  // Called before a revocation is posted: with weak handles the promise could be collected before
  // the task runs, and the event would have nothing to carry.
  void MakeStrong() {
    promise_.ClearWeak();
    reason_.ClearWeak();
  }

 private:
  // V8 requires a weak callback to reset its handle. Beyond that it just sets the flag; the record
  // stays in reported_ until the next ProcessQueueNow purges it through IsLive.
  static void OnPromiseCollected(const v8::WeakCallbackInfo<Record>& info) {
    info.GetParameter()->collected_ = true;
    info.GetParameter()->promise_.Reset();
  }
  static void OnReasonCollected(const v8::WeakCallbackInfo<Record>& info) {
    info.GetParameter()->reason_.Reset();
  }

  // The opaque and shared statuses are settled before the hook is asked, so the hook decides for
  // the remaining status alone. With status kScriptAccessChecked and no hook installed the answer
  // is false, and the event is dispatched.
  bool DetailsHidden(ExecutionContext* owner) const {
    if (access_status_ == kScriptAccessOpaque) return true;
    if (access_status_ == kScriptAccessShared) return false;
    return g_hooks != nullptr && g_hooks->should_hide_details != nullptr &&
           g_hooks->should_hide_details(owner, resource_name_, access_status_);
  }

  int32_t Dispatch(ExecutionContext* owner, const char* type, v8::Local<v8::Promise> promise,
                   v8::Local<v8::Value> reason, bool cancelable) {
    // "No target" differs from "cancelled", so Report still goes on to the debugger when no
    // dispatch hook exists.
    if (g_hooks == nullptr || g_hooks->dispatch == nullptr) return kRejectionEventNoTarget;
    return g_hooks->dispatch(owner, state_.get(), type, promise, reason, cancelable);
  }

  // Note: the count keeps the state itself alive; whether its context still lives is tested
  // before every use.
  PlainRefPointer<ScriptContextState> state_;
  v8::Global<v8::Promise> promise_;
  v8::Global<v8::Value> reason_;
  RefString message_;
  // Kept apart from location_ because Revoke asks DetailsHidden again, after Report has given the
  // location away or dropped it.
  RefString resource_name_;
  std::unique_ptr<ScriptSourceLocation> location_;
  int32_t access_status_;
  // 0 means that no debugger entry exists; Revoke then withdraws nothing.
  uint32_t debugger_id_ = 0;
  bool collected_ = false;
  // Remembered from Report to Revoke: a listener that cancelled the event also suppresses the
  // later withdrawal.
  bool report_to_console_ = true;
};

void RejectedPromiseTracker::Record::Report() {
  v8::Isolate* isolate = state_->isolate();
  // Returning early leaves debugger_id_ at 0. ProcessQueueNow still moves such a record to
  // reported_.
  if (!HasValidContext() || isolate->IsExecutionTerminating()) return;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = state_->GetContext();
  ExecutionContext* owner = ResolveScriptContextOwner(context);
  if (owner == nullptr) return;
  v8::Context::Scope enter(context);
  v8::Local<v8::Promise> promise = promise_.Get(isolate);
  v8::Local<v8::Value> reason = reason_.Get(isolate);
  if (!promise.IsEmpty() && promise->IsPromise()) {
    if (!DetailsHidden(owner)) {
      int32_t dispatched = Dispatch(owner, kUnhandledRejectionType, promise, reason, true);
      // Hidden details skip this block and leave the flag true, so a rejection kept from script
      // still reaches the debugger.
      report_to_console_ = dispatched != kRejectionEventCancelled;
    }
    EngineDebuggerLink* link = EngineDebuggerLink::From(isolate);
    if (report_to_console_ && link != nullptr) {
      debugger_id_ = link->PromiseRejected(context, message_, reason, std::move(location_));
    }
  }
  // The location is needed for one report only. This frees it when the event was cancelled or no
  // debugger took it.
  location_.reset();
}

void RejectedPromiseTracker::Record::Revoke() {
  // Asked anew because the context can die between the posting of the revocation and its run.
  if (!HasValidContext()) return;
  v8::Isolate* isolate = state_->isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = state_->GetContext();
  ExecutionContext* owner = ResolveScriptContextOwner(context);
  if (owner == nullptr) return;
  v8::Context::Scope enter(context);
  v8::Local<v8::Promise> promise = promise_.Get(isolate);
  v8::Local<v8::Value> reason = reason_.Get(isolate);
  // The event does not depend on report_to_console_: after a cancelled "unhandledrejection" the
  // page still gets "rejectionhandled", while the debugger call below is skipped.
  if (!promise.IsEmpty() && promise->IsPromise() && !DetailsHidden(owner)) {
    Dispatch(owner, kRejectionHandledType, promise, reason, false);
  }
  EngineDebuggerLink* link = EngineDebuggerLink::From(isolate);
  if (report_to_console_ && debugger_id_ != 0 && link != nullptr) {
    link->PromiseRejectionRevoked(context, debugger_id_);
  }
}

PlainRefPointer<RejectedPromiseTracker> RejectedPromiseTracker::Create() {
  // count_ starts at 1 and Adopt takes over that first count, so no AddRef belongs here.
  return PlainRefPointer<RejectedPromiseTracker>::Adopt(new RejectedPromiseTracker());
}

RejectedPromiseTracker* RejectedPromiseTracker::ForProcess() {
  // The initial count is never released. References taken by posted tasks move the count from 1 to
  // 2 and back, so it never reaches 0.
  static RejectedPromiseTracker* const tracker = new RejectedPromiseTracker();
  return tracker;
}

// Defined here because destroying the lists needs the complete Record, which the header only
// declares.
RejectedPromiseTracker::~RejectedPromiseTracker() = default;

void RejectedPromiseTracker::RejectedWithoutHandler(ScriptContextState* state,
                                                    v8::Local<v8::Promise> promise,
                                                    v8::Local<v8::Value> reason,
                                                    const RefString& message,
                                                    std::unique_ptr<ScriptSourceLocation> location,
                                                    int32_t access_status) {
  queue_.push_back(std::make_unique<Record>(state, promise, reason, message, std::move(location),
                                            access_status));
}

void RejectedPromiseTracker::HandlerAdded(v8::Local<v8::Promise> promise) {
  // A rejection still queued is simply forgotten.
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    // IsLive comes first, so a collected record or one of a dead context is passed over and left
    // for the purge.
    if ((*it)->IsLive() && (*it)->HoldsPromise(promise)) {
      queue_.erase(it);
      return;
    }
  }
  // A reported one is revoked in a task of its own.
  for (auto it = reported_.begin(); it != reported_.end(); ++it) {
    if (!(*it)->IsLive() || !(*it)->HoldsPromise(promise)) continue;
    std::unique_ptr<Record> record = std::move(*it);
    // The record leaves the list before the task is posted, so it cannot be revoked twice.
    reported_.erase(it);
    record->MakeStrong();
    base::GetCurrentTaskRunner()->PostTask(
        KILN_FROM_HERE,
        base::BindOnce([](PlainRefPointer<RejectedPromiseTracker>,
                          std::unique_ptr<Record> revoked) { revoked->Revoke(); },
                       PlainRefPointer<RejectedPromiseTracker>(this), std::move(record)));
    return;
  }
}

void RejectedPromiseTracker::Clear() {
  queue_.clear();
  reported_.clear();
}

void RejectedPromiseTracker::ProcessQueue() {
  if (queue_.empty()) return;
  // The task gets exactly the rejections queued so far; later ones go into a fresh queue_. The
  // clear() below is needed because a moved-from deque is valid but has unspecified contents.
  std::deque<std::unique_ptr<Record>> queue = std::move(queue_);
  queue_.clear();
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE, base::BindOnce(
                          [](PlainRefPointer<RejectedPromiseTracker> tracker,
                             std::deque<std::unique_ptr<Record>> taken) {
                            tracker->ProcessQueueNow(std::move(taken));
                          },
                          PlainRefPointer<RejectedPromiseTracker>(this), std::move(queue)));
}

void RejectedPromiseTracker::ProcessQueueAtOnce() {
  if (queue_.empty()) return;
  std::deque<std::unique_ptr<Record>> queue = std::move(queue_);
  queue_.clear();
  // Same steps as the posted form, but on the caller's stack, so events are dispatched before this
  // returns.
  ProcessQueueNow(std::move(queue));
}

void RejectedPromiseTracker::ProcessQueueNow(std::deque<std::unique_ptr<Record>> queue) {
  // The one place where collected and dead records leave reported_ early, which keeps them from
  // using up the limit.
  std::erase_if(reported_, [](const std::unique_ptr<Record>& record) { return !record->IsLive(); });
  while (!queue.empty()) {
    std::unique_ptr<Record> record = std::move(queue.front());
    queue.pop_front();
    // A handler added after ProcessQueue took the queue finds its record in neither list, so
    // HandlerAdded does nothing and the promise itself must be asked here. IsLive has to come
    // first, since HasHandler enters the record's context.
    if (!record->IsLive() || record->HasHandler()) continue;
    record->Report();
    // Weak only after Report, which needs both values. From here on the page alone decides how
    // long they live.
    record->MakeWeak();
    reported_.push_back(std::move(record));
    // Tested after each push, so the list never ends a round above 1000: the 1001st record
    // triggers the drop and 901 remain. New records go to the back, so the front holds the oldest.
    // A handler added to a dropped one causes no revocation.
    if (reported_.size() > kMaxReportedRecords) {
      reported_.erase(reported_.begin(), reported_.begin() + kReportedRecordsDroppedAtOnce);
    }
  }
}

void HandlePromiseRejectMessage(v8::PromiseRejectMessage& message, RejectedPromiseTracker* tracker,
                                ScriptContextState* state) {
  switch (message.GetEvent()) {
    // Handled before any message or location is built, because the promise alone identifies the
    // record.
    case v8::kPromiseHandlerAddedAfterReject:
      tracker->HandlerAdded(message.GetPromise());
      return;
    case v8::kPromiseRejectWithNoHandler:
      break;
    case v8::kPromiseRejectAfterResolved:
    case v8::kPromiseResolveAfterResolved:
      // Settling a settled promise leaves no rejection behind.
      return;
  }

  v8::Isolate* isolate = state->isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Value> reason = message.GetValue();
  // An empty handle must not be dereferenced, and the calls below do so.
  if (reason.IsEmpty()) reason = v8::Undefined(isolate);
  // A DOM exception's companion error carries the stack and the script origin.
  v8::Local<v8::Value> source = reason;
  if (reason->IsObject() && IsWrapperObject(isolate, reason)) {
    v8::Local<v8::Value> companion;
    if (reason.As<v8::Object>()
            ->GetPrivate(state->GetContext(),
                         EngineInstanceData::From(isolate)->ErrorCompanionKey())
            .ToLocal(&companion) &&
        companion->IsObject()) {
      // The companion serves to build the engine message; the record, and so the event, keeps the
      // original exception as its reason.
      source = companion;
    }
  }

  RefString text = ExtractMessageForConsole(isolate, reason);
  v8::Local<v8::Message> engine_message = v8::Exception::CreateMessage(isolate, source);
  if (text.Length() == 0) {
    // Note: values that are not DOM exceptions take the engine's own text ("Uncaught ...").
    text = ScriptStringToNativeString(isolate, engine_message->Get(), kCopyString);
  }
  // The shared flag is tested first and wins if a message carries both.
  int32_t access_status = engine_message->IsSharedCrossOrigin() ? kScriptAccessShared
                          : engine_message->IsOpaque()          ? kScriptAccessOpaque
                                                                : kScriptAccessChecked;
  ExecutionContext* owner = ResolveScriptContextOwner(state->GetContext());
  std::unique_ptr<ScriptSourceLocation> location = CaptureSourceLocation(owner);
  // A reaction's rejection comes once its script has returned, with no script on the stack: the
  // reason's own message tells where it was made, and so which script's details it shows.
  if (location->stack_trace() == nullptr || location->stack_trace()->IsEmpty()) {
    location = ScriptSourceLocation::FromMessage(isolate, engine_message, owner);
  }
  tracker->RejectedWithoutHandler(state, message.GetPromise(), reason, text, std::move(location),
                                  access_status);
}

void OnMainThreadPromiseReject(v8::PromiseRejectMessage message) {
  v8::Local<v8::Promise> promise = message.GetPromise();
  v8::Isolate* isolate = promise->GetIsolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context;
  // The promise's creation context decides who gets the report, whichever context is running now.
  if (!promise->GetCreationContext().ToLocal(&context)) return;
  if (FrameOfContext(context) == nullptr) return;
  ScriptContextState* state = ScriptContextState::FromContext(context);
  if (!HasContextAndData(state)) return;
  HandlePromiseRejectMessage(message, RejectedPromiseTracker::ForProcess(), state);
}

void OnWorkerPromiseReject(v8::PromiseRejectMessage message) {
  v8::Local<v8::Promise> promise = message.GetPromise();
  v8::Isolate* isolate = promise->GetIsolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context;
  if (!promise->GetCreationContext().ToLocal(&context)) return;
  ScriptContextState* state = ScriptContextState::FromContext(context);
  // Also covers the null state, so the handler below gets a usable one.
  if (!HasContextAndData(state)) return;
  v8::Context::Scope enter(context);
  ExecutionContext* owner = ResolveScriptContextOwner(context);
  // Without a tracker_of hook a worker's rejections are dropped here, whereas the main thread
  // queues its own even with no hooks installed.
  if (owner == nullptr || g_hooks == nullptr || g_hooks->tracker_of == nullptr) return;
  RejectedPromiseTracker* tracker = g_hooks->tracker_of(owner);
  if (tracker != nullptr) HandlePromiseRejectMessage(message, tracker, state);
}

}  // namespace engine
