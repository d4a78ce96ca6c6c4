/*
 * Checks the rule objects scripts see by parsing small sheets, fetching wrappers through RuleAt,
 * editing them and comparing the serialised text. Rule wrappers, their style declarations and the
 * media list sit on top of parsed rules, so most tests edit through one object and read the result
 * back through another. Three tests flag the parsed contents as cached before wrapping them, so
 * that the first edit must copy the contents and move existing wrappers to the copy. The keyframes
 * tests also follow a version counter that edits raise. The last test edits a property set that
 * belongs to no rule.
 */
#include "engine/css/cssom/rule_wrapper.h"

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/declaration_rule_wrappers.h"
#include "engine/css/cssom/keyframes_rule_wrapper.h"
#include "engine/css/cssom/media_list.h"
#include "engine/css/cssom/property_set_declaration.h"
#include "engine/css/cssom/rule_style_declaration.h"
#include "engine/css/cssom/style_rule_wrapper.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/values/property_set.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Returns bare parsed contents, so a test can set flags on them and keep a pointer to compare with
// what the wrapping sheet holds after an edit.
ParsedStyleSheet* ParseSheet(const std::string& text) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  ParsedStyleSheet* sheet = ParsedStyleSheet::Create(nullptr, RefString(), context);
  sheet->ParseText(StyleText(text));
  return sheet;
}

// For tests that don't need the contents pointer. The null owner node means the sheet hangs off no
// document element.
StyleSheet* Sheet(const std::string& text) {
  return StyleSheet::CreateWithOwnerNode(ParseSheet(text), nullptr);
}

// Each character is cut to one char, so comparisons are only meaningful while the expected text is
// plain ASCII.
std::string RuleText(const RefString& text) {
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i]);
  return out;
}

// Serialised text is normalised rather than echoed: from and to become 0% and 100%, URLs gain
// double quotes, a missing final semicolon is added, and an empty style block is written as "{ }".
// Spacing is compared exactly, including the space after the opening brace of a keyframes rule and
// the two-space indent of nested rules.
TEST(RuleWrapperTextTest, EachKindWritesItsText) {
  struct Case {
    const char* sheet;
    const char* text;
  } cases[] = {
      {"a, b > c { color: red }", "a, b > c { color: red; }"},
      {"a {}", "a { }"},
      {"@import url(x.css);", "@import url(\"x.css\");"},
      {"@import 'x.css' screen, print;", "@import url(\"x.css\") screen, print;"},
      {"@media screen { a { color: red } b {} }",
       "@media screen {\n  a { color: red; }\n  b { }\n}"},
      {"@media { }", "@media {\n}"},
      {"@keyframes spin { from { opacity: 0 } 50%, to { opacity: 1 } }",
       "@keyframes spin { \n  0% { opacity: 0; }\n  50%, 100% { opacity: 1; }\n}"},
      {"@page { margin: 1px }", "@page { margin: 1px; }"},
      {"@page :first { }", "@page :first { }"},
      {"@namespace url(http://x);", "@namespace url(\"http://x\");"},
      {"@namespace svg url(http://x);", "@namespace svg url(\"http://x\");"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    StyleSheet* sheet = Sheet(c.sheet);
    // Must be an ASSERT, as RuleAt(0) is dereferenced next. A failure ends the whole test, so the
    // cases after it don't run.
    ASSERT_EQ(sheet->RuleCount(), 1u);
    EXPECT_EQ(RuleText(sheet->RuleAt(0)->CssText()), c.text);
  }
}

TEST(StyleRuleWrapperTest, SelectorTextIsKeptUntilAValidTextReplacesIt) {
  StyleSheet* sheet = Sheet("a.x { color: red }");
  auto* rule = static_cast<StyleRuleWrapper*>(sheet->RuleAt(0));
  // The cache is filled by the first read, not when the wrapper is made.
  EXPECT_FALSE(rule->has_cached_selector_text());
  EXPECT_EQ(RuleText(rule->SelectorText()), "a.x");
  EXPECT_TRUE(rule->has_cached_selector_text());
  // The same text comes back without a rebuild.
  EXPECT_EQ(rule->SelectorText().record(), rule->SelectorText().record());

  // One unusable input of each sort: a stray brace, a stray parenthesis, no text, a trailing
  // comma, and a name starting with a digit. A refused text must leave both the selector and the
  // cached string alone, so the flag stays true.
  for (const char* refused : {"a {", "a b )", "", "p, ", "1x"}) {
    SCOPED_TRACE(refused);
    rule->SetSelectorText(StyleText(refused));
    EXPECT_TRUE(rule->has_cached_selector_text());
    EXPECT_EQ(RuleText(rule->SelectorText()), "a.x");
  }
  // An accepted text drops the cache, and the next read rebuilds it from the parsed selector. That
  // is why the outer spaces are gone from the result.
  rule->SetSelectorText(StyleText("  div > p  "));
  EXPECT_FALSE(rule->has_cached_selector_text());
  EXPECT_EQ(RuleText(rule->SelectorText()), "div > p");
  EXPECT_EQ(RuleText(rule->CssText()), "div > p { color: red; }");
}

TEST(KeyframesRuleWrapperTest, FindAndDeleteActOnTheLastEqualKeys) {
  StyleSheet* sheet =
      Sheet("@keyframes k { 50% { opacity: 0 } 0%, 100% { opacity: 1 } 50% { opacity: 1 } }");
  auto* keyframes = static_cast<KeyframesRuleWrapper*>(sheet->RuleAt(0));
  ASSERT_EQ(keyframes->Length(), 3u);
  EXPECT_EQ(RuleText(keyframes->Name()), "k");
  // Indexes 0 and 2 both hold 50%, and the search yields the later one, 2. Keys are compared as an
  // ordered list after parsing: "from, to" equals "0%, 100%" at index 1, while "to, from" has the
  // same keys in another order and gives -1, as does text that doesn't parse.
  EXPECT_EQ(keyframes->FindKeyframeIndex(StyleText("50%")), 2);
  EXPECT_EQ(keyframes->FindKeyframeIndex(StyleText("from, to")), 1);
  EXPECT_EQ(keyframes->FindKeyframeIndex(StyleText("to, from")), -1);
  EXPECT_EQ(keyframes->FindKeyframeIndex(StyleText("nonsense")), -1);
  EXPECT_EQ(keyframes->FindRule(StyleText("50%")), keyframes->Item(2));
  EXPECT_EQ(keyframes->Item(3), nullptr);

  // Both objects are fetched before the deletion, so the checks below can tell that index 2 was
  // removed and that the wrapper at index 0 is still the same object.
  KeyframeRuleWrapper* later = keyframes->Item(2);
  KeyframeRuleWrapper* first = keyframes->Item(0);
  uint32_t version = keyframes->keyframes()->version();
  keyframes->DeleteRule(StyleText("50%"));
  EXPECT_EQ(keyframes->Length(), 2u);
  EXPECT_EQ(keyframes->keyframes()->version(), version + 1);
  EXPECT_EQ(later->ParentRule(), nullptr);
  EXPECT_EQ(RuleText(later->CssText()), "50% { opacity: 1; }");  // detached, still usable
  EXPECT_EQ(keyframes->Item(0), first);
  // A key that matches nothing and a key that doesn't parse both leave the list as it is.
  keyframes->DeleteRule(StyleText("70%"));
  keyframes->DeleteRule(StyleText("bad"));
  EXPECT_EQ(keyframes->Length(), 2u);

  // Only text holding exactly one keyframe is appended. The style rule and the pair of keyframes
  // are dropped whole, so the length goes from 2 to 3 and not to 5.
  keyframes->AppendRule(StyleText("75% { opacity: 0.5 }"));
  keyframes->AppendRule(StyleText("a { color: red }"));
  keyframes->AppendRule(StyleText("80% {} 90% {}"));
  ASSERT_EQ(keyframes->Length(), 3u);
  EXPECT_EQ(RuleText(keyframes->Item(2)->KeyText()), "75%");
  EXPECT_EQ(keyframes->CssRules()->Item(2), keyframes->Item(2));
}

TEST(KeyframeRuleWrapperTest, KeyTextErrorsKeepTheKeysAndStillCountAChange) {
  StyleSheet* sheet = Sheet("@keyframes k { 0%, 50% { opacity: 0 } }");
  auto* keyframes = static_cast<KeyframesRuleWrapper*>(sheet->RuleAt(0));
  KeyframeRuleWrapper* keyframe = keyframes->Item(0);
  EXPECT_EQ(RuleText(keyframe->KeyText()), "0%, 50%");

  uint32_t version = keyframes->keyframes()->version();
  // A percentage above 100, a number without its percent sign, a dangling comma and an unknown
  // word are all syntax errors. The version still rises once per refused call, which the ++version
  // in the check tracks; the macro evaluates it once. A fresh error state per pass keeps an
  // earlier error from satisfying the check.
  for (const char* refused : {"", "120%", "50", "from,", "middle"}) {
    SCOPED_TRACE(refused);
    BindingErrorState errors;
    keyframe->SetKeyText(StyleText(refused), &errors);
    EXPECT_EQ(errors.code(), kSyntaxErrorCode);
    EXPECT_EQ(RuleText(keyframe->KeyText()), "0%, 50%");
    EXPECT_EQ(keyframes->keyframes()->version(), ++version);
  }
  BindingErrorState errors;
  // Keys keep the order they were given in and are not sorted, so 100% comes before 12.5%.
  keyframe->SetKeyText(StyleText("to, 12.5%"), &errors);
  EXPECT_FALSE(errors.HadError());
  EXPECT_EQ(RuleText(keyframe->KeyText()), "100%, 12.5%");
  EXPECT_EQ(keyframes->keyframes()->version(), version + 1);
}

TEST(KeyframeRuleWrapperTest, EveryStyleEditCountsOneVersionWithinThirtyOneBits) {
  StyleSheet* sheet = Sheet("@-webkit-keyframes k { from { opacity: 0 } }");
  auto* keyframes = static_cast<KeyframesRuleWrapper*>(sheet->RuleAt(0));
  RuleStyleDeclaration* style = keyframes->Item(0)->Style();
  StyleRuleKeyframes* rule = keyframes->keyframes();
  // The prefixed flag has to start out true, or the check after the wrap would prove nothing.
  ASSERT_TRUE(rule->prefixed());
  // Starts two edits short of the wrap: 0x7FFFFFFE goes to 0x7FFFFFFF, then to 0. A carry out of
  // the 31 bits must not spill into the prefixed flag.
  rule->SetVersionForTesting(0x7FFFFFFE);
  style->SetProperty(StyleText("opacity"), StyleText("1"), RefString());
  EXPECT_EQ(rule->version(), 0x7FFFFFFFu);
  style->SetProperty(StyleText("color"), StyleText("red"), RefString());
  EXPECT_EQ(rule->version(), 0u);  // wrapped, the prefixed bit kept
  EXPECT_TRUE(rule->prefixed());
  // Replacing the whole declaration text counts as one change, just like a single property edit.
  style->SetCssText(StyleText("opacity: 0.5"));
  EXPECT_EQ(rule->version(), 1u);
  EXPECT_EQ(RuleText(style->RemoveProperty(StyleText("opacity"))), "0.5");
  EXPECT_EQ(rule->version(), 2u);
}

TEST(KeyframesRuleWrapperTest, KeyframeObjectsFollowACopiedSheet) {
  ParsedStyleSheet* shared = ParseSheet("@keyframes k { from { opacity: 0 } }");
  // With this flag set, the contents count as shared, so the edit below has to copy them first.
  shared->SetFlag(ParsedStyleSheet::kTextCached, true);
  StyleSheet* sheet = StyleSheet::CreateWithOwnerNode(shared, nullptr);
  auto* keyframes = static_cast<KeyframesRuleWrapper*>(sheet->RuleAt(0));
  // Fetched before the edit on purpose: the wrapper must move to the copied keyframe, or it would
  // go on reading the shared one.
  KeyframeRuleWrapper* keyframe = keyframes->Item(0);
  BindingErrorState errors;
  keyframe->SetKeyText(StyleText("25%"), &errors);
  EXPECT_NE(sheet->contents(), shared);
  EXPECT_EQ(RuleText(keyframe->KeyText()), "25%");
  // The shared rules keep their key.
  auto* original = static_cast<StyleRuleKeyframes*>(shared->RuleAt(0));
  // Keys are stored as numbers, with from as 0.0. Any other value here would mean the edit had
  // reached the shared rule.
  EXPECT_EQ(static_cast<StyleRuleKeyframe*>(original->keyframes().data()[0])->keys()[0], 0.0);
}

TEST(PageRuleWrapperTest, InvalidOrEmptySelectorTextIsIgnored) {
  StyleSheet* sheet = Sheet("@page :left { margin: 1px }");
  auto* page = static_cast<PageRuleWrapper*>(sheet->RuleAt(0));
  EXPECT_EQ(RuleText(page->SelectorText()), ":left");
  // Blank text counts as empty, and unknown pseudo-classes, two names or a double colon are
  // refused too. Each leaves :left in place.
  for (const char* refused : {"", "  ", ":nonsense", "a b", "::first"}) {
    SCOPED_TRACE(refused);
    page->SetSelectorText(StyleText(refused));
    EXPECT_EQ(RuleText(page->SelectorText()), ":left");
  }
  page->SetSelectorText(StyleText("named:first"));
  EXPECT_EQ(RuleText(page->SelectorText()), "named:first");
  EXPECT_EQ(RuleText(page->CssText()), "@page named:first { margin: 1px; }");
}

TEST(MediaRuleWrapperTest, MediaTextAndList) {
  StyleSheet* sheet = Sheet("@media screen, print { a {} }");
  auto* media = static_cast<MediaRuleWrapper*>(sheet->RuleAt(0));
  EXPECT_EQ(RuleText(media->MediaText()), "screen, print");
  ASSERT_NE(media->Media(), nullptr);
  // Repeated calls must return the same list object, so a script can hold on to it.
  EXPECT_EQ(media->Media(), media->Media());
  BindingErrorState errors;
  // The list edits the rule's own queries, so the removal shows in the rule's text.
  media->Media()->DeleteMedium(StyleText("print"), &errors);
  EXPECT_FALSE(errors.HadError());
  EXPECT_EQ(RuleText(media->CssText()), "@media screen {\n  a { }\n}");
}

TEST(MediaRuleWrapperTest, EditingTheMediaOfASharedSheetCopiesItFirst) {
  ParsedStyleSheet* shared = ParseSheet("@media screen { a {} }");
  shared->SetFlag(ParsedStyleSheet::kTextCached, true);
  StyleSheet* sheet = StyleSheet::CreateWithOwnerNode(shared, nullptr);
  auto* media = static_cast<MediaRuleWrapper*>(sheet->RuleAt(0));
  // Taken before the copy happens, so the list must follow the rule to the new contents and not
  // keep editing the shared queries.
  MediaList* list = media->Media();
  BindingErrorState errors;
  list->AppendMedium(StyleText("print"), &errors);
  EXPECT_NE(sheet->contents(), shared);
  EXPECT_EQ(RuleText(list->MediaText()), "screen, print");
  EXPECT_EQ(RuleText(media->MediaText()), "screen, print");
  EXPECT_EQ(RuleText(static_cast<StyleRuleMedia*>(shared->RuleAt(0))->media()->ToText()), "screen");
}

TEST(RuleStyleDeclarationTest, EditsGoToTheRulesOwnCopy) {
  ParsedStyleSheet* shared = ParseSheet("a { color: red } @keyframes k { from { opacity: 0 } }");
  shared->SetFlag(ParsedStyleSheet::kTextCached, true);
  StyleSheet* sheet = StyleSheet::CreateWithOwnerNode(shared, nullptr);
  auto* rule = static_cast<StyleRuleWrapper*>(sheet->RuleAt(0));
  RuleStyleDeclaration* style = rule->Style();
  EXPECT_EQ(rule->Style(), style);
  EXPECT_EQ(style->parent_rule(), rule);

  // The priority is matched without regard to case and reads back in lower case. The three calls
  // after it each change nothing: a value that doesn't parse, an unknown priority word, and an
  // unknown property.
  style->SetProperty(StyleText("width"), StyleText("2px"), StyleText("IMPORTANT"));
  style->SetProperty(StyleText("height"), StyleText("not a height"), RefString());
  style->SetProperty(StyleText("height"), StyleText("3px"), StyleText("loud"));
  style->SetProperty(StyleText("nonsense"), StyleText("1px"), RefString());
  EXPECT_EQ(RuleText(style->CssText()), "color: red; width: 2px !important;");
  EXPECT_EQ(RuleText(style->GetPropertyPriority(StyleText("width"))), "important");
  // The edit copied the shared rules first; the declaration follows the copy's set.
  EXPECT_NE(sheet->contents(), shared);
  // A wrapper with neither parent is enough to serialise the shared rule and show it was left
  // alone.
  EXPECT_EQ(RuleText(RuleWrapper::CreateForRule(shared->RuleAt(0), nullptr, nullptr)->CssText()),
            "a { color: red; }");
  EXPECT_EQ(RuleText(rule->CssText()), "a { color: red; width: 2px !important; }");

  EXPECT_EQ(RuleText(style->RemoveProperty(StyleText("color"))), "red");
  // Replaces everything, so the width declaration left from before goes as well and the length is
  // 1.
  style->SetCssText(StyleText("margin-top: 1px"));
  EXPECT_EQ(style->Length(), 1u);
  EXPECT_EQ(RuleText(style->GetPropertyValue(StyleText("margin-top"))), "1px");

  // This wrapper is first made after the copy, so it starts out on the copied rule.
  auto* keyframes = static_cast<KeyframesRuleWrapper*>(sheet->RuleAt(1));
  RuleStyleDeclaration* frame_style = keyframes->Item(0)->Style();
  frame_style->SetProperty(StyleText("opacity"), StyleText("0.5"), RefString());
  EXPECT_EQ(RuleText(keyframes->Item(0)->CssText()), "0% { opacity: 0.5; }");
}

// Page and font-face rules hand scripts their declarations too, edited on the rule's own copy
// and followed through copy-on-write of a shared sheet; a font-face rule's reads descriptors.
TEST(RuleStyleDeclarationTest, PageAndFontFaceRulesEditTheirDeclarations) {
  ParsedStyleSheet* shared =
      ParseSheet("@page { margin: 1px } @font-face { font-family: a; src: url(a.woff) }");
  shared->SetFlag(ParsedStyleSheet::kTextCached, true);
  StyleSheet* sheet = StyleSheet::CreateWithOwnerNode(shared, nullptr);
  auto* page = static_cast<PageRuleWrapper*>(sheet->RuleAt(0));
  auto* face = static_cast<DeclarationRuleWrapper*>(sheet->RuleAt(1));
  // Both declarations are created before any edit, so a single copy has to reattach two rules and
  // their declarations.
  RuleStyleDeclaration* page_style = page->Style();
  RuleStyleDeclaration* face_style = face->Style();
  EXPECT_EQ(page->Style(), page_style);
  EXPECT_EQ(face->Style(), face_style);
  EXPECT_EQ(page_style->parent_rule(), page);
  EXPECT_EQ(face_style->parent_rule(), face);
  EXPECT_EQ(RuleText(face_style->GetPropertyValue(StyleText("font-family"))), "a");

  page_style->SetProperty(StyleText("margin-top"), StyleText("3px"), RefString());
  EXPECT_NE(sheet->contents(), shared);
  // The margin shorthand is stored as four sides. With only the top changed, it is written as top
  // 3px, left and right 1px, bottom 1px.
  EXPECT_EQ(RuleText(page->CssText()), "@page { margin: 3px 1px 1px; }");
  EXPECT_EQ(RuleText(RuleWrapper::CreateForRule(shared->RuleAt(0), nullptr, nullptr)->CssText()),
            "@page { margin: 1px; }");

  // The second rule object was reattached to the copy as well: its edits land there.
  face_style->SetProperty(StyleText("font-family"), StyleText("b"), RefString());
  EXPECT_EQ(RuleText(face->CssText()), "@font-face { font-family: b; src: url(\"a.woff\"); }");
  EXPECT_EQ(RuleText(RuleWrapper::CreateForRule(shared->RuleAt(1), nullptr, nullptr)->CssText()),
            "@font-face { font-family: a; src: url(\"a.woff\"); }");
  // Descriptor text is read as descriptors: src and unicode-range stay, a property that is no
  // descriptor goes, and an important mark drops its declaration.
  face_style->SetCssText(
      StyleText("font-family: c; src: local(x); unicode-range: U+0-7F; color: red; "
                "font-style: italic !important"));
  // Of the five declarations given, three survive, and the local name is written with quotes.
  EXPECT_EQ(RuleText(face->CssText()),
            "@font-face { font-family: c; src: local(\"x\"); unicode-range: U+0-7F; }");
}

TEST(StandalonePropertySetDeclarationTest, EditsItsOwnSetWithNoOwnerToTell) {
  MutablePropertySet* set = MutablePropertySet::Create(kStandardParserMode);
  StandalonePropertySetDeclaration* style = StandalonePropertySetDeclaration::Create(set);
  style->SetProperty(StyleText("margin"), StyleText("1px 2px"));
  style->SetProperty(StyleText("--gap"), StyleText("3px"), StyleText("important"));
  // A custom property is written with no space after its colon, unlike the margin before it.
  EXPECT_EQ(RuleText(style->CssText()), "margin: 1px 2px; --gap:3px !important;");
  EXPECT_EQ(RuleText(style->GetPropertyShorthand(StyleText("margin-left"))), "margin");
  EXPECT_EQ(style->ParentRuleObject(), nullptr);
  EXPECT_EQ(style->ParentElement(), nullptr);
  EXPECT_FALSE(style->IsKeyframe());
  // Removing the shorthand takes out all four margin sides and returns their combined value, so
  // only --gap is left in the set.
  EXPECT_EQ(RuleText(style->RemoveProperty(StyleText("margin"))), "1px 2px");
  EXPECT_EQ(set->size(), 1u);
}

}  // namespace
}  // namespace engine
