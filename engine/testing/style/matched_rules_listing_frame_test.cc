// The lists of matched rules handed to inspection and scripts on a shown page: the origins they
// take, whether rules without declarations count, and the rules of a pseudo-element.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/rule_collection.h"
#include "engine/css/rules/matched_rule_recorder.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// The element's pseudo-element kinds (the node tree's numbering).
constexpr int32_t kBeforeKind = 3;
constexpr int32_t kAfterKind = 4;

class MatchedRulesListingTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    ShowPage(
        "<!doctype html><style>"
        "div { color: red } .a { } #x::before { content: 'x' } p { margin: 0 }"
        "</style><div id=x class=a style='width: 1px'></div>");
  }
  Element* X() { return frame_->document()->GetElementById(InternedString("x")); }
  DocumentResolutionState* State() { return frame_->document()->style_engine(); }

  // "a" for an author rule (one from a sheet object), "d" for a default one, each followed by
  // the number of its declarations; only the author rules are spelled one by one.
  static std::string Describe(const std::vector<MatchedRuleRecord>& records) {
    std::string text;
    uint32_t defaults = 0;
    for (const MatchedRuleRecord& record : records) {
      const PropertySet* properties = record.rule->properties();
      uint32_t count = properties != nullptr ? properties->size() : 0;
      if (record.sheet == nullptr) {
        ++defaults;
        continue;
      }
      if (!text.empty()) text += ' ';
      text += "a" + std::to_string(count);
    }
    return (defaults != 0 ? "defaults " : "") + text;
  }
};

TEST_F(MatchedRulesListingTest, TheOriginFlagsChooseTheListedRules) {
  struct Case {
    const char* name;
    uint32_t origins;
    const char* listed;
  };
  const Case cases[] = {
      {"no origin", 0, ""},
      {"author rules with declarations", kMatchedRulesAuthorOrigin, "a1"},
      {"author rules, empty ones too", kMatchedRulesAuthorOrigin | kMatchedRulesIncludeEmpty,
       "a1 a0"},
      {"default rules first", kMatchedRulesDefaultOrigin | kMatchedRulesAuthorOrigin,
       "defaults a1"},
      {"cross-origin sheets change nothing",
       kMatchedRulesAuthorOrigin | kMatchedRulesIncludeCrossOrigin, "a1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(MatchedRulesForElement(State(), X(), c.origins)), c.listed);
  }
  EXPECT_TRUE(MatchedRulesForElement(State(), nullptr, kMatchedRulesAuthorOrigin).empty());
}

TEST_F(MatchedRulesListingTest, APseudoElementListsTheRulesThatTargetItAndReportsThem) {
  auto* recorder = MakeGarbageCollected<MatchedRuleRecorder>();
  std::vector<MatchedRuleRecord> before =
      MatchedRuleObjectsForPseudo(State(), X(), kBeforeKind, kMatchedRulesAuthorOrigin, recorder);
  ASSERT_EQ(before.size(), 1u);
  EXPECT_NE(before[0].rule->properties()->GetPropertyValue(kPropertyContent), nullptr);
  EXPECT_EQ(recorder->seen_count(), 1u);
  EXPECT_TRUE(recorder->HasSeen(before[0].sheet, before[0].rule));
  // No rule targets ::after; kind 0 is the element itself.
  EXPECT_TRUE(
      MatchedRuleObjectsForPseudo(State(), X(), kAfterKind, kMatchedRulesAuthorOrigin, nullptr)
          .empty());
  EXPECT_EQ(
      Describe(MatchedRuleObjectsForPseudo(State(), X(), 0, kMatchedRulesAuthorOrigin, nullptr)),
      "a1");
}

}  // namespace
}  // namespace engine
