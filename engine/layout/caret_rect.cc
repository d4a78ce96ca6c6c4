// Where the caret is drawn in a box: a thin rectangle at the box's start or end edge (the right
// one first for a right-to-left box), as tall as the line the box sits on and at least as tall
// as its font; an empty block shows it where its first line would start. Rectangles are in the
// box's own space (its border box's top-left at 0, 0).

#include <algorithm>

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "runtime_base/layout/layout_lengths.h"
#include "runtime_base/layout/line_box_sequence.h"
#include "runtime_base/layout/text_style.h"

namespace engine {
namespace {

using runtime_base::SubpixelPair;

// The caret's width: one pixel.
// Note: the page client may one day ask for a wider caret; nothing does today.
SubpixelLength ClientCaretWidth() { return SubpixelLength::FromInt(1); }

// The height of `box`'s font (ascent and descent), 0 without one.
SubpixelLength FontHeightOf(const BoxLayoutNode& box) {
  if (box.style() == nullptr) return SubpixelLength();
  std::shared_ptr<const runtime_base::Font> font = runtime_base::FontForStyle(*box.style());
  if (font == nullptr) return SubpixelLength();
  return SubpixelLength::FromInt(std::min(font->metrics().Height(), SubpixelLength::kMaxPixels));
}

// Whether `node` holds no positions of its own inside: a replaced element or one whose box
// takes no children (an image, a control), whose caret sits at its edges.
// Note: editing's own test (IsAtomicForEditing) differs for an empty inline-block outside
// editable content, which it does not count as atomic; the caret keeps to the box here.
bool IsAtomicNode(const BoxLayoutNode& box) {
  return box.HasFlagA(BoxLayoutNode::kAtomicInlineLevel) && box.FirstChild() == nullptr;
}

// Whether `box`'s node is a table element laid out as a table.
bool DisplaysInsideTable(const BoxLayoutNode& box) {
  const Node* node = box.GetNode();
  return node != nullptr && node->IsElementNode() &&
         static_cast<const Element*>(node)->HasHtmlTagName(InternedString("table"));
}

SubpixelRect Transposed(const SubpixelRect& rect) {
  return {{rect.y(), rect.x()}, {rect.height(), rect.width()}};
}

// The caret of an empty block: at the start of the line it would lay out first, inside its border
// and padding and moved by `indent` (the right edge from right to left), kept inside the block,
// as tall as that line. In logical coordinates (block width along x).
SubpixelRect EmptyElementCaretRect(const BlockContainerBox& block, SubpixelLength indent) {
  const SubpixelLength width = block.LogicalWidth();
  const SubpixelLength start = block.BorderAndPaddingLogicalLeft();
  SubpixelLength x = start + indent;
  if (!block.IsLeftToRight()) {
    x = width - (block.BorderAndPaddingLogicalWidth() - start) - indent - ClientCaretWidth();
  }
  x = std::max(std::min(x, width - ClientCaretWidth()), SubpixelLength());
  const SubpixelLength height = block.LineHeightForLine(
      true, block.IsHorizontal() ? BoxLayoutNode::kHorizontalLines : BoxLayoutNode::kVerticalLines,
      BoxLayoutNode::kPositionOfInteriorLineBoxes);
  return {{x, block.BorderBefore() + block.PaddingBefore()}, {ClientCaretWidth(), height}};
}

}  // namespace

SubpixelRect BoxLayoutNode::CaretRectInBox(const runtime_base::RootLineBox* line,
                                           int32_t caret_offset,
                                           SubpixelLength* extra_width) const {
  const SubpixelRect frame = FrameRect();
  SubpixelRect rect{frame.location, {ClientCaretWidth(), frame.height()}};
  // Before the content sits at the start edge, after it at the end edge.
  if ((caret_offset == 0) != IsLeftToRight()) {
    rect.location.first = rect.x() + frame.width() - ClientCaretWidth();
  }
  if (line != nullptr) {
    rect.location.second = line->line_top();
    rect.size.second = line->line_bottom() - line->line_top();
  }
  const SubpixelLength font_height = FontHeightOf(*this);
  if (rect.height() < font_height ||
      (!HasFlagA(kAtomicInlineLevel) && !IsOfKind(kLayoutKindTable))) {
    rect.size.second = font_height;
  }
  if (extra_width != nullptr) *extra_width = frame.MaxX() - rect.MaxX();
  rect.location = rect.location - frame.location;
  // A box whose node has positions inside it shows the caret inside its border and padding.
  if (!IsAnonymous() && GetNode() != nullptr && !IsAtomicNode(*this) &&
      !DisplaysInsideTable(*this)) {
    rect.location =
        rect.location + SubpixelPair{BorderLeft() + PaddingLeft(), PaddingTop() + BorderTop()};
  }
  return IsHorizontal() ? rect : Transposed(rect);
}

SubpixelRect BlockContainerBox::CaretRectInBox(const runtime_base::RootLineBox* line,
                                               int32_t caret_offset,
                                               SubpixelLength* extra_width) const {
  const LayoutNode* first = FirstChild();
  const bool empty = first == nullptr ||
                     (first->GetNode() != nullptr && first->GetNode()->PseudoElementKind() != 0);
  const bool inline_block = IsInlineLevel() && HasFlagA(kAtomicInlineLevel);
  const bool sized =
      FrameRect().width() != SubpixelLength() && FrameRect().height() != SubpixelLength();
  if (!empty ||
      (inline_block && sized && !IsAnonymous() && GetNode() != nullptr && IsAtomicNode(*this))) {
    return BoxLayoutNode::CaretRectInBox(line, caret_offset, extra_width);
  }
  // The empty line's start: inside the border and padding, moved by the text indent (a
  // percentage of the containing block's content width), at the right edge from right to left.
  SubpixelLength indent;
  if (style() != nullptr) {
    const Length& text_indent = style()->inherited_extra().text_indent;
    const BlockContainerBox* cb = ContainingBlock();
    const SubpixelLength base = cb != nullptr ? cb->ContentLogicalWidth() : SubpixelLength();
    if (!text_indent.IsAuto()) indent = runtime_base::LengthMinimumValue(text_indent, base);
  }
  const SubpixelRect rect = EmptyElementCaretRect(*this, indent);
  if (extra_width != nullptr) *extra_width = LogicalWidth() - rect.MaxX();
  return IsHorizontal() ? rect : Transposed(rect);
}

}  // namespace engine
