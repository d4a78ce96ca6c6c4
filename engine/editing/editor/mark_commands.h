// The commands that work with the frame editor's mark (a second, remembered selection that
// survives while the caret moves), switch the caret between its thin and block shapes, and find
// a text, each an executor of the command table (engine/editing/editor/editing_command_table.h)
// in its signature. They ignore the event and the source, and all but find the value.
//
//   ExecuteSetMark(frame, nullptr, kCommandOriginUser, RefString());
//   ExecuteSelectToMark(frame, nullptr, kCommandOriginUser, RefString());  // mark to selection
//
// Main thread; they run script (selection and input events).

#ifndef ENGINE_EDITING_EDITOR_MARK_COMMANDS_H_
#define ENGINE_EDITING_EDITOR_MARK_COMMANDS_H_

#include <stdint.h>

#include "engine/editing/positions/position_range.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Event;
class InProcessFrame;

// The mark becomes a copy of the current selection.
bool ExecuteSetMark(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
// Selects from the earlier of the mark's and the selection's starts to the later of their ends;
// false without a mark or a selection.
bool ExecuteSelectToMark(InProcessFrame& frame, Event* event, uint32_t source,
                         const RefString& value);
// The mark becomes the selection; false when either is none.
bool ExecuteSwapWithMark(InProcessFrame& frame, Event* event, uint32_t source,
                         const RefString& value);
// Selects as select-to-mark does (when there is a mark), deletes the selection as a kill deletion
// and makes the selection left behind the mark; false when the selection could not be set.
bool ExecuteDeleteToMark(InProcessFrame& frame, Event* event, uint32_t source,
                         const RefString& value);
// Inverts the frame editor's block-caret flag and the caret's block-caret bit with it.
bool ExecuteToggleBlockCaret(InProcessFrame& frame, Event* event, uint32_t source,
                             const RefString& value);
// Finds `value` from the selection (ignoring case, wrapping around) and selects the match.
bool ExecuteFindString(InProcessFrame& frame, Event* event, uint32_t source,
                       const RefString& value);
// The search options of the find command: ignore case, wrap around, for a script.
inline constexpr uint32_t kFindStringOptions = 0x91;

// The range select-to-mark and delete-to-mark select for the mark's range and the selection's:
// from the earlier start to the later end, so that it spans both; the mark's range for a
// selection without a start.
PositionRange SpanOfMarkAndSelection(const PositionRange& mark, const PositionRange& selection);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITOR_MARK_COMMANDS_H_
