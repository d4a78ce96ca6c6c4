/*
 * Drives selector parsing from text to records: most tests go through Parse, which makes a context
 * for the chosen mode and profile and requires the whole text to be one valid list. The result is
 * then judged by its serialised text, by walking the records from First(), or by values computed
 * from them, such as specificity and link state. An+B reading and pseudo name lookup are also
 * called directly. Two pieces of state reach beyond a single list: the style switches, which a
 * scoped object sets for one test, and the thread's intern table, which one test avoids by running
 * on a new thread.
 */
#include "engine/css/parser/selector_parser.h"

#include <limits>
#include <string>
#include <thread>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/properties/test/style_golden.h"
#include "engine/css/selectors/style_namespace_map.h"
#include "engine/dom/names/qualified_name.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// The text as ASCII (the tests' selectors are ASCII).
std::string Utf8(const RefString& text) {
  std::string out;
  // The cast keeps one byte per unit, so the result is right only for units below 0x80.
  for (uint32_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i]);
  return out;
}

// Profile 0, the default, is the dynamic one; the shadow-piercing test passes 1 for the static
// one. A null map means that no sheet supplies prefixes.
SelectorList Parse(const std::string& text, int32_t mode = kStandardParserMode,
                   const StyleNamespaceMap* namespaces = nullptr, int32_t profile = 0) {
  const StyleParserContext* context = StyleParserContext::Create(mode, profile, nullptr);
  return SelectorParser::ParseSelector(StyleText(text), *context, namespaces);
}

// Declares one prefix and no default namespace. That is why "*|a" can be shortened to "a" in the
// round trips, and why "other|a" is an error.
StyleNamespaceMap NamespacesWithNs() {
  StyleNamespaceMap map;
  map.Declare(InternedString("ns"), InternedString("urn:ns"));
  return map;
}

// The expected text is the canonical form, not always the input: attribute values gain quotes,
// "a:before" gains its second colon, "-n" is written "-1n", and a zero step drops its n term, so
// "0n+0" becomes "0".
TEST(SelectorParserTest, ParseThenSerialiseRoundTrips) {
  StyleNamespaceMap namespaces = NamespacesWithNs();
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"div.a > span#b", "div.a > span#b"},
      {"a , b", "a, b"},
      {"a,b", "a, b"},
      {"a ", "a"},
      {"*", "*"},
      {"*.a", ".a"},
      {".a", ".a"},
      {"ns|a", "ns|a"},
      {"ns|*", "ns|*"},
      {"ns|*.a", "ns|*.a"},
      {"|a", "|a"},
      {"*|a", "a"},
      {"[a]", "[a]"},
      {"[a=b i]", "[a=\"b\" i]"},
      {"[a=\"b c\"]", "[a=\"b c\"]"},
      {"[ns|a^=x]", "[ns|a^=\"x\"]"},
      {"[a~=x][b|=y][c*=z][d$=w]", "[a~=\"x\"][b|=\"y\"][c*=\"z\"][d$=\"w\"]"},
      {":nth-child(odd)", ":nth-child(2n+1)"},
      {":nth-child(even)", ":nth-child(2n)"},
      {":nth-last-child(-n+3)", ":nth-last-child(-1n+3)"},
      {":nth-of-type(n)", ":nth-of-type(1n)"},
      {":nth-child(0n+0)", ":nth-child(0)"},
      {":nth-child(2n - 1)", ":nth-child(2n-1)"},
      {":nth-child(5)", ":nth-child(5)"},
      {":not(.a)", ":not(.a)"},
      {":not(*.a)", ":not(.a)"},
      {":not(ns|*.a)", ":not(ns|*.a)"},
      {"a:before", "a::before"},
      {"a::after", "a::after"},
      {"input#x::-vendor-thumb", "input#x::-vendor-thumb"},
      {"::-internal-marker", "::-internal-marker"},
      {":lang(en-GB)", ":lang(en-GB)"},
      {"a /deep/ b", "a /deep/ b"},
      {"a ~ b + c d", "a ~ b + c d"},
      {":host(.a, .b)", ":host(.a,.b)"},
      {"::slotted(span)", "::slotted(span)"},
      {"a:hover::before", "a:hover::before"},
      {"#\\31 a", "#\\31 a"},
      {"::-vendor-x:hover", "::-vendor-x:hover"},
      {"::scrollbar:window-inactive", "::scrollbar:window-inactive"},
      // Pseudo names match and serialise in lower case, however written.
      {"a:HOVER", "a:hover"},
      {"a:BEFORE", "a::before"},
      {":NTH-Child(odd)", ":nth-child(2n+1)"},
      {":hov\\65r", ":hover"},
      {"::-Vendor-X", "::-vendor-x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SelectorList list = Parse(c.text, kStandardParserMode, &namespaces);
    // ASSERT leaves the whole test at the first list that fails to parse, so the text of an
    // invalid list is never compared and later cases do not run.
    ASSERT_TRUE(list.IsValid());
    EXPECT_EQ(Utf8(list.ToText()), c.expected);
  }
}

// Here "*|a" has to keep its prefix: once a default namespace exists, a bare "a" means only
// elements of that namespace, so dropping "*|" would change what the selector matches.
TEST(SelectorParserTest, PrefixesNamingTheDefaultNamespaceAreDropped) {
  StyleNamespaceMap namespaces = NamespacesWithNs();
  // A default-constructed prefix declares the default namespace, the one that names without a
  // prefix fall into.
  namespaces.Declare(InternedString(), InternedString("urn:default"));
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"*|a", "*|a"}, {"a", "a"}, {".a", ".a"}, {"ns|a", "ns|a"}, {"|a", "|a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SelectorList list = Parse(c.text, kStandardParserMode, &namespaces);
    ASSERT_TRUE(list.IsValid());
    EXPECT_EQ(Utf8(list.ToText()), c.expected);
  }
  // With a default namespace even a lone class gets an implicit type selector for it.
  SelectorList list = Parse(".a", kStandardParserMode, &namespaces);
  // The implicit type record carries the namespace restriction, yet it leaves no trace in the
  // text: the same selector serialised as ".a" in the loop above.
  EXPECT_TRUE(list.First()->IsImplicitTag());
  EXPECT_EQ(Utf8(list.First()->TagName()->namespace_uri().string()), "urn:default");
}

// The map declares "ns" so that "[ns|*]" fails because of the star and not because of an unknown
// prefix, which "other|a" and "[other|a]" cover. "a>>>b" belongs here because Parse uses the
// dynamic profile by default.
TEST(SelectorParserTest, InvalidSelectorsGiveNoList) {
  StyleNamespaceMap namespaces = NamespacesWithNs();
  const char* cases[] = {
      "a,",
      ",a",
      "",
      "a::before b",
      "a::before:window-inactive",
      "[*]",
      "[ns|*]",
      "[a=b x]",
      "[a b]",
      "other|a",
      "[other|a]",
      ":not(.a.b)",
      ":not(::before)",
      ":not(:not(.a))",
      "a>>b",
      "a>>>b",
      "a /x/ b",
      ":nth-child(2n 1)",
      ":nth-child(2n + -1)",
      ":nth-child(5.0)",
      ":nth-child(+ n)",
      ":nth-child(n-99999999999)",
      ":unknown",
      "::hover",
      ":scrollbar",
      ":left",
      ":host(::before)",
      "a#1",
      "a..b",
      "a{",
      "a b)",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Parse(text, kStandardParserMode, &namespaces).IsValid());
  }
}

// The same text changes from invalid to valid with the parser mode alone. The last line shows that
// the limit depends on the pseudo-element as well: after "::scrollbar" the same pseudo-class is
// accepted in a standard sheet.
TEST(SelectorParserTest, PseudoElementRulesRelaxInUserAgentSheets) {
  EXPECT_FALSE(Parse("a::before:window-inactive").IsValid());
  EXPECT_TRUE(Parse("a::before:window-inactive", kUserAgentSheetParserMode).IsValid());
  EXPECT_TRUE(Parse("::scrollbar:window-inactive").IsValid());
}

TEST(SelectorParserTest, ShadowPiercingNeedsTheSwitchAndTheStaticProfile) {
  // The profile is already the static one here, so this failure shows that the switch is needed
  // too.
  EXPECT_FALSE(Parse("a>>>b", kStandardParserMode, nullptr, 1).IsValid());
  // The switch stays set until this object leaves scope, so all the parses below run with it on;
  // the two that must fail differ from the good one by profile or by the number of signs.
  ScopedStyleSwitch on(StyleSwitch::kShadowPiercing, true);
  SelectorList list = Parse("a>>>b", kStandardParserMode, nullptr, 1);
  bool dynamic_profile_valid = Parse("a>>>b").IsValid();
  bool two_signs_valid = Parse("a>>b", kStandardParserMode, nullptr, 1).IsValid();
  ASSERT_TRUE(list.IsValid());
  // The combinator is stored on the record of "b", the subject, and leads from there to the
  // compound on its left.
  EXPECT_EQ(list.First()->relation(), kRelationShadowPiercing);
  EXPECT_EQ(Utf8(list.ToText()), "a >>> b");
  EXPECT_FALSE(dynamic_profile_valid);
  EXPECT_FALSE(two_signs_valid);
}

// Compounds are stored from right to left, but the records inside one compound keep their written
// order: "div.a > span#b" becomes span, #b, div, .a.
TEST(SelectorParserTest, ArrayRunsFromTheSubjectLeftwards) {
  SelectorList list = Parse("div.a > span#b");
  ASSERT_TRUE(list.IsValid());
  const Selector* s = list.First();
  ASSERT_EQ(SelectorArray::Length(s), 4u);
  EXPECT_EQ(s[0].match(), kMatchTag);
  EXPECT_EQ(Utf8(s[0].TagName()->local_name().string()), "span");
  EXPECT_EQ(s[1].match(), kMatchId);
  // The combinator sits on the last record of its compound, so a walk meets it just before it
  // steps into the compound on the left.
  EXPECT_EQ(s[1].relation(), kRelationChild);
  EXPECT_EQ(Utf8(s[2].TagName()->local_name().string()), "div");
  EXPECT_EQ(s[3].match(), kMatchClass);
  // Only the final record of the complex selector may carry the end mark; on s[1] it would cut off
  // "div.a" for anything that walks the array.
  EXPECT_TRUE(s[1].IsLastInComplexSelector() == false && s[3].IsLastInComplexSelector());
  EXPECT_TRUE(s[3].IsLastInSelectorList());

  // A pseudo-element with an implicit relation stands first, its host compound after it.
  list = Parse("input#x::-vendor-thumb");
  // The assignment above replaced the list that s pointed into, so s has to be fetched again
  // before it is read. The same holds after each later reassignment.
  s = list.First();
  ASSERT_EQ(SelectorArray::Length(s), 3u);
  EXPECT_EQ(s[0].pseudo_type(), kPseudoVendorElement);
  EXPECT_EQ(s[0].relation(), kRelationImplicitPseudo);
  EXPECT_EQ(s[1].match(), kMatchTag);
  EXPECT_EQ(s[2].match(), kMatchId);

  // After a class and no type selector, it still stands first.
  list = Parse(".a::-vendor-thumb");
  s = list.First();
  ASSERT_EQ(SelectorArray::Length(s), 2u);
  EXPECT_EQ(s[0].pseudo_type(), kPseudoVendorElement);
  EXPECT_EQ(s[0].relation(), kRelationImplicitPseudo);
  EXPECT_EQ(s[1].match(), kMatchClass);

  // Alone, it gets an implicit universal type selector to stand on.
  list = Parse("::slotted(span)");
  s = list.First();
  ASSERT_EQ(SelectorArray::Length(s), 2u);
  // "::slotted" has an implicit relation of its own, distinct from the one the vendor
  // pseudo-elements above use.
  EXPECT_EQ(s[0].relation(), kRelationImplicitSlotted);
  EXPECT_TRUE(s[1].IsImplicitTag());

  // "*.a" stores the class alone, "*" one explicit type selector.
  EXPECT_EQ(SelectorArray::Length(Parse("*.a").First()), 1u);
  list = Parse("*");
  EXPECT_EQ(list.First()->match(), kMatchTag);
  EXPECT_FALSE(list.First()->IsImplicitTag());
  EXPECT_EQ(Parse("[a]").First()->match(), kMatchAttributeSet);
  // The temporary list lives until the end of the full expression, so the record and its extra
  // data can still be read here; keeping the pointer for a later statement would leave it
  // dangling.
  EXPECT_EQ(Parse("[a=b i]").First()->extra_data()->attribute_flag(), 1);
}

// Specificity packs three counts into one number, a byte each for ids, classes and types: "#a.b c"
// has one of each and gives 0x010101. A count stops at 0xFF instead of carrying into the byte
// above it.
TEST(SelectorParserTest, SpecificitySaturatesPerComponent) {
  std::string classes;
  std::string types = "a";
  // 256 is the first count that does not fit a byte; without saturation these classes would add up
  // to 0x010000, the weight of one id. The types string also holds 256 names, its initial "a" and
  // 255 more.
  for (int i = 0; i < 256; ++i) classes += ".c";
  for (int i = 0; i < 255; ++i) types += " a";
  struct Case {
    std::string text;
    uint32_t specificity;
  } cases[] = {
      {classes, 0x00FF00},     {types, 0x0000FF}, {"#a.b c", 0x010101},
      {":not(#a)", 0x010000},  {":host(.a)", 0},  {":host-context(.a)", 0},
      {"a::before", 0x000101}, {"*", 0},          {"[x]:hover", 0x000200},
  };
  for (const Case& c : cases) {
    // The two generated texts are over 500 characters long, so the trace is cut to keep failure
    // messages readable.
    SCOPED_TRACE(c.text.substr(0, 20));
    SelectorList list = Parse(c.text);
    ASSERT_TRUE(list.IsValid());
    EXPECT_EQ(list.First()->ComputeSpecificity(), c.specificity);
  }
}

// Spacing changes the outcome for huge numbers: in "n-99999999999" the digits belong to the
// identifier token and the text is rejected, while in "n - 99999999999" they form a number token
// that saturates to the lowest value.
TEST(SelectorParserTest, AnPlusBReadsAndSaturatesOutOfRangeNumbers) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* text;
    bool ok;
    int32_t a;
    int32_t b;
  } cases[] = {
      {"odd", true, 2, 1},
      {"EVEN", true, 2, 0},
      {"5", true, 0, 5},
      {"n", true, 1, 0},
      {"+n", true, 1, 0},
      {"-n+3", true, -1, 3},
      {"2n-1", true, 2, -1},
      {"2n - 1", true, 2, -1},
      {"2n -1", true, 2, -1},
      {"2n- 1", true, 2, -1},
      {"-2n+0", true, -2, 0},
      {"2n 1", false, 0, 0},
      {"2n + -1", false, 0, 0},
      {"5.0", false, 0, 0},
      {"+ n", false, 0, 0},
      {"n-99999999999", false, 0, 0},
      // Out-of-range numbers saturate toward their own sign.
      {"99999999999", true, 0, kMax},
      {"-99999999999", true, 0, kMin},
      {"99999999999n", true, kMax, 0},
      {"-99999999999n+1", true, kMin, 1},
      {"n - 99999999999", true, 1, kMin},
      {"n + 99999999999", true, 1, kMax},
      // 2147483648 negated is exactly the lowest 32-bit number.
      {"n - 2147483648", true, 1, kMin},
      {"n-2147483648", true, 1, kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StyleTokenizer tokenizer(StyleText(c.text));
    StyleTokenRange range = tokenizer.Range();
    int32_t a = 0;
    int32_t b = 0;
    bool ok = ParseAnPlusB(range, &a, &b);
    range.ConsumeWhitespace();
    // The parser only advances the range past what it reads, so success also requires that nothing
    // but whitespace is left over.
    ok = ok && range.AtEnd();
    EXPECT_EQ(ok, c.ok);
    // Rows that must fail list zeros for a and b, which are not compared.
    if (ok && c.ok) {
      EXPECT_EQ(a, c.a);
      EXPECT_EQ(b, c.b);
    }
  }
}

TEST(SelectorParserTest, AnPlusBMatchesPositions) {
  SelectorList list = Parse(":nth-child(-n+3)");
  // The extra data is reached through the list's record, so the pointer is fetched again each time
  // the list is replaced.
  const SelectorExtraData* data = list.First()->extra_data();
  for (int32_t position = 1; position <= 6; ++position) {
    // With a = -1 and b = 3, n = 0, 1, 2 gives positions 3, 2, 1; position 4 would need a negative
    // n.
    EXPECT_EQ(data->MatchesAnPlusB(position), position <= 3) << position;
  }
  list = Parse(":nth-child(2n)");
  data = list.First()->extra_data();
  for (int32_t position = 1; position <= 6; ++position) {
    EXPECT_EQ(data->MatchesAnPlusB(position), position % 2 == 0) << position;
  }
  list = Parse(":nth-child(-99999999999n+99999999999)");
  data = list.First()->extra_data();
  // Both numbers saturate, giving a = -2147483648 and b = 2147483647. n = 0 hits the highest
  // position and n = 1 already gives -1, so position 1 is not matched. The differences must not
  // overflow on the way.
  EXPECT_TRUE(data->MatchesAnPlusB(std::numeric_limits<int32_t>::max()));
  EXPECT_FALSE(data->MatchesAnPlusB(1));
}

TEST(SelectorParserTest, QuirksIdsMatchLowerCaseAndSerialiseAsWritten) {
  SelectorList list = Parse("#Foo", kQuirksParserMode);
  const Selector* s = list.First();
  // Extra data is needed only where the written and the matching text differ. "#foo" is already
  // lower case, and standard mode matches ids as written, so neither of the last two selectors has
  // any.
  ASSERT_TRUE(s->HasExtraData());
  EXPECT_EQ(Utf8(s->SerializingValue()), "Foo");
  EXPECT_EQ(Utf8(s->MatchingValue()), "foo");
  EXPECT_EQ(Utf8(list.ToText()), "#Foo");
  EXPECT_FALSE(Parse("#foo", kQuirksParserMode).First()->HasExtraData());
  EXPECT_FALSE(Parse("#Foo").First()->HasExtraData());
}

// Bit 1 stands for unvisited links and bit 2 for visited ones, so 3 leaves both open. The walk
// starts at the subject: in ":visited :link" the ":link" decides at once. It crosses a child
// combinator but stops at "+", and ":not(:visited)" counts as the opposite state.
TEST(SelectorParserTest, LinkStateMaskStopsAtTheFirstDecidingRelation) {
  EXPECT_EQ(Parse(":visited :link").First()->LinkStateMask(), 1u);
  EXPECT_EQ(Parse(":link").First()->LinkStateMask(), 1u);
  EXPECT_EQ(Parse(":visited").First()->LinkStateMask(), 2u);
  EXPECT_EQ(Parse(":link > a").First()->LinkStateMask(), 1u);
  EXPECT_EQ(Parse(":link + a").First()->LinkStateMask(), 3u);
  EXPECT_EQ(Parse(":not(:visited)").First()->LinkStateMask(), 1u);
}

// The boolean says whether the name is followed by arguments, and it is part of the lookup:
// "nth-child" resolves with it and is unknown without it.
TEST(SelectorParserTest, PseudoNamesResolveByTableAndPrefix) {
  RefString name;
  MakeRefString(&name, "before");
  EXPECT_EQ(PseudoTypeFromName(name, false), kPseudoBefore);
  EXPECT_EQ(PseudoElementIdFromName(StyleText("::before")), 3);
  EXPECT_EQ(PseudoElementIdFromName(StyleText(":first-line")), 1);
  // 0 is the answer for a name that is no pseudo-element.
  EXPECT_EQ(PseudoElementIdFromName(StyleText("hover")), 0);
  // A name outside Latin-1 is never in the tables; the prefix still applies.
  RefString wide = StyleText("-vendor-\u00e9\u4e00");
  // Guards the test itself: one character above U+00FF forces 16-bit storage, without which the
  // next checks would not reach the wide case.
  ASSERT_FALSE(wide.Is8Bit());
  EXPECT_EQ(PseudoTypeFromName(wide, false), kPseudoVendorElement);
  EXPECT_EQ(FindPseudoTypeInTables(StyleText("\u4e00"), false), kPseudoUnknown);
  MakeRefString(&name, "nth-child");
  EXPECT_EQ(PseudoTypeFromName(name, true), kPseudoNthChild);
  EXPECT_EQ(PseudoTypeFromName(name, false), kPseudoUnknown);
  // A table name held in 16-bit characters is found as its 8-bit spelling is.
  EXPECT_EQ(PseudoTypeFromName(MakeRefString16(u"root", 4), false), kPseudoRoot);
  EXPECT_EQ(PseudoTypeFromName(MakeRefString16(u"nth-child", 9), true), kPseudoNthChild);
  // "rooted" begins with a table name, so a comparison that stopped at the table name's length
  // would wrongly accept it.
  EXPECT_EQ(PseudoTypeFromName(MakeRefString16(u"rooted", 6), false), kPseudoUnknown);
  EXPECT_EQ(PseudoElementIdFromName(MakeRefString16(u"::before", 8)), 3);
}

TEST(SelectorParserTest, APseudoNameFirstInternedIn16BitCharactersStillResolves) {
  // The thread's intern table is new, so the first text of a name makes its interned record:
  // here a 16-bit one, as a script's string can, before any style sheet spells the name.
  std::thread worker([] {
    InternedString wide_root(MakeRefString16(u"root", 4));
    InternedString wide_before(MakeRefString16(u"before", 6));
    // If the interned text had been narrowed to 8 bits, the parse below would prove nothing about
    // wide names. A failing ASSERT here leaves only the lambda.
    ASSERT_FALSE(wide_root.string().Is8Bit());
    SelectorList list = Parse(":root > p::before");
    ASSERT_TRUE(list.IsValid());
    EXPECT_EQ(Utf8(list.ToText()), ":root > p::before");
  });
  // Joining is required: destroying a std::thread that is still joinable ends the process.
  worker.join();
}

TEST(SelectorParserTest, NestingOfSelectorArgumentsIsBounded) {
  std::string nested = ".a";
  // Builds exactly the permitted depth, 32 levels around ".a"; one more wrapper below has to fail.
  for (uint32_t i = 0; i < SelectorParser::kMaxNesting; ++i) nested = ":host(" + nested + ")";
  EXPECT_TRUE(Parse(nested).IsValid());
  EXPECT_FALSE(Parse(":host(" + nested + ")").IsValid());
  std::string deep;
  // None of these are closed. The nesting limit must stop the descent early, as one level of
  // recursion per opening would exhaust the stack.
  for (int i = 0; i < 100000; ++i) deep += ":host(";
  EXPECT_FALSE(Parse(deep).IsValid());
}

TEST(SelectorParserTest, LongChainsParseSerialiseAndDieWithoutRecursion) {
  std::string text = "a";
  for (int i = 1; i < 100000; ++i) text += ">a";
  SelectorList list = Parse(text);
  ASSERT_TRUE(list.IsValid());
  EXPECT_EQ(SelectorArray::Length(list.First()), 100000u);
  // Each name takes one unit and each of the 99999 combinators is written " > ", three units, for
  // 399997 in all.
  EXPECT_EQ(list.ToText().Length(), 100000u + 3u * 99999u);
  SelectorList copy = list.Copy();
  EXPECT_EQ(copy.First()->ComputeSpecificity(), 0xFFu);
}

TEST(SelectorParserTest, CopiesShareExtraData) {
  SelectorList list = Parse(":not(.a)[x=y]");
  SelectorList copy = list.Copy();
  EXPECT_EQ(list.First()->extra_data(), copy.First()->extra_data());
  // One reference per list: copying shares the argument data of ":not(.a)" instead of cloning it.
  EXPECT_EQ(list.First()->extra_data()->reference_count(), 2);
  EXPECT_EQ(Utf8(copy.ToText()), ":not(.a)[x=\"y\"]");
}

// A lone class selector, made as one record without the builder, gives the records the builder
// gives it (the compound list path always takes the builder), and the lists around it that are
// no lone class still parse as before.
TEST(SelectorParserTest, LoneClassSelectorsMatchTheBuiltRecords) {
  struct Case {
    const char* text;
    int32_t mode;
  } cases[] = {
      {".a", kStandardParserMode},
      {".a  \n", kStandardParserMode},
      {".Ab", kStandardParserMode},
      {".Ab", kQuirksParserMode},
      {".ab", kQuirksParserMode},
      {".sm\\:p-4", kStandardParserMode},
      {".\\31 0", kStandardParserMode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const StyleParserContext* context = StyleParserContext::Create(c.mode, 0, nullptr);
    SelectorList alone = SelectorParser::ParseSelector(StyleText(c.text), *context, nullptr);
    StyleTokenizer tokenizer(StyleText(c.text));
    StyleTokenRange range = tokenizer.Range();
    SelectorParser parser(*context, nullptr);
    // This entry point does not skip leading whitespace as a documented step, so all the cases
    // start directly with the dot.
    SelectorList built = parser.ParseCompoundSelectorList(range);
    ASSERT_TRUE(alone.IsValid());
    ASSERT_TRUE(built.IsValid());
    ASSERT_EQ(SelectorArray::Length(alone.First()), 1u);
    ASSERT_EQ(SelectorArray::Length(built.First()), 1u);
    const Selector& a = *alone.First();
    const Selector& b = *built.First();
    EXPECT_EQ(a.bits(), b.bits());
    EXPECT_EQ(a.match(), kMatchClass);
    EXPECT_TRUE(a.IsLastInComplexSelector() && a.IsLastInSelectorList());
    EXPECT_EQ(a.HasExtraData(), b.HasExtraData());
    EXPECT_EQ(Utf8(a.SerializingValue()), Utf8(b.SerializingValue()));
    EXPECT_EQ(Utf8(a.MatchingValue()), Utf8(b.MatchingValue()));
    EXPECT_EQ(Utf8(alone.ToText()), Utf8(built.ToText()));
  }
  // Near misses take the general path.
  EXPECT_EQ(Utf8(Parse(".a .b").ToText()), ".a .b");
  EXPECT_EQ(Utf8(Parse(".a, .b").ToText()), ".a, .b");
  EXPECT_EQ(Utf8(Parse(".a:hover").ToText()), ".a:hover");
  EXPECT_EQ(Utf8(Parse(".a.b").ToText()), ".a.b");
  // Whitespace after the dot leaves the class without a name, and the stray ")" below is left over
  // after a complete class; a shortcut for lone classes must reject both.
  EXPECT_FALSE(Parse(". a").IsValid());
  EXPECT_FALSE(Parse(".a )").IsValid());
  EXPECT_EQ(Utf8(Parse(":not(.a)").ToText()), ":not(.a)");
}

}  // namespace
}  // namespace engine
