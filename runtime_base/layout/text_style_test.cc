#include "runtime_base/layout/text_style.h"

#include <string>

#include "gtest/gtest.h"
#include "runtime_base/fonts/test/test_font_configuration.h"
#include "win/font_service.h"

namespace runtime_base {
namespace {

class TextStyleTest : public testing::Test {
 protected:
  void SetUp() override { previous_ = SetGenericFontFamily(kGenericFamilyNoneKind, kTestFontFamily); }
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

}  // namespace
}  // namespace runtime_base
