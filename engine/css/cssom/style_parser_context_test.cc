#include "engine/css/parser/style_parser_context.h"

#include <string>

#include "engine/css/cssom/style_sheet.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_root_handle.h"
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

class StyleParserContextSheetTest : public DomTest {};

// Text parsed into a sheet counts and fetches for the one document whose node shows the sheet;
// a sheet that several documents show, or none, gives the copy no owner.
TEST_F(StyleParserContextSheetTest, ASheetCopyBelongsToTheSingleDocumentShowingTheSheet) {
  const StyleParserContext* base = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  GcRootHandle<ParsedStyleSheet> contents(ParsedStyleSheet::Create(nullptr, RefString(), base));
  EXPECT_EQ(StyleParserContext::ForStyleSheet(*base, nullptr)->owner(), nullptr);
  EXPECT_EQ(StyleParserContext::ForStyleSheet(*base, contents.Get())->owner(), nullptr);

  Element* here = NewElement("style");
  GcRootHandle<StyleSheet> first(StyleSheet::CreateWithOwnerNode(contents.Get(), here));
  const StyleParserContext* mine = StyleParserContext::ForStyleSheet(*base, contents.Get());
  EXPECT_EQ(mine->owner(), document());
  EXPECT_TRUE(StyleParserContext::Equals(*mine, *base));

  GcRootHandle<Document> other(
      HtmlDocument::Create(DocumentInit::Create("https://b.test/", nullptr)));
  Element* there = other.Get()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("style")).get());
  GcRootHandle<StyleSheet> second(StyleSheet::CreateWithOwnerNode(contents.Get(), there));
  EXPECT_EQ(StyleParserContext::ForStyleSheet(*base, contents.Get())->owner(), nullptr);
}

}  // namespace
}  // namespace engine
