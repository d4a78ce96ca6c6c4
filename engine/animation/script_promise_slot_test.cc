#include "engine/animation/script_promise_slot.h"

#include <gtest/gtest.h>

#include "engine/bindings/core/script_world.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/dom/nodes/execution_context.h"

namespace engine {
namespace {

class TestContext final : public ExecutionContext {
 public:
  bool CanExecuteScripts(int32_t) const override { return true; }
};

// The states the lookup answers with, one per world.
ScriptContextState* g_main_state = nullptr;
ScriptContextState* g_isolated_state = nullptr;

ScriptContextState* LookUpState(ExecutionContext*, const ScriptWorld& world) {
  return world.IsMainWorld() ? g_main_state : g_isolated_state;
}

// A slot whose holder is a plain object per context (kept alive here, as a native keeps its
// wrappers), resolving with 42 and rejecting with "gone".
class NumberSlot final : public ScriptPromiseSlot {
 public:
  NumberSlot(ExecutionContext* context, uint32_t kind) : ScriptPromiseSlot(context, kind) {}
  ~NumberSlot() override {
    for (auto& wrapper : wrappers_) wrapper.Reset();
  }

 protected:
  v8::Local<v8::Object> CreateHolderWrapper(v8::Isolate* isolate,
                                            v8::Local<v8::Context> creation_context) override {
    v8::Local<v8::Object> wrapper = v8::Object::New(isolate);
    wrappers_.emplace_back(isolate, wrapper);
    ++wrappers_made;
    return wrapper;
  }
  v8::Local<v8::Value> ResolvedValue(v8::Local<v8::Context> context) override {
    return v8::Number::New(context->GetIsolate(), 42);
  }
  v8::Local<v8::Value> RejectedValue(v8::Local<v8::Context> context) override {
    return v8::String::NewFromUtf8Literal(context->GetIsolate(), "gone");
  }

 public:
  int wrappers_made = 0;

 private:
  std::vector<v8::Global<v8::Object>> wrappers_;
};

class ScriptPromiseSlotTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    world_ = EnsureIsolatedWorld(isolate(), 57);
    isolated_ = v8::Global<v8::Context>(isolate(), NewContext(world_.get()));
    g_main_state = state();
    g_isolated_state = ScriptContextState::FromContext(isolated_.Get(isolate()));
    SetPromiseSlotScriptStateLookup(&LookUpState);
  }
  void TearDown() override {
    SetPromiseSlotScriptStateLookup(nullptr);
    g_main_state = g_isolated_state = nullptr;
    isolated_.Reset();
    world_ = PlainRefPointer<ScriptWorld>();
    BindingTest::TearDown();
  }

  // The promise of a handle, read in its own world's context.
  v8::Local<v8::Promise> Get(const PromiseHandle& handle) {
    if (handle.IsEmpty()) return v8::Local<v8::Promise>();
    v8::Context::Scope in_context(handle.state()->GetContext());
    return handle.V8Promise(isolate());
  }

  PlainRefPointer<ScriptWorld> world_;
  v8::Global<v8::Context> isolated_;
  TestContext context_;
};

TEST_F(ScriptPromiseSlotTest, EachWorldHasItsOwnPromiseAndSettlingReachesAll) {
  NumberSlot slot(&context_, ScriptPromiseSlot::kAnimationReady);
  v8::Local<v8::Promise> main = Get(slot.Promise(MainScriptWorld()));
  v8::Local<v8::Promise> isolated = Get(slot.Promise(*world_));
  ASSERT_FALSE(main.IsEmpty());
  ASSERT_FALSE(isolated.IsEmpty());
  EXPECT_NE(main, isolated);
  EXPECT_EQ(Get(slot.Promise(MainScriptWorld())), main);  // the same object until a reset
  EXPECT_EQ(slot.wrappers_made, 2);
  EXPECT_EQ(main->State(), v8::Promise::kPending);

  slot.Settle(ScriptPromiseSlot::kResolved);
  for (v8::Local<v8::Promise> promise : {main, isolated}) {
    ASSERT_EQ(promise->State(), v8::Promise::kFulfilled);
    EXPECT_EQ(promise->Result()->NumberValue(context()).FromJust(), 42);
  }
  // Asking again gives the settled promise, not a new one.
  EXPECT_EQ(Get(slot.Promise(*world_)), isolated);

  // After a reset each world gets a fresh pending promise; a world that asks only after the
  // slot settled gets one settled at once.
  slot.Reset();
  v8::Local<v8::Promise> fresh = Get(slot.Promise(MainScriptWorld()));
  EXPECT_NE(fresh, main);
  EXPECT_EQ(fresh->State(), v8::Promise::kPending);
  slot.Settle(ScriptPromiseSlot::kRejected);
  EXPECT_EQ(fresh->State(), v8::Promise::kRejected);
  v8::Local<v8::Promise> late = Get(slot.Promise(*world_));
  ASSERT_EQ(late->State(), v8::Promise::kRejected);
  EXPECT_TRUE(late->Result()->StrictEquals(v8::String::NewFromUtf8Literal(isolate(), "gone")));
  // Settling twice does not settle a world's promise again (its resolver is gone).
  slot.Settle(ScriptPromiseSlot::kResolved);
  EXPECT_EQ(fresh->State(), v8::Promise::kRejected);
}

TEST_F(ScriptPromiseSlotTest, KindsKeepTheirPromisesApart) {
  NumberSlot ready(&context_, ScriptPromiseSlot::kAnimationReady);
  NumberSlot finished(&context_, ScriptPromiseSlot::kAnimationFinished);
  EXPECT_TRUE(ScriptPromiseSlot::PromiseKeyOf(isolate(), 0) ==
              ScriptPromiseSlot::PromiseKeyOf(isolate(), 0));
  EXPECT_FALSE(ScriptPromiseSlot::PromiseKeyOf(isolate(), 0) ==
               ScriptPromiseSlot::PromiseKeyOf(isolate(), 2));
  EXPECT_FALSE(ScriptPromiseSlot::PromiseKeyOf(isolate(), 2) ==
               ScriptPromiseSlot::ResolverKeyOf(isolate(), 2));
  EXPECT_NE(Get(ready.Promise(MainScriptWorld())), Get(finished.Promise(MainScriptWorld())));
}

TEST_F(ScriptPromiseSlotTest, GivesNoPromiseWithoutAUsableContext) {
  {
    NumberSlot slot(nullptr, 0);
    EXPECT_TRUE(slot.Promise(MainScriptWorld()).IsEmpty());
  }
  {
    NumberSlot slot(&context_, 0);
    g_isolated_state = nullptr;  // the world has no script state in this context
    EXPECT_TRUE(slot.Promise(*world_).IsEmpty());
    EXPECT_EQ(slot.wrappers_made, 0);
    context_.SignalContextDestroyed();
    EXPECT_TRUE(slot.Promise(MainScriptWorld()).IsEmpty());
    slot.Settle(ScriptPromiseSlot::kResolved);  // nothing to settle, nothing breaks
    EXPECT_EQ(slot.state(), ScriptPromiseSlot::kResolved);
  }
}

}  // namespace
}  // namespace engine
