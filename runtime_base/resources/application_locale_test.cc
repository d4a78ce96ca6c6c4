/*
 * Checks how a requested name and the three locale variables turn into a language tag. Each case
 * plants an environment through a scoped object, calls the lookup while that object lives, and
 * lets its destructor restore the variables. The environment belongs to the whole process, so the
 * cases run one after another.
 */
#include "runtime_base/resources/application_locale.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <string>

namespace runtime_base {
namespace {

// Sets the three locale variables for one test and puts them back after it.
class LocaleEnvironment {
 public:
  // A null argument unsets its variable, while an empty string sets it to empty, which the lookup
  // skips.
  LocaleEnvironment(const char* all, const char* messages, const char* lang) {
    const char* values[] = {all, messages, lang};
    for (int i = 0; i < 3; ++i) {
      const char* old = getenv(kNames[i]);
      // Copied now, because setenv and unsetenv may invalidate what getenv returned.
      saved_[i] = old != nullptr ? std::string(old) : std::string();
      had_[i] = old != nullptr;
      if (values[i] != nullptr) {
        setenv(kNames[i], values[i], 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
  ~LocaleEnvironment() {
    for (int i = 0; i < 3; ++i) {
      // had_ tells a variable that was unset from one that was empty, as saved_ is empty for both.
      if (had_[i]) {
        setenv(kNames[i], saved_[i].c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }

 private:
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string saved_[3];
  bool had_[3] = {};
};

TEST(ApplicationLocaleTest, TheUsersLocaleComesFromTheFirstVariableSetInCanonicalForm) {
  const struct {
    const char* all;
    const char* messages;
    const char* lang;
    const char* expected;
  } cases[] = {
      {"de_CH.UTF-8@euro", "fr_FR", "it_IT", "de-CH"},
      {"", "fr_FR.ISO-8859-1", "it_IT", "fr-FR"},
      {nullptr, nullptr, "pt_BR.UTF-8", "pt-BR"},
      {nullptr, nullptr, "iw_IL", "he-IL"},  // a deprecated code is replaced
      {nullptr, nullptr, "EN_us", "en-US"},  // letter case is fixed
      {nullptr, nullptr, "sr_Latn_RS", "sr-Latn-RS"},
      {"C", "fr_FR", nullptr, "en-US"},  // the first one set decides, even "C"
      {nullptr, nullptr, "POSIX", "en-US"},
      {nullptr, nullptr, nullptr, "en-US"},
      {nullptr, nullptr, "../../etc", "en-US"},
      {nullptr, nullptr, "_US", "en-US"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.messages ? c.messages : "-") + " " +
                 (c.lang ? c.lang : "-"));
    // Destroyed at the end of each pass, so the next case starts from the original variables.
    LocaleEnvironment environment(c.all, c.messages, c.lang);
    EXPECT_EQ(GetApplicationLocale(""), c.expected);
  }
}

TEST(ApplicationLocaleTest, ALocaleAskedForByNameWinsWhenItNamesOne) {
  LocaleEnvironment environment(nullptr, nullptr, "fr_FR.UTF-8");
  EXPECT_EQ(GetApplicationLocale("ja_JP"), "ja-JP");
  EXPECT_EQ(GetApplicationLocale("zh-hant-tw"), "zh-Hant-TW");
  // The space is not an allowed character, so the name gives no tag and LANG decides.
  EXPECT_EQ(GetApplicationLocale("not a locale!"), "fr-FR");
  EXPECT_EQ(CanonicalLocaleTag("C"), "");
}

}  // namespace
}  // namespace runtime_base
