#include "runtime_base/ui/speech_records.h"

#include <gtest/gtest.h>

#include <string>

#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "win/speech_voice.h"

namespace runtime_base {
namespace {

// The section lists what the voice spoke, the synthesiser's numbers included.
TEST(SpeechRecordsTest, TheSectionListsEveryUtteranceSpoken) {
  win::ClearSpokenUtterances();
  win::ISpVoice* voice = nullptr;
  ASSERT_EQ(win::CoCreateInstance(win::kClsidSpVoice, nullptr, win::kClsctxAll, win::kIidISpVoice,
                                  reinterpret_cast<void**>(&voice)),
            win::kSOk);
  ASSERT_EQ(voice->SetVolume(40), win::kSOk);
  ASSERT_EQ(voice->Speak(u"Said \"twice\"", 0, nullptr), win::kSOk);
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
  int32_t volume = 0, samples = 0, duration = 0, rate = -1;
  bool cancelled = true;
  EXPECT_TRUE(entry->LookupStringForKey("text", &text));
  EXPECT_EQ(text, "Said \"twice\"");
  EXPECT_TRUE(entry->LookupIntegerForKey("volume", &volume));
  EXPECT_EQ(volume, 40);
  EXPECT_TRUE(entry->LookupIntegerForKey("rate", &rate));
  EXPECT_EQ(rate, 0);
  EXPECT_TRUE(entry->LookupIntegerForKey("samples", &samples));
  EXPECT_GT(samples, 0);
  EXPECT_TRUE(entry->LookupIntegerForKey("durationMs", &duration));
  EXPECT_GT(duration, 100);
  EXPECT_TRUE(entry->LookupBooleanForKey("cancelled", &cancelled));
  EXPECT_FALSE(cancelled);
  win::ClearSpokenUtterances();
}

}  // namespace
}  // namespace runtime_base
