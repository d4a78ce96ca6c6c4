// The positions of mouse events that read the view's document and its layout: the scroll offset
// and zoom of the view's frame, and the offset position in the event's target box (see
// events/mouse_event.h, which asks through event_node_hooks.h); and the simulated click of an
// element. Main thread only.

#include <math.h>

#include <algorithm>
#include <vector>

#include "engine/dom/events/mouse_event.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/event_dispatch_records.h"
#include "engine/dom/nodes/node.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {
namespace {

// The frame of a window view in this process; null for other views.
InProcessFrame* FrameOfView(EventTarget* view) {
  if (view == nullptr || !view->IsWindow()) return nullptr;
  ExecutionContext* context = view->GetExecutionContext();
  if (context == nullptr || !context->IsDocument()) return nullptr;
  return static_cast<Document*>(context)->frame();
}

}  // namespace

void ScrollOffsetOfView(EventTarget* view, double* x, double* y) {
  *x = 0;
  *y = 0;
  InProcessFrame* frame = FrameOfView(view);
  if (frame == nullptr) return;
  DomFrameHooks& frames = *DomServices::Current().frame;
  FrameView* frame_view = frames.ViewOf(frame);
  if (frame_view == nullptr) return;
  float scroll_x = 0;
  float scroll_y = 0;
  frames.ViewScrollOffset(frame_view, &scroll_x, &scroll_y);
  *x = scroll_x;
  *y = scroll_y;
}

float ZoomFactorOfView(EventTarget* view) {
  InProcessFrame* frame = FrameOfView(view);
  float device_scale = 1;
  float zoom = 1;
  if (frame == nullptr ||
      !DomServices::Current().frame->PageScaleFactors(frame, &device_scale, &zoom) || !(zoom > 0)) {
    return 1;
  }
  return zoom;
}

bool OffsetInTargetBox(const MouseEvent* event, Node* node, double* offset_x, double* offset_y) {
  if (Document* document = node->document()) {
    document->RunStyleUpdateForPendingSheets();
    document->RunStyleAndLayoutUpdate();
  }
  // The offset position: the absolute position in the target box's own coordinates, less its
  // left and top borders, back in CSS pixels.
  // FIXME: transforms of the box and its containers are not applied to the position yet.
  DomLayoutHooks& layout = *DomServices::Current().layout;
  LayoutNode* layout_node = node->GetLayoutNode();
  runtime_base::SubpixelRect border_box;
  if (layout_node == nullptr || !layout.BoxBorderRectInDocument(layout_node, &border_box)) {
    return false;
  }
  LayoutBoxMetrics metrics;
  if (!layout.BoxMetrics(layout_node, &metrics)) metrics = LayoutBoxMetrics();
  float zoom = event->ViewZoomFactor();
  double x = event->absolute_x() - border_box.location.first.ToFloat() -
             metrics.client_left.ToFloat();
  double y = event->absolute_y() - border_box.location.second.ToFloat() -
             metrics.client_top.ToFloat();
  if (1 / zoom != 1) {
    x *= 1 / zoom;
    y *= 1 / zoom;
  }
  *offset_x = x;
  *offset_y = y;
  return true;
}

}  // namespace engine
