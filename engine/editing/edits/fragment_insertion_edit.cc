// The fragment insertion edit's apply: preparing the fragment, deleting the selection, choosing
// where the content goes, inserting its top-level nodes and handing over to the cleanup and the
// merges (fragment_insertion_edit.h).

#include "engine/editing/edits/fragment_insertion_edit.h"

#include "base/trace/trace_scope.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/boundaries/block_boundaries.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/edits/markup_simplify_edit.h"
#include "engine/editing/edits/prepared_fragment.h"
#include "engine/editing/edits/quote_break_edit.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/editing_node_offsets.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/style/edit_style.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

// The default downstream affinity suits callers that hold a bare DOM position. A display position
// made before an edit has to be made again from its stored position once layout is up to date, as
// step 26 does with move_start and destination.
DisplayPosition Canonical(const Position& position, Affinity affinity = Affinity::kDownstream) {
  return MakeDisplayPosition({position, affinity});
}

// A null caret counts as not being at a paragraph end. Callers that negate the result, such as the
// leading-newline test in step 6, therefore treat a null caret like one in mid-paragraph and
// insert a break.
bool IsParagraphEndAt(const DisplayPosition& caret) {
  return !caret.IsNull() && IsParagraphEnd(caret, BoundaryCrossing::Never);
}

bool IsParagraphStartAt(const DisplayPosition& caret) {
  return !caret.IsNull() && IsParagraphStart(caret, BoundaryCrossing::Never);
}

// Base and extent are the same position, so the result is a collapsed selection. It is passed to
// SetEndingSelectionFromEndpoints, which makes it the place the next step works from.
SelectionEndpoints CaretEndpoints(const Position& position, int32_t affinity) {
  SelectionEndpoints ends;
  ends.base = position;
  ends.extent = position;
  ends.affinity = affinity;
  return ends;
}

// Whether the layout node of `node` shows its text as plain-text-only editable (user-modify 2).
bool IsPlainTextOnlyStyled(const Node* node) {
  return node != nullptr && node->GetLayoutNode() != nullptr && node->IsEditableByStyle() &&
         !node->IsRichlyEditableByStyle();
}

// The nearest quoting block at or above `node`, not beyond a shadow root.
Node* QuotingBlockAbove(Node* node) {
  // The walk starts at the node itself and ends at a shadow root, so a quotation around the shadow
  // host is not found. A null node yields null.
  for (Node* at = node; at != nullptr && !at->IsShadowRoot(); at = at->parentNode()) {
    if (IsQuotationBlock(at)) return at;
  }
  return nullptr;
}

// Null passes on purpose, since a position without an anchor has nothing to be disconnected.
// DoApply therefore tests the start anchor for null separately.
bool IsConnectedOrNull(const Node* node) { return node == nullptr || node->IsConnected(); }

// Does nothing for a document that has no frame or a frame without a selection owner.
void ClearEditorTypingStyle(Document* document) {
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  if (SelectionOwner* owner = frame != nullptr ? SelectionOwner::Of(*frame) : nullptr) {
    owner->editor().ClearTypingStyle();
  }
}

}  // namespace

DocumentFragment* FragmentFromPlainText(Document* document, const RefString& text) {
  if (document == nullptr) return nullptr;
  DocumentFragment* fragment = document->CreateDocumentFragment();
  if (!text.IsEmpty()) {
    BindingErrorState errors;
    fragment->AppendChild(document->CreateTextNode(text), &errors);
  }
  return fragment;
}

FragmentInsertionEdit* FragmentInsertionEdit::Create(Document* document, DocumentFragment* fragment,
                                                     uint32_t options, EditInputType input_kind) {
  return MakeGarbageCollected<FragmentInsertionEdit>(document, fragment, options, input_kind);
}

// The option bits are unpacked into separate fields because the apply clears some of them as it
// goes (match_style_, prevent_nesting_), while options_ keeps the value as passed. For example, 17
// is 16 + 1 and sets moving_paragraph_ and select_replacement_; 21 adds 4 and so match_style_ as
// well.
FragmentInsertionEdit::FragmentInsertionEdit(Document* document, DocumentFragment* fragment,
                                             uint32_t options, EditInputType input_kind)
    : CompoundEdit(document),
      select_replacement_((options & kSelectReplacement) != 0),
      smart_replace_((options & kSmartReplace) != 0),
      match_style_((options & kMatchStyle) != 0),
      fragment_(fragment),
      prevent_nesting_((options & kPreventNesting) != 0),
      moving_paragraph_((options & kMovingParagraph) != 0),
      input_kind_(input_kind),
      simplify_markup_((options & kSimplifyMarkup) != 0),
      options_(options) {}

// The stored positions are traced through their anchor nodes. A new member that points to a
// collected object, directly or through a position, has to be added here, or the collector may
// free what it refers to.
void FragmentInsertionEdit::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(start_of_inserted_content_.AnchorNode());
  tracer->TraceMember(end_of_inserted_content_.AnchorNode());
  tracer->TraceMember(insertion_style_);
  tracer->TraceMember(fragment_);
  tracer->TraceMember(start_of_inserted_range_.AnchorNode());
  tracer->TraceMember(end_of_inserted_range_.AnchorNode());
  CompoundEdit::Trace(tracer);
}

// The short way for one text node put in place of the selection. True means the replacement is
// finished, selection included. False means either that the case does not apply, and the caller
// goes on with the full insertion, or that a removal aborted, which is why the caller also tests
// the abort flag.
bool FragmentInsertionEdit::ReplaceTextOnly(PreparedFragment& fragment, EditAbortFlag* abort) {
  Node* only = fragment.FirstChild();
  if (only == nullptr || only->nextSibling() != nullptr || !only->IsTextNode() ||
      smart_replace_ != 0 || fragment.has_newline_at_start() || fragment.has_newline_at_end()) {
    return false;
  }
  // Text that would land inside a styled inline element needs that element split around it, which
  // only step 16 of the full insertion does.
  if (StyledInlineToSplit(ending_selection().start()) != nullptr) return false;
  StyleAndLayoutUpdate();
  // Read before the replacement, while the selection still marks the old end. The node found here
  // may be a line break that is no longer needed once text stands before it.
  const Position after =
      ForwardEquivalentPosition(ending_selection().end(), BoundaryCrossing::StopAfter);
  const Position start = ending_selection().start();
  const RefString data = static_cast<CharacterData*>(only)->data();
  const Position end = ReplaceSelectedText(data);
  if (end.IsNull()) return false;
  StyleAndLayoutUpdate();
  Node* after_node = after.AnchorNode();
  // The replacement may have taken this node out of its parent, so the parent is checked before a
  // position is built from it.
  if (after_node != nullptr && after_node->parentNode() != nullptr &&
      IsLineBreakTagElement(after_node) &&
      ShouldDropTrailingBreak(after_node, Canonical(Position::BeforeNodeInParent(after_node)))) {
    RemoveAndPruneAncestors(after_node, abort);
    if (*abort != 0) return false;
  }
  start_of_inserted_range_ = start;
  end_of_inserted_range_ = end;
  inserted_text_ = data;
  SelectionEndpoints ends;
  // With the select option the selection spans the new text from start to end. Otherwise both
  // endpoints are the end, which leaves a caret behind the text.
  ends.base = select_replacement_ != 0 && !start.IsNull() ? start : end;
  ends.extent = end;
  SetEndingSelectionFromEndpoints(ends);
  return true;
}

// The steps depend on their order: what the selection looked like is recorded before anything is
// deleted, and layout is brought up to date before positions are queried again after a change. Any
// step that sets the abort flag ends the apply at once, and so does finding that the content to
// work on has left the document.
void FragmentInsertionEdit::DoApply(EditAbortFlag* abort) {
  KILN_TRACE_SCOPE("kiln.editing", "FragmentInsertionEdit::DoApply");
  const DisplaySelection selection = ending_selection();
  if (selection.IsNone() || !IsConnectedOrNull(selection.start().AnchorNode()) ||
      !IsConnectedOrNull(selection.end().AnchorNode()) ||
      selection.start().AnchorNode() == nullptr ||
      EditingRootOfPosition(selection.start()) == nullptr) {
    return;
  }

  // 1. The fragment, prepared; a lone text replacing text takes the short way.
  PreparedFragment fragment(document(), fragment_, selection);
  // Both outcomes end here: a finished text replacement and an abort within it.
  if (ReplaceTextOnly(fragment, abort) || *abort != 0) return;

  // 2-3. The style of the insertion point, when it is to be matched.
  StyleAndLayoutUpdate();
  // Where both ends take plain text only there is no style to match. Clearing the flag leaves
  // insertion_style_ null and also lets step 16 split styled inline elements around the insertion
  // point.
  if (IsPlainTextOnlyStyled(selection.start().AnchorNode()) &&
      IsPlainTextOnlyStyled(selection.end().AnchorNode())) {
    match_style_ = 0;
  }
  // The style has to be read now, because deleting the range may remove the node it is computed
  // from.
  if (match_style_ != 0) {
    insertion_style_ =
        EditStyle::FromNode(selection.start().AnchorNode(), kInheritableEditingProperties);
    // The typing style waiting at the caret counts as part of the insertion point's style.
    insertion_style_->MergeTypingStyle(document());
  }

  // 4. What the selection looked like.
  const DisplayPosition visible_start = Canonical(
      selection.start(),
      selection.IsRange() ? Affinity::kDownstream : static_cast<Affinity>(selection.affinity()));
  // The ends of a range lean inwards: downstream at the start, upstream at the end. A range that
  // ends where a line wraps thus stays on the line it covers. A caret uses its own affinity for
  // both, so the two positions are equal.
  const DisplayPosition visible_end =
      Canonical(selection.end(), selection.IsRange() ? Affinity::kUpstream
                                                     : static_cast<Affinity>(selection.affinity()));
  // This and the matching start flag must be taken before the deletion, after which the old
  // paragraph edges can no longer be seen. They decide later whether the inserted paragraphs merge
  // with their neighbours.
  const bool end_was_end_of_paragraph =
      !visible_end.IsNull() && visible_end == ParagraphEndOf(visible_end, BoundaryCrossing::Never);
  const bool start_was_start_of_paragraph =
      !visible_start.IsNull() &&
      visible_start == ParagraphStartOf(visible_start, BoundaryCrossing::Never);
  Element* start_block =
      EnclosingBlock(visible_start.position().AnchorNode(), BoundaryCrossing::StopAfter);
  // After the deletion this pointer is only compared with null, so it still serves if the quoting
  // block itself was deleted.
  Node* quote = QuotingBlockAbove(selection.start().AnchorNode());
  const bool plain_text_selection = !SelectionStartIsRichlyEditable(selection);
  Element* root = EditingRootOfPosition(selection.start());

  // 5. Nesting is no concern where the content replaces whole paragraphs or fills the root.
  if ((start_was_start_of_paragraph && end_was_end_of_paragraph && quote == nullptr) ||
      start_block == root || IsListItem(start_block) || plain_text_selection) {
    // With the flag cleared, the paragraph split in step 7, the quote break in step 9 and the move
    // beside the block in step 12 are all skipped. A caret in an empty paragraph outside any
    // quotation is one such case, being at the paragraph's start and end at once.
    prevent_nesting_ = 0;
  }

  if (selection.IsRange()) {
    // 6. A selected range goes first.
    const bool merge = quote != nullptr || IsParagraphEndAt(visible_end) ||
                       (!visible_start.IsNull() && IsBlockStart(visible_start));
    // visible_start and visible_end describe the document before this call and are not used after
    // it, since the deletion can remove the nodes they refer to.
    DeleteSelection(abort, false, merge, false, true);
    if (*abort != 0) return;
    if (fragment.has_newline_at_start()) {
      StyleAndLayoutUpdate();
      const DisplayPosition at = ending_selection().DisplayStart();
      // A caret at the end of a non-empty paragraph with content after it already has the wanted
      // paragraph boundary, so it only moves across. With "ab|" followed by "cd" the caret goes
      // before "cd"; with "a|b" a break is inserted.
      if (!IsParagraphEndAt(at) || IsParagraphStartAt(at) || IsContentEnd(at)) {
        InsertParagraphBreak(abort, false, false);
      } else {
        SetEndingSelectionFromEndpoints(
            CaretEndpoints(NextCaretPlace(at, BoundaryCrossing::StopAfter).position(), 1));
      }
      if (*abort != 0) return;
    }
  } else {
    // 7. A caret: a leading paragraph break, and no blocks in the middle of a paragraph.
    if (fragment.has_newline_at_start()) {
      // The same choice as for a range, but here a null next place shows that there is no
      // following paragraph to move into, so a break is inserted.
      const DisplayPosition next = NextCaretPlace(visible_start, BoundaryCrossing::Never);
      if (IsParagraphEndAt(visible_start) && !IsParagraphStartAt(visible_start) && !next.IsNull()) {
        SetEndingSelectionFromEndpoints(CaretEndpoints(next.position(), 1));
      } else {
        InsertParagraphBreak(abort, false, false);
        if (*abort != 0) return;
        StyleAndLayoutUpdate();
      }
    }
    const DisplayPosition at = ending_selection().DisplayStart();
    // The paragraph is split and the caret goes back to the end of the first half: "ab|cd" becomes
    // "ab" and "cd" with the caret after "ab". The content then lands between the halves and not
    // inside either.
    if (prevent_nesting_ != 0 && quote == nullptr && !IsParagraphEndAt(at) &&
        !IsParagraphStartAt(at)) {
      InsertParagraphBreak(abort, false, false);
      if (*abort != 0) return;
      StyleAndLayoutUpdate();
      const DisplayPosition before =
          PreviousCaretPlace(ending_selection().DisplayStart(), BoundaryCrossing::StopAfter);
      SetEndingSelectionFromEndpoints(CaretEndpoints(before.position(), 1));
    }
  }

  // 8-9. The insertion point, out of quoted content when blocks must not nest in it.
  Position insertion = ending_selection().start();
  // A table structure around the insertion point rules this out, so content pasted into a cell
  // within a quotation stays in that cell.
  if (NearestAncestorMatching(insertion, IsQuotationBlock, BoundaryCrossing::SkipOver) != nullptr &&
      prevent_nesting_ != 0 &&
      NearestAncestorMatching(insertion, IsTableStructure, BoundaryCrossing::Never) == nullptr) {
    ApplyChild(BreakQuotedContentEdit::Create(document()), abort);
    if (*abort != 0) return;
    // The quote break is expected to leave the selection at a line break that marks the gap. The
    // position is taken relative to the parent before the line break is removed, so it stays
    // usable afterwards.
    Node* line_break = ending_selection().start().AnchorNode();
    if (line_break == nullptr) return;
    insertion = Position::BeforeNodeInParent(line_break);
    RemoveNodeBase(line_break, abort, kParentMustBeEditable);
    if (*abort != 0) return;
  }

  // 10-11.
  ProtectSpacesForSplit(&insertion);
  StyleAndLayoutUpdate();
  Node* forward_node =
      ForwardEquivalentPosition(insertion, BoundaryCrossing::StopAfter).AnchorNode();
  if (forward_node == nullptr) return;
  // A line break directly at the insertion point may only be holding an empty line open. It is
  // remembered here and judged in step 21, once the content stands before it.
  Node* end_br = IsLineBreakTagElement(forward_node) ? forward_node : nullptr;
  DisplayPosition before_br;
  if (end_br != nullptr) {
    // Taken before the insertion, because afterwards the caret place before the line break would
    // lie in the new content.
    before_br = PreviousCaretPlace(Canonical(Position::BeforeNodeInParent(end_br)),
                                   BoundaryCrossing::StopAfter);
  }
  // Kept for two later steps: step 12 may move the insertion point beside this block, and step 20
  // checks whether the block now follows the content.
  Element* insertion_block = EnclosingBlock(insertion.AnchorNode(), BoundaryCrossing::StopAfter);

  // 12. Blocks go beside the block they would land at the edge of, not inside it.
  if (prevent_nesting_ != 0 && insertion_block != nullptr && insertion_block != root &&
      !IsTableCell(insertion_block) && quote == nullptr) {
    const DisplayPosition at = Canonical(insertion);
    // At the end of a block the content goes after it, at the start before it. An empty block is
    // both: content goes after it, unless the fragment ends with a newline, in which case the
    // first test fails and the second puts the content before the block.
    if (!at.IsNull() && IsBlockEnd(at) && !(IsBlockStart(at) && fragment.has_newline_at_end())) {
      insertion = Position::AfterNodeInParent(insertion_block);
    } else if (!at.IsNull() && IsBlockStart(at)) {
      insertion = Position::BeforeNodeInParent(insertion_block);
    }
  }

  // 13-15.
  insertion = PositionOutsideLinkEdge(insertion, abort);
  if (*abort != 0) return;
  // Nothing is lost when matching style, because step 3 has already merged the typing style into
  // insertion_style_.
  ClearEditorTypingStyle(document());
  fragment.RemoveFixedTagElements();
  StyleAndLayoutUpdate();
  insertion = PositionPastPrecedingInlines(insertion);
  insertion = PositionOutsideTabRun(insertion);
  fragment.DropRedundantStyleSpan(insertion);

  // 16. Out of the styled inline elements around the insertion point, unless matching style.
  if (fragment.FirstChild() == nullptr) return;
  // Inside a list nothing is split here, as splitting up to a styled ancestor could cut through
  // the list's structure.
  if (match_style_ == 0 && NearestListAncestor(insertion.ContainerNode()) == nullptr) {
    Node* container = insertion.ContainerNode();
    // A split inside a text leaves the later part in the original node. With "ab|cd" the container
    // becomes "cd", and offset 0 in it is the same place as before. The text's two ends need no
    // split.
    if (insertion.Kind() == AnchorKind::Offset && container != nullptr && container->IsTextNode() &&
        insertion.OffsetInContainer() > 0 && !insertion.AtLastEditingPosition()) {
      SplitText(static_cast<Text*>(container), insertion.OffsetInContainer());
      insertion = Position::Make(container, 0);
    }
    // A styled element whose parent already holds the insertion point needs no split. Otherwise
    // the tree is split below that parent, so that <b>ab|cd</b> becomes <b>ab</b>|<b>cd</b> and
    // the content goes between the two.
    Element* styled = StyledInlineToSplit(insertion);
    if (styled != nullptr && styled->parentNode() != insertion.ContainerNode()) {
      Node* from = insertion.NodeAfter();
      if (from == nullptr) from = insertion.ContainerNode();
      Node* split = SplitAncestorsUpTo(from, styled->parentNode(), false);
      if (split != nullptr) insertion = Position::BeforeNodeInParent(split);
    }
  }

  // 17. The first node, as list items when a list lands in a list item.
  InsertionBounds bounds;
  Node* reference = fragment.FirstChild();
  // The sibling has to be read before the node is taken out of the fragment, which cuts the link.
  // The loop in step 18 does the same.
  Node* next = reference->nextSibling();
  PreparedFragment::RemoveNode(reference);
  bounds.reference = reference;
  // Looked up afresh, since steps 12 to 16 may have moved the insertion point out of
  // insertion_block.
  Element* block = EnclosingBlock(insertion.AnchorNode(), BoundaryCrossing::StopAfter);
  // A list also counts when it is the first child of a wrapping node. A list further in, or after
  // another child, does not.
  const bool is_list =
      IsListContainerElement(reference) || IsListContainerElement(reference->firstChild());
  // The item's parent must be editable because the new items become children of that parent, next
  // to the existing item.
  if (is_list && block != nullptr && IsListItem(block) && block->parentNode() != nullptr &&
      block->parentNode()->IsEditableByStyle()) {
    // The returned node is the one the remaining top-level nodes follow; it need not be the node
    // passed in.
    bounds.reference = InsertAsListItems(reference, block, insertion, &bounds, abort);
    if (*abort != 0) return;
  } else {
    InsertAtPosition(reference, insertion, abort);
    if (*abort != 0) return;
    bounds.first = bounds.last = bounds.reference = reference;
  }

  // 18. The rest after it.
  bool plain_text = false;
  if (bounds.reference != nullptr && bounds.reference->IsConnected()) {
    plain_text = IsPlainTextWrapperDiv(bounds.reference);
    // Inserting each node after the one before it keeps the fragment's order. plain_text stays
    // true only while every top-level node is a plain-text line wrapper.
    while (next != nullptr) {
      Node* node = next;
      next = node->nextSibling();
      PreparedFragment::RemoveNode(node);
      InsertAfter(node, bounds.reference, abort);
      if (*abort != 0) return;
      bounds.NoteInserted(node);
      // An insertion can leave the node outside the document without an abort. It cannot serve as
      // the next reference then, so the apply ends.
      if (!node->IsConnected()) return;
      bounds.reference = node;
      plain_text = plain_text && IsPlainTextWrapperDiv(node);
    }
  }

  // 19.
  if (IsRichlyEditablePosition(insertion)) RemoveUnrenderedTextAtEnds(&bounds);

  // 20. Content put before a block that followed the insertion point starts its own line.
  StyleAndLayoutUpdate();
  // Trimming unrendered text in step 19 may have removed all that was inserted.
  if (bounds.first == nullptr || !bounds.first->IsConnected()) return;
  if (insertion_block != nullptr && !insertion_block->IsConnected()) insertion_block = nullptr;
  const DisplayPosition start_inserted = Canonical(Position::StartOfNode(bounds.first));
  if (!start_inserted.IsNull() && insertion_block != nullptr &&
      insertion_block->parentNode() == insertion.AnchorNode()) {
    // Compares the stored insertion offset with the block's present index. If the block was child
    // 2 and one node went in at offset 2, the block is now child 3, and 2 < 3 shows it follows the
    // content. Had the content gone after the block, the offset would be 3 and the index 2.
    const int32_t offset =
        insertion.Kind() == AnchorKind::After || insertion.Kind() == AnchorKind::AfterChildren
            ? LastOffsetForEditing(insertion.AnchorNode())
            : insertion.OffsetInContainer();
    if (offset < IndexOfNode(insertion_block) && !IsParagraphStartAt(start_inserted)) {
      InsertAtPosition(LineBreakElement::Create(*document()), start_inserted.position(), abort);
      if (*abort != 0) return;
    }
  }

  // 21. A line break that only held the line open goes.
  StyleAndLayoutUpdate();
  // Plain-text line wrappers make the old line break redundant in every case. Otherwise it goes
  // only if it is judged unneeded, and it stays when a fragment ending in a newline goes into a
  // plain-text selection, where it still provides the last line.
  if (end_br != nullptr &&
      (plain_text || (ShouldDropTrailingBreak(end_br, before_br) &&
                      !(fragment.has_newline_at_end() && plain_text_selection)))) {
    Node* parent = end_br->parentNode();
    // The bounds must be told before the removal, while the node's neighbours can still be found.
    // The same holds for the emptied ancestor below.
    bounds.WillRemoveNode(end_br);
    RemoveNode(end_br, abort, kParentMustBeEditable);
    if (*abort != 0) return;
    if (Node* prunable = parent != nullptr ? TopmostPrunableNode(parent, nullptr) : nullptr) {
      bounds.WillRemoveNode(prunable);
      RemoveNode(prunable, abort, kParentMustBeEditable);
      if (*abort != 0) return;
    }
  }

  // 22-23. The cleanup.
  NormaliseInsertedMarkup(&bounds, abort);
  if (*abort != 0) return;
  RemoveRedundantStyles(&bounds, abort);
  if (*abort != 0) return;
  if (simplify_markup_ != 0 && bounds.first != nullptr) {
    StyleAndLayoutUpdate();
    // The second argument is the node following the inserted content in pre-order, so it marks
    // where the simplification stops.
    ApplyChild(MakeGarbageCollected<MarkupSimplifyEdit>(bounds.first, bounds.PastLastLeaf()),
               abort);
    if (*abort != 0) return;
  }
  // The cleanup may have removed everything, which leaves nothing to merge or select.
  if (bounds.first == nullptr || !bounds.first->IsConnected()) return;

  // 24-25.
  start_of_inserted_content_ = Position::StartOfNode(bounds.first);
  end_of_inserted_content_ = Position::EndOfNode(bounds.LastLeaf());
  StyleAndLayoutUpdate();
  // Decided before step 26, which moves inserted content and would change the answer. Step 26
  // itself needs the result, and the merge proper waits until step 28.
  merge_end_ = ShouldMergeEnd(end_was_end_of_paragraph) ? 1 : 0;

  // 26. The first inserted paragraph joins the one before it.
  if (ShouldMergeStart(start_was_start_of_paragraph, fragment.has_newline_at_start(),
                       quote != nullptr)) {
    DisplayPosition move_start = PositionAtStartOfInserted();
    // The caret place just before the content is the end of the preceding paragraph, which the
    // first inserted paragraph is to join.
    DisplayPosition destination = PreviousCaretPlace(move_start, BoundaryCrossing::StopAfter);
    Node* destination_node = destination.position().AnchorNode();
    if (merge_end_ != 0 && destination_node != nullptr) {
      Node* inline_top = EnclosingInline(destination_node);
      // The destination lies inside an inline element with more content after it. When the end is
      // to merge as well, a line break in front of the reference node keeps the inserted content
      // from being drawn into that element.
      if (inline_top != destination_node && inline_top->nextSibling() != nullptr &&
          bounds.reference != nullptr) {
        InsertBefore(LineBreakElement::Create(*document()), bounds.reference, abort,
                     kParentMustBeEditable);
        if (*abort != 0) return;
      }
    }
    // Both ends lie in one paragraph, so whatever follows the content on the same line would be
    // moved along with it. The line break added at the end confines the move to what was inserted.
    if (ParagraphStartOf(PositionAtEndOfInserted(), BoundaryCrossing::Never) == move_start) {
      InsertAtPosition(LineBreakElement::Create(*document()), end_of_inserted_content_, abort);
      if (*abort != 0) return;
      if (!IsConnectedOrNull(move_start.position().AnchorNode())) return;
    }
    StyleAndLayoutUpdate();
    // The line breaks inserted above changed the layout, so both carets are made canonical again
    // from their stored positions.
    move_start = Canonical(move_start.position());
    destination = Canonical(destination.position());
    MoveParagraphRange(move_start, ParagraphEndOf(move_start, BoundaryCrossing::Never), destination,
                       abort, 1, 0, nullptr);
    if (*abort != 0) return;
    StyleAndLayoutUpdate();
    // The move re-inserts the paragraph and leaves it selected, so the selection's start is the
    // new start of the content. The end is replaced only if its anchor was removed; with several
    // paragraphs it usually lies in a later one that did not move.
    start_of_inserted_content_ = ForwardEquivalentPosition(
        ending_selection().DisplayStart().position(), BoundaryCrossing::StopAfter);
    if (!IsConnectedOrNull(end_of_inserted_content_.AnchorNode())) {
      end_of_inserted_content_ = BackwardEquivalentPosition(
          ending_selection().DisplayEnd().position(), BoundaryCrossing::StopAfter);
    }
  }

  // 27. A trailing paragraph break of the fragment.
  Position last_to_select;
  if (fragment.has_newline_at_end()) {
    const DisplayPosition end = PositionAtEndOfInserted();
    const DisplayPosition after = NextCaretPlace(end, BoundaryCrossing::Never);
    Node* last_leaf = bounds.LastLeaf();
    // A paragraph already follows, so the selection can simply end at its start and no break is
    // added.
    if (!end_was_end_of_paragraph && IsParagraphEndAt(end) && !after.IsNull()) {
      last_to_select = ForwardEquivalentPosition(after.position(), BoundaryCrossing::StopAfter);
    } else if (TextControlHostOf(root) != nullptr && last_leaf != nullptr) {
      // A text control holds lines and not blocks, so the trailing newline becomes a line break
      // element. If something already follows the last leaf, none is added.
      if (last_leaf->nextSibling() == nullptr) {
        InsertAfter(LineBreakElement::Create(*document()), last_leaf, abort);
        if (*abort != 0) return;
      }
      SetEndingSelectionFromEndpoints(CaretEndpoints(Position(last_leaf, AnchorKind::After), 1));
      last_to_select = ending_selection().DisplayStart().position();
    } else if (!IsParagraphStartAt(end)) {
      SetEndingSelectionFromEndpoints(CaretEndpoints(end.position(), 1));
      Element* end_block = EnclosingBlock(end.position().AnchorNode(), BoundaryCrossing::StopAfter);
      // In a list the trailing break becomes a new empty item after the current one, so the caret
      // stays in the list.
      if (end_block != nullptr && IsListItem(end_block)) {
        Element* item = ListItemElement::Create(*document());
        InsertAfter(item, end_block, abort);
        if (*abort != 0) return;
        SetEndingSelectionFromEndpoints(CaretEndpoints(Position::FirstInNode(item), 1));
      } else {
        Node* outer_quote = nullptr;
        if (quote == nullptr && bounds.first != nullptr) {
          // The climb stops at the parent of the first inserted node, so only quotations that came
          // with the fragment count. Later matches overwrite earlier ones, which leaves the
          // outermost.
          Node* stop = bounds.first->parentNode();
          for (Node* at = end.position().AnchorNode(); at != nullptr && at != stop;
               at = at->parentNode()) {
            if (IsQuotationBlock(at)) outer_quote = at;
          }
        }
        InsertParagraphBreak(abort, true, outer_quote != nullptr);
      }
      if (*abort != 0) return;
      StyleAndLayoutUpdate();
      last_to_select = ending_selection().DisplayStart().position();
      // The paragraph or item just created belongs to the replacement too and is recorded with the
      // inserted nodes.
      NoteInsertedNode(last_to_select.AnchorNode());
    }
  } else {
    // 28. The last inserted paragraph joins the one after it.
    MergeEndIfNeeded(abort);
    if (*abort != 0) return;
  }

  // 29-31.
  if (ShouldAddSmartSpaces()) {
    AddSmartSpaces(abort);
    if (*abort != 0) return;
  }
  // Plain-text lines are not given the insertion point's style, so the flag is cleared before the
  // completion, which would apply it.
  if (plain_text) match_style_ = 0;
  // Only a replacement that comes down to a single text node reports its text. In all other cases
  // inserted_text_ stays empty.
  if (bounds.first == bounds.last && bounds.first != nullptr && bounds.first->IsTextNode()) {
    inserted_text_ = static_cast<CharacterData*>(bounds.first)->data();
  }
  // A null last_to_select means that no trailing paragraph break decided where the selection
  // should end.
  CompleteReplacement(last_to_select, abort);
}

}  // namespace engine
