// ListEdit: the edit behind the two insert-list commands. It makes each paragraph of the
// selection an item of an ordered (`ol`, list kind 0) or unordered (`ul`, any other kind) list,
// or, when all of them already are items of lists of that kind, takes them out of their lists
// again. A whole selected list of the other kind is converted in one piece; a paragraph next to
// a list of the requested kind at the same nesting level joins it. The outdent edit runs one to
// take a list item out of its list.
//
//   bool ok = MakeGarbageCollected<ListEdit>(document, /*list_kind=*/1)->Apply();   // ul
//
// Every change goes through the composite's node operations, so the history entry undoes it.
// Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_LIST_EDIT_H_
#define ENGINE_EDITING_EDITS_LIST_EDIT_H_

#include <stdint.h>

#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

class Element;
class Node;
class QualifiedName;
class Range;
struct PositionRange;

// The ends of `selection` moved out of a link or table whose first (last) place they are at, so
// that a command working paragraph by paragraph takes in the element's whole paragraph.
PositionRange AdjustSelectionForBlockCommand(const DisplaySelection& selection);

class ListEdit final : public CompoundEdit {
 public:
  // `list_kind` 0 makes ordered lists, any other value unordered ones.
  ListEdit(Document* document, int32_t list_kind) : CompoundEdit(document), list_kind_(list_kind) {}

  // The input events' insertOrderedList or insertUnorderedList.
  EditInputType InputKind() const override;
  void DoApply(EditAbortFlag* abort) override;

  // Handles the paragraph holding the start of the ending selection: with `switch_only` a
  // paragraph already in a list of `list_tag` stays; `selected` is the command's whole range
  // (updated when a whole list is converted). False when an enclosing list item or list is not
  // editable (nothing changed).
  bool ApplyToParagraph(bool switch_only, QualifiedName* list_tag, Range* selected,
                        EditAbortFlag* abort);
  // Moves the paragraph starting at `start` out of `list`; `list_child` is its child of the list.
  void TakeParagraphOutOfList(const DisplayPosition& start, Element* list, Node* list_child,
                              EditAbortFlag* abort);
  // Makes the paragraph starting at `start` an item of a list of `list_tag`.
  void PutParagraphInList(const DisplayPosition& start, QualifiedName* list_tag,
                          EditAbortFlag* abort);
  // The list of `list_tag` around `neighbour` that the paragraph at `paragraph_start` may join
  // (same nesting level, same table cell); null when none.
  Element* AdjacentListToJoin(const Position& paragraph_start, const DisplayPosition& neighbour,
                              QualifiedName* list_tag);
  // Moves the paragraph starting at `start` into the empty list item `item`.
  void MoveParagraphIntoItem(const DisplayPosition& start, Element* item, EditAbortFlag* abort);

  int32_t list_kind() const { return list_kind_; }

 private:
  // Replaces `list`, wholly inside `selected`, by one list of `list_tag` holding all its content,
  // and puts the caret at the start of that list.
  void ConvertWholeList(Element* list, QualifiedName* list_tag, Range* selected,
                        EditAbortFlag* abort);

  const int32_t list_kind_;
};

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_LIST_EDIT_H_
