/*
 * Checks the script engine instance as the binding fixture sets it up: V8 tasks and idle tasks
 * posted through the platform run on the thread's task loop, and the instance's record hands back
 * the same names, keys and templates on repeated requests. Later tests drive guarded script calls
 * into refusal, by forbidden script and by nesting depth, and then the window lookups with and
 * without hooks. The forbidden count and the window hooks are not scoped to a test body, so the
 * tests that change them put them back at their end.
 */
#include "engine/bindings/core/engine_instance_data.h"

#include <gtest/gtest.h>

#include <node.h>

#include "base/tasks/task_loop.h"
#include "engine/bindings/contexts/script_call.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/process/script_engine_support.h"
#include "runtime_base/threads/idle_tasks.h"

namespace engine {
namespace {

// Appends its mark to the log when run, so the finished string shows the order of execution. The
// log and the loop run are borrowed and must outlive the queued task; a null run means the task
// leaves the loop going.
class RecordingTask final : public v8::Task {
 public:
  RecordingTask(std::string* log, char mark, base::LoopRun* run)
      : log_(log), mark_(mark), run_(run) {}
  void Run() override {
    log_->push_back(mark_);
    if (run_ != nullptr) run_->Quit();
  }

 private:
  std::string* log_;
  char mark_;
  base::LoopRun* run_;
};

using EngineInstanceTest = BindingTest;

TEST_F(EngineInstanceTest, EngineTasksRunOnTheThreadsTaskLoop) {
  std::shared_ptr<v8::TaskRunner> runner =
      runtime_base::GetEnginePlatform()->GetForegroundTaskRunner(isolate());
  ASSERT_TRUE(runner->NonNestableTasksEnabled());
  std::string log;
  base::LoopRun run;
  runner->PostTask(std::make_unique<RecordingTask>(&log, 'a', nullptr));
  runner->PostNonNestableTask(std::make_unique<RecordingTask>(&log, 'b', nullptr));
  // The delay is in seconds, so 0.001 is one millisecond. This task is due last and is the one
  // that quits the run; a quit from an earlier task could end the loop with marks still missing.
  runner->PostDelayedTask(std::make_unique<RecordingTask>(&log, 'c', &run), 0.001);
  EXPECT_EQ(log, "");  // nothing runs before the loop does
  run.Run();
  EXPECT_EQ(log, "abc");
}

// Stores the deadline it is given in the caller's variable. Since that variable starts at 0, a
// changed value also proves that the task ran.
class RecordingIdleTask final : public v8::IdleTask {
 public:
  explicit RecordingIdleTask(double* deadline) : deadline_(deadline) {}
  void Run(double deadline_in_seconds) override { *deadline_ = deadline_in_seconds; }

 private:
  double* deadline_;
};

TEST_F(EngineInstanceTest, EngineIdleTasksRunFromTheLoopsIdleWork) {
  EXPECT_TRUE(runtime_base::GetEnginePlatform()->IdleTasksEnabled(isolate()));
  std::shared_ptr<v8::TaskRunner> runner =
      runtime_base::GetEnginePlatform()->GetForegroundTaskRunner(isolate());
  ASSERT_TRUE(runner->IdleTasksEnabled());
  double deadline = 0;
  double posted = runtime_base::IdleClockNowSeconds();
  runner->PostIdleTask(std::make_unique<RecordingIdleTask>(&deadline));
  EXPECT_EQ(deadline, 0);  // nothing runs before the loop is idle
  base::LoopRun run;
  // The idle task cannot quit the run itself, so the run is told to end once the loop is idle.
  run.StopWhenIdle();
  run.Run();
  // The deadline is on the platform's clock, one idle period ahead of the task's start.
  EXPECT_GT(deadline, posted);
  // The clock is read again after the run, so this reading is no earlier than the task's start,
  // and adding one idle period gives an upper bound for the deadline.
  EXPECT_LE(deadline,
            runtime_base::IdleClockNowSeconds() + runtime_base::IdleTaskQueue::kIdlePeriodSeconds);
  EXPECT_NEAR(deadline, runtime_base::GetEnginePlatform()->MonotonicallyIncreasingTime(), 1.0);
}

TEST_F(EngineInstanceTest, InstanceRecordSitsInDataSlotZero) {
  EXPECT_EQ(EngineInstanceData::From(isolate())->isolate(), isolate());
  // Compares the raw slot with the record's address, so code that reads slot 0 directly and code
  // that uses From() must agree.
  EXPECT_EQ(isolate()->GetData(0), EngineInstanceData::From(isolate()));
}

TEST_F(EngineInstanceTest, CachedKeyNamesAreMadeOnce) {
  static const char* const kNames[] = {"alpha", "beta"};
  const v8::Eternal<v8::String>* first = GetCachedKeyNames(isolate(), kNames, kNames, 2);
  const v8::Eternal<v8::String>* second = GetCachedKeyNames(isolate(), kNames, kNames, 2);
  // Pointer equality shows that the second request returned the stored array and did not build a
  // new one.
  EXPECT_EQ(first, second);
  // Comparing V8 handles tests object identity, not text, so this passes only if both sides give
  // the very same string object.
  EXPECT_EQ(first[1].Get(isolate()), EngineStringFromText(isolate(), "beta"));
}

TEST_F(EngineInstanceTest, PrivateKeysAreMadeOncePerSlot) {
  EngineInstanceData* data = EngineInstanceData::From(isolate());
  v8::Local<v8::Private> first = data->PrivateKey(kPrivateKeySlotCount - 1, "Test#first");
  // The slot answers its key whatever name a later call passes.
  EXPECT_EQ(data->PrivateKey(kPrivateKeySlotCount - 1, "Test#other"), first);
  // The slot index decides the key: the name used for the first slot gives a different key in
  // another slot.
  EXPECT_NE(data->PrivateKey(kPrivateKeySlotCount - 2, "Test#first"), first);
  EXPECT_EQ(data->ErrorCompanionKey(), data->PrivateKey(kErrorCompanionKeySlot, "any"));
}

void ReturnSeven(const v8::FunctionCallbackInfo<v8::Value>& info) { info.GetReturnValue().Set(7); }

TEST_F(EngineInstanceTest, OperationTemplatesAreKeptPerWorldClass) {
  // Both keys hold the same value, 0, so only their addresses can tell them apart in the lookups
  // below.
  static const char kOperationKey = 0;
  static const char kOtherKey = 0;
  PlainRefPointer<ScriptWorld> isolated = EnsureIsolatedWorld(isolate(), 41);
  PlainRefPointer<ScriptWorld> further = ScriptWorld::Create(isolate(), kScriptWorldKindFurther);
  EngineInstanceData* data = EngineInstanceData::From(isolate());
  // A lookup alone must not make a template, so this has to come before the first
  // OperationTemplateFor call for the key.
  EXPECT_TRUE(data->FindOperationTemplate(MainScriptWorld(), &kOperationKey).IsEmpty());

  v8::Local<v8::FunctionTemplate> main =
      OperationTemplateFor(isolate(), MainScriptWorld(), &kOperationKey, &ReturnSeven, 0);
  EXPECT_EQ(OperationTemplateFor(isolate(), MainScriptWorld(), &kOperationKey, &ReturnSeven, 0),
            main);
  v8::Local<v8::FunctionTemplate> other =
      OperationTemplateFor(isolate(), *isolated, &kOperationKey, &ReturnSeven, 0);
  EXPECT_NE(other, main);
  // Every world that is not the main one shares the other map.
  EXPECT_EQ(data->FindOperationTemplate(*further, &kOperationKey), other);
  EXPECT_TRUE(data->FindOperationTemplate(*further, &kOtherKey).IsEmpty());

  v8::Local<v8::Function> function = main->GetFunction(context()).ToLocalChecked();
  v8::Local<v8::Value> result =
      function->Call(context(), v8::Undefined(isolate()), 0, nullptr).ToLocalChecked();
  EXPECT_EQ(result->Int32Value(context()).FromJust(), 7);
}

TEST_F(EngineInstanceTest, IntegerTextsFromTheCacheAndBeyond) {
  // The same record twice means one shared string for 7. For the numbers below only the text is
  // compared, so the test does not fix which of them share a record.
  EXPECT_EQ(IntegerToRefString(7).record(), IntegerToRefString(7).record());
  EXPECT_TRUE(IntegerToRefString(100).EqualsCString("100"));
  EXPECT_TRUE(IntegerToRefString(101).EqualsCString("101"));
  EXPECT_TRUE(IntegerToRefString(-1).EqualsCString("-1"));
}

TEST_F(EngineInstanceTest, GuardedCallsAreRefusedWhileScriptIsForbidden) {
  v8::Local<v8::Function> function =
      Run("(function (a) { return this.base + a; })").As<v8::Function>();
  // The receiver supplies 40 and the argument 2, so the result 42 shows that both reach the
  // function.
  v8::Local<v8::Value> receiver = Run("({base: 40})");
  v8::Local<v8::Value> argument = v8::Integer::New(isolate(), 2);
  v8::Local<v8::Value> result;
  ASSERT_TRUE(
      CallScriptFunctionGuarded(&result, function, nullptr, receiver, 1, &argument, isolate()));
  EXPECT_EQ(result->Int32Value(context()).FromJust(), 42);

  // Clears the try-catch so that HasCaught() below can only report the refusal.
  try_catch().Reset();
  ScriptForbiddenCount() = 1;
  EXPECT_FALSE(
      CallScriptFunctionGuarded(&result, function, nullptr, receiver, 1, &argument, isolate()));
  // The variable still held 42 from the first call; a refused call must leave it empty.
  EXPECT_TRUE(result.IsEmpty());
  EXPECT_TRUE(try_catch().HasCaught());
  {
    ScriptPermitScope permit;
    EXPECT_TRUE(
        CallScriptFunctionGuarded(&result, function, nullptr, receiver, 1, &argument, isolate()));
  }
  // Left at 1, the count would make later guarded calls on this thread be refused.
  ScriptForbiddenCount() = 0;
}

TEST_F(EngineInstanceTest, GuardedCallsStopAtTheNestingLimit) {
  int deepest = 0;
  // Each guarded call runs `again`, which calls back into this function with itself as argument,
  // so the depth grows until a guarded call is refused.
  DefineFunction("recurse", [&](const v8::FunctionCallbackInfo<v8::Value>& info) {
    deepest = std::max(deepest, ScriptCallDepth());
    v8::Local<v8::Value> result;
    v8::Local<v8::Value> argument = info[0];
    CallScriptFunctionGuarded(&result, info[0].As<v8::Function>(), nullptr, info.This(), 1,
                              &argument, info.GetIsolate());
  });
  // The script ends in 1, so an empty result means that the error passed through every level and
  // was not swallowed.
  EXPECT_TRUE(Run("function again(f) { recurse(f); } recurse(again); 1").IsEmpty());
  EXPECT_EQ(deepest, kMaxScriptCallDepth);
  SetGlobal("caught", try_catch().Exception());
  EXPECT_TRUE(RunBool("caught instanceof RangeError"));
}

TEST_F(EngineInstanceTest, WindowLookupsAnswerEmptyUntilTheirHookIsInstalled) {
  EXPECT_TRUE(GlobalProxyForWorld(nullptr, isolate())->IsNull());
  // Only the address matters: it stands for a frame that is not null.
  int frame = 0;
  EXPECT_TRUE(GlobalProxyForWorld(&frame, isolate()).IsEmpty());
  EXPECT_EQ(ContextStateForWorld(&frame, MainScriptWorld()), nullptr);
  EXPECT_EQ(CurrentWindowObject(isolate()), nullptr);
  EXPECT_EQ(FrameOfContext(context()), nullptr);

  // A hook that makes the test interface the window interface.
  static WindowProxyHooks hooks;
  hooks.window_record = &TestWrappable::kWrapperTypeRecord;
  SetWindowProxyHooks(&hooks);
  auto* window = MakeGarbageCollected<TestWrappable>();
  SetGlobal("win", WrapNative(window, {}, isolate()));
  // The window is found through the global's prototype chain, so the wrapper is made the global's
  // prototype.
  Run("Object.setPrototypeOf(globalThis, win)");
  EXPECT_EQ(CurrentWindowObject(isolate()), window);
  EXPECT_EQ(ToWindowObject(isolate(), Run("5")), nullptr);

  PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), 41);
  v8::Local<v8::Context> other = NewContext(world.get());
  RefString policy;
  MakeRefString(&policy, "script-src 'self'");
  SetIsolatedWorldHasOwnPolicy(41, policy);
  {
    v8::Context::Scope in_other(other);
    EXPECT_EQ(CurrentIsolatedWorldFlag(isolate()), 0);  // no window in that context
    SetGlobal("win", WrapNative(window, {}, isolate()));
    Run("Object.setPrototypeOf(globalThis, win)");
    EXPECT_EQ(CurrentIsolatedWorldFlag(isolate()), 1);
    // An empty policy string takes the world's own policy away, and the flag returns to 0.
    SetIsolatedWorldHasOwnPolicy(41, RefString());
    EXPECT_EQ(CurrentIsolatedWorldFlag(isolate()), 0);
  }
  EXPECT_EQ(CurrentIsolatedWorldFlag(isolate()), 0);  // the main world
  // Without this, later tests would still find the hooks and not the empty answers expected at the
  // top of this test.
  SetWindowProxyHooks(nullptr);
}

}  // namespace
}  // namespace engine
