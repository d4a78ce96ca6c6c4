// What a drag of the selection carries, and what a drop does in editable content: the dropped
// data (markup where the place takes markup, else its text) goes in at the caret place under the
// drop, and a selection dragged within its own frame moves there: its removal and the insertion
// are one undo step.
//
//   engine::WriteDraggedSelection(transfer, *frame);              // before dragstart
//   engine::Element* root = engine::DropIntoEditable(*frame, {40, 12}, transfer, source);
//
// Main thread only.

#ifndef ENGINE_EDITING_DROP_EDITING_H_
#define ENGINE_EDITING_DROP_EDITING_H_

#include "engine/dom/names/geometry_conversions.h"

namespace engine {

class DataTransfer;
class Element;
class InProcessFrame;
class Node;

// The selection's markup and its text, written into the drag's transfer.
void WriteDraggedSelection(DataTransfer& transfer, InProcessFrame& frame);

// The drop's edit at `contents_point` (whole pixels in the frame's contents). `moved_source`,
// when given, is the source of a drag of the frame's selection: an editable selection is
// removed first (a drop inside the selection itself does nothing). The root editable element
// the content went into; null when the place is not editable or nothing could be inserted.
Element* DropIntoEditable(InProcessFrame& frame, IntPoint contents_point, DataTransfer& transfer,
                          Node* moved_source);

}  // namespace engine

#endif  // ENGINE_EDITING_DROP_EDITING_H_
