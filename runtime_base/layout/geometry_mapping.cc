// Mapping a layout node's space to the document, and the text rectangles of a span of a text
// node's characters read from the text boxes of its lines.

#include "runtime_base/layout/geometry_mapping.h"

#include <algorithm>

#include "runtime_base/layout/box_effects.h"
#include "runtime_base/layout/layout_node_base.h"

namespace runtime_base {

LayoutQuad LayoutQuad::FromRect(const SubpixelRect& rect) {
  const float x = rect.x().ToFloat();
  const float y = rect.y().ToFloat();
  const float max_x = rect.MaxX().ToFloat();
  const float max_y = rect.MaxY().ToFloat();
  return LayoutQuad{{x, y}, {max_x, y}, {max_x, max_y}, {x, max_y}};
}

gfx2d::FloatRect LayoutQuad::BoundingBox() const {
  const float left = std::min({p1.x, p2.x, p3.x, p4.x});
  const float top = std::min({p1.y, p2.y, p3.y, p4.y});
  const float right = std::max({p1.x, p2.x, p3.x, p4.x});
  const float bottom = std::max({p1.y, p2.y, p3.y, p4.y});
  return gfx2d::FloatRect{left, top, right - left, bottom - top};
}

namespace {

// The position of a style (word 2 bits 0-2: static, relative, absolute, fixed, sticky).
constexpr uint32_t kAbsolutePosition = 2;
constexpr uint32_t kFixedPosition = 3;

uint32_t PositionOf(const LayoutNodeBase& node) {
  return node.style() != nullptr ? node.style()->Bits(2, 0, 3) : 0;
}

// Whether `node` is a box of its own: not an inline box whose parts sit on its block's lines.
bool IsBlockOrAtomic(const LayoutNodeBase& node) {
  return node.IsBox() &&
         (!node.IsInlineLevel() || node.HasFlagA(LayoutNodeBase::kAtomicInlineLevel));
}

}  // namespace

SubpixelRect FlipForVerticalRl(const LayoutNodeBase& box, const SubpixelRect& rect) {
  const LayoutBoxGeometry* geometry = box.box_geometry();
  if (geometry == nullptr || box.style() == nullptr ||
      box.style()->GetWritingMode() != kVerticalRightToLeftWritingMode) {
    return rect;
  }
  SubpixelRect flipped = rect;
  flipped.location.first = geometry->frame_rect.size.first - rect.location.first - rect.size.first;
  return flipped;
}

const LayoutNodeBase* PlacingBoxOf(const LayoutNodeBase& node) {
  for (const LayoutNodeBase* above = node.parent(); above != nullptr; above = above->parent()) {
    if (above->box_geometry() != nullptr) return above;
  }
  return nullptr;
}

SubpixelPoint PhysicalFrameLocation(const LayoutNodeBase& node) {
  const LayoutBoxGeometry* geometry = node.box_geometry();
  if (geometry == nullptr) return {};
  // A box on a line is placed by the line in the block's space across its lines; in a block of
  // vertical-rl lines that space runs from the right, as the turned lines show it, so the box is
  // mirrored with them as the block's other children are.
  const LayoutNodeBase* placing = PlacingBoxOf(node);
  if (placing == nullptr) return geometry->frame_rect.location;
  if (node.IsInlineLevel() && !node.IsFloating() && PositionOf(node) != kAbsolutePosition &&
      PositionOf(node) != kFixedPosition && placing->style() != nullptr &&
      placing->style()->GetWritingMode() == kVerticalLeftToRightWritingMode &&
      placing->line_boxes() != nullptr) {
    // Vertical-lr lines stand from the left but each is still turned clockwise, its first side
    // (where the text's tops face) to the right: a box on one is mirrored within its line.
    // The line is the one the box starts on; a box moved off its line by a relative offset
    // belongs to the nearest one.
    const SubpixelRect& rect = geometry->frame_rect;
    const RootLineBox* nearest = nullptr;
    SubpixelLength nearest_distance;
    for (const RootLineBox& line : placing->line_boxes()->lines()) {
      const SubpixelLength top = line.line_top();
      const SubpixelLength bottom = top + line.logical_height();
      const SubpixelLength distance =
          rect.x() < top ? top - rect.x()
                         : (rect.x() >= bottom ? rect.x() - bottom : SubpixelLength());
      if (nearest == nullptr || distance < nearest_distance) {
        nearest = &line;
        nearest_distance = distance;
      }
      if (distance == SubpixelLength()) break;
    }
    if (nearest != nullptr) {
      const SubpixelLength top = nearest->line_top();
      return SubpixelPoint{top + top + nearest->logical_height() - rect.x() - rect.width(),
                           rect.y()};
    }
  }
  return FlipForVerticalRl(*placing, geometry->frame_rect).location;
}

bool HasVerticalLines(const LayoutNodeBase& block) {
  return block.box_geometry() != nullptr && block.style() != nullptr &&
         !block.style()->IsHorizontalWritingMode();
}

SubpixelRect LineRectToPhysical(const LayoutNodeBase& block, SubpixelLength line_top,
                                SubpixelLength line_height, const SubpixelRect& rect) {
  if (!HasVerticalLines(block)) return rect;
  const SubpixelLength width = block.box_geometry()->frame_rect.size.first;
  // Turned clockwise about the block: the line's top to the right, its start at the top.
  SubpixelRect turned{{width - rect.MaxY(), rect.x()}, {rect.height(), rect.width()}};
  if (block.style()->GetWritingMode() == kVerticalLeftToRightWritingMode) {
    // The line moves, unturned again, to stand as far from the left as it stood from the right.
    turned.location.first = turned.location.first + line_top + line_top + line_height - width;
  }
  return turned;
}

SubpixelPoint PhysicalPointToLines(const LayoutNodeBase& block, SubpixelPoint point) {
  if (!HasVerticalLines(block)) return point;
  // Lines stand across the block from its left (vertical-lr) or its right (vertical-rl); a line
  // is found by that distance, and along it the place is read down the page.
  return SubpixelPoint{point.y(), FlipPointForVerticalRl(block, point).x()};
}

SubpixelPoint FlipPointForVerticalRl(const LayoutNodeBase& block, SubpixelPoint point) {
  const LayoutBoxGeometry* geometry = block.box_geometry();
  if (geometry == nullptr || block.style() == nullptr ||
      block.style()->GetWritingMode() != kVerticalRightToLeftWritingMode) {
    return point;
  }
  return SubpixelPoint{geometry->frame_rect.size.first - point.x(), point.y()};
}

GeometryMappingState GeometryMappingState::ToDocument(const LayoutNodeBase& node) {
  GeometryMappingState state;
  // The outermost box that the out-of-flow boxes met so far are laid out against: the boxes
  // below it on the way up place them but do not scroll them.
  const LayoutNodeBase* unscrolled_below = nullptr;
  // The block the out-of-flow box met first on the way up is placed against, until it is met.
  const LayoutNodeBase* escaped_to = nullptr;
  for (const LayoutNodeBase* n = &node; n != nullptr && n->parent() != nullptr; n = n->parent()) {
    if (n != &node) {
      if (n == unscrolled_below) unscrolled_below = nullptr;
      if (unscrolled_below == nullptr) {
        const SubpixelPoint back = SubpixelPoint{} - n->ContentsScrollOffset();
        if (state.columns_ != nullptr) {
          state.offset_.SaturatingAdd(back);
        } else {
          state.AddOffset(back);
        }
      }
    }
    // The nearest box that shows its content in columns (the node itself, for its own lines)
    // moves what it holds column by column: the offsets gathered so far place the space in that
    // box's.
    // An out-of-flow box placed against a block outside the columns is placed in that block's
    // space: the columns it passes through do not move it.
    if (n == escaped_to) escaped_to = nullptr;
    if (state.columns_ == nullptr && n->ShowsContentInColumns() &&
        (escaped_to == nullptr || !n->IsDescendantOf(escaped_to))) {
      state.columns_ = n;
    }
    if (state.columns_ == nullptr && escaped_to == nullptr) {
      if (const LayoutNodeBase* container = OutOfFlowContainerOf(*n)) escaped_to = container;
    }
    if (n->box_geometry() != nullptr) {
      if (state.columns_ != nullptr) {
        state.offset_.SaturatingAdd(PhysicalFrameLocation(*n));
      } else {
        state.AddOffset(PhysicalFrameLocation(*n));
      }
    }
    if (const LayoutNodeBase* container = OutOfFlowContainerOf(*n)) {
      if (unscrolled_below == nullptr || unscrolled_below->IsDescendantOf(container)) {
        unscrolled_below = container;
      }
    }
  }
  return state;
}

SubpixelPoint GeometryMappingState::ColumnShift(SubpixelPoint point) const {
  if (columns_ == nullptr) return {};
  return columns_->ColumnOffsetAt(point + to_columns_);
}

const LayoutNodeBase* OutOfFlowContainerOf(const LayoutNodeBase& node) {
  const uint32_t position = PositionOf(node);
  if (position != kAbsolutePosition && position != kFixedPosition) return nullptr;
  const LayoutNodeBase* above = node.parent();
  if (above == nullptr) return nullptr;
  for (; above->parent() != nullptr; above = above->parent()) {
    if (above->HasFlagA(LayoutNodeBase::kHasTransformRelated |
                        LayoutNodeBase::kCanContainFixedPosition)) {
      break;
    }
    if (position == kAbsolutePosition &&
        above->positioning() != LayoutNodeBase::kStaticPositioning) {
      break;
    }
  }
  // A positioned inline box answers through the block whose lines it sits on.
  while (!IsBlockOrAtomic(*above) && above->parent() != nullptr) above = above->parent();
  return above;
}

SubpixelPoint UnfollowedScrollOffset(const LayoutNodeBase& node) {
  SubpixelPoint offset;
  const LayoutNodeBase* container = OutOfFlowContainerOf(node);
  if (container == nullptr) return offset;
  for (const LayoutNodeBase* above = node.parent(); above != nullptr && above != container;
       above = above->parent()) {
    offset = offset + above->ContentsScrollOffset();
  }
  return offset;
}

void MapQuadThroughTransforms(const LayoutNodeBase& node, LayoutQuad* quad) {
  for (const LayoutNodeBase* n = &node; n != nullptr && n->parent() != nullptr; n = n->parent()) {
    const LayoutBoxGeometry* geometry = n->box_geometry();
    if (geometry == nullptr || n->style() == nullptr || !HasBoxTransform(*n->style())) continue;
    const SubpixelPoint origin = LocalToDocumentPoint(*n, {});
    const gfx2d::Rect border_box = gfx2d::Rect::MakeXYWH(
        origin.x().ToFloat(), origin.y().ToFloat(), geometry->frame_rect.size.first.ToFloat(),
        geometry->frame_rect.size.second.ToFloat());
    gfx2d::Matrix matrix;
    if (BoxTransformOf(*n, border_box, &matrix) != TransformUse::kApplies) continue;
    for (gfx2d::Point* p : {&quad->p1, &quad->p2, &quad->p3, &quad->p4}) *p = matrix.MapPoint(*p);
  }
}

SubpixelPoint LocalToDocumentPoint(const LayoutNodeBase& node, SubpixelPoint point) {
  return GeometryMappingState::ToDocument(node).MapPoint(point);
}

const LayoutNodeBase* LineBlockOf(const LayoutNodeBase& node) {
  for (const LayoutNodeBase* n = node.parent(); n != nullptr; n = n->parent()) {
    if (n->line_boxes() != nullptr) return n;
  }
  return nullptr;
}

namespace {

// The edge before character `offset` of `box` (an offset into the box), from the box's left
// edge: in a right-to-left box the characters run from its right edge.
SubpixelLength EdgeInBox(const TextBox& box, int32_t offset) {
  const int32_t last = static_cast<int32_t>(box.character_edges.size()) - 1;
  const SubpixelLength width = box.rect.width();
  if (last < 0) return offset <= 0 ? SubpixelLength() : width;
  const SubpixelLength advance = box.character_edges[std::clamp(offset, 0, last)];
  return (box.bidi_level & 1) != 0 ? width - advance : advance;
}

}  // namespace

void TextLayoutNodeRectsForRange(const LayoutNodeBase& text, int32_t start, int32_t end,
                                 std::vector<SubpixelRect>* rects) {
  const LayoutTextRecord* record = text.layout_text();
  if (record == nullptr) return;
  const LayoutNodeBase* block = LineBlockOf(text);
  if (block == nullptr) return;
  // Data offsets to offsets into the text the lines show.
  const CollapsedText& collapsed = record->collapsed();
  start = std::clamp(start, 0, collapsed.data_length());
  end = std::clamp(end, start, collapsed.data_length());
  const bool caret = start == end;
  const int32_t from = collapsed.TextOffsetFor(start);
  const int32_t to = caret ? from : collapsed.TextOffsetFor(end);
  // The lines scroll with the block's contents.
  GeometryMappingState mapping = GeometryMappingState::ToDocument(*block);
  mapping.AddOffset(SubpixelPoint{} - block->ContentsScrollOffset());
  const std::vector<RootLineBox>& lines = block->line_boxes()->lines();
  auto part_of = [&mapping, &lines, block](const TextBox& box, int32_t a, int32_t b) {
    const SubpixelLength edge_a = EdgeInBox(box, a - box.start);
    const SubpixelLength edge_b = EdgeInBox(box, b - box.start);
    const SubpixelLength left = std::min(edge_a, edge_b);
    const SubpixelLength right = std::max(edge_a, edge_b);
    SubpixelRect rect{{box.rect.x() + left, box.rect.y()}, {right - left, box.rect.height()}};
    if (HasVerticalLines(*block)) {
      // The line holding the box, for where its lines show.
      for (const RootLineBox& line : lines) {
        if (line.text_boxes.empty() || &box < line.text_boxes.data() ||
            &box >= line.text_boxes.data() + line.text_boxes.size()) {
          continue;
        }
        rect = LineRectToPhysical(*block, line.line_top(), line.logical_height(), rect);
        break;
      }
    }
    return mapping.MapRect(rect);
  };
  // A caret stands before the character at its offset; at the end of a box it stands there only
  // when no later box starts with that character.
  const TextBox* caret_at_end = nullptr;
  const TextBox* caret_in = nullptr;
  block->line_boxes()->ForEachTextBoxOf(&text, [&](const TextBox& box) {
    const int32_t box_end = box.start + box.length;
    if (caret) {
      if (caret_in == nullptr && from >= box.start && from < box_end) caret_in = &box;
      if (from == box_end && caret_in == nullptr) caret_at_end = &box;
      return;
    }
    const int32_t a = std::max(from, box.start);
    const int32_t b = std::min(to, box_end);
    if (a < b) rects->push_back(part_of(box, a, b));
  });
  if (caret_in != nullptr) caret_at_end = caret_in;
  if (caret_at_end != nullptr) rects->push_back(part_of(*caret_at_end, from, from));
}

void TextLayoutNodeQuadsForRange(const LayoutNodeBase& text, int32_t start, int32_t end,
                                 std::vector<LayoutQuad>* quads) {
  std::vector<SubpixelRect> rects;
  TextLayoutNodeRectsForRange(text, start, end, &rects);
  for (const SubpixelRect& rect : rects) quads->push_back(LayoutQuad::FromRect(rect));
}

}  // namespace runtime_base
