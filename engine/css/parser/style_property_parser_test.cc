/*
 * Checks what the property parser produces for small texts: which entries a declaration yields, in
 * what order and with which flags, and which texts it refuses. Declaration tests mostly go through
 * Parses, which tokenizes a text and appends the result to the caller's list, so a test that
 * reuses one list either clears it between parses or relies on the earlier entries staying. The
 * custom property tests call the token-level functions directly and mainly compare the stored
 * tokens written back as text. The case tables hold the expected outcome beside each input, and
 * the scoped trace names the input when a row fails.
 */
#include "engine/css/parser/style_property_parser.h"

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/properties/test/style_golden.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/css/values/token_sequence.h"
#include "engine/heap/ref_string_utf8.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

TEST(StyleGoldenTest, Declarations) { RunStyleGoldenFile("declarations", DumpDeclarations); }

// Entries are added to whatever `parsed` already holds. No source text is handed over, so a value
// kept as tokens copies its texts and does not point into the input, which is local to this
// helper.
bool Parses(int32_t id, const std::string& text, PropertySetEntryVector* parsed,
            int32_t mode = kStandardParserMode) {
  StyleTokenizer tokenizer(StyleText(text));
  const StyleParserContext* context = StyleParserContext::Create(mode, 0, nullptr);
  return StylePropertyParser::ParseDeclarationValue(id, false, tokenizer.Range(), *context, parsed,
                                                    kRuleTypeStyle);
}

// The list starts with one entry so that a failure which cleared it would show up as well as one
// which added to it. The three refusals fail late, after a usable start: a fifth margin side, a
// second colour, and a token after a CSS-wide keyword.
TEST(StylePropertyParserTest, AFailedDeclarationLeavesTheListUnchanged) {
  PropertySetEntryVector parsed;
  ASSERT_TRUE(Parses(kPropertyColor, "red", &parsed));
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_FALSE(Parses(kPropertyMargin, "1px 2px 3px 4px 5px", &parsed));
  EXPECT_FALSE(Parses(kPropertyColor, "red blue", &parsed));
  EXPECT_FALSE(Parses(kPropertyColor, "inherit x", &parsed));
  EXPECT_EQ(parsed.size(), 1u);
}

TEST(StylePropertyParserTest, ShorthandEntriesRecordWhichShorthandSetThem) {
  PropertySetEntryVector parsed;
  ASSERT_TRUE(Parses(kPropertyBorderColor, "red", &parsed));
  ASSERT_EQ(parsed.size(), 4u);
  for (const PropertySetEntry& entry : parsed) {
    EXPECT_TRUE(entry.from_shorthand());
    // border-color is the second of the three shorthands of a side's colour.
    EXPECT_EQ(entry.shorthand_index(), 1u);
  }
  // Without this the next size check would count the four border-color entries too and see eight.
  parsed.Clear();
  ASSERT_TRUE(Parses(kPropertyMargin, "initial", &parsed));
  ASSERT_EQ(parsed.size(), 4u);
  // A CSS-wide keyword on a shorthand is spread over its longhands, so the list holds four
  // `initial` entries and none for margin itself.
  EXPECT_TRUE(parsed[0].value->IsA(StyleValueClass::kInitial));
  EXPECT_TRUE(parsed[0].from_shorthand());
}

// A side that is auto after one that is a value keeps both: the value is not dropped for the auto
// that follows it.
TEST(StylePropertyParserTest, AutoAfterAValueIsTheNextSide) {
  struct Case {
    int32_t shorthand;
    const char* text;
    const char* autos;  // per longhand in the shorthand's order: 'a' auto, '-' another value
  } cases[] = {
      {kPropertyMargin, "10px auto", "-a-a"}, {kPropertyMargin, "0 auto 5px", "-a-a"},
      {kPropertyMargin, "auto 1px", "a-a-"},  {kPropertyMargin, "1px 2px 3px auto", "---a"},
      {kPropertyMargin, "auto", "aaaa"},      {kPropertyInset, "auto 10%", "a-a-"},
      {kPropertyInset, "-4px auto", "-a-a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PropertySetEntryVector parsed;
    ASSERT_TRUE(Parses(c.shorthand, c.text, &parsed));
    ASSERT_EQ(parsed.size(), 4u);
    // One letter per entry makes the side order visible in a failure. For "0 auto 5px" the top is
    // 0, the right auto, the bottom 5px, and the left repeats the right, which gives "-a-a".
    std::string autos;
    for (const PropertySetEntry& entry : parsed) {
      // The class test has to come first, because a keyword can be read only from an identifier
      // value and most sides here are lengths.
      const bool is_auto = entry.value->IsA(StyleValueClass::kIdentifier) &&
                           To<IdentifierStyleValue>(*entry.value).keyword() == kKeywordAuto;
      autos += is_auto ? 'a' : '-';
    }
    EXPECT_EQ(autos, c.autos);
  }
}

// The inset shorthand sets top, right, bottom and left in that order, one to four values spread
// as the margin's are; it takes what the four offsets take and nothing else.
TEST(StylePropertyParserTest, InsetSetsTheFourOffsets) {
  struct Case {
    const char* text;
    bool parses;
    const char* sides;  // the text of each side's value, in top, right, bottom, left order
  } cases[] = {
      {"5px", true, "5px 5px 5px 5px"},
      {"1px 2px", true, "1px 2px 1px 2px"},
      {"1px 2px 3px", true, "1px 2px 3px 2px"},
      {"1px 2px 3px 4%", true, "1px 2px 3px 4%"},
      {"-1px auto", true, "-1px auto -1px auto"},
      {"1px 2px 3px 4px 5px", false, ""},
      {"red", false, ""},
      {"1px /", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PropertySetEntryVector parsed;
    ASSERT_EQ(Parses(kPropertyInset, c.text, &parsed), c.parses);
    // A refused row has no entries to look at, so the checks below apply to the accepted rows
    // alone.
    if (!c.parses) continue;
    ASSERT_EQ(parsed.size(), 4u);
    const int32_t order[4] = {kPropertyTop, kPropertyRight, kPropertyBottom, kPropertyLeft};
    // The sides are joined in entry order, so a wrongly repeated value shows directly: "1px 2px
    // 3px" must give "1px 2px 3px 2px", with the left taken from the right and not from the top.
    std::string sides;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(parsed[i].id(), order[i]);
      EXPECT_TRUE(parsed[i].from_shorthand());
      if (i > 0) sides += ' ';
      sides += RefStringToUtf8(parsed[i].value->ToText());
    }
    EXPECT_EQ(sides, c.sides);
  }
}

// A longhand the text left out is the initial value marked implicit; one written is not.
TEST(StylePropertyParserTest, LonghandsAShorthandLeavesOutAreImplicit) {
  struct Case {
    int32_t shorthand;
    const char* text;
    int32_t longhand;
    bool implicit;
  } cases[] = {
      {kPropertyBorder, "1px", kPropertyBorderTopWidth, false},
      {kPropertyBorder, "1px", kPropertyBorderTopStyle, true},
      {kPropertyBorder, "solid red", kPropertyBorderLeftColor, false},
      {kPropertyBorder, "solid red", kPropertyBorderLeftWidth, true},
      {kPropertyBorder, "solid", kPropertyBorderImageSource, true},
      {kPropertyOutline, "red", kPropertyOutlineColor, false},
      {kPropertyOutline, "red", kPropertyOutlineStyle, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PropertySetEntryVector parsed;
    ASSERT_TRUE(Parses(c.shorthand, c.text, &parsed));
    // Null after the loop means the shorthand did not set the longhand at all, which is a
    // different failure from a wrong implicit flag. The border-image-source row depends on this:
    // border must reset that longhand although its own grammar has no image.
    const PropertySetEntry* found = nullptr;
    for (const PropertySetEntry& entry : parsed) {
      if (entry.id() == c.longhand) found = &entry;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->implicit(), c.implicit);
    // In these rows the flag and the initial value go together: no text writes `initial`, so an
    // initial value can come only from a longhand that was left out.
    EXPECT_EQ(found->value->IsA(StyleValueClass::kInitial), c.implicit);
  }
}

TEST(StylePropertyParserTest, VariableReferencesGivePendingSubstitutions) {
  PropertySetEntryVector parsed;
  ASSERT_TRUE(Parses(kPropertyMargin, "var(--m)", &parsed));
  ASSERT_EQ(parsed.size(), 4u);
  for (const PropertySetEntry& entry : parsed) {
    ASSERT_TRUE(entry.value->IsA(StyleValueClass::kPendingSubstitution));
    EXPECT_EQ(To<PendingSubstitutionValue>(*entry.value).shorthand(), kPropertyMargin);
  }
  // The same pointer, not merely an equal value: the longhands share one pending value, which
  // stands for the whole shorthand text until the references are substituted.
  EXPECT_EQ(parsed[0].value, parsed[3].value);
  parsed.Clear();
  // The trailing 3px could not be valid for width, yet the declaration is accepted, because with a
  // var() in it the grammar is not applied until substitution.
  ASSERT_TRUE(Parses(kPropertyWidth, "calc(var(--a) + 1px) 3px", &parsed));
  EXPECT_TRUE(parsed[0].value->IsA(StyleValueClass::kVariableReference));
}

TEST(StylePropertyParserTest, AliasesAreStoredUnaliased) {
  PropertySetEntryVector parsed;
  // Both outcomes pass: the value may be accepted, or refused with nothing added. The parse is the
  // left operand, so the emptiness test sees the list as the parse left it.
  ASSERT_TRUE(Parses(kPropertyTransformOrigin | kPropertyIdAliasBit, "1px", &parsed) ||
              parsed.empty());
  parsed.Clear();
  ASSERT_TRUE(Parses(kPropertyOpacity | kPropertyIdAliasBit, "0.5", &parsed));
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].id(), kPropertyOpacity);
}

TEST(StylePropertyParserTest, DescriptorsRefuseCssWideKeywords) {
  PropertySetEntryVector parsed;
  EXPECT_FALSE(Parses(kPropertyFontDisplay, "inherit", &parsed));
  // The contrast case: an ordinary property takes a CSS-wide keyword through the same helper, so
  // the refusal above comes from the property and not from the setup.
  EXPECT_TRUE(Parses(kPropertyColor, "unset", &parsed));
}

// Every id the parser makes must be one the duplicate filter accepts: feed every property.
TEST(StylePropertyParserTest, EveryPropertyParsesInheritIntoIdsTheFilterTakes) {
  for (int32_t id = kFirstPropertyId; id <= kLastPropertyId; ++id) {
    // A fresh list for each id keeps a bad entry from being reported against a later property. The
    // parse result is ignored, since some ids refuse the keyword, as font-display does; what
    // matters is the id of any entry that does come out.
    PropertySetEntryVector parsed;
    (void)Parses(id, "inherit", &parsed);
    for (const PropertySetEntry& entry : parsed) {
      EXPECT_GE(entry.id(), kFirstPropertyId) << id;
      EXPECT_LE(entry.id(), kLastPropertyId) << id;
    }
  }
}

// Whitespace around the value is accepted, but a second value or an empty text gives null, so a
// caller cannot mistake a valid prefix for a valid text.
TEST(StylePropertyParserTest, ValueForPropertyNeedsTheWholeText) {
  const StyleParserContext* context = StyleParserContext::Default();
  EXPECT_NE(
      StylePropertyParser::ParseValueForProperty(kPropertyWidth, StyleText(" 3px "), *context),
      nullptr);
  EXPECT_EQ(
      StylePropertyParser::ParseValueForProperty(kPropertyWidth, StyleText("3px 4px"), *context),
      nullptr);
  EXPECT_EQ(StylePropertyParser::ParseValueForProperty(kPropertyWidth, StyleText(""), *context),
            nullptr);
}

TEST(StylePropertyParserTest, MathFunctionNestingIsBounded) {
  // Builds calc() with `depth` extra pairs of parentheses inside: nested(2) is "calc(((1px)))",
  // three levels in all.
  auto nested = [](int depth) {
    std::string text = "calc(";
    for (int i = 0; i < depth; ++i) text += "(";
    text += "1px";
    for (int i = 0; i < depth; ++i) text += ")";
    return text + ")";
  };
  PropertySetEntryVector parsed;
  // 31 extra pairs make 32 levels with calc() itself and must parse, while 41 levels must not, so
  // the bound lies between them. The last input checks that huge nesting is refused without
  // exhausting the stack.
  EXPECT_TRUE(Parses(kPropertyWidth, nested(31), &parsed));
  EXPECT_FALSE(Parses(kPropertyWidth, nested(40), &parsed));
  EXPECT_FALSE(Parses(kPropertyWidth, nested(100000), &parsed));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// How a custom property's text parses: "null" when refused, "keyword N" for the keyword form,
// else "tokens" and the stored tokens written back, with the needs-resolution mark.
std::string CustomDeclaration(const std::string& text) {
  StyleTokenizer tokenizer(StyleText(text));
  // The final argument marks the value as animation tainted, so each row that keeps tokens ends in
  // "(tainted)", which shows that the mark reaches the stored data.
  const StyleValue* value =
      ParseCustomPropertyDeclaration(InternedString("--x"), tokenizer.Range(), nullptr, true);
  if (value == nullptr) return "null";
  const auto& custom = To<CustomPropertyDeclarationValue>(*value);
  // Null data is how the value tells its keyword form from its token form, so it must be tested
  // before the data is used below.
  if (custom.data() == nullptr) return "keyword " + std::to_string(custom.keyword());
  return std::string("tokens ") + RefStringToUtf8(custom.data()->Serialize()) +
         (custom.data()->second_flag() != 0 ? " (refs)" : "") +
         (custom.data()->syntax_flag() != 0 ? " (tainted)" : "");
}

TEST(CustomPropertyParsingTest, CustomPropertyValuesAreCheckedAndKeptAsTokens) {
  // The rows come in pairs that differ in one condition. "a ! b" is refused but "(a ! b)" is kept,
  // since the ban on "!" and ";" does not reach into blocks; a var() fallback counts as top level
  // again, so "var(--y, a ! b)" is refused too.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {" inherit ", "keyword 1"},
      {"initial", "keyword 2"},
      {"unset", "keyword 600"},
      {"inherit x", "tokens inherit x (tainted)"},
      {"inherit var(--y)", "tokens inherit var(--y) (refs) (tainted)"},
      {"", "null"},
      {"a ! b", "null"},
      {"a;b", "null"},
      {"(a ! b)", "tokens (a ! b) (tainted)"},
      {"{a;b}", "tokens {a;b} (tainted)"},
      {"f(x!important)", "tokens f(x!important) (tainted)"},
      {"var(--y)", "tokens var(--y) (refs) (tainted)"},
      {"var( --y , 1px)", "tokens var( --y , 1px) (refs) (tainted)"},
      {"var(--y,)", "null"},
      {"var(--y 1px)", "null"},
      {"var(y)", "null"},
      {"var(-y)", "null"},
      {"var()", "null"},
      {"var(--y, a ! b)", "null"},
      {"var(--y, (a ! b))", "tokens var(--y, (a ! b)) (refs) (tainted)"},
      {"var(--y, var(--z,))", "null"},
      {"a)", "null"},
      // The declaration end after a named-set reference is refused at the top level only.
      {"@apply --set;", "null"},
      {"@apply --set", "tokens @apply --set (refs) (tainted)"},
      {"{@apply --set;}", "tokens {@apply --set;} (refs) (tainted)"},
      {"{@apply --set}", "tokens {@apply --set} (refs) (tainted)"},
      {"@apply set;", "null"},
      {"@apply --set x", "null"},
      {"@other x", "tokens @other x (tainted)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CustomDeclaration(c.text), c.expected);
  }
}

TEST(CustomPropertyParsingTest, ValuesWithReferencesAndWellFormedReferences) {
  // The two "1px 2px" rows differ only in `require_references`: plain tokens are refused when a
  // reference is demanded and kept, without needing resolution, when it is not. A malformed var()
  // is refused even though it was meant as a reference.
  struct Case {
    const char* text;
    bool require_references;
    bool kept;
    bool needs_resolution;
  } cases[] = {
      {"var(--a) 1px", true, true, true},     {"1px 2px", true, false, false},
      {"1px 2px", false, true, false},        {" inherit ", false, false, false},
      {"inherit var(--a)", true, true, true}, {"", false, false, false},
      {"var(--a) !", true, false, false},     {"var(--a,)", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StyleTokenizer tokenizer(StyleText(c.text));
    const ValueWithReferences* value =
        ParseValueWithReferences(tokenizer.Range(), c.require_references, false);
    EXPECT_EQ(value != nullptr, c.kept);
    if (value != nullptr) {
      EXPECT_EQ(RefStringToUtf8(value->data()->Serialize()), c.text);
      EXPECT_EQ(value->data()->second_flag() != 0, c.needs_resolution);
    }
  }

  // These texts are what stands between the parentheses of a var(), without the function itself.
  struct Reference {
    const char* contents;
    bool well_formed;
    bool named_sets;
  } references[] = {
      {"--a", true, false},
      {"  --a  ", true, false},
      {"--a, 1px", true, false},
      {"--a,", false, false},
      {"--a 1px", false, false},
      {"a", false, false},
      {"", false, false},
      {"--a, x ! y", false, false},
      {"--a, [x ! y]", true, false},
      {"--a, var(--b)", true, false},
      {"--a, {@apply --s}", true, true},
  };
  for (const Reference& r : references) {
    SCOPED_TRACE(r.contents);
    StyleTokenizer tokenizer(StyleText(r.contents));
    // Reset for each row, because the callee is described as setting the flag and not as clearing
    // it; a value left from an earlier row would spoil the comparison.
    bool named_sets = false;
    EXPECT_EQ(IsWellFormedReference(tokenizer.Range(), &named_sets), r.well_formed);
    EXPECT_EQ(named_sets, r.named_sets);
  }
}

}  // namespace
}  // namespace engine
