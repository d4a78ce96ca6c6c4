// The interpolators of the image, edge image, clip and text-indent properties, made by property
// id for the property interpolator lists (each list ends with the interpolator that keeps values
// whole, which the lists add themselves).
//
//   std::unique_ptr<StylePropertyInterpolator> interpolator =
//       CreateImageAndClipInterpolator(AnimatedPropertyKey::ForProperty(kPropertyClip));
//
// Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_IMAGE_AND_CLIP_INTERPOLATORS_H_
#define ENGINE_ANIMATION_INTERPOLATION_IMAGE_AND_CLIP_INTERPOLATORS_H_

#include <memory>

#include "engine/animation/interpolation/property_interpolator.h"

namespace engine {

// The interpolator of `key` when it is one of border-image-source, -outset, -slice and -width,
// the -webkit-mask-box-image counterparts, list-style-image, clip and text-indent; null for any
// other key.
std::unique_ptr<StylePropertyInterpolator> CreateImageAndClipInterpolator(
    const AnimatedPropertyKey& key);

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_IMAGE_AND_CLIP_INTERPOLATORS_H_
