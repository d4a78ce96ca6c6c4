// Mapping a layout node's space to the document, and the text rectangles of a span of a text
// node's characters read from the text boxes of its lines.

#include "runtime_base/layout/geometry_mapping.h"

#include <algorithm>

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

GeometryMappingState GeometryMappingState::ToDocument(const LayoutNodeBase& node) {
  GeometryMappingState state;
  for (const LayoutNodeBase* n = &node; n != nullptr && n->parent() != nullptr; n = n->parent()) {
    if (n != &node) state.AddOffset(SubpixelPoint{} - n->ContentsScrollOffset());
    if (const LayoutBoxGeometry* geometry = n->box_geometry()) {
      state.AddOffset(geometry->frame_rect.location);
    }
  }
  return state;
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
  auto part_of = [&mapping](const TextBox& box, int32_t a, int32_t b) {
    const SubpixelLength edge_a = EdgeInBox(box, a - box.start);
    const SubpixelLength edge_b = EdgeInBox(box, b - box.start);
    const SubpixelLength left = std::min(edge_a, edge_b);
    const SubpixelLength right = std::max(edge_a, edge_b);
    return mapping.MapRect(
        SubpixelRect{{box.rect.x() + left, box.rect.y()}, {right - left, box.rect.height()}});
  };
  // A caret stands before the character at its offset; at the end of a box it stands there only
  // when no later box starts with that character.
  const TextBox* caret_at_end = nullptr;
  for (const RootLineBox& line : block->line_boxes()->lines()) {
    for (const TextBox& box : line.text_boxes) {
      if (box.node != &text) continue;
      const int32_t box_end = box.start + box.length;
      if (caret) {
        if (from >= box.start && from < box_end) {
          rects->push_back(part_of(box, from, from));
          return;
        }
        if (from == box_end) caret_at_end = &box;
        continue;
      }
      const int32_t a = std::max(from, box.start);
      const int32_t b = std::min(to, box_end);
      if (a < b) rects->push_back(part_of(box, a, b));
    }
  }
  if (caret_at_end != nullptr) rects->push_back(part_of(*caret_at_end, from, from));
}

void TextLayoutNodeQuadsForRange(const LayoutNodeBase& text, int32_t start, int32_t end,
                                 std::vector<LayoutQuad>* quads) {
  std::vector<SubpixelRect> rects;
  TextLayoutNodeRectsForRange(text, start, end, &rects);
  for (const SubpixelRect& rect : rects) quads->push_back(LayoutQuad::FromRect(rect));
}

}  // namespace runtime_base
