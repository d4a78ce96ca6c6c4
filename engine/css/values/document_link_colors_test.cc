#include "engine/css/values/document_link_colors.h"

#include "engine/css/properties/style_ids.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"
#include "runtime_base/page/page_preferences.h"
#include "runtime_base/ui/system_settings.h"
#include "win/desktop/system_colors.h"

namespace engine {
namespace {

TEST(DocumentLinkColorsTest, ResolvesColoursAndKeywordsAgainstTheDocumentsColours) {
  const DocumentLinkColors colors = {0xFF101010u, 0xFF0000EEu, 0xFF551A8Bu, 0xFFFF0000u};
  const uint32_t current = 0xFF123456u;
  StyleValuePool& pool = StyleValuePool::Instance();
  const struct {
    const char* name;
    const StyleValue* value;
    bool visited;
    uint32_t expected;
  } cases[] = {
      {"colour value", pool.GetColorStyleValue(0x80AABBCCu), false, 0x80AABBCCu},
      {"link", pool.GetIdentifierStyleValue(kKeywordWebkitLink), false, 0xFF0000EEu},
      {"link for a visited link", pool.GetIdentifierStyleValue(kKeywordWebkitLink), true,
       0xFF551A8Bu},
      {"active link ignores visited", pool.GetIdentifierStyleValue(kKeywordWebkitActivelink), true,
       0xFFFF0000u},
      {"no keyword is transparent, not the current colour", pool.GetIdentifierStyleValue(0), false,
       0},
      {"current colour", pool.GetIdentifierStyleValue(kKeywordCurrentcolor), false, current},
      {"text", pool.GetIdentifierStyleValue(kKeywordWebkitText), false, 0xFF101010u},
      {"focus ring", pool.GetIdentifierStyleValue(kKeywordWebkitFocusRingColor), false,
       runtime_base::GetDisplayParameters().focus_ring_color},
      {"named colour", pool.GetIdentifierStyleValue(kKeywordRed), false, 0xFFFF0000u},
      {"transparent", pool.GetIdentifierStyleValue(kKeywordTransparent), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(colors.ResolveColorValue(*c.value, current, c.visited), c.expected);
  }
}

TEST(DocumentLinkColorsTest, SystemColourKeywordsFollowTheDesktopsColours) {
  const DocumentLinkColors colors = {};
  StyleValuePool& pool = StyleValuePool::Instance();
  auto resolve = [&](int32_t keyword) {
    return colors.ResolveColorValue(*pool.GetIdentifierStyleValue(keyword), 0, false);
  };
  // Buttons and three-dimensional faces share one desktop colour; each reads it when resolved.
  const struct {
    int32_t keyword;
    int index;
  } cases[] = {
      {kKeywordActiveborder, 10}, {kKeywordButtonface, 15}, {kKeywordThreedface, 15},
      {kKeywordGraytext, 17},     {kKeywordHighlight, 13},  {kKeywordScrollbar, 0},
      {kKeywordWindowtext, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    EXPECT_EQ(resolve(c.keyword), runtime_base::GetSystemColorArgb(c.index));
  }
  ASSERT_TRUE(win::SetDesktopSystemColor(15, 0x00332211));
  EXPECT_EQ(resolve(kKeywordButtonface), 0xFF112233u);
  EXPECT_EQ(resolve(kKeywordThreedface), 0xFF112233u);
  win::ResetSystemColorsForTesting();
  // Keywords past the system colours are no colour.
  EXPECT_EQ(resolve(kKeywordInternalActiveListBoxSelection), 0u);
}

}  // namespace
}  // namespace engine
