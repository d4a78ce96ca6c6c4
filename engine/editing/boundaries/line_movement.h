// Moving the caret a line up or down, and a paragraph up or down by repeating that, keeping the
// caret's place along the line: the line-direction point the selection remembers from where the
// movement began (a horizontal document coordinate in horizontal writing, a vertical one in
// vertical writing). The caret lands on the place of the neighbouring line closest to that point;
// a line that holds only floats is passed over, and without a line to go to the caret goes to the
// start (up) or end (down) of its editable root, or of the document element outside editable
// content.
//
//   engine::DisplayPosition up = engine::PreviousLineCaretPosition(
//       caret, remembered_x, engine::EditableType::kStyle);
//   if (!up.IsNull()) MoveCaretTo(up);
//
// Callers bring style and layout up to date first. Main thread.
#ifndef ENGINE_EDITING_BOUNDARIES_LINE_MOVEMENT_H_
#define ENGINE_EDITING_BOUNDARIES_LINE_MOVEMENT_H_

#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/neighbouring_line_candidates.h"
#include "runtime_base/layout/line_box_sequence.h"
#include "runtime_base/layout/subpixel_geometry.h"
#include "runtime_base/layout/subpixel_length.h"

namespace engine {

class LayoutNode;

// The line-direction point `x` (in document coordinates) as a point in the space of `block`, the
// block that laid out `line`: along the line, `x` less where the block's origin lies in the
// document (corrected by the block's scroll offset when it clips its overflow); across it, the
// line's top (its bottom where blocks are flipped) with leading or selection, whichever lies
// further in.
runtime_base::SubpixelPoint LineDirectionPointToLocalPoint(const LayoutNode& block,
                                                           const runtime_base::RootLineBox& line,
                                                           runtime_base::SubpixelLength x);

// The caret place on the line before (after) the caret's line closest to `x`. Null for a null
// caret or one whose anchor has no layout; in editable content only editable places count.
DisplayPosition PreviousLineCaretPosition(const DisplayPosition& caret,
                                          runtime_base::SubpixelLength x, EditableType type);
DisplayPosition NextLineCaretPosition(const DisplayPosition& caret, runtime_base::SubpixelLength x,
                                      EditableType type);

// Line moves up (down) from the caret, repeated while the place reached shares the caret's
// paragraph, and stopping where the line moves stop moving (or come back to a place they left):
// the first place outside the paragraph, else the last place reached.
DisplayPosition PreviousParagraphCaretPosition(const DisplayPosition& caret,
                                               runtime_base::SubpixelLength x);
DisplayPosition NextParagraphCaretPosition(const DisplayPosition& caret,
                                           runtime_base::SubpixelLength x);

}  // namespace engine

#endif  // ENGINE_EDITING_BOUNDARIES_LINE_MOVEMENT_H_
