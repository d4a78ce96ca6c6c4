#include "engine/css/style_parser_context.h"

#include <string>

#include "engine/heap/ref_string.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

RefString Text16(const std::u16string& text) {
  return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
}

// Characters outside the basic plane reach the URL as one code point, not as two encoded halves.
TEST(StyleParserContextTest, CompletedUrlsKeepCharactersOutsideTheBasicPlane) {
  const StyleParserContext* plain = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  EXPECT_EQ(plain->CompleteUrl(Text16(u"\U0001F600.png")), "\xF0\x9F\x98\x80.png");
  EXPECT_EQ(plain->CompleteUrl(Text16(u"https://a.test/\U0001F600")),
            "https://a.test/%F0%9F%98%80");
}

}  // namespace
}  // namespace engine
