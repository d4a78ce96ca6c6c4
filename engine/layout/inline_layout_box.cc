#include "engine/layout/inline_layout_box.h"

namespace engine {
namespace {

// Whether `node` is `ancestor` or lies inside it.
bool IsInclusiveDescendantOf(const runtime_base::LayoutNodeBase* node, const LayoutNode* ancestor) {
  for (const auto* n = static_cast<const LayoutNode*>(node); n != nullptr; n = n->Parent()) {
    if (n == ancestor) return true;
  }
  return false;
}

}  // namespace

const runtime_base::RootLineBox* InlineLayoutBox::FirstLineBoxIncludingCulled() const {
  // An inline keeps no lines of its own: they are all held by the block whose lines it sits on,
  // and the search there finds a box that made parts and one that made none alike.
  return InlineLayoutNodeFirstLineBox(*this);
}

const runtime_base::RootLineBox* InlineLayoutNodeFirstLineBox(const InlineLayoutBox& box) {
  const LayoutNode* block = box.Parent();
  while (block != nullptr && block->IsInlineBox()) block = block->Parent();
  if (block == nullptr) return nullptr;
  const runtime_base::LineBoxSequence* lines = block->line_boxes();
  if (lines == nullptr) return nullptr;
  // A line shows the box by a part of it (its edges, its background) or, for a box that made no
  // part there, by the text of its descendants.
  for (const runtime_base::RootLineBox& line : lines->lines()) {
    for (const runtime_base::InlineBoxFragment& part : line.inline_boxes) {
      if (part.node == &box) return &line;
    }
    for (const runtime_base::TextBox& text : line.text_boxes) {
      if (IsInclusiveDescendantOf(text.node, &box)) return &line;
    }
  }
  return nullptr;
}

namespace {

// The drawn width of `side` of `part`'s style, when the part holds the box's edge on its logical
// left (`left`) or right side.
runtime_base::SubpixelLength PartBorder(const runtime_base::InlineBoxFragment& part,
                                        bool first_line, bool left) {
  if (part.node == nullptr) return {};
  const runtime_base::ComputedStyle* style =
      first_line ? part.node->FirstLineStyle() : part.node->style();
  if (style == nullptr) return {};
  const bool ltr = !style->IsRightToLeft();
  const bool holds_edge = left == ltr ? part.first : part.last;
  if (!holds_edge) return {};
  const bool horizontal = style->IsHorizontalWritingMode();
  const int side = horizontal ? (left ? runtime_base::kLeftSide : runtime_base::kRightSide)
                              : (left ? runtime_base::kTopSide : runtime_base::kBottomSide);
  return runtime_base::SubpixelLength::FromFloat(style->box().edges.edges[side].UsedWidth());
}

}  // namespace

runtime_base::SubpixelLength BorderLogicalLeft(const runtime_base::InlineBoxFragment& part,
                                               bool first_line) {
  return PartBorder(part, first_line, true);
}

runtime_base::SubpixelLength BorderLogicalRight(const runtime_base::InlineBoxFragment& part,
                                                bool first_line) {
  return PartBorder(part, first_line, false);
}

}  // namespace engine
