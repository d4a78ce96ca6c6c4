#include "engine/layout/layout_hit_testing.h"

#include <math.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/css/resolver/style_flags.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/layout_view.h"
#include "runtime_base/layout/box_tree_painter.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// How many boxes are being tested on this thread, one inside the other. Boxes below the depth
// that layout leaves unlaid out are not tested, so the recursion stays within the native stack.
thread_local int32_t g_hit_test_depth = 0;

// The node a box stands for in hit testing: its own, or that of the nearest ancestor with one.
Node* NodeForHitTest(const LayoutNode& box) {
  for (const LayoutNode* node = &box; node != nullptr; node = node->Parent()) {
    if (node->IsLayoutView())
      return static_cast<const LayoutView*>(node)->document()->documentElement();
    if (Node* dom = node->GetNode()) return dom;
  }
  return nullptr;
}

// The whole pixels a layout rectangle covers (its edges rounded outwards).
PixelBox PixelBoxOf(const SubpixelRect& rect) {
  const int32_t left = PixelOfLayout(rect.location.x());
  const int32_t top = PixelOfLayout(rect.location.y());
  const int64_t right = (int64_t{rect.location.x().Raw()} + rect.size.x().Raw() + 63) >> 6;
  const int64_t bottom = (int64_t{rect.location.y().Raw()} + rect.size.y().Raw() + 63) >> 6;
  auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
  };
  return {left, top, clamp(right - left), clamp(bottom - top)};
}

// The stacking order a positioned box paints in among its siblings: its z-index, auto as 0.
int32_t StackingZIndex(const LayoutNode& box) {
  const ComputedStyle* style = box.style();
  if (style == nullptr || (style->size().flags & 1) != 0) return 0;
  return style->size().z_index;
}

// Whether `box` is fixed positioned against the viewport: no transformed ancestor takes it.
bool FixedToViewport(const BoxLayoutNode& box) {
  if (box.style() == nullptr || PositionKindOf(*box.style()) != kPositionFixed) return false;
  const BlockContainerBox* container = box.ContainerForOutOfFlow();
  return container != nullptr && container->IsLayoutView();
}

// The origin a box fixed to the viewport is placed from, given the origin its parent's scrolled
// contents give (`origin`). The box stays where the viewport shows it however far anything above
// it is scrolled: the scroll offsets of its ancestors are added back, then the frame view's (in
// whole pixels, rounded down, as the view moves the painted tree and the points it converts).
SubpixelPair FixedBoxOrigin(const BoxLayoutNode& parent, const SubpixelPair& origin) {
  SubpixelPair result = origin;
  const LayoutNode* node = &parent;
  for (; node != nullptr && !node->IsLayoutView(); node = node->Parent()) {
    result = result + node->ContentsScrollOffset();
  }
  if (node == nullptr) return result;
  const LayoutView& view = *static_cast<const LayoutView*>(node);
  result = result + view.ContentsScrollOffset();
  InProcessFrame* frame = view.document() != nullptr ? view.document()->frame() : nullptr;
  DomFrameHooks* frames = DomServices::Current().frame;
  FrameView* frame_view = frame != nullptr && frames != nullptr ? frames->ViewOf(frame) : nullptr;
  if (frame_view == nullptr) return result;
  float x = 0;
  float y = 0;
  frames->ViewScrollOffset(frame_view, &x, &y);
  return result +
         SubpixelPair::FromInt(static_cast<int32_t>(floorf(x)), static_cast<int32_t>(floorf(y)));
}

// Tests the child boxes in the reverse of the order they paint in: positioned children with a
// z-index of 0 or more (highest first, the later first among equals), then the ones in flow (the
// last first), then positioned children with a negative z-index, which paint under the flow. The
// children of a box that scrolls sit moved back by its scroll offset, except those fixed to the
// viewport.
bool HitTestChildBoxes(BoxLayoutNode& box, HitTestResult& result, const HitTestPoint& location,
                       const SubpixelPair& adjusted) {
  if (g_hit_test_depth >= BlockFlowBox::kMaxLaidOutBlockDepth) return false;
  ++g_hit_test_depth;
  const SubpixelPair origin = adjusted - box.ContentsScrollOffset();
  struct Candidate {
    BoxLayoutNode* box;
    int32_t z_index;
  };
  std::vector<Candidate> above;
  std::vector<Candidate> below;
  std::vector<BoxLayoutNode*> in_flow;
  for (LayoutNode* child = box.LastChild(); child != nullptr; child = child->PreviousSibling()) {
    if (!child->IsBox()) continue;
    auto* child_box = static_cast<BoxLayoutNode*>(child);
    if (child->positioning() == LayoutNode::kStaticPositioning) {
      in_flow.push_back(child_box);
      continue;
    }
    const int32_t z_index = StackingZIndex(*child);
    (z_index < 0 ? below : above).push_back({child_box, z_index});
  }
  // The lists hold the last child first, so a stable sort keeps the later first among equals.
  auto highest_first = [](const Candidate& a, const Candidate& b) { return a.z_index > b.z_index; };
  std::stable_sort(above.begin(), above.end(), highest_first);
  std::stable_sort(below.begin(), below.end(), highest_first);
  auto test_positioned = [&](BoxLayoutNode& child) {
    return HitTestAtPoint(child, result, location,
                          FixedToViewport(child) ? FixedBoxOrigin(box, origin) : origin);
  };
  bool hit = false;
  for (const Candidate& candidate : above) {
    if ((hit = test_positioned(*candidate.box))) break;
  }
  for (size_t i = 0; !hit && i < in_flow.size(); ++i) {
    hit = HitTestAtPoint(*in_flow[i], result, location, origin);
  }
  for (size_t i = 0; !hit && i < below.size(); ++i) {
    hit = test_positioned(*below[i].box);
  }
  --g_hit_test_depth;
  return hit;
}

// Tests the positioned boxes inside `clipper` that its clip does not apply to (they are laid out
// against a box outside it), the last in tree order first: a point outside the clipper's
// padding box can still hit them. `adjusted` is where the clipper's border box sits.
bool HitTestClipEscapers(BoxLayoutNode& clipper, HitTestResult& result,
                         const HitTestPoint& location, const SubpixelPair& adjusted) {
  struct Pending {
    BoxLayoutNode* parent;
    LayoutNode* node;
    SubpixelPair origin;  // where the parent's scrolled contents sit
  };
  struct Escaper {
    BoxLayoutNode* box;
    BoxLayoutNode* parent;
    SubpixelPair origin;
  };
  std::vector<Escaper> escapers;
  std::vector<Pending> stack;
  const SubpixelPair origin = adjusted - clipper.ContentsScrollOffset();
  for (LayoutNode* child = clipper.LastChild(); child != nullptr;
       child = child->PreviousSibling()) {
    stack.push_back({&clipper, child, origin});
  }
  while (!stack.empty()) {
    const Pending pending = stack.back();
    stack.pop_back();
    if (!pending.node->IsBox()) continue;
    auto* box = static_cast<BoxLayoutNode*>(pending.node);
    if (box->positioning() != LayoutNode::kStaticPositioning &&
        runtime_base::EscapesOverflowClipOf(*box, clipper)) {
      escapers.push_back({box, pending.parent, pending.origin});
      continue;
    }
    const SubpixelPair inner =
        pending.origin + box->FrameRect().location - box->ContentsScrollOffset();
    for (LayoutNode* child = box->LastChild(); child != nullptr; child = child->PreviousSibling()) {
      stack.push_back({box, child, inner});
    }
  }
  for (auto it = escapers.rbegin(); it != escapers.rend(); ++it) {
    const SubpixelPair at =
        FixedToViewport(*it->box) ? FixedBoxOrigin(*it->parent, it->origin) : it->origin;
    if (HitTestAtPoint(*it->box, result, location, at)) return true;
  }
  return false;
}

// Whether what `style` styles takes part in hit tests: it is visible and its pointer-events is
// not none (unless the request ignores pointer-events).
bool StyleVisibleToHitTest(const ComputedStyle* style, uint32_t request_flags) {
  if (style == nullptr) return true;
  // visibility (word 2 bits 25-26): 0 visible; pointer-events (word 1 bits 13-16): 0 none.
  if (style->Bits(2, 25, 2) != 0) return false;
  constexpr uint32_t kIgnorePointerEvents = 0x400;
  return (request_flags & kIgnorePointerEvents) != 0 || style->Bits(1, 13, 4) != 0;
}

// Tests the text on a block's lines, the last text box first (the later paints on top): a point
// over a text box hits the element the text sits in, where the text is painted (moved with its
// relatively positioned inline boxes). `adjusted` is where the block's border box sits.
bool HitTestLines(BoxLayoutNode& box, HitTestResult& result, const HitTestPoint& location,
                  const SubpixelPair& adjusted) {
  if (!box.ChildrenInline() || box.line_boxes() == nullptr) return false;
  const SubpixelPair origin = adjusted - box.ContentsScrollOffset();
  const std::vector<runtime_base::RootLineBox>& lines = box.line_boxes()->lines();
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    for (auto text = line->text_boxes.rbegin(); text != line->text_boxes.rend(); ++text) {
      if (text->node == nullptr) continue;
      const auto& node = static_cast<const LayoutNode&>(*text->node);
      if (!StyleVisibleToHitTest(node.style(), result.request_flags())) continue;
      const SubpixelRect rect{text->rect.location + origin, text->rect.size};
      if (!location.Intersects(rect)) continue;
      const LayoutNode* holder = node.Parent() != nullptr ? node.Parent() : &node;
      if (result.inner_node() == nullptr) {
        result.set_local_point(
            {location.point.x() - adjusted.x(), location.point.y() - adjusted.y()});
        result.SetInnerNode(NodeForHitTest(*holder));
      }
      // A list-based test goes on to what lies under the text unless the list is complete.
      if (!result.AddListNode(NodeForHitTest(*holder), PixelBoxOf(rect))) continue;
      return true;
    }
  }
  // Off the text, a point may still fall on an inline box's padding or border: the innermost
  // box there (the later first among equals) takes it.
  const std::vector<runtime_base::InlineBoxArea> areas = runtime_base::InlineBoxAreasOf(box);
  for (auto area = areas.rbegin(); area != areas.rend(); ++area) {
    const auto& inline_box = static_cast<const LayoutNode&>(*area->box);
    if (!StyleVisibleToHitTest(inline_box.style(), result.request_flags())) continue;
    const SubpixelRect rect{area->rect.location + origin, area->rect.size};
    if (!location.Intersects(rect)) continue;
    if (result.inner_node() == nullptr) {
      result.set_local_point(
          {location.point.x() - adjusted.x(), location.point.y() - adjusted.y()});
      result.SetInnerNode(NodeForHitTest(inline_box));
    }
    if (!result.AddListNode(NodeForHitTest(inline_box), PixelBoxOf(rect))) continue;
    return true;
  }
  return false;
}

}  // namespace

bool BoxLayoutNode::VisibleToHitTest(uint32_t request_flags) const {
  return StyleVisibleToHitTest(style(), request_flags);
}

bool HitTestAtPoint(BoxLayoutNode& box, HitTestResult& result, const HitTestPoint& location,
                    const SubpixelPair& accumulated_offset) {
  const SubpixelRect& frame = box.FrameRect();
  SubpixelPair adjusted = accumulated_offset + frame.location;
  SubpixelRect bounds{adjusted, frame.size};
  // A box that clips its overflow shows its children only inside its padding box, as it paints
  // them: a point outside its border box misses it all, one on its border hits the box alone.
  // FIXME: boxes that do not clip are pruned by their visual overflow once layout records it;
  // until then their children are always tested.
  bool test_children = true;
  if (!box.IsLayoutView() && box.ClipsOverflow()) {
    const bool in_bounds = location.Intersects(bounds);
    const SubpixelRect padding_box{
        {adjusted.x() + box.ClientLeft(), adjusted.y() + box.ClientTop()},
        {box.ClientWidth(), box.ClientHeight()}};
    test_children = in_bounds && location.Intersects(padding_box);
    // Boxes the clip does not apply to are found wherever they are.
    if (!test_children && HitTestClipEscapers(box, result, location, adjusted)) return true;
    if (!in_bounds) return false;
  }
  if (test_children && HitTestChildBoxes(box, result, location, adjusted)) return true;
  if (test_children && HitTestLines(box, result, location, adjusted)) return true;
  if (!box.IsLayoutView() && !location.Intersects(bounds)) return false;
  // A box hidden from hit tests lets the point through to what lies under it.
  if (!box.IsLayoutView() && !box.VisibleToHitTest(result.request_flags())) return false;
  if (result.inner_node() == nullptr) {
    // The local point first: an image's map finds its area under it.
    result.set_local_point({location.point.x() - adjusted.x(), location.point.y() - adjusted.y()});
    result.SetInnerNode(NodeForHitTest(box));
  }
  // A list-based test lists the box and goes on to what lies under it (its parent and the
  // siblings painted below) unless the list is complete.
  return result.AddListNode(NodeForHitTest(box), PixelBoxOf(bounds));
}

bool HitTestLayoutView(LayoutView& view, HitTestResult& result) {
  return HitTestAtPoint(view, result, result.location(), SubpixelPair());
}

}  // namespace engine
