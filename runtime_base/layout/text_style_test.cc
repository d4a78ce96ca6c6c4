#include "runtime_base/layout/text_style.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "runtime_base/fonts/test/test_font_configuration.h"
#include "win/desktop/font_service.h"

namespace runtime_base {
namespace {

class TextStyleTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetGenericFontFamily(kGenericFamilyNoneKind, kTestFontFamily);
  }
  void TearDown() override {
    SetGenericFontFamily(kGenericFamilyNoneKind, previous_);
    EXPECT_TRUE(win::UseFontConfigurationFile(""));
    ComputedStyle::Release(style);
  }
  ComputedStyle* style = [] {
    ComputedStyle* s = ComputedStyle::Create();
    s->MutableFont()->font.computed_size = 10;
    return s;
  }();

 private:
  std::string previous_;
};

// Fonts kept for styles follow changes of the font configuration and of the family settings.
TEST_F(TextStyleTest, KeptFontsFollowTheConfigurationAndTheFamilySettings) {
  std::shared_ptr<const Font> system = FontForStyle(*style);
  ASSERT_TRUE(win::UseFontConfigurationFile(TestFontConfigurationPath()));
  std::shared_ptr<const Font> test_font = FontForStyle(*style);
  ASSERT_TRUE(test_font);
  EXPECT_EQ(test_font->family(), kTestFontFamily);
  EXPECT_EQ(FontForStyle(*style), test_font);

  SetGenericFontFamily(kGenericFamilyNoneKind, "DejaVu Sans");
  std::shared_ptr<const Font> dejavu = FontForStyle(*style);
  ASSERT_TRUE(dejavu);
  EXPECT_EQ(dejavu->family(), "DejaVu Sans");

  SetGenericFontFamily(kGenericFamilyNoneKind, kTestFontFamily);
  EXPECT_TRUE(win::UseFontConfigurationFile(""));
  // Without the test configuration the test font is not installed: the system's default.
  std::shared_ptr<const Font> after = FontForStyle(*style);
  if (after) {
    EXPECT_NE(after->family(), kTestFontFamily);
  }
  if (system) {
    EXPECT_NE(system->family(), kTestFontFamily);
  }
}

// The list is tried in order: a family that is not installed falls to the next, generic names go
// through their settings, and styles with different lists keep different fonts.
TEST_F(TextStyleTest, TheFirstInstalledFamilyOfTheListGivesTheFont) {
  ASSERT_TRUE(win::UseFontConfigurationFile(TestFontConfigurationPath()));
  const std::string previous_monospace =
      SetGenericFontFamily(kGenericFamilyMonospaceKind, kTestFontFamily);
  // The style's own generic family goes elsewhere, so only the list can give the test font.
  SetGenericFontFamily(kGenericFamilyNoneKind, "DejaVu Sans");
  ComputedStyle* other = ComputedStyle::Create();
  other->MutableFont()->font.computed_size = 10;

  struct Case {
    std::vector<std::string> families;
    std::string expected;
  } cases[] = {
      {{"Nowhere Such Sans", kTestFontFamily, "DejaVu Sans"}, kTestFontFamily},
      {{"Nowhere Such Sans", "monospace"}, kTestFontFamily},
      {{"DejaVu Sans", kTestFontFamily}, "DejaVu Sans"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.families[0] + ", " + c.families[1]);
    style->MutableFont()->font.family_list = FontFamilyList::FromNames(c.families);
    EXPECT_EQ(FontDescriptionFor(*style).families.back(), "");  // the system's default last
    std::shared_ptr<const Font> font = FontForStyle(*style);
    ASSERT_TRUE(font);
    if (c.expected == "DejaVu Sans" && font->family() != c.expected) continue;  // not installed
    EXPECT_EQ(font->family(), c.expected);

    // The kept font of one list is not handed to a style with another list.
    other->MutableFont()->font.family_list = FontFamilyList::FromNames({"Nowhere Such Sans", "DejaVu Sans"});
    std::shared_ptr<const Font> dejavu = FontForStyle(*other);
    if (dejavu && dejavu->family() == "DejaVu Sans") {
      EXPECT_NE(dejavu, font);
    }
  }
  SetGenericFontFamily(kGenericFamilyMonospaceKind, previous_monospace);
  ComputedStyle::Release(other);
}

// A list none of whose families is installed still reaches the style's own generic family before
// the system's default; a generic family the list already names is not tried twice.
TEST_F(TextStyleTest, AListWithoutAnInstalledFamilyFallsToTheStylesGenericFamily) {
  ASSERT_TRUE(win::UseFontConfigurationFile(TestFontConfigurationPath()));
  style->MutableFont()->font.family_list = FontFamilyList::FromNames({"Nowhere Such Sans", "Nor This Serif"});
  EXPECT_EQ(FontDescriptionFor(*style).families,
            (std::vector<std::string>{"Nowhere Such Sans", "Nor This Serif", kTestFontFamily, ""}));
  std::shared_ptr<const Font> font = FontForStyle(*style);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->family(), kTestFontFamily);

  style->MutableFont()->font.family_list = FontFamilyList::FromNames({kTestFontFamily, "Nowhere Such Sans"});
  EXPECT_EQ(FontDescriptionFor(*style).families,
            (std::vector<std::string>{kTestFontFamily, "Nowhere Such Sans", ""}));
}

}  // namespace
}  // namespace runtime_base
