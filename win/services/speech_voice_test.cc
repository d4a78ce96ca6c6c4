#include "win/services/speech_voice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace win {
namespace {

class SpeechVoiceTest : public testing::Test {
 protected:
  void SetUp() override {
    ClearSpokenUtterances();
    ASSERT_EQ(CoCreateInstance(kClsidSpVoice, nullptr, kClsctxAll, kIidISpVoice,
                               reinterpret_cast<void**>(&voice_)),
              kSOk);
  }
  void TearDown() override {
    if (voice_ != nullptr) voice_->Release();
    SetSpeechVoiceAvailable(true);
  }
  std::vector<SPEVENT> TakeEvents() {
    std::vector<SPEVENT> events;
    SPEVENT event = {};
    while (voice_->GetEvents(1, &event, nullptr) == kSOk) events.push_back(event);
    return events;
  }

  // Waits until the voice's thread has taken up `stream` (and holds it while output is held).
  void WaitUntilSpeaking(ULONG stream) {
    SPVOICESTATUS status = {};
    while (voice_->GetStatus(&status, nullptr) == kSOk && status.ulCurrentStream != stream) {
      std::this_thread::yield();
    }
  }

  ISpVoice* voice_ = nullptr;
};

// Boundaries are UTF-16 offsets into the text as given, pitch markup included; a surrogate pair
// counts two units. Only the events of interest are queued.
TEST_F(SpeechVoiceTest, BoundariesCountUtf16UnitsOfTheGivenText) {
  const ULONGLONG interest =
      SpfeiBit(kSpeiWordBoundary) | SpfeiBit(kSpeiEndInputStream) | kSpfeiFlagCheck;
  ASSERT_EQ(voice_->SetInterest(interest, interest), kSOk);
  const std::u16string text = u"<pitch absmiddle=\"-3\">\U0001F600\U0001F600 go now</pitch>";
  ULONG stream = 0;
  ASSERT_EQ(voice_->Speak(text.c_str(), 0, &stream), kSOk);  // returns once spoken
  EXPECT_EQ(stream, 1u);
  const size_t base = std::u16string(u"<pitch absmiddle=\"-3\">").size();
  std::vector<std::pair<LPARAM, WPARAM>> words;
  std::vector<SPEVENT> events = TakeEvents();
  ASSERT_FALSE(events.empty());
  for (const SPEVENT& event : events) {
    EXPECT_EQ(event.ulStreamNum, stream);
    if (event.eEventId == kSpeiWordBoundary) words.push_back({event.lParam, event.wParam});
  }
  EXPECT_EQ(events.back().eEventId, kSpeiEndInputStream);
  EXPECT_GT(events.back().ullAudioStreamOffset, 0u);
  EXPECT_EQ(words,
            (std::vector<std::pair<LPARAM, WPARAM>>{{base + 0, 4}, {base + 5, 2}, {base + 8, 3}}));

  const std::vector<SpokenUtteranceRecord> spoken = GetSpokenUtterances();
  ASSERT_EQ(spoken.size(), 1u);
  EXPECT_EQ(spoken[0].text, u"\U0001F600\U0001F600 go now");
  EXPECT_EQ(spoken[0].pitch, -3);
  SPVOICESTATUS status = {};
  ASSERT_EQ(voice_->GetStatus(&status, nullptr), kSOk);
  EXPECT_EQ(status.dwRunningState, kSprsDone);
  EXPECT_EQ(status.ulLastStreamQueued, 1u);
}

// Bookmarks are not spoken: each queues a bookmark event with its value and its offset in the
// text as given, between the boundaries of the words around it; the words after one keep their
// offsets in the text as given. A bookmark that does not close is spoken as text.
TEST_F(SpeechVoiceTest, BookmarksQueueMarkerEventsWhereTheyStand) {
  const ULONGLONG interest = SpfeiBit(kSpeiWordBoundary) | SpfeiBit(kSpeiTtsBookmark) |
                             SpfeiBit(kSpeiEndInputStream) | kSpfeiFlagCheck;
  ASSERT_EQ(voice_->SetInterest(interest, interest), kSOk);
  const std::u16string text =
      u"<pitch absmiddle=\"2\">one <bookmark mark=\"17\"/>two<bookmark mark=\"end\"/></pitch>";
  ASSERT_EQ(voice_->Speak(text.c_str(), 0, nullptr), kSOk);
  const size_t base = std::u16string(u"<pitch absmiddle=\"2\">").size();
  const size_t mark_length = std::u16string(u"<bookmark mark=\"17\"/>").size();
  std::vector<std::tuple<std::uint16_t, WPARAM, LPARAM>> seen;
  for (const SPEVENT& event : TakeEvents()) {
    seen.emplace_back(event.eEventId, event.wParam, event.lParam);
  }
  const std::vector<std::tuple<std::uint16_t, WPARAM, LPARAM>> expected = {
      {kSpeiWordBoundary, 3, base},
      {kSpeiTtsBookmark, 17, base + 4},
      {kSpeiWordBoundary, 3, base + 4 + mark_length},
      {kSpeiTtsBookmark, 0, base + 4 + mark_length + 3},
      {kSpeiEndInputStream, 0, 0},
  };
  EXPECT_EQ(seen, expected);
  const std::vector<SpokenUtteranceRecord> spoken = GetSpokenUtterances();
  ASSERT_EQ(spoken.size(), 1u);
  EXPECT_EQ(spoken[0].text, u"one two");
  EXPECT_EQ(spoken[0].pitch, 2);

  ClearSpokenUtterances();
  ASSERT_EQ(voice_->Speak(u"a <bookmark mark=\"1\">b", 0, nullptr), kSOk);
  EXPECT_EQ(GetSpokenUtterances().at(0).text, u"a <bookmark mark=\"1\">b");
}

// A stream takes as long as its audio plays: a spoken call returns no sooner than the
// utterance's duration, and the record keeps every sample.
TEST_F(SpeechVoiceTest, UtterancesArePacedToRealTime) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(voice_->Speak(u"paced like a real voice", 0, nullptr), kSOk);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  const std::vector<SpokenUtteranceRecord> spoken = GetSpokenUtterances();
  ASSERT_EQ(spoken.size(), 1u);
  EXPECT_GT(spoken[0].DurationMilliseconds(), 500u);
  EXPECT_GE(elapsed.count(), spoken[0].DurationMilliseconds());
  EXPECT_EQ(spoken[0].audio.size(), spoken[0].samples);
  EXPECT_TRUE(spoken[0].audio_whole);
}

// Text that only looks like markup is spoken as it stands.
TEST_F(SpeechVoiceTest, IncompleteMarkupIsSpokenAsText) {
  for (const std::u16string text :
       {u"<pitch absmiddle=\"x\">a</pitch>", u"<pitch absmiddle=\"2\">no end", u"<b>bold</b>"}) {
    ASSERT_EQ(voice_->Speak(text.c_str(), 0, nullptr), kSOk);
  }
  const std::vector<SpokenUtteranceRecord> spoken = GetSpokenUtterances();
  ASSERT_EQ(spoken.size(), 3u);
  EXPECT_EQ(spoken[0].text, u"<pitch absmiddle=\"x\">a</pitch>");
  EXPECT_EQ(spoken[1].text, u"<pitch absmiddle=\"2\">no end");
  EXPECT_EQ(spoken[2].text, u"<b>bold</b>");
  for (const SpokenUtteranceRecord& record : spoken) EXPECT_EQ(record.pitch, 0);
}

TEST_F(SpeechVoiceTest, RefusesWhatItCannotDo) {
  EXPECT_EQ(voice_->SetRate(11), kEInvalidArg);
  EXPECT_EQ(voice_->SetRate(-11), kEInvalidArg);
  EXPECT_EQ(voice_->SetVolume(101), kEInvalidArg);
  long rate = 5;
  EXPECT_EQ(voice_->GetRate(&rate), kSOk);
  EXPECT_EQ(rate, 0);
  EXPECT_EQ(voice_->SetInterest(SpfeiBit(kSpeiWordBoundary), SpfeiBit(kSpeiWordBoundary)),
            kEInvalidArg);  // no flag-check bits
  EXPECT_EQ(voice_->SetInterest(kSpfeiFlagCheck, kSpfeiFlagCheck | 2), kEInvalidArg);
  EXPECT_EQ(voice_->Speak(nullptr, kSpfAsync, nullptr), kEPointer);
  SPEVENT events[2] = {};
  ULONG fetched = 9;
  EXPECT_EQ(voice_->GetEvents(2, events, &fetched), kSFalse);
  EXPECT_EQ(fetched, 0u);

  SetSpeechVoiceAvailable(false);
  ISpVoice* other = reinterpret_cast<ISpVoice*>(1);
  EXPECT_EQ(CoCreateInstance(kClsidSpVoice, nullptr, kClsctxAll, kIidISpVoice,
                             reinterpret_cast<void**>(&other)),
            kRegdbEClassNotReg);
  EXPECT_EQ(other, nullptr);
}

// A purge ends the held stream and forgets the queued ones; a release while held ends the voice.
TEST_F(SpeechVoiceTest, PurgeEndsTheStreamAndTheQueue) {
  SetSpeechOutputHeld(true);
  ASSERT_EQ(voice_->Speak(u"first", kSpfAsync, nullptr), kSOk);
  ASSERT_EQ(voice_->Speak(u"second", kSpfAsync, nullptr), kSOk);
  WaitUntilSpeaking(1);
  ULONG stream = 0;
  ASSERT_EQ(voice_->Speak(u"", kSpfAsync | kSpfPurgeBeforeSpeak, &stream), kSOk);
  EXPECT_EQ(stream, 3u);
  EXPECT_EQ(voice_->WaitUntilDone(0xFFFFFFFF), kSOk);
  SetSpeechOutputHeld(false);
  std::vector<std::u16string> texts;
  for (const SpokenUtteranceRecord& record : GetSpokenUtterances()) texts.push_back(record.text);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"first", u""}));
  EXPECT_TRUE(GetSpokenUtterances()[0].cancelled);

  SetSpeechOutputHeld(true);
  ASSERT_EQ(voice_->Speak(u"cut off by the release", kSpfAsync, nullptr), kSOk);
  WaitUntilSpeaking(4);
  EXPECT_EQ(voice_->WaitUntilDone(1), kSFalse);
  voice_->Release();
  voice_ = nullptr;
  SetSpeechOutputHeld(false);
  const std::vector<SpokenUtteranceRecord> spoken = GetSpokenUtterances();
  ASSERT_EQ(spoken.size(), 3u);
  EXPECT_EQ(spoken[2].text, u"cut off by the release");
  EXPECT_TRUE(spoken[2].cancelled);
}

}  // namespace
}  // namespace win
