/*
 * Runs wrapped callbacks, bound members and function holders through a real script engine, and
 * counts destructor runs to see when native state is released. The one-shot tests cover a run, a
 * second call, a function dropped uncalled and refused arguments. The others cover the common
 * destroy members and a holder whose last reference goes on another thread.
 */
#include "app/api/binding/one_shot_function.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/collection_for_testing.h"
#include "app/api/binding/script_exposed_object.h"
#include "app/api/binding/script_function_holder.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"
#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/threads/signal_event.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

// Adds one to the caller's counter when destroyed, so the counter must outlive it. Bound into a
// callback through a unique_ptr, it shows when that callback's state is released.
struct Tracked {
  explicit Tracked(int* deletions) : deletions(deletions) {}
  ~Tracked() { ++*deletions; }
  int* deletions;
};

// Records the script's arguments as text.
void RecordArguments(const std::unique_ptr<Tracked>&, std::vector<std::string>* seen,
                     ArgumentCursor* cursor) {
  std::string text;
  // Index 0 gets no comma before it, so answer(1, 'two', null) is recorded as "1,two,null".
  for (int32_t i = cursor->next_index(); i < cursor->count(); ++i) {
    text += (i == 0 ? "" : ",") + DescribeScriptValue(cursor->isolate(), cursor->ArgumentAt(i));
  }
  seen->push_back(text);
}

using OneShotFunctionTest = ScriptEngineTest;

TEST_F(OneShotFunctionTest, RunsOnceWithTheScriptsArgumentsThenThrows) {
  int deletions = 0;
  std::vector<std::string> seen;
  SetGlobal("answer", WrapCallbackAsScriptFunction(
                          context(), base::BindOnce(&RecordArguments,
                                                    std::make_unique<Tracked>(&deletions), &seen)));
  ASSERT_FALSE(Run("answer(1, 'two', null)").IsEmpty()) << LastErrorMessage();
  ASSERT_EQ(seen, std::vector<std::string>{"1,two,null"});
  EXPECT_EQ(deletions, 1);  // released right after its run

  EXPECT_TRUE(Run("answer(3)").IsEmpty());
  EXPECT_EQ(LastErrorKind(), "Error");
  EXPECT_EQ(LastErrorMessage(), kCalledTwiceMessage);
  // Still one entry: the second call threw before reaching the callback.
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(OneShotFunctionTest, AFunctionDroppedUncalledReleasesItsCallback) {
  int deletions = 0;
  std::vector<std::string> seen;
  {
    // This inner scope ends the local handle to the function; while that handle lived, the
    // collection below could not free it.
    v8::HandleScope scope(isolate());
    v8::Local<v8::Function> dropped = WrapCallbackAsScriptFunction(
        context(), base::BindOnce(&RecordArguments, std::make_unique<Tracked>(&deletions), &seen));
    ASSERT_FALSE(dropped.IsEmpty());
  }
  CollectAllGarbageForTesting(isolate());
  EXPECT_EQ(deletions, 1);
  // Released without having been run.
  EXPECT_TRUE(seen.empty());
}

TEST_F(OneShotFunctionTest, AChoiceFunctionTakesOneBooleanAndIsKeptThroughBadArguments) {
  std::vector<int32_t> choices;
  SetGlobal("choose", WrapCallbackAsScriptFunction(
                          context(), base::BindOnce(
                                         [](std::vector<int32_t>* choices, TwoValuedChoice choice) {
                                           choices->push_back(choice.value);
                                         },
                                         &choices)));
  struct Case {
    const char* call;
    const char* error;  // null: runs
  };
  // The order matters, because all cases call the same function. The first three are refused while
  // the argument is read, before the callback is taken, so the fourth can still run it; the extra
  // argument there is ignored. The fifth passes a good boolean and fails because the callback is
  // spent.
  const Case kCases[] = {
      {"choose()", "This call is missing an argument."},
      {"choose('yes')", "Argument 0 is not of a kind this call takes: yes"},
      {"choose(0)", "Argument 0 is not of a kind this call takes: 0"},
      {"choose(false, 'extra')", nullptr},
      {"choose(true)", "The callback may only be called once"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.call);
    const bool ran = !Run(c.call).IsEmpty();
    EXPECT_EQ(ran, c.error == nullptr);
    if (!ran) {
      EXPECT_EQ(LastErrorMessage(), c.error);
    }
  }
  // One entry from five calls: choose(false, 'extra') gives choice 1.
  EXPECT_EQ(choices, std::vector<int32_t>{kChoiceForFalse});
}

TEST_F(OneShotFunctionTest, BoundMembersReadChoicesFromBooleans) {
  // Bound from a repeating callback, so one script may call it twice, unlike the one-shot
  // functions above.
  SetGlobal("pick", CreateBoundFunction(context(), base::BindRepeating([](TwoValuedChoice choice) {
                                          return choice.value;
                                        })));
  v8::Local<v8::Value> picked = Run("[pick(true), pick(false)].join(' ')");
  ASSERT_FALSE(picked.IsEmpty()) << LastErrorMessage();
  EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(picked), "0 1");
  // The number 1 is truthy but no boolean, and it is refused rather than converted.
  EXPECT_TRUE(Run("pick(1)").IsEmpty());
  EXPECT_EQ(LastErrorKind(), "TypeError");
}

// The Tracked member is destroyed along with the widget, so the counter shows how often the native
// object was deleted.
class Widget : public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;
  explicit Widget(int* deletions) : ScriptExposedObject(&kScriptClass), tracked_(deletions) {}

 private:
  Tracked tracked_;
};
const ScriptClassTag Widget::kScriptClass = {"Widget", nullptr};

TEST_F(OneShotFunctionTest, CommonMembersDestroyTheNativeObjectOnce) {
  int deletions = 0;
  v8::Local<v8::FunctionTemplate> widget_class = v8::FunctionTemplate::New(isolate());
  // The wrapper needs an internal field to hold its native object.
  widget_class->InstanceTemplate()->SetInternalFieldCount(1);
  InstallCommonTemplateMembers(isolate(), widget_class->PrototypeTemplate());
  v8::Local<v8::Object> wrapper = widget_class->GetFunction(context())
                                      .ToLocalChecked()
                                      ->NewInstance(context())
                                      .ToLocalChecked();
  (new Widget(&deletions))->AttachWrapper(isolate(), wrapper);
  SetGlobal("w", wrapper);
  // The second destroy() finds no native object and deletes null. A plain {} has none either, so
  // isDestroyed called on it answers true, and the joined text is "false true true".
  v8::Local<v8::Value> answers =
      Run("const before = w.isDestroyed(); w.destroy(); w.destroy();"
          "[before, w.isDestroyed(), w.isDestroyed.call({})].join(' ')");
  ASSERT_FALSE(answers.IsEmpty()) << LastErrorMessage();
  EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(answers), "false true true");
  EXPECT_EQ(deletions, 1);
}

TEST_F(OneShotFunctionTest, AHolderReleasedLastOnAnotherThreadGoesOnTheOwnerThread) {
  runtime_base::HostThreads threads;
  ASSERT_TRUE(threads.Start());
  // Made weak below, so it observes the function without keeping it alive; once it is empty, the
  // function has been collected.
  v8::Global<v8::Function> watch;
  base::RefPtr<ScriptFunctionHolder> holder;
  {
    // Closes before the first collection, so that the holder, not a local handle, is what keeps
    // the function alive.
    v8::HandleScope scope(isolate());
    v8::Local<v8::Function> function = Run("(function listener() {})").As<v8::Function>();
    holder = ScriptFunctionHolder::Create(isolate(), function);
    watch.Reset(isolate(), function);
    watch.SetWeak();
  }
  base::SignalEvent dropped(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
  base::LoopRun run;
  // The holder is moved into the task, leaving this thread without a reference. The task drops it
  // before raising the event, so the wait below ends only after the release. Its quit task is
  // posted last and so queues behind the deletion, which run.Run() therefore reaches first.
  ASSERT_TRUE(runtime_base::PostTaskToThread(
      runtime_base::kHostThreadIo, KILN_FROM_HERE,
      base::BindOnce(
          [](base::RefPtr<ScriptFunctionHolder> last, base::SignalEvent* dropped,
             base::LoopRun* run) {
            last = nullptr;  // the last reference, dropped on thread 6
            dropped->Raise();
            runtime_base::PostTaskToThread(
                runtime_base::kHostThreadMain, KILN_FROM_HERE,
                base::BindOnce([](base::LoopRun* run) { run->Quit(); }, run));
          },
          std::move(holder), &dropped, &run)));
  // Blocks instead of running the loop, so the deletion posted by thread 6 stays queued during the
  // first collection.
  dropped.WaitForever();
  // Thread 0 has not run its queue yet: the handle still holds the function.
  CollectAllGarbageForTesting(isolate());
  // Had the holder been deleted on thread 6, the function would already be gone here.
  EXPECT_FALSE(watch.IsEmpty());
  run.Run();  // the deletion runs here, on thread 0
  CollectAllGarbageForTesting(isolate());
  EXPECT_TRUE(watch.IsEmpty());
}

}  // namespace
}  // namespace app
