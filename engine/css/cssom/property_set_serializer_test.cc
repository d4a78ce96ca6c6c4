#include "engine/css/values/property_set_serializer.h"

#include <string>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

std::string Ascii(const RefString& text) {
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i]);
  return out;
}

MutablePropertySet* Parse(const std::string& text) {
  MutablePropertySet* set = MutablePropertySet::Create(kStandardParserMode);
  (void)set->ParseDeclarationList(StyleText(text), nullptr);
  return set;
}

std::string CssText(const std::string& declarations) {
  return Ascii(PropertySetSerializer(*Parse(declarations)).AsText());
}

const StyleValue* Keyword(int32_t keyword) {
  return StyleValuePool::Instance().GetIdentifierStyleValue(keyword);
}

const StyleValue* KeywordList(std::initializer_list<int32_t> keywords) {
  StyleValueList* list = StyleValueList::Create(kCommaSeparator);
  for (int32_t keyword : keywords) list->Append(Keyword(keyword));
  return list;
}

void Set(MutablePropertySet* set, int32_t id, const StyleValue* value, bool important = false) {
  (void)set->SetEntry(
      PropertySetEntry{static_cast<uint32_t>(id) | (important ? kMetadataImportant : 0u), value});
}

struct TextCase {
  const char* declarations;
  const char* text;
};

TEST(PropertySetSerializerTest, WritesDeclarationsFoldingShorthands) {
  const TextCase cases[] = {
      // Four sides: one, two, three or four values.
      {"margin: 1px", "margin: 1px;"},
      {"margin: 1px 2px", "margin: 1px 2px;"},
      {"margin: 1px 2px 3px 2px", "margin: 1px 2px 3px;"},
      {"margin: 1px 1px 2px", "margin: 1px 1px 2px;"},
      {"margin: 1px 2px 1px 3px", "margin: 1px 2px 1px 3px;"},
      {"margin-top: 1px; margin-right: 2px; margin-bottom: 1px; margin-left: 2px; color: red",
       "margin: 1px 2px; color: red;"},
      // A missing longhand leaves the others on their own.
      {"margin-top: 1px; margin-right: 1px; margin-bottom: 1px",
       "margin-top: 1px; margin-right: 1px; margin-bottom: 1px;"},
      // CSS-wide keywords fold only when every longhand holds the same one.
      {"margin: inherit", "margin: inherit;"},
      {"margin: inherit; margin-top: 1px",
       "margin-right: inherit; margin-bottom: inherit; margin-left: inherit; margin-top: 1px;"},
      {"padding: initial; padding-top: 1px",
       "padding-right: initial; padding-bottom: initial; padding-left: initial; padding-top: 1px;"},
      // Different importance never folds.
      {"margin: 1px; margin-top: 2px !important",
       "margin-right: 1px; margin-bottom: 1px; margin-left: 1px; margin-top: 2px !important;"},
      {"margin: 1px !important; color: red", "color: red; margin: 1px !important;"},
      // Shorthands that skip longhands left at their initial value, and nested side groups.
      {"border: 1px solid red", "border: 1px solid red;"},
      {"border: 1px solid", "border: 1px solid;"},
      {"outline: 1px solid red", "outline: red solid 1px;"},
      {"text-decoration: underline", "text-decoration: underline;"},
      {"flex: 1", "flex: 1 1 0%;"},
      // Slash-joined, paired and common-value shorthands.
      {"grid-area: a / b", "grid-area: a / b / a / b;"},
      {"border-spacing: 1px", "border-spacing: 1px;"},
      {"border-spacing: 1px 2px", "border-spacing: 1px 2px;"},
      {"overflow: hidden", "overflow: hidden;"},
      {"overflow-x: hidden; overflow-y: auto", "overflow-x: hidden; overflow-y: auto;"},
      {"place-items: center", "place-items: center;"},
      // Corner radii: the horizontal radii, then a slash and the vertical ones when a corner is
      // elliptical, each collapsed like four sides, so the text reads back as the same radii.
      {"border-radius: 1px", "border-radius: 1px;"},
      {"border-radius: 1px 2px", "border-radius: 1px 2px;"},
      {"border-radius: 1px 2px / 3px", "border-radius: 1px 2px / 3px;"},
      {"border-radius: 1px / 2px 3px 4px", "border-radius: 1px / 2px 3px 4px;"},
      {"border-top-left-radius: 1px 2px; border-top-right-radius: 1px; "
       "border-bottom-right-radius: 1px; border-bottom-left-radius: 1px",
       "border-radius: 1px / 2px 1px 1px;"},
      {"-webkit-border-radius: 1px 2px", "border-radius: 1px / 2px;"},
      // Layers: the longest list sets the count; a shorter list adds nothing to later layers.
      {"transition-property: a, b; transition-duration: 1s, 2s, 3s; "
       "transition-timing-function: ease; transition-delay: 0s",
       "transition: a 1s ease 0s, b 2s, 3s;"},
      {"background: url(a) 1px 2px / 3px repeat-x",
       "background: url(\"a\") 1px 2px / 3px repeat-x;"},
      // The colour is written in the last layer, where it parses back.
      {"background: url(a), url(b) red", "background: url(\"a\"), url(\"b\") red;"},
      // The mask's origin and clip are both written, as they parse back in that order.
      {"mask: url(a) 1px 2px / cover no-repeat content-box intersect luminance, url(b)",
       "mask: url(\"a\") 1px 2px / cover no-repeat content-box content-box intersect luminance, "
       "url(\"b\");"},
      // var() references: a shorthand's own text, or its longhands on their own.
      {"margin: var(--a)", "margin: var(--a);"},
      {"margin-top: var(--a); margin-right: 1px; margin-bottom: 1px; margin-left: 1px",
       "margin-top: var(--a); margin-right: 1px; margin-bottom: 1px; margin-left: 1px;"},
      // Custom properties: the stored tokens follow the colon as they are; a keyword after a
      // space.
      {"--x:1px", "--x:1px;"},
      {"--x: initial; color: red", "--x: initial; color: red;"},
      {"", ""},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(CssText(c.declarations), c.text) << c.declarations;
  }
}

TEST(PropertySetSerializerTest, TheAllDeclarationCoversWhatItResets) {
  const TextCase cases[] = {
      // Entries before it, and later entries equal to it, are covered.
      {"color: red; all: initial", "all: initial;"},
      {"all: initial; color: initial", "all: initial;"},
      // An important 'all' is not overridden by a normal entry.
      {"all: inherit !important; color: red", "all: inherit !important;"},
      // Properties it does not reset keep their declarations, in set order.
      {"all: initial; direction: rtl; --x: 1px", "all: initial; direction: rtl; --x:1px;"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(CssText(c.declarations), c.text) << c.declarations;
  }
}

TEST(PropertySetSerializerTest, AnOverriddenAllWritesEveryPropertyAndKeepsCustomOnes) {
  MutablePropertySet* set = Parse("all: initial; --x: 1px; color: red; margin-top: 2px");
  Set(set, kPropertyApplyAtRule,
      MakeStyleValue<CustomIdentStyleValue>(InternedString(StyleText("--m"))));
  PropertySetSerializer serializer(*set);
  EXPECT_TRUE(serializer.expanded());
  std::string text = Ascii(serializer.AsText());
  // Id order, shorthands folded from the 'all' value, the set's own entries where it has them.
  EXPECT_EQ(text.rfind("animation: initial; transition: initial; color: red;", 0), 0u) << text;
  EXPECT_NE(text.find(" margin-top: 2px;"), std::string::npos);
  EXPECT_NE(text.find(" margin-right: initial;"), std::string::npos);
  EXPECT_EQ(text.find(" margin: "), std::string::npos);
  EXPECT_NE(text.find(" border: initial;"), std::string::npos);
  EXPECT_EQ(text.find("; all:"), std::string::npos);
  EXPECT_EQ(text.find("; direction:"), std::string::npos);
  // Custom properties and named declarations are not lost from the text.
  EXPECT_EQ(text.substr(text.size() - 21), " --x:1px; @apply --m;");
  // Every reset property reads the 'all' value.
  EXPECT_EQ(Ascii(serializer.GetShorthandValue(kPropertyPadding)), "initial");
  EXPECT_EQ(serializer.IndexOf(kPropertyWidth), kPropertyWidth - 3);
}

TEST(PropertySetSerializerTest, RepeatListsOfTwoAndThreeGiveSixLayers) {
  MutablePropertySet* set = MutablePropertySet::Create(kStandardParserMode);
  Set(set, kPropertyBackgroundRepeatX, KeywordList({kKeywordRepeat, kKeywordNoRepeat}));
  Set(set, kPropertyBackgroundRepeatY,
      KeywordList({kKeywordRepeat, kKeywordNoRepeat, kKeywordRepeat}));
  PropertySetSerializer serializer(*set);
  EXPECT_EQ(Ascii(serializer.GetShorthandValue(kPropertyBackgroundRepeat)),
            "repeat, no-repeat, repeat, repeat-y, repeat-x, repeat-y");
  // A value that is neither a keyword nor a list cannot be written.
  Set(set, kPropertyBackgroundRepeatY, StyleValuePool::Instance().CreateNumeric(1, kUnitPixels));
  EXPECT_TRUE(PropertySetSerializer(*set).GetShorthandValue(kPropertyBackgroundRepeat).IsNull());
}

TEST(PropertySetSerializerTest, FontIsWrittenOnlyWhenItCanHoldTheLonghands) {
  struct FontCase {
    int32_t property;
    int32_t keyword;
    const char* text;
  } cases[] = {
      {0, 0, "12px serif"},
      {kPropertyFontStyle, kKeywordItalic, "italic 12px serif"},
      {kPropertyFontVariantCaps, kKeywordSmallCaps, "small-caps 12px serif"},
      {kPropertyFontVariantCaps, kKeywordAllSmallCaps, ""},
      {kPropertyFontVariantLigatures, kKeywordNone, ""},
      {kPropertyFontVariantNumeric, kKeywordCommonLigatures, ""},
  };
  for (const FontCase& c : cases) {
    MutablePropertySet* set = Parse("font: 12px/2 serif");
    Set(set, kPropertyLineHeight, Keyword(kKeywordNormal));
    if (c.property != 0) Set(set, c.property, Keyword(c.keyword));
    EXPECT_EQ(Ascii(set->GetPropertyText(kPropertyFont)), c.text) << c.property;
  }
  MutablePropertySet* set = Parse("font: bold 12px/2 serif");
  EXPECT_EQ(Ascii(set->GetPropertyText(kPropertyFont)), "bold 12px/2 serif");
  EXPECT_EQ(Ascii(set->GetPropertyText(kPropertyFontVariant)), "normal");
  Set(set, kPropertyFontVariantLigatures, Keyword(kKeywordNone));
  EXPECT_EQ(Ascii(set->GetPropertyText(kPropertyFontVariant)), "none");
  // The font shorthand is never folded into: its longhands come out through the others.
  EXPECT_EQ(CssText("font: 12px serif").find("font: "), std::string::npos);
}

TEST(PropertySetSerializerTest, AShorthandWithoutAnEntryReadsAsItsLonghandsText) {
  MutablePropertySet* set = Parse("margin: 1px 2px; padding: 1px; padding-top: 2px !important");
  EXPECT_EQ(Ascii(set->GetPropertyText(kPropertyMargin)), "1px 2px");
  RefString mixed = set->GetPropertyText(kPropertyPadding);
  EXPECT_FALSE(mixed.IsNull());
  EXPECT_EQ(Ascii(mixed), "");
  EXPECT_EQ(Ascii(set->GetPropertyText(kPropertyBorder)), "");
  EXPECT_EQ(Ascii(set->AsText()),
            "margin: 1px 2px; padding-right: 1px; padding-bottom: 1px; "
            "padding-left: 1px; padding-top: 2px !important;");
}

TEST(PropertySetSerializerTest, WrittenTextParsesBackToTheSameText) {
  const char* cases[] = {
      "margin: 1px 2px 3px; padding: 0px 1px; color: red",
      "border: 1px solid red; border-radius: 2px 3px",
      "background: url(a) 1px 2px / 3px repeat-x, url(b) no-repeat red",
      "background-color: red; background-image: url(a), url(b)",
      "font: italic bold 12px/20px serif",
      "transition: opacity 1s, width 2s ease-in 1s",
      "animation: spin 2s infinite",
      "flex: 1 0 auto; grid-area: a / b; outline: 2px dashed",
      "all: initial; direction: rtl; --x: 1px",
      "all: inherit; color: red; --y: a b",
      "margin: var(--m); padding-top: var(--p) !important",
      "margin: 1px !important; margin-top: 2px",
  };
  for (const char* c : cases) {
    std::string first = CssText(c);
    EXPECT_FALSE(first.empty()) << c;
    EXPECT_EQ(CssText(first), first) << c;
  }
}

TEST(PropertySetSerializerTest, TheShorthandOfAnEntryComesFromItsPosition) {
  ShorthandsOfLonghand shorthands = MatchingShorthandsForLonghand(kPropertyMarginTop);
  ASSERT_EQ(shorthands.count, 1u);
  uint32_t from_margin = static_cast<uint32_t>(kPropertyMarginTop) | kMetadataFromShorthand;
  EXPECT_EQ(ShorthandIdOfEntry(from_margin), shorthands.shorthands[0]);
  EXPECT_EQ(ShorthandIdOfEntry(static_cast<uint32_t>(kPropertyMarginTop)), 0);
  EXPECT_DEATH(ShorthandIdOfEntry(from_margin | (2u << kMetadataShorthandIndexShift)), "");
}

}  // namespace
}  // namespace engine
