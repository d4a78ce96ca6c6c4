// The paragraph split edit (see paragraph_separator_edit.h).

#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/boundaries/block_boundaries.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/edits/applied_edit_editor.h"
#include "engine/editing/edits/editing_whitespace.h"
#include "engine/editing/edits/line_break_insert_edit.h"
#include "engine/editing/edits/line_breaks_at_positions.h"
#include "engine/editing/edits/paragraph_separator_edit.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/style/edit_style.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/events/input_event.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {
namespace {

// Perform reduces the ending selection to one position, chooses the block to add and then takes
// one of three ways: the new block goes after a caret that ends its block, in front of one that
// starts it, or receives the content that follows a caret inside it. The local `insertion` carries
// the split point through all three and is re-anchored whenever the tree around it changes.
// Questions about display positions depend on layout, so tree changes are followed by an update
// before the next such question. A step that sets the abort flag ends the edit, and earlier steps
// stay made. The style remembered on the way is applied again only at the end of the third way.
constexpr char16_t kNoBreakSpace = 0x00A0;

// Built on first use and never freed, so the returned reference stays valid.
const RefString& NoBreakSpaceString() {
  static const RefString& text = *new RefString(MakeRefString16(&kNoBreakSpace, 1));
  return text;
}

DisplayPosition Shown(const Position& position, Affinity affinity = Affinity::kDownstream) {
  return MakeDisplayPosition({position, affinity});
}

Position MostForward(const Position& position) {
  return ForwardEquivalentPosition(position, BoundaryCrossing::StopAfter);
}
Position MostBackward(const Position& position) {
  return BackwardEquivalentPosition(position, BoundaryCrossing::StopAfter);
}

// The first position inside `node`: offset 0 of a text, else before its children.
Position FirstPositionInside(Node* node) {
  return node->IsTextNode() ? Position::Make(node, 0)
                            : MakePositionWithKind(node, 0, AnchorKind::BeforeChildren);
}

// Headings: the paragraph after one is a plain paragraph, and the heading's look stays behind.
bool IsHeading(const Node* node) {
  static const InternedString& h1 = PermanentTagName("h1");
  static const InternedString& h2 = PermanentTagName("h2");
  static const InternedString& h3 = PermanentTagName("h3");
  static const InternedString& h4 = PermanentTagName("h4");
  static const InternedString& h5 = PermanentTagName("h5");
  static const InternedString& h6 = PermanentTagName("h6");
  return IsHtmlElementWithAnyTag(node, {&h1, &h2, &h3, &h4, &h5, &h6});
}

bool IsDivision(const Node* node) {
  static const InternedString& div = PermanentTagName("div");
  return IsHtmlElementWithAnyTag(node, {&div});
}

// Blocks a new paragraph never splits: forms; and places beside tables and rules.
bool IsForm(const Node* node) {
  static const InternedString& form = PermanentTagName("form");
  return IsHtmlElementWithAnyTag(node, {&form});
}
bool IsRule(const Node* node) {
  static const InternedString& hr = PermanentTagName("hr");
  return IsHtmlElementWithAnyTag(node, {&hr});
}

// Layout decides when there is a layout node: a division laid out as a table cell counts, and a
// cell element laid out as something else does not. The tag is consulted only for a node without
// layout.
bool IsTableCellBlock(const Node* node) {
  const LayoutNode* layout_node = node->GetLayoutNode();
  return layout_node != nullptr ? layout_node->IsOfKind(kLayoutKindTableCell)
                                : IsTableCellTagElement(node);
}

// The result is not yet in the tree. A document without a frame, or a frame without an editor,
// gets a division, as does any separator setting other than 1.
Element* DefaultParagraphFor(Document& document) {
  InProcessFrame* frame = document.frame();
  AppliedEditEditor* editor = frame != nullptr ? AppliedEditEditorOf(*frame) : nullptr;
  if (editor != nullptr && editor->DefaultParagraphSeparator() == 1) {
    return ParagraphElement::Create(document);
  }
  return DivElement::Create(document);
}

// Holds the document's lifecycle transitions while the style is read.
class TransitionLockScope {
 public:
  explicit TransitionLockScope(Document* document) : document_(document) {
    if (document_ != nullptr) document_->RaiseLifecycleTransitionLock();
  }
  ~TransitionLockScope() {
    if (document_ != nullptr) document_->LowerLifecycleTransitionLock();
  }
  // A copy would lower the lock a second time for a single raise.
  TransitionLockScope(const TransitionLockScope&) = delete;
  TransitionLockScope& operator=(const TransitionLockScope&) = delete;

 private:
  Document* document_;
};

}  // namespace

ParagraphSplitEdit::ParagraphSplitEdit(Document* document, bool must_use_default_paragraph,
                                       bool paste_quote_into_unquoted_area)
    : CompoundEdit(document),
      must_use_default_paragraph_(must_use_default_paragraph),
      paste_quote_into_unquoted_area_(paste_quote_into_unquoted_area) {}

ParagraphSplitEdit* ParagraphSplitEdit::Create(Document* document, bool must_use_default_paragraph,
                                               bool paste_quote_into_unquoted_area) {
  return MakeGarbageCollected<ParagraphSplitEdit>(document, must_use_default_paragraph,
                                                  paste_quote_into_unquoted_area);
}

ParagraphSplitEdit* InsertParagraphSeparatorEdit::Create(Document* document,
                                                         bool must_use_default_paragraph,
                                                         bool paste_quote_into_unquoted_area) {
  return ParagraphSplitEdit::Create(document, must_use_default_paragraph,
                                    paste_quote_into_unquoted_area);
}

EditInputType ParagraphSplitEdit::InputKind() const { return kInputTypeInsertParagraph; }

// The style is held by a plain pointer, so the collector learns only here that this edit still
// needs it.
void ParagraphSplitEdit::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(style_before_insertion_);
  CompoundEdit::Trace(tracer);
}

// Base and extent are the same position; the directional flag is carried over from the selection
// being replaced.
void ParagraphSplitEdit::SetCaret(const Position& position) {
  SelectionEndpoints endpoints;
  endpoints.base = endpoints.extent = position;
  endpoints.directional = ending_selection().directional() ? 1 : 0;
  SetEndingSelectionFromEndpoints(endpoints);
}

void ParagraphSplitEdit::InsertInCopyOfListChild(Element* block, Node* list_child, bool before,
                                                 EditAbortFlag* abort) {
  if (!list_child->IsElementNode()) return;
  Element* item = static_cast<Element*>(list_child)->CloneWithoutChildren();
  // The copy is outside the document: the block goes into it directly, not as a step.
  SilentBindingErrorState errors(nullptr);
  // Only the insertion of the copy below is an undoable step, so undoing it takes the copy out
  // with the block still inside.
  item->AppendChild(block, &errors);
  if (before) {
    InsertBefore(item, list_child, abort);
  } else {
    InsertAfter(item, list_child, abort);
  }
}

// Works in a fixed order: delete a range, find the block and list child, fall back to a line break
// where needed, step out of a link edge, remember the style, leave an empty list item, and only
// then build the new block. Several early returns leave the abort flag untouched, so a clear flag
// does not prove that a block was added.
void ParagraphSplitEdit::Perform(EditAbortFlag* abort) {
  const DisplaySelection selection = ending_selection();
  if (selection.IsNone()) return;
  // A selection whose ends have left the document gives nothing to split, and the edit ends
  // without a change.
  for (Node* node : {selection.start().AnchorNode(), selection.end().AnchorNode()}) {
    if (node != nullptr && !node->IsConnected()) return;
  }
  Position pos = selection.start();
  Affinity affinity = selection.affinity() == 1 ? Affinity::kDownstream : Affinity::kUpstream;

  // A selected range goes first; the style it showed is kept for the new paragraph.
  if (selection.IsRange()) {
    StyleAndLayoutUpdate();
    // Taken before the deletion, since the content that shows this style is about to go.
    CaptureStyleBeforeSplit(pos);
    if (ending_selection().IsRange()) {
      DeleteSelection(abort, false, true, true, true);
      if (*abort != 0) return;
    }
    // The deletion may have removed the node `pos` was anchored in, so position and affinity are
    // both taken afresh.
    pos = ending_selection().start();
    affinity = ending_selection().affinity() == 1 ? Affinity::kDownstream : Affinity::kUpstream;
  }

  StyleAndLayoutUpdate();
  Node* container = pos.ToParentAnchored().ContainerNode();
  if (container == nullptr) return;
  Element* start_block = EnclosingBlock(container, BoundaryCrossing::Never);
  Node* list_child =
      container->IsHtmlElement() || container->IsTextNode() ? NearestListChild(container) : nullptr;
  // A text node or other non-HTML child directly in a list is treated as no list child, which also
  // ensures that InsertInCopyOfListChild gets an element to copy.
  if (list_child != nullptr && !list_child->IsHtmlElement()) list_child = nullptr;
  const Position canonical = Shown(pos).position();
  Node* canonical_node = canonical.AnchorNode();

  // Where no block can be split, a line break does the job.
  Node* block_parent = start_block != nullptr ? start_block->parentNode() : nullptr;
  // A shadow root cannot be copied or have a sibling, hence the tests on both the block and its
  // parent. The table test is made only for a node with layout, while a rule is recognized by its
  // tag alone.
  if (start_block == nullptr || start_block->IsShadowRoot() || block_parent == nullptr ||
      block_parent->IsShadowRoot() || IsTableCellBlock(start_block) || IsForm(start_block) ||
      (canonical_node != nullptr &&
       ((canonical_node->GetLayoutNode() != nullptr && DisplaysInsideTable(canonical_node)) ||
        IsRule(canonical_node)))) {
    ApplyChild(LineBreakInsertEdit::Create(document()), abort);
    return;
  }

  // The position is first moved back among its equivalents; if no caret can stand there, the
  // forward equivalent is taken instead.
  Position insertion = MostBackward(pos);
  if (!IsCaretCandidate(insertion)) insertion = MostForward(insertion);
  // Kept from before the link step, so that the link around the same place can be looked up again
  // afterwards.
  const Position first = insertion;
  Element* link_before = NearestAnchorAncestor(first);
  insertion = PositionOutsideLinkEdge(insertion, abort);
  if (*abort != 0) return;
  // Stepping out of a link may have moved it; a list child that was the link follows it.
  if (list_child != nullptr && list_child == link_before) {
    list_child = NearestAnchorAncestor(first);
  }

  StyleAndLayoutUpdate();
  // This second capture replaces the one made before a deletion only when the caret now starts or
  // ends its paragraph; otherwise the earlier style stays remembered.
  CaptureStyleBeforeSplit(insertion);
  if (LeaveEmptyListItem(abort) || *abort != 0) return;

  Element* block_to_insert = nullptr;
  bool nest_new_block = false;
  // An editing host cannot be split from inside, because a sibling of it would lie outside the
  // editable area. The new block is therefore nested as a child of the host, and `nest_new_block`
  // steers the later insertions accordingly.
  if (start_block->IsEditingHost()) {
    block_to_insert = DefaultParagraphFor(*document());
    nest_new_block = true;
  } else if (NeedsDefaultParagraph(start_block)) {
    block_to_insert = DefaultParagraphFor(*document());
  } else {
    // Note: the copy goes without the id, which names the block it was copied from.
    block_to_insert = start_block->CloneWithoutChildren();
    block_to_insert->RemoveAttribute(GetDomNames().id_attr);
  }
  if (block_to_insert == nullptr) return;

  const DisplayPosition vis = Shown(insertion, affinity);
  // When there is no display position both flags are false, and `previous` further down is null,
  // so the edit takes the way that puts the block in front.
  const bool first_in_block = !vis.IsNull() && IsBlockStart(vis);
  const bool last_in_block = !vis.IsNull() && IsBlockEnd(vis);

  // Tested before the start of the block, so an empty block, where the caret is at both ends, gets
  // its new block after it.
  if (last_in_block) {
    // The caret ends its block: the new block follows it.
    if (nest_new_block) {
      // With the caret in an empty host, the host ends up with two paragraphs: `own` for the line
      // the caret was on, and the new block, which receives the caret.
      if (first_in_block && !HasLineBreakAtDisplayPosition(vis)) {
        // An empty editing host gets a paragraph of its own for the first line.
        Element* own = DefaultParagraphFor(*document());
        AppendToParent(own, start_block, abort);
        if (*abort != 0) return;
        AppendPlaceholder(own, abort);
        if (*abort != 0) return;
      }
      AppendToParent(block_to_insert, start_block, abort);
    } else {
      if (paste_quote_into_unquoted_area_) {
        if (Node* quote = OutermostAncestorMatching(canonical, &IsQuotationBlock,
                                                    BoundaryCrossing::Never, nullptr)) {
          // From here on `start_block` is the quote, so the insertion goes after the whole quote
          // and the ancestors to recreate are counted up to it.
          if (quote->IsElementNode()) start_block = static_cast<Element*>(quote);
        }
      }
      // When the start block is the list item itself, its copy already is a new item. When the
      // block only sits inside the item, for instance a paragraph in it, the item has to be copied
      // around the new block.
      if (list_child != nullptr && list_child != start_block) {
        InsertInCopyOfListChild(block_to_insert, list_child, false, abort);
      } else if (IsDivision(block_to_insert)) {
        InsertAfter(block_to_insert, TopEquivalentContainer(start_block), abort);
      } else {
        InsertAfter(block_to_insert, start_block, abort);
      }
    }
    if (*abort != 0) return;
    Node* beside = PositionOutsideTabRun(insertion).AnchorNode();
    std::vector<Element*> ancestors;
    // A caret anchored directly in the block has no inline elements around it to recreate.
    if (beside != nullptr && beside != start_block) {
      ancestors = AncestorsWithinBlock(beside, start_block);
    }
    Element* parent = CloneAncestorsInto(ancestors, block_to_insert, abort);
    if (*abort != 0 || parent == nullptr) return;
    // The innermost element is still empty, and the placeholder gives it a line on which the caret
    // can stand.
    AppendPlaceholder(parent, abort);
    if (*abort != 0) return;
    SetCaret(FirstPositionInside(parent));
    return;
  }

  const DisplayPosition previous =
      vis.IsNull() ? DisplayPosition() : PreviousCaretPlace(vis, BoundaryCrossing::Never);
  // A previous caret place in another block, or none at all, means that nothing in this block
  // comes before the caret, even when the block-start test said no.
  if (first_in_block || previous.IsNull() || !ShareBlock(previous, vis)) {
    // The caret starts its block: the new (empty) block goes in front, the caret stays.
    insertion = PositionOutsideTabRun(insertion);
    // Stays null when the list branch below has already put the block in, which makes the later
    // insertion skip itself.
    Node* reference = nullptr;
    if (!first_in_block) {
      reference = insertion.AnchorNode();
      if (reference == start_block && nest_new_block) {
        // Inserting before the host would leave the editable area, so the position's offset is
        // turned into the child that follows the caret.
        reference = start_block->ChildAt(static_cast<uint32_t>(
            insertion.Kind() == AnchorKind::Offset ? insertion.StoredOffset()
                                                   : insertion.OffsetInContainer()));
      }
    } else if (nest_new_block) {
      reference = start_block->firstChild();
    } else if (list_child != nullptr && list_child != start_block) {
      InsertInCopyOfListChild(block_to_insert, list_child, true, abort);
      if (*abort != 0) return;
    } else {
      reference = start_block;
    }
    // The list branch may have just changed the tree, and the forward search needs current layout.
    StyleAndLayoutUpdate();
    insertion = MostForward(insertion);
    if (reference != nullptr) {
      InsertBefore(block_to_insert, reference, abort);
      if (*abort != 0) return;
    }
    insertion = PositionOutsideLinkEdge(PositionOutsideTabRun(insertion), abort);
    if (*abort != 0) return;
    Node* beside = insertion.AnchorNode();
    std::vector<Element*> ancestors;
    if (beside != nullptr && beside != start_block) {
      ancestors = AncestorsWithinBlock(beside, start_block);
    }
    Element* parent = CloneAncestorsInto(ancestors, block_to_insert, abort);
    if (*abort != 0 || parent == nullptr) return;
    AppendPlaceholder(parent, abort);
    if (*abort != 0) return;
    // The caret stays with the old content, which now sits below the new empty block.
    SetCaret(insertion);
    return;
  }

  // The caret is inside its block: what follows it moves into the new block.
  if (IsParagraphStart(vis, BoundaryCrossing::Never)) {
    // A paragraph that starts after a line break inside the block: the break goes down with it.
    LineBreakElement* line_break = LineBreakElement::Create(*document());
    // Take a block with "ab", a line break and "cd", and the caret before "cd". The first block
    // ends up with "ab" and two line breaks, so it still shows an empty second line after "cd" has
    // moved to the new block. One trailing break alone would not show that line.
    InsertAtPosition(line_break, insertion, abort);
    if (*abort != 0) return;
    StyleAndLayoutUpdate();
    insertion = Position::AfterNodeInParent(line_break);
    const Position shown_at = Shown(insertion).position();
    const Node* shown_node = shown_at.AnchorNode();
    const LayoutNode* shown_layout = shown_node != nullptr ? shown_node->GetLayoutNode() : nullptr;
    // The caret was on an empty line: another line break directly follows the new one. The added
    // break has already made the new line, so no block is split.
    if (shown_layout != nullptr && shown_layout->IsLineBreak()) {
      SetCaret(insertion);
      return;
    }
  }

  insertion = PositionOutsideTabRun(Shown(MostForward(insertion)).position());
  // Nothing can be split inside an atomic node such as an image, so the caret leaves it on the
  // side where it already stands.
  if (Node* anchor = insertion.AnchorNode(); anchor != nullptr && IsAtomicForEditing(anchor)) {
    if (insertion.AtLastEditingPosition()) {
      insertion = MostForward(insertion);
    } else if (insertion.AtFirstEditingPosition()) {
      insertion = MostBackward(insertion);
    }
  }

  // A collapsible space left at the end of the first half would vanish: it becomes a no-break
  // space.
  const Position space =
      FirstCollapsibleSpacePosition(insertion, affinity, kCollapsibleWhitespaceOnly);
  if (!space.IsNull() && space.ContainerNode() != nullptr && space.ContainerNode()->IsTextNode()) {
    // One character replaces one character, so the length of the text, and with it the offset in
    // `insertion`, stays valid.
    ReplaceText(static_cast<engine::Text*>(space.ContainerNode()), space.OffsetInContainer(), 1,
                NoBreakSpaceString());
    StyleAndLayoutUpdate();
  }

  // Stays null unless a text node is really split, and so also tells the cleanup at the end
  // whether there is a second half to look at.
  Position after_split;
  if (Node* anchor = insertion.AnchorNode();
      anchor != nullptr && anchor->IsTextNode() && insertion.Kind() == AnchorKind::Offset) {
    auto* text = static_cast<engine::Text*>(anchor);
    const int32_t offset = insertion.StoredOffset();
    // At offset 0 or at the full length one half would be empty, so the text node is left whole
    // and goes or stays as it is.
    if (offset > 0 && offset < static_cast<int32_t>(text->length())) {
      SplitText(text, offset);
      // The node passed to SplitText keeps the second half. Splitting "abcd" at 2 leaves "cd" in
      // `text` and "ab" in a new node before it; `after_split` is then offset 0 of "cd" and
      // `insertion` is offset 2 of "ab".
      after_split = Position::Make(text, 0);
      Node* first_half = text->previousSibling();
      if (first_half != nullptr) insertion = Position::Make(first_half, offset);
      StyleAndLayoutUpdate();
    }
  }

  if (start_block->IsShadowRoot() || start_block->parentNode() == nullptr) return;
  if (nest_new_block) {
    AppendToParent(block_to_insert, start_block, abort);
  } else if (list_child != nullptr && list_child != start_block) {
    InsertInCopyOfListChild(block_to_insert, list_child, false, abort);
  } else {
    InsertAfter(block_to_insert, start_block, abort);
  }
  if (*abort != 0) return;
  StyleAndLayoutUpdate();

  const DisplayPosition shown_insertion = Shown(insertion);
  // The caret ends a paragraph inside the block and no line break is shown there, so the new block
  // gets a break of its own to be sure of a line.
  if (!shown_insertion.IsNull() && IsParagraphEnd(shown_insertion, BoundaryCrossing::Never) &&
      !HasLineBreakAtDisplayPosition(shown_insertion)) {
    AppendToParent(LineBreakElement::Create(*document()), block_to_insert, abort);
    if (*abort != 0) return;
    StyleAndLayoutUpdate();
  }

  // If both places already show as the same caret place, there is nothing between them to move.
  if (Shown(insertion) != Shown(FirstPositionInside(block_to_insert))) {
    Node* first_to_move = nullptr;
    // With the caret directly in the block, the child after it is where the move begins; at the
    // end of the block that is null and nothing moves.
    if (insertion.AnchorNode() == start_block) {
      first_to_move = insertion.NodeAfter();
    } else {
      Node* split_to = insertion.ContainerNode();
      // At the end of a text the split starts with the next node. After splitting "abcd" at 2,
      // `insertion` is the end of "ab", so this steps on to "cd".
      if (split_to != nullptr && split_to->IsTextNode() &&
          insertion.OffsetInContainer() >= CaretMaxOffsetOf(split_to)) {
        split_to = TreeTraversal::NextWithin(split_to, start_block);
      }
      if (split_to != nullptr) {
        // Splits the elements between `split_to` and the block, so that everything from `split_to`
        // on lies under children of the block that can be moved whole. With bold text halved, the
        // bold element is divided too and both halves stay bold.
        SplitAncestorsUpTo(split_to, start_block, false);
        StyleAndLayoutUpdate();
        for (Node* child = start_block->firstChild(); child != nullptr;
             child = child->nextSibling()) {
          // Equality counts as well, because the first place in the second half may be shown at
          // the very end of the first.
          if (ComparePositions(Shown(FirstPositionInside(child)).position(), insertion) >= 0) {
            first_to_move = child;
            break;
          }
        }
      }
    }
    if (first_to_move != nullptr) {
      // The new block may itself be a following sibling (nested in the editing host): the move
      // stops before it.
      MoveFollowingSiblings(first_to_move, block_to_insert, block_to_insert, abort);
      if (*abort != 0) return;
    }
  }

  if (!after_split.IsNull()) {
    // The second half must not start with a space that collapses away.
    StyleAndLayoutUpdate();
    // Splitting "ab cd" at 2 leaves " cd" to open the new block, where the space no longer shows.
    // It is deleted and a no-break space is put in its place.
    if (!IsRenderedCharacterAt(after_split)) {
      DeleteUnrenderedTextAfter(after_split);
      Node* text = after_split.ContainerNode();
      // The deletion may have emptied the text and taken it out of the document, in which case no
      // space is added.
      if (text != nullptr && text->IsTextNode() && text->IsConnected()) {
        InsertText(static_cast<engine::Text*>(text), 0, NoBreakSpaceString());
      }
    }
  }

  SetCaret(FirstPositionInside(block_to_insert));
  // `start_block` is passed only so that a heading can be recognized; the style goes to the ending
  // selection just set.
  RestoreStyleAfterSplit(start_block, abort);
}

void ParagraphSplitEdit::CaptureStyleBeforeSplit(const Position& position) {
  TransitionLockScope lock(document());
  const DisplayPosition vis = Shown(position);
  if (vis.IsNull()) return;
  // Strictly inside a paragraph nothing is remembered, and a style from an earlier call is left as
  // it was.
  if (vis != ParagraphStartOf(vis, BoundaryCrossing::Never) &&
      vis != ParagraphEndOf(vis, BoundaryCrossing::Never)) {
    return;
  }
  style_before_insertion_ = EditStyle::FromPosition(position, kInheritableEditingProperties);
  // Has to follow the store: it tells the collector about the new reference, which a marking pass
  // that had already visited this edit could otherwise miss.
  HeapWriteBarrier(this, style_before_insertion_);
  // A typing style, such as bold switched on before any text is typed, is not in the tree yet and
  // has to be added separately.
  if (style_before_insertion_ != nullptr) style_before_insertion_->MergeTypingStyle(document());
}

void ParagraphSplitEdit::RestoreStyleAfterSplit(Element* start_block, EditAbortFlag* abort) {
  if (IsHeading(start_block) || style_before_insertion_ == nullptr) return;
  StyleAndLayoutUpdate();
  // A copy is reduced here, so the remembered style itself stays complete.
  EditStyle* style = style_before_insertion_->Copy();
  style->PrepareForPosition(Shown(ending_selection().start()), 1);
  if (!style->IsEmpty()) ApplyStyle(style, abort);
}

// Enter in the middle of a heading gives a second heading of the same kind, while Enter at its end
// gives a plain paragraph. The test uses the current ending selection, so a selected range must
// have been deleted before this is called.
bool ParagraphSplitEdit::NeedsDefaultParagraph(Element* block) {
  if (must_use_default_paragraph_) return true;
  const DisplaySelection& selection = ending_selection();
  const Affinity affinity = selection.IsRange() || selection.affinity() == 1 ? Affinity::kDownstream
                                                                             : Affinity::kUpstream;
  const DisplayPosition start = Shown(selection.start(), affinity);
  if (start.IsNull() || !IsBlockEnd(start)) return false;
  return IsHeading(block);
}

// `node` itself is never in the result, even when it is an element. `outer_block` has to enclose
// `node`; otherwise the walk runs on through every element above it. For a text in a bold element
// in an italic element in the block, the result is bold, then italic.
std::vector<Element*> ParagraphSplitEdit::AncestorsWithinBlock(Node* node, Element* outer_block) {
  std::vector<Element*> ancestors;
  if (node == nullptr || node->IsShadowRoot()) return ancestors;
  for (Node* ancestor = node->parentNode(); ancestor != nullptr && ancestor->IsElementNode();
       ancestor = ancestor->parentNode()) {
    if (ancestor == outer_block) break;
    ancestors.push_back(static_cast<Element*>(ancestor));
  }
  return ancestors;
}

Element* ParagraphSplitEdit::CloneAncestorsInto(const std::vector<Element*>& ancestors,
                                                Element* block, EditAbortFlag* abort) {
  Element* parent = block;
  // Walked backwards because the list starts with the innermost element: bold, italic becomes an
  // italic copy in the block with a bold copy inside it.
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    Element* copy = (*it)->CloneWithoutChildren();
    // Ids name one element: the copy goes without.
    copy->RemoveAttribute(GetDomNames().id_attr);
    AppendToParent(copy, parent, abort);
    if (*abort != 0) return nullptr;
    parent = copy;
  }
  return parent;
}

// Suppose the block is the last child of a plain division A, and A is the last child of a division
// B that has attributes. The climb passes A and stops at B, so A is returned and the new block
// goes after A but still inside B. A following sibling at any level stops the climb there.
Element* ParagraphSplitEdit::TopEquivalentContainer(Element* block) {
  Element* current = block;
  if (current->nextSibling() != nullptr) return current;
  for (;;) {
    Node* parent = current->parentNode();
    if (parent == nullptr || !IsDivision(parent) || parent->IsShadowRoot()) break;
    Node* grandparent = parent->parentNode();
    // The parent can only be chosen if it has an element above it, since the new block becomes its
    // sibling.
    if (grandparent == nullptr || !grandparent->IsElementNode()) break;
    if (static_cast<Element*>(parent)->AttributeCount() != 0) break;
    current = static_cast<Element*>(parent);
    if (current->nextSibling() != nullptr) break;
  }
  return current;
}

}  // namespace engine
