// Client geometry of a document: box quads and rectangles from the layout's document coordinates
// into the client coordinates scripts see, and the ratio of device pixels to CSS pixels.

#include <math.h>

#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "runtime_base/layout/subpixel_length.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// The pixel ratio of a document shown in no frame.
constexpr float kDefaultDevicePixelRatio = 1.0f;

// The scroll offset as layout holds it: whole pixels, in the layout unit's saturated range.
float LayoutScrollOffset(float offset) {
  return runtime_base::SubpixelLength::FromFloat(floorf(offset)).ToFloat();
}

// The effective zoom of a layout node's style; 1 without a style.
float EffectiveZoomOf(LayoutNode* layout_node) {
  if (layout_node == nullptr) return 1.0f;
  const ComputedStyle* style = DomServices::Current().layout->StyleOfLayoutNode(layout_node);
  return style != nullptr ? style->EffectiveZoom() : 1.0f;
}

}  // namespace

void Document::AdjustQuadsForScrollAndZoom(std::vector<FloatQuad>* quads,
                                           LayoutNode* layout_node) const {
  float scroll_x = 0;
  float scroll_y = 0;
  DomFrameHooks& frames = *DomServices::Current().frame;
  if (FrameView* view = frame_ != nullptr ? frames.ViewOf(frame_) : nullptr) {
    frames.ViewScrollOffset(view, &scroll_x, &scroll_y);
    scroll_x = LayoutScrollOffset(scroll_x);
    scroll_y = LayoutScrollOffset(scroll_y);
  }
  float zoom = EffectiveZoomOf(layout_node);
  for (FloatQuad& quad : *quads) {
    for (FloatPoint* point : {&quad.p1, &quad.p2, &quad.p3, &quad.p4}) {
      point->x -= scroll_x;
      point->y -= scroll_y;
      if (zoom != 1.0f) {
        point->x /= zoom;
        point->y /= zoom;
      }
    }
  }
}

void Document::AdjustRectForScrollAndZoom(FloatRect* rect, LayoutNode* layout_node) const {
  DomFrameHooks& frames = *DomServices::Current().frame;
  if (FrameView* view = frame_ != nullptr ? frames.ViewOf(frame_) : nullptr) {
    float scroll_x = 0;
    float scroll_y = 0;
    frames.ViewScrollOffset(view, &scroll_x, &scroll_y);
    rect->x -= LayoutScrollOffset(scroll_x);
    rect->y -= LayoutScrollOffset(scroll_y);
  }
  float zoom = EffectiveZoomOf(layout_node);
  if (zoom == 1.0f) return;
  rect->x /= zoom;
  rect->y /= zoom;
  rect->width /= zoom;
  rect->height /= zoom;
}

float Document::DevicePixelRatio() const {
  if (frame_ == nullptr) return kDefaultDevicePixelRatio;
  float device_scale = 0;
  float page_zoom = 0;
  if (!DomServices::Current().frame->PageScaleFactors(frame_, &device_scale, &page_zoom)) return 0;
  return static_cast<float>(static_cast<double>(device_scale) * page_zoom);
}

}  // namespace engine
