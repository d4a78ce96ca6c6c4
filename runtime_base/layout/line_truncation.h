// Cutting a laid-out line short with an ellipsis: what a block that clips its overflow shows of
// a line too long for it (text-overflow: ellipsis), and how the last line a clamped block shows
// ends when more lines follow it.
//
//   for (runtime_base::RootLineBox& line : lines->mutable_lines()) {
//     runtime_base::TruncateLineWithEllipsis(&line, content_right, /*always=*/false);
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

// Ends `line` with an ellipsis that stays left of `line_right` (in the block's space), cutting
// its text where it must. Without `always`, only a line whose text reaches past `line_right` is
// cut; with it (the last line of a clamped block) the ellipsis follows the line's text in any
// case. Lines of right-to-left text and lines without text are left as they are. Returns
// whether the line now ends with an ellipsis.
bool TruncateLineWithEllipsis(RootLineBox* line, SubpixelLength line_right, bool always);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_LINE_TRUNCATION_H_
