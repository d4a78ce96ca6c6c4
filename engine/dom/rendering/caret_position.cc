// Caret positions for viewport points: the point into document coordinates (the viewport's
// scroll and the view's zoom), layout's position for it, and the caret rectangle there.

#include "engine/dom/rendering/caret_position.h"

#include <math.h>

#include <vector>

#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "runtime_base/layout/subpixel_length.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

// offset_node_ is a raw pointer, so this is what keeps the node alive as long as the caret
// position.
void CaretPosition::Trace(GcTracer* tracer) const { tracer->TraceMember(offset_node_); }

bool CaretPosition::GetClientRect(FloatRect* rect) const {
  Document* document = offset_node_->document();
  if (document == nullptr || !offset_node_->IsTextNode()) return false;
  // Must come before GetLayoutNode, since the update may create or replace the layout node.
  document->UpdateStyleAndLayoutForNode(offset_node_);
  LayoutNode* layout_node = offset_node_->GetLayoutNode();
  if (layout_node == nullptr) return false;
  // An empty range, from the offset to itself, asks layout for the caret's place instead of for a
  // stretch of text.
  std::vector<FloatQuad> quads =
      DomServices::Current().layout->TextQuadsForRange(layout_node, offset_, offset_);
  if (quads.empty()) return false;
  document->AdjustQuadsForScrollAndZoom(&quads, layout_node);
  // Width is taken from p1 to p2 and height from p1 to p4: p1 (10, 20), p2 (10, 20) and p4 (10,
  // 36) give x 10, y 20, width 0, height 16.
  const FloatQuad& q = quads.front();
  *rect = FloatRect{q.p1.x, q.p1.y, q.p2.x - q.p1.x, q.p4.y - q.p1.y};
  return true;
}

CaretPosition* CaretPositionFromPoint(Document& document, double x, double y) {
  // NaN and infinities are turned away before any layout work and before the conversion to
  // subpixel lengths.
  if (!isfinite(x) || !isfinite(y)) return nullptr;
  document.UpdateStyleAndLayoutForNode(&document);
  LayoutNode* view = document.layout_view();
  if (view == nullptr) return nullptr;
  DomServices& services = DomServices::Current();
  // Client coordinates to the document's: undo the view's zoom, add the viewport's scroll.
  float scroll_x = 0;
  float scroll_y = 0;
  // Without a frame or a frame view the scroll stays 0 and the point is only scaled.
  if (FrameView* frame_view =
          document.frame() != nullptr ? services.frame->ViewOf(document.frame()) : nullptr) {
    services.frame->ViewScrollOffset(frame_view, &scroll_x, &scroll_y);
  }
  const ComputedStyle* style = services.layout->StyleOfLayoutNode(view);
  const double zoom = style != nullptr ? style->EffectiveZoom() : 1.0;
  // The scroll is rounded down and added after scaling, so it is not multiplied by the zoom: x 15
  // at zoom 2 with scroll 100.7 gives 30 + 100 = 130.
  const runtime_base::SubpixelPoint point{
      runtime_base::SubpixelLength::FromFloat(static_cast<float>(x * zoom + floor(scroll_x))),
      runtime_base::SubpixelLength::FromFloat(static_cast<float>(y * zoom + floor(scroll_y)))};
  Node* node = nullptr;
  int32_t offset = 0;
  // Layout may succeed and still name no node; both cases give null, so a CaretPosition made here
  // has a node.
  if (!services.layout->PositionForPoint(view, point, &node, &offset) || node == nullptr) {
    return nullptr;
  }
  return MakeGarbageCollected<CaretPosition>(node, offset);
}

}  // namespace engine
