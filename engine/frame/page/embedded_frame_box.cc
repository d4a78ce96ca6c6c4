/*
 * Gives iframe elements a replaced box through a registered factory, and works out that box's
 * automatic size from its style.
 */
#include "engine/frame/page/embedded_frame_box.h"

#include "engine/frame/page/frame_element_base.h"
#include "engine/frame/page/inline_frame_element.h"
#include "engine/layout/element_box_factories.h"
#include "engine/layout/gradient_pixels.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

LayoutNode* EmbeddedFrameBoxFactory(Element& element, const ComputedStyle& style) {
  auto* frame = dynamic_cast<InlineFrameElement*>(&element);
  // Null declines elements of other classes.
  return frame != nullptr ? new EmbeddedFrameBox(frame) : nullptr;
}

}  // namespace

EmbeddedFrameBox::EmbeddedFrameBox(FrameElementBase* element) : BlockFlowBox(element) {}

runtime_base::SubpixelPair EmbeddedFrameBox::IntrinsicSize() const {
  if (style() == nullptr) return {};
  // A zoom of 0 or less counts as 1, so the size never collapses or turns negative; a zoom of 2
  // gives 600 x 300.
  const float zoom = style()->EffectiveZoom() > 0 ? style()->EffectiveZoom() : 1.0f;
  return {SubpixelLength::FromFloat(kDefaultObjectSize.width * zoom),
          SubpixelLength::FromFloat(kDefaultObjectSize.height * zoom)};
}

void EmbeddedFrameBox::ApplyStyleFlags() {
  BlockFlowBox::ApplyStyleFlags();
  if (IsInlineLevel()) SetFlagA(kAtomicInlineLevel);
}

void InstallEmbeddedFrameBoxes() { AddElementBoxFactory(&EmbeddedFrameBoxFactory); }

}  // namespace engine
