/*
 * Follows a pop state event's state through two script worlds, the page's own and an isolated one.
 * One test starts from an object that script gave to the constructor, the other from a serialized
 * value handed to the native Create. In both, the one native event is wrapped in each world and
 * its state read there, and in the page's world repeated reads must give the identical object.
 */
#include "engine/html/pop_state_event.h"

#include <gtest/gtest.h>

#include "engine/bindings/core/script_world.h"
#include "engine/bindings/serialization/script_value_serializer.h"
#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

class PopStateEventTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    world_ = EnsureIsolatedWorld(isolate(), 41);
  }

  // Runs `source` in a context of an isolated world with `event`'s wrapper there as `ev`.
  std::string RunInIsolatedWorld(PopStateEvent* event, const char* source) {
    v8::Local<v8::Context> other = NewContext(world_.get());
    v8::Context::Scope enter(other);
    SetGlobal("ev", WrapNative(event, {}, isolate()));
    return RunString(source);
  }

  InProcessFrame* frame_ = nullptr;
  PlainRefPointer<ScriptWorld> world_;
};

TEST_F(PopStateEventTest, AGivenStateIsItselfInItsWorldAndACopyElsewhere) {
  EXPECT_EQ(RunInFrame(frame_,
                       "var given = {k: 'v'};"
                       "var ev = new PopStateEvent('popstate', {state: given});"
                       "[ev.state === given, ev.state === ev.state, ev.type,"
                       " ev instanceof Event].join()"),
            "true,true,popstate,true");
  v8::Local<v8::Value> wrapper;
  {
    v8::Context::Scope enter(MainContextOf(frame_));
    wrapper = Run("ev");
  }
  // The cast is unchecked; it holds because the script above made ev with the PopStateEvent
  // constructor. Going back to the native event lets the helper wrap this very event again in the
  // isolated world.
  auto* event = static_cast<PopStateEvent*>(NativeOfWrapper(wrapper.As<v8::Object>()));
  EXPECT_EQ(RunInIsolatedWorld(event, "[ev.state.k, ev.state === ev.state].join()"), "v,true");

  // join() writes null and undefined alike as empty text, so two absent states leave just the
  // comma. The strict comparison that follows tells the two apart for an empty dictionary.
  EXPECT_EQ(RunInFrame(frame_,
                       "[new PopStateEvent('popstate').state,"
                       " new PopStateEvent('x', {state: undefined}).state].join()"),
            ",");
  EXPECT_EQ(RunInFrame(frame_, "new PopStateEvent('x', {}).state === null"), "true");
  EXPECT_EQ(RunInFrame(frame_, "try { new PopStateEvent(); 'no' } catch (e) { e.name }"),
            "TypeError");
}

TEST_F(PopStateEventTest, ASerializedStateIsReadOncePerScriptObject) {
  PlainRefPointer<ClonedValueData> data;
  {
    v8::Context::Scope enter(MainContextOf(frame_));
    BindingErrorState errors(isolate(), kOperationContext, "History", "pushState");
    data = SerializeScriptValue(ScriptContextState::FromContext(MainContextOf(frame_)),
                                Run("({n: 3})"), nullptr, errors);
    // On failure this leaves the test at once, so Create is not reached with null data.
    ASSERT_TRUE(data);
  }
  // The serialized data is moved into the event, so data must not be used afterwards. No type is
  // passed, yet script reads "popstate" below.
  PopStateEvent* event = PopStateEvent::Create(std::move(data));
  {
    v8::Context::Scope enter(MainContextOf(frame_));
    SetGlobal("fired", WrapNative(event, {}, isolate()));
  }
  EXPECT_EQ(RunInFrame(frame_, "[fired.state.n, fired.state === fired.state, fired.type].join()"),
            "3,true,popstate");
  // The page's world has already read the state by now; the isolated world must still get its
  // value from the same event.
  EXPECT_EQ(RunInIsolatedWorld(event, "ev.state.n"), "3");
  EXPECT_EQ(RunInFrame(frame_, "new PopStateEvent('popstate', {state: null}).state === null"),
            "true");
}

}  // namespace
}  // namespace engine
