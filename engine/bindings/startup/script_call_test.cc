/*
 * Tests the guarded entries into script: the nesting limit, refusal while script is forbidden, the
 * ban on calls from lifecycle notifications, and the order of the hook scopes around a run. Hooks
 * installed by a test write to globals, which the test resets first and reads after its calls.
 * Internal entries are run next to the guarded ones to show which checks they skip. The last tests
 * cover construction without arguments and throwing a value under a given script origin.
 */
#include "engine/bindings/contexts/script_call.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/support/script_forbidden_counter.h"

namespace engine {
namespace {

class ScriptCallTest : public BindingTest {
 protected:
  // Removes both hook tables even when a failed ASSERT leaves a test early, so no later test runs
  // with them installed.
  void TearDown() override {
    SetScriptCallHooks(nullptr);
    SetContextLifecycleHooks(nullptr);
    BindingTest::TearDown();
  }
};

// Blame scopes seen by the hooks: +1 on enter, -1 on leave.
int g_open_blame = 0;
int g_blame_entries = 0;
// The enter hook returns the counter's address as its token and the leave hook decrements through
// that token, so the balance returns to 0 only if each token is handed back. The table's remaining
// hooks are null, as the initialiser leaves them out.
const ScriptCallHooks kCountingHooks = {[](const ExecutionContext*) -> void* {
                                          ++g_open_blame;
                                          ++g_blame_entries;
                                          return &g_open_blame;
                                        },
                                        [](void* token) { --*static_cast<int*>(token); }};

TEST_F(ScriptCallTest, Depth43CallsAndDepth44ThrowsWithoutCalling) {
  int calls = 0;
  int target = 0;
  bool refused_without_calling = false;
  // Calls itself through `step` until the target depth, then tries one guarded call more and
  // records whether it was refused before the target ran.
  DefineFunction("nest", [&](const v8::FunctionCallbackInfo<v8::Value>& info) {
    ++calls;
    v8::Isolate* isolate = info.GetIsolate();
    v8::Local<v8::Value> result;
    v8::Local<v8::Value> argument = info[0];
    if (ScriptCallDepth() < target) {
      CallScriptFunctionGuarded(&result, info[0].As<v8::Function>(), nullptr, info.This(), 1,
                                &argument, isolate);
      return;
    }
    // At the target depth: one more guarded call.
    int before = calls;
    bool called = CallScriptFunctionGuarded(&result, info[0].As<v8::Function>(), nullptr,
                                            info.This(), 1, &argument, isolate);
    // For target 43 the extra call succeeds in entering this function at depth 44, where the next
    // call is refused and sets the flag to true. On the way back the level at 43 assigns last and,
    // as `calls` has grown by one, sets it to false. For target 44 the extra call itself is
    // refused, `calls` is unchanged and the flag stays true.
    refused_without_calling = !called && calls == before;
  });
  Run("function step(f) { nest(f); }");
  for (int depth : {43, 44}) {
    SCOPED_TRACE(depth);
    calls = 0;
    target = depth;
    refused_without_calling = false;
    SetScriptCallHooks(&kCountingHooks);
    // Starts from zero for each depth, so the balance checked below belongs to this pass alone.
    g_open_blame = 0;
    Run("nest(step)");
    SetScriptCallHooks(nullptr);
    // The blame scope is left on every path, the refused one too.
    EXPECT_EQ(g_open_blame, 0);
    EXPECT_EQ(refused_without_calling, depth == 44);
    if (depth == 44) {
      ASSERT_TRUE(try_catch().HasCaught());
      SetGlobal("caught", try_catch().Exception());
      EXPECT_TRUE(RunBool("caught instanceof RangeError"));
    }
  }
}

TEST_F(ScriptCallTest, AStackOverflowBeingRaisedGivesUndefinedAndNoSecondError) {
  EngineInstanceData* data = EngineInstanceData::From(isolate());
  // Simulates an overflow error that is already being raised: the function must then return
  // undefined and throw nothing.
  data->stack_overflow_being_thrown = true;
  v8::Local<v8::Value> undefined;
  EXPECT_TRUE(ThrowScriptStackOverflow(isolate()).ToLocal(&undefined));
  EXPECT_TRUE(undefined->IsUndefined());
  EXPECT_FALSE(try_catch().HasCaught());
  data->stack_overflow_being_thrown = false;
  EXPECT_TRUE(ThrowScriptStackOverflow(isolate()).IsEmpty());
  EXPECT_TRUE(try_catch().HasCaught());
  // The flag must be down again after the throw, otherwise the next overflow would be answered
  // with undefined and no error.
  EXPECT_FALSE(data->stack_overflow_being_thrown);
}

TEST_F(ScriptCallTest, ForbiddenScriptIsRefusedOnTheMainThreadOnly) {
  SetScriptCallHooks(&kCountingHooks);
  g_open_blame = 0;
  g_blame_entries = 0;
  v8::Local<v8::Function> function = Run("(function () { return 7; })").As<v8::Function>();
  // Compiled before script is forbidden, so the section below tests the run alone.
  v8::Local<v8::Script> script =
      v8::Script::Compile(context(), EngineStringFromText(isolate(), "6 * 7")).ToLocalChecked();
  {
    ScriptForbiddenSection forbid;
    v8::Local<v8::Value> result;
    EXPECT_FALSE(CallScriptFunctionGuarded(&result, function, nullptr, context()->Global(), 0,
                                           nullptr, isolate()));
    EXPECT_TRUE(try_catch().HasCaught());
    try_catch().Reset();
    // The guarded script run and the construction are refused too, and both report it by an empty
    // result.
    EXPECT_TRUE(RunCompiledScript(isolate(), script, nullptr).IsEmpty());
    EXPECT_TRUE(CallAsConstructorGuarded(isolate(), function, nullptr).IsEmpty());
    // Internal runs proceed while script is forbidden (and pass the call-entry check).
    v8::Local<v8::Value> internal;
    ASSERT_TRUE(CallInternalScriptFunction(function, context()->Global(), 0, nullptr, isolate())
                    .ToLocal(&internal));
    EXPECT_EQ(internal->Int32Value(context()).FromJust(), 7);
    ASSERT_TRUE(RunCompiledInternalScript(isolate(), script).ToLocal(&internal));
    EXPECT_EQ(internal->Int32Value(context()).FromJust(), 42);
    ASSERT_TRUE(CompileAndRunInternalScript(isolate(), "'in' + 'ternal'", "internal.js", 0, 0)
                    .ToLocal(&internal));
    EXPECT_TRUE(internal->IsString());
  }
  EXPECT_EQ(g_open_blame, 0);
  // The guarded function call and the guarded script run open one scope each although they are
  // refused. The three internal runs add nothing, which leaves 2.
  EXPECT_EQ(g_blame_entries, 2);  // functions and scripts; constructions take none
  SetScriptCallHooks(nullptr);

  // The same count on another thread does not stop the call.
  bool worker_called = false;
  // The count is raised on this thread while the call is made on another, so the outcome shows
  // that the refusal depends on the calling thread.
  ScriptForbiddenCounter::Enter();
  RunOnAnotherThreadsInstance([&](v8::Isolate* isolate) {
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    // A fresh instance has no entered context, and the function is made and called within this
    // one.
    v8::Context::Scope in_context(context);
    v8::Local<v8::Function> f =
        v8::Function::New(context, [](const v8::FunctionCallbackInfo<v8::Value>& info) {
          info.GetReturnValue().Set(1);
        }).ToLocalChecked();
    v8::Local<v8::Value> result;
    worker_called =
        CallScriptFunctionGuarded(&result, f, nullptr, context->Global(), 0, nullptr, isolate);
  });
  ScriptForbiddenCounter::Leave();
  EXPECT_TRUE(worker_called);
}

// An execution context of the test: only its lifecycle notifier.
struct NotifyingContext {
  LifecycleNotifier notifier;
};

// The result is only a disguised pointer and must not be used as a real ExecutionContext; the
// lifecycle hook in the test below casts it back to reach the notifier.
ExecutionContext* AsContext(NotifyingContext* context) {
  return reinterpret_cast<ExecutionContext*>(context);
}

// Calls `function` through a guarded entry when told that its context is destroyed or resumed.
class CallingObserver final : public LifecycleObserver {
 public:
  CallingObserver(v8::Isolate* isolate, v8::Local<v8::Function> function)
      : isolate_(isolate), function_(isolate, function) {}
  void OnContextDestroyed() override { Call(); }
  void OnContextResumed() override { Call(); }

 private:
  // Passes the observed context, so the guarded entry can find that context's notifier and see
  // that it is in the middle of a notification. The result is dropped because the call is expected
  // to end the process.
  void Call() {
    v8::Local<v8::Value> result;
    (void)CallScriptFunctionGuarded(&result, function_.Get(isolate_), context(),
                                    v8::Undefined(isolate_), 0, nullptr, isolate_);
  }
  v8::Isolate* isolate_;
  // A persistent handle, since the function is needed later, when the notification arrives.
  v8::Global<v8::Function> function_;
};

using ScriptCallDeathTest = ScriptCallTest;

// First makes a call with the notifier idle, as the control case, and then calls from inside a
// notification. The hook table is static, so the installed pointer stays valid until TearDown
// removes it.
TEST_F(ScriptCallDeathTest, ObserversBeingToldMustNotCallScript) {
  static const ContextLifecycleHooks kHooks = {[](const ExecutionContext* context) {
    return &reinterpret_cast<NotifyingContext*>(const_cast<ExecutionContext*>(context))->notifier;
  }};
  SetContextLifecycleHooks(&kHooks);
  v8::Local<v8::Function> function = Run("(function () { return 3; })").As<v8::Function>();
  NotifyingContext owner;
  v8::Local<v8::Value> result;
  // Outside a notification the context's calls run.
  ASSERT_TRUE(CallScriptFunctionGuarded(&result, function, AsContext(&owner),
                                        v8::Undefined(isolate()), 0, nullptr, isolate()));
  EXPECT_EQ(result->Int32Value(context()).FromJust(), 3);
  EXPECT_EQ(owner.notifier.iteration_state(), kLifecycleNotifierIdle);
  // GoogleTest runs the statement in a child process, so pausing and resuming there leaves this
  // process's `owner` unchanged for the second case. Resuming is what leads to OnContextResumed()
  // and the forbidden call.
  EXPECT_DEATH(
      {
        CallingObserver observer(isolate(), function);
        observer.SetContext(AsContext(&owner));
        owner.notifier.SetPaused(true);
        owner.notifier.SetPaused(false);
      },
      "script called while its context notifies its lifecycle observers");
  // The same ban reached by the other route, OnContextDestroyed().
  EXPECT_DEATH(
      {
        CallingObserver observer(isolate(), function);
        observer.SetContext(AsContext(&owner));
        owner.notifier.NotifyContextDestroyed();
      },
      "script called while its context notifies its lifecycle observers");
}

// The scopes seen by the recording hooks, in order.
std::vector<std::string> g_scopes;
// Writes each scope's opening and closing to one list, so their nesting can be compared as text.
// The enter hooks return null tokens, and the leave hooks are still expected to be called.
const ScriptCallHooks kRecordingHooks = {
    [](const ExecutionContext*) -> void* {
      g_scopes.push_back("blame");
      return nullptr;
    },
    [](void*) { g_scopes.push_back("/blame"); },
    [](int32_t kind, const ExecutionContext*, v8::Local<v8::Function> function,
       int depth) -> void* {
      // A function call at depth 0 gives "call 0 function"; a script run has no function handle
      // and gives "run 0".
      g_scopes.push_back((kind == kInstrumentCallFunction ? "call " : "run ") +
                         std::to_string(depth) + (function.IsEmpty() ? "" : " function"));
      return nullptr;
    },
    [](void*) { g_scopes.push_back("/instrument"); }};

TEST_F(ScriptCallTest, InstrumentationScopesSurroundOnlyTheScriptsOwnRun) {
  // The list is a global, so entries from an earlier use are dropped first.
  g_scopes.clear();
  SetScriptCallHooks(&kRecordingHooks);
  v8::Local<v8::Function> function = Run("(function () { return 1; })").As<v8::Function>();
  v8::Local<v8::Value> result;
  ASSERT_TRUE(CallScriptFunctionGuarded(&result, function, nullptr, v8::Undefined(isolate()), 0,
                                        nullptr, isolate()));
  v8::Local<v8::Script> script =
      v8::Script::Compile(context(), EngineStringFromText(isolate(), "2")).ToLocalChecked();
  ASSERT_FALSE(RunCompiledScript(isolate(), script, nullptr).IsEmpty());
  ASSERT_FALSE(CallAsConstructorGuarded(isolate(), function, nullptr).IsEmpty());
  {
    // A refused call opens no instrumentation scope.
    ScriptForbiddenSection forbid;
    EXPECT_FALSE(CallScriptFunctionGuarded(&result, function, nullptr, v8::Undefined(isolate()), 0,
                                           nullptr, isolate()));
    try_catch().Reset();
  }
  SetScriptCallHooks(nullptr);
  // Each entry shows depth 0 because the calls follow one another and do not nest.
  EXPECT_EQ(g_scopes, (std::vector<std::string>{
                          "blame", "call 0 function", "/instrument", "/blame",  // function call
                          "blame", "run 0", "/instrument", "/blame",            // script run
                          "call 0 function", "/instrument",                     // construction
                          "blame", "/blame"}));                                 // refused
}

TEST_F(ScriptCallTest, ConstructionsGetNoArguments) {
  v8::Local<v8::Value> constructor = Run("(function Made() { this.count = arguments.length; })");
  v8::Local<v8::Value> made;
  ASSERT_TRUE(CallAsConstructorGuarded(isolate(), constructor, nullptr).ToLocal(&made));
  SetGlobal("made", made);
  // The count proves that no argument was passed, and the constructor's name proves that the
  // object was made by this function.
  EXPECT_TRUE(RunBool("made.count === 0 && made.constructor.name === 'Made'"));
}

TEST_F(ScriptCallTest, AValueIsThrownAsAnExceptionOfTheGivenScript) {
  v8::ScriptOrigin origin(isolate(), EngineStringFromText(isolate(), "https://a.example/x.js"), 3,
                          0);
  // The thrown value is a plain string with no location of its own, so the script's name can only
  // be seen through the message checked below.
  ThrowValueWithScriptOrigin(isolate(), EngineStringFromText(isolate(), "thrown"), origin);
  ASSERT_TRUE(try_catch().HasCaught());
  EXPECT_EQ(std::string(*v8::String::Utf8Value(isolate(), try_catch().Exception())), "thrown");
  v8::Local<v8::Message> message = try_catch().Message();
  ASSERT_FALSE(message.IsEmpty());
  EXPECT_EQ(std::string(*v8::String::Utf8Value(isolate(), message->GetScriptResourceName())),
            "https://a.example/x.js");
}

}  // namespace
}  // namespace engine
