/*
 * Checks the factory from both sides: a table pins the interpolator class for each supported
 * property, and a loop over the published id list confirms that every id there yields an object.
 * Keys the factory must refuse come last.
 */
#include "engine/animation/interpolation/image_and_clip_interpolators.h"

#include <iterator>
#include <memory>

#include "engine/animation/interpolation/clip_rect_interpolator.h"
#include "engine/animation/interpolation/flagged_length_interpolator.h"
#include "engine/animation/interpolation/image_interpolator.h"
#include "engine/animation/interpolation/image_side_quad_interpolator.h"
#include "engine/animation/interpolation/image_slice_interpolator.h"
#include "engine/css/properties/style_ids.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

template <typename T>
bool Is(const PropertyInterpolator* interpolator) {
  // A dynamic_cast gives null for a null pointer or an unrelated class, so this also answers false
  // when nothing was created.
  return dynamic_cast<const T*>(interpolator) != nullptr;
}

TEST(ImageAndClipInterpolatorsTest, EachPropertyGetsItsInterpolator) {
  const struct {
    int32_t property;
    // Each row stores an instance of the template above as a plain function pointer, so one loop
    // can test for different classes.
    bool (*is)(const PropertyInterpolator*);
  } kCases[] = {
      {kPropertyBorderImageSource, &Is<ImageInterpolator>},
      {kPropertyWebkitMaskBoxImageSource, &Is<ImageInterpolator>},
      {kPropertyListStyleImage, &Is<ImageInterpolator>},
      {kPropertyBorderImageSlice, &Is<ImageSliceInterpolator>},
      {kPropertyWebkitMaskBoxImageSlice, &Is<ImageSliceInterpolator>},
      {kPropertyBorderImageWidth, &Is<ImageSideQuadInterpolator>},
      {kPropertyBorderImageOutset, &Is<ImageSideQuadInterpolator>},
      {kPropertyWebkitMaskBoxImageWidth, &Is<ImageSideQuadInterpolator>},
      {kPropertyWebkitMaskBoxImageOutset, &Is<ImageSideQuadInterpolator>},
      {kPropertyClip, &Is<ClipRectInterpolator>},
      {kPropertyTextIndent, &Is<FlaggedLengthInterpolator>},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.property);
    const AnimatedPropertyKey key = AnimatedPropertyKey::ForProperty(c.property);
    std::unique_ptr<PropertyInterpolator> interpolator = CreateImageAndClipInterpolator(key);
    // This has to be a fatal check, as the lines after it dereference the pointer.
    ASSERT_NE(interpolator, nullptr);
    EXPECT_TRUE(c.is(interpolator.get()));
    EXPECT_EQ(interpolator->key(), key);
  }
  // Comparing the counts catches an id added to the list without a row in the table, or the
  // reverse.
  EXPECT_EQ(std::size(kImageAndClipProperties), std::size(kCases));
  for (int32_t property : kImageAndClipProperties) {
    EXPECT_NE(CreateImageAndClipInterpolator(AnimatedPropertyKey::ForProperty(property)), nullptr)
        << property;
  }
  EXPECT_EQ(CreateImageAndClipInterpolator(AnimatedPropertyKey::ForProperty(kPropertyWidth)),
            nullptr);
  // The id is supported, but the key is of another kind, so the refusal here comes from the kind
  // and not from the id.
  EXPECT_EQ(
      CreateImageAndClipInterpolator(AnimatedPropertyKey::ForPresentationAttribute(kPropertyClip)),
      nullptr);
}

}  // namespace
}  // namespace engine
