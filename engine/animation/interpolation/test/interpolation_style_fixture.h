// InterpolationStyleFixture: resolved styles, parsed property values and resolution states for
// the tests of style property interpolators, and the road a keyframe pair takes through one
// interpolator (convert both values, merge them, mix at a fraction, apply).

#ifndef ENGINE_ANIMATION_INTERPOLATION_TEST_INTERPOLATION_STYLE_FIXTURE_H_
#define ENGINE_ANIMATION_INTERPOLATION_TEST_INTERPOLATION_STYLE_FIXTURE_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/interpolation/property_interpolator.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/property_set.h"
#include "gtest/gtest.h"

namespace engine {

class InterpolationStyleFixture : public testing::Test {
 protected:
  ~InterpolationStyleFixture() override {
    for (ComputedStyle* style : styles_) ComputedStyle::Release(style);
  }

  // The parsed value of one longhand.
  static const StyleValue* Parse(int32_t property, const std::string& text) {
    const StyleValue* value = StylePropertyParser::ParseValueForProperty(
        property, StyleText(text), *StyleParserContext::Default());
    EXPECT_NE(value, nullptr) << text;
    return value;
  }

  // A style of an element declaring `text` (released with the fixture).
  ComputedStyle* Resolve(const std::string& text) {
    MutablePropertySet* set = MutablePropertySet::Create(0);
    set->ParseDeclarationList(StyleText(text), nullptr);
    MatchedDeclarationList list;
    list.SetAuthorStartIndex();
    list.Append(set, kLinkMatchAll, kAllowedAllProperties);
    list.AddOriginBoundary();
    ComputedStyle* style = engine_.ResolveElementStyle(nullptr, list, nullptr, {});
    styles_.push_back(style);
    return style;
  }

  // One more reference to `style`, for a holder that takes one.
  static ComputedStyle* Shared(ComputedStyle* style) {
    style->Retain();
    return style;
  }

  // A state building a child of a style declaring `parent_text`; its style starts as a child's
  // of that parent.
  std::unique_ptr<StyleResolutionState> StateUnder(const std::string& parent_text) {
    ComputedStyle* parent = Resolve(parent_text);
    auto state =
        std::make_unique<StyleResolutionState>(nullptr, ElementStyleContext(), parent, nullptr);
    state->SetStyle(CreateInheritingStyle(*parent));
    state->SetHasParentNode(true);
    return state;
  }

  // Converts `from` and `to`, merges them and applies their mix at `fraction` to the style
  // `state` builds. False (nothing applied) when the two do not merge.
  static bool MixAndApply(const StylePropertyInterpolator& interpolator, const StyleValue* from,
                          const StyleValue* to, double fraction, StyleResolutionState& state) {
    ConversionGuardList guards;
    ConvertedValue start = interpolator.ConvertValue(*from, &state, guards);
    ConvertedValue end = interpolator.ConvertValue(*to, &state, guards);
    if (!start || !end) {
      ADD_FAILURE() << "a value did not convert";
      return false;
    }
    ConvertedPair pair = interpolator.MergeSingles(std::move(start), std::move(end));
    if (!pair) return false;
    std::unique_ptr<MixValue> mixed = pair.start->Clone();
    pair.start->Interpolate(*pair.end, fraction, *mixed);
    interpolator.ApplyToStyle(*mixed, pair.fixed.get(), state);
    return true;
  }

  // Whether two values of `interpolator` merge.
  static bool Merges(const StylePropertyInterpolator& interpolator, const StyleValue* from,
                     const StyleValue* to) {
    ConversionGuardList guards;
    ConvertedValue start = interpolator.ConvertValue(*from, nullptr, guards);
    ConvertedValue end = interpolator.ConvertValue(*to, nullptr, guards);
    if (!start || !end) {
      ADD_FAILURE() << "a value did not convert";
      return false;
    }
    return static_cast<bool>(interpolator.MergeSingles(std::move(start), std::move(end)));
  }

  StyleResolutionEngine engine_{nullptr};
  std::vector<ComputedStyle*> styles_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_TEST_INTERPOLATION_STYLE_FIXTURE_H_
