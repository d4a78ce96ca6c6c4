// The text-insertion event around typed and inserted text, and the conversion of a selection to
// and from character offsets in its editing root. The editing root sees the text before it goes
// in (a text control shortens it to what its length limit leaves; a listener may empty it), and
// the line-break paths ask whether the root takes a newline at all.
//
//   RefString text = engine::DispatchTextInsertionEvent(typed, selection);
//   if (!engine::RootAcceptsFixedText(selection)) return;     // the root refuses new lines
//   engine::SelectionTextOffsets offsets = engine::SelectionTextOffsetsInRoot(*frame);
//
// Dispatch runs script. Main thread only.

#ifndef ENGINE_EDITING_EDITS_TEXT_INSERTION_H_
#define ENGINE_EDITING_EDITS_TEXT_INSERTION_H_

#include <stdint.h>

#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_endpoints.h"
#include "engine/heap/ref_string.h"

namespace engine {

class InProcessFrame;
class Node;

// Character offsets of a selection in its root; both all ones (-1) without a selection.
struct SelectionTextOffsets {
  uint32_t start = 0xFFFFFFFFu;
  uint32_t end = 0xFFFFFFFFu;
  bool IsNone() const { return start == 0xFFFFFFFFu; }
};

// The text to insert after the editing root of `selection`'s start has seen `text` in a trusted
// text-insertion event; `text` itself when the start has no container or no editing root.
RefString DispatchTextInsertionEvent(const RefString& text, const DisplaySelection& selection);
// Whether the editing root of `selection`'s start leaves a newline in a text-insertion event in
// place; false outside editable content.
bool RootAcceptsFixedText(const DisplaySelection& selection);
// The offsets of the start and end of `frame`'s selection counted from the start of the editing
// root of its base (the root of its tree scope outside editable content); none without a range.
SelectionTextOffsets SelectionTextOffsetsInRoot(InProcessFrame& frame);
// The endpoints at the character offsets `start` and `end` of `root`'s text (both null when the
// start offset has no place), downstream, character granularity.
SelectionEndpoints SelectionEndpointsFromTextOffsets(uint32_t start, uint32_t end, bool directional,
                                                     Node* root);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_TEXT_INSERTION_H_
