/*
 * Checks a script function holder from creation to finalization: which values give no holder, what
 * Invoke passes to the function, and that Invoke answers false when the function throws or its
 * context has lost its owner. Script sees the fixture's native object as `test`, and some results
 * come back through script globals that the test reads after the calls.
 */
#include "engine/bindings/callbacks/script_callback_function.h"

#include <gtest/gtest.h>

#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_collection.h"

namespace engine {
namespace {

class CallbackTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    object_ = MakeGarbageCollected<TestWrappable>();
    SetGlobal("test", WrapNative(object_, context()->Global(), isolate()));
  }
  void TearDown() override {
    // The holders made here are unreferenced now: collected, they release their context states.
    object_ = nullptr;
    CollectGarbageNow();
    BindingTest::TearDown();
  }
  TestWrappable* object_ = nullptr;
};

TEST_F(CallbackTest, CreateGivesNullForNoFunction) {
  EXPECT_EQ(ScriptCallbackFunction::Create(state(), {}), nullptr);
  EXPECT_EQ(ScriptCallbackFunction::Create(state(), Run("undefined")), nullptr);
  EXPECT_EQ(ScriptCallbackFunction::Create(state(), Run("null")), nullptr);
}

TEST_F(CallbackTest, InvokePassesTheReceiverAndTheNumber) {
  ScriptCallbackFunction* callback = ScriptCallbackFunction::Create(
      state(), Run("var seen = []; (function(n) { seen.push(this === test, n); return 1; })"));
  ASSERT_NE(callback, nullptr);
  EXPECT_TRUE(callback->Invoke(object_, 42));
  EXPECT_TRUE(callback->Invoke(object_, -1));
  // Two calls push two entries each; `true` shows that `this` was the very wrapper stored as
  // `test`.
  EXPECT_EQ(RunString("seen.join()"), "true,42,true,-1");
}

bool reported = false;
void RecordMessage(v8::Local<v8::Message>, v8::Local<v8::Value>) { reported = true; }

TEST_F(CallbackTest, AThrowingCallbackIsReportedAndGivesFalse) {
  reported = false;
  isolate()->AddMessageListener(&RecordMessage);
  ScriptCallbackFunction* callback =
      ScriptCallbackFunction::Create(state(), Run("(function() { throw new Error('boom'); })"));
  EXPECT_FALSE(callback->Invoke(object_, 0));
  isolate()->RemoveMessageListeners(&RecordMessage);
  EXPECT_TRUE(reported);
  // The fixture's own try-catch stays empty: the error went to the listener and did not travel on
  // to the native caller.
  EXPECT_FALSE(try_catch().HasCaught());
  // The caller carries on.
  EXPECT_TRUE(RunBool("true"));
}

TEST_F(CallbackTest, ADetachedContextIsNotCalled) {
  v8::Local<v8::Context> frame = NewContext(&state()->world());
  ScriptContextState* frame_state = ScriptContextState::FromContext(frame);
  ScriptCallbackFunction* callback;
  {
    // The function is made while the frame is entered, so `calls` is a global of the frame and
    // must be read there too.
    v8::Context::Scope enter(frame);
    callback = ScriptCallbackFunction::Create(
        frame_state, Run("var calls = 0; (function() { ++calls; return calls; })"));
  }
  EXPECT_TRUE(callback->Invoke(object_, 0));
  const void* owner = frame_state->owner();
  frame_state->set_owner(nullptr);  // as the frame's detachment does
  EXPECT_FALSE(callback->Invoke(object_, 0));
  frame_state->set_owner(owner);
  v8::Context::Scope enter(frame);
  // The first Invoke raised `calls` from 0 to 1; a second run would have made it 2.
  EXPECT_EQ(RunString("String(calls)"), "1");
}

int finalized = 0;
class CountedCallback : public ScriptCallbackFunction {
 public:
  using ScriptCallbackFunction::ScriptCallbackFunction;
  ~CountedCallback() override { ++finalized; }
};

// Kept out of line so that the holder's address does not linger in the test's own stack frame.
__attribute__((noinline)) void MakeUnreferencedCallback(ScriptContextState* state,
                                                        v8::Local<v8::Value> function) {
  MakeGarbageCollected<CountedCallback>(state, function);
}

TEST_F(CallbackTest, AnUnreferencedHolderIsFinalizedAfterItsFunctionWasReclaimed) {
  finalized = 0;
  {
    // Ends the local handle to the function with the block; it would otherwise keep the function
    // alive through the collection.
    v8::HandleScope scope(isolate());
    MakeUnreferencedCallback(state(), Run("(function() {})"));
  }
  // Nothing traces the holder: the script engine reclaims the function first, then the engine
  // heap's sweep destroys the holder, which must not touch the reclaimed handle.
  isolate()->RequestGarbageCollectionForTesting(
      v8::Isolate::kFullGarbageCollection,
      v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  EXPECT_TRUE(CollectGarbageNow());
  EXPECT_EQ(finalized, 1);
}

}  // namespace
}  // namespace engine
