#include "app/api/page/spell_check_client.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/test/script_engine_fixture.h"
#include "engine/heap/ref_string.h"

namespace app {
namespace {

// The engine's string of `text`.
engine::RefString Text(const std::u16string& text) {
  return engine::MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
}

// What a check answered: "cancelled", or the misspellings as "location+length" items.
class RecordingCompletion final : public engine::TextCheckingCompletion {
 public:
  explicit RecordingCompletion(std::string* out) : out_(out) {}
  void DidSucceed(const std::vector<engine::CheckingFinding>& results) override {
    *out_ = "finished";
    for (const auto& result : results) {
      *out_ += " " + std::to_string(result.kind) + "@" + std::to_string(result.location) + "+" +
               std::to_string(result.length);
    }
  }
  void DidCancel() override { *out_ = "cancelled"; }

 private:
  std::string* out_;
};

class SpellCheckClientTest : public ScriptEngineTest {
 protected:
  // A client over the provider the script `provider` makes; its calls are logged in `asked`.
  std::unique_ptr<SpellCheckClient> MakeClient(const std::string& provider) {
    Run("globalThis.asked = [];");
    v8::Local<v8::Value> made = Run("(" + provider + ")");
    EXPECT_TRUE(!made.IsEmpty() && made->IsObject()) << LastErrorMessage();
    return std::make_unique<SpellCheckClient>(u"en-US", isolate(), made.As<v8::Object>());
  }
  std::string Asked() {
    v8::Local<v8::Value> value = Run("asked.join(',')");
    v8::String::Utf8Value text(isolate(), value);
    return *text;
  }
  std::string Check(SpellCheckClient* client, const std::u16string& text) {
    std::string answer = "unanswered";
    client->RequestCheckingOfString(Text(text), std::make_unique<RecordingCompletion>(&answer));
    return answer;
  }
};

TEST_F(SpellCheckClientTest, TextWithoutLettersIsCancelledWithoutAskingTheProvider) {
  auto client = MakeClient("{checkWords(word) { asked.push(word); return false; }}");
  EXPECT_EQ(Check(client.get(), u"12, 34 -- 56!"), "cancelled");
  EXPECT_EQ(Asked(), "");
  EXPECT_EQ(Check(client.get(), u"12 ab"), "finished 2@3+2");
  EXPECT_EQ(Asked(), "ab,ab");  // the word, then its one contraction part
}

TEST_F(SpellCheckClientTest, AnswersThatAreNotBooleansAcceptTheWord) {
  struct Case {
    const char* answer;
    const char* expected;
  };
  const Case kCases[] = {
      {"0", "finished"},           {"'no'", "finished"},
      {"undefined", "finished"},   {"(() => { throw new Error('x'); })()", "finished"},
      {"false", "finished 2@0+4"},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.answer);
    auto client = MakeClient(std::string("{checkWords(word) { asked.push(word); return ") +
                             test.answer + "; }}");
    EXPECT_EQ(Check(client.get(), u"word"), test.expected);
    EXPECT_EQ(Asked().substr(0, 4), "word");
  }
}

TEST_F(SpellCheckClientTest, AContractionWhosePartsAreAcceptedIsNotReported) {
  auto client = MakeClient(
      "{checkWords(word) { asked.push(word); return !word.includes(\"'\") && word !== 'zzq'; }}");
  EXPECT_EQ(Check(client.get(), u"can't zzq's"), "finished 2@6+5");
  EXPECT_EQ(Asked(), "can't,can,t,zzq's,zzq");
}

TEST_F(SpellCheckClientTest, CheckSpellingReportsOnlyTheFirst) {
  auto client = MakeClient("{checkWords(word) { asked.push(word); return word.length < 5; }}");
  int32_t location = -1;
  int32_t length = -1;
  client->CheckSpelling(Text(u"one wrongg two badlyy"), &location, &length);
  EXPECT_EQ(location, 4);
  EXPECT_EQ(length, 6);
  EXPECT_EQ(Asked(), "one,wrongg,wrongg") << "stops at the first misspelling";

  // No misspelling answers length 0.
  location = 99;
  length = 99;
  client->CheckSpelling(Text(u"all ok"), &location, &length);
  EXPECT_EQ(length, 0);
}

TEST_F(SpellCheckClientTest, TheSpellingServiceTogglesAndHasNoPanel) {
  auto client = MakeClient("{checkWords(word) { return true; }}");
  engine::SpellCheckClient* service = client.get();
  EXPECT_TRUE(service->IsEnabled());
  service->ToggleEnabled();
  EXPECT_FALSE(service->IsEnabled());
  service->ShowSpellingPanel(true);
  EXPECT_FALSE(service->SpellingPanelIsShowing());
}

TEST_F(SpellCheckClientTest, AProviderWithoutCheckWordsAcceptsEverything) {
  auto client = MakeClient("{checkWords: 5}");
  EXPECT_FALSE(client->has_check_function());
  EXPECT_EQ(Check(client.get(), u"qwzx rtpl"), "finished");
}

}  // namespace
}  // namespace app
