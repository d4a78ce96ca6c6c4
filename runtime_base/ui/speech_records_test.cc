/*
 * Checks the speech section from end to end, by speaking through the COM voice and reading the
 * resulting entry back, and checks the WAV encoder byte by byte on fixed samples. The voice's
 * records are shared by the whole process, so the first test clears them before and after its
 * work.
 */
#include "runtime_base/ui/speech_records.h"

#include <gtest/gtest.h>

#include <string>

#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "win/services/speech_voice.h"

namespace runtime_base {
namespace {

// The section lists what the voice spoke, the synthesiser's numbers included.
TEST(SpeechRecordsTest, TheSectionListsEveryUtteranceSpoken) {
  // Records left by earlier speech would break the count of one below and shift the number in the
  // WAV name.
  win::ClearSpokenUtterances();
  win::ISpVoice* voice = nullptr;
  ASSERT_EQ(win::CoCreateInstance(win::kClsidSpVoice, nullptr, win::kClsctxAll, win::kIidISpVoice,
                                  reinterpret_cast<void**>(&voice)),
            win::kSOk);
  ASSERT_EQ(voice->SetVolume(40), win::kSOk);
  // Flags of 0 are SAPI's default, a synchronous Speak, so the utterance has ended before the
  // section is read. The quotes in the text must come back unchanged.
  ASSERT_EQ(voice->Speak(u"Said \"twice\"", 0, nullptr), win::kSOk);
  // The section is built after the release, so the records have to outlive the voice object.
  voice->Release();

  std::unique_ptr<base::Value> section = SpeechRecordsSection();
  const base::ValueList* list = nullptr;
  ASSERT_TRUE(section->AsList(&list));
  ASSERT_EQ(list->size(), 1u);
  const base::Value* element = nullptr;
  const base::ValueDictionary* entry = nullptr;
  ASSERT_TRUE(list->ElementAt(0, &element));
  ASSERT_TRUE(element->AsDictionary(&entry));
  std::string text;
  // The rate starts at -1, and cancelled at true, so that the expected 0 and false can only come
  // from the entry.
  int32_t volume = 0, samples = 0, duration = 0, rate = -1;
  bool cancelled = true;
  std::string wav;
  EXPECT_TRUE(entry->LookupStringForKey("wav", &wav));
  EXPECT_EQ(wav, "speech-1.wav");
  EXPECT_TRUE(entry->LookupStringForKey("text", &text));
  EXPECT_EQ(text, "Said \"twice\"");
  EXPECT_TRUE(entry->LookupIntegerForKey("volume", &volume));
  EXPECT_EQ(volume, 40);
  EXPECT_TRUE(entry->LookupIntegerForKey("rate", &rate));
  EXPECT_EQ(rate, 0);
  // An integer lookup fits because Count writes a number this small as an integer, not a double.
  EXPECT_TRUE(entry->LookupIntegerForKey("samples", &samples));
  EXPECT_GT(samples, 0);
  EXPECT_TRUE(entry->LookupIntegerForKey("durationMs", &duration));
  EXPECT_GT(duration, 100);
  EXPECT_TRUE(entry->LookupBooleanForKey("cancelled", &cancelled));
  EXPECT_FALSE(cancelled);

  // The kept samples are the whole utterance, written as a WAV file of them.
  const std::vector<win::SpokenUtteranceRecord> spoken = win::GetSpokenUtterances();
  ASSERT_EQ(spoken.size(), 1u);
  EXPECT_TRUE(spoken[0].audio_whole);
  EXPECT_EQ(spoken[0].audio.size(), static_cast<size_t>(samples));
  const std::string bytes = EncodeWav(spoken[0].audio, spoken[0].sample_rate);
  // The header takes 44 bytes and each 16-bit sample two more.
  EXPECT_EQ(bytes.size(), 44 + spoken[0].audio.size() * 2);
  win::ClearSpokenUtterances();
}

// The WAV header: RIFF with the sizes, PCM, one channel, the rate, 16 bits; the samples little
// endian after it.
TEST(SpeechRecordsTest, WavFilesHoldTheSamplesAsSixteenBitMonoPcm) {
  const std::string bytes = EncodeWav({1, -2, 0x1234}, 22050);
  // Reads a little-endian number back by starting at its highest byte: FE FF at offset 46 gives
  // 0xFFFE.
  const auto word = [&](size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
  };
  ASSERT_EQ(bytes.size(), 44u + 6);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(word(4, 4), 36u + 6);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(word(16, 4), 16u);
  EXPECT_EQ(word(20, 2), 1u);
  EXPECT_EQ(word(22, 2), 1u);
  EXPECT_EQ(word(24, 4), 22050u);
  EXPECT_EQ(word(28, 4), 44100u);
  EXPECT_EQ(word(32, 2), 2u);
  EXPECT_EQ(word(34, 2), 16u);
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(word(40, 4), 6u);
  EXPECT_EQ(word(44, 2), 1u);
  // This is -2 as its 16-bit two's complement pattern.
  EXPECT_EQ(word(46, 2), 0xFFFEu);
  EXPECT_EQ(word(48, 2), 0x1234u);
}

}  // namespace
}  // namespace runtime_base
