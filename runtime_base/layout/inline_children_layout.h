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
// baseline on the line's baseline, and may wrap before and after it like an image. An inline
// box's start edge (its margin, border and padding on the side its direction starts from) takes
// room on the line where the box starts and its end edge where it ends, so what follows moves
// along and breaking counts them (a negative margin takes room back; spaces that hang at the end
// of a line take none, but an end edge after them does); a box broken across lines has its start
// edge on its first line and its end edge on its last. Each line keeps a part of the box for each
// visually contiguous stretch of what it shows there (RootLineBox::inline_boxes): bidi reordering
// may split a box's text around other text. A box whose start or end edge is not zero makes its
// line even without text (an empty padded span; one after the last forced break), and every box
// with a part on a line makes the line tall enough for its own font and line height. Text that
// does not fit overflows its line: a word wider than the line sits alone on it, and an over-wide
// line never fails. Floats and out-of-flow boxes among the content are handed to the block's
// owner where the lines meet them (InlineOutOfFlowLayout). Main thread.

#ifndef RUNTIME_BASE_LAYOUT_INLINE_CHILDREN_LAYOUT_H_
#define RUNTIME_BASE_LAYOUT_INLINE_CHILDREN_LAYOUT_H_

#include <stdint.h>

#include "runtime_base/layout/layout_node_base.h"
#include "runtime_base/layout/line_box_sequence.h"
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
  // Lays out a block-level box met inside an inline box, as wide as the block's lines allow:
  // its margin box, with the baseline at its bottom. By default as LayOut does.
  virtual Metrics LayOutBlock(LayoutNodeBase& box) { return LayOut(box); }
  // Puts the top-left of the box's margin box at `location` in the block's space.
  virtual void Place(LayoutNodeBase& box, SubpixelPair location) = 0;
  // The narrowest and widest margin-box widths the box may take on a line, for measuring the
  // block's intrinsic widths; by default the width it is laid out at, for both.
  virtual SubpixelPair IntrinsicWidths(LayoutNodeBase& box) {
    const SubpixelLength width = LayOut(box).width;
    return {width, width};
  }

 protected:
  ~AtomicInlineLayout() = default;
};

// What moves lines to the next page while the block is laid out into pages: for line
// `line_index` (from 1) whose top would sit at `top`, `height` tall, how far down it goes
// (0: it stays).
class LinePagination {
 public:
  virtual SubpixelLength StrutBeforeLine(int32_t line_index, SubpixelLength top,
                                         SubpixelLength height) = 0;

 protected:
  ~LinePagination() = default;
};

// What narrows the lines of a block beside its floats: for a line whose top sits at `top` (in
// the block's space) and that is `height` tall with what it holds (its strut at least), where it
// may start and how wide it may be.
class LineOffsets {
 public:
  struct Room {
    SubpixelLength start;
    SubpixelLength width;
  };
  virtual Room RoomAt(SubpixelLength top, SubpixelLength height) const = 0;
  // The next top below `top` where the room may widen (a float ends there); `top` when it
  // never does.
  virtual SubpixelLength NextWiderRoomBelow(SubpixelLength top) const { return top; }

 protected:
  ~LineOffsets() = default;
};

// What line layout asks of a block's owner for the floats and out-of-flow boxes among its
// inline content. Each is met at its place in the text: a float goes at the top of the line it
// is met on when it fits beside what that line already holds (or the line holds nothing yet)
// and no float before it on that line waits for the line after, else at the top of the line
// after; the lines narrow around it through LineOffsets, which must see it from then on. An
// out-of-flow box learns where it would have sat on its line.
class InlineOutOfFlowLayout {
 public:
  // Lays out the float and returns the width of its margin box.
  virtual SubpixelLength LayOutFloat(LayoutNodeBase& box) = 0;
  // Places the float with its margin box's top at `top` or, when it does not fit beside the
  // floats already there, below it.
  virtual void PlaceFloat(LayoutNodeBase& box, SubpixelLength top) = 0;
  // Where the out-of-flow box would have sat: the point on its line where it is met (the
  // inline start of a box of no width there) and the line's top, in the block's space.
  virtual void SetStaticPosition(LayoutNodeBase& box, SubpixelPair position) = 0;

 protected:
  ~InlineOutOfFlowLayout() = default;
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
  // The indent also applies to each line after a forced break (text-indent's each-line).
  bool indent_each_line = false;
  // The indent applies to every line it would not otherwise (text-indent's hanging).
  bool indent_hanging = false;
  // Lays out and places the atomic inline-level boxes; without it they take no room.
  AtomicInlineLayout* atomic_inlines = nullptr;
  // Narrows each line beside floats; without it every line gets `content_start` and
  // `line_width_available`.
  const LineOffsets* line_offsets = nullptr;
  // Moves lines past page boundaries; without it lines stack without gaps.
  LinePagination* pagination = nullptr;
  // Places the floats and out-of-flow boxes met among the inline content; without it they are
  // passed over.
  InlineOutOfFlowLayout* out_of_flow = nullptr;
  // The first line takes its nodes' first-line styles (LayoutNodeBase::FirstLineStyle) for its
  // fonts, line heights, spacing and text transforms: it is fitted, measured and shaped with
  // them, and the lines after it with the nodes' own styles. Atomic boxes and floats are laid
  // out once either way.
  bool first_line_style = false;
  // The block's short runs stay kept with their texts after the layout (a copy of each), so that
  // laying the block out again at another width shapes nothing that has not changed: for
  // blocks that are laid out again at new widths (a resized view, table cells, whose columns
  // share the table's width out again whenever one cell's content changes).
  bool keep_shaped_runs = false;
};

struct InlineLayoutResult {
  // The height of the lines together: the block's content height from its inline content.
  SubpixelLength height;
  int32_t line_count = 0;
};

// Lays out `block`'s inline children (its ChildrenInline() is set) and stores the lines in the
// block's line box sequence when it has one.
InlineLayoutResult InlineChildrenLayout(LayoutNodeBase& block, const InlineLayoutInput& input);

// The intrinsic widths of `block`'s inline content: the widest piece that cannot be broken
// (min-content) and the widest line with only its forced breaks (max-content). Atomic boxes
// count their IntrinsicWidths; nothing is stored on the block. With `first_line_style`, the text
// up to the first forced break is measured with its nodes' first-line styles.
struct InlineIntrinsicWidths {
  SubpixelLength min;
  SubpixelLength max;
};
InlineIntrinsicWidths InlineContentIntrinsicWidths(LayoutNodeBase& block,
                                                   AtomicInlineLayout* atomic_inlines,
                                                   bool first_line_style = false);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_INLINE_CHILDREN_LAYOUT_H_
