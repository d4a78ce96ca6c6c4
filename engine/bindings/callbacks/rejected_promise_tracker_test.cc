/*
 * Runs real script in a window-like context and checks what the tracker sends to its two outlets,
 * the event hook and the debugger link. The fixture installs hooks that record into g_world and a
 * RecordingDebugger that keeps texts and ids. A test typically rejects promises through Run, calls
 * EndTask to examine the queue and run the posted tasks, then compares the recordings. The
 * process-wide tracker is shared by all tests, so TearDown empties it.
 */
#include "engine/bindings/callbacks/rejected_promise_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tasks/task_loop.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

// The document stand-in: only its address passes through the bindings.
struct RejectionDocument {
  int unused = 0;
};
RejectionDocument g_rejection_document;
// Only the address matters: it makes the frame lookup answer something other than null, which
// OnMainThreadPromiseReject requires.
const int g_frame = 0;

struct DispatchedEvent {
  std::string type;
  std::string reason;
};

// What the test's event target and hiding rule answer, and what they saw.
struct EventWorld {
  // Global because the hooks are plain function pointers: their lambdas can capture nothing, so
  // they cannot reach the fixture.
  std::vector<DispatchedEvent> events;
  bool cancel = false;
  bool hide = false;
} g_world;

std::string ValueText(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  // Utf8Value holds null when the conversion to a string fails, and a std::string must not be
  // built from null.
  return *text ? *text : "";
}

class RecordingDebugger final : public EngineDebuggerLink {
 public:
  using EngineDebuggerLink::EngineDebuggerLink;
  uint32_t PromiseRejected(v8::Local<v8::Context>, const RefString& message, v8::Local<v8::Value>,
                           std::unique_ptr<ScriptSourceLocation>) override {
    std::string text;
    // Narrows each character to a char, which is enough for the ASCII texts used here.
    for (uint32_t i = 0; i < message.Length(); ++i) text.push_back(static_cast<char>(message[i]));
    reported.push_back(text);
    // Ids count from 1, so none is 0, the value the tracker reads as "nothing reported".
    return static_cast<uint32_t>(reported.size());
  }
  void PromiseRejectionRevoked(v8::Local<v8::Context>, uint32_t id) override {
    revoked.push_back(id);
  }
  std::vector<std::string> reported;
  std::vector<uint32_t> revoked;
};

class RejectedPromiseTrackerTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // The recordings are global and would otherwise carry over from the test before.
    g_world = EventWorld();
    window_hooks_.window_record = &TestWrappable::kWrapperTypeRecord;
    window_hooks_.frame_of_window = [](WrappableObject*) -> const void* { return &g_frame; };
    SetWindowProxyHooks(&window_hooks_);
    owner_hooks_.window_owner = [](WrappableObject*) {
      return reinterpret_cast<ExecutionContext*>(&g_rejection_document);
    };
    SetScriptContextOwnerHooks(&owner_hooks_);
    event_hooks_.dispatch = [](ExecutionContext*, ScriptContextState*, const char* type,
                               v8::Local<v8::Promise>, v8::Local<v8::Value> reason,
                               bool cancelable) {
      g_world.events.push_back({type, ValueText(v8::Isolate::GetCurrent(), reason)});
      // Honours the cancelable argument: "rejectionhandled" is dispatched with false, so it
      // answers "not cancelled" even while g_world.cancel is set.
      return cancelable && g_world.cancel ? kRejectionEventCancelled : kRejectionEventNotCancelled;
    };
    event_hooks_.should_hide_details = [](ExecutionContext*, const RefString&, int32_t) {
      return g_world.hide;
    };
    SetRejectionEventHooks(&event_hooks_);
    debugger_.emplace(isolate());
    EngineDebuggerLink::Install(isolate(), &*debugger_);
    isolate()->SetPromiseRejectCallback(&OnMainThreadPromiseReject);

    window_ = MakeGarbageCollected<TestWrappable>();
    window_context_.Reset(isolate(), NewContext(&MainScriptWorld()));
    in_window_.emplace(window_context_.Get(isolate()));
    SetGlobal("native", WrapNative(window_.Get(), {}, isolate()));
    // Puts the wrapped window on the global's prototype chain; it is of the type that
    // window_hooks_.window_record names.
    Run("Object.setPrototypeOf(globalThis, native)");
  }
  void TearDown() override {
    // The records go before the engine instance they hold handles of.
    tracker()->Clear();
    // The scope leaves the context before the handle to that context is reset.
    in_window_.reset();
    window_context_.Reset();
    isolate()->SetPromiseRejectCallback(nullptr);
    EngineDebuggerLink::Install(isolate(), nullptr);
    // The hook structs are members of the fixture, so the global pointers to them are cleared
    // before they are destroyed.
    SetRejectionEventHooks(nullptr);
    SetScriptContextOwnerHooks(nullptr);
    SetWindowProxyHooks(nullptr);
    BindingTest::TearDown();
  }

  RejectedPromiseTracker* tracker() { return RejectedPromiseTracker::ForProcess(); }

  // Ends the task: the queue is examined and every posted task runs.
  void EndTask() {
    // Microtasks come first, since they can still add handlers or reject more promises.
    // ProcessQueue merely posts, so the loop is what runs the examination, along with any
    // revocation HandlerAdded has posted.
    isolate()->PerformMicrotaskCheckpoint();
    tracker()->ProcessQueue();
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }

  std::vector<std::string> EventTypes() const {
    std::vector<std::string> types;
    for (const DispatchedEvent& event : g_world.events) types.push_back(event.type);
    return types;
  }

  WindowProxyHooks window_hooks_;
  ScriptContextOwnerHooks owner_hooks_;
  RejectionEventHooks event_hooks_;
  std::optional<RecordingDebugger> debugger_;
  GcRootHandle<TestWrappable> window_;
  v8::Global<v8::Context> window_context_;
  std::optional<v8::Context::Scope> in_window_;
};

TEST_F(RejectedPromiseTrackerTest, ARejectionHandledInTheSameTaskIsNeverReported) {
  Run("globalThis.p = Promise.reject(1); p.catch(() => {});");
  // Zero before the task ends: the rejection was queued, then catch() made the engine send its
  // handler-added message, which erased the record at once.
  EXPECT_EQ(tracker()->queued_count(), 0u);
  EndTask();
  EXPECT_TRUE(g_world.events.empty());
  EXPECT_TRUE(debugger_->reported.empty());
}

TEST_F(RejectedPromiseTrackerTest, AnUnhandledRejectionIsReportedThenRevokedByALateHandler) {
  Run("globalThis.p = Promise.reject(new TypeError('lost'));");
  EndTask();
  ASSERT_EQ(EventTypes(), std::vector<std::string>{"unhandledrejection"});
  EXPECT_EQ(g_world.events[0].reason, "TypeError: lost");
  ASSERT_EQ(debugger_->reported.size(), 1u);
  // Looks for a part of the text because the engine may put its own words in front.
  EXPECT_NE(debugger_->reported[0].find("TypeError: lost"), std::string::npos);

  Run("p.catch(() => {});");
  EndTask();
  EXPECT_EQ(EventTypes(), (std::vector<std::string>{"unhandledrejection", "rejectionhandled"}));
  // The first report got id 1, and the revocation must name that same id.
  EXPECT_EQ(debugger_->revoked, std::vector<uint32_t>{1});
}

TEST_F(RejectedPromiseTrackerTest, ACancelledEventSuppressesTheConsoleReportAndItsRevocation) {
  g_world.cancel = true;
  Run("globalThis.p = Promise.reject(2);");
  EndTask();
  EXPECT_EQ(EventTypes(), std::vector<std::string>{"unhandledrejection"});
  EXPECT_TRUE(debugger_->reported.empty());
  Run("p.catch(() => {});");
  EndTask();
  EXPECT_EQ(EventTypes(), (std::vector<std::string>{"unhandledrejection", "rejectionhandled"}));
  // PromiseRejected was never called, so the record has no id to withdraw, although the page did
  // get its second event.
  EXPECT_TRUE(debugger_->revoked.empty());
}

TEST_F(RejectedPromiseTrackerTest, HiddenDetailsReachTheDebuggerOnly) {
  g_world.hide = true;
  Run("Promise.reject(3);");
  EndTask();
  EXPECT_TRUE(g_world.events.empty());
  EXPECT_EQ(debugger_->reported.size(), 1u);
}

TEST_F(RejectedPromiseTrackerTest, SettlingASettledPromiseIsNoRejection) {
  // Script that resolves or rejects a promise twice: the engine's messages 2 and 3.
  Run("new Promise((resolve, reject) => { resolve(1); reject(2); resolve(3); });");
  EXPECT_EQ(tracker()->queued_count(), 0u);
  // The same messages handed over directly.
  v8::Local<v8::Promise> promise = Run("Promise.resolve(4)").As<v8::Promise>();
  // The handler returns for these two events before it touches the state, but its signature wants
  // one.
  ScriptContextState* window_state =
      ScriptContextState::FromContext(window_context_.Get(isolate()));
  for (v8::PromiseRejectEvent event :
       {v8::kPromiseRejectAfterResolved, v8::kPromiseResolveAfterResolved}) {
    v8::PromiseRejectMessage message(promise, event, v8::Number::New(isolate(), 5));
    HandlePromiseRejectMessage(message, tracker(), window_state);
  }
  EXPECT_EQ(tracker()->queued_count(), 0u);
  EndTask();
  EXPECT_TRUE(g_world.events.empty());
  EXPECT_TRUE(debugger_->reported.empty());
}

TEST_F(RejectedPromiseTrackerTest, PastAThousandReportsTheOldestHundredAreDropped) {
  // The array keeps the promises reachable, so a collection cannot remove records and disturb the
  // counts below.
  Run("globalThis.all = []; for (let i = 0; i < 1001; ++i) all.push(Promise.reject(i));");
  EndTask();
  EXPECT_EQ(debugger_->reported.size(), 1001u);
  // The 1001st push exceeds the limit of 1000, so 100 records go and 901 stay: those of promises
  // 100 to 1000. The debugger saw all 1001, since each is reported before it is stored.
  EXPECT_EQ(tracker()->reported_count(), 901u);
  g_world.events.clear();
  // The oldest is no longer revocable; the last one is.
  Run("all[0].catch(() => {}); all[1000].catch(() => {});");
  EndTask();
  // HandlerAdded finds no record for promise 0 and posts nothing, so the single event belongs to
  // promise 1000.
  ASSERT_EQ(g_world.events.size(), 1u);
  EXPECT_EQ(g_world.events[0].type, "rejectionhandled");
  EXPECT_EQ(g_world.events[0].reason, "1000");
}

TEST_F(RejectedPromiseTrackerTest, ARecordOfADeadContextIsDroppedSafely) {
  Run("Promise.reject(6);");
  // Shows that the rejection did enter the queue, so the empty recordings below come from the
  // examination and not from a rejection that was never noted.
  EXPECT_EQ(tracker()->queued_count(), 1u);
  // The context's state loses its per-context data before the queue is examined.
  ScriptContextState::FromContext(window_context_.Get(isolate()))->DisposePerContextData();
  EndTask();
  EXPECT_TRUE(g_world.events.empty());
  EXPECT_TRUE(debugger_->reported.empty());
}

TEST_F(RejectedPromiseTrackerTest, ARecordKeepsItsContextStateAlive) {
  v8::Local<v8::Context> fresh = v8::Context::New(isolate());
  {
    // The block ends this pointer's count before the examination, leaving the one the Record took
    // when it was built from the raw pointer.
    PlainRefPointer<ScriptContextState> state =
        ScriptContextState::Create(fresh, &MainScriptWorld());
    v8::Context::Scope in_fresh(fresh);
    v8::Local<v8::Promise::Resolver> resolver = v8::Promise::Resolver::New(fresh).ToLocalChecked();
    // Queues directly, past the engine's hook. The promise is still pending, as the tracker takes
    // the caller's word for the rejection, and a null location is allowed.
    tracker()->RejectedWithoutHandler(state.get(), resolver->GetPromise(),
                                      v8::Number::New(isolate(), 7), RefString(), nullptr,
                                      kScriptAccessChecked);
  }
  // The record's own count is the only one left: examining it reads a live state.
  EndTask();
  EXPECT_TRUE(g_world.events.empty());
  EXPECT_TRUE(debugger_->reported.empty());
}

}  // namespace
}  // namespace engine
