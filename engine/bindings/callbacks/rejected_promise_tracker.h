// RejectedPromiseTracker: unhandled promise rejections of one thread. The engine's rejection hook
// queues every promise rejected without a handler; ProcessQueue examines the queue in a posted
// task, reporting each rejection still unhandled (an "unhandledrejection" event at the execution
// context's error event target and, unless a listener cancelled it, a console error through the
// attached debugger). A handler added before the examination forgets the rejection; one added
// after the report revokes it (a "rejectionhandled" event; the debugger withdraws its entry).
//
//   isolate->SetPromiseRejectCallback(&engine::OnMainThreadPromiseReject);
//   ...after the task's rejections are queued (a microtask checkpoint):
//   engine::RejectedPromiseTracker::ForProcess()->ProcessQueue();
//
// The engine's messages 0 (rejected with no handler) and 1 (handler added after the rejection)
// are handled; resolving or rejecting a promise that is already settled (messages 2 and 3) is no
// unhandled rejection and is ignored. Records keep a count of their ScriptContextState and are
// dropped once its context or per-context data is gone, or the engine collected the promise. At
// most 1000 reported records stay revocable; past that the oldest 100 are dropped at once.
// The document layer installs RejectionEventHooks at start-up (events and the hiding rule);
// without them there is no error event target and nothing is hidden. A tracker, its records and
// its posted tasks belong to one thread, the engine instance's; trackers are plainly counted.

#ifndef ENGINE_BINDINGS_CALLBACKS_REJECTED_PROMISE_TRACKER_H_
#define ENGINE_BINDINGS_CALLBACKS_REJECTED_PROMISE_TRACKER_H_

#include <stdint.h>
#include <v8.h>

#include <deque>
#include <memory>
#include <vector>

#include "engine/bindings/contexts/script_source_location.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/heap/ref_string.h"

namespace engine {

class ExecutionContext;
class RejectedPromiseTracker;

// Answers of RejectionEventHooks::dispatch.
inline constexpr int32_t kRejectionEventNoTarget = 0;
inline constexpr int32_t kRejectionEventNotCancelled = 1;
inline constexpr int32_t kRejectionEventCancelled = 2;

// Access statuses of the script a rejection came from.
inline constexpr int32_t kScriptAccessChecked = 0;  // hidden when the owner says so
inline constexpr int32_t kScriptAccessShared = 1;   // never hidden
inline constexpr int32_t kScriptAccessOpaque = 2;   // always hidden

struct RejectionEventHooks {
  // Makes a trusted promise rejection event of `type` with the promise and reason and dispatches
  // it at `owner`'s error event target (in `state`'s context, which is entered).
  int32_t (*dispatch)(ExecutionContext* owner, ScriptContextState* state, const char* type,
                      v8::Local<v8::Promise> promise, v8::Local<v8::Value> reason,
                      bool cancelable) = nullptr;
  // Whether errors of the script at `resource_name` with `access_status` must be hidden from
  // `owner`'s script.
  bool (*should_hide_details)(ExecutionContext* owner, const RefString& resource_name,
                              int32_t access_status) = nullptr;
  // The tracker of a worker's execution context (null: none).
  RejectedPromiseTracker* (*tracker_of)(ExecutionContext* owner) = nullptr;
};

// Installs the hooks (null restores the empty answers).
void SetRejectionEventHooks(const RejectionEventHooks* hooks);

class RejectedPromiseTracker {
 public:
  static PlainRefPointer<RejectedPromiseTracker> Create();
  // The main thread's tracker, made on first use and never destroyed.
  static RejectedPromiseTracker* ForProcess();

  ~RejectedPromiseTracker();
  RejectedPromiseTracker(const RejectedPromiseTracker&) = delete;
  RejectedPromiseTracker& operator=(const RejectedPromiseTracker&) = delete;

  // Queues a rejection without a handler.
  void RejectedWithoutHandler(ScriptContextState* state, v8::Local<v8::Promise> promise,
                              v8::Local<v8::Value> reason, const RefString& message,
                              std::unique_ptr<ScriptSourceLocation> location,
                              int32_t access_status);
  // Forgets the queued rejection of `promise`, or posts the revocation of its report.
  void HandlerAdded(v8::Local<v8::Promise> promise);
  // Posts the examination of the queued rejections (nothing when none is queued).
  void ProcessQueue();
  // Examines the queued rejections now, in the calling task (a worker's scope going away can
  // wait for no later task).
  void ProcessQueueAtOnce();

  // Drops every queued and reported record (before the engine instance goes).
  void Clear();

  size_t queued_count() const { return queue_.size(); }
  size_t reported_count() const { return reported_.size(); }

  void AddRef() { ++count_; }
  void Release() {
    if (--count_ == 0) delete this;
  }

  class Record;

 private:
  RejectedPromiseTracker() = default;
  void ProcessQueueNow(std::deque<std::unique_ptr<Record>> queue);

  int32_t count_ = 1;
  std::deque<std::unique_ptr<Record>> queue_;
  std::vector<std::unique_ptr<Record>> reported_;
};

// Turns one engine message into a tracker operation (see above).
void HandlePromiseRejectMessage(v8::PromiseRejectMessage& message, RejectedPromiseTracker* tracker,
                                ScriptContextState* state);
// The engine's rejection hooks: the main thread's (only for contexts of a window whose frame has
// its client) and that of other threads (the owner's own tracker).
void OnMainThreadPromiseReject(v8::PromiseRejectMessage message);
void OnWorkerPromiseReject(v8::PromiseRejectMessage message);

}  // namespace engine

#endif  // ENGINE_BINDINGS_CALLBACKS_REJECTED_PROMISE_TRACKER_H_
