// Interface objects per context, instance tests across worlds, the interface-object hook and the
// end-of-script tasks of an engine instance.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/check/check.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

using InterfaceObjectTest = BindingTest;

// Takes the per-context data and the world from the same context state, so the two cannot
// disagree. The context is passed along and need not be the entered one.
v8::Local<v8::Function> InterfaceObjectIn(v8::Local<v8::Context> context,
                                          const WrapperTypeRecord* record) {
  ScriptContextState* state = ScriptContextState::FromContext(context);
  return state->per_context_data()->InterfaceObject(context, record, state->world());
}

TEST_F(InterfaceObjectTest, OneInterfaceObjectPerContextWithItsParentAsPrototype) {
  const WrapperTypeRecord* child = &TestChildWrappable::kWrapperTypeRecord;
  const WrapperTypeRecord* parent = &TestWrappable::kWrapperTypeRecord;
  v8::Local<v8::Function> first = InterfaceObjectIn(context(), child);
  ASSERT_FALSE(first.IsEmpty());
  // The second lookup must yield the identical function, not an equal copy; script relies on this
  // for comparisons such as `o.constructor === Widget`.
  EXPECT_EQ(InterfaceObjectIn(context(), child), first);
  // The parent's interface object, made on the way, is the child's prototype.
  EXPECT_EQ(first->GetPrototype(), InterfaceObjectIn(context(), parent));

  // Same world as the fixture's context, so a difference here comes from the context alone. The
  // parent link must also stay inside the second context.
  v8::Local<v8::Context> second = NewContext(&MainScriptWorld());
  v8::Local<v8::Function> other = InterfaceObjectIn(second, child);
  EXPECT_NE(other, first);
  EXPECT_EQ(other->GetPrototype(), InterfaceObjectIn(second, parent));

  PlainRefPointer<ScriptWorld> isolated = EnsureIsolatedWorld(isolate(), 11);
  v8::Local<v8::Context> isolated_context = NewContext(isolated.get());
  EXPECT_NE(InterfaceObjectIn(isolated_context, child), first);
}

TEST_F(InterfaceObjectTest, InstanceTestsRecogniseWrappersOfOtherWorlds) {
  EngineInstanceData* data = EngineInstanceData::From(isolate());
  const WrapperTypeRecord* record = &TestWrappable::kWrapperTypeRecord;
  PlainRefPointer<ScriptWorld> isolated = EnsureIsolatedWorld(isolate(), 12);
  v8::Local<v8::Context> isolated_context = NewContext(isolated.get());
  auto* object = MakeGarbageCollected<TestWrappable>();
  v8::Local<v8::Value> wrapper;
  {
    // WrapNative is given no context, so the isolated one is entered around it. The handle is
    // declared outside the block because the checks below run back in the fixture's context.
    v8::Context::Scope enter(isolated_context);
    ASSERT_FALSE(InterfaceObjectIn(isolated_context, record).IsEmpty());
    wrapper = WrapNative(object, {}, isolate());
  }
  ASSERT_TRUE(wrapper->IsObject());
  EXPECT_TRUE(data->HasInstance(record, wrapper));
  // The child's record must not match an instance of its parent; the relation holds in one
  // direction only.
  EXPECT_FALSE(data->HasInstance(&TestChildWrappable::kWrapperTypeRecord, wrapper));
  EXPECT_FALSE(data->HasInstance(record, v8::Number::New(isolate(), 1)));
  v8::Local<v8::Object> derived = v8::Object::New(isolate());
  // A plain object from the fixture's context now has the isolated world's wrapper as its
  // prototype. FindHolder must pass over the plain object and return the wrapper found further up
  // the chain.
  ASSERT_TRUE(derived->SetPrototype(context(), wrapper).FromJust());
  EXPECT_EQ(data->FindHolder(record, derived), wrapper);
  EXPECT_TRUE(data->FindHolder(record, v8::Null(isolate())).IsEmpty());
}

// Both hooks write through this pointer without a null test, so it is set before they are
// installed and cleared after they are removed.
std::vector<std::string>* g_hook_log = nullptr;
// Each hook forwards to the one it replaced. These must hold the values returned by
// SetInterfaceObjectHook before an interface object is made, or the forwarding call has no target.
InterfaceObjectHook g_first_replaced = nullptr;
InterfaceObjectHook g_second_replaced = nullptr;

void FirstHook(const WrapperTypeRecord* record, ScriptContextState* state,
               v8::Local<v8::Object> prototype, v8::Local<v8::Function> interface_object) {
  g_hook_log->push_back(std::string("first ") + record->interface_name);
  g_first_replaced(record, state, prototype, interface_object);
}

void SecondHook(const WrapperTypeRecord* record, ScriptContextState* state,
                v8::Local<v8::Object> prototype, v8::Local<v8::Function> interface_object) {
  g_hook_log->push_back(std::string("second ") + record->interface_name);
  g_second_replaced(record, state, prototype, interface_object);
}

TEST_F(InterfaceObjectTest, HooksChainAndRestoreInReverseOrder) {
  std::vector<std::string> log;
  g_hook_log = &log;
  g_first_replaced = SetInterfaceObjectHook(&FirstHook);
  // Replaces FirstHook, so g_second_replaced is &FirstHook. Making one interface object then runs
  // SecondHook, FirstHook and last the hook that was there before the test.
  g_second_replaced = SetInterfaceObjectHook(&SecondHook);
  v8::Local<v8::Context> fresh = NewContext(&MainScriptWorld());
  InterfaceObjectIn(fresh, &TestWrappable::kWrapperTypeRecord);
  InterfaceObjectIn(fresh, &TestWrappable::kWrapperTypeRecord);  // cached: no call
  // Setting a hook returns the one in place, which shows that the chain comes apart from its
  // newest end. Putting g_first_replaced back first would drop both hooks at once, and the next
  // step would install FirstHook again.
  EXPECT_EQ(SetInterfaceObjectHook(g_second_replaced), &SecondHook);
  EXPECT_EQ(SetInterfaceObjectHook(g_first_replaced), &FirstHook);
  // One object was made in the fresh context, hence one line from each hook. The outer hook logs
  // before it forwards, so "second" precedes "first".
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].rfind("second ", 0), 0u);
  EXPECT_EQ(log[1].rfind("first ", 0), 0u);
  g_hook_log = nullptr;
}

// Records its id when run and, given a target, queues one follow-up with ten times the id. The
// follow-up gets a null target, so the chain ends there: 1 queues 10, and 10 queues nothing. The
// log and the instance data are borrowed and must outlive the task.
class LoggingTask final : public EndOfScriptTask {
 public:
  LoggingTask(std::vector<int>* log, int id, EngineInstanceData* requeue_into)
      : log_(log), id_(id), requeue_into_(requeue_into) {}
  void Run() override {
    log_->push_back(id_);
    if (requeue_into_ != nullptr) {
      requeue_into_->AddEndOfScriptTask(std::make_unique<LoggingTask>(log_, id_ * 10, nullptr));
    }
  }

 private:
  std::vector<int>* log_;
  int id_;
  EngineInstanceData* requeue_into_;
};

TEST_F(InterfaceObjectTest, EndOfScriptTasksRunWhenTheOutermostCallCompletes) {
  EngineInstanceData* data = EngineInstanceData::From(isolate());
  std::vector<int> log;
  // The callback refers to locals of this test, so script may call `queue` only while the test
  // body runs.
  DefineFunction("queue", [&](const v8::FunctionCallbackInfo<v8::Value>& info) {
    int id = info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromJust();
    data->AddEndOfScriptTask(std::make_unique<LoggingTask>(&log, id, data));
  });
  Run("queue(1); queue(2);");
  // Both ran in order once the script ended; what they queued waits for the next completion.
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  // These are the follow-ups 10 and 20. Were they run in the same pass, a task that keeps queueing
  // itself could hold the pass open without end.
  EXPECT_EQ(data->end_of_script_task_count(), 2u);
  // The script does nothing of its own; it supplies one more completed outermost call, which
  // drains the two waiting tasks.
  Run("0");
  EXPECT_EQ(log, (std::vector<int>{1, 2, 10, 20}));
  EXPECT_EQ(data->end_of_script_task_count(), 0u);
}

TEST_F(InterfaceObjectTest, ThePrivateContextIsMadeOnceInAWorldOfItsOwn) {
  EngineInstanceData* data = EngineInstanceData::From(isolate());
  v8::Local<v8::Context> first = data->PrivateContext();
  ASSERT_FALSE(first.IsEmpty());
  EXPECT_EQ(data->PrivateContext(), first);
  EXPECT_EQ(ScriptContextState::FromContext(first)->world().kind(), 3);
}

using InterfaceObjectDeathTest = InterfaceObjectTest;

TEST_F(InterfaceObjectDeathTest, EnteringScriptWhileForbiddenTrapsUnlessInternal) {
  // Compiled and evaluated before script is forbidden, so the calls below are the only script
  // entries under test.
  v8::Local<v8::Function> function = Run("(function () { return 5; })").As<v8::Function>();
  {
    // The engine's own runs proceed while script is forbidden.
    ScriptForbiddenSection forbid;
    InternalScriptEntryScope internal;
    v8::Local<v8::Value> result;
    ASSERT_TRUE(function->Call(context(), context()->Global(), 0, nullptr).ToLocal(&result));
    EXPECT_EQ(result->Int32Value(context()).FromJust(), 5);
  }
  // The statement runs in a child process, so neither the trap nor the forbidden section touches
  // this one. Should the call succeed, the `return` leaves the statement early, which the death
  // test counts as a failure, just as it does falling off the end.
  EXPECT_DEATH(
      {
        ScriptForbiddenSection forbid;
        v8::Local<v8::Value> ignored;
        if (function->Call(context(), context()->Global(), 0, nullptr).ToLocal(&ignored)) return;
      },
      "script entered on the main thread while script is forbidden");
}

}  // namespace
}  // namespace engine
