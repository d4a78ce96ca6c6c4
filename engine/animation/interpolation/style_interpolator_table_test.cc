/*
 * Checks which interpolators the table gives for a property, in what order, and how it answers
 * keys it has no rows for. The lists hold base class pointers, so dynamic_cast is used to tell the
 * concrete class, and it also yields null for a null pointer.
 */
#include "engine/animation/interpolation/style_interpolator_table.h"

#include "engine/animation/interpolation/color_interpolator.h"
#include "engine/animation/interpolation/filter_list_interpolator.h"
#include "engine/animation/interpolation/image_and_clip_interpolators.h"
#include "engine/animation/interpolation/image_list_interpolator.h"
#include "engine/animation/interpolation/layer_size_list_interpolator.h"
#include "engine/animation/interpolation/length_interpolator.h"
#include "engine/animation/interpolation/number_interpolator.h"
#include "engine/animation/interpolation/shadow_list_interpolator.h"
#include "engine/animation/interpolation/shape_and_path_interpolators.h"
#include "engine/css/properties/style_ids.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

TEST(StyleInterpolatorTableTest, ListsFollowTheTableOrder) {
  StyleInterpolatorTable table;
  const InterpolatorList* line_height =
      table.Get(AnimatedPropertyKey::ForProperty(kPropertyLineHeight));
  ASSERT_NE(line_height, nullptr);
  // Line height has two rows, one among the lengths and one among the numbers.
  ASSERT_EQ(line_height->size(), 2u);
  // A length first, then a plain number.
  EXPECT_NE(dynamic_cast<const LengthInterpolator*>((*line_height)[0]), nullptr);
  EXPECT_NE(dynamic_cast<const NumberInterpolator*>((*line_height)[1]), nullptr);
  // The key tells that the maker was given the property asked for.
  EXPECT_EQ((*line_height)[0]->key(), AnimatedPropertyKey::ForProperty(kPropertyLineHeight));

  // One list per property, made once.
  EXPECT_EQ(table.Get(AnimatedPropertyKey::ForProperty(kPropertyLineHeight)), line_height);
  // Color is asked for through its attribute first, so the entry is created by that path and not
  // found ready.
  const InterpolatorList* attribute =
      table.Get(AnimatedPropertyKey::ForPresentationAttribute(kPropertyColor));
  ASSERT_NE(attribute, nullptr);
  ASSERT_EQ(attribute->size(), 1u);
  EXPECT_NE(dynamic_cast<const ColorInterpolator*>((*attribute)[0]), nullptr);

  // A style property without rows gets an empty list, while a key of another kind gets null, so
  // callers have to tell the two apart.
  const InterpolatorList* unlisted = table.Get(AnimatedPropertyKey::ForProperty(kPropertyDisplay));
  ASSERT_NE(unlisted, nullptr);
  EXPECT_TRUE(unlisted->empty());
  EXPECT_EQ(table.Get(AnimatedPropertyKey()), nullptr);
}

// Filters and shadows take their list interpolators.
TEST(StyleInterpolatorTableTest, FiltersAndShadowsHaveTheirListInterpolators) {
  StyleInterpolatorTable table;
  // Returns null both for a missing list and for one that does not have exactly one entry, so a
  // second row added for any property checked here makes its test fail.
  auto only = [&](int32_t property) {
    const InterpolatorList* list = table.Get(AnimatedPropertyKey::ForProperty(property));
    return list != nullptr && list->size() == 1 ? (*list)[0] : nullptr;
  };
  // The id is streamed into the message because a failure inside the loop would not otherwise tell
  // which property it was.
  for (int32_t property : {kPropertyFilter, kPropertyBackdropFilter}) {
    EXPECT_NE(dynamic_cast<const FilterListInterpolator*>(only(property)), nullptr) << property;
  }
  for (int32_t property : {kPropertyBoxShadow, kPropertyTextShadow}) {
    EXPECT_NE(dynamic_cast<const ShadowListInterpolator*>(only(property)), nullptr) << property;
  }
  for (int32_t property : {kPropertyClipPath, kPropertyShapeOutside}) {
    EXPECT_NE(dynamic_cast<const BasicShapeInterpolator*>(only(property)), nullptr) << property;
  }
  EXPECT_NE(dynamic_cast<const PathInterpolator*>(only(kPropertyD)), nullptr);
  for (int32_t property : {kPropertyBackgroundSize, kPropertyWebkitMaskSize}) {
    EXPECT_NE(dynamic_cast<const LayerSizeListInterpolator*>(only(property)), nullptr) << property;
  }
  // Each image, slice, side quad, clip and flagged-length property has its one interpolator.
  for (int32_t property : kImageAndClipProperties) EXPECT_NE(only(property), nullptr) << property;
  for (int32_t property : {kPropertyBackgroundImage, kPropertyWebkitMaskImage}) {
    EXPECT_NE(dynamic_cast<const ImageListInterpolator*>(only(property)), nullptr) << property;
  }
}

}  // namespace
}  // namespace engine
