/*
 * Works as a chain of early exits, cheapest tests first, where a null return means the content
 * stays as it is. The caller receives the style's own image object, not a copy.
 */
#include "engine/css/computed/content_replacement.h"

#include "engine/css/computed/style_flags.h"
#include "engine/css/values/computed_image.h"
#include "engine/css/values/gradient_image.h"
#include "runtime_base/style/style_content_data.h"

namespace engine {

const ComputedImage* ContentReplacementImage(const runtime_base::ComputedStyle& style) {
  // A pseudo-element's images are items of its generated content.
  if (PseudoKind(style) != 0) return nullptr;
  // A style without a content list stops here, as does an empty list, so front() below has an
  // item.
  const runtime_base::ContentList* content = style.extra().content.get();
  if (content == nullptr || content->items.size() != 1) return nullptr;
  const runtime_base::ContentItem& item = content->items.front();
  if (item.kind != runtime_base::ContentItem::kImage || item.image == nullptr) return nullptr;
  const ComputedImage* image =
      ComputedImageOfSlot(static_cast<const runtime_base::StyleImage*>(item.image));
  if (image->AsStyleImage() != nullptr) return image;
  // The cast below is valid for kGenerated alone, so the kind is tested first.
  if (image->kind() != ComputedImage::kGenerated) return nullptr;
  const StyleValue* value = static_cast<const GeneratedComputedImage*>(image)->value();
  return value != nullptr && IsGradientValue(*value) ? image : nullptr;
}

}  // namespace engine
