#include "base/trace/test/trace_test_support.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/properties/test/style_golden.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/rules/style_sheet_parser.h"
#include "engine/css/values/property_set.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "gtest/gtest.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

TEST(StyleGoldenTest, Rules) { RunStyleGoldenFile("rules", DumpRules); }

ParsedStyleSheet* ParseRules(const std::string& text) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  ParsedStyleSheet* sheet = ParsedStyleSheet::Create(nullptr, RefString(), context);
  sheet->ParseText(StyleText(text));
  return sheet;
}

StyleRule* SingleRule(const std::string& text, int32_t allowed = kAllowRegularRules) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  return ParseSingleRule(StyleText(text), *context, nullptr, allowed);
}

// Custom property values keep their tokens and texts whatever happens to other sheets around
// them: a kept sheet's values (plain tokens, names, texts built for escapes, 16-bit texts,
// references, a braced block) read the same after other sheets were parsed and collected again
// and again, and a sheet parsed after the kept one was let go, in the storage it gave back,
// reads its own values.
TEST(StyleRuleParserTest, CustomPropertyValuesOutliveOtherSheetsParsesAndReleases) {
  const std::string kept_text =
      ".a { --plain: 1px 2 , 3%; --word: red blue; --esc: \\66 oo b\\61r; "
      "--wide: \u00e9t\u00e9 \u4e2d; --ref: var(--word, 2px); --block: { color: red } }";
  const std::string other_text =
      ".b { --plain: 9em; --word: green; --esc: x\\79 z; --wide: \u4e00; "
      "--ref: calc(var(--plain) * 2); --more: a b c d e f }";
  const std::string other_expected = DumpStyleSheet(*ParseRules(other_text));
  ASSERT_TRUE(CollectGarbageNow());
  GcRootHandle<ParsedStyleSheet> kept(ParseRules(kept_text));
  const std::string expected = DumpStyleSheet(*kept);
  for (const char* value : {"--word = red blue", "foo bar", "--ref = var(--word, 2px)"}) {
    EXPECT_NE(expected.find(value), std::string::npos) << value << "\n" << expected;
  }
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 50; ++i) ParseRules(other_text);
    ASSERT_TRUE(CollectGarbageNow());
    EXPECT_EQ(DumpStyleSheet(*kept), expected) << round;
  }
  kept.Assign(nullptr);
  ASSERT_TRUE(CollectGarbageNow());
  GcRootHandle<ParsedStyleSheet> other(ParseRules(other_text));
  for (int i = 0; i < 50; ++i) ParseRules(kept_text);
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(DumpStyleSheet(*other), other_expected);
}

TEST(StyleRuleParserTest, SingleRuleStandsOnlyAlone) {
  ASSERT_NE(SingleRule("  a { color: red }  "), nullptr);
  EXPECT_EQ(SingleRule("  a { color: red }  ")->type(), kRuleTypeStyle);
  EXPECT_EQ(SingleRule("a { color: red } b { color: blue }"), nullptr);
  EXPECT_EQ(SingleRule("   "), nullptr);
  EXPECT_EQ(SingleRule("@import 'a.css';"), nullptr);
  ASSERT_NE(SingleRule("@import 'a.css';", kAllowCharsetRules), nullptr);
  EXPECT_EQ(SingleRule("50% { color: red }"), nullptr);
  EXPECT_EQ(SingleRule("50% { color: red }", kAllowKeyframeRules)->type(), kRuleTypeKeyframe);
  EXPECT_EQ(SingleRule("a { color: red }", kAllowKeyframeRules), nullptr);
}

// Custom property names met lately are found again by their texts: names that share a length
// and the letters that pick their place, and names differing only in case, stay apart.
TEST(StyleRuleParserTest, RepeatedCustomPropertyNamesKeepTheirOwnValues) {
  EXPECT_EQ(DumpRules(StyleText(".a { --ab-x: 1; --cb-x: 2; --ab-x: 3 } .b { --cb-x: 4; --AB-x: 5; "
                                "--ab-x: 6 } .c { --\u00e9b-x: 7; --ab-x: 8 }")),
            "first rule valid\n"
            "style .a\n  --cb-x = 2\n  --ab-x = 3\n"
            "style .b\n  --cb-x = 4\n  --AB-x = 5\n  --ab-x = 6\n"
            "style .c\n  --\\u00E9b-x = 7\n  --ab-x = 8\n");
}

// Declarations of one sheet whose values are kept as tokens (custom properties, values with
// var()), or are short runs of words, numbers and colours, share their values when their property
// (and importance) and tokens are the same; any difference a value could show keeps them apart:
// another name or property, another token, a number written with a fraction, a hash that is no
// identifier, a unit's case. Whitespace before a value, and after a custom property's, is no part
// of it. Values the value pool keeps once (keywords, small lengths) may be the same either way;
// every rule must still read its own declarations.
TEST(StyleRuleParserTest, EqualDeclarationsShareTheirValues) {
  enum Sharing { kApart, kShared, kEither };
  struct Case {
    const char* first;
    const char* second;
    Sharing sharing;
  };
  const Case kCases[] = {
      {"--p: 1 2", "--p:1 2  ", kShared},
      {"--p: var(--q, 2px) a", "--p: var(--q, 2px) a", kShared},
      {"--p: 1", "--o: 1", kApart},
      {"--p: 1 2", "--p: 1 3", kApart},
      {"--p: 1", "--p: 1.0", kApart},
      {"--p: #\\31 23", "--p: #123", kApart},
      {"--p: 2PX", "--p: 2px", kApart},
      {"--p: red blue", "--p: red bluf", kApart},
      {"color: rgba(1, 2, 3, var(--o))", "color:rgba(1, 2, 3, var(--o))", kShared},
      {"margin: var(--m)", "margin: var(--m)", kShared},
      {"margin: var(--m)", "margin: var(--n)", kApart},
      {"color: var(--c)", "background-color: var(--c)", kApart},
      {"color: var(--c)", "color: var(--c) !important", kApart},
      {"color: var(--c)", "color: VAR(--c)", kApart},
      // Short values of words, numbers and colours: equal tokens of one property and importance.
      {"display: flex", "display:flex ", kShared},
      {"margin: 0 auto", "margin: 0 auto", kShared},
      {"color: rgb(1, 2, 3)", "color: rgb(1, 2, 3)", kShared},
      {"border: 1px solid #fff !important", "border: 1px solid #fff !important", kShared},
      {"font-family: a, b", "font-family: a, b", kShared},
      {"box-shadow: 1px 2px red", "box-shadow: 1px 2px red", kShared},
      {"box-shadow: 1px 2px red", "box-shadow: 1px 2px blue", kApart},
      {"margin: 0", "padding: 0", kEither},
      {"display: flex", "display: flex !important", kEither},
      {"width: 1px", "width: 1PX", kEither},
      {"width: 1px", "width: 1.0px", kEither},
      {"color: #abc", "color: #abd", kApart},
      // Strings, urls, other functions and long values are parsed for each declaration.
      {"background-image: url(a.png)", "background-image: url(a.png)", kApart},
      {"font-family: \"A\"", "font-family: \"A\"", kEither},
      {"width: calc(1px + 2px)", "width: calc(1px + 2px)", kApart},
      {"font-family: a, b, c, d, e, f, g, h, i", "font-family: a, b, c, d, e, f, g, h, i", kApart},
  };
  for (const Case& c : kCases) {
    const std::string text =
        std::string(".a { ") + c.first + " } .b { color: red } .c { " + c.second + " }";
    ParsedStyleSheet* sheet = ParseRules(text);
    ASSERT_EQ(sheet->RuleCount(), 3u) << text;
    auto set_of = [&](uint32_t index) {
      return static_cast<StyleRuleStyle*>(sheet->RuleAt(index))->properties();
    };
    const PropertySet* a = set_of(0);
    const PropertySet* b = set_of(2);
    ASSERT_GT(a->size(), 0u) << text;
    bool shared = a->size() == b->size();
    for (uint32_t i = 0; shared && i < a->size(); ++i) {
      shared = a->EntryAt(i).value == b->EntryAt(i).value;
    }
    if (c.sharing != kEither) {
      EXPECT_EQ(shared, c.sharing == kShared) << text;
    }
    // Each rule still reads its own declarations, as it reads alone in a sheet.
    auto rules_alone = [](const std::string& rule) {
      const std::string dump = DumpStyleSheet(*ParseRules(rule));
      return dump.substr(dump.find("style "));
    };
    EXPECT_EQ(DumpStyleSheet(*sheet), "first rule valid\n" +
                                          rules_alone(std::string(".a { ") + c.first + " }") +
                                          rules_alone(".b { color: red }") +
                                          rules_alone(std::string(".c { ") + c.second + " }"));
  }
}

// Property names met earlier in the sheet are found again by their texts: the same name in
// other cases, names of one length that differ in one first, middle or last unit, and names of 3,
// 4, 7, 8, 16 and 17 units each keep their own property (or none).
TEST(StyleRuleParserTest, RepeatedPropertyNamesKeepTheirOwnProperty) {
  EXPECT_EQ(DumpRules(StyleText(".a { font-size: 1px; FONT-SIZE: 2px } .b { font-sizf: 3px; "
                                "font-size: 4px; fonX-size: 5px } .c { background-color: red; "
                                "background-colour: blue; Background-Color: green } "
                                ".d { overflow-x: hidden; overflow-y: auto; overflow-X: scroll } "
                                ".e { position: fixed; positiom: static } "
                                ".f { color: red; COLOR: green; colox: blue; xolor: black } "
                                ".g { left: 1px; lefx: 2px; LEFT: 3px; top: 4px; tox: 5px } "
                                ".h { display: block; displax: none; width: 6px; widtH: 7px }")),
            "first rule valid\n"
            "style .a\n  font-size = 2px\n"
            "style .b\n  font-size = 4px\n"
            "style .c\n  background-color = green\n"
            "style .d\n  overflow-y = auto\n  overflow-x = scroll\n"
            "style .e\n  position = fixed\n"
            "style .f\n  color = green\n"
            "style .g\n  left = 3px\n  top = 4px\n"
            "style .h\n  display = block\n  width = 7px\n");
}

// Pseudo names met earlier in the sheet are found again by their texts: the same text as a plain
// name and as a function, the same name in other cases or after another number of colons, names
// of one length that differ only in their last unit or past their eighth, a name pushed out by
// many others and a name too long to keep each keep their own meaning. A rule
// whose pseudo name is unknown where it stands is dropped.
TEST(StyleRuleParserTest, RepeatedPseudoNamesKeepTheirOwnMeaning) {
  std::string text =
      "a:hover {} a:HOVER {} a::hover {} a:Hover {} "
      ":not(.x) {} a:not {} :not(.y) {} "
      ":lang(en) {} a:lang {} "
      "a::before {} a:before {} a:BEFORE {} "
      "a:hovea {} a:link {} a:lin {} a:linj {} a:linkk {} "
      "::scrollbar-thumb {} ::scrollbar-track {} ::scrollbar-thumb {} "
      "::-vendor-a-name-longer-than-thirty-two-units {} "
      "::-vendor-a-name-longer-than-thirty-two-units {} ";
  const char* many[] = {"active",  "checked",  "default", "disabled",      "empty",      "enabled",
                        "focus",   "link",     "visited", "target",        "root",       "required",
                        "invalid", "optional", "valid",   "indeterminate", "first-child"};
  for (const char* name : many) text += std::string("b:") + name + " {} ";
  text += "a:hover {} a:active {} a:nothing {}";
  std::string expected =
      "first rule valid\nstyle a:hover\nstyle a:hover\nstyle a:hover\n"
      "style :not(.x)\nstyle :not(.y)\n"
      "style :lang(en)\n"
      "style a::before\nstyle a::before\nstyle a::before\n"
      "style a:link\n"
      "style ::scrollbar-thumb\nstyle ::scrollbar-track\nstyle ::scrollbar-thumb\n"
      "style ::-vendor-a-name-longer-than-thirty-two-units\n"
      "style ::-vendor-a-name-longer-than-thirty-two-units\n";
  for (const char* name : many) expected += std::string("style b:") + name + "\n";
  expected += "style a:hover\nstyle a:active\n";
  EXPECT_EQ(DumpRules(StyleText(text)), expected);
}

// Attribute names met earlier in the sheet are found again by their texts, and only without a
// prefix: the same text in another case, or standing as a prefix, keeps its own meaning.
TEST(StyleRuleParserTest, RepeatedAttributeNamesKeepTheirOwnMeaning) {
  EXPECT_EQ(DumpRules(StyleText("@namespace ns url(urn:ns); [data-x] {} [ data-x = a ] {} "
                                "[DATA-X] {} [data-x|y] {} [ns] {} [ns|a] {} [ns] {}")),
            "first rule valid\n"
            "namespace ns urn:ns\n"
            "style [data-x]\nstyle [data-x=\\\"a\\\"]\nstyle [DATA-X]\n"
            "style [ns]\nstyle [ns|a]\nstyle [ns]\n");
}

// A block whose declarations are neither important nor repeated keeps them all in order, and
// one with important declarations but no repeats puts the important ones last; one with more
// custom property names than are compared in a short list, or more declarations than are
// collected on the stack, still keeps only the last of each name, in order.
TEST(StyleRuleParserTest, BlocksKeepTheLastDeclarationOfEachProperty) {
  EXPECT_EQ(DumpRules(StyleText(".c { color: red !important; --y: 2 !important; margin-top: 2px; "
                                "--z: 3 }")),
            "first rule valid\n"
            "style .c\n  margin-top = 2px\n  --z = 3\n  color !important = red\n"
            "  --y !important = 2\n");
  for (int count : {17, 300}) {
    SCOPED_TRACE(count);
    std::string many;
    std::string kept;
    for (int i = 1; i <= count; ++i) {
      many += "--n" + std::to_string(i) + ": " + std::to_string(i) + "; ";
      if (i > 1) kept += "  --n" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    }
    EXPECT_EQ(DumpRules(StyleText(".a { color: red; --x: 1; margin-top: 2px } .b { " + many +
                                  "color: red; --n1: x; color: blue }")),
              "first rule valid\n"
              "style .a\n  color = red\n  --x = 1\n  margin-top = 2px\n"
              "style .b\n" +
                  kept + "  --n1 = x\n  color = blue\n");
  }
}

TEST(StyleRuleParserTest, SheetFlagsFollowTheRules) {
  ParsedStyleSheet* sheet = ParseRules("@font-face { font-family: x } @media print {}");
  EXPECT_NE(sheet->flags() & ParsedStyleSheet::kHasFontFaceRule, 0);
  EXPECT_NE(sheet->flags() & ParsedStyleSheet::kHasMediaQueries, 0);
  EXPECT_NE(sheet->flags() & ParsedStyleSheet::kFirstRuleValid, 0);
  EXPECT_EQ(ParseRules("")->flags() & ParsedStyleSheet::kFirstRuleValid, 0);
  EXPECT_EQ(ParseRules("a{} b { color: red }")->flags() & ParsedStyleSheet::kFirstRuleValid, 1);
  EXPECT_EQ(ParseRules("1 {} b { color: red }")->flags() & ParsedStyleSheet::kFirstRuleValid, 0);
}

TEST(StyleRuleParserTest, RuleInsertionKeepsImportsAndNamespacesFirst) {
  ParsedStyleSheet* sheet = ParseRules("@import 'a.css';");
  StyleRule* style = SingleRule("a { color: red }");
  StyleRule* import = SingleRule("@import 'b.css';", kAllowCharsetRules);
  StyleRule* ns = SingleRule("@namespace p 'urn:p';", kAllowCharsetRules);
  EXPECT_FALSE(sheet->WrapperInsertRule(style, 0));
  EXPECT_TRUE(sheet->WrapperInsertRule(ns, 1));
  EXPECT_FALSE(sheet->WrapperInsertRule(import, 2));
  EXPECT_TRUE(sheet->WrapperInsertRule(style, 2));
  // A namespace rule may neither be added nor removed once other rules exist.
  EXPECT_FALSE(sheet->WrapperInsertRule(SingleRule("@namespace q 'urn:q';", 0), 2));
  EXPECT_FALSE(sheet->WrapperDeleteRule(1));
  EXPECT_TRUE(sheet->WrapperDeleteRule(2));
  EXPECT_TRUE(sheet->WrapperDeleteRule(1));
  EXPECT_EQ(sheet->RuleCount(), 1u);
  // The deleted rule's declaration stays in force.
  InternedString uri;
  EXPECT_TRUE(sheet->namespaces().Resolve(InternedString("p"), &uri));
  EXPECT_EQ(sheet->EstimatedSizeInBytes(), 184u + 112u);
}

TEST(StyleRuleParserTest, SheetCopiesKeepImportRulesSharingTheirSheets) {
  ParsedStyleSheet* sheet = ParseRules(
      "@import 'a.css' print; @namespace p 'urn:p'; a { color: red } @media screen { b {} }");
  ParsedStyleSheet* imported = ParseRules("c { color: blue }");
  sheet->import_rules().data()[0]->set_imported_sheet(imported);
  sheet->SetFlag(ParsedStyleSheet::kLoadError, true);
  ParsedStyleSheet* copy = ParsedStyleSheet::CopyConstruct(*sheet);
  ASSERT_EQ(copy->RuleCount(), sheet->RuleCount());
  ASSERT_EQ(copy->import_rules().size(), 1u);
  const StyleRuleImport* import = copy->import_rules().data()[0];
  ASSERT_NE(import, nullptr);
  EXPECT_NE(import, sheet->import_rules().data()[0]);
  EXPECT_EQ(import->imported_sheet(), imported);
  EXPECT_EQ(import->parent_sheet(), copy);
  EXPECT_EQ(DumpStyleSheet(*copy), DumpStyleSheet(*sheet));
  EXPECT_NE(copy->RuleAt(2), sheet->RuleAt(2));
  InternedString uri;
  EXPECT_TRUE(copy->namespaces().Resolve(InternedString("p"), &uri));
  EXPECT_EQ(copy->flags() & (ParsedStyleSheet::kLoadError | ParsedStyleSheet::kMutable |
                             ParsedStyleSheet::kTextCached),
            0);
  EXPECT_NE(copy->flags() & ParsedStyleSheet::kSingleOwnerDocument, 0);
  EXPECT_NE(copy->flags() & ParsedStyleSheet::kHasMediaQueries, 0);
}

TEST(StyleRuleParserTest, KeyframesCopiesOwnTheirKeyframes) {
  StyleRule* rule = SingleRule("@keyframes k { from { color: red } to { color: blue } }");
  ASSERT_NE(rule, nullptr);
  const auto* keyframes = static_cast<const StyleRuleKeyframes*>(rule);
  const auto* copy = static_cast<const StyleRuleKeyframes*>(StyleRule::Copy(*rule));
  ASSERT_EQ(copy->keyframes().size(), 2u);
  EXPECT_EQ(EscapeForDump(copy->name().string()), "k");
  for (uint32_t i = 0; i < 2; ++i) {
    const auto* original = static_cast<const StyleRuleKeyframe*>(keyframes->keyframes().data()[i]);
    const auto* copied = static_cast<const StyleRuleKeyframe*>(copy->keyframes().data()[i]);
    EXPECT_NE(original, copied);
    EXPECT_NE(original->properties(), copied->properties());
    EXPECT_EQ(copied->keys()[0], original->keys()[0]);
    EXPECT_EQ(DumpPropertySet(*copied->properties()), DumpPropertySet(*original->properties()));
  }
  // Changing the copy's declarations leaves the original alone.
  auto* mutable_set = const_cast<MutablePropertySet*>(static_cast<const MutablePropertySet*>(
      static_cast<const StyleRuleKeyframe*>(copy->keyframes().data()[0])->properties()));
  mutable_set->ClearEntries();
  EXPECT_EQ(
      DumpPropertySet(
          *static_cast<const StyleRuleKeyframe*>(keyframes->keyframes().data()[0])->properties()),
      "color = red\n");
}

TEST(StyleRuleParserTest, CopiesOfGroupsCopyTheirChildren) {
  StyleRule* media = SingleRule("@media screen { a { color: red } b { color: blue } }");
  const auto* copy = static_cast<const StyleRuleMedia*>(StyleRule::Copy(*media));
  const auto* source = static_cast<const StyleRuleMedia*>(media);
  ASSERT_EQ(copy->children().size(), 2u);
  EXPECT_NE(copy->children().data()[0], source->children().data()[0]);
  EXPECT_NE(copy->media(), source->media());
  EXPECT_EQ(EscapeForDump(copy->media()->ToText()), "screen");
  EXPECT_EQ(StyleRule::Copy(*SingleRule("@import 'a';", kAllowCharsetRules)), nullptr);
  EXPECT_EQ(StyleRule::Copy(*SingleRule("to {}", kAllowKeyframeRules)), nullptr);
  auto* group = static_cast<GroupRule*>(StyleRule::Copy(*media));
  StyleRule* extra = SingleRule("c {}");
  GroupRule::InsertChild(group, 2, extra);
  GroupRule::InsertChild(group, 0, extra);
  EXPECT_EQ(group->children().size(), 4u);
  EXPECT_EQ(group->children().data()[0], extra);
  EXPECT_EQ(group->children().data()[3], extra);
}

// The properties of a style rule's block, one line each: the name (or "@apply" and the named set
// it refers to) and the value.
std::string BlockEntries(const std::string& rule_text, int32_t allowed = kAllowRegularRules) {
  StyleRule* rule = SingleRule(rule_text, allowed);
  if (rule == nullptr) return "(no rule)";
  const PropertySet* set = static_cast<StyleRuleStyle*>(rule)->properties();
  std::string out;
  for (uint32_t i = 0; i < set->size(); ++i) {
    PropertySetEntry entry = set->EntryAt(i);
    if (entry.id() == kPropertyApplyAtRule) {
      out += "@apply " + EscapeForDump(entry.value->ToText()) + "\n";
      continue;
    }
    StyleNameText name = PropertyNameText(entry.id());
    out += std::string(name.characters, name.length) + " " + EscapeForDump(entry.value->ToText()) +
           "\n";
  }
  return out;
}

TEST(StyleRuleParserTest, AtRulesInsideABlockAreDroppedButANamedSetReferenceIsKept) {
  struct Case {
    const char* block;
    bool apply_switch;
    const char* entries;
  } cases[] = {
      {"a { color: red; @apply --set; margin-left: 1px }", true,
       "color red\n@apply --set\nmargin-left 1px\n"},
      {"a { color: red; @apply --set; margin-left: 1px }", false, "color red\nmargin-left 1px\n"},
      {"a { @apply --set }", true, "@apply --set\n"},
      {"a { @apply set; @apply --a --b; @apply; color: red }", true, "color red\n"},
      {"a { @media print { b { color: blue } } color: red }", true, "color red\n"},
      {"a { @font-face { font-family: x }; color: red }", true, "color red\n"},
      {"a { @unknown x y; color: red; @unknown { } }", true, "color red\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + (c.apply_switch ? " (switch on)" : ""));
    ScopedStyleSwitch apply(StyleSwitch::kApplyRule, c.apply_switch);
    EXPECT_EQ(BlockEntries(c.block), c.entries);
  }
  // A keyframe's block takes no named-set reference.
  ScopedStyleSwitch apply(StyleSwitch::kApplyRule, true);
  StyleRule* keyframe = SingleRule("50% { @apply --set; color: red }", kAllowKeyframeRules);
  ASSERT_NE(keyframe, nullptr);
  EXPECT_EQ(static_cast<StyleRuleKeyframe*>(keyframe)->properties()->size(), 1u);
}

TEST(StyleRuleParserTest, DeeplyNestedMediaBlocksAreCutOff) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "@media screen{";
  text += "a{color:red}";
  ParsedStyleSheet* sheet = ParseRules(text + " b { color: blue }");
  // The outermost blocks are kept down to the limit; everything deeper is dropped.
  uint32_t depth = 0;
  const StyleRule* rule = sheet->RuleAt(0);
  while (rule != nullptr && rule->type() == kRuleTypeMedia) {
    ++depth;
    const auto& children = static_cast<const StyleRuleMedia*>(rule)->children();
    rule = children.size() == 0 ? nullptr : children.data()[0];
  }
  EXPECT_EQ(depth, StyleSheetParser::kMaxRuleNesting);
  // The unclosed blocks swallow the rest of the text, as CSS Syntax says.
  EXPECT_EQ(sheet->RuleCount(), 1u);
  EXPECT_NE(StyleRule::Copy(*sheet->RuleAt(0)), nullptr);
}

using StyleSheetParseTraceTest = base::TraceRecorderTest;

// A whole-sheet parse records one parse event, its base URL and parser mode at the start and its
// token count and text length at the end, around a tokenize event and a rules event.
TEST_F(StyleSheetParseTraceTest, AWholeSheetParseIsTracedWithItsSizes) {
  EnableRecording(kStyleSheetParseTraceCategory);
  const StyleParserContext* context = StyleParserContext::CreateDerived(
      *StyleParserContext::Create(kQuirksParserMode, 0, nullptr),
      runtime_base::ParsedUrl("https://a.example/site.css"), 0, RefString(), nullptr);
  const std::string text = "a { color: red }";
  ParsedStyleSheet* sheet = ParsedStyleSheet::Create(nullptr, RefString(), context);
  sheet->ParseText(StyleText(text));
  std::vector<const base::TraceEvent*> events = base::TraceRecorderTest::TakeEvents();
  struct Expected {
    char phase;
    const char* name;
  } expected[] = {{'B', kStyleSheetParseTraceEvent},    {'B', kStyleSheetTokenizeTraceEvent},
                  {'E', kStyleSheetTokenizeTraceEvent}, {'B', kStyleSheetRulesTraceEvent},
                  {'E', kStyleSheetRulesTraceEvent},    {'E', kStyleSheetParseTraceEvent}};
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i]->phase(), expected[i].phase);
    EXPECT_STREQ(events[i]->name(), expected[i].name);
  }
  std::vector<std::string> json;
  for (const base::TraceEvent* event : events) {
    json.emplace_back();
    event->AppendAsJson(&json.back(), {});
  }
  EXPECT_NE(json.front().find("\"baseUrl\":\"https://a.example/site.css\""), std::string::npos)
      << json.front();
  EXPECT_NE(json.front().find("\"mode\":" + std::to_string(kQuirksParserMode)), std::string::npos)
      << json.front();
  // a, whitespace, {, whitespace, color, :, whitespace, red, whitespace, }
  EXPECT_NE(json.back().find("\"tokenCount\":10"), std::string::npos) << json.back();
  EXPECT_NE(json.back().find("\"length\":" + std::to_string(text.size())), std::string::npos)
      << json.back();
}

}  // namespace
}  // namespace engine
