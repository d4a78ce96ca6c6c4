#include "engine/editing/edits/list_operations.h"

namespace engine {

Node* ListChildUnderList(Node*, Element*) { return nullptr; }
Element* WrapListChildInList(CompoundEdit*, Node*, EditAbortFlag*) { return nullptr; }
Element* MergeWithNeighbourLists(CompoundEdit*, Element* list, EditAbortFlag*) { return list; }
bool AllParagraphsInListsOfTag(const Position&, const Position&, QualifiedName*) { return false; }

}  // namespace engine
