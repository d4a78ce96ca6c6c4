/*
 * Checks how single media feature expressions and whole media queries are validated and written
 * back as text. The table cases go from a C string through StyleTokenizer into
 * MediaFeatureExpression::Create and compare the result of ToText, so a row states both whether
 * the input is accepted and how it is normalized. The query tests move a vector of such
 * expressions into MediaQuery::Create. Queries are raw pointers owned by the test, so each one
 * ends in MediaQuery::Destroy.
 */
#include "engine/css/media/media_query.h"

#include <string>
#include <utility>

#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/properties/test/style_golden.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// The expression of `feature` with the value text's tokens (whitespace dropped, as the media
// query parser gives them): its text, or "invalid".
std::string ExpressionText(const char* feature, const char* value) {
  StyleTokenizer tokenizer(StyleText(value));
  BufferVector<StyleToken> tokens;
  // With whitespace dropped, "16 / 9" reaches Create as the same three tokens as "16/9". An empty
  // value leaves the loop with no tokens, which is the form of an expression without a value.
  for (StyleTokenRange range = tokenizer.Range(); !range.AtEnd();) {
    const StyleToken& token = range.Consume();
    if (token.type() != kWhitespaceToken) tokens.Append(token);
  }
  MediaFeatureExpression expression =
      MediaFeatureExpression::Create(StyleText(feature), tokens.data(), tokens.size());
  return expression.IsValid() ? EscapeForDump(expression.ToText()) : "invalid";
}

// Accepted forms stand next to near misses: min-width takes 0 without a unit but refuses 10, and
// max-resolution refuses 0dpi although a length may be 0px. A min- feature needs a value, so
// min-width alone is invalid while width alone stands. The expected text is the normalized one,
// with names and keywords in lower case.
TEST(MediaFeatureExpressionTest, EveryGroupTakesItsFormsAndRefusesTheRest) {
  struct Case {
    const char* feature;
    const char* value;
    const char* expected;
  } cases[] = {
      // Without a value.
      {"color", "", "(color)"},
      {"WIDTH", "", "(width)"},
      {"grid", "", "(grid)"},
      {"min-width", "", "invalid"},
      {"aspect-ratio", "", "(aspect-ratio)"},
      {"min-aspect-ratio", "", "invalid"},
      {"no-such-feature", "", "invalid"},
      // Lengths: a length unit and a number >= 0, or the number 0.
      {"min-width", "10px", "(min-width: 10px)"},
      {"min-width", "1.5em", "(min-width: 1.5em)"},
      {"min-width", "0", "(min-width: 0)"},
      {"min-width", "0px", "(min-width: 0px)"},
      {"min-width", "10", "invalid"},
      {"min-width", "-1px", "invalid"},
      {"min-width", "10%", "invalid"},
      {"min-width", "2dppx", "invalid"},
      {"device-height", "5cm", "(device-height: 5cm)"},
      // Resolutions: a resolution unit and a number > 0.
      {"min-resolution", "2dppx", "(min-resolution: 2dppx)"},
      {"resolution", "96dpi", "(resolution: 96dpi)"},
      {"max-resolution", "0dpi", "invalid"},
      {"max-resolution", "-1dpcm", "invalid"},
      {"max-resolution", "2", "invalid"},
      {"max-resolution", "2px", "invalid"},
      // Non-negative integers: the unit is dropped.
      {"color", "8", "(color: 8)"},
      {"color", "8px", "(color: 8)"},
      {"min-color-index", "8%", "(min-color-index: 8)"},
      {"color", "1.5", "invalid"},
      {"color", "-1", "invalid"},
      // Non-negative numbers.
      {"-webkit-device-pixel-ratio", "1.5", "(-webkit-device-pixel-ratio: 1.5)"},
      {"-webkit-min-device-pixel-ratio", "0", "(-webkit-min-device-pixel-ratio: 0)"},
      {"-webkit-device-pixel-ratio", "-1", "invalid"},
      {"-webkit-device-pixel-ratio", "2px", "invalid"},
      // Zero or one.
      {"grid", "0", "(grid: 0)"},
      {"grid", "1px", "(grid: 1)"},
      {"grid", "2", "invalid"},
      {"grid", "0.5", "invalid"},
      // Ratios: two positive integers around '/'.
      {"aspect-ratio", "16/9", "(aspect-ratio: 16/9)"},
      {"min-device-aspect-ratio", "16 / 9", "(min-device-aspect-ratio: 16/9)"},
      {"aspect-ratio", "16/0", "invalid"},
      {"aspect-ratio", "1.5/1", "invalid"},
      {"aspect-ratio", "16/9/2", "invalid"},
      {"aspect-ratio", "16 9 2", "invalid"},
      {"width", "16/9", "invalid"},
      // Keywords of the feature's own set.
      {"orientation", "PORTRAIT", "(orientation: portrait)"},
      {"hover", "none", "(hover: none)"},
      {"any-pointer", "coarse", "(any-pointer: coarse)"},
      {"scan", "interlace", "(scan: interlace)"},
      {"color-gamut", "srgb", "(color-gamut: srgb)"},
      {"display-mode", "standalone", "(display-mode: standalone)"},
      {"orientation", "coarse", "invalid"},
      {"orientation", "no-such-keyword", "invalid"},
      {"orientation", "'portrait'", "invalid"},
      {"width", "auto", "invalid"},
  };
  for (const Case& c : cases) {
    // The rows share one expectation, so the trace is what names the failing feature and value.
    // EXPECT_EQ does not end the loop, so one run reports every failing row.
    SCOPED_TRACE(std::string(c.feature) + ": " + c.value);
    EXPECT_EQ(ExpressionText(c.feature, c.value), c.expected);
  }
}

// A feature name may come in 16-bit characters (a script's string, or an interned name first
// made from one): it is the same feature; a name with a character past ASCII is none.
TEST(MediaFeatureExpressionTest, AFeatureNameIn16BitCharactersIsTheSameFeature) {
  // A null token pointer with a count of zero is the form without a value. The capital C checks
  // that case is ignored for 16-bit names too.
  EXPECT_TRUE(MediaFeatureExpression::Create(MakeRefString16(u"Color", 5), nullptr, 0).IsValid());
  const MediaFeatureExpression grid =
      MediaFeatureExpression::Create(MakeRefString16(u"grid", 4), nullptr, 0);
  // ASSERT ends the test here on failure, so ToText is not asked of an invalid expression.
  ASSERT_TRUE(grid.IsValid());
  EXPECT_EQ(EscapeForDump(grid.ToText()), "(grid)");
  // U+0131 is the dotless i, whose Unicode upper case is the ASCII letter I. Matching by full
  // Unicode case mapping could turn this name into grid, so the comparison has to fold ASCII
  // letters only.
  EXPECT_FALSE(
      MediaFeatureExpression::Create(MakeRefString16(u"gr\u0131d", 4), nullptr, 0).IsValid());
}

TEST(MediaFeatureExpressionTest, ShapeKeywordsFollowTheirSwitch) {
  {
    // The inner block ends the life of `off` before `on` is made, so the two scoped settings do
    // not overlap.
    ScopedStyleSwitch off(StyleSwitch::kMediaShape, false);
    EXPECT_EQ(ExpressionText("shape", "rect"), "invalid");
  }
  ScopedStyleSwitch on(StyleSwitch::kMediaShape, true);
  EXPECT_EQ(ExpressionText("shape", "rect"), "(shape: rect)");
  EXPECT_EQ(ExpressionText("shape", "round"), "(shape: round)");
  EXPECT_EQ(ExpressionText("shape", "portrait"), "invalid");
}

// Builds the vector that MediaQuery::Create takes. Unlike ExpressionText, it hands over the
// tokenizer's tokens without dropping whitespace, so the values given here are written without
// spaces. Validity is not checked: an invalid expression would enter the vector unnoticed.
BufferVector<MediaFeatureExpression> Expressions(
    std::initializer_list<std::pair<const char*, const char*>> features) {
  BufferVector<MediaFeatureExpression> out;
  for (const auto& [feature, value] : features) {
    StyleTokenizer tokenizer(StyleText(value));
    out.Append(MediaFeatureExpression::Create(StyleText(feature), tokenizer.tokens(),
                                              tokenizer.token_count()));
  }
  return out;
}

std::string QueryText(MediaQueryRestrictor restrictor, const char* type,
                      BufferVector<MediaFeatureExpression> expressions) {
  MediaQuery* query = MediaQuery::Create(restrictor, StyleText(type), std::move(expressions));
  std::string text = EscapeForDump(query->ToText());
  MediaQuery::Destroy(query);
  return text;
}

// The type "all" is left out of the text when there is no restrictor and at least one expression
// follows, as in "(color)". With a restrictor, or with nothing after it, it has to be written.
TEST(MediaQueryTest, TextWritesRestrictorTypeAndSortedExpressions) {
  EXPECT_EQ(QueryText(kMediaRestrictorOnly, "SCREEN", {}), "only screen");
  EXPECT_EQ(QueryText(kMediaRestrictorNot, "print", Expressions({{"color", ""}})),
            "not print and (color)");
  EXPECT_EQ(QueryText(kMediaRestrictorNone, "all", {}), "all");
  EXPECT_EQ(QueryText(kMediaRestrictorNone, "all", Expressions({{"color", ""}})), "(color)");
  EXPECT_EQ(QueryText(kMediaRestrictorOnly, "all", Expressions({{"color", ""}})),
            "only all and (color)");
  // Order of writing does not matter; repeats are written once, a repeat in another unit stays.
  std::string one = QueryText(kMediaRestrictorNone, "screen",
                              Expressions({{"min-width", "1px"}, {"color", ""}, {"grid", "0"}}));
  std::string two = QueryText(kMediaRestrictorNone, "screen",
                              Expressions({{"grid", "0"}, {"min-width", "1px"}, {"color", ""}}));
  EXPECT_EQ(one, "screen and (color) and (grid: 0) and (min-width: 1px)");
  EXPECT_EQ(one, two);
  // Five expressions go in and three come out: the second 100px and the second color are dropped,
  // and 100em sorts before 100px.
  EXPECT_EQ(QueryText(kMediaRestrictorNone, "all",
                      Expressions({{"min-width", "100px"},
                                   {"min-width", "100px"},
                                   {"min-width", "100em"},
                                   {"color", ""},
                                   {"color", ""}})),
            "(color) and (min-width: 100em) and (min-width: 100px)");
}

TEST(MediaQueryTest, NotAllCopiesAndEquality) {
  MediaQuery* not_all = MediaQuery::CreateNotAll();
  EXPECT_EQ(not_all->restrictor(), kMediaRestrictorNot);
  EXPECT_EQ(not_all->expressions().size(), 0u);
  EXPECT_EQ(EscapeForDump(not_all->ToText()), "not all");

  MediaQuery* query =
      MediaQuery::Create(kMediaRestrictorNone, StyleText("screen"),
                         Expressions({{"min-width", "1px"}, {"orientation", "portrait"}}));
  // Differs from `query` in the case of the type and the order of the expressions, neither of
  // which may affect equality.
  MediaQuery* same =
      MediaQuery::Create(kMediaRestrictorNone, StyleText("Screen"),
                         Expressions({{"orientation", "portrait"}, {"min-width", "1px"}}));
  EXPECT_TRUE(MediaQuery::Equals(*query, *same));
  EXPECT_FALSE(MediaQuery::Equals(*query, *not_all));
  MediaQuery* copy = MediaQuery::Copy(*query);
  EXPECT_TRUE(MediaQuery::Equals(*copy, *query));
  EXPECT_EQ(copy->expressions().size(), 2u);
  // The copy owns its expressions: it outlives the source.
  MediaQuery::Destroy(query);
  EXPECT_EQ(EscapeForDump(copy->ToText()),
            "screen and (min-width: 1px) and (orientation: portrait)");
  // `query` is not in this list because it was destroyed above; naming it here would destroy it
  // twice.
  for (MediaQuery* q : {copy, same, not_all}) MediaQuery::Destroy(q);
}

}  // namespace
}  // namespace engine
