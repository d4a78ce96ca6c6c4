#include "app/host/page_side/speech_message_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace app {
namespace {

using runtime_base::HostMessage;

class Recorder final : public runtime_base::HostMessageSender,
                       public SpeechMessageClient::Listener {
 public:
  bool Send(std::unique_ptr<HostMessage> message) override {
    sent.push_back(message->type());
    routings.push_back(message->routing_id());
    return accept;
  }
  void OnVoiceList(const std::vector<RequestOption>& voices) override {
    heard.push_back("voices " + std::to_string(voices.size()));
  }
  void OnSpeechEvent(int32_t id, SpeechEventKind kind, int32_t index,
                     const std::string& message) override {
    heard.push_back(std::to_string(id) + " " + std::string(SpeechEventName(kind)) + " " +
                    std::to_string(index) + " " + message);
  }

  bool accept = true;
  std::vector<uint32_t> sent;
  std::vector<int32_t> routings;
  std::vector<std::string> heard;
};

TEST(SpeechMessageClientTest, RequestsGoOutAsControlMessages) {
  Recorder recorder;
  SpeechMessageClient client(&recorder);
  EXPECT_TRUE(client.RequestVoiceList());
  EXPECT_EQ(client.Speak(RequestRecord{}), 1);
  EXPECT_TRUE(client.Pause());
  EXPECT_TRUE(client.Resume());
  EXPECT_TRUE(client.Stop());
  EXPECT_EQ(client.Speak(RequestRecord{}), 2);
  EXPECT_EQ(
      recorder.sent,
      (std::vector<uint32_t>{RequestOptionListMessage::kType, QueueRequestMessage::kType,
                             FirstControlRequestMessage::kType, SecondControlRequestMessage::kType,
                             ThirdControlRequestMessage::kType, QueueRequestMessage::kType}));
  for (int32_t routing : recorder.routings) EXPECT_EQ(routing, runtime_base::kControlRoutingId);

  // A failed send answers false, and an utterance not sent takes no id.
  recorder.accept = false;
  EXPECT_FALSE(client.Pause());
  EXPECT_EQ(client.Speak(RequestRecord{}), 0);
  recorder.accept = true;
  EXPECT_EQ(client.Speak(RequestRecord{}), 3);

  SpeechMessageClient unconnected;
  EXPECT_FALSE(unconnected.RequestVoiceList());
  EXPECT_EQ(unconnected.Speak(RequestRecord{}), 0);
}

TEST(SpeechMessageClientTest, EveryAnswerKindReachesTheListenerByName) {
  Recorder recorder;
  SpeechMessageClient client;
  client.set_listener(&recorder);
  const int32_t control = runtime_base::kControlRoutingId;
  struct Case {
    std::unique_ptr<HostMessage> message;
    const char* heard;
  } cases[] = {
      {std::make_unique<OptionListMessage>(control, std::vector<RequestOption>(2)), "voices 2"},
      {std::make_unique<RequestStartedMessage>(control, 4), "4 start 0 "},
      {std::make_unique<RequestFirstIndexMessage>(control, 4, 6), "4 word 6 "},
      {std::make_unique<RequestSecondIndexMessage>(control, 4, 9), "4 sentence 9 "},
      {std::make_unique<RequestIgnoredIndexMessage>(control, 4, 2), "4 marker 2 "},
      {std::make_unique<RequestPausedMessage>(control, 4), "4 pause 0 "},
      {std::make_unique<RequestResumedMessage>(control, 4), "4 resume 0 "},
      {std::make_unique<RequestCancelledMessage>(control, 4), "4 interrupted 0 "},
      {std::make_unique<RequestInterruptedMessage>(control, 4), "4 cancelled 0 "},
      {std::make_unique<RequestFailedMessage>(control, 4, "no voice"), "4 error 0 no voice"},
      {std::make_unique<RequestEndedMessage>(control, 4), "4 end 0 "},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.heard);
    recorder.heard.clear();
    EXPECT_TRUE(client.OnControlMessageReceived(*entry.message));
    EXPECT_EQ(recorder.heard, std::vector<std::string>{entry.heard});
  }
}

TEST(SpeechMessageClientTest, AnswersThatDoNotReadAreDroppedAndOthersLeft) {
  Recorder recorder;
  SpeechMessageClient client;
  client.set_listener(&recorder);
  // A word event whose index is missing: taken, but nothing is reported.
  HostMessage short_word(runtime_base::kControlRoutingId, RequestFirstIndexMessage::kType);
  short_word.WriteInt32(4);
  EXPECT_TRUE(client.OnControlMessageReceived(short_word));
  // Requests and other classes are not the client's.
  EXPECT_FALSE(
      client.OnControlMessageReceived(RequestOptionListMessage(runtime_base::kControlRoutingId)));
  EXPECT_FALSE(
      client.OnControlMessageReceived(HostMessage(runtime_base::kControlRoutingId, 0x7f0001)));
  EXPECT_TRUE(recorder.heard.empty());
}

}  // namespace
}  // namespace app
