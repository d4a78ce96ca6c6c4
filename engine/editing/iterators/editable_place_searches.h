// The first editable place at or after a position, and the last at or before it, inside a root:
// searches that step over non-editable islands by caret candidates, in the DOM tree or the flat
// tree.
//
//   engine::Position place = engine::FirstEditablePlaceAfterInRoot(position, editor_root);
//
// Main thread; layout must be up to date.
#ifndef ENGINE_EDITING_ITERATORS_EDITABLE_PLACE_SEARCHES_H_
#define ENGINE_EDITING_ITERATORS_EDITABLE_PLACE_SEARCHES_H_

#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

class Node;

// Null when no editable place lies in the root on that side of the position.
Position FirstEditablePlaceAfterInRoot(const Position& position, Node* root);
Position LastEditablePlaceBeforeInRoot(const Position& position, Node* root);
// The same over the flat tree, which walks into slotted content; editability is read on each
// place's DOM-tree equivalent.
FlatPosition FirstEditablePlaceAfterInRoot(const FlatPosition& position, Node* root);
FlatPosition LastEditablePlaceBeforeInRoot(const FlatPosition& position, Node* root);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_EDITABLE_PLACE_SEARCHES_H_
