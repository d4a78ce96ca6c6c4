#include "app/api/speech/voice_speech_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/api/speech/speech_controller.h"
#include "base/tasks/task_loop.h"
#include "win/services/speech_voice.h"

namespace app {
namespace {

// Records "source:kind@index" for every event it hears, and tells the test after each one.
class RecordingSpeechDelegate final : public SpeechEventDelegate {
 public:
  void OnSpeechEvent(SpeechUtterance* utterance, int32_t kind, int32_t index,
                     const std::string& message) override {
    events.push_back(std::to_string(utterance->source_id) + ":" + std::to_string(kind) + "@" +
                     std::to_string(index) + (message.empty() ? "" : " " + message));
    if (on_event) on_event();
  }
  bool Heard(const std::string& event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  std::vector<std::string> events;
  std::function<void()> on_event;
  base::WeakLinkIssuerFor<SpeechEventDelegate> links{this};
};

class VoiceSpeechPlatformTest : public testing::Test {
 protected:
  void SetUp() override {
    win::ClearSpokenUtterances();
    controller_.SetPlatform(platform_.get());
  }
  void TearDown() override {
    win::SetSpeechOutputHeld(false);
    win::SetSpeechVoiceAvailable(true);
  }

  std::unique_ptr<SpeechUtterance> Utterance(int32_t source, std::string text,
                                             bool can_enqueue = false) {
    auto utterance = std::make_unique<SpeechUtterance>(this);
    utterance->source_id = source;
    utterance->text = std::move(text);
    utterance->can_enqueue = can_enqueue;
    utterance->event_delegate = delegate_.links.GetWeakLink();
    return utterance;
  }

  // Runs the loop until `event` was heard.
  void RunUntilHeard(const std::string& event) {
    if (delegate_.Heard(event)) return;
    base::LoopRun run;
    delegate_.on_event = [&] {
      if (delegate_.Heard(event)) run.Quit();
    };
    run.Run();
    delegate_.on_event = nullptr;
  }
  // Lets the voice finish what it has and the loop hand over every event left.
  void Settle() {
    ASSERT_NE(platform_->voice(), nullptr);
    ASSERT_EQ(platform_->voice()->WaitUntilDone(0xFFFFFFFF), win::kSOk);
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }

  // The loop first: the voice calls back through this thread's window messages.
  base::TaskLoop loop_{base::TaskLoop::kTypeUi};
  RecordingSpeechDelegate delegate_;
  std::unique_ptr<VoiceSpeechPlatform> platform_ =
      std::make_unique<VoiceSpeechPlatform>(&controller_);
  SpeechController controller_;
};

// Start, sentence and word boundaries at their places in the utterance (not in the text with the
// pitch markup in front), then the end; the desktop heard audio for the words alone.
TEST_F(VoiceSpeechPlatformTest, SpeaksWithEventsInOrderAndAudio) {
  ASSERT_TRUE(platform_->IsAvailable());
  auto utterance = Utterance(1, "Hello wide world. Second one.");
  utterance->pitch = 1.5;
  controller_.Speak(std::move(utterance));
  RunUntilHeard("1:1@29");
  EXPECT_EQ(delegate_.events,
            (std::vector<std::string>{"1:0@0", "1:3@0", "1:2@0", "1:2@6", "1:2@11", "1:3@18",
                                      "1:2@18", "1:2@25", "1:1@29"}));
  const std::vector<win::SpokenUtteranceRecord> spoken = win::GetSpokenUtterances();
  ASSERT_EQ(spoken.size(), 1u);
  EXPECT_EQ(spoken[0].text, u"Hello wide world. Second one.");
  EXPECT_EQ(spoken[0].pitch, 5);
  EXPECT_FALSE(spoken[0].cancelled);
  EXPECT_GT(spoken[0].samples, 0u);
  EXPECT_GT(spoken[0].peak, 1000);
  EXPECT_GT(spoken[0].DurationMilliseconds(), 500u);
  EXPECT_FALSE(spoken[0].voice.empty());
  EXPECT_FALSE(platform_->IsSpeaking());
}

// Rate multipliers become the voice's steps (exactly 1 is step 0; 0 and beyond 10 are held to
// the range), pitch beyond 2 is held to the markup's range and a volume above 1 is refused;
// negative values leave rate, volume and pitch as they were.
TEST_F(VoiceSpeechPlatformTest, ParametersReachTheVoice) {
  struct Case {
    double rate, pitch, volume;
    long expected_rate;
    uint16_t expected_volume;
    int expected_pitch;
  };
  const Case cases[] = {
      {10, 1, 0.5, 10, 50, 0},
      {1, 2, -1, 0, 50, 10},
      {-1, -1, 1, 0, 100, 0},
      {0.1, 0, 0, -10, 0, -10},
      {0, -1, -1, -10, 0, 0},
      {100, 1.5, 1, 10, 100, 5},
      // Beyond every range, as a page may ask: held, or refused by the voice.
      {1e30, 1e30, 1e30, 10, 100, 10},
      {-1, 7, 1.01, 10, 100, 10},
  };
  win::SetSpeechOutputHeld(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << " pitch " << c.pitch);
    ASSERT_TRUE(platform_->Speak(1, "x", "", SpeechVoice(), c.rate, c.pitch, c.volume));
    long rate = 99;
    uint16_t volume = 999;
    platform_->voice()->GetRate(&rate);
    platform_->voice()->GetVolume(&volume);
    EXPECT_EQ(rate, c.expected_rate);
    EXPECT_EQ(volume, c.expected_volume);
  }
  win::SetSpeechOutputHeld(false);
  Settle();
  const std::vector<win::SpokenUtteranceRecord> spoken = win::GetSpokenUtterances();
  ASSERT_EQ(spoken.size(), std::size(cases));
  for (size_t i = 0; i < spoken.size(); ++i) {
    EXPECT_EQ(spoken[i].pitch, cases[i].expected_pitch) << i;
    EXPECT_EQ(spoken[i].text, u"x") << i;
  }
}

// A stop interrupts the utterance mid-stream and cancels the queued ones; none of them is spoken
// afterwards and nothing more is reported.
TEST_F(VoiceSpeechPlatformTest, StopEndsTheQueue) {
  win::SetSpeechOutputHeld(true);
  controller_.Speak(Utterance(1, "The first of three"));
  controller_.Speak(Utterance(2, "The second", /*can_enqueue=*/true));
  controller_.Speak(Utterance(3, "The third", /*can_enqueue=*/true));
  RunUntilHeard("1:0@0");
  EXPECT_TRUE(platform_->IsSpeaking());
  controller_.Stop();
  win::SetSpeechOutputHeld(false);
  Settle();
  EXPECT_EQ(delegate_.events, (std::vector<std::string>{"1:0@0", "1:5@-1", "2:6@-1", "3:6@-1"}));
  EXPECT_EQ(controller_.QueueLength(), 0u);
  EXPECT_FALSE(platform_->IsSpeaking());
  for (const win::SpokenUtteranceRecord& record : win::GetSpokenUtterances()) {
    EXPECT_NE(record.text, u"The second");
    EXPECT_NE(record.text, u"The third");
    if (record.text == u"The first of three") {
      EXPECT_TRUE(record.cancelled);
    }
  }
}

// Pause needs an utterance; a stop while paused resumes the voice, so the next utterance speaks.
TEST_F(VoiceSpeechPlatformTest, StopWhilePausedResumesFirst) {
  platform_->Pause();
  EXPECT_FALSE(platform_->paused());
  EXPECT_TRUE(delegate_.events.empty());

  win::SetSpeechOutputHeld(true);
  controller_.Speak(Utterance(1, "Paused in the middle"));
  RunUntilHeard("1:0@0");
  controller_.Pause();
  EXPECT_TRUE(platform_->paused());
  EXPECT_TRUE(delegate_.Heard("1:8@0"));
  win::SetSpeechOutputHeld(false);
  controller_.Stop();
  EXPECT_FALSE(platform_->paused());

  controller_.Speak(Utterance(2, "Then this"));
  RunUntilHeard("2:1@9");
  EXPECT_EQ(delegate_.events, (std::vector<std::string>{"1:0@0", "1:8@0", "1:5@-1", "2:0@0",
                                                        "2:3@0", "2:2@0", "2:2@5", "2:1@9"}));
}

// The one voice is listed; an utterance asking for a voice and language nobody has is spoken by
// the platform's default voice.
TEST_F(VoiceSpeechPlatformTest, UnknownVoiceFallsBackToThePlatformVoice) {
  std::vector<SpeechVoice> voices;
  controller_.ListVoices(nullptr, &voices);
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].name, kPlatformVoiceName);
  EXPECT_EQ(voices[0].name.size(), 6u);
  EXPECT_TRUE(voices[0].native);
  EXPECT_EQ(voices[0].event_kinds, (std::set<int32_t>{kSpeechStart, kSpeechEnd, kSpeechWordBoundary,
                                                      kSpeechSentenceBoundary, kSpeechMarker,
                                                      kSpeechPause, kSpeechResume}));

  auto utterance = Utterance(1, "Anyone");
  utterance->voice_name = "Nobody";
  utterance->language = "xx-YY";
  controller_.Speak(std::move(utterance));
  RunUntilHeard("1:1@6");
  EXPECT_TRUE(delegate_.Heard("1:0@0"));
  EXPECT_EQ(win::GetSpokenUtterances().size(), 1u);
}

// Without the voice class nothing is listed, an utterance ends in an error with its reason, and
// the other operations do nothing.
TEST_F(VoiceSpeechPlatformTest, AbsentVoiceClassReportsErrors) {
  win::SetSpeechVoiceAvailable(false);
  auto platform = std::make_unique<VoiceSpeechPlatform>(&controller_);
  controller_.SetPlatform(platform.get());
  EXPECT_FALSE(platform->IsAvailable());
  std::vector<SpeechVoice> voices;
  controller_.ListVoices(nullptr, &voices);
  EXPECT_TRUE(voices.empty());

  controller_.Speak(Utterance(1, "Nobody hears this"));
  EXPECT_EQ(delegate_.events,
            (std::vector<std::string>{"1:7@-1 " + std::string(kNoSpeechVoiceError)}));
  EXPECT_FALSE(platform->IsSpeaking());
  platform->Pause();
  platform->Resume();
  platform->StopSpeaking();
  EXPECT_FALSE(platform->paused());
  EXPECT_EQ(delegate_.events.size(), 1u);
  EXPECT_TRUE(win::GetSpokenUtterances().empty());
  controller_.SetPlatform(platform_.get());
}

}  // namespace
}  // namespace app
