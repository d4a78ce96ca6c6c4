// InlineLayoutBox: the layout node of an element whose display is inline: it holds its inline
// children and lays them out within its container's lines. A block child inside an inline is
// held as it comes; the line layout gives it a line of its own between the inline's content
// before and after it, so the inline's parts stop above it and go on below it.
//
//   auto* span = new engine::InlineLayoutBox(element);
//
// LineBreakLayoutBox stands for a line-break element: line layout ends its line there. Main
// thread.

#ifndef ENGINE_LAYOUT_INLINE_LAYOUT_BOX_H_
#define ENGINE_LAYOUT_INLINE_LAYOUT_BOX_H_

#include "engine/layout/layout_node.h"
#include "runtime_base/layout/line_box_sequence.h"

namespace engine {

class InlineLayoutBox final : public LayoutNode {
 public:
  explicit InlineLayoutBox(Node* node) : LayoutNode(node) { SetFlagA(kInlineLevel); }

  const char* Name() const override { return "InlineLayoutBox"; }
  bool IsInlineBox() const override { return true; }
  bool CanHaveChildren() const override { return true; }
  // Its relative offset against the block whose lines it sits on.
  runtime_base::SubpixelPoint InlineRelativeOffset() const override;
  // The first line of the block whose lines it sits on that shows any of it: a part of the box
  // itself or text inside it; null when no line does (not laid out, or nothing of it shown).
  const runtime_base::RootLineBox* FirstLineBoxIncludingCulled() const;
};

// The first line of the block `box` sits on that shows any of it: by a part of the box (its
// edges, its background) or, for a box that made no part there, by text inside it.
const runtime_base::RootLineBox* InlineLayoutNodeFirstLineBox(const InlineLayoutBox& box);

// The drawn width of the border on the logical left (right) side of one part of an inline box on a
// line: 0 unless the part holds the box's edge on that side (its start edge on the left from left
// to right, its end edge there from right to left); the left (right) border when the box's lines
// are horizontal, the top (bottom) one when vertical. `first_line`: the part lies on the block's
// first formatted line, whose style (FirstLineStyle) it then takes.
runtime_base::SubpixelLength BorderLogicalLeft(const runtime_base::InlineBoxFragment& part,
                                               bool first_line);
runtime_base::SubpixelLength BorderLogicalRight(const runtime_base::InlineBoxFragment& part,
                                                bool first_line);

// The layout node of a line-break element: an empty inline that ends its line.
class LineBreakLayoutBox final : public LayoutNode {
 public:
  explicit LineBreakLayoutBox(Node* node) : LayoutNode(node) { SetFlagA(kInlineLevel); }

  const char* Name() const override { return "LineBreakLayoutBox"; }
  bool IsInlineBox() const override { return true; }
  bool CanHaveChildren() const override { return false; }
  bool IsLineBreak() const override { return true; }
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_INLINE_LAYOUT_BOX_H_
