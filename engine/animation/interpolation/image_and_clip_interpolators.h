// The interpolators of the image, edge image, clip and text-indent properties, made by property
// id for the property interpolator lists (each list ends with the interpolator that keeps values
// whole, which the lists add themselves).
//
//   std::unique_ptr<PropertyInterpolator> interpolator =
//       CreateImageAndClipInterpolator(AnimatedPropertyKey::ForProperty(kPropertyClip));
//   for (int32_t property : kImageAndClipProperties) ...   // the ids it makes one for
//
// Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_IMAGE_AND_CLIP_INTERPOLATORS_H_
#define ENGINE_ANIMATION_INTERPOLATION_IMAGE_AND_CLIP_INTERPOLATORS_H_

#include <stdint.h>

#include <memory>

#include "engine/animation/interpolation/property_interpolator.h"

namespace engine {

// border-image-source, -webkit-mask-box-image-source, list-style-image, border-image-slice,
// -webkit-mask-box-image-slice, border-image-width, -outset, -webkit-mask-box-image-width,
// -outset, clip and text-indent.
inline constexpr int32_t kImageAndClipProperties[] = {74, 369, 181, 73,  368, 75,
                                                      71, 370, 366, 104, 290};

// The interpolator of `key` when it is a style property of kImageAndClipProperties; null for any
// other key.
std::unique_ptr<PropertyInterpolator> CreateImageAndClipInterpolator(
    const AnimatedPropertyKey& key);

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_IMAGE_AND_CLIP_INTERPOLATORS_H_
