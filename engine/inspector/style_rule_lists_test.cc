/*
 * Checks the rule lists against sheets parsed from short texts. The flattening and canonical-text
 * tests also run the source recorder and AlignRuleTexts, because the lists are useful only if live
 * rules line up with the rules of the text. The selector tests build a small document, since
 * matching depends on an element's ancestors.
 */
#include "engine/inspector/style_rule_lists.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_rule_wrapper.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/rule_correspondence.h"
#include "engine/inspector/style_source_recorder.h"

namespace engine {
namespace {

// Each call parses anew, so two sheets made from one text share no rule objects and can be paired
// only by their texts.
StyleSheet* Sheet(const std::string& text) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  ParsedStyleSheet* sheet = ParsedStyleSheet::Create(nullptr, RefString(), context);
  sheet->ParseText(StyleText(text));
  return StyleSheet::CreateWithOwnerNode(sheet, nullptr);
}

// A matched-rules list as the style engine hands it over.
class FixedRuleList final : public CssRuleList {
 public:
  explicit FixedRuleList(std::vector<RuleWrapper*> rules) : rules_(std::move(rules)) {}
  uint32_t Length() const override { return static_cast<uint32_t>(rules_.size()); }
  // Entries may be null or repeated, and an index past the end gives null.
  RuleWrapper* Item(uint32_t index) const override {
    return index < rules_.size() ? rules_[index] : nullptr;
  }

 private:
  std::vector<RuleWrapper*> rules_;
};

// The expected seven types are a, the media rule, b, the keyframes rule, its two keyframes and c;
// the namespace rule appears in neither list. Comparing the kinds directly requires records and
// live rules to number their types alike. The closing call shows that a null sheet leaves earlier
// entries in place.
TEST(StyleRuleListsTest, LiveRulesFlattenLikeTheRecordsOfTheirText) {
  const char* text =
      "@namespace svg url(x); a { color: red } @media print { b { } @keyframes k { from { } to "
      "{ } } } c { }";
  std::vector<RuleWrapper*> live;
  FlattenLiveRules(Sheet(text), &live);
  RuleSourceRecordList records;
  FlattenRuleSourceRecords(RecordStyleSheetSource(StyleText(text), nullptr), &records);
  std::vector<int32_t> live_types, record_kinds;
  for (RuleWrapper* rule : live) live_types.push_back(rule->type());
  for (const auto& record : records) record_kinds.push_back(record->kind);
  EXPECT_EQ(live_types, (std::vector<int32_t>{1, 3, 1, 6, 7, 7, 1}));
  EXPECT_EQ(record_kinds, live_types);
  FlattenLiveRules(nullptr, &live);
  EXPECT_EQ(live.size(), 7u);
}

// `width` is declared first but `color` comes first in the result, and the priority is written
// without its exclamation mark.
TEST(StyleRuleListsTest, CanonicalTextsOrderPropertiesByName) {
  StyleSheet* sheet = Sheet("a > b { width: 1px; color: red !important } @media print { p {} }");
  EXPECT_EQ(RefStringToUtf8(CanonicalRuleText(sheet->RuleAt(0))),
            "a > b{ color:red important; width:1px;}");
  // Other rules are their own text.
  EXPECT_EQ(CanonicalRuleText(sheet->RuleAt(1)), sheet->RuleAt(1)->CssText());
}

// The insertion makes the live list a, x, b, c against a parsed list of a, b, c. Live rules 0, 2
// and 3 therefore pair with 0, 1 and 2, and x at 1 has no partner.
TEST(StyleRuleListsTest, PairsFollowTheTextAfterAScriptInsertion) {
  StyleSheet* sheet = Sheet("a { } b { } c { }");
  std::vector<RuleWrapper*> parsed;
  FlattenLiveRules(Sheet("a { } b { } c { }"), &parsed);
  BindingErrorState errors;
  sheet->InsertRule(StyleText("x { }"), 1, &errors);
  std::vector<RuleWrapper*> live;
  FlattenLiveRules(sheet, &live);
  std::vector<RefString> live_texts, parsed_texts;
  for (RuleWrapper* rule : live) live_texts.push_back(CanonicalRuleText(rule));
  for (RuleWrapper* rule : parsed) parsed_texts.push_back(CanonicalRuleText(rule));
  RuleIndexMaps maps;
  AlignRuleTexts(live_texts, parsed_texts, &maps);
  // Tested with count() before any indexing, as operator[] on a standard map would add a missing
  // entry.
  EXPECT_EQ(maps.live_to_parsed.count(1), 0u);
  EXPECT_EQ(maps.live_to_parsed[0], 0u);
  EXPECT_EQ(maps.live_to_parsed[2], 1u);
  EXPECT_EQ(maps.live_to_parsed[3], 2u);
}

TEST(StyleRuleListsTest, ARuleMatchedTwiceIsListedOnceAtItsLastPlace) {
  StyleSheet* sheet = Sheet("a { } b { } @media print { } c { }");
  RuleWrapper* a = sheet->RuleAt(0);
  RuleWrapper* b = sheet->RuleAt(1);
  RuleWrapper* media = sheet->RuleAt(2);
  RuleWrapper* c = sheet->RuleAt(3);
  // From the end, b, c and a are kept in that order; the media rule, the null and the earlier a
  // and b are dropped.
  FixedRuleList matched({a, b, nullptr, media, a, c, b});
  EXPECT_EQ(UniqueStyleRules(&matched), (std::vector<RuleWrapper*>{a, c, b}));
  EXPECT_TRUE(UniqueStyleRules(nullptr).empty());
}

class MatchingSelectorsTest : public DomTest {};

TEST_F(MatchingSelectorsTest, OnlyTheSelectorsThatMatchAreListed) {
  Element* root = NewElement("div");
  document()->AppendChild(root, &errors_);
  Element* p = NewElement("p");
  root->AppendChild(p, &errors_);
  StyleSheet* sheet = Sheet("span, div > p, p, a p { }");
  auto* rule = static_cast<StyleRuleWrapper*>(sheet->RuleAt(0));
  // `span` (0) fails on the tag and `a p` (3) because p has no `a` ancestor, which leaves `div >
  // p` (1) and `p` (2).
  EXPECT_EQ(MatchingSelectorIndexes(*p, rule), (std::vector<int32_t>{1, 2}));
  StyleSheet* second = Sheet("span, p { }");
  EXPECT_EQ(MatchingSelectorIndexes(*p, static_cast<StyleRuleWrapper*>(second->RuleAt(0))),
            (std::vector<int32_t>{1}));
  // The root is a div, so neither `span` nor `p` matches it and the list is empty.
  EXPECT_TRUE(
      MatchingSelectorIndexes(*root, static_cast<StyleRuleWrapper*>(second->RuleAt(0))).empty());
}

}  // namespace
}  // namespace engine
