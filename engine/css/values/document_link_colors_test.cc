#include "engine/css/values/document_link_colors.h"

#include "engine/css/style_ids.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"
#include "runtime_base/page/page_preferences.h"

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

}  // namespace
}  // namespace engine
