/*
 * Chooses the interpolator class for a property key by its id, and passes the key on to the new
 * object. Properties holding the same kind of value share a class, which then uses the key to tell
 * them apart.
 */
#include "engine/animation/interpolation/image_and_clip_interpolators.h"

#include "engine/animation/interpolation/clip_rect_interpolator.h"
#include "engine/animation/interpolation/flagged_length_interpolator.h"
#include "engine/animation/interpolation/image_interpolator.h"
#include "engine/animation/interpolation/image_side_quad_interpolator.h"
#include "engine/animation/interpolation/image_slice_interpolator.h"
#include "engine/css/properties/style_ids.h"

namespace engine {

std::unique_ptr<PropertyInterpolator> CreateImageAndClipInterpolator(
    const AnimatedPropertyKey& key) {
  // The kind is checked before the id because a presentation attribute can carry the same property
  // id and must get null.
  if (key.kind != AnimatedPropertyKey::kStyleProperty) return nullptr;
  // A case added here also needs its id in kImageAndClipProperties, which callers loop over.
  switch (key.id) {
    case kPropertyBorderImageSource:
    case kPropertyWebkitMaskBoxImageSource:
    case kPropertyListStyleImage:
      return std::make_unique<ImageInterpolator>(key);
    case kPropertyBorderImageSlice:
    case kPropertyWebkitMaskBoxImageSlice:
      return std::make_unique<ImageSliceInterpolator>(key);
    case kPropertyBorderImageWidth:
    case kPropertyBorderImageOutset:
    case kPropertyWebkitMaskBoxImageWidth:
    case kPropertyWebkitMaskBoxImageOutset:
      return std::make_unique<ImageSideQuadInterpolator>(key);
    case kPropertyClip:
      return std::make_unique<ClipRectInterpolator>(key);
    case kPropertyTextIndent:
      return std::make_unique<FlaggedLengthInterpolator>(key);
    default:
      return nullptr;
  }
}

}  // namespace engine
