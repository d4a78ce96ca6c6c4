// The clip rectangles of a box: the overflow clip (its padding box less its scrollbars), the CSS
// 'clip' rectangle of an absolutely positioned box, the two together as what clips the box's
// contents, and whether anything of the box shows in the root frame's viewport.

#include <limits.h>

#include <algorithm>

#include "engine/css/computed/style_flags.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_view.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/layout_lengths.h"
#include "runtime_base/layout/paint_layers.h"

namespace engine {
namespace {

using runtime_base::SubpixelPoint;

DomFrameHooks& Frames() { return *DomServices::Current().frame; }

SubpixelRect Intersection(const SubpixelRect& a, const SubpixelRect& b) {
  const SubpixelLength left = std::max(a.x(), b.x());
  const SubpixelLength top = std::max(a.y(), b.y());
  const SubpixelLength right = std::min(a.MaxX(), b.MaxX());
  const SubpixelLength bottom = std::min(a.MaxY(), b.MaxY());
  if (right <= left || bottom <= top) return SubpixelRect{{left, top}, {}};
  return SubpixelRect{{left, top}, {right - left, bottom - top}};
}

bool Intersects(const SubpixelRect& a, const SubpixelRect& b) {
  return !a.IsEmpty() && !b.IsEmpty() && a.x() < b.MaxX() && b.x() < a.MaxX() && a.y() < b.MaxY() &&
         b.y() < a.MaxY();
}

// The rectangle that clips nothing. Note: placed at the least length with the greatest extent,
// its far edges would saturate to 0 and clip away every positive coordinate; centred on the
// origin it reaches half the range of lengths (2^24 px) on every side.
SubpixelRect InfiniteRect() {
  return SubpixelRect{{SubpixelLength::FromRaw(INT_MIN / 2), SubpixelLength::FromRaw(INT_MIN / 2)},
                      {SubpixelLength::FromRaw(INT_MAX), SubpixelLength::FromRaw(INT_MAX)}};
}

}  // namespace

bool BoxLayoutNode::HasClipRect() const {
  return style() != nullptr && runtime_base::StyleHasClipRect(*style());
}

int32_t BoxLayoutNode::ScrollbarWidthForPolicy(int32_t overlay_policy) const {
  // Note: overlay scrollbars take no room whatever the policy; no scrollbar of ours is one.
  (void)overlay_policy;
  return VerticalScrollbarWidth();
}

int32_t BoxLayoutNode::ScrollbarHeightForPolicy(int32_t overlay_policy) const {
  (void)overlay_policy;
  return HorizontalScrollbarHeight();
}

SubpixelRect BoxLayoutNode::ControlClipRect(SubpixelPoint location) const {
  return SubpixelRect{location, FrameRect().size};
}

SubpixelRect BoxLayoutNode::ExcludeScrollbars(const SubpixelRect& rect,
                                              int32_t overlay_policy) const {
  if (!HasScrollableArea()) return rect;
  SubpixelRect result = rect;
  const SubpixelLength vertical = SubpixelLength::FromInt(ScrollbarWidthForPolicy(overlay_policy));
  const SubpixelLength horizontal =
      SubpixelLength::FromInt(ScrollbarHeightForPolicy(overlay_policy));
  if (VerticalScrollbarOnLeft()) result.location.first = result.x() + vertical;
  result.size.first = std::max(SubpixelLength(), result.width() - vertical);
  result.size.second = std::max(SubpixelLength(), result.height() - horizontal);
  return result;
}

SubpixelRect BoxLayoutNode::OverflowClipArea(SubpixelPoint location, int32_t overlay_policy) const {
  SubpixelRect area{{location.x() + BorderLeft(), location.y() + BorderTop()},
                    {FrameRect().width() - (BorderRight() + BorderLeft()),
                     FrameRect().height() - (BorderBottom() + BorderTop())}};
  if (ClipsOverflow()) area = ExcludeScrollbars(area, overlay_policy);
  if (ClipsToControl()) area = Intersection(area, ControlClipRect(location));
  return area;
}

SubpixelRect BoxLayoutNode::ClipRect(SubpixelPoint location) const {
  const SubpixelRect border_box{location, FrameRect().size};
  if (style() == nullptr) return border_box;
  return runtime_base::ClipRectOfStyle(*style(), border_box);
}

SubpixelRect BoxLayoutNode::ClippingRect() const {
  SubpixelRect clip = InfiniteRect();
  if (ShouldClipOverflow()) clip = OverflowClipArea({}, 0);
  if (IsOutOfFlowPositioned() && HasClipRect()) clip = Intersection(clip, ClipRect({}));
  return clip;
}

bool BoxLayoutNode::IntersectsVisibleViewport() const {
  // What the box shows, in its document.
  const SubpixelRect overflow = ScrollableOverflowForParent();
  SubpixelRect rect{overflow.location + runtime_base::LocalToDocumentPoint(*this, {}),
                    overflow.size};
  // Out through the frames around it, as each owner shows its frame's document, clipped to
  // each frame's viewport on the way.
  const LayoutNode* node = this;
  while (true) {
    const auto* root = static_cast<const LayoutNode*>(const_cast<LayoutNode*>(node)->Root());
    InProcessFrame* frame = node->GetFrame();
    FrameView* view = frame != nullptr ? Frames().ViewOf(frame) : nullptr;
    if (!root->IsLayoutView() || view == nullptr) return false;
    const auto* layout_view = static_cast<const LayoutView*>(root);
    float x = 0;
    float y = 0;
    Frames().ViewScrollOffset(view, &x, &y);
    const SubpixelPoint scroll{SubpixelLength::FromFloat(x), SubpixelLength::FromFloat(y)};
    const SubpixelRect visible{scroll, {layout_view->ClientWidth(), layout_view->ClientHeight()}};
    Element* owner = Frames().OwnerElementOf(frame);
    LayoutNode* owner_node = owner != nullptr ? owner->GetLayoutNode() : nullptr;
    // The outermost local frame: what its viewport shows.
    if (owner_node == nullptr || !owner_node->IsBox()) return Intersects(rect, visible);
    rect = Intersection(rect, visible);
    if (rect.IsEmpty()) return false;
    const auto* owner_box = static_cast<const BoxLayoutNode*>(owner_node);
    const SubpixelPoint content{owner_box->BorderLeft() + owner_box->PaddingLeft(),
                                owner_box->BorderTop() + owner_box->PaddingTop()};
    rect.location =
        rect.location - scroll + content + runtime_base::LocalToDocumentPoint(*owner_box, {});
    node = owner_box;
  }
}

}  // namespace engine
