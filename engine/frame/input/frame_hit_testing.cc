#include "engine/frame/input/frame_hit_testing.h"

#include <math.h>

#include <limits>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/frame/box_scrollbars.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/html/canvas/canvas_hit_regions.h"
#include "engine/layout/layout_hit_testing.h"
#include "engine/layout/layout_view.h"

namespace engine {
namespace {

// The floor of `value` saturated to the 32-bit range (NaN gives 0).
int32_t FloorToInt(float value) {
  if (!(value == value)) return 0;
  float floored = floorf(value);
  if (floored >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (floored <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(floored);
}

}  // namespace

SubpixelPair ContentPointOfRootFramePosition(const InProcessFrame& frame, float x, float y) {
  // The root frame's whole pixel through the views down to this one, then its scroll offset.
  IntPoint point{FloorToInt(x), FloorToInt(y)};
  if (const FrameView* view = frame.view()) point = view->RootFrameToContents(point);
  return {LayoutOfPixel(point.x), LayoutOfPixel(point.y)};
}

HitTestResult HitTestFrameAtContentPoint(InProcessFrame& frame, const SubpixelPair& point,
                                         uint32_t request_flags) {
  HitTestResult result(HitTestPoint::FromLayoutPoint(point), request_flags);
  Document* document = frame.document();
  if (document == nullptr || document->layout_view() == nullptr) return result;
  if (FrameView* view = frame.view()) {
    // The point rounded to whole pixels must lie in the visible content.
    auto round = [](SubpixelLength v) {
      int32_t raw = v.Raw();
      return raw >= std::numeric_limits<int32_t>::max() - 32 ? raw >> 6 : (raw + 32) >> 6;
    };
    // In the view's frame: the contents point less the scroll offset.
    const IntPoint in_frame = view->ContentsToFrame(IntPoint{round(point.x()), round(point.y())});
    int32_t x = in_frame.x;
    int32_t y = in_frame.y;
    ViewSize size = view->size();
    if (x < 0 || y < 0 || x >= size.width || y >= size.height) return result;
    view->UpdateLifecycleToState(kLifecycleCompositingClean);
  }
  HitTestLayoutView(*static_cast<LayoutView*>(document->layout_view()), result);
  AddViewScrollbarToResult(frame, result);
  return result;
}

MouseEventHitRecord PerformMouseEventHitTest(Document& document, uint32_t request_flags,
                                             const SubpixelPair& point,
                                             const runtime_base::NativeMouseInput& event) {
  MouseEventHitRecord record{event,
                             HitTestResult(HitTestPoint::FromLayoutPoint(point), request_flags)};
  InProcessFrame* frame = document.frame();
  if (document.layout_view() == nullptr || frame == nullptr || frame->view() == nullptr) {
    return record;
  }
  frame->view()->UpdateLifecycleToState(kLifecycleCompositingClean);
  // The update may have replaced the layout tree.
  if (document.layout_view() == nullptr) return record;
  HitTestLayoutView(*static_cast<LayoutView*>(document.layout_view()), record.result);
  AddViewScrollbarToResult(*frame, record.result);
  if ((request_flags & kHitTestReadOnly) == 0) {
    document.UpdateHoverActiveState(request_flags, ParentOrSelfElement(record.result.inner_node()));
  }
  // Over a canvas, the hit region under the point stands in for the canvas: its control element
  // is the node hit, and its id goes with the mouse events.
  Node* inner = record.result.inner_node();
  if (inner != nullptr && inner->IsElementNode() &&
      IsHtmlCanvasElement(*static_cast<Element*>(inner))) {
    CanvasHitRegion region =
        CanvasHitRegionAt(*static_cast<Element*>(inner), record.result.local_point());
    if (region.control != nullptr) record.result.SetCanvasRegion(region.control, region.id);
  }
  return record;
}

void AddViewScrollbarToResult(InProcessFrame& frame, HitTestResult& result) {
  FrameView* view = frame.view();
  if (view == nullptr || result.scrollbar() != nullptr) return;
  // The result's point is in the contents; the scrollbars sit in the view's frame, which the
  // scroll offset does not move.
  const SubpixelPair& point = result.location().point;
  const IntPoint in_frame =
      view->ContentsToFrame(IntPoint{point.x().Raw() >> 6, point.y().Raw() >> 6});
  if (Scrollbar* bar = view->ScrollbarAtPoint(in_frame)) {
    result.SetScrollbar(bar->GetWeakLink());
    return;
  }
  // Else the innermost scrolling box around the node hit whose bar lies under the point (the
  // contents under a box's bars are clipped away, so the box itself is what is hit there).
  Node* inner = result.inner_node();
  const IntPoint in_contents{point.x().Raw() >> 6, point.y().Raw() >> 6};
  for (LayoutNode* node = inner != nullptr ? inner->GetLayoutNode() : nullptr; node != nullptr;
       node = node->Parent()) {
    if (!node->IsBox()) continue;
    if (Scrollbar* bar = BoxScrollbarAt(*static_cast<BoxLayoutNode*>(node), in_contents)) {
      result.SetScrollbar(bar->GetWeakLink());
      return;
    }
  }
}

MouseEventHitRecord PerformMouseHitTestInFrame(InProcessFrame& frame, uint32_t request_flags,
                                               const runtime_base::NativeMouseInput& event) {
  SubpixelPair point = ContentPointOfRootFramePosition(frame, event.x, event.y);
  if (frame.document() == nullptr || frame.window() == nullptr) {
    return {event, HitTestResult(HitTestPoint::FromLayoutPoint(point), request_flags)};
  }
  return PerformMouseEventHitTest(*frame.document(), request_flags, point, event);
}

Element* ParentOrSelfElement(Node* node) {
  if (node == nullptr) return nullptr;
  if (node->IsElementNode()) return static_cast<Element*>(node);
  Node* parent = FlatTreeParent(node);
  return parent != nullptr && parent->IsElementNode() ? static_cast<Element*>(parent) : nullptr;
}

Node* ClickAncestryParent(const Node* node) {
  // FIXME: HTML elements that bar clicks from their ancestors stop the walk once they answer.
  return FlatTreeParent(node);
}

}  // namespace engine
