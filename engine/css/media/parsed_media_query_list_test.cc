/*
 * Runs media query text through the list parser and checks the queries that come out, as canonical
 * text, as raw records and as single values. The helpers tokenize a string, parse it as a query
 * list or as a single condition, render the result and release the list, so the tables hold plain
 * strings. The remaining tests keep a list themselves and must release each reference they take.
 */
#include "engine/css/media/parsed_media_query_list.h"

#include <string>

#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/properties/test/style_golden.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Gives the number of queries, a colon and the list's text, so "screen," reads "2:screen, not
// all". The text is taken before Release, which drops the only reference and destroys the queries.
std::string ListText(const std::string& text, bool condition = false) {
  StyleTokenizer tokenizer(StyleText(text));
  ParsedMediaQueryList* list = condition ? ParsedMediaQueryList::ParseCondition(tokenizer.Range())
                                         : ParsedMediaQueryList::Parse(tokenizer.Range());
  std::string out = std::to_string(list->size()) + ":" + EscapeForDump(list->ToText());
  ParsedMediaQueryList::Release(list);
  return out;
}

// Recovery depends on block depth. In "foo(a,b), print" the function token opens a block, so the
// comma between a and b is passed over at depth 1; the closing parenthesis returns to depth 0, and
// the next comma ends the query as "not all" before print is read. In "screen," the end of input
// after a comma counts as one more, invalid query, while empty text gives no query at all.
TEST(ParsedMediaQueryListTest, ParsesQueriesAndRecoversAtCommas) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"", "0:"},
      {"   ", "0:"},
      {"all", "1:all"},
      {"SCREEN, print", "2:screen, print"},
      {"screen,", "2:screen, not all"},
      {"not screen and (color)", "1:not screen and (color)"},
      {"only screen", "1:only screen"},
      {"not (color)", "1:not all"},
      {"only (color)", "1:not all"},
      {"(max-width: 200px) and (min-width: 100px)", "1:(max-width: 200px) and (min-width: 100px)"},
      {"(min-width: 100px) and (max-width: 200px)", "1:(max-width: 200px) and (min-width: 100px)"},
      {"(color)", "1:(color)"},
      {"screen and (min-width: 100qq)", "1:not all"},
      {"(aspect-ratio: 16/9)", "1:(aspect-ratio: 16/9)"},
      {"(aspect-ratio: 16/0)", "1:not all"},
      {"(aspect-ratio: 1.5/1)", "1:not all"},
      {"(aspect-ratio: -1/2)", "1:not all"},
      {"screen and ((color))", "1:not all"},
      {"screen and [x]", "1:not all"},
      {"foo(bar)", "1:not all"},
      {"foo(a,b), print", "2:not all, print"},
      {"(orientation: portrait)", "1:(orientation: portrait)"},
      {"(orientation: sideways)", "1:not all"},
      {"(min-width: 0)", "1:(min-width: 0)"},
      {"(min-width: 10)", "1:not all"},
      {"(min-width: -1px)", "1:not all"},
      {"(color: 8)", "1:(color: 8)"},
      {"(grid: 1)", "1:(grid: 1)"},
      {"(grid: 2)", "1:not all"},
      {"(min-resolution: 2dppx)", "1:(min-resolution: 2dppx)"},
      {"(max-width)", "1:not all"},
      {"(color) and (color)", "1:(color)"},
      {"screen and (width: 100px) and (width: 100px)", "1:screen and (width: 100px)"},
      {"all and (color)", "1:(color)"},
      {"not all and (color)", "1:not all and (color)"},
      {"(unknown-feature)", "1:not all"},
      {"screen and", "1:not all"},
      {"only", "1:only all"},
      {"not", "1:not all"},
      {"only screen and", "1:not all"},
      {"(min-width: 10px) (color), print", "2:not all, print"},
      {"(width: (10px)), screen", "2:not all, screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ListText(c.text), c.expected);
  }
}

// "not (color)" is the case that separates the modes: a query list wants a media type after "not"
// and yields "not all", while a condition accepts the parenthesis and keeps the expression. A
// comma does not split a condition, so "(color), (grid)" becomes one "not all" and the color
// already read is discarded.
TEST(ParsedMediaQueryListTest, ConditionModeTakesNoMediaType) {
  EXPECT_EQ(ListText("not (color)", true), "1:not all and (color)");
  EXPECT_EQ(ListText("(color)", true), "1:(color)");
  EXPECT_EQ(ListText("screen", true), "1:not all");
  EXPECT_EQ(ListText("(color), (grid)", true), "1:not all");
}

// The records the parser makes: restrictor, lower-cased type and the number of expressions of
// each query, in list order.
std::string ListRecords(const std::string& text, bool condition = false) {
  StyleTokenizer tokenizer(StyleText(text));
  ParsedMediaQueryList* list = condition ? ParsedMediaQueryList::ParseCondition(tokenizer.Range())
                                         : ParsedMediaQueryList::Parse(tokenizer.Range());
  std::string out;
  for (uint32_t i = 0; i < list->size(); ++i) {
    const MediaQuery& query = list->query(i);
    if (i > 0) out += " | ";
    // The restrictor is printed as its enum number; in the rows below 0 is "only", 1 is "not" and
    // 2 is none.
    out += std::to_string(query.restrictor()) + " " + EscapeForDump(query.media_type().string()) +
           " " + std::to_string(query.expressions().size());
  }
  ParsedMediaQueryList::Release(list);
  return out;
}

// Records show what the text hides, such as the type "all" that "(color)" leaves unwritten. An
// invalid query reads "1 all 0", with no expressions left over: "screen and not (color)" loses its
// screen because recovery resets the pending query.
TEST(ParsedMediaQueryListTest, QueriesHoldTheirRestrictorTypeAndExpressions) {
  struct Case {
    const char* text;
    bool condition;
    const char* expected;
  } cases[] = {
      {"all", false, "2 all 0"},
      {"SCREEN", false, "2 screen 0"},
      {"NOT screen", false, "1 screen 0"},
      {"OnLy print and (COLOR)", false, "0 print 1"},
      {"not screen and (color)", false, "1 screen 1"},
      // A lone restrictor stays, over the universal type.
      {"only", false, "0 all 0"},
      {"not", false, "1 all 0"},
      {"(min-width: 100px) and (max-width: 200px)", false, "2 all 2"},
      // Restrictors and keywords where a type belongs make the query "not all".
      {"not only screen", false, "1 all 0"},
      {"only not screen", false, "1 all 0"},
      {"screen and not (color)", false, "1 all 0"},
      {"not and", false, "1 all 0"},
      // An empty query before a comma is "not all" of its own; the next one is read.
      {", screen", false, "1 all 0 | 2 screen 0"},
      {"screen, , print", false, "2 screen 0 | 1 all 0 | 2 print 0"},
      {"foo(a,b), print", false, "1 all 0 | 2 print 0"},
      {"[a, b], print", false, "1 all 0 | 2 print 0"},
      // A single condition has no type and no list.
      {"not (color)", true, "1 all 1"},
      {"(color) and (grid)", true, "2 all 2"},
      {"(color), (monochrome)", true, "1 all 0"},
      {"not", true, "1 all 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ListRecords(c.text, c.condition), c.expected);
  }
}

TEST(ParsedMediaQueryListTest, RatiosCollectNumberSolidusNumber) {
  ParsedMediaQueryList* list = ParsedMediaQueryList::ParseText(StyleText("(aspect-ratio: 16/9)"));
  ASSERT_EQ(list->size(), 1u);
  ASSERT_EQ(list->query(0).expressions().size(), 1u);
  // A reference into the list's own query, so it must be read before the Release below.
  const MediaFeatureValue& value = list->query(0).expressions()[0].value();
  EXPECT_TRUE(value.is_ratio);
  EXPECT_EQ(value.numerator, 16u);
  EXPECT_EQ(value.denominator, 9u);
  ParsedMediaQueryList::Release(list);
  // A solidus with nothing after it, or two of them, is no ratio.
  EXPECT_EQ(ListText("(aspect-ratio: 16/)"), "1:not all");
  // The second solidus is itself taken as a value token; the 9 then arrives where only a closing
  // parenthesis or another solidus may stand, and the query is skipped.
  EXPECT_EQ(ListText("(aspect-ratio: 16//9)"), "1:not all");
}

TEST(ParsedMediaQueryListTest, RepeatsWithOtherUnitsStayApart) {
  // The same number in two units is two different expressions.
  EXPECT_EQ(ListText("(min-width: 100px) and (min-width: 100em)"),
            "1:(min-width: 100em) and (min-width: 100px)");
  // Both number and unit agree here, so the repeat is dropped.
  EXPECT_EQ(ListText("(min-width: 100px) and (min-width: 100px)"), "1:(min-width: 100px)");
}

TEST(ParsedMediaQueryListTest, CopiesAreDeepAndCounted) {
  ParsedMediaQueryList* list = ParsedMediaQueryList::ParseText(StyleText("screen, (color)"));
  ParsedMediaQueryList* copy = ParsedMediaQueryList::Copy(*list);
  ParsedMediaQueryList::AddReference(list);
  EXPECT_EQ(list->reference_count(), 2);
  ParsedMediaQueryList::Release(list);
  // The second Release drops the last reference and destroys the source's queries, so reading the
  // copy afterwards shows that it shares none of them.
  ParsedMediaQueryList::Release(list);
  EXPECT_EQ(copy->reference_count(), 1);
  EXPECT_EQ(EscapeForDump(copy->ToText()), "screen, (color)");
  EXPECT_TRUE(MediaQuery::Equals(copy->query(0), copy->query(0)));
  EXPECT_FALSE(MediaQuery::Equals(copy->query(0), copy->query(1)));
  ParsedMediaQueryList::Release(copy);
}

}  // namespace
}  // namespace engine
