// The window's posted messages as timers of its document (held while the document is paused,
// carrying the poster's gesture), its history-state events (waiting for the load, the newest
// winning), and the user's activation of its frame.

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/serialization/script_value_serializer.h"
#include "engine/dom/events/user_gesture_token.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class WindowMessagesTest : public RenderedFrameTest {
 protected:
  // The page's log of what its listeners heard.
  std::string Log() { return Run("log.join(' ')"); }

  // `source` evaluated in the page and serialized, as a history entry keeps its state.
  PlainRefPointer<ClonedValueData> State(const char* source) {
    v8::HandleScope handles(isolate());
    v8::Local<v8::Context> context = MainContextOf(frame_);
    v8::Context::Scope enter(context);
    BindingErrorState errors(isolate(), kOperationContext, "History", "pushState");
    return SerializeScriptValue(ScriptContextState::FromContext(context), RunValue(source), nullptr,
                                errors);
  }
  v8::Local<v8::Value> RunValue(const char* source) { return FrameTest::Run(source); }
};

TEST_F(WindowMessagesTest, APausedDocumentHoldsPostedMessagesUntilItResumes) {
  ShowPage("<script>var log = []; addEventListener('message', e => log.push(e.data));</script>");
  WindowObject* window = frame_->window();
  Document* document = frame_->document();
  Run("postMessage('first', '*'); log.push('posted')");
  EXPECT_EQ(window->pending_posted_message_count(), 1u);
  // Paused before the delivery task: the message waits instead of reaching no listener.
  document->SetContextPaused(true);
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(), "posted");
  // A message posted while paused is held from the start.
  Run("postMessage('second', '*')");
  runner_->RunUntilIdle();
  EXPECT_EQ(window->pending_posted_message_count(), 2u);
  document->SetContextPaused(false);
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(), "posted first second");
  EXPECT_EQ(window->pending_posted_message_count(), 0u);
}

// Each delivered message is a task of its own: the promise reactions its listener queued run
// before the next task, for a window's messages and a port's alike.
TEST_F(WindowMessagesTest, PromiseReactionsQueuedByAMessageListenerRunAfterIt) {
  ShowPage("<script>var log = [];"
           "addEventListener('message', e => Promise.resolve().then(() => log.push('window ' + e.data)));"
           "var channel = new MessageChannel();"
           "channel.port2.onmessage = e => Promise.resolve().then(() => log.push('port ' + e.data));"
           "</script>");
  Run("postMessage(1, '*'); channel.port1.postMessage(2)");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("log.join()"), "window 1,port 2");
}

TEST_F(WindowMessagesTest, AMessagePostedInAGestureActivatesTheRecipientFrame) {
  ShowPage("<script>var log = []; addEventListener('message', e => log.push(e.data));</script>");
  ASSERT_FALSE(frame_->has_received_user_activation());
  Run("postMessage('plain', '*')");
  runner_->RunUntilIdle();
  EXPECT_FALSE(frame_->has_received_user_activation());
  {
    GestureTokenScope gesture(UserGestureToken::Create());
    Run("postMessage('gesture', '*')");
  }
  EXPECT_FALSE(frame_->has_received_user_activation());
  runner_->RunUntilIdle();
  EXPECT_TRUE(frame_->has_received_user_activation());
  EXPECT_EQ(Log(), "plain gesture");
}

TEST_F(WindowMessagesTest, AScriptMadeMessageEventKeepsOnlyWindowsAndPortsAsSource) {
  ShowPage("<p id=p>page");
  EXPECT_EQ(Run("var c = new MessageChannel(), given = {k: 1};"
                "var e = new MessageEvent('message', {data: given, origin: 'o', lastEventId: 'i',"
                "  source: c.port2, ports: [c.port1], bubbles: true});"
                "[e.data === given, e.origin, e.lastEventId, e.source === c.port2,"
                " e.ports[0] === c.port1, e.bubbles, e.isTrusted, e instanceof Event].join()"),
            "true,o,i,true,true,true,false,true");
  EXPECT_EQ(Run("[new MessageEvent('m', {source: p}).source,"
                " new MessageEvent('m', {source: {}}).source,"
                " new MessageEvent('m').data, new MessageEvent('m').origin === ''].join()"),
            ",,,true");
  EXPECT_EQ(Run("try { new MessageEvent(); 'no' } catch (e) { e.name }"), "TypeError");
  EXPECT_EQ(Run("try { new MessageEvent('m', {ports: [1]}); 'no' } catch (e) { e.name }"),
            "TypeError");
}

TEST_F(WindowMessagesTest, AnEarlyHistoryStateWaitsForTheLoadAndTheNewestWins) {
  frame_ = NewFrame("https", "a.example");
  // The style element's load event is a task away: the document is not complete yet.
  frame_->LoadHtml("https://a.example/",
                   runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                   "<script>var log = [];"
                   "addEventListener('load', () => log.push('load'));"
                   "addEventListener('popstate', e => log.push('pop:' + JSON.stringify(e.state)"
                   "  + ':' + e.isTrusted));</script>"
                   "<style>p { color: red }</style>");
  WindowObject* window = frame_->window();
  ASSERT_NE(frame_->document()->ready_state(), kReadyStateComplete);
  window->EnqueueHistoryStateEvent(State("({n: 1})"));
  window->EnqueueHistoryStateEvent(State("({n: 2})"));
  EXPECT_TRUE(window->has_pending_history_state());
  EXPECT_EQ(Log(), "");
  runner_->RunUntilIdle();
  EXPECT_FALSE(window->has_pending_history_state());
  EXPECT_EQ(Log(), "load pop:{\"n\":2}:true");
  // Once complete, a state arrives at once.
  window->EnqueueHistoryStateEvent(State("'now'"));
  EXPECT_EQ(Log(), "load pop:{\"n\":2}:true pop:\"now\":true");
}

TEST_F(WindowMessagesTest, AHistoryStateForAWindowWithoutFrameIsDropped) {
  ShowPage("<p>page");
  PlainRefPointer<ClonedValueData> state = State("1");
  auto* window = MakeGarbageCollected<WindowObject>(nullptr, nullptr);
  window->EnqueueHistoryStateEvent(std::move(state));
  EXPECT_FALSE(window->has_pending_history_state());
}

}  // namespace
}  // namespace engine
