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
// Text that does not fit overflows its line: a word wider than the line sits alone on it, and an
// over-wide line never fails. Main thread.

#ifndef RUNTIME_BASE_LAYOUT_INLINE_CHILDREN_LAYOUT_H_
#define RUNTIME_BASE_LAYOUT_INLINE_CHILDREN_LAYOUT_H_

#include <stdint.h>

#include "runtime_base/layout/layout_node_base.h"
#include "runtime_base/layout/line_boxes.h"
#include "runtime_base/layout/subpixel_length.h"

namespace runtime_base {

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
