/*
 * Follows one keyword from conversion to the computed style and checks that the same value object
 * comes out of the fixed part.
 */
#include "engine/animation/interpolation/style_value_fixed_part.h"

#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/style_value_pool.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

TEST(StyleValueFixedPartTest, HoldsTheValueBesideAnEmptyListAndAppliesIt) {
  StyleValuePool& pool = StyleValuePool::Instance();
  const StyleValue* hidden = pool.GetIdentifierStyleValue(kKeywordHidden);
  ConvertedValue value = StyleValueFixedPart::Convert(hidden);
  ASSERT_TRUE(value);
  EXPECT_TRUE(value.mix->IsList());
  EXPECT_EQ(value.mix->AsList().size(), 0u);
  // The tag has to be checked before the static_cast below, which does no check of its own.
  ASSERT_EQ(value.fixed->KindTag(), StyleValueFixedPart::Tag());
  const auto& part = static_cast<const StyleValueFixedPart&>(*value.fixed);
  EXPECT_EQ(part.value(), hidden);
  EXPECT_EQ(
      static_cast<const StyleValueFixedPart&>(*StyleValueFixedPart::ConvertInitial().fixed).value(),
      pool.initial_value());

  StyleResolutionState state(nullptr, ElementStyleContext(), nullptr, nullptr);
  state.SetStyle(CreateInitialStyle());
  // The style must start as visible, or the final check could pass without Apply having done
  // anything. The two bits go from 0 to 1.
  ASSERT_EQ(state.style()->Bits(2, 25, 2), 0u);  // visible
  part.Apply(kPropertyVisibility, state);
  EXPECT_EQ(state.style()->Bits(2, 25, 2), 1u);  // hidden
}

}  // namespace
}  // namespace engine
