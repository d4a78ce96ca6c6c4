// The editing commands that only move the caret or extend the selection: each is an execute
// function of the command table (engine/editing/editor/editing_command_table.h) that hands fixed
// parameters to the frame's SelectionOwner, which runs the SelectionMover on a copy of the current
// selection and stores the result; and the page moves, which move by the page step of the focused
// box. The four plain moves right, left, down and up report a selection that could not move
// (false); every other command reports true.
//
//   if (!ExecuteMoveCharacterRight(frame, nullptr, kCommandOriginUser, RefString())) Beep();
//
// The commands that replace the selection as a whole (select the word, sentence, line or
// paragraph around it, everything, nothing, the next occurrence of a text), work with the frame
// editor's mark (a second, remembered selection), scroll the frame without touching the
// selection, switch the caret between its thin and block shapes, and hand the frame to the page's
// embedder are here too. They ignore the event, the source and (but for find) the value.
//
// Main thread; they run script (selectstart listeners).

#ifndef ENGINE_EDITING_COMMANDS_SELECTION_COMMANDS_H_
#define ENGINE_EDITING_COMMANDS_SELECTION_COMMANDS_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

class Event;
class InProcessFrame;

// The parameters of one selection-modify command: alter, direction, granularity, and whether it
// answers the modify result (else true).
struct SelectionCommandParameters {
  int32_t alter;
  int32_t direction;
  int32_t granularity;
  bool reports_result;
};

// The execute function signature of the command table.
using SelectionCommandExecute = bool (*)(InProcessFrame& frame, Event* event, uint32_t source,
                                         const RefString& value);

// Runs one selection-modify command with `parameters` on `frame`'s selection owner.
bool ExecuteSelectionModify(InProcessFrame& frame, const SelectionCommandParameters& parameters);
// Runs a page move (alter, VerticalDirection): false when the page step is 0.
bool ExecutePageMove(InProcessFrame& frame, int32_t alter, int32_t vertical_direction);

// The pixels a page move goes: from the focused element's box when it scrolls its overflow or is
// editable, the smaller of its client height and the view's visible height, less the overlap a
// page scroll keeps; 0 when the frame has nothing to page through.
int32_t PageStepDistance(InProcessFrame& frame);
// The height of the frame view's visible content rectangle in pixels (0 without a view).
int32_t VisibleContentHeight(InProcessFrame& frame);

// Grows the current selection to whole units of `granularity` (1 word, 2 sentence, 3 line,
// 4 paragraph) and selects them; false, leaving the selection alone, when that covers nothing.
bool SelectByGranularity(InProcessFrame& frame, int32_t granularity);

// The scroll directions and granularities the scroll commands pass (the codes of
// ScrollInputHandler::ScrollLogicallyWithBubbling).
struct ScrollCommandParameters {
  int32_t direction;
  int32_t granularity;
};
// Scrolls from the focused element (else the last mouse press's node) out through the frames
// that can move; the selection does not change. Whether anything scrolled.
bool ExecuteScrollCommand(InProcessFrame& frame, const ScrollCommandParameters& parameters);

// The executors of the command table, in its signature.
bool ExecuteSelectWord(InProcessFrame& frame, Event* event, uint32_t source,
                       const RefString& value);
bool ExecuteSelectSentence(InProcessFrame& frame, Event* event, uint32_t source,
                           const RefString& value);
bool ExecuteSelectLine(InProcessFrame& frame, Event* event, uint32_t source,
                       const RefString& value);
bool ExecuteSelectParagraph(InProcessFrame& frame, Event* event, uint32_t source,
                            const RefString& value);
bool ExecuteSelectAll(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
bool ExecuteSelectNone(InProcessFrame& frame, Event* event, uint32_t source,
                       const RefString& value);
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
// Hands the frame to the page's client; its answer, false without a page.
bool ExecuteRequestFromPageClient(InProcessFrame& frame, Event* event, uint32_t source,
                                  const RefString& value);

// The search options of the find command: ignore case, wrap around, for a script.
inline constexpr uint32_t kFindStringOptions = 0x91;

}  // namespace engine

#endif  // ENGINE_EDITING_COMMANDS_SELECTION_COMMANDS_H_
