// Caret places as character indices: the index of a place in the plain text of its scope (the
// shadow root it lies in, else the document's root element), and the place at an index, so that
// a caret can be kept across a change that rebuilds the nodes it was in.
//
//   Node* scope = nullptr;
//   int32_t index = IndexForDisplayPosition(caret, &scope);
//   ...                                      // the editable content is rebuilt
//   DisplayPosition again = DisplayPositionForIndex(index, scope);
//
// The text is that of a range text walk between all visible positions, replaced elements
// counting one character. Callers bring style and layout up to date first; the document's
// lifecycle transition lock is raised while the text is walked. Main thread.

#ifndef ENGINE_EDITING_EDITS_CHARACTER_INDICES_H_
#define ENGINE_EDITING_EDITS_CHARACTER_INDICES_H_

#include <stdint.h>

#include "engine/editing/iterators/display_position.h"

namespace engine {

class Node;

// The number of characters from the start of the position's scope to it, with the scope stored
// in `*scope`; 0 (and `*scope` untouched) for a null position.
int32_t IndexForDisplayPosition(const DisplayPosition& position, Node** scope);
// The downstream display position `index` characters into `scope`; null for a null scope.
DisplayPosition DisplayPositionForIndex(int32_t index, Node* scope);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_CHARACTER_INDICES_H_
