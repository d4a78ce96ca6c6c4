/*
 * Drives a SpeechController with substitute platforms and engines, and compares the exact sequence
 * of events that reaches the utterances' delegate. The fixture's platform holds its events until a
 * test pulls them with DeliverNextEvent, so a pause, a stop or a new utterance falls at a known
 * point between two events. Two further fakes cover an engine that reports nothing back and a
 * platform that refuses to speak. Voice matching is checked directly through the static
 * FindVoiceIndex, without speaking.
 */
#include "app/api/speech/speech_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/speech/single_voice_speech_platform.h"
#include "base/tasks/task_runner_handle.h"

namespace app {
namespace {

// Records "source:kind@index" for every event it hears.
class RecordingDelegate final : public SpeechEventDelegate {
 public:
  void OnSpeechEvent(SpeechUtterance* utterance, int32_t kind, int32_t index,
                     const std::string& message) override {
    // A word boundary (kind 2) at character 7 of utterance 1 is recorded as "1:2@7". A message is
    // appended after a space, so an error text would make an expected sequence fail visibly.
    events.push_back(std::to_string(utterance->source_id) + ":" + std::to_string(kind) + "@" +
                     std::to_string(index) + (message.empty() ? "" : " " + message));
  }
  std::vector<std::string> events;
  base::WeakLinkIssuerFor<SpeechEventDelegate> links{this};
};

// An external engine whose voices report no end event.
class SilentEngine final : public SpeechEngine {
 public:
  void AppendVoices(const void*, std::vector<SpeechVoice>* voices) override {
    SpeechVoice voice;
    voice.name = "engine voice";
    voice.language = "fr-FR";
    voice.engine_id = "silent";
    voices->push_back(voice);
  }
  // Sends no event back, so whatever ends the utterance must come from the controller itself.
  void Speak(SpeechUtterance* utterance, const SpeechVoice&) override {
    spoken.push_back(utterance->source_id);
  }
  void Stop(SpeechUtterance*) override {}
  void Pause(SpeechUtterance*) override {}
  void Resume(SpeechUtterance*) override {}
  std::vector<int32_t> spoken;
};

// A platform that cannot speak yet while its engine loads.
class LoadingPlatform final : public SpeechPlatform {
 public:
  bool IsAvailable() override { return true; }
  bool LoadBuiltInEngine(const void*) override { return true; }
  // Refuses every attempt while LastError gives a reason; the count lets the retry test tell a
  // single retry from a loop.
  bool Speak(int32_t, const std::string&, const std::string&, const SpeechVoice&, double, double,
             double) override {
    ++speak_attempts;
    return false;
  }
  void StopSpeaking() override {}
  bool IsSpeaking() override { return false; }
  void AppendVoices(std::vector<SpeechVoice>*) override {}
  void Pause() override {}
  void Resume() override {}
  void WillSpeak(const SpeechUtterance*, const SpeechVoice&) override {}
  std::string LastError() override { return "still loading"; }
  void ClearError() override {}
  int speak_attempts = 0;
};

class SpeechControllerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(base::HasCurrentTaskRunner());  // events wait for DeliverNextEvent
    // The link goes both ways: the platform reports its events to this controller, and the
    // controller speaks through this platform instead of the process's own.
    platform_.set_controller(&controller_);
    controller_.SetPlatform(&platform_);
  }
  std::unique_ptr<SpeechUtterance> Utterance(int32_t source, std::string text,
                                             bool can_enqueue = false) {
    // The fixture's address serves only as a non-null owner context. With null, ListVoices leaves
    // out the engine's voices, and the engine test could not find the voice it names.
    auto utterance = std::make_unique<SpeechUtterance>(this);
    utterance->source_id = source;
    utterance->text = std::move(text);
    utterance->can_enqueue = can_enqueue;
    utterance->event_delegate = delegate_.links.GetWeakLink();
    return utterance;
  }
  void DeliverAll() {
    // One loop drains the whole queue: the end event of one utterance starts the next, whose
    // events are then delivered by the same loop. It also stops while the platform is paused, when
    // DeliverNextEvent returns false.
    while (platform_.DeliverNextEvent()) {
    }
  }

  // Members are destroyed in reverse order, so the controller goes first, while the platform and
  // the delegate that it refers to still exist.
  RecordingDelegate delegate_;
  SingleVoiceSpeechPlatform platform_;
  SpeechController controller_;
};

TEST_F(SpeechControllerTest, OneVoiceAndWordEventsInOrder) {
  std::vector<SpeechVoice> voices;
  controller_.ListVoices(nullptr, &voices);
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].name, kStandInVoiceName);
  EXPECT_TRUE(voices[0].native);

  controller_.Speak(Utterance(1, "Hello  wide world"));
  controller_.Speak(Utterance(2, "next", /*can_enqueue=*/true));
  // The utterance being spoken is held apart from the queue, so only the second one counts.
  EXPECT_EQ(controller_.QueueLength(), 1u);
  DeliverAll();
  // "Hello" starts at 0; the two spaces after it put "wide" at 7 and "world" at 12, and the end
  // carries the text's length, 17. Utterance 2 starts only after utterance 1 has ended.
  EXPECT_EQ(delegate_.events, (std::vector<std::string>{"1:0@0", "1:2@0", "1:2@7", "1:2@12",
                                                        "1:1@17", "2:0@0", "2:2@0", "2:1@4"}));
  EXPECT_EQ(controller_.current(), nullptr);
  EXPECT_FALSE(controller_.IsSpeaking());
}

TEST_F(SpeechControllerTest, PauseHoldsResumeGoesOn) {
  controller_.Speak(Utterance(1, "a b"));
  platform_.DeliverNextEvent();  // the start
  controller_.Pause();
  // Two words and the end are still due, but a paused platform delivers none of them.
  EXPECT_FALSE(platform_.DeliverNextEvent());
  controller_.Resume();
  DeliverAll();
  // Pause and resume carry no position, hence -1. Speech goes on with the first word, without a
  // second start event.
  EXPECT_EQ(delegate_.events,
            (std::vector<std::string>{"1:0@0", "1:8@-1", "1:9@-1", "1:2@0", "1:2@2", "1:1@3"}));
}

TEST_F(SpeechControllerTest, SpeakingWhilePausedWithoutEnqueueingDrains) {
  controller_.Speak(Utterance(1, "first"));
  controller_.Pause();
  controller_.Speak(Utterance(2, "queued", true));
  controller_.Speak(Utterance(3, "queued too", true));
  EXPECT_EQ(controller_.QueueLength(), 2u);
  // This utterance may not wait, so its arrival during a pause empties the controller and it is
  // itself discarded without any event. The pause stays in force.
  controller_.Speak(Utterance(4, "no queue"));
  EXPECT_TRUE(controller_.paused());
  EXPECT_EQ(controller_.QueueLength(), 0u);
  // The current one (started before its pause) is interrupted once, the queued ones cancelled;
  // the new one says nothing.
  EXPECT_EQ(delegate_.events,
            (std::vector<std::string>{"1:0@0", "1:8@-1", "1:5@-1", "2:6@-1", "3:6@-1"}));
  EXPECT_EQ(controller_.current(), nullptr);
}

TEST_F(SpeechControllerTest, StopSendsOneInterruption) {
  controller_.Speak(Utterance(1, "first"));
  controller_.Speak(Utterance(2, "second", true));
  controller_.Stop();
  controller_.Stop();
  DeliverAll();
  // Nothing was delivered before the stop, so no start appears. The current utterance is
  // interrupted (5), the queued one cancelled (6), and the second Stop finds nothing left to end.
  EXPECT_EQ(delegate_.events, (std::vector<std::string>{"1:5@-1", "2:6@-1"}));
}

TEST_F(SpeechControllerTest, ResumeWithoutCurrentStartsTheQueue) {
  // Pausing with nothing current still takes effect: the next utterance is queued rather than
  // started.
  controller_.Pause();
  controller_.Speak(Utterance(1, "waits", true));
  EXPECT_EQ(controller_.current(), nullptr);
  controller_.Resume();
  ASSERT_NE(controller_.current(), nullptr);
  EXPECT_EQ(controller_.current()->source_id, 1);
}

TEST_F(SpeechControllerTest, VoiceChoice) {
  std::vector<SpeechVoice> voices(3);
  voices[0].language = "eng";
  voices[1].language = "en-GB";
  voices[1].name = "b";
  voices[2].language = "en-US";
  voices[2].name = "c";
  struct Case {
    const char* language;
    const char* name;
    int32_t index;
  } cases[] = {
      {"en-US", "", 2},  // the exact language wins over the first pass's en-GB
      {"en-AU", "", 1},  // only the second pass: the first voice with the subtag "en"
      {"en", "", 1},     // "eng" is never shortened
      {"eng", "", 0},
      {"en-US", "b", 1},  // the name holds, the language meets in the second pass
      {"de-DE", "", -1},
      {"", "zz", 0},  // a voice without a name takes any name
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.language) + "/" + test.name);
    SpeechUtterance utterance(nullptr);
    utterance.language = test.language;
    utterance.voice_name = test.name;
    EXPECT_EQ(SpeechController::FindVoiceIndex(utterance, voices), test.index);
  }
  // With no language or name set, voice 0 would match; the required marker event rules out voices
  // 0 and 1, which do not list it.
  SpeechUtterance needs_markers(nullptr);
  needs_markers.required_event_kinds = {kSpeechMarker};
  voices[2].event_kinds = {kSpeechMarker};
  EXPECT_EQ(SpeechController::FindVoiceIndex(needs_markers, voices), 2);
  EXPECT_EQ(PrimaryLanguageSubtag("en-US"), "en");
  // A single letter after the hyphen is not split off, so the tag comes back whole.
  EXPECT_EQ(PrimaryLanguageSubtag("en-U"), "en-U");
}

TEST_F(SpeechControllerTest, EngineVoiceWithoutEndIsDoneAtOnce) {
  SilentEngine engine;
  controller_.SetEngine(&engine);
  auto first = Utterance(1, "bonjour");
  first->voice_name = "engine voice";
  controller_.Speak(std::move(first));
  EXPECT_EQ(engine.spoken, (std::vector<int32_t>{1}));
  EXPECT_EQ(controller_.current(), nullptr);  // finished without an event
  EXPECT_TRUE(delegate_.events.empty());
  // The controller keeps a plain pointer and outlives this local engine, so it must be cleared
  // before the test returns.
  controller_.SetEngine(nullptr);
}

TEST(SpeechControllerRetryTest, ALoadingPlatformKeepsTheUtteranceQueued) {
  LoadingPlatform platform;
  SpeechController controller;
  controller.SetPlatform(&platform);
  auto utterance = std::make_unique<SpeechUtterance>(nullptr);
  utterance->text = "later";
  controller.Speak(std::move(utterance));
  EXPECT_EQ(platform.speak_attempts, 1);
  // The refused utterance is kept in the queue, not ended with an error, so a later call can try
  // it again.
  EXPECT_EQ(controller.QueueLength(), 1u);
  controller.Resume();  // one more try, and no endless loop
  EXPECT_EQ(platform.speak_attempts, 2);
  EXPECT_EQ(controller.QueueLength(), 1u);
}

}  // namespace
}  // namespace app
