// InterpolatorTest: a fixture for the property interpolators' tests. It resolves styles from
// declaration text, builds a resolution state for a child of such a style, parses single
// property values, and converts, mixes and applies through one interpolator the way an
// interpolation does.

#ifndef ENGINE_ANIMATION_INTERPOLATION_TEST_INTERPOLATOR_TEST_FIXTURE_H_
#define ENGINE_ANIMATION_INTERPOLATION_TEST_INTERPOLATOR_TEST_FIXTURE_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/interpolation/property_interpolator.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"

namespace engine {

class InterpolatorTest : public testing::Test {
 protected:
  ~InterpolatorTest() override {
    states_.clear();
    for (ComputedStyle* style : styles_) ComputedStyle::Release(style);
  }

  // The style an element declaring `text` gets under `parent` (null: a root).
  ComputedStyle* Resolve(const std::string& text, ComputedStyle* parent = nullptr) {
    MutablePropertySet* set = MutablePropertySet::Create(0);
    set->ParseDeclarationList(StyleText(text), nullptr);
    MatchedDeclarationList list;
    list.SetAuthorStartIndex();
    list.Append(set, kLinkMatchAll, kAllowedAllProperties);
    list.AddOriginBoundary();
    ComputedStyle* style = engine_.ResolveElementStyle(nullptr, list, parent, {});
    styles_.push_back(style);
    return style;
  }

  // A state building the style of a child declaring `own_text` under a parent declaring
  // `parent_text`.
  StyleResolutionState& StateUnder(const std::string& parent_text,
                                   const std::string& own_text = "") {
    ComputedStyle* parent = Resolve(parent_text);
    ComputedStyle* own = Resolve(own_text, parent);
    auto state =
        std::make_unique<StyleResolutionState>(nullptr, ElementStyleContext(), parent, nullptr);
    own->Retain();
    state->SetStyle(ComputedStyle::CreateCopy(*own));
    ComputedStyle::Release(own);
    state->SetHasParentNode(true);
    states_.push_back(std::move(state));
    return *states_.back();
  }

  // The value `text` parses into for `property`.
  const StyleValue* Parse(int32_t property, const std::string& text) {
    MutablePropertySet* set = MutablePropertySet::Create(0);
    (void)set->ParseAndSetProperty(property, StyleText(text), false, nullptr);
    const StyleValue* value = set->GetPropertyValue(property);
    EXPECT_NE(value, nullptr) << text;
    return value;
  }

  // `start` and `end` converted and merged by `interpolator`, mixed at `fraction`.
  ConvertedValue Mix(const StylePropertyInterpolator& interpolator, StyleResolutionState& state,
                     const StyleValue* start, const StyleValue* end, double fraction) {
    ConversionGuardList guards;
    ConvertedValue a = interpolator.ConvertValue(*start, &state, guards);
    ConvertedValue b = interpolator.ConvertValue(*end, &state, guards);
    if (!a || !b) return {};
    ConvertedPair pair = interpolator.MergeSingles(std::move(a), std::move(b));
    if (!pair) return {};
    std::unique_ptr<MixValue> result = pair.start->Clone();
    pair.start->Interpolate(*pair.end, fraction, *result);
    return {std::move(result), pair.fixed};
  }

  StyleResolutionEngine engine_{nullptr};
  std::vector<ComputedStyle*> styles_;
  std::vector<std::unique_ptr<StyleResolutionState>> states_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_TEST_INTERPOLATOR_TEST_FIXTURE_H_
