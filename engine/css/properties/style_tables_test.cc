/*
 * Checks the style tables in both directions, from text to id and from id back to text, walking
 * whole id ranges so that one wrong entry fails a test. Hand-picked cases cover the borders: empty
 * names, the longest lengths, embedded NULs, units past ASCII and 16-bit text. Answers that depend
 * on a StyleSwitch are asked while a ScopedStyleSwitch holds it. Tables that describe the same
 * facts, such as longhands by shorthand and shorthands by longhand, are compared with each other.
 * Ids and totals written as plain numbers pin the table contents, so a change to the tables has to
 * be matched here.
 */
#include "engine/css/properties/style_tables.h"

#include <string.h>

#include <string>

#include "gtest/gtest.h"

namespace engine {
namespace {

// The size is passed explicitly, so a NUL inside the name reaches the lookup as a character and
// does not end the name.
int32_t PropertyId(const std::string& name) {
  return StylePropertyIdFromName(name.data(), static_cast<uint32_t>(name.size()));
}

// Names longer than 42 units trap in this lookup instead of giving 0, so only the death test may
// pass one.
int32_t KeywordId(const std::string& name) {
  return StyleKeywordIdFromName(name.data(), static_cast<uint32_t>(name.size()));
}

TEST(StyleTablesTest, PropertyNameLookupEdgeCases) {
  // An id of 0 means no such property. Two dashes alone already make a custom property, and what
  // follows them is not held to ASCII: "--\xff" is accepted while "margin-top\xe9" is refused. An
  // alias gives its target's id with the alias bit added, so callers can tell which name was
  // written.
  struct Case {
    std::string name;
    int32_t id;
  } cases[] = {
      {"", 0},
      {"--", kPropertyVariable},
      {"--x", kPropertyVariable},
      {"--\xff", kPropertyVariable},
      {"margin-top", kPropertyMarginTop},
      {"MARGIN-Top", kPropertyMarginTop},
      {"-webkit-text-decorations-in-effect", kPropertyWebkitTextDecorationsInEffect},
      {std::string(41, 'a'), 0},
      {"margin-top\xe9", 0},
      {std::string("col\0r", 5), 0},
      {"colour", 0},
      {"-webkit-transform", kPropertyTransform | kPropertyIdAliasBit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PropertyId(c.name), c.id);
  }
  // The length passed is 5 although the array has 6 units; the closing NUL would otherwise count
  // as part of the name.
  const char16_t wide[] = u"Color";
  EXPECT_EQ(StylePropertyIdFromName(wide, 5), kPropertyColor);
  const char16_t non_latin[] = u"c\u0151lor";
  EXPECT_EQ(StylePropertyIdFromName(non_latin, 5), 0);
}

TEST(StyleTablesTest, EveryPropertyAndAliasRoundTripsThroughItsName) {
  for (int32_t id = kFirstPropertyId; id <= kLastPropertyId; ++id) {
    // A switched-off property keeps its text, and only the way back from text to id is closed.
    // That is why the name must be non-empty for each id, while the id found may be 0.
    StyleNameText name = PropertyNameText(id);
    ASSERT_GT(name.length, 0u) << id;
    int32_t found = StylePropertyIdFromName(name.characters, name.length);
    if (IsPropertyEnabled(id)) {
      EXPECT_EQ(found, id) << name.characters;
    } else {
      EXPECT_EQ(found, 0) << name.characters;
    }
  }
  for (int32_t id :
       {kPropertyTransform | kPropertyIdAliasBit, kPropertyAnimationName | kPropertyIdAliasBit}) {
    // The text of an aliased id has to be the alias's own name. If it were the target's name, the
    // lookup would return the id without the alias bit.
    StyleNameText name = PropertyNameText(id);
    EXPECT_EQ(StylePropertyIdFromName(name.characters, name.length), id);
  }
}

TEST(StyleTablesTest, SwitchedPropertiesAreNamedOnlyWhileOn) {
  {
    ScopedStyleSwitch on(StyleSwitch::kLineHeightStep, true);
    EXPECT_EQ(PropertyId("line-height-step"), kPropertyLineHeightStep);
  }
  // The braces above end the first override before this one starts, so the two settings never
  // nest.
  ScopedStyleSwitch off(StyleSwitch::kLineHeightStep, false);
  EXPECT_EQ(PropertyId("line-height-step"), 0);
}

TEST(StyleTablesTest, KeywordLookupEdgeCases) {
  // "aut" and "autox" show that neither a prefix nor an extension of "auto" matches, and "au\0o"
  // has the right length with one wrong unit. The run of 42 letters is the longest name the lookup
  // takes, and it gets a plain 0.
  struct Case {
    std::string name;
    int32_t id;
  } cases[] = {
      {"auto", kKeywordAuto},
      {"AUTO", kKeywordAuto},
      {"inherit", 1},
      {"non-scaling-stroke", 833},
      {"x", 0},
      {"", 0},
      {"autox", 0},
      {"aut", 0},
      {std::string("au\0o", 4), 0},
      {"-internal-inactive-list-box-selection-text", kKeywordInternalInactiveListBoxSelectionText},
      {std::string(42, 'a'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeywordId(c.name), c.id);
  }
}

TEST(StyleTablesTest, EveryKeywordRoundTripsThroughItsName) {
  // Keyword ids run from 1 without gaps, which leaves 0 free to mean unknown. Two ids with the
  // same text would fail here, since the lookup can return only one of them.
  for (int32_t id = 1; id <= kKeywordCount; ++id) {
    StyleNameText name = KeywordNameText(id);
    EXPECT_EQ(StyleKeywordIdFromName(name.characters, name.length), id) << name.characters;
  }
}

// The lookups check, lower-case and hash a name eight units at a time: a capital or a unit no
// name has (NUL, DEL, from 128 up) counts wherever it falls in a word, the last one included.
TEST(StyleTablesTest, NamesAreCheckedAndLowerCasedAtEveryPositionOfTheirWords) {
  // Only a to z move, by 32 ('a' is 97, 'A' is 65). Hyphens and digits stay, so capitalizing one
  // of those positions below just repeats the original name.
  auto upper = [](std::string name) {
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return name;
  };
  for (int32_t id = 1; id <= kKeywordCount; ++id) {
    StyleNameText name = KeywordNameText(id);
    std::string text(name.characters, name.length);
    EXPECT_EQ(KeywordId(upper(text)), id) << text;
    for (uint32_t at = 0; at < text.size(); ++at) {
      std::string capital = text;
      capital[at] = upper(capital.substr(at, 1))[0];
      EXPECT_EQ(KeywordId(capital), id) << capital;
      // One unit is replaced at a time and the length is kept, so the rest still spells the
      // keyword: "auto" at position 1 becomes 'a', the bad unit, 't', 'o'. Only a check of that
      // very position can refuse it.
      for (char bad : {'\0', '\x7f', '\x80', '\xe9'}) {
        std::string wrong = text;
        wrong[at] = bad;
        EXPECT_EQ(KeywordId(wrong), 0) << text << " at " << at;
      }
    }
  }
  for (int32_t id = kFirstPropertyId; id <= kLastPropertyId; ++id) {
    // Switched-off properties are skipped because their names look up as 0, which would fail the
    // comparisons with id.
    if (!IsPropertyEnabled(id)) continue;
    StyleNameText name = PropertyNameText(id);
    std::string text(name.characters, name.length);
    EXPECT_EQ(PropertyId(upper(text)), id) << text;
    // Each char is widened by itself. This is exact because names are plain ASCII, so no negative
    // char is sign-extended.
    std::u16string wide(text.begin(), text.end());
    EXPECT_EQ(StylePropertyIdFromName(wide.data(), static_cast<uint32_t>(wide.size())), id);
    for (uint32_t at = 1; at < text.size(); ++at) {
      std::string wrong = text;
      wrong[at] = '\x7f';
      EXPECT_EQ(PropertyId(wrong), 0) << text << " at " << at;
    }
  }
}

TEST(StyleTablesDeathTest, KeywordNamesLongerThan42Trap) {
  // 43 is one past the limit, and the death message must contain "42". The limit is the caller's
  // to keep: StyleToken's keyword lookup tests the length before it calls.
  std::string name(43, 'a');
  EXPECT_DEATH(KeywordId(name), "42");
}

TEST(StyleTablesTest, ShorthandLists) {
  // A longhand and the id 0 both give an empty list, so callers can ask about an id without first
  // checking that it is a shorthand.
  EXPECT_EQ(ShorthandLonghands(kPropertyFontFamily).count, 0u);
  EXPECT_EQ(ShorthandLonghands(0).count, 0u);
  LonghandList margin = ShorthandLonghands(kPropertyMargin);
  // This has to be an ASSERT, because elements 0 and 3 of the list are read next.
  ASSERT_EQ(margin.count, 4u);
  EXPECT_EQ(margin.shorthand, static_cast<uint32_t>(kPropertyMargin));
  EXPECT_EQ(margin.longhands[0], kPropertyMarginTop);
  EXPECT_EQ(margin.longhands[3], kPropertyMarginLeft);
  EXPECT_EQ(ShorthandLonghands(kPropertyBorder).count, 17u);

  // 207 and 210 share their longhands but keep their own ids.
  LonghandList motion = ShorthandLonghands(kPropertyMotion);
  LonghandList offset = ShorthandLonghands(kPropertyOffset);
  EXPECT_EQ(motion.longhands, offset.longhands);
  EXPECT_NE(motion.shorthand, offset.shorthand);

  int32_t shorthands = 0;
  int32_t longhands_with_shorthands = 0;
  for (int32_t id = kFirstPropertyId; id <= kLastPropertyId; ++id) {
    if (ShorthandLonghands(id).count != 0) ++shorthands;
    // The bound is tested first, so ids above 406 never reach MatchingShorthandsForLonghand.
    if (id <= 406 && MatchingShorthandsForLonghand(id).count != 0) ++longhands_with_shorthands;
  }
  // The total includes text-decoration, which has a list only while its switch is on, so it holds
  // for the default switch settings.
  EXPECT_EQ(shorthands, 59);
  EXPECT_EQ(longhands_with_shorthands, 147);
}

TEST(StyleTablesTest, ShorthandsOfALonghandInTheirFixedOrder) {
  // The order is part of the contract, because a shorthand's place in this list is the index
  // recorded for it: border-bottom is third for border-bottom-color, hence index 2 in the index
  // test below.
  struct Case {
    int32_t longhand;
    std::vector<int32_t> shorthands;
  } cases[] = {
      {kPropertyBorderBottomColor, {kPropertyBorder, kPropertyBorderColor, kPropertyBorderBottom}},
      {kPropertyBreakAfter, {kPropertyWebkitColumnBreakAfter, kPropertyPageBreakAfter}},
      {kPropertyFontVariantCaps, {kPropertyFont, kPropertyFontVariant}},
      {kPropertyDirection, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.longhand);
    ShorthandsOfLonghand found = MatchingShorthandsForLonghand(c.longhand);
    // Stops the test on a wrong count, so the loop cannot read past the end of the list found.
    ASSERT_EQ(found.count, c.shorthands.size());
    for (size_t i = 0; i < c.shorthands.size(); ++i)
      EXPECT_EQ(found.shorthands[i], c.shorthands[i]);
  }
}

TEST(StyleTablesTest, TextDecorationIsAShorthandOnlyWhileItsSwitchIsOn) {
  {
    ScopedStyleSwitch off(StyleSwitch::kTextDecorationLevel3, false);
    EXPECT_EQ(ShorthandLonghands(kPropertyTextDecoration).count, 0u);
    // The list by longhand does not follow the switch: text-decoration-line still names
    // text-decoration while that shorthand's own list is empty. Code that goes from longhand to
    // shorthand must allow for this.
    EXPECT_EQ(MatchingShorthandsForLonghand(kPropertyTextDecorationLine).shorthands[0],
              kPropertyTextDecoration);
  }
  EXPECT_EQ(ShorthandLonghands(kPropertyTextDecoration).count, 3u);
}

// The index an entry records for the shorthand that set it is read straight from the table: it
// is the shorthand's place in the longhand's list when the list has two or more, else 0.
TEST(StyleTablesTest, ShorthandIndexIsThePlaceInTheLonghandsList) {
  for (int32_t longhand = kFirstPropertyId; longhand <= 406; ++longhand) {
    ShorthandsOfLonghand list = MatchingShorthandsForLonghand(longhand);
    for (int32_t shorthand = kFirstPropertyId; shorthand <= kLastPropertyId; ++shorthand) {
      // Stays 0 for a list of fewer than two and for a shorthand that is not in the list. An index
      // of 0 therefore does not prove that the shorthand sets the longhand.
      uint32_t expected = 0;
      for (uint32_t i = 0; list.count >= 2 && i < list.count; ++i) {
        if (list.shorthands[i] == shorthand) expected = i;
      }
      // ASSERT stops at the first mismatch; a shifted table would otherwise report a failure for a
      // great many pairs.
      ASSERT_EQ(ShorthandIndexForLonghand(longhand, shorthand), expected)
          << longhand << " " << shorthand;
    }
  }
  EXPECT_EQ(ShorthandIndexForLonghand(kPropertyBorderBottomColor, kPropertyBorderBottom), 2u);
  EXPECT_EQ(ShorthandIndexForLonghand(kPropertyBreakAfter, kPropertyPageBreakAfter), 1u);
}

TEST(StyleTablesTest, KeywordOnlyProperties) {
  // Being keyword-only does not mean that a table keyword is accepted: "all" is keyword-only, yet
  // auto and the id 0 are both refused for it.
  EXPECT_TRUE(IsKeywordOnlyProperty(kPropertyAll));
  EXPECT_FALSE(IsValidKeywordForProperty(kPropertyAll, kKeywordAuto, 0));
  EXPECT_FALSE(IsValidKeywordForProperty(kPropertyAll, 0, 0));
  EXPECT_TRUE(IsValidKeywordForProperty(kPropertyDirection, kKeywordLtr, 0));
  EXPECT_TRUE(IsValidKeywordForProperty(kPropertyDirection, kKeywordRtl, 0));
  EXPECT_FALSE(IsValidKeywordForProperty(kPropertyDirection, kKeywordAuto, 0));
  EXPECT_FALSE(IsValidKeywordForProperty(kPropertyColor, kKeywordRed, 0));
  {
    ScopedStyleSwitch grid(StyleSwitch::kGrid, false);
    ScopedStyleSwitch contents(StyleSwitch::kContents, false);
    EXPECT_FALSE(IsValidKeywordForProperty(kPropertyDisplay, kKeywordGrid, 0));
    EXPECT_FALSE(IsValidKeywordForProperty(kPropertyDisplay, kKeywordContents, 0));
    // The grid switch changes this answer: align-content takes only keywords while grid is off,
    // and the same question is false once grid is on below.
    EXPECT_TRUE(IsKeywordOnlyProperty(kPropertyAlignContent));
  }
  ScopedStyleSwitch grid(StyleSwitch::kGrid, true);
  EXPECT_TRUE(IsValidKeywordForProperty(kPropertyDisplay, kKeywordGrid, 0));
  EXPECT_FALSE(IsKeywordOnlyProperty(kPropertyAlignContent));
  int32_t keyword_only = 0;
  // The sum is taken with the grid switch on, so align-content is not part of the total.
  for (int32_t id = 0; id <= kLastPropertyId; ++id) keyword_only += IsKeywordOnlyProperty(id);
  EXPECT_EQ(keyword_only, 110 - 4);
}

// Every unit's own suffix names a unit of that text; a suffix with a letter missing or one too
// many names no unit unless that text is another unit's.
TEST(StyleTablesTest, UnitNamesMatchWholeSuffixesOnly) {
  // The reference answer for the altered suffixes below, found by comparing with every suffix in
  // turn. Codes stop at 127 because a token header keeps the unit code in 7 bits.
  auto is_unit_text = [](const std::string& text) {
    for (int32_t code = 1; code < 128; ++code) {
      const char* suffix = UnitSuffixText(code);
      if (suffix != nullptr && text == suffix) return true;
    }
    return false;
  };
  for (int32_t code = 1; code < 128; ++code) {
    const char* suffix = UnitSuffixText(code);
    if (suffix == nullptr || suffix[0] == '\0' || suffix[0] == '%') continue;
    SCOPED_TRACE(suffix);
    std::string text(suffix);
    int32_t found = UnitCodeFromName(text.data(), static_cast<uint32_t>(text.size()));
    ASSERT_NE(found, 0);
    // Texts are compared, not codes, since two codes can share a suffix: code 36 writes "em", but
    // looking up "em" gives 3.
    EXPECT_STREQ(UnitSuffixText(found), suffix);
    for (const std::string& near : {text.substr(0, text.size() - 1), text + "x", text + "s"}) {
      // A one-letter suffix such as "s" becomes empty when its last letter is cut, and there is
      // nothing to look up.
      if (near.empty()) continue;
      EXPECT_EQ(UnitCodeFromName(near.data(), static_cast<uint32_t>(near.size())) != 0,
                is_unit_text(near))
          << near;
    }
  }
}

// Unit names are compared a word at a time: case folds at every position, and a NUL, a unit
// from 128 up or a unit whose low byte alone would spell a suffix names no unit.
TEST(StyleTablesTest, UnitNamesFoldCaseAndRefuseOtherUnitsAsWholeWords) {
  using namespace std::string_literals;
  // The s suffix on the literals keeps their NULs. Without it "s\0" would be built as plain "s",
  // which is a real unit with code 23. The byte 0xD8 is 'X' (0x58) with its top bit set, so
  // folding that ignored the top bit would take "p\xD8" for "px".
  struct Case {
    std::string text;
    int32_t code;
  };
  const Case cases[] = {
      {"DpPx", 26}, {"dPPX", 26}, {"S", 23},          {"KHz", 25},
      {"VMAX", 14}, {"s\0"s, 0},  {"px\0"s, 0},       {"p\0x"s, 0},
      {"p\xD8", 0}, {"\xF8x", 0}, {"_quirkem\0"s, 0}, {"_quirkems", 0},
      {"\x7F", 0},  {"_quirkeM", kQuirkyEmsUnitCode},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnitCodeFromName(c.text.data(), static_cast<uint32_t>(c.text.size())), c.code)
        << c.text;
  }
  struct WideCase {
    std::u16string text;
    int32_t code;
  };
  // U+0178 has the low byte 0x78, which is 'x', and U+0170 has 0x70, which is 'p'. Cutting units
  // to 8 bits before comparing would turn these texts into "px" and "dppx".
  const WideCase wide_cases[] = {
      {u"Px", 5}, {u"p\u0178", 0}, {u"\u0170x", 0}, {u"dpp\u0178", 0}, {u"TURN", 21}, {u"s\0"s, 0},
  };
  for (const WideCase& c : wide_cases) {
    EXPECT_EQ(UnitCodeFromName(c.text.data(), static_cast<uint32_t>(c.text.size())), c.code)
        << c.text.size();
  }
}

TEST(StyleTablesTest, UnitsAtRulesAndMediaFeatures) {
  EXPECT_EQ(UnitCodeFromName("PX", 2), 5);
  EXPECT_EQ(UnitCodeFromName("em", 2), 3);
  EXPECT_EQ(UnitCodeFromName("foo", 3), 0);
  // The quirky em has a text of its own and writes itself as an em.
  EXPECT_EQ(UnitCodeFromName("_quirkem", 8), 36);
  EXPECT_EQ(UnitCodeFromName(u"_QuirkEm", 8), 36);
  EXPECT_STREQ(UnitSuffixText(36), "em");
  // Code 17 has an empty suffix rather than a null one, so loops over the codes have to allow for
  // both.
  EXPECT_STREQ(UnitSuffixText(17), "");
  EXPECT_EQ(AtRuleFromName("MEDIA", 5).id, kAtRuleMedia);
  EXPECT_TRUE(AtRuleFromName("media", 5).block);
  EXPECT_EQ(AtRuleFromName("mediax", 6).id, 0);
  EXPECT_EQ(ScriptRuleTypeOf(kRuleTypeNamespace), 10);
  for (int32_t i = 0; i < kMediaFeatureCount; ++i) {
    const char* name = MediaFeatureName(i);
    EXPECT_EQ(MediaFeaturePosition(name, static_cast<uint32_t>(strlen(name))), i) << name;
  }
  // Positions start at 0, so an unknown feature is reported as -1.
  EXPECT_EQ(MediaFeaturePosition("colour", 6), -1);
  int32_t orientation = MediaFeaturePosition("orientation", 11);
  EXPECT_TRUE(MediaFeatureAcceptsKeyword(orientation, kKeywordPortrait));
  EXPECT_FALSE(MediaFeatureAcceptsKeyword(orientation, kKeywordAuto));
}

}  // namespace
}  // namespace engine
