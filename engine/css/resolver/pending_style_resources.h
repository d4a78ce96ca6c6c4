// PendingStyleResources: the images a style's declarations name, held back until the cascade of
// an element is done. While the cascade runs a later declaration may still override an image, so
// the appliers take placeholders from GetStyleImage, which records the property that received
// one; LoadPendingResources then replaces every placeholder left in the finished style by the
// loaded (fetched or generated) image, before the style is used.
//
//   PendingStyleResources& resources = state.pending_resources();
//   layer->image = ToImageSlot(resources.GetStyleImage(kPropertyBackgroundImage, *value));
//   ...                                   // the rest of the cascade
//   LoadPendingResources(state);          // fetches start here, once per surviving image;
//                                         // url() filters learn the element they name
//
// The resources live in the resolution state and see one style. Main thread only.

#ifndef ENGINE_CSS_RESOLVER_PENDING_STYLE_RESOURCES_H_
#define ENGINE_CSS_RESOLVER_PENDING_STYLE_RESOURCES_H_

#include <stdint.h>

#include <vector>

#include "engine/css/values/computed_image.h"
#include "engine/heap/open_hash_table.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

class Document;
class StyleResolutionState;
class StyleValue;
using runtime_base::ComputedStyle;

// Property ids as keys: 0 is the empty key, 929 (no property) the deleted one.
struct PendingPropertyKeyTraits : IntegerKeyTraits<int32_t> {
  static constexpr Key kDeleted = 929;
};

// Makes every style made from now on keep the images of its slots alive (see
// runtime_base/style/style_image_roots.h); done at start-up and by every resolution.
void InstallStyleImageRooting();

class PendingStyleResources {
 public:
  // `document` may be null (nothing loads then); `device_scale_factor` chooses an image set's
  // candidate.
  PendingStyleResources(Document* document, float device_scale_factor);
  PendingStyleResources(const PendingStyleResources&) = delete;
  PendingStyleResources& operator=(const PendingStyleResources&) = delete;

  // The image to store for `value` in a field of `property_id`: the value's fetched image when it
  // has one that fits, a generated image for a generator that needs nothing loaded, otherwise a
  // placeholder (and the property is recorded). Null for a value that is no image.
  const ComputedImage* GetStyleImage(int32_t property_id, const StyleValue& value);

  // The image that replaces `pending` in `style`, loading what the value needs with
  // `cross_origin`. Null for a value that is no image, and without a document.
  const ComputedImage* LoadPendingImage(ComputedStyle& style, const PendingComputedImage& pending,
                                        int32_t cross_origin);

  // Replaces the placeholders left in the fields of every recorded property.
  void LoadStyleImages(ComputedStyle& style);

  // Resolves the element every url() filter of `style` names against the document: the fragment
  // naming it and whether it lies in the document itself. The lists are copied only when a
  // reference in them is not resolved yet (a list shared with a stored style stays as it is).
  // Nothing changes without a document.
  void LoadPendingReferences(ComputedStyle& style);

  bool HasPendingProperty(int32_t property_id) const { return pending_.Contains(property_id); }
  uint32_t pending_property_count() const { return pending_.size(); }
  float device_scale_factor() const { return device_scale_factor_; }

 private:
  // The slot's image loaded when it is a placeholder; the slot as it was otherwise.
  runtime_base::StyleImage* LoadSlot(ComputedStyle& style, runtime_base::StyleImage* slot,
                                     int32_t cross_origin);

  Document* document_;
  float device_scale_factor_;
  OpenHashTable<PendingPropertyKeyTraits> pending_;
};

// Loads what the cascade of `state` left pending in its style: the images first, then the
// elements its references name.
void LoadPendingResources(StyleResolutionState& state);

}  // namespace engine

#endif  // ENGINE_CSS_RESOLVER_PENDING_STYLE_RESOURCES_H_
