// The structural questions about a place that need display positions: whether a position is at
// the first or last place of a link, table or float; the table that starts right after or ends
// right before a place; the display positions just inside a node; and whether two adjacent lists
// show nothing between them and so can be merged.
//
//   if (engine::Element* table = engine::TableRightAfter(caret)) ...
//   if (engine::ListsMergeable(first_list, second_list)) ...
//
// Main thread; answers read the current layout nodes, so the page must be laid out.
#ifndef ENGINE_EDITING_ITERATORS_STRUCTURE_DISPLAY_QUERIES_H_
#define ENGINE_EDITING_ITERATORS_STRUCTURE_DISPLAY_QUERIES_H_

#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

class Element;
class Node;

// A link, or an element laid out as a table or inline table, or floated: editing treats its
// first and last places as places outside it.
bool IsSpecialElement(const Node* node);

// The special element (within the position's editing root) whose first, or last, place the
// position shows at; null when none.
Element* FirstInSpecialElement(const Position& position);
Element* LastInSpecialElement(const Position& position);

// The table that starts right after, or ends right before, the display position; null when none.
Element* TableRightAfter(const DisplayPosition& position);
Element* TableRightBefore(const DisplayPosition& position);
// The same over the flat tree.
Element* TableRightBefore(const FlatDisplayPosition& position);

// The display position just inside the start (end) of the node; for a childless node, the place
// before (after) it in its parent.
DisplayPosition DisplayPositionBeforeNode(Node* node);
DisplayPosition DisplayPositionAfterNode(Node* node);

// Two lists of the same tag, both editable in one editing root, with no visible content between
// the end of the first and the start of the second.
bool ListsMergeable(Element* first, Element* second);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_STRUCTURE_DISPLAY_QUERIES_H_
