#include "engine/css/rules/matched_rule_recorder.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/css/cssom/style_sheet.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/style_rule.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Two sheets of three style rules each; reports name a sheet (0, 1, or -1 for none) and a rule
// (0 to 2 of sheet 0's rules, 3 to 5 of sheet 1's).
class MatchedRuleRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      const StyleParserContext* context =
          StyleParserContext::Create(kStandardParserMode, 0, nullptr);
      ParsedStyleSheet* contents = ParsedStyleSheet::Create(nullptr, RefString(), context);
      contents->ParseText(StyleText("a { color: red } b { color: red } i { color: red }"));
      sheets_[i] = StyleSheet::CreateWithOwnerNode(contents, nullptr);
      for (uint32_t r = 0; r < 3; ++r) {
        rules_.push_back(static_cast<const StyleRuleStyle*>(contents->RuleAt(r)));
      }
    }
    recorder_ = MakeGarbageCollected<MatchedRuleRecorder>();
  }

  StyleSheet* SheetAt(int index) const { return index < 0 ? nullptr : sheets_[index]; }
  // The new rules of a sheet as rule numbers.
  std::vector<int> NewRules(int sheet) const {
    std::vector<int> out;
    for (const StyleRuleStyle* rule : recorder_->NewRulesOf(SheetAt(sheet))) {
      for (size_t i = 0; i < rules_.size(); ++i) {
        if (rules_[i] == rule) out.push_back(static_cast<int>(i));
      }
    }
    return out;
  }

  StyleSheet* sheets_[2] = {};
  std::vector<const StyleRuleStyle*> rules_;
  MatchedRuleRecorder* recorder_ = nullptr;
};

TEST_F(MatchedRuleRecorderTest, KeepsEachPairOncePerSheetInFirstReportOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> reports;  // (sheet, rule)
    std::vector<int> sheet0;
    std::vector<int> sheet1;
    uint32_t seen;
  } cases[] = {
      {"a pair reported twice is kept once", {{0, 1}, {0, 1}}, {1}, {}, 1},
      {"first report order", {{0, 2}, {0, 0}, {0, 2}, {0, 1}}, {2, 0, 1}, {}, 3},
      {"the same rule under two sheets", {{0, 1}, {1, 1}}, {1}, {1}, 2},
      {"no sheet, nothing kept", {{-1, 0}, {-1, 4}}, {}, {}, 0},
      {"sheets keep apart", {{1, 4}, {0, 0}, {1, 3}, {-1, 0}, {0, 0}}, {0}, {4, 3}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recorder_ = MakeGarbageCollected<MatchedRuleRecorder>();
    for (auto [sheet, rule] : c.reports) recorder_->Track(SheetAt(sheet), rules_[rule]);
    EXPECT_EQ(NewRules(0), c.sheet0);
    EXPECT_EQ(NewRules(1), c.sheet1);
    EXPECT_EQ(recorder_->seen_count(), c.seen);
  }
}

// Taking hands out each sheet's new rules once; the pairs stay seen, so a rule matched again is
// not new again, while a rule never seen is. The seen pairs alone keep their sheets alive: the
// recorder traces the sheet objects, whose class it knows only by name, through the trace their
// allocation registered (the watching handles live off the stack, so that only the recorder
// refers to the sheets).
TEST_F(MatchedRuleRecorderTest, TakingEmptiesTheNewRulesButRemembersThePairs) {
  GcRootHandle<MatchedRuleRecorder> rooted(recorder_);
  recorder_->Track(sheets_[0], rules_[0]);
  recorder_->Track(sheets_[1], rules_[4]);
  recorder_->Track(sheets_[0], rules_[2]);
  auto taken = recorder_->TakeNewRules();
  ASSERT_EQ(taken.size(), 2u);
  for (const auto& [sheet, rules] : taken) {
    if (sheet == sheets_[0]) {
      EXPECT_EQ(rules, (std::vector<const StyleRuleStyle*>{rules_[0], rules_[2]}));
    } else {
      EXPECT_EQ(sheet, sheets_[1]);
      EXPECT_EQ(rules, (std::vector<const StyleRuleStyle*>{rules_[4]}));
    }
  }
  EXPECT_TRUE(recorder_->TakeNewRules().empty());
  auto first = std::make_unique<GcWeakRootHandle<StyleSheet>>(sheets_[0]);
  auto second = std::make_unique<GcWeakRootHandle<StyleSheet>>(sheets_[1]);
  CollectGarbageNow();
  EXPECT_NE(first->Get(), nullptr);
  EXPECT_NE(second->Get(), nullptr);

  recorder_->Track(sheets_[0], rules_[0]);
  recorder_->Track(sheets_[0], rules_[1]);
  EXPECT_EQ(NewRules(0), std::vector<int>{1});
  EXPECT_TRUE(recorder_->HasSeen(sheets_[0], rules_[0]));
  EXPECT_FALSE(recorder_->HasSeen(sheets_[1], rules_[0]));
  EXPECT_EQ(recorder_->seen_count(), 4u);
}

// Many pairs grow both tables past their first size (rehashing every bucket): nothing is lost
// and each sheet's order stands.
TEST_F(MatchedRuleRecorderTest, GrowthKeepsEveryPairAndTheOrder) {
  std::vector<StyleSheet*> sheets;
  for (int i = 0; i < 40; ++i) {
    const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
    sheets.push_back(StyleSheet::CreateWithOwnerNode(
        ParsedStyleSheet::Create(nullptr, RefString(), context), nullptr));
  }
  for (int round = 0; round < 2; ++round) {
    for (int rule = 5; rule >= 0; --rule) {
      for (StyleSheet* sheet : sheets) recorder_->Track(sheet, rules_[rule]);
    }
  }
  EXPECT_EQ(recorder_->seen_count(), 240u);
  for (StyleSheet* sheet : sheets) {
    EXPECT_EQ(recorder_->NewRulesOf(sheet),
              (std::vector<const StyleRuleStyle*>{rules_[5], rules_[4], rules_[3], rules_[2],
                                                  rules_[1], rules_[0]}));
  }
  EXPECT_EQ(recorder_->TakeNewRules().size(), 40u);
}

}  // namespace
}  // namespace engine
