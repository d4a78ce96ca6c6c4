// The scroll state of boxes that clip their overflow: the extent of their contents (from their
// scrollable overflow) and the offset they are scrolled to, kept in the box's rare data once it
// scrolls.

#include <algorithm>

#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_geometry.h"

namespace engine {
namespace {

using runtime_base::SubpixelPoint;

// overflow-x and overflow-y: visible 0, hidden 1, scroll 2, auto 3, overlay 4, paged-x 5,
// paged-y 6.
uint32_t OverflowX(const BoxLayoutNode& box) {
  return box.style() != nullptr ? box.style()->Bits(1, 25, 3) : 0;
}
uint32_t OverflowY(const BoxLayoutNode& box) {
  return box.style() != nullptr ? box.style()->Bits(1, 28, 3) : 0;
}

}  // namespace

bool BoxLayoutNode::VerticalScrollbarOnLeft() const {
  return style() != nullptr && style()->IsHorizontalWritingMode() && style()->IsRightToLeft();
}

bool BoxLayoutNode::ScrollsHorizontally() const {
  const uint32_t overflow = OverflowX(*this);
  return ClipsOverflow() && overflow >= 2 && overflow <= 4;
}

bool BoxLayoutNode::ScrollsVertically() const {
  const uint32_t overflow = OverflowY(*this);
  return ClipsOverflow() && ((overflow >= 2 && overflow <= 4) || overflow == 6);
}

SubpixelLength BoxLayoutNode::ScrollWidth() const {
  const runtime_base::SubpixelRect overflow = ScrollableOverflowRect();
  if (ClipsOverflow()) return overflow.width();
  if (!IsLeftToRight()) {
    return ClientWidth() - std::min(SubpixelLength(), overflow.x() - BorderLeft());
  }
  return std::max(ClientWidth(), overflow.MaxX() - BorderLeft());
}

SubpixelLength BoxLayoutNode::ScrollHeight() const {
  const runtime_base::SubpixelRect overflow = ScrollableOverflowRect();
  if (ClipsOverflow()) return overflow.height();
  return std::max(ClientHeight(), overflow.MaxY() - BorderTop());
}

SubpixelPoint BoxLayoutNode::ScrollOffset() const {
  return rare_data() != nullptr ? rare_data()->scroll_offset : SubpixelPoint();
}

void BoxLayoutNode::ScrollTo(SubpixelPoint offset) {
  if (!HasScrollableArea()) return;
  SubpixelLength max_x = std::max(SubpixelLength(), ScrollWidth() - ClientWidth());
  SubpixelLength max_y = std::max(SubpixelLength(), ScrollHeight() - ClientHeight());
  SubpixelPoint clamped{std::clamp(offset.x(), SubpixelLength(), max_x),
                        std::clamp(offset.y(), SubpixelLength(), max_y)};
  if (clamped == ScrollOffset()) return;
  EnsureRareData().scroll_offset = clamped;
  MarkMayNeedPaintInvalidation();
}

void BoxLayoutNode::UpdateScrollableAreaAfterLayout() {
  if (!HasScrollableArea() || rare_data() == nullptr) return;
  // Content that shrank leaves less to scroll: the offset is clamped to the new range.
  ScrollTo(ScrollOffset());
}

}  // namespace engine
