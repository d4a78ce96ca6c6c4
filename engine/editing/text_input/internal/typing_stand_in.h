// The typing edit the composition controller inserts and deletes through, doing the least real
// thing: the selection's text is replaced inside one text node (or new text put at a caret
// between nodes), the caret or the inserted text selected after it. No undo step is recorded, no
// typing run is kept and a selection over several nodes is not replaced (false).
//
// FIXME(merge): the composite editing commands / undo work replaces this with the typing edit
// (TypingEdit::InsertText, DeleteSelection and EndTypingRun, reached through
// engine/editing/editing_p17_hooks.h and the frame editor of helper D).
//
// Internal to engine/editing/text_input. Main thread only.

#ifndef ENGINE_EDITING_TEXT_INPUT_INTERNAL_TYPING_STAND_IN_H_
#define ENGINE_EDITING_TEXT_INPUT_INTERNAL_TYPING_STAND_IN_H_

#include <stdint.h>

#include <string>

namespace engine {

class InProcessFrame;

// Replaces the frame's selection in editable content with `text`; `select_inserted` selects the
// new text, else the caret goes after it. False (nothing changed) outside editable content or
// for a selection over more than one node.
bool TypingStandInInsertText(InProcessFrame& frame, const std::u16string& text,
                             bool select_inserted);
// Removes the selected text (TypingStandInInsertText with no text).
bool TypingStandInDeleteSelection(InProcessFrame& frame);

}  // namespace engine

#endif  // ENGINE_EDITING_TEXT_INPUT_INTERNAL_TYPING_STAND_IN_H_
