/*
 * Checks locale naming and text direction against ICU's process-wide default locale, which the
 * cases change as they go. The fixture keeps the default it found and puts it back after each
 * case, so no case depends on the order they run in. Cases about names set ICU's default directly,
 * while those about the interface go through SetUiLocale, which also drops the cached direction.
 */
#include "base/text/text_direction.h"

#include <unicode/locid.h>

#include <string>

#include <gtest/gtest.h>

#include "base/text/locale_names.h"

namespace base {
namespace {

// Restores ICU's default locale (and with it the interface direction) after each test.
class TextDirectionTest : public testing::Test {
 protected:
  // The saved locale goes back first because CanonicalLocaleName reads the current default:
  // "es-419" gives "es-MX" while "es_MX" is set. SetUiLocale then follows because setDefault alone
  // would leave the cached direction of the last test in place.
  void TearDown() override {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(saved_, status);
    SetUiLocale(saved_.getName());
  }
  // Leaves the cached interface direction alone, so a test that asks for IsRightToLeftUi needs
  // SetUiLocale instead.
  void SetSystemLocale(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(name), status);
  }

 private:
  // Initialized as the fixture is constructed, before the test body can change the default.
  icu::Locale saved_ = icu::Locale::getDefault();
};

TEST_F(TextDirectionTest, LocaleNames) {
  EXPECT_EQ(LocaleNameOf(icu::Locale("en_US")), "en-US");
  EXPECT_EQ(LocaleNameOf(icu::Locale("de")), "de");
  EXPECT_EQ(LocaleNameOf(icu::Locale("sr_RS_LATIN")), "sr-RS@latin");
  EXPECT_EQ(LocaleNameOf(icu::Locale("")), "en");  // no language
  EXPECT_EQ(LocaleNameFor("pt_BR"), "pt-BR");
  SetSystemLocale("fr_CA");
  EXPECT_EQ(DefaultLocaleName(), "fr-CA");
}

TEST_F(TextDirectionTest, CanonicalSpanishFollowsTheSystem) {
  struct Case {
    const char* system;
    const char* name;
    const char* expected;
  } cases[] = {
      {"de_DE", "fr", "fr"},         {"de_DE", "es", "es-ES"},     {"de_DE", "ES", "es-ES"},
      {"de_DE", "es-419", "es-419"}, {"es_MX", "es-419", "es-MX"}, {"es_ES", "es-419", "es-419"},
      {"es", "es-419", "es-419"},    {"es_MX", "ES-419", "es-MX"}, {"es_MX", "es-AR", "es-AR"},
  };
  // "es-419" takes the system's name only when that is Spanish with a region other than Spain;
  // plain "es" and "es_ES" leave it as it is.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.system) + " " + c.name);
    SetSystemLocale(c.system);
    EXPECT_EQ(CanonicalLocaleName(c.name), c.expected);
  }
}

TEST_F(TextDirectionTest, DirectionOfLocales) {
  struct Case {
    const char* name;
    TextDirection expected;
  } cases[] = {
      {"ar", kTextDirectionRightToLeft},    {"ar-EG", kTextDirectionRightToLeft},
      {"he_IL", kTextDirectionRightToLeft}, {"fa@calendar", kTextDirectionRightToLeft},
      {"en", kTextDirectionLeftToRight},    {"", kTextDirectionLeftToRight},
      {"arx", kTextDirectionLeftToRight},   {"AR", kTextDirectionLeftToRight},  // byte-wise
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextDirectionOfLocale(c.name), c.expected);
  }
  // Holds only while no command-line switch forces a direction, since a forced one wins over the
  // locale.
  SetUiLocale("he");
  EXPECT_TRUE(IsRightToLeftUi());
  SetUiLocale("en-GB");  // forgets the cached direction
  EXPECT_FALSE(IsRightToLeftUi());
}

TEST_F(TextDirectionTest, StrongDirections) {
  EXPECT_EQ(FirstStrongDirection(u"12 34 "), kTextDirectionLeftToRight);  // none: left to right
  EXPECT_EQ(FirstStrongDirection(u"12 \u05D0bc"), kTextDirectionRightToLeft);
  EXPECT_EQ(LastStrongDirection(u"12 \u05D0bc."), kTextDirectionLeftToRight);
  EXPECT_EQ(LastStrongDirection(u"ab \u0627 1"), kTextDirectionRightToLeft);  // Arabic letter
  // U+10900 is stored as D802 DD00, so the scan has to join both units before it looks up the
  // class.
  EXPECT_EQ(FirstStrongDirection(u"\U00010900"), kTextDirectionRightToLeft);  // a pair
  EXPECT_EQ(FirstStrongDirection(u"\u202Bx"), kTextDirectionRightToLeft);     // an embedding
  EXPECT_TRUE(HasStrongRightToLeft(u"abc \u05D0"));
  EXPECT_FALSE(HasStrongRightToLeft(u"abc \u202B"));  // embeddings are not letters
}

TEST_F(TextDirectionTest, WrappingAndAdjusting) {
  std::u16string empty;
  WrapLeftToRight(&empty);
  EXPECT_EQ(empty, u"");
  std::u16string a = u"a";
  WrapLeftToRight(&a);
  EXPECT_EQ(a, u"\u202Aa\u202C");
  std::u16string hebrew = u"\u05D0";
  WrapRightToLeft(&hebrew);
  EXPECT_EQ(hebrew, u"\u202B\u05D0\u202C");

  SetUiLocale("en");
  std::u16string text = u"file.txt";
  EXPECT_FALSE(AdjustForUiDirection(&text));
  EXPECT_EQ(text, u"file.txt");
  EXPECT_EQ(LeftToRightDisplayText(u"abc"), u"abc");
  EXPECT_EQ(LeftToRightDisplayText(u"\u05D0bc"), u"\u202A\u05D0bc\u202C");

  SetUiLocale("ar");
  // The earlier call under "en" left the text unmarked, so just one pair of marks is expected
  // here.
  EXPECT_TRUE(AdjustForUiDirection(&text));
  EXPECT_EQ(text, u"\u202Afile.txt\u202C");
  // Starts left to right, yet one Hebrew letter anywhere decides for the right-to-left mark.
  std::u16string mixed = u"a\u05D0";
  EXPECT_TRUE(AdjustForUiDirection(&mixed));
  EXPECT_EQ(mixed, u"\u202Ba\u05D0\u202C");
  std::u16string nothing;
  EXPECT_FALSE(AdjustForUiDirection(&nothing));
  EXPECT_EQ(LeftToRightDisplayText(u"abc"), u"\u202Aabc\u202C");
}

}  // namespace
}  // namespace base
