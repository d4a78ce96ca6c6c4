// The before-input events the editing commands dispatch at an editing host before they change it:
// the target ranges taken from the frame's selection (static ranges, only for richly editable
// content), the dispatch of a command's event (cancelable by input type), and the input type of a
// deletion by its direction and granularity. The dispatch of an event that carries a data transfer
// is in engine/editing/before_input_with_transfer.h (the data transfer sits above this folder).
//
//   std::vector<StaticRange*> ranges = InputEventTargetRanges(host);
//   if (FireBeforeInputForCommand(host, kInputTypeInsertTranspose, &ranges) !=
//   kDispatchNotCanceled)
//     return;                                   // a listener cancelled the edit
//
// Input types are the numbers of engine/html/events/input_event.h. Dispatch runs
// script: callers check afterwards that their frame still shows the same document. Main thread.

#ifndef ENGINE_EDITING_EDITOR_BEFORE_INPUT_H_
#define ENGINE_EDITING_EDITOR_BEFORE_INPUT_H_

#include <stdint.h>

#include <vector>

#include "engine/dom/events/event_target.h"
#include "engine/editing/positions/position_range.h"
#include "engine/heap/ref_string.h"
#include "engine/html/events/input_event.h"

namespace engine {

class Node;
class StaticRange;

// Deletion directions.
inline constexpr int32_t kDeleteForward = 0;
inline constexpr int32_t kDeleteBackward = 1;

// Whether before-input events are dispatched at all (on unless turned off); with them off no event
// is made and both dispatch operations answer kDispatchNotCanceled.
bool BeforeInputEventsEnabled();
void SetBeforeInputEventsEnabled(bool enabled);
// The number of before-input events made since start-up (to check that none is made when off).
uint64_t BeforeInputEventsCreated();

// One static range for the first range of the current selection of `node`'s frame, after style and
// layout were brought up to date; empty when `node` is not richly editable by style, has no frame
// with a selection, or the selection has no start.
std::vector<StaticRange*> InputEventTargetRanges(Node* node);

// Whether a command's before-input event of `input_type` may be cancelled: not for inserted text,
// line breaks, paragraphs, replacement and composition text, nor for the eight deletions of
// DeletionInputKind; every other type may.
bool IsCancelableForCommand(int32_t input_type);

// Makes a trusted before-input event of `input_type` (null data, not composing, `ranges` may be
// null) and dispatches it at `target`; kDispatchNotCanceled when the events are off or `target`
// is null.
DispatchResult FireBeforeInputForCommand(Node* target, int32_t input_type,
                                         const std::vector<StaticRange*>* ranges);
// The same with `data` and an explicit cancelable flag (the typing edit's insertions).
DispatchResult FireBeforeInputWithData(Node* target, int32_t input_type, const RefString& data,
                                       bool cancelable, const std::vector<StaticRange*>* ranges);
// Sets the trusted flag of `event` and dispatches it at `target`.
DispatchResult DispatchBeforeInputAt(Node* target, InputEvent* event);

// The deletion input type of a direction (kDeleteForward, kDeleteBackward) and granularity
// (kWordGranularity, kLineBoundary, kParagraphBoundary; any other is by character); 0 for any other
// direction.
int32_t DeletionInputKind(int32_t direction, int32_t granularity);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITOR_BEFORE_INPUT_H_
