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
// paragraph around it, everything, nothing), scroll the frame without touching the selection and
// hand the frame to the page's embedder are here too; those that need the frame editor (the mark,
// the block caret, find) are in engine/editing/editor/mark_commands.h. They ignore the event, the
// source and the value.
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
// Hands the frame to the page's client; its answer, false without a page.
bool ExecuteRequestFromPageClient(InProcessFrame& frame, Event* event, uint32_t source,
                                  const RefString& value);

}  // namespace engine

#endif  // ENGINE_EDITING_COMMANDS_SELECTION_COMMANDS_H_
