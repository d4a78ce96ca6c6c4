// The paragraph operations of CompoundEdit: moving paragraphs (as a copy inserted at the
// destination after the originals are deleted, or as clones of their element structure), giving
// a paragraph a block of its own, cleaning up what a deletion left of an emptied paragraph, and
// leaving an empty list item, an empty quoted paragraph or the edge of a link.

#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/editing/boundaries/block_boundaries.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/edits/applied_edit_editor.h"
#include "engine/editing/edits/character_indices.h"
#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/edits/fragment_insertion_edit.h"
#include "engine/editing/edits/line_breaks_at_positions.h"
#include "engine/editing/edits/styling_edit.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/style/edit_style.h"
#include "engine/frame/in_process_frame.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/events/input_event.h"

namespace engine {
namespace {

// Moves, copies and unwraps paragraphs by combining caret queries with node operations.
// MoveParagraphRange copies the content, deletes the original, tidies what is left and inserts the
// copy at the destination; EnsureOwnBlockForParagraph makes a block and moves the paragraph into
// it that way, while MoveParagraphAsClones rebuilds the elements through CloneParagraphInto before
// it deletes. The ending selection is the shared state: deletion, insertion and styling act on it,
// so it must be set before them. Layout is updated after changes, before caret places are worked
// out again, and a set abort flag ends the operation with its earlier steps left applied.
DisplayPosition CanonicalAt(const Position& position) {
  return MakeDisplayPosition({position, Affinity::kDownstream});
}

bool SamePlace(const DisplayPosition& a, const DisplayPosition& b) {
  return Position::Equals(a.position(), b.position());
}

// A caret at both edges of its paragraph at once means that the paragraph is empty.
bool IsParagraphStartAndEnd(const DisplayPosition& caret) {
  return IsParagraphStart(caret, BoundaryCrossing::Never) &&
         IsParagraphEnd(caret, BoundaryCrossing::Never);
}

// A node laid out as a block.
bool IsBlock(const Node* node) { return node != nullptr && IsEnclosingBlock(node); }

bool IsRenderedTable(const Node* node) {
  return IsSpecialTagHtmlElement(node) && node->GetLayoutNode() != nullptr;
}

// Nodes are copied as bare shells for the caller to fill, but one that IsRenderedTable accepts is
// copied with its contents.
Node* CloneForParagraph(Node* node) { return node->Clone(IsRenderedTable(node)); }

// The element the editor makes for a new paragraph (division or paragraph element), empty.
Element* CreateDefaultParagraphElement(Document& document) {
  InProcessFrame* frame = document.frame();
  AppliedEditEditor* editor = frame != nullptr ? AppliedEditEditorOf(*frame) : nullptr;
  // A missing frame or editor, or a separator setting other than 1, gives a division.
  if (editor != nullptr && editor->DefaultParagraphSeparator() == 1) {
    return ParagraphElement::Create(document);
  }
  return DivElement::Create(document);
}

// For an element, other nodes in between are skipped, so whitespace between two list items does
// not hide the neighbouring item. For other nodes the direct sibling counts.
Node* PreviousElementOrNode(Node* node) {
  Node* sibling = node->previousSibling();
  if (!node->IsElementNode()) return sibling;
  while (sibling != nullptr && !sibling->IsElementNode()) sibling = sibling->previousSibling();
  return sibling;
}

Node* NextElementOrNode(Node* node) {
  Node* sibling = node->nextSibling();
  if (!node->IsElementNode()) return sibling;
  while (sibling != nullptr && !sibling->IsElementNode()) sibling = sibling->nextSibling();
  return sibling;
}

bool IsListOrListItem(const Node* node) {
  return node != nullptr && (IsListItem(node) || IsListContainerElement(node));
}

// The outermost quoting block around the position inside its highest editable root.
Node* OutermostQuotingBlock(const Position& position) {
  Node* root = OutermostEditableRoot(position);
  Node* found = nullptr;
  for (Node* node = position.AnchorNode(); node != nullptr && node != root;
       node = node->parentNode()) {
    // The walk goes on after a match: a later one is further out and replaces it. The root itself
    // is not tested.
    if (IsQuotationBlock(node)) found = node;
  }
  return found;
}

bool IsInsideQuotingBlock(const Position& position) {
  // Climbs past the editable root as well, so a quotation around the whole editable area counts
  // here, unlike in OutermostQuotingBlock.
  for (Node* node = position.AnchorNode(); node != nullptr; node = node->parentNode()) {
    if (IsQuotationBlock(node)) return true;
  }
  return false;
}

// A collapsed live range at the position, so that it follows the mutations of a move.
Range* LiveRangeAt(Document* document, const Position& position) {
  // Null in gives null out, which ReadLiveRange turns back into a null place, so callers need no
  // test of their own. A range that is returned stays registered until the caller unregisters it.
  if (position.IsNull()) return nullptr;
  const Position anchored = position.ToOffsetInAnchor();
  Node* container = anchored.ContainerNode();
  if (container == nullptr) return nullptr;
  const auto offset = static_cast<uint32_t>(anchored.OffsetInContainer());
  return Range::CreateWithBoundaries(document, container, offset, container, offset);
}

DisplayPosition ReadLiveRange(Range* range) {
  if (range == nullptr || range->start().container() == nullptr) return DisplayPosition();
  return CanonicalAt(Position::Make(range->start().container(), range->start().Offset()));
}

// The copy of a range keeps the inline elements around it inside its block (up to the
// constraining ancestor), so that the moved text keeps their style.
void WrapInInlineAncestors(DocumentFragment* fragment, const Position& from, const Position& to,
                           Node* constraining_ancestor) {
  Node* a = from.ContainerNode();
  Node* b = to.ContainerNode();
  if (a == nullptr || b == nullptr) return;
  Node* common = a;
  // Climbs from one end until the node also holds the other, which gives the closest common
  // ancestor.
  while (common != nullptr && common != b && !b->IsDescendantOf(common)) {
    common = common->parentNode();
  }
  if (common != nullptr && !common->IsElementNode()) common = common->parentNode();
  if (common == nullptr) return;
  Node* root = EditingRootOfPosition(from);
  SilentBindingErrorState errors(nullptr);
  // The walk goes outwards, so a new wrapper encloses the one made before it. Text in an italic in
  // a bold in a division becomes bold around italic around text; the division is a block and ends
  // the walk.
  for (Node* node = common; node != nullptr && node->IsElementNode() && node != root &&
                            node != constraining_ancestor && !IsBlock(node);
       node = node->parentNode()) {
    Node* wrapper = node->Clone(false);
    while (Node* child = fragment->firstChild()) wrapper->AppendChild(child, &errors);
    fragment->AppendChild(wrapper, &errors);
  }
}

SelectionEndpoints EndpointsBetween(const Position& base, const Position& extent,
                                    bool directional) {
  SelectionEndpoints endpoints;
  endpoints.base = base;
  endpoints.extent = extent;
  endpoints.directional = directional ? 1 : 0;
  return endpoints;
}

}  // namespace

// A selection_mode of 0 restores the selection inside the moved content. A style_mode of 0 carries
// the style of an empty paragraph along, and 1 asks the insertion to match the style at the
// destination.
void CompoundEdit::MoveParagraphRange(const DisplayPosition& start, const DisplayPosition& end,
                                      const DisplayPosition& destination, EditAbortFlag* abort,
                                      int32_t selection_mode, int32_t style_mode,
                                      Node* constraining_ancestor) {
  if (start.IsNull() || document() == nullptr || start == destination) return;
  // A destination strictly inside the range would be deleted with it, so the move is refused.
  if (ComparePositions(start.position(), destination.position()) < 0 &&
      ComparePositions(destination.position(), end.position()) < 0) {
    *abort = 1;
    return;
  }
  const bool directional = ending_selection().directional();

  // The ending selection as character indices from the start of the moved range.
  int32_t start_index = -1;
  // The value -1 marks that there is no selection to restore.
  int32_t end_index = -1;
  if (selection_mode == 0 && !ending_selection().IsNone()) {
    StyleAndLayoutUpdate();
    const DisplayPosition selection_start = ending_selection().DisplayStart();
    const DisplayPosition selection_end = ending_selection().DisplayEnd();
    if (ComparePositions(selection_start.position(), end.position()) <= 0 &&
        ComparePositions(selection_end.position(), start.position()) >= 0) {
      // An end of the selection that lies outside the moved range keeps index 0.
      start_index = end_index = 0;
      Node* scope = nullptr;
      const int32_t base = IndexForDisplayPosition(start, &scope);
      if (ComparePositions(selection_start.position(), start.position()) >= 0) {
        // With the range starting at index 40, a selection from 43 to 45 is kept as 3 and 5,
        // numbers that do not depend on where the content lands.
        start_index = IndexForDisplayPosition(selection_start, &scope) - base;
      }
      if (ComparePositions(selection_end.position(), end.position()) <= 0) {
        end_index = IndexForDisplayPosition(selection_end, &scope) - base;
      }
    }
  }

  // The neighbouring places are held as live ranges because the deletion changes the tree around
  // them, and a plain position could be left pointing into a removed node.
  Range* before_range =
      LiveRangeAt(document(), PreviousCaretPlace(start, BoundaryCrossing::Never).position());
  Range* after_range =
      LiveRangeAt(document(), NextCaretPlace(end, BoundaryCrossing::Never).position());
  // Must run on the exits from here until both places have been read, since the document goes on
  // updating registered ranges.
  auto drop_live_ranges = [this, before_range, after_range] {
    if (before_range != nullptr) document()->UnregisterLiveRange(before_range);
    if (after_range != nullptr) document()->UnregisterLiveRange(after_range);
  };

  const Position move_start =
      ForwardEquivalentPosition(start.position(), BoundaryCrossing::StopAfter);
  const Position move_end = BackwardEquivalentPosition(end.position(), BoundaryCrossing::StopAfter);

  // The copy of the moved content, taken before it is deleted.
  DocumentFragment* fragment = nullptr;
  // An empty paragraph leaves the fragment null, and the insertion further down still runs with
  // it.
  if (!(start == end) && ComparePositions(move_start, move_end) < 0) {
    const Position from = move_start.ToParentAnchored();
    const Position to = move_end.ToParentAnchored();
    Range* range = Range::CreateWithBoundaries(
        document(), from.ContainerNode(), static_cast<uint32_t>(from.OffsetInContainer()),
        to.ContainerNode(), static_cast<uint32_t>(to.OffsetInContainer()));
    SilentBindingErrorState errors(nullptr);
    fragment = range->CloneContents(&errors);
    document()->UnregisterLiveRange(range);
    if (fragment != nullptr) WrapInInlineAncestors(fragment, from, to, constraining_ancestor);
  }

  // An empty paragraph has no content to carry its look: its style goes along as a record
  // (with the typing style, without the block's own properties) and is applied where it lands.
  EditStyle* empty_paragraph_style = nullptr;
  if (start == end && style_mode == 0) {
    empty_paragraph_style = EditStyle::FromPosition(start.position(), kEditingPropertiesInEffect);
    empty_paragraph_style->MergeTypingStyle(document());
    empty_paragraph_style->RemoveBlockProperties();
  }

  // DeleteSelection works on the ending selection, so the content becomes that selection first. If
  // both ends coincide it deletes nothing, and the cleanup deals with the empty paragraph.
  SetEndingSelectionFromEndpoints(EndpointsBetween(move_start, move_end, false));
  DeleteSelection(abort, false, false, false, true);
  // The destination is passed on so that the cleanup does not remove the place where the copy is
  // to land.
  if (*abort == 0) CleanUpAfterDeletion(abort, destination);
  if (*abort != 0) {
    drop_live_ranges();
    return;
  }

  StyleAndLayoutUpdate();
  const DisplayPosition before = ReadLiveRange(before_range);
  const DisplayPosition after = ReadLiveRange(after_range);
  // The content around the removed paragraph would join into one line: keep them apart.
  if (!before.IsNull() &&
      (!IsParagraphEnd(before, BoundaryCrossing::Never) || SamePlace(before, after))) {
    InsertAtPosition(LineBreakElement::Create(*document()), before.position(), abort);
    if (*abort != 0) {
      drop_live_ranges();
      return;
    }
  }
  drop_live_ranges();

  StyleAndLayoutUpdate();
  Node* scope = nullptr;
  const DisplayPosition at = CanonicalAt(destination.position());
  // Measured after the deletion and before the insertion: content ahead of the destination may be
  // gone by now, and the copy will start at this index.
  const int32_t destination_index = IndexForDisplayPosition(at, &scope);

  if (ending_selection().IsNone() || at.IsNull()) {
    *abort = 1;
    return;
  }
  // The insertion works on the ending selection too, so it is collapsed to the destination, with
  // the direction saved at the start.
  SetEndingSelectionFromEndpoints(EndpointsBetween(at.position(), at.position(), directional));
  uint32_t options =
      FragmentInsertionEdit::kSelectReplacement | FragmentInsertionEdit::kMovingParagraph;
  if (style_mode == 1) options |= FragmentInsertionEdit::kMatchStyle;
  ApplyChild(FragmentInsertionEdit::Create(document(), fragment, options, kInputTypeNone), abort);
  if (*abort != 0) return;

  StyleAndLayoutUpdate();
  // The saved style is meant for a paragraph without content, so it is applied if the insertion
  // left a caret in an empty one.
  if (empty_paragraph_style != nullptr && ending_selection().IsCaret() &&
      IsParagraphStartAndEnd(ending_selection().DisplayStart())) {
    ApplyStyle(empty_paragraph_style, abort);
    if (*abort != 0) return;
  }

  if (selection_mode == 0 && start_index != -1 && scope != nullptr) {
    StyleAndLayoutUpdate();
    // Adding the saved offsets to the destination gives the new ends: index 10 with 3 and 5 gives
    // 13 and 15.
    const DisplayPosition first = DisplayPositionForIndex(destination_index + start_index, scope);
    const DisplayPosition last = DisplayPositionForIndex(destination_index + end_index, scope);
    if (!first.IsNull() && !last.IsNull()) {
      SetEndingSelectionFromEndpoints(
          EndpointsBetween(first.position(), last.position(), directional));
    }
  }
}

// Returns the new block or null. Null with the flag unset means that no block was made, for
// instance because the paragraph already has one to itself.
Element* CompoundEdit::EnsureOwnBlockForParagraph(const Position& position, EditAbortFlag* abort) {
  StyleAndLayoutUpdate();
  const DisplayPosition caret = CanonicalAt(position);
  if (caret.IsNull()) {
    // An editing root that holds nothing has no caret place: it gets a paragraph.
    Node* anchor = position.AnchorNode();
    if (anchor != nullptr && anchor == EditingRootOfPosition(position) && IsBlock(anchor) &&
        !HasRenderedDescendantsWithHeight(anchor->GetLayoutNode())) {
      return InsertDefaultParagraphAt(Position::Make(anchor, 0), abort);
    }
    return nullptr;
  }
  DisplayPosition paragraph_start = ParagraphStartOf(caret, BoundaryCrossing::Never);
  DisplayPosition paragraph_end = ParagraphEndOf(caret, BoundaryCrossing::Never);
  // The place after the paragraph tells whether its block is shared: if it lies in the same block,
  // something else lives there too.
  DisplayPosition next = NextCaretPlace(paragraph_end, BoundaryCrossing::Never);
  // No caret place follows in this editable content: the paragraph ends it.
  const bool ends_content = next.IsNull();
  if (next.IsNull()) next = paragraph_end;
  const Position upstream_start =
      BackwardEquivalentPosition(paragraph_start.position(), BoundaryCrossing::StopAfter);
  const Position upstream_end =
      BackwardEquivalentPosition(next.position(), BoundaryCrossing::StopAfter);
  if (ComparePositions(position, upstream_start) < 0) return nullptr;

  Node* start_node = upstream_start.AnchorNode();
  Node* end_node = upstream_end.AnchorNode();
  // A paragraph that starts its block is tested against that block.
  if (start_node != nullptr && !IsBlock(start_node) && IsBlockStart(paragraph_start)) {
    start_node = EnclosingBlock(start_node, BoundaryCrossing::Never);
  }
  if (IsBlock(start_node)) {
    // The editing root does not count as the paragraph's own block. With content in it, the code
    // goes on to make a block inside; without any, it gets a default paragraph.
    if (start_node == EditingRootOfPosition(upstream_start)) {
      if (!HasRenderedDescendantsWithHeight(start_node->GetLayoutNode())) {
        return InsertDefaultParagraphAt(upstream_start, abort);
      }
    } else if (!IsBlock(end_node)) {
      // The paragraph is alone in its block when the next place belongs to another block or does
      // not exist.
      if (EnclosingBlock(end_node, BoundaryCrossing::Never) != start_node || ends_content) {
        return nullptr;
      }
    } else if (!end_node->IsDescendantOf(start_node)) {
      return nullptr;
    }
  }
  if (paragraph_end.position().AnchorNode() == nullptr) return nullptr;

  Element* block = InsertDefaultParagraphAt(upstream_start, abort);
  if (*abort != 0 || block == nullptr) return nullptr;
  // Read before the move, which deletes the original nodes.
  const bool end_was_line_break = IsLineBreakTagElement(paragraph_end.position().AnchorNode());

  StyleAndLayoutUpdate();
  const DisplayPosition destination =
      CanonicalAt(MakePositionWithKind(block, 0, AnchorKind::BeforeChildren));
  // The new block has changed the tree, so the paragraph is looked up again from the caller's
  // position.
  const DisplayPosition again = CanonicalAt(position);
  paragraph_start = ParagraphStartOf(again, BoundaryCrossing::Never);
  paragraph_end = ParagraphEndOf(again, BoundaryCrossing::Never);
  // Selection mode 1 skips restoring the selection; style mode 0 takes the style of an empty
  // paragraph into the block.
  MoveParagraphRange(paragraph_start, paragraph_end, destination, abort, 1, 0, nullptr);
  if (*abort != 0) return nullptr;

  Node* last = block->lastChild();
  // A line break that ended the original paragraph is content and stays; one that turned up with
  // the move is taken out.
  if (IsLineBreakTagElement(last) && !end_was_line_break) {
    RemoveNode(last, abort);
    if (*abort != 0) return nullptr;
  }
  return block;
}

void CompoundEdit::CloneParagraphInto(const Position& start, const Position& end, Node* outer,
                                      Element* block, EditAbortFlag* abort) {
  if (outer == nullptr || block == nullptr) return;
  Node* last = block;
  // An editing host is not duplicated; the copies then go straight into the block.
  if (!outer->IsEditingHost()) {
    last = CloneForParagraph(outer);
    AppendToParent(last, block, abort);
    if (*abort != 0) return;
  }
  Node* start_node = start.AnchorNode();
  Node* end_node = end.AnchorNode();
  if (start_node == nullptr || end_node == nullptr) return;
  if (start_node != outer && last->IsElementNode() && start_node->IsDescendantOf(outer)) {
    std::vector<Node*> ancestors;
    // Collected from the inside out and cloned in reverse, so that a shell exists before the one
    // that goes into it. For a text in a bold inside outer, the bold is cloned first and the text
    // then goes into its copy.
    for (Node* node = start_node; node != nullptr && node != outer && !node->IsShadowRoot();
         node = node->parentNode()) {
      ancestors.push_back(node);
    }
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
      Node* clone = CloneForParagraph(*it);
      AppendToParent(clone, last, abort);
      if (*abort != 0) return;
      last = clone;
    }
  }
  if (!outer->IsConnected()) return;
  // The chain just built already covers the end, so there are no following nodes to copy.
  if (start_node == end_node || start_node->IsDescendantOf(end_node)) return;

  // The walk below is bounded by outer, so outer is raised until it contains the end as well.
  while (outer != nullptr && end_node != outer && !end_node->IsDescendantOf(outer)) {
    Node* parent = outer->parentNode();
    if (parent == nullptr || parent->IsShadowRoot()) break;
    outer = parent;
  }
  // The walker is the original whose copy is last. The two climb and advance together; if they got
  // out of step, copies would land at the wrong depth.
  Node* walker = start_node;
  for (Node* node = TreeTraversal::NextSkippingChildren(start_node, outer); node != nullptr;
       node = TreeTraversal::NextSkippingChildren(node, outer)) {
    // The clones' chain climbs with the walk so that each copy lands beside its original's
    // copied siblings.
    while (walker != nullptr && walker->parentNode() != node->parentNode()) {
      if (last == nullptr || last->IsShadowRoot() || last->parentNode() == nullptr) return;
      walker = walker->parentNode();
      last = last->parentNode();
    }
    if (last == nullptr || last->IsShadowRoot() || last->parentNode() == nullptr) return;
    Node* clone = node->Clone(true);
    InsertAfter(clone, last, abort);
    if (*abort != 0) return;
    // The end may lie inside the subtree just copied, so reaching an ancestor of it ends the walk
    // too.
    if (node == end_node || end_node->IsDescendantOf(node)) return;
    last = clone;
    walker = node;
  }
}

void CompoundEdit::MoveParagraphAsClones(const DisplayPosition& start, const DisplayPosition& end,
                                         Element* block, Node* outer, EditAbortFlag* abort) {
  if (start.IsNull() || end.IsNull() || document() == nullptr) return;
  DisplayPosition before = PreviousCaretPlace(start, BoundaryCrossing::StopAfter);
  // Nothing comes before the start: the place is cleared, and the separator at the end is then not
  // considered.
  if (SamePlace(before, start)) before = DisplayPosition();
  const DisplayPosition after = NextCaretPlace(end, BoundaryCrossing::StopAfter);
  const Position move_start =
      ForwardEquivalentPosition(start.position(), BoundaryCrossing::StopAfter);
  Position move_end = start == end
                          ? move_start
                          : BackwardEquivalentPosition(end.position(), BoundaryCrossing::StopAfter);
  // Pulling both ends inwards can make them cross; the range is then treated as empty.
  if (ComparePositions(move_start, move_end) > 0) move_end = move_start;

  // The copies are made while the originals still exist to be copied from.
  CloneParagraphInto(move_start, move_end, outer, block, abort);
  if (*abort != 0) return;
  SetEndingSelectionFromEndpoints(EndpointsBetween(move_start, move_end, false));
  if (ending_selection().IsRange()) {
    DeleteSelection(abort, false, false, false, true);
    if (*abort != 0) return;
  }
  CleanUpAfterDeletion(abort, DisplayPosition());
  if (*abort != 0) return;

  StyleAndLayoutUpdate();
  // This place is held as a plain position, so it must be shown to have survived the deletion
  // before the join is judged from it.
  Node* before_node = before.position().AnchorNode();
  if (before_node != nullptr && !before_node->IsConnected()) {
    *abort = 1;
    return;
  }
  before = CanonicalAt(before.position());
  if (before.IsNull() || IsRenderedTable(before.position().AnchorNode())) return;
  // A break goes in if the place before is now in the middle of a line, or shows where the place
  // after the paragraph does, meaning that the two have met.
  if ((!IsParagraphEnd(before, BoundaryCrossing::Never) &&
       !IsParagraphStart(before, BoundaryCrossing::Never)) ||
      SamePlace(before, after)) {
    InsertAtPosition(LineBreakElement::Create(*document()), before.position(), abort);
  }
}

// Runs after a deletion and finds the emptied paragraph through the ending selection. A null
// place, the destination itself or a paragraph with content left is not touched.
void CompoundEdit::CleanUpAfterDeletion(EditAbortFlag* abort, const DisplayPosition& destination) {
  StyleAndLayoutUpdate();
  const DisplayPosition caret = ending_selection().DisplayStart();
  if (caret.IsNull() || SamePlace(caret, destination) || !IsParagraphStartAndEnd(caret)) return;
  const Position forward = ForwardEquivalentPosition(caret.position(), BoundaryCrossing::StopAfter);
  Node* node = forward.AnchorNode();
  if (node == nullptr) return;
  // A node that holds the destination has to survive, or the content to be inserted would lose its
  // place.
  Node* keep = destination.position().AnchorNode();
  if (keep != nullptr && (keep == node || keep->IsDescendantOf(node))) return;

  if (IsLineBreakTagElement(node)) {
    RemoveAndPruneAncestors(node, abort, keep);
  } else if (IsBlock(node)) {
    // An emptied block that renders where the destination does is only pruned; otherwise it
    // goes with its emptied ancestors.
    if (!destination.IsNull() && SamePlace(CanonicalAt(caret.position()), destination)) {
      PruneEmptyAncestors(node, abort, keep);
    } else {
      RemoveAndPruneAncestors(node, abort, keep);
    }
  } else if (node->IsTextNode() && HasLineBreakAtPosition(forward)) {
    Text* text = static_cast<Text*>(node);
    // Here the empty line is a single character of a text. If that is the entire text, the node
    // goes; in a text of five with the break at offset 3, that one character is cut out.
    if (text->length() == 1) {
      RemoveAndPruneAncestors(node, abort, keep);
    } else {
      DeleteTextFromNode(text, forward.ToOffsetInAnchor().OffsetInContainer(), 1);
    }
  }
}

// True means that the item was replaced. False with the flag unset means that the case did not
// apply and the tree was not changed.
bool CompoundEdit::LeaveEmptyListItem(EditAbortFlag* abort) {
  if (document() == nullptr) return false;
  StyleAndLayoutUpdate();
  const DisplayPosition caret = ending_selection().DisplayStart();
  Node* item = EmptyListItemAround(caret);
  if (item == nullptr) return false;
  // The look of the item's caret, kept for the block that takes the item's place.
  EditStyle* style =
      EditStyle::FromNode(ending_selection().start().AnchorNode(), kInheritableEditingProperties);
  style->MergeTypingStyle(document());
  if (item->IsShadowRoot()) return false;
  Node* list = item->parentNode();
  // The list is split, removed or given a new neighbour below, so it must be editable and must not
  // be the editing root.
  if (list == nullptr || !(IsListTagAElement(list) || IsListTagBElement(list)) ||
      !list->IsEditableByStyle() || list == EditingRootOfPosition(caret.position())) {
    return false;
  }

  Element* new_block = nullptr;
  Node* list_parent = list->parentNode();
  if (IsListItemTagElement(list_parent)) {
    const DisplayPosition list_last =
        CanonicalAt(MakePositionWithKind(list, 0, AnchorKind::AfterChildren));
    const DisplayPosition parent_last =
        CanonicalAt(MakePositionWithKind(list_parent, 0, AnchorKind::AfterChildren));
    if (SamePlace(list_last, parent_last)) {
      // The nested list ends its outer item: the new item joins the outer list after it.
      SplitElementAt(static_cast<Element*>(list_parent), list);
      // After the split the list sits in an item part of its own; unwrapping that part puts the
      // list directly into the outer list.
      RemoveKeepingChildren(list->parentNode(), abort);
      if (*abort != 0) return false;
      new_block = ListItemElement::Create(*document());
    }
  } else if (IsListTagAElement(list_parent) || IsListTagBElement(list_parent)) {
    new_block = ListItemElement::Create(*document());
  }
  // Outside the nested cases above, the new block is an ordinary paragraph.
  if (new_block == nullptr) new_block = CreateDefaultParagraphElement(*document());

  Node* prev = PreviousElementOrNode(item);
  Node* next = NextElementOrNode(item);
  // The neighbours decide the place. Items a, empty, c become a list of a, the block and a list of
  // c; with empty, c the block goes before the list, and with a, empty after it.
  if (IsListOrListItem(next)) {
    if (IsListOrListItem(prev)) {
      // A middle item: the list splits around the new block.
      SplitElementAt(static_cast<Element*>(list), item);
      // The item's parent is now the half that begins with it, so inserting before that half puts
      // the block between the two.
      list = item->parentNode();
    }
    InsertBefore(new_block, list, abort);
    if (*abort != 0) return false;
    RemoveNode(item, abort);
  } else {
    InsertAfter(new_block, list, abort);
    if (*abort != 0) return false;
    // Without a list item or list on either side, the whole list goes instead of staying behind
    // empty.
    RemoveNode(IsListOrListItem(prev) ? item : list, abort);
  }
  if (*abort != 0) return false;

  // The placeholder gives the empty block a place for the caret, which the selection set next
  // depends on.
  AppendPlaceholder(new_block, abort);
  if (*abort != 0) return false;
  SetEndingSelectionFromEndpoints(
      EndpointsBetween(MakePositionWithKind(new_block, 0, AnchorKind::BeforeChildren),
                       MakePositionWithKind(new_block, 0, AnchorKind::BeforeChildren),
                       ending_selection().directional()));
  StyleAndLayoutUpdate();
  style->PrepareForPosition(ending_selection().DisplayStart(), 0);
  // The style was fitted to the new place; if nothing remains to apply, leaving the item has still
  // succeeded.
  if (style->IsEmpty()) return true;
  ApplyStyle(style, abort);
  return *abort == 0;
}

bool CompoundEdit::LeaveEmptyQuotedParagraph(EditAbortFlag* abort) {
  if (document() == nullptr || !ending_selection().IsCaret()) return false;
  StyleAndLayoutUpdate();
  const DisplayPosition caret = ending_selection().DisplayStart();
  Node* quote = OutermostQuotingBlock(caret.position());
  if (quote == nullptr || !IsParagraphStartAndEnd(caret)) return false;
  const DisplayPosition previous = PreviousCaretPlace(caret, BoundaryCrossing::Never);
  // A place before the caret that is itself quoted rules the case out: an empty paragraph is
  // handled here when no quoted content comes right before it.
  if (!previous.IsNull() && IsInsideQuotingBlock(previous.position())) return false;

  Element* line_break = LineBreakElement::Create(*document());
  InsertBefore(line_break, quote, abort, kParentMustBeEditable);
  if (*abort != 0) return false;
  StyleAndLayoutUpdate();
  DisplayPosition at_break = CanonicalAt(Position::BeforeNodeInParent(line_break));
  // If text stands directly before the quotation, the first break merely ends that line. A second
  // one gives the caret an empty line of its own.
  if (!IsParagraphStart(at_break, BoundaryCrossing::Never)) {
    InsertBefore(LineBreakElement::Create(*document()), line_break, abort);
    if (*abort != 0) return false;
    StyleAndLayoutUpdate();
    at_break = CanonicalAt(Position::BeforeNodeInParent(line_break));
  }
  SetEndingSelectionFromEndpoints(
      EndpointsBetween(at_break.position(), at_break.position(), ending_selection().directional()));

  const Position forward = ForwardEquivalentPosition(caret.position(), BoundaryCrossing::StopAfter);
  if (!HasLineBreakAtPosition(forward)) return false;
  Node* node = forward.AnchorNode();
  if (IsLineBreakTagElement(node)) {
    RemoveAndPruneAncestors(node, abort, nullptr);
  } else if (node != nullptr && node->IsTextNode()) {
    // The parent is taken before the deletion so that the pruning has a starting point whatever
    // happens to the text.
    Node* parent = node->parentNode();
    DeleteTextFromNode(static_cast<Text*>(node), 0, 1);
    if (parent != nullptr) PruneEmptyAncestors(parent, abort, nullptr);
  }
  return *abort == 0;
}

Position CompoundEdit::PositionOutsideLinkEdge(const Position& position, EditAbortFlag* abort) {
  if (position.IsNull()) return position;
  StyleAndLayoutUpdate();
  const DisplayPosition caret = CanonicalAt(position);
  Element* link = NearestAnchorAncestor(position);
  // A link laid out as a block is left alone: its edge is the edge of a block, not a place within
  // a line.
  if (link == nullptr || IsBlock(link)) return position;
  const DisplayPosition first =
      CanonicalAt(MakePositionWithKind(link, 0, AnchorKind::BeforeChildren));
  const DisplayPosition last =
      CanonicalAt(MakePositionWithKind(link, 0, AnchorKind::AfterChildren));
  // If the first and last places of the link coincide, the end wins and the position goes after
  // the link.
  const bool at_last = SamePlace(caret, last);
  if (!at_last && !SamePlace(caret, first)) return position;

  Node* anchor = position.AnchorNode();
  // When the position sits deeper than a child of the link, the link is pushed down onto its
  // contents and unwrapped. The link has to be looked up again afterwards, and there may be none.
  if (anchor != link && anchor->parentNode() != link) {
    PushElementDown(link, abort);
    if (*abort != 0) return position;
    link = NearestAnchorAncestor(position);
    if (link == nullptr) return position;
  }
  StyleAndLayoutUpdate();
  Position result;
  if (at_last) {
    const Position forward =
        ForwardEquivalentPosition(caret.position(), BoundaryCrossing::StopAfter);
    Node* forward_node = forward.AnchorNode();
    // A line break inside the link at its end keeps the position where it is, since the place
    // after the link would lie behind that break.
    if (HasLineBreakAtPosition(forward) && forward_node != nullptr &&
        forward_node->IsDescendantOf(link)) {
      return position;
    }
    result = Position::AfterNodeInParent(link);
  } else {
    result = Position::BeforeNodeInParent(link);
  }
  // The place outside the link can fall out of the editable area, for example when the link is
  // itself the editing root; the original position is then returned.
  if (result.IsNull() || EditingRootOfPosition(result) == nullptr) return position;
  return result;
}

// Replaces the ending selection with the contents of the element, so a caller that still needs its
// own selection saves it first. The styling edit for the element comes before the unwrapping,
// while the element is still there.
void CompoundEdit::PushElementDown(Element* element, EditAbortFlag* abort) {
  if (element == nullptr || document() == nullptr) return;
  SelectionEndpoints contents;
  contents.base = MakePositionWithKind(element, 0, AnchorKind::BeforeChildren);
  contents.extent = MakePositionWithKind(element, 0, AnchorKind::AfterChildren);
  contents.affinity = 1;
  SetEndingSelectionFromEndpoints(contents);
  ApplyChild(StylingEdit::CreateForElement(element, false), abort);
  if (*abort != 0) return;
  // The styling may already have taken the element out, and then there is nothing left to unwrap.
  if (element->IsConnected()) RemoveKeepingChildren(element, abort, kParentMustBeEditable);
}

}  // namespace engine
