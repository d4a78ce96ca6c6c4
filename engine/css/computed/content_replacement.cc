#include "engine/css/computed/content_replacement.h"

#include "engine/css/resolver/style_flags.h"
#include "engine/css/values/computed_image.h"
#include "runtime_base/style/style_content_data.h"

namespace engine {

const StyleImage* ContentReplacementImage(const runtime_base::ComputedStyle& style) {
  // A pseudo-element's images are items of its generated content.
  if (PseudoKindOf(style) != 0) return nullptr;
  const runtime_base::ContentList* content = style.extra().content.get();
  if (content == nullptr || content->items.size() != 1) return nullptr;
  const runtime_base::ContentItem& item = content->items.front();
  if (item.kind != runtime_base::ContentItem::kImage || item.image == nullptr) return nullptr;
  return ComputedImageOfSlot(static_cast<const runtime_base::StyleImage*>(item.image))
      ->AsStyleImage();
}

}  // namespace engine
