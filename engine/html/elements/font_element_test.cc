/*
 * Tests the legacy size parser on its own, then the font element's attribute styles and the family
 * cache on a real document. The parser tests need no fixture; the element tests install style,
 * frame and HTML hooks first and remove them afterwards. The family cache belongs to the thread
 * and outlives a single test, so the fixture empties it on both sides.
 */
#include "engine/html/elements/font_element.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/css/properties/style_ids.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/html/elements/html_element_classes.h"

namespace engine {
namespace {

RefString Text8(const char* text) {
  RefString value;
  MakeRefString(&value, text);
  return value;
}

TEST(LegacyFontSizeTest, SizesBecomeAbsoluteKeywords) {
  struct Case {
    const char* text;
    bool parsed;
    int32_t keyword;
  };
  // The keyword is 68 plus the clamped size: "+2" is size 5 and gives 73, "-5" clamps to 1 and
  // gives 69. The keyword of a failing row is not compared.
  const Case cases[] = {
      {"+2", true, 73},
      {"-5", true, 69},
      {"10", true, 75},
      {"  4", true, 72},
      {"\t\n3x", true, 71},
      {"1", true, 69},
      {"0", true, 69},
      {"7", true, 75},
      {"9", true, 75},
      {"-1", true, 70},
      {"+0", true, 71},
      {"+", false, 0},
      {"abc", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"- 1", false, 0},
      // Digit runs past the 32-bit range clamp like any other large size, not to 3.
      {"4294967299", true, 75},
      {"99999999999999999999", true, 75},
      {"+4294967296", true, 75},
      {"-4294967296", true, 69},
      {"-99999999999999999999", true, 69},
      {"00000000000000000002", true, 70},
  };
  for (const Case& c : cases) {
    int32_t keyword = 0;
    EXPECT_EQ(LegacyFontSizeToKeyword(Text8(c.text), &keyword), c.parsed) << c.text;
    if (c.parsed) {
      EXPECT_EQ(keyword, c.keyword) << c.text;
    }
  }
  // A null text is a case of its own, apart from the empty text in the table.
  int32_t keyword = 0;
  EXPECT_FALSE(LegacyFontSizeToKeyword(RefString(), &keyword));
}

TEST(LegacyFontSizeTest, WideTextParsesLikeNarrowText) {
  const char16_t wide[] = u" +2\u00e9";
  int32_t size = 0;
  // The four characters are a space, the sign, the digit and an accented letter, which ends the
  // digits without failing the parse.
  ASSERT_TRUE(ParseLegacyFontSize(wide, 4, &size));
  EXPECT_EQ(size, 5);
  const char16_t overlong[] = u"-123456789012";
  // The length covers the minus sign and twelve digits. The run passes the 32-bit range, so the
  // sign alone decides the result, 1.
  ASSERT_TRUE(ParseLegacyFontSize(overlong, 13, &size));
  EXPECT_EQ(size, 1);
}

class FontElementTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // Installed after the base set-up and dropped before the base tear-down, so the hooks are in
    // place for the whole life of the test's elements.
    scope_ = std::make_unique<ScopedDomServices>(DomServices{
        .style = GetStyleDomHooks(), .frame = &frames_, .html = GetHtmlElementFactoryHooks()});
    FontFamilyValueCache::ForCurrentThread().Clear();
  }
  void TearDown() override {
    FontFamilyValueCache::ForCurrentThread().Clear();
    frames_.Clear();
    scope_.reset();
    DomTest::TearDown();
  }
  // Gives "-" both when the element has no presentation style at all and when the property is not
  // declared in it.
  std::string Declared(FontElement* font, int32_t property) {
    MutablePropertySet* style = PresentationAttributeStyle(*font);
    if (style == nullptr) return "-";
    std::string text = Utf8(style->GetPropertyText(property));
    return text.empty() ? "-" : text;
  }

  // The order of the fields matters: frames_ keeps the address of log_, and scope_ is given the
  // address of frames_, so each is destroyed before what it points to.
  DomLog log_;
  TestFrameHooks frames_{&log_};
  std::unique_ptr<ScopedDomServices> scope_;
};

TEST_F(FontElementTest, AttributesBecomeFontStyle) {
  FontElement* font = FontElement::Create(*document());
  font->SetAttribute(AttributeName("size"), Str("+2"));
  EXPECT_EQ(Declared(font, kPropertyFontSize), "x-large");
  // The unparsable size must also remove the x-large left by the value before it.
  font->SetAttribute(AttributeName("size"), Str("abc"));
  EXPECT_EQ(Declared(font, kPropertyFontSize), "-");
  font->SetAttribute(AttributeName("color"), Str("#ff0000"));
  EXPECT_FALSE(Declared(font, kPropertyColor).empty());
  EXPECT_NE(Declared(font, kPropertyColor), "-");
  font->SetAttribute(AttributeName("face"), Str("Arial, serif"));
  EXPECT_NE(Declared(font, kPropertyFontFamily).find("serif"), std::string::npos);
}

TEST_F(FontElementTest, FamilyCacheKeepsListsAndEmptiesPastItsBound) {
  FontFamilyValueCache& cache = FontFamilyValueCache::ForCurrentThread();
  const StyleValue* first = cache.Get(Str("Georgia, serif"));
  ASSERT_NE(first, nullptr);
  // The same address shows that the second call returned the kept value.
  EXPECT_EQ(cache.Get(Str("Georgia, serif")), first);
  EXPECT_EQ(cache.size(), 1u);
  // A text that does not parse is kept without a value and parsed again.
  EXPECT_EQ(cache.Get(Str("'unclosed, 12")), cache.Get(Str("'unclosed, 12")));
  cache.Clear();
  // The loop adds 129 texts. At the last one the map holds 128, which is not past the bound, so
  // nothing is emptied yet.
  for (size_t i = 0; i <= FontFamilyValueCache::kMaximumEntries; ++i) {
    (void)cache.Get(Str(("face" + std::to_string(i)).c_str()));
  }
  EXPECT_EQ(cache.size(), FontFamilyValueCache::kMaximumEntries + 1);
  // The next distinct text empties the cache before it is added.
  (void)cache.Get(Str("one more"));
  EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
}  // namespace engine
