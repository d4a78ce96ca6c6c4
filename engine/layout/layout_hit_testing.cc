#include "engine/layout/layout_hit_testing.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_view.h"

namespace engine {
namespace {

// The node a box stands for in hit testing: its own, or that of the nearest ancestor with one.
Node* NodeForHitTest(const LayoutNode& box) {
  for (const LayoutNode* node = &box; node != nullptr; node = node->Parent()) {
    if (node->IsLayoutView())
      return static_cast<const LayoutView*>(node)->document()->documentElement();
    if (Node* dom = node->GetNode()) return dom;
  }
  return nullptr;
}

bool HitTestChildBoxes(BoxLayoutNode& box, HitTestResult& result, const HitTestPoint& location,
                       const SubpixelPair& adjusted) {
  for (LayoutNode* child = box.LastChild(); child != nullptr; child = child->PreviousSibling()) {
    if (!child->IsBox()) continue;
    if (HitTestAtPoint(*static_cast<BoxLayoutNode*>(child), result, location, adjusted)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool HitTestAtPoint(BoxLayoutNode& box, HitTestResult& result, const HitTestPoint& location,
                    const SubpixelPair& accumulated_offset) {
  const SubpixelRect& frame = box.FrameRect();
  SubpixelPair adjusted = accumulated_offset + frame.location;
  SubpixelRect bounds{adjusted, frame.size};
  // A box that clips its overflow hides whatever of its children lies outside it.
  // FIXME: boxes that do not clip are pruned by their visual overflow once layout records it;
  // until then their children are always tested.
  if (!box.IsLayoutView() && box.ClipsOverflow() && !location.Intersects(bounds)) return false;
  if (HitTestChildBoxes(box, result, location, adjusted)) return true;
  // FIXME: visibility and pointer-events: none make a box invisible to hit tests once the style
  // accessors for them exist.
  if (!box.IsLayoutView() && !location.Intersects(bounds)) return false;
  if (result.inner_node() == nullptr) {
    result.SetInnerNode(NodeForHitTest(box));
    result.set_local_point({location.point.x() - adjusted.x(), location.point.y() - adjusted.y()});
  }
  return true;
}

bool HitTestLayoutView(LayoutView& view, HitTestResult& result) {
  return HitTestAtPoint(view, result, result.location(), SubpixelPair());
}

}  // namespace engine
