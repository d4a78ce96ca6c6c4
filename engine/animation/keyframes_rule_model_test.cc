/*
 * Checks how a keyframes rule becomes a keyframe model, mostly by comparing a text dump of the
 * whole model with the expected text. Rules come from CSS text through the sheet parser, or are
 * put together by hand where the test needs exact control over keys or declarations. Each model is
 * built with linear as the default easing, so another easing in a result shows that a block
 * supplied it. The last test reads easings straight from the keyframes, because there the parent
 * style decides them.
 */
#include "engine/animation/keyframes_rule_model.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/rules/style_sheet_parser.h"
#include "engine/css/values/property_set.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

// Gives null both when the text yields no rule and when it yields a rule of another type, so
// callers assert on the result before they use it. The type check is what makes the downcast
// valid.
const StyleRuleKeyframes* Keyframes(const std::string& text) {
  const StyleParserContext* context = StyleParserContext::Create(kStandardParserMode, 0, nullptr);
  StyleRule* rule = ParseSingleRule(StyleText(text), *context, nullptr, kAllowRegularRules);
  if (rule == nullptr || rule->type() != kRuleTypeKeyframes) return nullptr;
  return static_cast<const StyleRuleKeyframes*>(rule);
}

TimingFunctionRef Linear() { return TimingFunctionRef::Share(TimingFunction::SharedLinear()); }

// "offset: easing | declarations" per keyframe, one line each.
std::string Describe(KeyframeModel* model) {
  std::string out;
  for (const base::RefPtr<Keyframe>& keyframe : model->keyframes()) {
    const auto& style = static_cast<const StyleKeyframe&>(*keyframe);
    char offset[32];
    // %g drops trailing zeros, so offsets print as 0, 0.25 or 1, just as the expected texts spell
    // them.
    snprintf(offset, sizeof offset, "%g", keyframe->offset());
    std::string values = DumpPropertySet(style.style_values());
    while (!values.empty() && values.back() == '\n') values.pop_back();
    // Trailing newlines are gone by now, so each one left separates two declarations: "left =
    // 10px\nopacity = 0.5\n" ends up as "left = 10px;opacity = 0.5". An empty set leaves nothing
    // after the bar.
    for (char& c : values) {
      if (c == '\n') c = ';';
    }
    out += std::string(offset) + ": " + keyframe->easing()->ToText() + " | " + values + "\n";
  }
  return out;
}

// Each case compares the full dump, so a surplus, missing or misplaced keyframe fails it too.
// Merging works per property: with 100% { left: 1px; top: 2px } followed by 100% { left: 3px },
// left becomes 3px while top keeps 2px from the earlier block.
TEST(KeyframesRuleModelTest, BlocksBecomeSortedMergedKeyframes) {
  struct Case {
    const char* name;
    const char* rule;
    const char* keyframes;
  } cases[] = {
      {"a block of two keys gives a keyframe per key",
       "@keyframes k { 0% { left: 0px } 50%, 100% { left: 10px; opacity: 0.5 } }",
       "0: linear | left = 0px\n"
       "0.5: linear | left = 10px;opacity = 0.5\n"
       "1: linear | left = 10px;opacity = 0.5\n"},
      {"equal keys merge, the later block winning",
       "@keyframes k { 100% { left: 1px; top: 2px } 100% { left: 3px } }",
       "0: linear | \n"
       "1: linear | left = 3px;top = 2px\n"},
      {"implicit keyframes at both ends", "@keyframes k { 50% { opacity: 0 } }",
       "0: linear | \n"
       "0.5: linear | opacity = 0\n"
       "1: linear | \n"},
      {"source order does not matter, equal keys keep it",
       "@keyframes k { to { left: 9px } from { left: 1px } 100% { top: 1px } }",
       "0: linear | left = 1px\n"
       "1: linear | left = 9px;top = 1px\n"},
      {"no blocks", "@keyframes k { }",
       "0: linear | \n"
       "1: linear | \n"},
      {"a block's easing belongs to that keyframe",
       "@keyframes k { from { left: 0px; animation-timing-function: ease-in } to { left: 5px } }",
       "0: ease-in | left = 0px\n"
       "1: linear | left = 5px\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StyleRuleKeyframes* rule = Keyframes(c.rule);
    // A fatal assertion leaves the whole test, so the cases after a rule that fails to parse are
    // not run.
    ASSERT_NE(rule, nullptr);
    KeyframeModel* model = BuildKeyframeModelFromKeyframes(rule, nullptr, nullptr, Linear(), 0);
    EXPECT_EQ(Describe(model), c.keyframes);
  }
  // A missing rule gives the two empty keyframes.
  EXPECT_EQ(Describe(BuildKeyframeModelFromKeyframes(nullptr, nullptr, nullptr, Linear(), 0)),
            "0: linear | \n1: linear | \n");
}

// The animation and transition properties and display never enter a keyframe, whether the
// sheet keeps them in the block or not.
TEST(KeyframesRuleModelTest, AnimationPropertiesAndDisplayAreLeftOut) {
  // The declarations go straight into a property set here, without a sheet parser in between.
  // Although animation-timing-function is kept out of the values, it is still read: steps(2)
  // appears as the easing of the 0.25 keyframe, while the implicit ends stay linear.
  MutablePropertySet* set = MutablePropertySet::Create(0);
  set->ParseDeclarationList(StyleText("color: red; display: none; animation-name: x;"
                                      " animation-duration: 2s; transition: left 1s;"
                                      " animation-timing-function: steps(2)"),
                            nullptr);
  BufferVector<double> keys;
  keys.Append(0.25);
  auto* rule = CreateKeyframesRule(false);
  rule->AppendKeyframe(CreateKeyframeRule(std::move(keys), set));
  KeyframeModel* model = BuildKeyframeModelFromKeyframes(rule, nullptr, nullptr, Linear(), 0);
  EXPECT_EQ(Describe(model),
            "0: linear | \n"
            "0.25: steps(2) | color = red\n"
            "1: linear | \n");
}

// Keys outside 0 to 1 (a rule edited into a bad state) are skipped rather than sorted.
TEST(KeyframesRuleModelTest, KeysOutsideTheUnitRangeAreSkipped) {
  MutablePropertySet* set = MutablePropertySet::Create(0);
  set->ParseDeclarationList(StyleText("opacity: 0.5"), nullptr);
  auto* rule = CreateKeyframesRule(false);
  // Keys are judged one by one, not per block: the first pair loses its NaN but still yields a
  // keyframe at 0.5, and the second pair yields none. NaN compares false with everything, so it
  // has no place in a sorted order.
  const double bad_keys[][2] = {{std::nan(""), 0.5}, {1.5, -1}};
  for (const auto& pair : bad_keys) {
    // A new vector for each pass, as its keys are moved into the rule; the property set is shared
    // by both blocks.
    BufferVector<double> keys;
    keys.Append(pair[0]);
    keys.Append(pair[1]);
    rule->AppendKeyframe(CreateKeyframeRule(std::move(keys), set));
  }
  KeyframeModel* model = BuildKeyframeModelFromKeyframes(rule, nullptr, nullptr, Linear(), 0);
  EXPECT_EQ(Describe(model),
            "0: linear | \n"
            "0.5: linear | opacity = 0.5\n"
            "1: linear | \n");
}

// An inherited easing is looked up in the parent style handed to the builder. With no list there,
// or no parent at all, the result is ease and not the linear default passed in.
TEST(KeyframesRuleModelTest, AnInheritedBlockEasingReadsTheParentsFirstAnimationEasing) {
  const StyleRuleKeyframes* rule =
      Keyframes("@keyframes k { from { left: 0px; animation-timing-function: inherit } }");
  ASSERT_NE(rule, nullptr);
  // Without parent animation lists: ease.
  ComputedStyle* parent = ComputedStyle::Create();
  KeyframeModel* plain = BuildKeyframeModelFromKeyframes(rule, nullptr, parent, Linear(), 0);
  EXPECT_EQ(plain->keyframes()[0]->easing()->ToText(), "ease");
  EXPECT_EQ(BuildKeyframeModelFromKeyframes(rule, nullptr, nullptr, Linear(), 0)
                ->keyframes()[0]
                ->easing()
                ->ToText(),
            "ease");

  using runtime_base::StyleTimingFunction;
  runtime_base::ExtraData* extra = parent->MutableExtra();
  extra->animations = runtime_base::StyleGroupRef<runtime_base::AnimationDataList>::Create();
  runtime_base::AnimationDataList* animations =
      runtime_base::AnimationDataList::MutableAccess(&extra->animations);
  // Two different entries show which one is read: the first gives ease-out, the second would give
  // linear.
  animations->timing_functions = {
      StyleTimingFunction{StyleTimingFunction::kCubicBezier, StyleTimingFunction::kEaseOut},
      StyleTimingFunction{StyleTimingFunction::kLinear}};
  KeyframeModel* model = BuildKeyframeModelFromKeyframes(rule, nullptr, parent, Linear(), 0);
  EXPECT_EQ(model->keyframes()[0]->easing()->ToText(), "ease-out");
  // No block stands behind this keyframe, so it takes the default easing and nothing from the
  // parent.
  EXPECT_EQ(model->keyframes()[1]->easing()->ToText(), "linear") << "the implicit end";
}

}  // namespace
}  // namespace engine
