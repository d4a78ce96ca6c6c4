// What a box's content reaches beyond its client area (its scrollable overflow), the part of it
// that scrolling can reach, and the layer kind a box needs. Horizontal writing modes only.

#include <algorithm>

#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"

namespace engine {
namespace {

using runtime_base::SubpixelPoint;

bool IsEmptyRect(const SubpixelRect& rect) {
  return rect.width() <= SubpixelLength() || rect.height() <= SubpixelLength();
}

bool Contains(const SubpixelRect& outer, const SubpixelRect& inner) {
  return inner.x() >= outer.x() && inner.y() >= outer.y() && inner.MaxX() <= outer.MaxX() &&
         inner.MaxY() <= outer.MaxY();
}

// The smallest rectangle holding both, their edges compared even when one is empty.
SubpixelRect Unite(const SubpixelRect& a, const SubpixelRect& b) {
  const SubpixelLength left = std::min(a.x(), b.x());
  const SubpixelLength top = std::min(a.y(), b.y());
  const SubpixelLength right = std::max(a.MaxX(), b.MaxX());
  const SubpixelLength bottom = std::max(a.MaxY(), b.MaxY());
  return SubpixelRect{{left, top}, {right - left, bottom - top}};
}

SubpixelRect FromEdges(SubpixelLength left, SubpixelLength top, SubpixelLength right,
                       SubpixelLength bottom) {
  return SubpixelRect{
      {left, top},
      {std::max(SubpixelLength(), right - left), std::max(SubpixelLength(), bottom - top)}};
}

}  // namespace

SubpixelRect BoxLayoutNode::OverflowClientRect() const {
  const SubpixelLength left =
      BorderLeft() + (VerticalScrollbarOnLeft() ? SubpixelLength::FromInt(VerticalScrollbarWidth())
                                                : SubpixelLength());
  return SubpixelRect{{left, BorderTop()}, {ClientWidth(), ClientHeight()}};
}

bool BoxLayoutNode::OverflowReachesLeft() const {
  return style() != nullptr && style()->IsRightToLeft() && style()->IsHorizontalWritingMode();
}

bool BoxLayoutNode::OverflowReachesTop() const {
  return style() != nullptr && style()->IsRightToLeft() && !style()->IsHorizontalWritingMode();
}

void BoxLayoutNode::AddScrollableOverflow(const SubpixelRect& rect) {
  const SubpixelRect client = OverflowClientRect();
  if (IsEmptyRect(rect) || Contains(client, rect)) return;
  SubpixelRect added = rect;
  if (ClipsOverflow() || IsLayoutView()) {
    // What lies on the side overflow does not reach can never be scrolled to.
    SubpixelLength left = added.x();
    SubpixelLength top = added.y();
    SubpixelLength right = added.MaxX();
    SubpixelLength bottom = added.MaxY();
    if (OverflowReachesTop()) {
      bottom = std::min(bottom, client.MaxY());
    } else {
      top = std::max(top, client.y());
    }
    if (OverflowReachesLeft()) {
      right = std::min(right, client.MaxX());
    } else {
      left = std::max(left, client.x());
    }
    added = FromEdges(left, top, right, bottom);
    if (IsEmptyRect(added) || Contains(client, added)) return;
  }
  BoxExtraData& extra = EnsureRareData();
  if (!extra.has_scrollable_overflow) {
    extra.has_scrollable_overflow = true;
    extra.scrollable_overflow = client;
  }
  extra.scrollable_overflow = Unite(extra.scrollable_overflow, added);
}

void BoxLayoutNode::ClearScrollableOverflow() {
  if (rare_data() != nullptr) rare_data()->has_scrollable_overflow = false;
}

SubpixelRect BoxLayoutNode::ScrollableOverflowRect() const {
  if (rare_data() != nullptr && rare_data()->has_scrollable_overflow) {
    return rare_data()->scrollable_overflow;
  }
  return OverflowClientRect();
}

SubpixelRect BoxLayoutNode::ScrollableOverflowForParent() const {
  const SubpixelRect border_box{SubpixelPoint(), FrameRect().size};
  if (ClipsOverflow()) return border_box;
  return Unite(border_box, ScrollableOverflowRect());
}

int32_t BoxLayoutNode::NeededLayerKind() const {
  if (positioning() != kStaticPositioning || HasFlagA(kHasTransformRelated) ||
      HasFlagA(kHasReflection)) {
    return 1;
  }
  // Columns: a column count or width given (bit 0 width auto, bit 1 count auto).
  if (style() != nullptr && (style()->extra().columns->flags & 3u) != 3u) return 1;
  return ClipsOverflow() ? 2 : 0;
}

void BlockContainerBox::RebuildOverflow() {
  ClearScrollableOverflow();
  // The content reaches as far as its boxes and lines, and the padding lies beyond that.
  const SubpixelLength padding_right = PaddingRight();
  const SubpixelLength padding_bottom = PaddingBottom();
  auto add_content = [&](const SubpixelRect& rect, SubpixelLength margin_after) {
    AddScrollableOverflow(
        FromEdges(rect.x(), rect.y(), rect.MaxX() + padding_right,
                  rect.MaxY() + std::max(SubpixelLength(), margin_after) + padding_bottom));
  };
  for (const LayoutNode* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (!child->IsBox() || child->IsOutOfFlowPositioned()) continue;
    const auto* box = static_cast<const BoxLayoutNode*>(child);
    SubpixelRect rect = box->ScrollableOverflowForParent();
    rect.location = rect.location + box->FrameRect().location;
    add_content(rect, box->geometry().margins.bottom);
  }
  if (const runtime_base::LineBoxSequence* lines =
          const_cast<BlockContainerBox*>(this)->line_boxes()) {
    for (const runtime_base::RootLineBox& line : lines->lines()) add_content(line.rect, {});
  }
  if (const TrackedBoxSet* boxes = OutOfFlowDescendants()) {
    for (const BoxLayoutNode* box : *boxes) {
      if (!box->IsDescendantOf(this)) continue;
      SubpixelRect rect = box->ScrollableOverflowForParent();
      for (const LayoutNode* n = box; n != nullptr && n != this; n = n->Parent()) {
        if (n->IsBox()) {
          rect.location =
              rect.location + static_cast<const BoxLayoutNode*>(n)->FrameRect().location;
        }
      }
      add_content(rect, {});
    }
  }
}

}  // namespace engine
