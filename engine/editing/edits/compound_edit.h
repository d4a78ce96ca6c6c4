// CompoundEdit: the base of every composite editing command. A command is made for one document
// (starting from its frame's current selection), applied once, and changes the tree only through
// edit steps (engine/editing/undo) that it hands to ApplyChild; every step applied anywhere below
// a top-level command is recorded, in order, in the one history entry the root of the parent
// chain holds. Afterwards the frame's editor is told (AppliedEditEditor::DidApply) and keeps the
// entry for undo; undo and redo replay the entry, never the command.
//
//   class MyEdit final : public CompoundEdit {
//     void DoApply(EditAbortFlag* abort) override {
//       InsertText(text, 0, Str("x"));                       // one step, recorded
//       AppendToParent(line_break, block, abort);            // may refuse
//       if (*abort) return;                                  // stop at once
//     }
//   };
//   bool ok = MakeGarbageCollected<MyEdit>(document)->Apply();
//
// Refusal: an operation that refuses sets the caller's EditAbortFlag to 1 and returns; callers
// test it after every call that takes it and return; nothing already applied is rolled back, and
// the top-level Apply answers false (the editor is still told). Operations that ignore a
// refusal pass a fresh local flag. The node operations (compound_edit_node_operations.cc) carry
// the editability guards; the whitespace and placeholder operations live in
// compound_edit_whitespace.cc. Collected heap; main thread only.

#ifndef ENGINE_EDITING_EDITS_COMPOUND_EDIT_H_
#define ENGINE_EDITING_EDITS_COMPOUND_EDIT_H_

#include <stdint.h>

#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_endpoints.h"
#include "engine/editing/undo/edit_history_entry.h"
#include "engine/editing/undo/edit_step.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Element;
class Node;
class QualifiedName;
class EditStyle;
class Text;

// Whether the start of `selection` lies in richly editable content: its container node, or that
// node's parent when the node is a rendered table element, has the richly editable style.
bool SelectionStartIsRichlyEditable(const DisplaySelection& selection);

class CompoundEdit : public EditOperation {
 public:
  // Starts from the current selection of `document`'s frame (the none selection without one).
  explicit CompoundEdit(Document* document);

  // --- EditOperation.
  // A parent given makes its current ending selection both selections of this command.
  void SetParent(EditOperation* parent) override;
  bool IsSimpleStep() const final { return false; }
  // Only composites apply operations: the parent is one.
  CompoundEdit* parent() const { return static_cast<CompoundEdit*>(EditOperation::parent()); }

  // --- What the editor asks of an applied command.
  // The typing edit tells the editor itself after each of its operations; Apply does not.
  virtual bool IsTypingEdit() const { return false; }
  // Whether this is the edit that replaces the selection with a fragment.
  virtual bool IsReplaceSelectionEdit() const { return false; }
  // The content the edit inserted; false when it recorded none.
  virtual bool InsertedRange(Position* start, Position* end) const { return false; }
  // Whether a following command of the joining input kinds folds into this one's entry.
  virtual bool AcceptsCoalescing() const { return false; }
  // False: the editor drops its typing style after the command.
  virtual bool PreservesTypingStyle() const { return false; }
  // Called by Apply with false once the command ran and the editor was told.
  virtual void AfterApply(bool) {}

  // Runs a top-level command: the editability gate (commands of kinds that need rich content
  // answer false at once outside it, with no entry and no notice), the entry, events held back
  // until the outermost command and the editor's notice ended, DoApply, DidApply (unless a
  // typing edit), AfterApply. False when an operation refused.
  [[nodiscard]] bool Apply();
  // Applies a step or a composite inside this command: the child starts from this command's
  // ending selection; a step that did not refuse is recorded in the root's entry, and a child
  // that refused is not kept.
  void ApplyChild(EditOperation* child, EditAbortFlag* abort);
  // The entry of the root of the parent chain, made on first request (with this command's
  // selections and input kind).
  EditHistoryEntry* EnsureHistoryEntry();
  EditHistoryEntry* history_entry() const { return history_entry_; }
  // Folds `other` (applied, top-level) into this command: its entry's steps follow this entry's,
  // `other` keeps no entry and becomes a child.
  void AbsorbCommand(CompoundEdit* other);

  // Both setters also record in the chain's entry. The starting selection goes up the chain
  // while this command is its parent's first kept child (or the parent has none yet); the ending
  // selection moves the whole chain.
  void SetStartingSelection(const DisplaySelection& selection);
  void SetEndingSelection(const DisplaySelection& selection);
  // The ending selection at `endpoints`, shown against the updated layout.
  void SetEndingSelectionFromEndpoints(const SelectionEndpoints& endpoints);
  const DisplaySelection& starting_selection() const { return starting_selection_; }
  const DisplaySelection& ending_selection() const { return ending_selection_; }
  uint32_t child_count() const { return children_.size(); }
  EditOperation* child(uint32_t index) const { return children_.data()[index]; }

  void Trace(runtime_base::GcTracer* tracer) const override;

  // --- Node insertion and removal. Each runs a style and layout update where it reads
  // editability. Check modes are kParentMustBeEditable unless given.
  // Refuses when the reference child's parent is not editable in an active document.
  void InsertBefore(Node* new_node, Node* reference_child, EditAbortFlag* abort,
                    EditabilityMode check = kParentMustBeEditable);
  void InsertAfter(Node* new_node, Node* reference_child, EditAbortFlag* abort);
  // Refuses outside editable content; splits a text node at a middle offset.
  void InsertAtPosition(Node* new_node, const Position& position, EditAbortFlag* abort);
  // Refuses for a text parent or one that holds no positions (the select element excepted), and
  // for a parent that is not editable in an active document.
  void AppendToParent(Node* new_node, Node* parent, EditAbortFlag* abort);
  // Nothing for null, a scope root or a node without a (non-root) parent; refuses when the
  // node's document has no frame.
  virtual void RemoveNode(Node* node, EditAbortFlag* abort,
                          EditabilityMode check = kParentMustBeEditable);
  // The base removal, for overriders and for the edits that skip the override.
  void RemoveNodeBase(Node* node, EditAbortFlag* abort, EditabilityMode check);
  void RemoveKeepingChildren(Node* node, EditAbortFlag* abort,
                             EditabilityMode check = kParentMustBeEditable);
  // Removes the node, then the highest ancestor of its old parent that holds nothing rendered.
  void RemoveAndPruneAncestors(Node* node, EditAbortFlag* abort, Node* keep = nullptr);
  void PruneEmptyAncestors(Node* node, EditAbortFlag* abort, Node* keep = nullptr);
  // Removes the children of `node` whose index is in [from, to).
  void RemoveChildRange(Node* node, uint32_t from, uint32_t to, EditAbortFlag* abort);
  // Moves `first` and its following siblings before `past_last` (null: all) into `new_parent`.
  void MoveFollowingSiblings(Node* first, Node* past_last, Node* new_parent, EditAbortFlag* abort);
  // Splits the ancestors of `start` below `stop` before it, never leaving an empty first part;
  // the child of `stop` reached, or where the walk stopped.
  Node* SplitAncestorsUpTo(Node* start, Node* stop, bool split_stop_too);
  // Moves `position` as for the removal of `node`, keeping a non-zero offset.
  static void AdjustPositionForUnwrap(Position* position, Node* node);

  // --- Text and elements. These never report a refusal.
  void SplitText(Text* text, int32_t offset);
  void SplitTextWithElement(Text* text, int32_t offset);
  void SplitElementAt(Element* element, Node* split_child);
  // Moves `second` right after `first` when it is not there yet, then merges them.
  void MergeAdjacentElements(Element* first, Element* second, EditAbortFlag* abort);
  // Nothing for an empty text.
  void InsertText(Text* text, int32_t offset, const RefString& data);
  virtual void DeleteTextFromNode(Text* text, int32_t offset, int32_t count);
  void ReplaceText(Text* text, int32_t offset, int32_t count, const RefString& data);
  // Replaces the ending selection's text when both ends are in one text node (not a tab span's):
  // the position after the new text; the null position, changing nothing, otherwise.
  Position ReplaceSelectedText(const RefString& data);
  // A position in a tab span's text moved out of the span (splitting it in the middle).
  Position PositionOutsideTabRun(const Position& position);

  // --- Attributes and child commands.
  void SetAttribute(Element* element, QualifiedName* name, const RefString& value);
  void RemoveAttribute(Element* element, QualifiedName* name);
  // The styling edit (styling_edit.h) over the ending selection with `style`, input kind 0 and
  // the inline property level.
  void ApplyStyle(EditStyle* style, EditAbortFlag* abort);
  // The paragraph separator edit (paragraph_separator_edit.h) at the ending selection.
  void InsertParagraphBreak(EditAbortFlag* abort, bool first_option, bool second_option);
  // Deletes a range ending selection (range_deletion_edit.h); nothing for a caret or none.
  void DeleteSelection(EditAbortFlag* abort, bool smart_delete, bool merge_blocks,
                       bool expand_for_special_elements, bool prune_wrappers);

  // --- Whitespace (compound_edit_whitespace.cc): tab, line feed, space and no-break space, in
  // text whose style collapses spaces.
  bool CanEvenOutAt(const Position& position);
  void EvenOutSpacesAt(const Position& position);
  // Rebalances the run of white space around [start, end) of `text` so that none collapses.
  void EvenOutTextRun(Text* text, int32_t start, int32_t end);
  void EvenOutAroundEndingSelection();
  // Drops unrendered text around the position and protects the spaces a split would expose;
  // the position is replaced.
  void ProtectSpacesForSplit(Position* position);
  // Turns a collapsible space or line feed after `position` into a no-break space.
  void ProtectCollapsibleSpace(const DisplayPosition& position);
  // Deletes the characters of [start, end) that no text box shows (removes a text without
  // boxes).
  void DeleteUnrenderedText(Text* text, int32_t start, int32_t end);
  void DeleteUnrenderedTextBetween(const Position& start, const Position& end);
  void DeleteUnrenderedTextAfter(const Position& position);

  // --- Placeholders and new blocks. Null for a null container, and when the flag was set.
  Element* AppendPlaceholder(Node* container, EditAbortFlag* abort);
  // A line break appended to a block box of height 0, or to a list item that holds no content.
  Element* AddPlaceholderIfNeeded(Node* container, EditAbortFlag* abort);
  // Removes the line break element at `position`, or deletes the line feed character there.
  void RemovePlaceholderAt(const Position& position);
  // A new default paragraph (division or paragraph element, holding a line break) at `position`.
  Element* InsertDefaultParagraphAt(const Position& position, EditAbortFlag* abort);

  // --- Moving paragraphs and leaving special blocks (compound_edit_paragraphs.cc).
  // Moves the paragraphs from `start` to `end` to `destination` by copying them out, deleting
  // them and inserting the copy at the destination. Selection mode 0 puts the ending selection
  // back on the same characters, 1 leaves it where the insertion put it; style mode 1 makes the
  // inserted content take the destination's style. A destination strictly inside the range
  // refuses.
  void MoveParagraphRange(const DisplayPosition& start, const DisplayPosition& end,
                          const DisplayPosition& destination, EditAbortFlag* abort,
                          int32_t selection_mode, int32_t style_mode, Node* constraining_ancestor);
  // Gives the paragraph at `position` a block of its own when it shares one; the new block, or
  // null when none was needed or an operation refused.
  Element* EnsureOwnBlockForParagraph(const Position& position, EditAbortFlag* abort);
  // Copies the element structure from `outer` down to the paragraph [start, end] into `block`.
  void CloneParagraphInto(const Position& start, const Position& end, Node* outer, Element* block,
                          EditAbortFlag* abort);
  // Moves a paragraph into `block` as copies, then deletes the paragraph itself.
  void MoveParagraphAsClones(const DisplayPosition& start, const DisplayPosition& end,
                             Element* block, Node* outer, EditAbortFlag* abort);
  // Removes the line break, empty block or preserved line feed a deletion left of an emptied
  // paragraph (`destination` may be null).
  void CleanUpAfterDeletion(EditAbortFlag* abort, const DisplayPosition& destination);
  // With the caret in an empty list item: replaces the item by a paragraph (or item of an outer
  // list) after, before or in place of the list, splitting it for a middle item.
  bool LeaveEmptyListItem(EditAbortFlag* abort);
  // With the caret in an empty paragraph inside quoting blocks: replaces it by an unquoted line
  // before the outermost one.
  bool LeaveEmptyQuotedParagraph(EditAbortFlag* abort);
  // A position at the visual first or last place of an inline link, moved just outside it.
  Position PositionOutsideLinkEdge(const Position& position, EditAbortFlag* abort);
  // Styles the element's contents with copies of it, then unwraps the element.
  void PushElementDown(Element* element, EditAbortFlag* abort);

 protected:
  // Runs `child` with a flag whose value is dropped.
  void ApplyWithLocalFlag(EditOperation* child);
  void StyleAndLayoutUpdate();

 private:
  GcHeapVector<EditOperation*> children_;
  DisplaySelection starting_selection_;
  DisplaySelection ending_selection_;
  EditHistoryEntry* history_entry_ = nullptr;
};

// Node questions the composite commands ask.
// An HTML division with no attributes that is its parent's only child (or has no parent).
bool IsUnwrappableDiv(const Node* node);
// Whether `range` covers `node` visually: fully, or reaching its canonical edges.
bool IsNodeVisuallyWithinRange(Node* node, const Position& range_start, const Position& range_end);
// A span whose first child is a text holding a tab character.
bool IsTabSpan(const Node* node);
// Whether the first and the last caret place inside `node` are the same.
bool IsCellVisuallyEmpty(Node* node);
// A table row whose every cell child is visually empty (a row without cells too).
bool IsTableRowEmpty(Node* node);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITS_COMPOUND_EDIT_H_
