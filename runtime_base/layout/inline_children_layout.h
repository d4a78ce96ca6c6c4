// InlineChildrenLayout: lays out the inline content of a block as lines. The block's children
// (text layout nodes, and inline boxes holding more of them) are collapsed, cut into runs, shaped
// once per run and broken into lines that fill the available width greedily; the lines stack from
// the block's content top and the block keeps them (LayoutNodeBase::line_boxes()).
//
//   runtime_base::InlineLayoutInput input;
//   input.line_width_available = content_width;               // LineWidthAvailable
//   input.content_top = border_top + padding_top;
//   input.content_start = border_left + padding_left;
//   runtime_base::InlineLayoutResult lines = runtime_base::InlineChildrenLayout(*block, input);
//   SetLogicalHeight(input.content_top + lines.height + padding_bottom + border_bottom);
//
// An atomic inline-level box sits on its line like one character as wide as its margin box, its
// baseline on the line's baseline, and may wrap before and after it like an image. Text that
// does not fit overflows its line: a word wider than the line sits alone on it, and an
// over-wide line never fails. Main thread.

#ifndef RUNTIME_BASE_LAYOUT_INLINE_CHILDREN_LAYOUT_H_
#define RUNTIME_BASE_LAYOUT_INLINE_CHILDREN_LAYOUT_H_

#include <stdint.h>

#include "runtime_base/layout/layout_node_base.h"
#include "runtime_base/layout/line_boxes.h"
#include "runtime_base/layout/subpixel_length.h"

namespace runtime_base {

// What line layout asks of a block's owner for each atomic inline-level box on its lines (an
// inline-block, a replaced box): to lay it out, and to place it once its line is known.
class AtomicInlineLayout {
 public:
  // The box's margin box, and its baseline measured down from the margin box's top.
  struct Metrics {
    SubpixelLength width;
    SubpixelLength height;
    SubpixelLength baseline;
  };
  virtual Metrics LayOut(LayoutNodeBase& box) = 0;
  // Puts the top-left of the box's margin box at `location` in the block's space.
  virtual void Place(LayoutNodeBase& box, SubpixelPair location) = 0;

 protected:
  ~AtomicInlineLayout() = default;
};

// What a block passes to the line layout of its inline children.
struct InlineLayoutInput {
  // The width lines may fill (the block's content width).
  SubpixelLength line_width_available;
  // Where the first line's top sits in the block's space (its border and padding before).
  SubpixelLength content_top;
  // Where lines start in the block's space (its border and padding at the start side).
  SubpixelLength content_start;
  // How far the first line is indented from the start side (text-indent; negative outdents):
  // it starts that much later and has that much less width.
  SubpixelLength first_line_indent;
  // Lays out and places the atomic inline-level boxes; without it they take no room.
  AtomicInlineLayout* atomic_inlines = nullptr;
};

struct InlineLayoutResult {
  // The height of the lines together: the block's content height from its inline content.
  SubpixelLength height;
  int32_t line_count = 0;
};

// Lays out `block`'s inline children (its ChildrenInline() is set) and stores the lines in the
// block's line box sequence when it has one.
InlineLayoutResult InlineChildrenLayout(LayoutNodeBase& block, const InlineLayoutInput& input);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_INLINE_CHILDREN_LAYOUT_H_
