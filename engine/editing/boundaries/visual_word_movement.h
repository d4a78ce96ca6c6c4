// Moving the caret a word to the left or to the right on screen. In bidirectional text the
// screen order of words differs from their reading order, so the moves step the caret one caret
// place at a time to the left or right and stop at the first place that starts or ends a word in
// reading order, as the direction of the text box showing it (against the block's) says: moving
// against a box's reading direction looks for a word start, moving along it for a word end. With
// `skips_space_when_moving_right`, boxes in the block's direction are tested for word starts
// instead, so that moving right in left-to-right text stops after the space that follows a word.
//
//   engine::DisplayPosition left = engine::WordLeftPosition(caret, false);
//   if (!left.IsNull()) MoveCaretTo(left);
//
// Callers bring style and layout up to date first. Main thread.
#ifndef ENGINE_EDITING_BOUNDARIES_VISUAL_WORD_MOVEMENT_H_
#define ENGINE_EDITING_BOUNDARIES_VISUAL_WORD_MOVEMENT_H_

#include <cstdint>

#include "engine/editing/iterators/display_position.h"

namespace engine {

// Which way a visual word step goes on screen.
enum class VisualDirection : int32_t { kLeft = 0, kRight = 1 };

// The first caret place to the left (right) of `caret` that passes the word test; null when the
// caret places run out (or come round again) first, or a place has no text box showing it.
DisplayPosition VisualWordStep(const DisplayPosition& caret, VisualDirection direction,
                               bool skips_space_when_moving_right);

// The step to the left (right), kept in the caret's editable content. When no word place is
// found and the caret is in editable content, the edge of that content on that side on screen:
// its start on the left of a left-to-right block and its end on the right, the other way round
// in a right-to-left block. Null otherwise (the caret does not move).
DisplayPosition WordLeftPosition(const DisplayPosition& caret, bool skips_space_when_moving_right);
DisplayPosition WordRightPosition(const DisplayPosition& caret, bool skips_space_when_moving_right);

}  // namespace engine

#endif  // ENGINE_EDITING_BOUNDARIES_VISUAL_WORD_MOVEMENT_H_
