// The scroll state of boxes that clip their overflow: the extent of their contents and the
// offset they are scrolled to, kept in the box's rare data once it scrolls.

#include <algorithm>

#include "engine/layout/box_layout_node.h"

namespace engine {
namespace {

using runtime_base::SubpixelPoint;

// The far corner of the box's contents in the box's own space: its children's boxes (with the
// margins after them) and its lines.
SubpixelPoint ContentsFarCorner(const BoxLayoutNode& box) {
  SubpixelPoint corner;
  for (const LayoutNode* child = box.FirstChild(); child != nullptr; child = child->NextSibling()) {
    if (!child->IsBox()) continue;
    const auto* child_box = static_cast<const BoxLayoutNode*>(child);
    const runtime_base::LayoutBoxGeometry& geometry = child_box->geometry();
    // Note: an over-constrained width puts a negative end margin on the child, so the inline
    // direction counts the border box alone; the block direction counts the margin after it.
    corner.first = std::max(corner.first, geometry.frame_rect.MaxX());
    corner.second =
        std::max(corner.second,
                 geometry.frame_rect.MaxY() + std::max(SubpixelLength(), geometry.margins.bottom));
  }
  if (const runtime_base::LineBoxSequence* lines = const_cast<BoxLayoutNode&>(box).line_boxes()) {
    for (const runtime_base::RootLineBox& line : lines->lines()) {
      corner.first = std::max(corner.first, line.rect.MaxX());
      corner.second = std::max(corner.second, line.rect.MaxY());
    }
  }
  return corner;
}

}  // namespace

SubpixelLength BoxLayoutNode::ScrollWidth() const {
  SubpixelLength contents = ContentsFarCorner(*this).x() + PaddingRight() - ClientLeft();
  return std::max(ClientWidth(), contents);
}

SubpixelLength BoxLayoutNode::ScrollHeight() const {
  SubpixelLength contents = ContentsFarCorner(*this).y() + PaddingBottom() - ClientTop();
  return std::max(ClientHeight(), contents);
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
