/*
 * Checks the index from outside: sheets are parsed from short texts, added to an index and
 * compacted, and then the buckets, positions and packed bits are read back. Two evaluators stand
 * in for the medium, one that accepts only the text "screen" and one that asks a real media
 * evaluator and passes on the result lists. Most tests go through BuildIndex and BucketLength;
 * those that look at the state before compaction, set the position counter or use another
 * evaluator build the index step by step.
 */
#include "engine/css/rules/rule_index.h"

#include <string>

#include "engine/css/media/media_query_evaluator.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/properties/test/style_golden.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/heap/gc_collection.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Matches a query list exactly when its text is "screen" (a stand-in medium for the tests).
class ScreenOnly : public MediaQueryEvaluator {
 public:
  // Both result lists are ignored, so evaluation here records no dependent results.
  bool Evaluate(const ParsedMediaQueryList& list, BufferVector<MediaQueryResult>*,
                BufferVector<MediaQueryResult>*) const override {
    ++evaluated;
    return EscapeForDump(list.ToText()) == "screen";
  }
  mutable int evaluated = 0;
};

ParsedStyleSheet* ParseSheet(const std::string& text) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  ParsedStyleSheet* sheet = ParsedStyleSheet::Create(nullptr, RefString(), context);
  sheet->ParseText(StyleText(text));
  return sheet;
}

// Compaction is part of the helper because the keyed lookups return null until it has run.
RuleIndex* BuildIndex(const std::string& text) {
  RuleIndex* index = RuleIndex::Create();
  index->AddRulesFromSheet(*ParseSheet(text), ScreenOnly(), 0);
  index->CompactPendingRules();
  return index;
}

// Needs a compacted bucket: its array is never empty and its last record carries the mark, so
// counting can start at 1. A null array counts as 0.
uint32_t BucketLength(const IndexedRule* rules) {
  if (rules == nullptr) return 0;
  uint32_t n = 1;
  while (!rules[n - 1].IsLastInBucket()) ++n;
  return n;
}

TEST(RuleIndexTest, SubjectFeaturesChooseTheBucket) {
  RuleIndex* index = BuildIndex(
      "#i.c {} .a.b {} div {} :focus span {} span:focus {} ::-vendor-x {} :link {} * {} "
      ":host {} a::cue {} x .y {} @media screen { .m {} } @media print { .p {} } "
      "@font-face { font-family: f } @page { margin: 0 } @keyframes k {}");
  // The selector #i.c has an id and a class; the id bucket takes it, so nothing is filed under c.
  EXPECT_EQ(BucketLength(index->IdRules(InternedString("i"))), 1u);
  EXPECT_EQ(index->ClassRules(InternedString("c")), nullptr);
  // In .a.b the last class becomes the key, which leaves a without a bucket.
  EXPECT_EQ(index->ClassRules(InternedString("a")), nullptr);
  EXPECT_EQ(BucketLength(index->ClassRules(InternedString("b"))), 1u);
  EXPECT_EQ(BucketLength(index->ClassRules(InternedString("y"))), 1u);
  EXPECT_EQ(BucketLength(index->ClassRules(InternedString("m"))), 1u);
  // ScreenOnly rejects the print block, so its rule was never added.
  EXPECT_EQ(index->ClassRules(InternedString("p")), nullptr);
  EXPECT_EQ(BucketLength(index->TagRules(InternedString("div"))), 1u);
  // "span:focus" has the tag first; ":focus span" has span as its subject.
  EXPECT_EQ(BucketLength(index->TagRules(InternedString("span"))), 2u);
  EXPECT_EQ(BucketLength(index->PseudoElementRules(InternedString("-vendor-x"))), 1u);
  EXPECT_EQ(index->link_rules().size(), 1u);
  // Only the lone * ends up here; :host has a list of its own.
  EXPECT_EQ(index->universal_rules().size(), 1u);
  EXPECT_EQ(index->host_rules().size(), 1u);
  EXPECT_EQ(index->font_face_rules().size(), 1u);
  EXPECT_EQ(index->page_rules().size(), 1u);
  EXPECT_EQ(index->keyframes_rules().size(), 1u);
  // A cue pseudo-element stands first in its subject compound.
  ASSERT_EQ(index->cue_rules().size(), 1u);
  EXPECT_EQ(index->cue_rules()[0].restriction_kind(), 1u);
}

// Answers through a media evaluator, handing on the lists results are recorded in.
class EnvironmentMedia : public MediaQueryEvaluator {
 public:
  // Keeps a reference, so the media evaluator must outlive this object.
  explicit EnvironmentMedia(const MediaEvaluator& evaluator) : evaluator_(evaluator) {}
  bool Evaluate(const ParsedMediaQueryList& list, BufferVector<MediaQueryResult>* viewport,
                BufferVector<MediaQueryResult>* device) const override {
    return list.Evaluate(evaluator_, viewport, device);
  }

 private:
  const MediaEvaluator& evaluator_;
};

// The index records what the viewport- and device-dependent expressions of its media blocks gave,
// for blocks that do not match too, so that a later viewport tells whether any of them flipped.
TEST(RuleIndexTest, MediaBlocksRecordTheirDependentResults) {
  FixedMediaEnvironment environment;
  // At a width of 500, max-width 400px fails and min-width 100px holds, which gives the recorded
  // results false and true.
  environment.viewport_width = 500;
  MediaEvaluator media(RefString(), &environment);
  RuleIndex* index = RuleIndex::Create();
  index->AddRulesFromSheet(
      *ParseSheet("@media (max-width: 400px) { a {} } @media (min-width: 100px) { b {} } "
                  "@media (device-width: 1024px) { c {} } @media print { d {} } e {}"),
      EnvironmentMedia(media), 0);
  index->CompactPendingRules();
  EXPECT_EQ(index->TagRules(InternedString("a")), nullptr);
  EXPECT_EQ(BucketLength(index->TagRules(InternedString("b"))), 1u);
  EXPECT_EQ(BucketLength(index->TagRules(InternedString("c"))), 1u);
  EXPECT_EQ(index->TagRules(InternedString("d")), nullptr);

  const BufferVector<MediaQueryResult>& viewport = index->features().viewport_dependent_results();
  const BufferVector<MediaQueryResult>& device = index->features().device_dependent_results();
  // The two width blocks are recorded in sheet order, whether they match or not; the print block
  // adds to neither list.
  ASSERT_EQ(viewport.size(), 2u);
  EXPECT_EQ(EscapeForDump(viewport[0].expression.ToText()), "(max-width: 400px)");
  EXPECT_FALSE(viewport[0].result);
  EXPECT_TRUE(viewport[1].result);
  ASSERT_EQ(device.size(), 1u);
  EXPECT_TRUE(device[0].result);

  // ResultsChanged compares the recorded results with the current environment, so the steps below
  // only change the width and need no new index.
  EXPECT_FALSE(media.ResultsChanged(viewport));
  environment.viewport_width = 300;  // (max-width: 400px) now holds
  EXPECT_TRUE(media.ResultsChanged(viewport));
  EXPECT_FALSE(media.ResultsChanged(device));
  environment.viewport_width = 50;  // and (min-width: 100px) no longer does
  EXPECT_TRUE(media.ResultsChanged(viewport));

  // Merged features carry the results along; a reset drops them.
  InvalidationFeatureSet merged;
  merged.MergeFrom(index->features());
  EXPECT_EQ(merged.viewport_dependent_results().size(), 2u);
  merged.Reset();
  EXPECT_EQ(merged.viewport_dependent_results().size(), 0u);
  EXPECT_EQ(merged.device_dependent_results().size(), 0u);
}

TEST(RuleIndexTest, IdBeatsClassAndBucketsListTheLatestFirst) {
  RuleIndex* index = RuleIndex::Create();
  // The four rules take positions 0 to 3. The second, .c#x, goes to the id bucket, which is why
  // position 1 is absent from the class array below.
  index->AddRulesFromSheet(*ParseSheet(".c { color: red } .c#x {} .c { color: blue } .c.c {}"),
                           ScreenOnly(), 0);
  EXPECT_TRUE(index->HasPendingRules());
  index->CompactPendingRules();
  EXPECT_FALSE(index->HasPendingRules());
  EXPECT_EQ(BucketLength(index->IdRules(InternedString("x"))), 1u);
  const IndexedRule* rules = index->ClassRules(InternedString("c"));
  ASSERT_EQ(BucketLength(rules), 3u);
  // Third, second, first; only the first rule's record ends the array.
  EXPECT_EQ(rules[0].position(), 3u);
  EXPECT_EQ(rules[1].position(), 2u);
  EXPECT_EQ(rules[2].position(), 0u);
  EXPECT_FALSE(rules[0].IsLastInBucket());
  EXPECT_FALSE(rules[1].IsLastInBucket());
  EXPECT_TRUE(rules[2].IsLastInBucket());
  // One class counts 0x100, and a repeated class counts again, so .c.c has 0x200.
  EXPECT_EQ(rules[2].specificity(), 0x100u);
  EXPECT_EQ(rules[0].specificity(), 0x200u);

  // Rules added later go in front of the compacted ones at the next compaction.
  index->AddRulesFromSheet(*ParseSheet(".c {}"), ScreenOnly(), 0);
  index->CompactPendingRules();
  rules = index->ClassRules(InternedString("c"));
  ASSERT_EQ(BucketLength(rules), 4u);
  EXPECT_EQ(rules[3].position(), 4u);
  // The end mark set by the first compaction has to be cleared when the array grows, or a reader
  // would stop after three records.
  EXPECT_FALSE(rules[2].IsLastInBucket());
}

TEST(RuleIndexTest, PositionsCountFromZero) {
  // All three rules arrive in one batch, so the array lists them in reverse order of addition.
  RuleIndex* index = BuildIndex(".a {} .a {} .a {}");
  const IndexedRule* rules = index->ClassRules(InternedString("a"));
  ASSERT_EQ(BucketLength(rules), 3u);
  EXPECT_EQ(rules[0].position(), 2u);
  EXPECT_EQ(rules[1].position(), 1u);
  EXPECT_EQ(rules[2].position(), 0u);
  EXPECT_TRUE(rules[2].IsLastInBucket() && !rules[1].IsLastInBucket() &&
              !rules[0].IsLastInBucket());
}

TEST(RuleIndexTest, SelectorsPastTheFieldLimitsAreRefused) {
  // The second selector starts at record 8192, one past the 13-bit index field.
  std::string text = "a";
  // The tag and 8191 classes fill records 0 to 8191, so #late starts at record 8192 and #fits at
  // 8193, both past the largest index, 8191.
  for (int i = 1; i < 8192; ++i) text += ".c";
  text += ", #late, #fits {}";
  RuleIndex* index = BuildIndex(text);
  EXPECT_EQ(index->refused_rules(), 2u);
  EXPECT_EQ(index->IdRules(InternedString("late")), nullptr);
  EXPECT_EQ(index->IdRules(InternedString("fits")), nullptr);
  // The long selector itself starts at record 0 and is indexed: the limit concerns where a
  // selector starts, not its length.
  EXPECT_EQ(BucketLength(index->ClassRules(InternedString("c"))), 1u);

  // The last position fits; the one after it is refused, never wrapped to 0.
  index = RuleIndex::Create();
  // Starting at 262143 makes #last take the highest position and #over the first one that no
  // longer fits.
  index->SetPositionForTesting(IndexedRule::kMaxPosition);
  index->AddRulesFromSheet(*ParseSheet("#last {} #over {}"), ScreenOnly(), 0);
  index->CompactPendingRules();
  ASSERT_NE(index->IdRules(InternedString("last")), nullptr);
  EXPECT_EQ(index->IdRules(InternedString("last"))->position(), IndexedRule::kMaxPosition);
  EXPECT_EQ(index->IdRules(InternedString("over")), nullptr);
  EXPECT_EQ(index->refused_rules(), 1u);
}

TEST(RuleIndexTest, SpecialSelectorsAreSetAside) {
  RuleIndex* index = BuildIndex("a /deep/ b {} x::shadow y {} ::slotted(span) {} ::content {}");
  // The four selectors spread over three lists as 2, 1 and 1.
  EXPECT_EQ(index->deep_rules().size(), 2u);
  EXPECT_EQ(index->shadow_rules().size(), 1u);
  EXPECT_EQ(index->slotted_rules().size(), 1u);
  // Selectors set aside do not pass through AddRule, so the shared counter has not moved.
  EXPECT_EQ(index->position_counter(), 0u);
}

TEST(RuleIndexTest, UncommonAttributesAreFlagged) {
  RuleIndex* index = BuildIndex("[id] {} [data-x] {} [class] p {} .a [class] {}");
  // This list keeps the order of addition, unlike the keyed buckets, so the entries are [id],
  // [data-x] and .a [class].
  ASSERT_EQ(index->universal_rules().size(), 3u);
  EXPECT_FALSE(index->universal_rules()[0].has_uncommon_attribute());
  EXPECT_TRUE(index->universal_rules()[1].has_uncommon_attribute());
  EXPECT_FALSE(index->universal_rules()[2].has_uncommon_attribute());
  // In "[class] p" the attribute stands left of the subject, where even a common one sets the
  // flag.
  EXPECT_TRUE(index->TagRules(InternedString("p"))->has_uncommon_attribute());
}

TEST(RuleIndexTest, LongSelectorChainsAreIndexedAndDieWithoutRecursion) {
  std::string text = "a";
  for (int i = 1; i < 100000; ++i) text += " > a";
  text += " { color: red }";
  {
    // The inner scope ends the local pointers to the index and its rules before the collection
    // below runs.
    RuleIndex* index = BuildIndex(text);
    const IndexedRule* rules = index->TagRules(InternedString("a"));
    ASSERT_EQ(BucketLength(rules), 1u);
    // The tag count stops at 255; 100000 tags added up without that limit would carry into the
    // class count at 0x100.
    EXPECT_EQ(rules->specificity(), 0xFFu);
    // All 100000 compounds belong to one complex selector, so they make one record in the bucket
    // but keep their full length in the rule's array.
    EXPECT_EQ(SelectorArray::Length(rules->rule->selectors().First()), 100000u);
  }
  // Nothing holds the sheet, the rule or the index any more: the collector frees the array.
  CollectGarbageNow();
}

}  // namespace
}  // namespace engine
