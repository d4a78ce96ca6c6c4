#include "engine/css/rules/deferred_property_set.h"

#include <string>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/sample_store.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/rules/style_sheet_parser.h"
#include "engine/css/selectors/selector.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

int32_t SamplesOf(const char* name, int32_t value) {
  base::HistogramRoot* histogram = base::HistogramRegistry::FindHistogram(name);
  return histogram == nullptr ? 0 : histogram->CopySamples()->GetCount(value);
}

ParsedStyleSheet* ParseDeferred(const std::string& text, const StyleParserContext* context) {
  ParsedStyleSheet* sheet = ParsedStyleSheet::Create(nullptr, RefString(), context);
  sheet->ParseText(StyleText(text), /*defer_declarations=*/true);
  return sheet;
}

const StyleParserContext* PlainContext() {
  return StyleParserContext::Create(kStandardParserMode, 0, nullptr);
}

StyleRuleStyle* StyleRuleAt(const ParsedStyleSheet& sheet, uint32_t index) {
  StyleRule* rule = sheet.RuleAt(index);
  EXPECT_EQ(rule->type(), kRuleTypeStyle);
  return static_cast<StyleRuleStyle*>(rule);
}

DeferredDeclarationState* StateOf(const StyleRuleStyle& rule) {
  return rule.deferred_properties() == nullptr ? nullptr : rule.deferred_properties()->state();
}

TEST(DeferredPropertySetTest, SmallBlocksAndGeneratedContentSubjectsParseAtOnce) {
  struct Case {
    const char* rule;
    bool deferred;
  };
  const Case cases[] = {
      {"a {}", false},
      {"a { }", false},
      {"a {;;}", false},
      {"a {color:red}", true},
      {"a { color: red }", true},
      {"a::before { color: red }", false},
      {"a::after { color: red }", false},
      {"b, a:hover::after { color: red }", false},
      // Further left than the subject compound, the pseudo-element does not stop deferral.
      {"a::selection { color: red }", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    ParsedStyleSheet* sheet = ParseDeferred(c.rule, PlainContext());
    ASSERT_EQ(sheet->RuleCount(), 1u);
    StyleRuleStyle* rule = StyleRuleAt(*sheet, 0);
    EXPECT_EQ(rule->HasDeferredProperties(), c.deferred);
    EXPECT_EQ(rule->parsed_eagerly(), !c.deferred);
    // Either way the declarations are those of an eager parse.
    ParsedStyleSheet* eager = ParsedStyleSheet::Create(nullptr, RefString(), PlainContext());
    eager->ParseText(StyleText(c.rule));
    EXPECT_EQ(DumpPropertySet(*rule->properties()),
              DumpPropertySet(*StyleRuleAt(*eager, 0)->properties()));
    EXPECT_FALSE(rule->HasDeferredProperties());
    EXPECT_EQ(rule->parsed_eagerly(), !c.deferred);
  }
}

// Two compounds, the subject first (as arrays hold them): pseudo-element `subject_pseudo` on
// the subject, `left_pseudo` on the compound to its left.
SelectorList TwoCompounds(uint32_t subject_pseudo, uint32_t left_pseudo) {
  Selector* records = SelectorArray::Allocate(2);
  records[0].SetMatch(kMatchPseudoElement);
  records[0].SetPseudoType(subject_pseudo);
  records[0].SetRelation(kRelationDescendant);
  records[0].SetFlag(Selector::kLastInComplex, false);
  records[1].SetMatch(kMatchPseudoElement);
  records[1].SetPseudoType(left_pseudo);
  records[1].SetFlag(Selector::kLastInList, true);
  return SelectorList(records);
}

TEST(DeferredPropertySetTest, OnlyTheSubjectCompoundsPseudoElementStopsDeferral) {
  // The parser refuses a ::before left of a combinator, so the arrays are built by hand.
  DeferredDeclarationState* state = DeferredDeclarationState::Create();
  RefString text = StyleText("{ color: red }");
  StyleTokenizer tokenizer(text);
  StyleTokenRange block = tokenizer.Range();
  EXPECT_FALSE(state->ShouldDefer(TwoCompounds(kPseudoBefore, kPseudoSelection), block));
  EXPECT_FALSE(state->ShouldDefer(TwoCompounds(kPseudoAfter, kPseudoSelection), block));
  EXPECT_TRUE(state->ShouldDefer(TwoCompounds(kPseudoSelection, kPseudoBefore), block));
  EXPECT_TRUE(state->ShouldDefer(TwoCompounds(kPseudoSelection, kPseudoAfter), block));
}

TEST(DeferredPropertySetTest, StoredTokensKeepTheirUnescapedTextAfterTheParse) {
  // Escaped names and values point into strings the tokenizer made; the tokenizer is gone when
  // the block is parsed.
  const char* text =
      "a { col\\6f r: r\\65 d; --x\\79: \\41 b; m\\61rgin: 1px 2px } "
      "b { background-color: \\62lue !important; color: green }";
  ParsedStyleSheet* sheet = ParseDeferred(text, PlainContext());
  ParsedStyleSheet* eager = ParsedStyleSheet::Create(nullptr, RefString(), PlainContext());
  eager->ParseText(StyleText(text));
  ASSERT_EQ(sheet->RuleCount(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    StyleRuleStyle* rule = StyleRuleAt(*sheet, i);
    ASSERT_TRUE(rule->HasDeferredProperties());
    std::string dump = DumpPropertySet(*rule->properties());
    EXPECT_EQ(dump, DumpPropertySet(*StyleRuleAt(*eager, i)->properties()));
    EXPECT_NE(dump, "");
  }
  EXPECT_NE(DumpPropertySet(*StyleRuleAt(*sheet, 0)->properties()).find("red"), std::string::npos);
}

class NullSourceObserver : public StyleSourceObserver {
 public:
  void OnRuleHeaderStart(uint32_t, uint32_t) override {}
  void OnRuleHeaderEnd(uint32_t) override {}
  void OnSelector(uint32_t, uint32_t) override {}
  void OnRuleBodyStart(uint32_t) override {}
  void OnRuleBodyEnd(uint32_t) override {}
  void OnDeclaration(uint32_t, uint32_t, bool, bool) override {}
  void OnComment(uint32_t, uint32_t) override {}
};

TEST(DeferredPropertySetTest, NothingWaitsWhileAnObserverListens) {
  RefString text = StyleText("a { color: red } b { margin: 1px }");
  const StyleParserContext* context = PlainContext();
  ParsedStyleSheet* sheet = ParsedStyleSheet::Create(nullptr, RefString(), context);
  StyleTokenOffsets offsets;
  StyleTokenizer tokenizer(text, &offsets);
  NullSourceObserver observer;
  SourceRangeRecorder recorder(&observer, tokenizer, offsets);
  StyleSheetParser parser(*context, &recorder, sheet);
  DeferredDeclarationState* state = DeferredDeclarationState::Create();
  RefString unused_text = text;
  BufferVector<RefString> no_strings;
  state->Init(context, &no_strings, unused_text, sheet);
  parser.set_deferral_state(state);
  parser.ConsumeRuleList(tokenizer.Range());
  ASSERT_EQ(sheet->RuleCount(), 2u);
  EXPECT_FALSE(StyleRuleAt(*sheet, 0)->HasDeferredProperties());
  EXPECT_FALSE(StyleRuleAt(*sheet, 1)->HasDeferredProperties());
  EXPECT_EQ(state->deferred_count(), 0);
}

TEST(DeferredPropertySetTest, PhasesRunFromTheSheetParseToTheLastBlock) {
  using State = DeferredDeclarationState;
  base::HistogramRegistry::Instance();  // so that the histograms made below are registered
  // A sheet with nothing deferred records 0 blocks and phase 0.
  int32_t empty_before = SamplesOf(State::kInitialCountHistogram, 0);
  int32_t phase0_before = SamplesOf(State::kPhaseHistogram, 0);
  ParseDeferred("a {} b::before { color: red }", PlainContext());
  EXPECT_EQ(SamplesOf(State::kInitialCountHistogram, 0) - empty_before, 1);
  EXPECT_EQ(SamplesOf(State::kPhaseHistogram, 0) - phase0_before, 1);

  // Ten deferred blocks: the phase climbs as they are parsed and reaches 6 with the last one,
  // which also records the count in the second histogram.
  std::string text;
  for (int i = 0; i < 10; ++i) text += "a" + std::to_string(i) + " { color: red } ";
  int32_t ten_before = SamplesOf(State::kInitialCountHistogram, 10);
  int32_t final_before = SamplesOf(State::kFinalCountHistogram, 10);
  int32_t phase6_before = SamplesOf(State::kPhaseHistogram, 6);
  ParsedStyleSheet* sheet = ParseDeferred(text, PlainContext());
  EXPECT_EQ(SamplesOf(State::kInitialCountHistogram, 10) - ten_before, 1);
  ASSERT_EQ(sheet->RuleCount(), 10u);
  DeferredDeclarationState* state = StateOf(*StyleRuleAt(*sheet, 0));
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->deferred_count(), 10);
  uint32_t previous_phase = 0;
  for (uint32_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(StateOf(*StyleRuleAt(*sheet, i)), state);
    (void)StyleRuleAt(*sheet, i)->properties();
    EXPECT_GE(state->phase(), previous_phase);
    EXPECT_EQ(state->phase() == DeferredDeclarationState::kLastPhase, i == 9);
    previous_phase = state->phase();
    EXPECT_EQ(SamplesOf(State::kFinalCountHistogram, 10) - final_before, i == 9 ? 1 : 0);
    EXPECT_EQ(SamplesOf(State::kPhaseHistogram, 6) - phase6_before, i == 9 ? 1 : 0);
  }
}

TEST(DeferredPropertySetTest, StateCountsAndPhaseFollowEachParse) {
  DeferredDeclarationState* state = DeferredDeclarationState::Create();
  BufferVector<RefString> strings;
  RefString text = StyleText("x");
  state->Init(PlainContext(), &strings, text, nullptr);
  for (int i = 0; i < 4; ++i) state->NoteDeferredSet();
  state->FinishInitialParse();
  EXPECT_EQ(state->phase(), 0u);
  // Thresholds of four blocks: 0 after the sheet parse, then 1, 2, 3 for phases 1 to 3; the
  // fourth parse passes phases 4 and 5 (threshold 3, the count minus one) and ends in 6.
  const uint32_t phase_after_parse[4] = {1, 2, 3, 6};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    state->CountParse();
    EXPECT_EQ(state->parsed_count(), i + 1);
    EXPECT_EQ(state->phase(), phase_after_parse[i]);
  }
}

TEST(DeferredPropertySetTest, LateParsesRebindTheContextToTheSheetsOwnerDocument) {
  GcRootHandle<Document> first(Document::Create(DocumentInit::Create("", nullptr)));
  GcRootHandle<Document> second(Document::Create(DocumentInit::Create("", nullptr)));
  const StyleParserContext* context =
      StyleParserContext::CopyWithMode(*PlainContext(), kQuirksParserMode, first.Get());
  ParsedStyleSheet* sheet = ParseDeferred("a { color: red } b { width: 10 }", context);
  DeferredDeclarationState* state = StateOf(*StyleRuleAt(*sheet, 0));
  ASSERT_NE(state, nullptr);

  // Without an owner document the context stays as it is.
  (void)StyleRuleAt(*sheet, 0)->properties();
  EXPECT_EQ(state->context(), context);

  // With one, the next parse runs in a copy bound to it; the mode is kept (a quirks-mode
  // unitless width still parses).
  sheet->set_owner_document(second.Get());
  const PropertySet* set = StyleRuleAt(*sheet, 1)->properties();
  EXPECT_NE(state->context(), context);
  EXPECT_EQ(state->context()->owner(), second.Get());
  EXPECT_EQ(state->context()->mode(), kQuirksParserMode);
  EXPECT_EQ(DumpPropertySet(*set), "width = 10px\n");
}

TEST(DeferredPropertySetTest, ARuleThatOutlivesItsSheetStillParses) {
  GcRootHandle<Document> document(Document::Create(DocumentInit::Create("", nullptr)));
  const StyleParserContext* context = StyleParserContext::ForDocument(*document.Get());
  GcRootHandle<StyleRuleStyle> rule;
  {
    ParsedStyleSheet* sheet = ParseDeferred("a { color: red } b { color: blue }", context);
    sheet->set_owner_document(document.Get());
    rule = GcRootHandle<StyleRuleStyle>(StyleRuleAt(*sheet, 1));
  }
  // Only the rule is held, as a script holds one: the sheet dies and its weak slot empties.
  ASSERT_TRUE(CollectGarbageNow());
  DeferredDeclarationState* state = StateOf(*rule.Get());
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->sheet(), nullptr);
  const StyleParserContext* before = state->context();
  const PropertySet* set = rule.Get()->properties();
  ASSERT_NE(set, nullptr);
  EXPECT_NE(DumpPropertySet(*set).find("blue"), std::string::npos);
  EXPECT_EQ(state->context(), before);
}

TEST(DeferredPropertySetTest, CopyingAWaitingRuleParsesTheSource) {
  ParsedStyleSheet* sheet = ParseDeferred("a { color: red; margin: 0 }", PlainContext());
  StyleRuleStyle* rule = StyleRuleAt(*sheet, 0);
  ASSERT_TRUE(rule->HasDeferredProperties());
  auto* copy = static_cast<StyleRuleStyle*>(StyleRule::Copy(*rule));
  // The source keeps what it parsed and still says it was deferred; the copy was not.
  EXPECT_FALSE(rule->HasDeferredProperties());
  EXPECT_FALSE(rule->parsed_eagerly());
  EXPECT_FALSE(copy->HasDeferredProperties());
  EXPECT_TRUE(copy->parsed_eagerly());
  EXPECT_EQ(DumpPropertySet(*copy->properties()), DumpPropertySet(*rule->properties()));
}

}  // namespace
}  // namespace engine
