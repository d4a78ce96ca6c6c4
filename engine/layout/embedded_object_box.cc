/*
 * Runs the inherited block layout, then tells the element its content size in whole pixels when
 * either side has changed.
 */
#include "engine/layout/embedded_object_box.h"

#include "engine/dom/nodes/element.h"
#include "engine/html/elements/embedded_content_element.h"
#include "engine/layout/gradient_pixels.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

EmbeddedObjectBox::EmbeddedObjectBox(Element* element, EmbeddedContentElement* embedded)
    : BlockFlowBox(element), embedded_(embedded) {}

runtime_base::SubpixelPair EmbeddedObjectBox::IntrinsicSize() const {
  if (style() == nullptr) return {};
  // A zoom of zero or less counts as 1; at zoom 2 the default becomes 600 x 300.
  const float zoom = style()->EffectiveZoom() > 0 ? style()->EffectiveZoom() : 1.0f;
  return {SubpixelLength::FromFloat(kDefaultObjectSize.width * zoom),
          SubpixelLength::FromFloat(kDefaultObjectSize.height * zoom)};
}

void EmbeddedObjectBox::Layout() {
  BlockFlowBox::Layout();
  const int32_t width = ContentWidth().Round();
  const int32_t height = ContentHeight().Round();
  // The told sizes start at -1, so even a first layout of 0 x 0 is reported.
  if (width == told_width_ && height == told_height_) return;
  told_width_ = width;
  told_height_ = height;
  embedded_->EmbeddedBoxResized(width, height);
}

}  // namespace engine
