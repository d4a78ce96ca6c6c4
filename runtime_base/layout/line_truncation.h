// Cutting a laid-out line short with an ellipsis: what a block that clips its overflow shows of
// a line too long for it (text-overflow: ellipsis), and how the last line a clamped block shows
// ends when more lines follow it.
//
//   for (runtime_base::RootLineBox& line : lines->mutable_lines()) {
//     runtime_base::TruncateLineWithEllipsis(&line, content_left, content_right, rtl,
//                                          /*always=*/false);
//   }
//
// The line keeps its text boxes and their characters (the caret, selections and hit tests still
// find the text that is cut off); what changes is what paints: the box the cut falls in keeps
// the glyphs of the characters before it and is as wide as they are, the boxes after it paint
// nothing and take no width, and the line's `ellipsis` box sits where the cut is. Cuts fall
// between characters. Main thread.

#ifndef RUNTIME_BASE_LAYOUT_LINE_TRUNCATION_H_
#define RUNTIME_BASE_LAYOUT_LINE_TRUNCATION_H_

#include "runtime_base/layout/line_box_sequence.h"
#include "runtime_base/layout/subpixel_length.h"

namespace runtime_base {

// Ends `line` with an ellipsis that stays between `line_left` and `line_right` (in the block's
// space), cutting its text where it must. A line of a left-to-right block ends at its right: the
// text nearest its left is kept and the ellipsis follows it; a line of a right-to-left block
// (`right_to_left`) ends at its left: the text nearest its right is kept and the ellipsis stands
// left of it. Without `always`, only a line whose text reaches past its end is cut; with it (the
// last line of a clamped block) the ellipsis follows the line's text in any case. Lines without
// text, and right-to-left runs on a left-to-right line, are left as they are. Returns whether
// the line now ends with an ellipsis.
bool TruncateLineWithEllipsis(RootLineBox* line, SubpixelLength line_left,
                              SubpixelLength line_right, bool right_to_left, bool always);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_LINE_TRUNCATION_H_
