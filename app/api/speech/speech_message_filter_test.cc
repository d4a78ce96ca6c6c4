#include "app/api/speech/speech_message_filter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/speech/single_voice_speech_platform.h"
#include "app/api/speech/speech_controller.h"
#include "app/messages/host_message_kinds.h"
#include "runtime_base/ipc/host_message.h"

namespace app {
namespace {

using runtime_base::HostMessage;

// Owns the messages passed to Send, so a test can still read their fields after the filter has
// finished with them.
class SentMessages final : public runtime_base::HostMessageSender {
 public:
  bool Send(std::unique_ptr<HostMessage> message) override {
    sent.push_back(std::move(message));
    return true;
  }
  std::vector<uint32_t> Types() const {
    std::vector<uint32_t> types;
    for (const auto& message : sent) types.push_back(message->type());
    return types;
  }
  std::vector<std::unique_ptr<HostMessage>> sent;
};

// The stand-in synthesiser, with the numbers of every utterance it was asked to speak.
class RecordingPlatform final : public SpeechPlatform {
 public:
  bool IsAvailable() override { return inner.IsAvailable(); }
  bool LoadBuiltInEngine(const void* context) override { return inner.LoadBuiltInEngine(context); }
  bool Speak(int32_t id, const std::string& text, const std::string& language,
             const SpeechVoice& voice, double rate, double pitch, double volume) override {
    // Noted before the call is forwarded, so an utterance the inner platform refuses would be
    // listed too.
    spoken.push_back({text, language, rate, pitch, volume});
    return inner.Speak(id, text, language, voice, rate, pitch, volume);
  }
  void StopSpeaking() override { inner.StopSpeaking(); }
  bool IsSpeaking() override { return inner.IsSpeaking(); }
  void AppendVoices(std::vector<SpeechVoice>* voices) override { inner.AppendVoices(voices); }
  void Pause() override { inner.Pause(); }
  void Resume() override { inner.Resume(); }
  void WillSpeak(const SpeechUtterance* u, const SpeechVoice& v) override { inner.WillSpeak(u, v); }
  std::string LastError() override { return inner.LastError(); }
  void ClearError() override { inner.ClearError(); }

  struct Spoken {
    std::string text, language;
    double rate, pitch, volume;
  };
  std::vector<Spoken> spoken;
  SingleVoiceSpeechPlatform inner;
};

class SpeechMessageFilterTest : public testing::Test {
 protected:
  void SetUp() override {
    // The inner platform gets the controller directly while the controller gets the outer one:
    // Speak calls pass through the recorder, events bypass it.
    platform_.inner.set_controller(&controller_);
    controller_.SetPlatform(&platform_);
    filter_ = base::MakeRefCounted<SpeechMessageFilter>(7, uint64_t{1} << 40, &sent_, &controller_);
  }
  // Runs while the sender and controller the filter points to still exist. After
  // NothingIsSentAfterDetach this is a second detach, so detaching must be repeatable.
  void TearDown() override { filter_->DetachFromService(); }
  int32_t Receive(const HostMessage& message) {
    return filter_->OnMessageReceived(message, &sent_);
  }
  int32_t SpeakRequest(int32_t id, const std::string& text, float a = 1, float b = 1, float c = 1) {
    return Receive(QueueRequestMessage(runtime_base::kControlRoutingId,
                                       RequestRecord{id, text, "en-US", "", a, b, c}));
  }
  void DeliverAll() {
    // The call in the condition does the work; the loop ends when no event is left.
    while (platform_.inner.DeliverNextEvent()) {
    }
  }

  // Members are destroyed in reverse order, so the filter reference goes first and the sender
  // last.
  SentMessages sent_;
  RecordingPlatform platform_;
  SpeechController controller_;
  base::RefPtr<SpeechMessageFilter> filter_;
};

TEST_F(SpeechMessageFilterTest, VoiceListWithOneDefault) {
  EXPECT_TRUE(filter_->HandlesType(RequestOptionListMessage::kType));
  EXPECT_FALSE(filter_->HandlesType(RequestStartedMessage::kType));
  EXPECT_EQ(Receive(RequestOptionListMessage(runtime_base::kControlRoutingId)), 0);
  ASSERT_EQ(sent_.sent.size(), 1u);
  OptionListMessage::Params fields;
  ASSERT_TRUE(OptionListMessage::Read(*sent_.sent[0], &fields));
  EXPECT_EQ(std::get<0>(fields), (std::vector<RequestOption>{{kStandInVoiceName, kStandInVoiceName,
                                                              kStandInVoiceLanguage, true, true}}));
  EXPECT_EQ(sent_.sent[0]->routing_id(), runtime_base::kControlRoutingId);
  EXPECT_EQ(sent_.sent[0]->priority(), 2);
  // A change of the list is sent at once.
  controller_.NotifyVoiceListChanged();
  EXPECT_EQ(sent_.sent.size(), 2u);
}

TEST_F(SpeechMessageFilterTest, NumbersAreRateThenPitchThenVolume) {
  // Three different values expose any swap: the first, 0.5, arrives as the volume, the second,
  // 2.0, as the rate and the third, 3.0, as the pitch. All are exact in binary, so the float to
  // double step keeps equality.
  EXPECT_EQ(SpeakRequest(3, "two words", 0.5f, 2.0f, 3.0f), 0);
  ASSERT_EQ(platform_.spoken.size(), 1u);
  EXPECT_EQ(platform_.spoken[0].text, "two words");
  EXPECT_EQ(platform_.spoken[0].language, "en-US");
  EXPECT_EQ(platform_.spoken[0].rate, 2.0);
  EXPECT_EQ(platform_.spoken[0].pitch, 3.0);
  EXPECT_EQ(platform_.spoken[0].volume, 0.5);
}

TEST_F(SpeechMessageFilterTest, TruncatedRequestIsBadAndNotSpoken) {
  HostMessage truncated(runtime_base::kControlRoutingId, QueueRequestMessage::kType);
  truncated.WriteInt32(4);
  truncated.WriteInt32(100);  // a text length past the end
  // The promised 100 bytes don't follow, so reading fails: the result is -1 instead of 0, and no
  // reply is sent.
  EXPECT_EQ(Receive(truncated), -1);
  EXPECT_TRUE(truncated.dispatch_error());
  EXPECT_TRUE(platform_.spoken.empty());
  EXPECT_TRUE(sent_.sent.empty());
}

TEST_F(SpeechMessageFilterTest, EventsInOrderWithOneEndEach) {
  SpeakRequest(1, "hi there");
  // Ends the first utterance before the second is requested, so the two don't overlap.
  DeliverAll();
  SpeakRequest(2, "x");
  Receive(FirstControlRequestMessage(runtime_base::kControlRoutingId));   // pause
  Receive(SecondControlRequestMessage(runtime_base::kControlRoutingId));  // resume
  DeliverAll();
  // Pause and resume came before DeliverAll, yet the second utterance's start must still precede
  // them.
  EXPECT_EQ(sent_.Types(),
            (std::vector<uint32_t>{0x3a002f, 0x3a0038, 0x3a0038, 0x3a0031,  // the first
                                   0x3a002f, 0x3a0033, 0x3a0035, 0x3a0038, 0x3a0031}));
  RequestFirstIndexMessage::Params word;
  ASSERT_TRUE(RequestFirstIndexMessage::Read(*sent_.sent[2], &word));
  // Request 1, index 3: "there" begins at byte 3 of "hi there".
  EXPECT_EQ(word, std::make_tuple(1, 3));
  // A stop interrupts the current one and cancels the queued.
  sent_.sent.clear();
  SpeakRequest(5, "long text");
  SpeakRequest(6, "queued");
  Receive(ThirdControlRequestMessage(runtime_base::kControlRoutingId));
  // No event was delivered before the stop, so request 5 has no start message here.
  EXPECT_EQ(sent_.Types(), (std::vector<uint32_t>{0x3a0040, 0x3a0042}));
}

TEST_F(SpeechMessageFilterTest, NothingIsSentAfterDetach) {
  SpeakRequest(1, "going");
  filter_->DetachFromService();
  DeliverAll();
  controller_.NotifyVoiceListChanged();
  // A detached filter still answers 0, but sends no list.
  EXPECT_EQ(Receive(RequestOptionListMessage(runtime_base::kControlRoutingId)), 0);
  EXPECT_TRUE(sent_.sent.empty());
}

}  // namespace
}  // namespace app
