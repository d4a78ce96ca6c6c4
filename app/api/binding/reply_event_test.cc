/*
 * Runs reply events from script inside a test engine and checks what reaches the target. Events
 * are put in script globals, script calls their members, and a recording target keeps the messages
 * so that their number, text and error mark can be compared, along with how many observers still
 * watch it. A reply starts with one integer written natively and the answer text must follow it,
 * so reading both back in that order shows that the text was appended. The last two tests drop the
 * references to their events and force a collection, to see what an event sends, or does not send,
 * as it dies.
 */
#include "app/api/binding/reply_event.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/binding/collection_for_testing.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"
#include "base/values/message_reader.h"

namespace app {
namespace {

// A page's stand-in on the main side: keeps what is sent through it and answers `accept`.
class RecordingTarget final : public runtime_base::ReplyTarget {
 public:
  explicit RecordingTarget(bool accept = true) : accept_(accept) {}
  // The message is kept even when the verdict is false, so a test can tell an answer the target
  // refused, which arrives here, from one that was never sent.
  bool Send(std::unique_ptr<runtime_base::HostMessage> message) override {
    sent.push_back(std::move(message));
    return accept_;
  }
  std::vector<std::unique_ptr<runtime_base::HostMessage>> sent;

 private:
  bool accept_;
};

// Makes a half-written reply, with one integer already in it. AnswerOf expects the same 41 in
// front of the text, so the two must change together.
std::unique_ptr<runtime_base::HostMessage> PendingReply() {
  auto reply =
      std::make_unique<runtime_base::HostMessage>(3, runtime_base::MakeMessageType(0x2b, 1));
  reply->WriteInt32(41);  // what the dispatcher wrote before the answer
  return reply;
}

// The answer text of a sent reply.
std::u16string AnswerOf(const runtime_base::HostMessage& reply) {
  base::MessageReader reader(reply);
  int32_t before = 0;
  // A text no test expects, so a read that stops at the integer cannot pass for an empty answer.
  std::u16string text = u"unread";
  // The short circuit keeps the order of the message: the integer first, then the text behind it.
  EXPECT_TRUE(reader.NextInt32(&before) && reader.NextString16(&text));
  EXPECT_EQ(before, 41);
  return text;
}

class ReplyEventTest : public ScriptEngineTest {
 protected:
  // A failed script gives an empty result; the failure is recorded with the engine's message and
  // the test goes on with an empty text. The scripts passed here end in join() or String(...), so
  // that their result is a string.
  std::string RunToText(const std::string& source) {
    v8::Local<v8::Value> result = Run(source);
    EXPECT_FALSE(result.IsEmpty()) << LastErrorMessage();
    return result.IsEmpty() ? "" : ScriptValueToUtf8StringOrEmpty(result);
  }
};

TEST_F(ReplyEventTest, OneAnswerIsSentThenEveryOtherIsRefused) {
  RecordingTarget target(/*accept=*/true);
  v8::Local<v8::Object> sender = v8::Object::New(isolate());
  SetGlobal("s", sender);
  SetGlobal("e", CreateEventObject(isolate(), sender, &target, PendingReply()));
  // The event watches its target as soon as it is made, before anyone answers.
  EXPECT_EQ(target.reply_target_observer_count(), 1u);
  // Array elements are evaluated from left to right, so the first sendReply is the answer and the
  // second finds the reply already gone.
  EXPECT_EQ(RunToText("[e.sender === s, e.sendReply('d\\u00f6ne'), e.sendReply('again')].join()"),
            "true,true,false");
  EXPECT_EQ(target.reply_target_observer_count(), 0u);  // an answered event stops watching
  ASSERT_EQ(target.sent.size(), 1u);
  EXPECT_EQ(AnswerOf(*target.sent[0]), u"d\u00f6ne");

  // The target's verdict is the answer; an empty text is a zero count.
  RecordingTarget refusing(/*accept=*/false);
  SetGlobal("e", CreateEventObject(isolate(), sender, &refusing, PendingReply()));
  EXPECT_EQ(RunToText("String(e.sendReply(''))"), "false");
  // The false above is the verdict on a message that did arrive: a refused answer is still handed
  // over once.
  ASSERT_EQ(refusing.sent.size(), 1u);
  EXPECT_EQ(AnswerOf(*refusing.sent[0]), u"");
}

TEST_F(ReplyEventTest, AnAnswerAfterTheTargetWentAwayIsRefused) {
  // Held by pointer so that the test can destroy the target while the event is still reachable
  // from script.
  auto target = std::make_unique<RecordingTarget>();
  SetGlobal("e", CreateEventObject(isolate(), v8::Null(isolate()), target.get(), PendingReply()));
  target.reset();
  // The flag member needs no target, so it takes effect even though the answer beside it is
  // refused.
  EXPECT_EQ(RunToText("e.preventDefault(); [e.sendReply('late'), e.defaultPrevented].join()"),
            "false,true");
}

TEST_F(ReplyEventTest, WithoutTargetOrReplyTheEventIsPlain) {
  RecordingTarget target;
  // A pending event needs both halves. A target without a reply, and below it a reply without a
  // target, each give the plain object, which has preventDefault but no sendReply.
  SetGlobal("plain", CreateEventObject(isolate(), v8::Null(isolate()), &target, nullptr));
  SetGlobal("bare", CreateEventObject(isolate(), v8::Null(isolate()), nullptr, PendingReply()));
  EXPECT_EQ(RunToText("[typeof plain.sendReply, typeof bare.sendReply, "
                      " typeof plain.preventDefault].join()"),
            "undefined,undefined,function");
  EXPECT_TRUE(target.sent.empty());

  // An unbound event refuses to answer; its flag member still works.
  auto [wrapper, event] = ReplyEvent::Create(isolate());
  ASSERT_NE(event, nullptr);
  // Create leaves the target null, and a null target is what "not pending" means.
  EXPECT_FALSE(event->is_pending());
  SetGlobal("unbound", wrapper);
  EXPECT_EQ(RunToText("unbound.preventDefault(); "
                      "[unbound.sendReply('x'), unbound.defaultPrevented].join()"),
            "false,true");
}

TEST_F(ReplyEventTest, WrongReceiversAndArgumentsThrowAndSendNothing) {
  RecordingTarget target;
  SetGlobal("e", CreateEventObject(isolate(), v8::Null(isolate()), &target, PendingReply()));
  struct Case {
    const char* call;
    const char* kind;
  };
  // The first two rows fail on the text argument, the last two on the receiver. An object that
  // merely inherits from the event finds sendReply through its prototype but is no wrapper itself.
  const Case kCases[] = {
      {"e.sendReply(7)", "TypeError"},
      {"e.sendReply()", "TypeError"},
      {"e.sendReply.call({}, 'x')", "Error"},
      {"e.sendReply.call(Object.create(e), 'x')", "Error"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.call);
    EXPECT_TRUE(Run(c.call).IsEmpty());
    EXPECT_EQ(LastErrorKind(), c.kind);
  }
  EXPECT_TRUE(target.sent.empty());
  // The calls that threw must not have used up the single answer, so a proper call still succeeds.
  EXPECT_EQ(RunToText("String(e.sendReply('now'))"), "true");
}

TEST_F(ReplyEventTest, ListenersMarkItHandledAndACollectedEventSendsTheErrorReply) {
  RecordingTarget target;
  {
    // The local handle has to end before the collection below, as a live handle would keep the
    // wrapper, and with it the event, alive.
    v8::HandleScope scope(isolate());
    v8::Local<v8::Object> event =
        CreateEventObject(isolate(), v8::Null(isolate()), &target, PendingReply());
    SetGlobal("e", event);
    EXPECT_EQ(RunToText("e.preventDefault(); String(e.defaultPrevented)"), "true");
    EXPECT_EQ(target.reply_target_observer_count(), 1u);
    // The script global is the other reference to the wrapper, so it has to go as well.
    ASSERT_FALSE(Run("e = null").IsEmpty());
  }
  CollectAllGarbageForTesting(isolate());
  CollectAllGarbageForTesting(isolate());
  EXPECT_EQ(target.reply_target_observer_count(), 0u);  // the event is gone
  // The page waits for its answer, so the unanswered reply goes back marked as an error.
  ASSERT_EQ(target.sent.size(), 1u);
  EXPECT_TRUE(target.sent[0]->is_reply_error());
}

TEST_F(ReplyEventTest, ACollectedEventWhoseTargetWentFirstOrThatWasAnsweredSendsNoMore) {
  // Declared outside the block so that it outlives both collections; an extra reply sent by the
  // dying event would be recorded here.
  RecordingTarget answered;
  {
    auto target = std::make_unique<RecordingTarget>();
    v8::HandleScope scope(isolate());
    SetGlobal("gone",
              CreateEventObject(isolate(), v8::Null(isolate()), target.get(), PendingReply()));
    SetGlobal("done", CreateEventObject(isolate(), v8::Null(isolate()), &answered, PendingReply()));
    EXPECT_EQ(RunToText("String(done.sendReply('ok'))"), "true");
    target.reset();  // the page dies before anyone answers
    EXPECT_EQ(RunToText("String(gone.sendReply('late'))"), "false");
    ASSERT_FALSE(Run("gone = null; done = null").IsEmpty());
  }
  CollectAllGarbageForTesting(isolate());
  CollectAllGarbageForTesting(isolate());
  // Still one message: collecting an answered event adds no error reply behind the real answer.
  ASSERT_EQ(answered.sent.size(), 1u);
  EXPECT_FALSE(answered.sent[0]->is_reply_error());
  EXPECT_EQ(AnswerOf(*answered.sent[0]), u"ok");
}

}  // namespace
}  // namespace app
