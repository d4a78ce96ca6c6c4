#include "app/api/page/channel_reply.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"
#include "base/values/message_reader.h"

namespace app {
namespace {

constexpr int32_t kRouting = 5;
constexpr uint32_t kType = runtime_base::MakeMessageType(0x2c, 4);

// The page's contents as the main side sees it: keeps every message sent back to the page.
class RecordingPage final : public runtime_base::ReplyTarget {
 public:
  bool Send(std::unique_ptr<runtime_base::HostMessage> message) override {
    sent.push_back(std::move(message));
    return true;
  }
  std::vector<std::unique_ptr<runtime_base::HostMessage>> sent;
};

std::unique_ptr<runtime_base::HostMessage> ChannelMessage(bool waits) {
  auto message = std::make_unique<runtime_base::HostMessage>(kRouting, kType);
  if (waits) {
    message->set_flags(message->flags() | runtime_base::kSyncMessageFlag);
    message->set_request_id(77);
  }
  message->WriteString8("channel");
  return message;
}

class ChannelReplyTest : public ScriptEngineTest {
 protected:
  std::string RunToText(const std::string& source) {
    v8::Local<v8::Value> result = Run(source);
    EXPECT_FALSE(result.IsEmpty()) << LastErrorMessage();
    return result.IsEmpty() ? "" : ScriptValueToUtf8StringOrEmpty(result);
  }
};

TEST_F(ChannelReplyTest, ARequestThatWaitsIsAnsweredOnceWithItsOwnId) {
  RecordingPage page;
  v8::Local<v8::Object> sender = v8::Object::New(isolate());
  SetGlobal("view", sender);
  SetGlobal("e", MakeChannelMessageEvent(isolate(), sender, &page, *ChannelMessage(true)));
  EXPECT_EQ(RunToText("String(e.sender === view)"), "true");
  EXPECT_EQ(RunToText("[e.sendReply('pong'), e.sendReply('again')].join()"), "true,false");
  ASSERT_EQ(page.sent.size(), 1u);
  const runtime_base::HostMessage& reply = *page.sent[0];
  EXPECT_TRUE(reply.is_reply());
  EXPECT_FALSE(reply.is_reply_error());
  EXPECT_EQ(reply.request_id(), 77u);
  EXPECT_EQ(reply.routing_id(), kRouting);
  EXPECT_EQ(reply.type(), kType);
  base::MessageReader reader(reply);
  std::u16string text;
  ASSERT_TRUE(reader.NextString16(&text));
  EXPECT_EQ(text, u"pong");
}

TEST_F(ChannelReplyTest, AnAnswerAfterThePageDiedIsRefused) {
  auto page = std::make_unique<RecordingPage>();
  SetGlobal("e", MakeChannelMessageEvent(isolate(), v8::Null(isolate()), page.get(),
                                         *ChannelMessage(true)));
  page.reset();
  EXPECT_EQ(RunToText("String(e.sendReply('late'))"), "false");
}

TEST_F(ChannelReplyTest, AMessageThatWaitsForNothingGetsAPlainEvent) {
  RecordingPage page;
  SetGlobal("e",
            MakeChannelMessageEvent(isolate(), v8::Null(isolate()), &page, *ChannelMessage(false)));
  EXPECT_EQ(RunToText("typeof e.sendReply"), "undefined");
  EXPECT_EQ(RunToText("e.preventDefault(); String(e.defaultPrevented)"), "true");
  EXPECT_TRUE(page.sent.empty());
}

TEST_F(ChannelReplyTest, OnlyARequestThatWaitsIsRefusedWithTheErrorReply) {
  struct Case {
    const char* name;
    bool waits;
    bool answered;
  };
  for (const Case& c : std::vector<Case>{{"waits", true, true}, {"posted", false, false}}) {
    SCOPED_TRACE(c.name);
    RecordingPage page;
    EXPECT_EQ(RefuseChannelRequest(&page, *ChannelMessage(c.waits)), c.answered);
    ASSERT_EQ(page.sent.size(), c.answered ? 1u : 0u);
    if (!c.answered) continue;
    EXPECT_TRUE(page.sent[0]->is_reply_error());
    EXPECT_EQ(page.sent[0]->request_id(), 77u);
  }
  EXPECT_FALSE(RefuseChannelRequest(nullptr, *ChannelMessage(true)));
}

}  // namespace
}  // namespace app
