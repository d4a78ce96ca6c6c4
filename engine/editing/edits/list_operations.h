// Small operations on lists that the list edit builds on: finding a list's own child around a
// node, wrapping a stray list child in a new unordered list, merging a list with identical lists
// beside it, and asking whether the paragraphs of a selection already sit in lists of one tag.
// The changing operations work through the given composite's node operations, so its history
// entry undoes them, and stop (answering null) as soon as a step refuses.
//
//   Element* list = WrapListChildInList(edit, item, abort);
//   if (!list || *abort) return;
//   list = MergeWithNeighbourLists(edit, list, abort);
//
// Main thread only.

#ifndef ENGINE_EDITING_EDITS_LIST_OPERATIONS_H_
#define ENGINE_EDITING_EDITS_LIST_OPERATIONS_H_

#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/positions/position.h"

namespace engine {

class Element;
class Node;
class QualifiedName;

// The list child around `node` whose nearest enclosing list is `list`; null when there is none.
Node* ListChildUnderList(Node* node, Element* list);
// Puts `node` into a new `ul` at its place; the new list, or null when a step refused.
Element* WrapListChildInList(CompoundEdit* edit, Node* node, EditAbortFlag* abort);
// Merges `list` with a joinable list element before it and then with one after it; the list
// that holds the items afterwards, or null when a step refused.
Element* MergeWithNeighbourLists(CompoundEdit* edit, Element* list, EditAbortFlag* abort);
// Whether every paragraph from the one at `start` through the one at `end` lies in a list of
// `tag` (`ol` or `ul`).
bool AllParagraphsInListsOfTag(const Position& start, const Position& end, QualifiedName* tag);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_LIST_OPERATIONS_H_
