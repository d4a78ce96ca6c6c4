// The range deletion edit: preparing the positions it works with, removing the content between
// them, and joining what remains.

#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/boundaries/block_boundaries.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/edits/editing_whitespace.h"
#include "engine/editing/edits/line_breaks_at_positions.h"
#include "engine/editing/edits/range_deletion_edit.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/editing_node_offsets.h"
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
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;

// Comparing two results of this function asks whether two DOM positions show at the same caret
// place, which plain position equality would miss. That is how the checks below use it.
DisplayPosition CanonicalAt(const Position& position, Affinity affinity = Affinity::kDownstream) {
  return MakeDisplayPosition({position, affinity});
}

// Applied to the start, this gives the outer edge of the range. Applied to the end, it gives the
// inner edge. Downstream() below is the mirror image, so upstream of the start to downstream of
// the end is the widest range that still shows as the same selection.
Position Upstream(const Position& position) {
  return BackwardEquivalentPosition(position, BoundaryCrossing::StopAfter);
}

Position Downstream(const Position& position) {
  return ForwardEquivalentPosition(position, BoundaryCrossing::StopAfter);
}

bool IsBlock(const Node* node) { return node != nullptr && IsEnclosingBlock(node); }

bool IsConnected(const Position& position) {
  return position.AnchorNode() != nullptr && position.AnchorNode()->IsConnected();
}

// The nearest table row around the position, through editable ancestors below the highest
// editable root.
Node* NearestEditableTableRow(const Position& position) {
  static const InternedString& tr = PermanentTagName("tr");
  Node* root = OutermostEditableRoot(position);
  // The root is left out of the walk, so a row that is itself the highest editable root is not
  // reported. A position outside the tables of its root gives null.
  for (Node* node = position.AnchorNode(); node != nullptr && node != root;
       node = node->parentNode()) {
    // A non-editable ancestor ends the search, so a row around a non-editable island is not found
    // from inside the island.
    if (!node->IsEditableByStyle()) break;
    if (node->IsElementNode() && static_cast<Element*>(node)->HasHtmlTagName(tr)) return node;
  }
  return nullptr;
}

// Counts the node itself as well as its ancestors: a text inside a quote inside another quote
// gives 2, and null gives 0. InitializePositionData compares the counts of the two ends, and
// ComputeTypingStyleAfterDelete tests for 0.
int32_t QuotingAncestorCount(const Node* node) {
  int32_t count = 0;
  for (; node != nullptr; node = node->parentNode()) {
    if (IsQuotationBlock(node)) ++count;
  }
  return count;
}

// The node must not be null. A link element counts whatever its attributes say.
bool IsStyleSheetElement(const Node* node) {
  static const InternedString& style = PermanentTagName("style");
  static const InternedString& link = PermanentTagName("link");
  return node->IsElementNode() && (static_cast<const Element*>(node)->HasHtmlTagName(style) ||
                                   static_cast<const Element*>(node)->HasHtmlTagName(link));
}

// Reduces each anchor kind to a number counted inside the anchor node, so DeleteContents can
// compare the start and the end by offset. Positions after the node or after its children become
// its last editing offset, and those before it or before its children become 0.
int32_t OffsetOf(const Position& position) {
  if (position.Kind() == AnchorKind::After || position.Kind() == AnchorKind::AfterChildren) {
    return LastOffsetForEditing(position.AnchorNode());
  }
  if (position.Kind() == AnchorKind::Offset) return position.StoredOffset();
  return 0;
}

// Keeps a position in `text` on its characters when [offset, offset + count) goes.
void AdjustForTextDeletion(Position* position, Text* text, int32_t offset, int32_t count) {
  if (position->AnchorNode() != text || position->Kind() != AnchorKind::Offset) return;
  const int32_t at = position->StoredOffset();
  // With offset 2 and count 3, a position at 7 moves to 4, one at 4 or 5 lands on 2, and one at 2
  // or less stays.
  if (at > offset + count) {
    *position = Position::Make(text, at - count);
  } else if (at > offset) {
    *position = Position::Make(text, offset);
  }
}

// The height of the box's content and border, less its vertical padding (not positive: the
// box shows no line).
SubpixelLength ContentHeightOf(const Node* node) {
  const LayoutNode* layout_node = node->GetLayoutNode();
  // A node without a box counts as zero height, so RemoveNode treats a table cell in that state as
  // showing no line and gives it a line break.
  if (layout_node == nullptr || !layout_node->IsBox()) return SubpixelLength();
  const auto* box = static_cast<const BoxLayoutNode*>(layout_node);
  return box->FrameRect().height() - box->PaddingTop() - box->PaddingBottom();
}

// A node laid out as one unit at block level (a replaced element or a table shown as a
// block): a paragraph that is one cannot be moved into another paragraph.
bool HasAtomicBlockLayout(const Node* node) {
  return node != nullptr && !node->IsTextNode() && IsAtomicNode(node) && IsBlock(node);
}

}  // namespace

// The edit made here has no selection of its own. DoApply takes the ending selection as it stands
// when the edit is applied.
RangeDeletionEdit* RangeDeletionEdit::Create(Document* document,
                                             const RangeDeletionOptions& options,
                                             EditInputType input_kind, const Position& reference) {
  return MakeGarbageCollected<RangeDeletionEdit>(document, options, input_kind, reference);
}

// Takes the document from the node at the start of the selection. Returns null when there is no
// such node or it has no document, so callers must check.
RangeDeletionEdit* RangeDeletionEdit::CreateWithSelection(const DisplaySelection& selection,
                                                          bool smart_delete) {
  Node* node = selection.start().AnchorNode();
  Document* document = node != nullptr ? node->document() : nullptr;
  if (document == nullptr) return nullptr;
  return CreateForSelection(document, selection, smart_delete);
}

RangeDeletionEdit* RangeDeletionEdit::CreateForSelection(Document* document,
                                                         const DisplaySelection& selection,
                                                         bool smart_delete) {
  RangeDeletionOptions options;
  options.smart_delete = smart_delete;
  options.merge_blocks = true;
  options.expand_for_special_elements = true;
  options.prune_wrappers = true;
  RangeDeletionEdit* edit = Create(document, options, 0, Position());
  // Without this flag DoApply would overwrite the stored selection with the ending selection.
  edit->has_selection_ = true;
  edit->selection_to_delete_ = selection;
  return edit;
}

// The edit works on its own options: InitializePositionData turns merge_blocks off for some
// ranges, and the later steps read the changed value.
RangeDeletionEdit::RangeDeletionEdit(Document* document, const RangeDeletionOptions& options,
                                     EditInputType input_kind, const Position& reference)
    : CompoundEdit(document), options_(options), input_kind_(input_kind), reference_(reference) {}

// Walks the subtree in document order, the node itself first, and returns the first place an
// editable node offers. Non-editable nodes are passed over but their descendants are still
// visited. Null when nothing editable is found.
Position FirstEditablePositionInNode(Node* node) {
  for (Node* walk = node; walk != nullptr; walk = TreeTraversal::NextWithin(walk, node)) {
    if (!walk->IsEditableByStyle()) continue;
    // A childless atomic descendant takes the caret before it. The node itself is excluded because
    // a position before it would lie outside the subtree that was asked about.
    if (IsAtomicNode(walk) && !walk->IsTextNode() && walk->firstChild() == nullptr &&
        walk != node) {
      return Position(walk, AnchorKind::Before);
    }
    if (walk->IsTextNode()) return Position::Make(walk, 0);
    if (CanContainPositions(*walk)) return Position(walk, AnchorKind::BeforeChildren);
  }
  return Position();
}

// The steps depend on their order. Positions and typing style are recorded while the old content
// still exists, then the content goes, collapsed spaces are repaired, the remaining paragraphs are
// joined and emptied rows are dropped. Whether a placeholder line break is needed may be decided
// up to that point, so it is inserted after them, and the caret is set last from ending_position_,
// which the removal steps keep current.
void RangeDeletionEdit::DoApply(EditAbortFlag* abort) {
  if (document() == nullptr) return;
  if (!has_selection_) selection_to_delete_ = ending_selection();
  // This is a reference to the member, not a copy. ClearTransientState empties it, so that call
  // must come after the last use of `selection`.
  const DisplaySelection& selection = selection_to_delete_;
  if (!selection.IsRange()) return;
  Node* start_node = selection.start().AnchorNode();
  Node* end_node = selection.end().AnchorNode();
  // The start has to be editable, or nothing is changed. A non-editable end is let through,
  // because InitializePositionData pulls it back to an editable place where it can.
  if (start_node == nullptr || end_node == nullptr || !start_node->IsConnected() ||
      !end_node->IsConnected() || !IsEditablePosition(selection.start())) {
    return;
  }
  // The reference position is held as a collapsed live range, so it follows the tree changes made
  // below and can be read back at the end as the place for the caret.
  Range* reference_range = nullptr;
  if (!reference_.IsNull()) {
    const Position at = reference_.ToOffsetInAnchor();
    if (at.ContainerNode() != nullptr) {
      const auto offset = static_cast<uint32_t>(at.OffsetInContainer());
      reference_range = Range::CreateWithBoundaries(document(), at.ContainerNode(), offset,
                                                    at.ContainerNode(), offset);
    }
  }
  // Each return after this point must call this first, or the document goes on updating a range
  // nobody reads. It does nothing when there was no reference position.
  auto drop_reference = [this, reference_range] {
    if (reference_range != nullptr) document()->UnregisterLiveRange(reference_range);
  };

  StyleAndLayoutUpdate();
  const Position end_forward = Downstream(selection.end());
  Node* end_container = end_forward.ContainerNode();
  Element* end_root = EditingRootOfPosition(end_forward);
  // True when the end sits directly in the editing root, or in a text that is a direct child of
  // it, with no block between. The placeholder decision for that case waits until the content is
  // gone.
  const bool end_in_root = end_container != nullptr && end_root != nullptr &&
                           (end_container == end_root || (end_container->IsTextNode() &&
                                                          end_container->parentNode() == end_root));
  const DisplayPosition display_start = CanonicalAt(selection.start());
  // Upstream affinity keeps an end that falls at a soft line wrap on the line before the wrap, so
  // the paragraph tests look at the selected line.
  const DisplayPosition display_end = CanonicalAt(selection.end(), Affinity::kUpstream);
  const bool line_break_at_end = HasLineBreakAtPosition(Downstream(display_end.position()));
  if (!end_in_root) {
    // A range from a paragraph's start to a paragraph's end leaves a block with nothing in it,
    // which would show no line. Selecting all of "abc" in a paragraph sets the flag; a range whose
    // end stands at a line break does not, since that break can hold the line.
    needs_placeholder_ = IsParagraphStart(display_start, BoundaryCrossing::StopAfter) &&
                         IsParagraphEnd(display_end, BoundaryCrossing::StopAfter) &&
                         !line_break_at_end;
    if (needs_placeholder_) {
      // No placeholder is wanted when the range starts at the very first place of a laid-out
      // special element that also holds its end.
      for (Node* node = end_node; node != nullptr; node = node->parentNode()) {
        if (IsSpecialTagHtmlElement(node) && node->GetLayoutNode() != nullptr &&
            display_start == CanonicalAt(Position::FirstInNode(node))) {
          needs_placeholder_ = false;
          break;
        }
      }
    }
  }

  InitializePositionData(abort);
  if (*abort != 0) {
    drop_reference();
    return;
  }
  const DisplayPosition at_upstream_start = CanonicalAt(upstream_start_);
  // Looked up before the deletion, since the content around the start changes afterwards. At the
  // start of the document the step back may give null or the same place, and neither counts as a
  // line break before the range.
  const DisplayPosition before_start =
      PreviousCaretPlace(at_upstream_start, BoundaryCrossing::StopAfter);
  const bool line_break_before = !before_start.IsNull() && !(before_start == at_upstream_start) &&
                                 HasLineBreakAtPosition(Downstream(before_start.position()));

  // Unrendered text between the space after the range and the next caret place is removed first,
  // because FixUpWhitespace later replaces just one character at that space.
  if (!trailing_whitespace_.IsNull()) {
    const DisplayPosition after =
        NextCaretPlace(CanonicalAt(trailing_whitespace_), BoundaryCrossing::StopAfter);
    if (!after.IsNull())
      DeleteUnrenderedTextBetween(trailing_whitespace_, Downstream(after.position()));
  }
  // Must run before any content goes: it reads the style from the nodes at the two ends, and the
  // deletion may remove them.
  SaveTypingStyle();

  // When the range was a single line break the work is already done, and there is no content left
  // to delete or paragraph to join. The abort flag is tested first because the result is true even
  // when removing the break failed.
  const bool line_break_only = HandleLineBreakOnlyDelete(abort);
  if (*abort != 0) {
    drop_reference();
    return;
  }
  if (line_break_only) {
    ComputeTypingStyleAfterDelete();
    StyleAndLayoutUpdate();
    SetEndingSelectionFromEndpoints(
        SelectionEndpoints::MakeDefault().CollapsedAt(ending_position_, selection.affinity()));
    drop_reference();
    ClearTransientState();
    EvenOutAroundEndingSelection();
    return;
  }

  StyleAndLayoutUpdate();
  // Each step runs if the one before did not abort. Table rows come last because RemoveNode
  // empties a row without removing it, and whether it stays empty is settled after the paragraphs
  // have been joined.
  DeleteContents(abort);
  if (*abort == 0) FixUpWhitespace();
  if (*abort == 0) MergeParagraphs(abort);
  if (*abort == 0) RemoveEmptyTableRows(abort);
  if (*abort != 0) {
    drop_reference();
    return;
  }

  // The late decision for an end directly in the editing root. After the last line is deleted, the
  // caret can stand at the line break that preceded it with nothing of the root following. A
  // trailing break shows no further line by itself in HTML, so another one is needed to keep the
  // emptied line visible.
  if (!needs_placeholder_ && end_in_root) {
    StyleAndLayoutUpdate();
    const DisplayPosition ending = CanonicalAt(ending_position_);
    const DisplayPosition after = NextCaretPlace(ending, BoundaryCrossing::StopAfter);
    const bool after_leaves_root = after.IsNull() || OutermostEditableRoot(after.position()) !=
                                                         OutermostEditableRoot(ending_position_);
    needs_placeholder_ = HasLineBreakAtPosition(ending_position_) && after_leaves_root &&
                         !line_break_at_end && line_break_before;
  }
  if (needs_placeholder_) {
    // Unwrapping comes before the insertion because it can move ending_position_, the place where
    // the line break goes.
    if (options_.prune_wrappers) {
      RemoveRedundantWrappers(abort);
      if (*abort != 0) {
        drop_reference();
        return;
      }
    }
    if (IsConnected(ending_position_)) {
      InsertAtPosition(LineBreakElement::Create(*document()), ending_position_, abort);
      if (*abort != 0) {
        drop_reference();
        return;
      }
    }
  }

  if (IsConnected(ending_position_)) EvenOutSpacesAt(ending_position_);
  ComputeTypingStyleAfterDelete();
  // ComputeTypingStyleAfterDelete returns before its own layout update when there is no typing
  // style, so layout is brought up to date here before the caret is placed.
  StyleAndLayoutUpdate();
  SelectionEndpoints caret =
      SelectionEndpoints::MakeDefault().CollapsedAt(ending_position_, selection.affinity());
  caret.directional = selection.directional() ? 1 : 0;
  SetEndingSelectionFromEndpoints(caret);
  // A block emptied whole may show no caret place: the caret stays where the contents were.
  if (ending_selection().IsNone() && IsConnected(ending_position_)) {
    DisplaySelection kept;
    kept.SetOrderedEnds(ending_position_, ending_position_);
    SetEndingSelection(kept);
  }
  // A reference position given by the creator wins over the computed caret, provided its container
  // is still in the document. Its current place is read from the live range, which has followed
  // the deletion.
  if (reference_range != nullptr) {
    Node* container = reference_range->start().container();
    if (container != nullptr && container->IsConnected()) {
      caret.base = caret.extent = Position::Make(container, reference_range->start().Offset());
      SetEndingSelectionFromEndpoints(caret);
    }
  }
  drop_reference();
  ClearTransientState();
}

// Widens the range over links that are selected from their first place or up to their last, so
// that no empty link element stays behind. With `<a>one</a> and <a>two</a>` selected from "one" to
// "two", the start moves before the first link and the end after the second. It loops because
// links can be nested, and it stops when neither end has a link left to take in.
void RangeDeletionEdit::ExpandToIncludeSpecialElements(Position* start, Position* end) {
  if (!options_.expand_for_special_elements) return;
  const DisplayPosition shown_start = CanonicalAt(selection_to_delete_.start());
  const DisplayPosition shown_end = CanonicalAt(selection_to_delete_.end(), Affinity::kUpstream);
  // The bound ends the loop even if the positions never settle.
  for (int32_t guard = 0; guard < 64; ++guard) {
    // A link whose first (last) place is the start (end).
    Element* start_element = NearestAnchorAncestor(*start);
    if (start_element != nullptr &&
        !(CanonicalAt(Position::FirstInNode(start_element)) == CanonicalAt(*start))) {
      start_element = nullptr;
    }
    Element* end_element = NearestAnchorAncestor(*end);
    if (end_element != nullptr &&
        !(CanonicalAt(Position::LastInNode(end_element)) == CanonicalAt(*end))) {
      end_element = nullptr;
    }
    Position candidate_start = *start;
    Position candidate_end = *end;
    Node* root = EditingRootOfPosition(*start);
    if (start_element != nullptr) {
      Node* parent = start_element->parentNode();
      // The link's parent must belong to the same editing root as the start. Otherwise the widened
      // end would leave the region being edited.
      if (parent == nullptr || EditingRootOfNearestEditable(parent) != root) {
        start_element = nullptr;
      } else {
        candidate_start = Position::BeforeNodeInParent(start_element);
      }
    }
    if (end_element != nullptr) {
      Node* parent = end_element->parentNode();
      if (parent == nullptr || EditingRootOfNearestEditable(parent) != root) {
        end_element = nullptr;
      } else {
        candidate_end = Position::AfterNodeInParent(end_element);
      }
    }
    if (start_element == nullptr && end_element == nullptr) return;
    // Widening must not change what the user sees selected. Once an end shows at another place
    // than in the original selection, no further widening is done.
    if (!(CanonicalAt(*start) == shown_start) ||
        !(CanonicalAt(*end, Affinity::kUpstream) == shown_end)) {
      return;
    }
    // Just the start is at a link's edge here, so the link must end before the range does. With
    // "li" of a link "link" selected, the link ends past the range and the range stays as it is.
    if (end_element == nullptr &&
        ComparePositions(Position::AfterNodeInParent(start_element), *end) >= 0) {
      return;
    }
    // The same test for the other end: the link must begin after the range starts.
    if (start_element == nullptr &&
        ComparePositions(*start, Position::BeforeNodeInParent(end_element)) >= 0) {
      return;
    }
    // When one link lies inside the other, just the end in the inner link moves on this pass. The
    // next pass then looks at the outer link again.
    const bool start_inside_end = start_element != nullptr && end_element != nullptr &&
                                  start_element->IsDescendantOf(end_element);
    const bool end_inside_start = start_element != nullptr && end_element != nullptr &&
                                  end_element->IsDescendantOf(start_element);
    if (start_inside_end) {
      *start = candidate_start;
    } else if (end_inside_start) {
      *end = candidate_end;
    } else {
      *start = candidate_start;
      *end = candidate_end;
    }
  }
}

// Fills in the positions, blocks, roots and rows that the later steps read, and may switch off
// merging. Aborts when the start, after widening, has no usable container or is not editable. It
// needs current layout, because the positions are found by what is shown.
void RangeDeletionEdit::InitializePositionData(EditAbortFlag* abort) {
  Position start = selection_to_delete_.start();
  Position end = selection_to_delete_.end();
  ExpandToIncludeSpecialElements(&start, &end);
  Node* start_container = start.ToParentAnchored().ContainerNode();
  if (start_container == nullptr || start_container->IsDocumentNode() ||
      !IsEditablePosition(start)) {
    *abort = 1;
    return;
  }
  Node* end_container = end.ToParentAnchored().ContainerNode();
  if (end_container == nullptr || end_container->IsDocumentNode() || !IsEditablePosition(end)) {
    // The last editable place before the end, in the start's highest editable root.
    if (Node* root = OutermostEditableRoot(start)) {
      const DisplayPosition last = CanonicalAt(Position::LastInNode(root), Affinity::kUpstream);
      if (!last.IsNull() && ComparePositions(last.position(), end) < 0) end = last.position();
    }
  }
  // upstream_start_ and downstream_end_ bound what is deleted, while downstream_start_ and
  // upstream_end_ hug the visible content and are used to find its blocks.
  upstream_start_ = Upstream(start);
  downstream_start_ = Downstream(start);
  upstream_end_ = Upstream(end);
  downstream_end_ = Downstream(end);
  start_root_ = EditingRootOfPosition(start);
  end_root_ = EditingRootOfPosition(end);
  start_table_row_ = NearestEditableTableRow(start);
  end_table_row_ = NearestEditableTableRow(end);

  // An end in a table cell that the start is not in turns merging off, so the rest of that cell is
  // not pulled out into the paragraph of the start.
  Node* end_cell = NearestTableCell(downstream_end_);
  if (end_cell != nullptr && end_cell != NearestTableCell(upstream_start_)) {
    options_.merge_blocks = false;
  }
  // The caret stays with the text that follows the range, unless nothing follows in that paragraph
  // or nothing will be merged. With "b" of "abc" selected it is offset 2, and deleting one
  // character at 1 moves it to 1. With "bc" selected the end is a paragraph end, so the start
  // position at 1 is taken.
  ending_position_ = !options_.merge_blocks ||
                             IsParagraphEnd(CanonicalAt(downstream_end_), BoundaryCrossing::Never)
                         ? downstream_start_
                         : downstream_end_;
  // A range from one paragraph's start to another's, at different quoting depths, covers whole
  // paragraphs. Joining would carry text across the quote boundary, so the start block is marked
  // for pruning in MergeParagraphs instead.
  if (QuotingAncestorCount(start.AnchorNode()) != QuotingAncestorCount(end.AnchorNode()) &&
      IsParagraphStart(CanonicalAt(downstream_end_), BoundaryCrossing::Never) &&
      IsParagraphStart(CanonicalAt(start), BoundaryCrossing::Never) &&
      ending_selection().IsRange()) {
    options_.merge_blocks = false;
    prune_start_block_ = true;
  }

  const Affinity affinity =
      selection_to_delete_.affinity() == 0 ? Affinity::kUpstream : Affinity::kDownstream;
  // The collapsible spaces just outside the range, before its start and after its end. They are
  // shown now but may collapse once their neighbours are gone, so FixUpWhitespace looks at both
  // again.
  leading_whitespace_ =
      FirstCollapsibleSpacePosition(upstream_start_, affinity, kCollapsibleWhitespaceOnly);
  trailing_whitespace_ = LastCollapsibleSpacePosition(downstream_end_, kCollapsibleWhitespaceOnly);

  if (options_.smart_delete) {
    const bool space_after_start =
        !LastCollapsibleSpacePosition(CanonicalAt(upstream_start_, affinity).position(),
                                      kAnyWhitespace)
             .IsNull();
    const bool space_before_end =
        !FirstCollapsibleSpacePosition(downstream_end_, affinity, kAnyWhitespace).IsNull();
    // Smart deletion takes one adjoining space along when the range neither begins nor ends with
    // one. In "one two three" with "two" selected, the space before it goes too and "one three"
    // remains. The space after the range is taken when there is none before.
    if (!space_after_start && !space_before_end) {
      const Position leading =
          FirstCollapsibleSpacePosition(upstream_start_, affinity, kAnyWhitespace);
      const Position trailing = LastCollapsibleSpacePosition(downstream_end_, kAnyWhitespace);
      if (!leading.IsNull()) {
        // The space before the start goes too.
        const Position moved = CanonicalAt(leading).position();
        upstream_start_ = Upstream(moved);
        downstream_start_ = Downstream(moved);
        leading_whitespace_ =
            FirstCollapsibleSpacePosition(upstream_start_, affinity, kCollapsibleWhitespaceOnly);
        // The starting selection is widened with the range, so the edit's record of what was
        // selected matches what is deleted.
        SetStartingSelectionForSmartDelete(upstream_start_, upstream_end_);
      } else if (!trailing.IsNull()) {
        const DisplayPosition after =
            NextCaretPlace(CanonicalAt(trailing), BoundaryCrossing::StopAfter);
        if (!after.IsNull()) {
          upstream_end_ = Upstream(after.position());
          downstream_end_ = Downstream(after.position());
          trailing_whitespace_ =
              LastCollapsibleSpacePosition(downstream_end_, kCollapsibleWhitespaceOnly);
          SetStartingSelectionForSmartDelete(downstream_start_, downstream_end_);
        }
      }
      if (ending_position_ == downstream_start_ || !options_.merge_blocks) {
        ending_position_ = downstream_start_;
      }
    }
  }

  // The blocks are taken from the inner ends of the range, so they are the blocks holding the
  // first and last selected content. A container that is itself a block is used as it is.
  Node* start_anchor = downstream_start_.ToParentAnchored().ContainerNode();
  Node* end_anchor = upstream_end_.ToParentAnchored().ContainerNode();
  start_block_ =
      start_anchor != nullptr
          ? (IsBlock(start_anchor) ? start_anchor
                                   : EnclosingBlock(start_anchor, BoundaryCrossing::Never))
          : nullptr;
  end_block_ =
      end_anchor != nullptr
          ? (IsBlock(end_anchor) ? end_anchor : EnclosingBlock(end_anchor, BoundaryCrossing::Never))
          : nullptr;
}

void RangeDeletionEdit::SetStartingSelectionForSmartDelete(const Position& start,
                                                           const Position& end) {
  SelectionEndpoints endpoints;
  // Keeps the direction of the selection: when the base came after the extent, the wider selection
  // gets its base at the end as well.
  const bool base_first = starting_selection().base_is_first();
  endpoints.base = base_first ? start : end;
  endpoints.extent = base_first ? end : start;
  StyleAndLayoutUpdate();
  SetStartingSelection(DisplaySelection::FromEndpoints(endpoints));
}

// Handles a range that begins at a line break. True means the range was that one break and it has
// been removed. Otherwise it may record that the range starts on an empty line, and the normal
// deletion follows.
bool RangeDeletionEdit::HandleLineBreakOnlyDelete(EditAbortFlag* abort) {
  Node* after_upstream_start = upstream_start_.NodeAfter();
  Node* after_downstream_start = downstream_start_.NodeAfter();
  Node* after_upstream_end = upstream_end_.NodeAfter();
  if (!IsLineBreakTagElement(after_upstream_start) ||
      !IsLineBreakTagElement(after_downstream_start)) {
    return false;
  }
  // The break after the start is also the node after the inner end of the range, so there is
  // nothing else selected.
  if (after_downstream_start == after_upstream_end) {
    // The selection is exactly one line break.
    RemoveNode(after_downstream_start, abort);
    return true;
  }
  const DisplayPosition before = CanonicalAt(Position::BeforeNodeInParent(after_downstream_start));
  const DisplayPosition after = CanonicalAt(Position::AfterNodeInParent(after_downstream_start));
  // A break that is not alone in its block is an empty line between other lines. MergeParagraphs
  // uses the flag to put a line break back, so the text after the range does not slide up onto
  // that line. The caret then belongs with the text that follows.
  if (!(IsBlockStart(before) && IsBlockEnd(after))) {
    starts_at_empty_line_ = true;
    ending_position_ = downstream_end_;
  }
  return false;
}

// Climbs from the caret to the editing root and unwraps each div on the way that can be unwrapped,
// keeping its children. Aborts if a node on the way has lost its document's frame or if the climb
// ends before reaching the root.
void RangeDeletionEdit::RemoveRedundantWrappers(EditAbortFlag* abort) {
  Node* root = EditingRootOfPosition(ending_position_);
  Node* node = ending_position_.AnchorNode();
  while (node != nullptr && node != root) {
    if (node->document() == nullptr || node->document()->frame() == nullptr) {
      *abort = 1;
      return;
    }
    if (IsUnwrappableDiv(node)) {
      // The position is adjusted while the div is still in the tree, since its place among its
      // siblings is lost afterwards.
      AdjustPositionForUnwrap(&ending_position_, node);
      RemoveKeepingChildren(node, abort);
      if (*abort != 0) return;
      // The unwrapped div is no longer an ancestor, so the climb starts again from the caret's
      // current node.
      node = ending_position_.AnchorNode();
      continue;
    }
    Node* parent = node->parentNode();
    if (parent == nullptr && node != root) {
      *abort = 1;
      return;
    }
    node = parent;
  }
}

// Remembers how text at the start looked, so typing after the deletion can continue in that style.
// When typing_style_ stays null, ComputeTypingStyleAfterDelete clears the editor's typing style.
void RangeDeletionEdit::SaveTypingStyle() {
  // Within one text node the start keeps its style after the deletion: nothing to carry.
  Node* upstream_node = upstream_start_.AnchorNode();
  if (upstream_node != nullptr && upstream_node->IsTextNode() &&
      upstream_node == downstream_end_.AnchorNode()) {
    return;
  }
  Node* start_node = selection_to_delete_.start().AnchorNode();
  if (start_node == nullptr || !CanContainPositions(*start_node)) return;
  typing_style_ = EditStyle::FromNode(start_node, kEditingPropertiesInEffect);
  HeapWriteBarrier(this, typing_style_);
  // A link's own look is not typed on after it.
  if (Element* link = NearestAnchorAncestor(Position::Make(start_node, 0))) {
    typing_style_->RemoveStyleContributedByElement(link);
  }
  quoted_typing_style_ = nullptr;
  Node* root = OutermostEditableRoot(selection_to_delete_.start());
  // If the start is inside an editable quote, the style at the end of the range is kept as a
  // second candidate. Which of the two applies depends on where the caret ends up.
  for (Node* node = start_node; node != nullptr && node != root; node = node->parentNode()) {
    if (!node->IsEditableByStyle()) break;
    if (IsQuotationBlock(node)) {
      Node* end_node = selection_to_delete_.end().AnchorNode();
      quoted_typing_style_ = EditStyle::FromNode(end_node, kInheritableEditingProperties);
      HeapWriteBarrier(this, quoted_typing_style_);
      break;
    }
  }
}

void RangeDeletionEdit::ComputeTypingStyleAfterDelete() {
  InProcessFrame* frame = document() != nullptr ? document()->frame() : nullptr;
  SelectionOwner* owner = frame != nullptr ? SelectionOwner::Of(*frame) : nullptr;
  if (typing_style_ == nullptr) {
    if (owner != nullptr) owner->editor().SetTypingStyle(nullptr);
    return;
  }
  // Quoted content's style stays behind unless the caret ends inside quoted content.
  if (quoted_typing_style_ != nullptr) {
    // The caret has left all quotes, so the style saved from the end of the range replaces the one
    // taken inside the quote.
    if (QuotingAncestorCount(ending_position_.AnchorNode()) == 0) {
      typing_style_ = quoted_typing_style_;
    }
    quoted_typing_style_ = nullptr;
  }
  StyleAndLayoutUpdate();
  typing_style_->PrepareForPosition(CanonicalAt(ending_position_), 0);
  // A style with nothing left after being prepared for the caret's place is passed on as null,
  // which leaves no typing style set.
  if (typing_style_->IsEmpty()) typing_style_ = nullptr;
  if (owner != nullptr) owner->editor().SetTypingStyle(typing_style_);
}

// Trace reports the anchor nodes of these positions, so a finished edit that is kept would
// otherwise keep removed nodes alive through them.
void RangeDeletionEdit::ClearTransientState() {
  selection_to_delete_ = DisplaySelection();
  upstream_start_ = downstream_start_ = upstream_end_ = downstream_end_ = Position();
  ending_position_ = leading_whitespace_ = trailing_whitespace_ = reference_ = Position();
}

// Has to be called while the node is still in its parent, since the new positions are worked out
// from its place there. downstream_end_ is not updated here; DeleteContents does that itself as it
// walks.
void RangeDeletionEdit::PositionAfterNodeRemoval(Node* node) {
  ending_position_ = UpdatePositionForNodeRemoval(ending_position_, node);
  leading_whitespace_ = UpdatePositionForNodeRemoval(leading_whitespace_, node);
  trailing_whitespace_ = UpdatePositionForNodeRemoval(trailing_whitespace_, node);
}

// Stands in front of the plain removal so that a deletion respects editable regions, keeps table
// structure, notices when a placeholder is needed and keeps the saved positions valid. Null is
// ignored. RemoveNodeBase skips all of this.
void RangeDeletionEdit::RemoveNode(Node* node, EditAbortFlag* abort, EditabilityMode check) {
  if (node == nullptr) return;
  // Applies when the two ends have different editing roots, the node is not inside both, and its
  // parent is not editable. The node stays and its children are tried one by one.
  if (start_root_ != end_root_ &&
      !(start_root_ != nullptr && node->IsDescendantOf(start_root_) && end_root_ != nullptr &&
        node->IsDescendantOf(end_root_)) &&
      (node->parentNode() == nullptr || !node->parentNode()->IsEditableByStyle())) {
    // Outside the common editable region: only editable children go.
    Node* child = node->firstChild();
    while (child != nullptr) {
      Node* next = child->nextSibling();
      RemoveNode(child, abort, check);
      if (*abort != 0) return;
      // Removing a child can change the tree further. If the saved sibling is no longer a child of
      // this node, the walk cannot go on from it.
      if (next != nullptr && next->parentNode() != node) return;
      child = next;
    }
    return;
  }
  if (IsTableStructure(node) || node->IsEditingHost()) {
    // Table parts and editing hosts are emptied, not removed.
    Node* child = node->firstChild();
    while (child != nullptr) {
      Node* next = child->nextSibling();
      RemoveNode(child, abort, check);
      if (*abort != 0) return;
      if (next != nullptr && next->parentNode() != node) break;
      child = next;
    }
    // The height test below needs layout that reflects the removals just made.
    StyleAndLayoutUpdate();
    // An emptied cell without content height would leave the user no line to put the caret on, so
    // a line break goes to its first editable place, if it has one.
    if (IsTableCell(node) && ContentHeightOf(node) <= SubpixelLength()) {
      const Position first = FirstEditablePositionInNode(node);
      if (!first.IsNull()) InsertAtPosition(LineBreakElement::Create(*document()), first, abort);
    }
    return;
  }
  StyleAndLayoutUpdate();
  // Content before the removed start block that does not end a block of its own, such as loose
  // text in the parent, would run into what follows the block. The placeholder line break keeps
  // them on separate lines. The end block is checked the same way against the content after it.
  if (node == start_block_) {
    const DisplayPosition before =
        PreviousCaretPlace(CanonicalAt(Position::FirstInNode(node)), BoundaryCrossing::StopAfter);
    if (!before.IsNull() && !IsAtStartOfTree(before.position()) && !IsBlockEnd(before)) {
      needs_placeholder_ = true;
    }
  } else if (node == end_block_) {
    const DisplayPosition after =
        NextCaretPlace(CanonicalAt(Position::LastInNode(node)), BoundaryCrossing::StopAfter);
    if (!after.IsNull() && !IsBlockStart(after)) needs_placeholder_ = true;
  }
  PositionAfterNodeRemoval(node);
  RemoveNodeBase(node, abort, check);
}

// Moves the saved positions in this text first and then deletes. downstream_end_ is included
// because DeleteContents goes on reading it after it has deleted text.
void RangeDeletionEdit::DeleteTextFromNode(Text* text, int32_t offset, int32_t count) {
  AdjustForTextDeletion(&ending_position_, text, offset, count);
  AdjustForTextDeletion(&leading_whitespace_, text, offset, count);
  AdjustForTextDeletion(&trailing_whitespace_, text, offset, count);
  AdjustForTextDeletion(&downstream_end_, text, offset, count);
  CompoundEdit::DeleteTextFromNode(text, offset, count);
}

// Style and link elements inside the range are moved to the end of their editing root instead of
// being deleted, since content that remains may depend on their rules.
void RangeDeletionEdit::MoveStyleSheetElementsOutOfRange(EditAbortFlag* abort) {
  const Position from = selection_to_delete_.start().ToParentAnchored();
  const Position to = selection_to_delete_.end().ToParentAnchored();
  if (from.ContainerNode() == nullptr || to.ContainerNode() == nullptr) return;
  // The range is live because each move shifts offsets in the tree. For the same reason past_last
  // works out the end again on every step.
  Range* range = Range::CreateWithBoundaries(
      document(), from.ContainerNode(), static_cast<uint32_t>(from.OffsetInContainer()),
      to.ContainerNode(), static_cast<uint32_t>(to.OffsetInContainer()));
  auto past_last = [range] {
    return Position::Make(range->end().container(), range->end().Offset()).RangePastLastNode();
  };
  Node* node = Position::Make(range->start().container(), range->start().Offset()).RangeFirstNode();
  for (int32_t guard = 0; node != nullptr && node != past_last() && guard < 1 << 20; ++guard) {
    if (!IsStyleSheetElement(node)) {
      node = TreeTraversal::Next(node);
      continue;
    }
    // The successor is taken before the element moves, as afterwards it would be looked up from
    // the new place. Children are skipped because they move along with the element.
    Node* next = TreeTraversal::NextSkippingChildren(node, nullptr);
    if (Element* root = EditingRootOfNearestEditable(node)) {
      RemoveNode(node, abort);
      if (*abort == 0) AppendToParent(node, root, abort);
      // Leaves the loop instead of returning, so that the live range is still unregistered below.
      if (*abort != 0) break;
    }
    node = next;
  }
  document()->UnregisterLiveRange(range);
}

// Deletes from upstream_start_ to downstream_end_ in document order: the tail of the first node,
// the whole nodes between, then the head of the last node. A range inside one node is finished
// early on its own path. Callers must bring layout up to date first.
void RangeDeletionEdit::DeleteContents(EditAbortFlag* abort) {
  if (upstream_start_.IsNull()) return;
  Node* start_node = upstream_start_.AnchorNode();
  int32_t start_offset = OffsetOf(upstream_start_);
  MoveStyleSheetElementsOutOfRange(abort);
  if (*abort != 0) return;

  // When the range begins at the very front of the start block, work starts at the next node, so
  // the block survives to receive the merged text or a placeholder. Special elements are not kept
  // this way.
  if (start_node == start_block_ && start_offset == 0 && CanContainPositions(*start_node) &&
      !IsSpecialTagHtmlElement(start_node)) {
    // The start block itself stays.
    start_node = TreeTraversal::Next(start_node);
    if (start_node == nullptr) return;
  }
  // A start at or past the last caret offset leaves nothing visible to delete in this text, but
  // unshown characters may follow. With length 5 and a last caret offset of 3, the two characters
  // from 3 on go.
  if (start_offset >= CaretMaxOffsetOf(start_node) && start_node->IsTextNode()) {
    Text* text = static_cast<Text*>(start_node);
    const int32_t max = CaretMaxOffsetOf(start_node);
    if (static_cast<int32_t>(text->length()) > max) {
      DeleteTextFromNode(text, max, static_cast<int32_t>(text->length()) - max);
    }
  }
  // Nothing of this node lies after the start, so the deletion begins with the next node outside
  // it, from its front.
  if (start_offset >= LastOffsetForEditing(start_node)) {
    start_node = TreeTraversal::NextSkippingChildren(start_node, nullptr);
    start_offset = 0;
    if (start_node == nullptr) return;
  }

  // Start and end share one node. In a text "abcdef" with offsets 2 and 4, two characters from 2
  // go and "abef" remains.
  if (start_node == downstream_end_.AnchorNode()) {
    const int32_t end_offset = OffsetOf(downstream_end_);
    if (end_offset > start_offset) {
      if (start_node->IsTextNode()) {
        DeleteTextFromNode(static_cast<Text*>(start_node), start_offset, end_offset - start_offset);
      } else {
        RemoveChildRange(start_node, static_cast<uint32_t>(start_offset),
                         static_cast<uint32_t>(end_offset), abort);
        if (*abort != 0) return;
        // The saved ending position may have pointed into the removed children, so it is put back
        // to the start of the range.
        ending_position_ = upstream_start_;
      }
    }
    // The node itself goes when it shows nothing or was covered whole. For "abc" from 0 to 3, the
    // text deletion has moved downstream_end_ to 0 of an empty text, which is its last position,
    // so the text is removed. For "abcdef" from 0 to 3 the end is also at 0, but "def" follows and
    // the text stays.
    if (start_node->IsConnected() &&
        (start_node->GetLayoutNode() == nullptr ||
         (start_offset == 0 && downstream_end_.AtLastEditingPosition()))) {
      RemoveNode(start_node, abort);
    }
    return;
  }

  const bool start_inside_end =
      upstream_start_.AnchorNode() != nullptr &&
      upstream_start_.AnchorNode()->IsDescendantOf(downstream_end_.AnchorNode());
  Node* node = start_node;
  // The first node is covered in part, so just its tail goes: the remaining characters of a text,
  // or the children from the offset on. With no child at that offset the walk goes on after the
  // node.
  if (start_offset > 0) {
    if (start_node->IsTextNode()) {
      Text* text = static_cast<Text*>(start_node);
      DeleteTextFromNode(text, start_offset, static_cast<int32_t>(text->length()) - start_offset);
      node = TreeTraversal::Next(start_node);
    } else {
      node = start_node->ChildAt(static_cast<uint32_t>(start_offset));
      if (node == nullptr) node = TreeTraversal::NextSkippingChildren(start_node, nullptr);
    }
  } else if (start_node == upstream_end_.AnchorNode() && start_node->IsTextNode()) {
    DeleteTextFromNode(static_cast<Text*>(start_node), 0, OffsetOf(upstream_end_));
  }

  for (int32_t guard = 0;
       node != nullptr && node != downstream_end_.AnchorNode() && guard < 1 << 20; ++guard) {
    // A node that begins at or after the end of the range is outside it, so the walk is over.
    if (ComparePositions(Position::FirstInNode(node), downstream_end_) >= 0 &&
        ComparePositions(Position::BeforeNodeInParent(node), downstream_end_) >= 0) {
      break;
    }
    Node* end_anchor = downstream_end_.AnchorNode();
    // A node holding the end must not go as a whole, so the walk steps into it. The exception is
    // an end at the last caret offset of the node's deepest last descendant: then all of the node
    // is covered and it goes in one piece.
    if (end_anchor != nullptr && end_anchor->IsDescendantOf(node)) {
      Node* deepest = node;
      while (deepest->lastChild() != nullptr) deepest = deepest->lastChild();
      if (deepest == end_anchor && OffsetOf(downstream_end_) >= CaretMaxOffsetOf(end_anchor)) {
        RemoveNode(node, abort);
        node = nullptr;
        break;
      }
      node = TreeTraversal::Next(node);
      continue;
    }
    // Both the next node and the new end of the range are worked out before the removal, while the
    // node's links and its place in the tree still exist.
    Node* next = TreeTraversal::NextSkippingChildren(node, nullptr);
    downstream_end_ = UpdatePositionForNodeRemoval(downstream_end_, node);
    RemoveNode(node, abort);
    if (*abort != 0) return;
    node = next;
  }
  if (*abort != 0) return;

  // What remains is the head of the last node. There is nothing to do if that node is gone, was
  // handled as the first node, or contains the start.
  Node* end_node = downstream_end_.AnchorNode();
  if (end_node == nullptr || end_node == start_node || !end_node->IsConnected() ||
      (upstream_start_.AnchorNode() != nullptr &&
       upstream_start_.AnchorNode()->IsDescendantOf(end_node)) ||
      OffsetOf(downstream_end_) < 0) {
    return;
  }
  if (downstream_end_.AtLastEditingPosition() && !CanContainPositions(*end_node)) {
    RemoveNode(end_node, abort);
    return;
  }
  // The characters before the end go: with the end at 2 in "world", "rld" is left and
  // DeleteTextFromNode moves downstream_end_ to 0.
  if (end_node->IsTextNode()) {
    const int32_t count = OffsetOf(downstream_end_);
    if (count > 0) DeleteTextFromNode(static_cast<Text*>(end_node), 0, count);
    return;
  }
  if (start_inside_end && !upstream_start_.IsConnected()) return;
  uint32_t from = 0;
  if (Node* start_anchor = upstream_start_.AnchorNode()) {
    for (Node* child = end_node->firstChild(); child != nullptr; child = child->nextSibling()) {
      if (child == start_anchor || start_anchor->IsDescendantOf(child)) {
        from = static_cast<uint32_t>(IndexOfNode(child)) + 1;
        break;
      }
    }
  }
  const auto to = static_cast<uint32_t>(OffsetOf(downstream_end_));
  if (to > from) {
    RemoveChildRange(end_node, from, to, abort);
    if (*abort != 0) return;
  }
  // The old offset counted the children just removed, so the end is set to the point where they
  // were.
  downstream_end_ = Position::Make(end_node, static_cast<int32_t>(from));
}

// A space next to the range may stop being shown once its neighbour is gone. Deleting "b" from "a
// b" leaves a space at the end of the block, which collapses. Replacing it with a no-break space
// keeps it visible.
void RangeDeletionEdit::FixUpWhitespace() {
  StyleAndLayoutUpdate();
  for (const Position* position : {&leading_whitespace_, &trailing_whitespace_}) {
    if (position->IsNull() || position->AnchorNode() == nullptr ||
        !position->AnchorNode()->IsTextNode() || !position->IsConnected()) {
      continue;
    }
    Text* text = static_cast<Text*>(position->AnchorNode());
    const int32_t offset = position->OffsetInContainer();
    // The position must have a character after it to replace. One at the very end of the text, say
    // offset 3 of 3, is skipped.
    if (offset < 0 || offset >= static_cast<int32_t>(text->length())) continue;
    if (LiesInRenderedText(*position)) continue;
    ReplaceText(text, offset, 1, MakeRefString16(&kNoBreakSpace, 1));
  }
}

// Brings what is left of the end's paragraph up to where the range started and sets
// ending_position_ to the place where they meet. With merging off, at most the start block is
// pruned.
void RangeDeletionEdit::MergeParagraphs(EditAbortFlag* abort) {
  if (!options_.merge_blocks) {
    if (prune_start_block_ && start_block_ != nullptr) {
      if (Node* prunable = TopmostPrunableNode(start_block_, nullptr)) {
        RemoveNode(prunable, abort);
        // The block that would have needed a line is gone, so no placeholder is inserted for it.
        if (*abort == 0) needs_placeholder_ = false;
      }
    }
    return;
  }
  if (!IsConnected(upstream_start_) || !IsConnected(downstream_end_)) return;
  if (ComparePositions(upstream_start_, downstream_end_) >= 0) return;

  StyleAndLayoutUpdate();
  DisplayPosition to_move = CanonicalAt(downstream_end_);
  DisplayPosition destination = CanonicalAt(upstream_start_);
  Node* end_block = EnclosingBlock(downstream_end_.AnchorNode(), BoundaryCrossing::Never);
  Node* move_node = to_move.position().AnchorNode();
  // The end shows at a place outside its own block, so nothing visible is left in that block to
  // move. The block is removed instead.
  if (end_block == nullptr || move_node == nullptr ||
      (move_node != end_block && !move_node->IsDescendantOf(end_block))) {
    // The end block was emptied.
    if (end_block != nullptr) RemoveNode(end_block, abort);
    return;
  }

  // Marks the start of the paragraph to move through the tree changes below. It must be
  // unregistered on every way out from here on.
  const Position live_at = to_move.position().ToOffsetInAnchor();
  Range* live = Range::CreateWithBoundaries(
      document(), live_at.ContainerNode(), static_cast<uint32_t>(live_at.OffsetInContainer()),
      live_at.ContainerNode(), static_cast<uint32_t>(live_at.OffsetInContainer()));
  auto read_live = [live] {
    return CanonicalAt(Position::Make(live->start().container(), live->start().Offset()));
  };

  Node* destination_node = destination.position().AnchorNode();
  Node* start_container = upstream_start_.ContainerNode();
  Node* start_container_block = start_container != nullptr
                                    ? EnclosingBlock(start_container, BoundaryCrossing::Never)
                                    : nullptr;
  const bool outside_start_block =
      destination_node != nullptr && start_container_block != nullptr &&
      !destination_node->IsDescendantOf(start_container_block) &&
      !(destination_node->firstChild() != nullptr && start_container != nullptr &&
        start_container->firstChild() != nullptr);
  // Either the start's block offers no caret place of its own, or the range began on an empty line
  // that has to stay. A line break at the start gives the block a line to merge into.
  if (destination_node == nullptr || outside_start_block ||
      (starts_at_empty_line_ && !(to_move == destination))) {
    InsertAtPosition(LineBreakElement::Create(*document()), upstream_start_, abort);
    if (*abort != 0) {
      document()->UnregisterLiveRange(live);
      return;
    }
    // The inserted break changes what is shown, so both places are worked out again from fresh
    // layout.
    StyleAndLayoutUpdate();
    destination = CanonicalAt(upstream_start_);
    to_move = read_live();
  }

  // Nothing has to move when both places already coincide or the destination is the end of the
  // paragraph that would move.
  if (!(destination == to_move) &&
      !(destination == ParagraphEndOf(to_move, BoundaryCrossing::SkipOver))) {
    Node* start_item =
        NearestAncestorMatching(upstream_start_, &IsListItem, BoundaryCrossing::Never);
    Node* end_item = NearestAncestorMatching(downstream_end_, &IsListItem, BoundaryCrossing::Never);
    Node* first_list = start_item != nullptr ? start_item->parentNode() : nullptr;
    Node* second_list = end_item != nullptr ? end_item->parentNode() : nullptr;
    // Two different lists of the same element name that now show directly next to each other in
    // one editing root are joined as lists, so the items of the second stay items instead of being
    // moved one paragraph at a time.
    const bool lists_merge =
        first_list != nullptr && second_list != nullptr && first_list != second_list &&
        first_list->IsElementNode() && second_list->IsElementNode() &&
        static_cast<Element*>(first_list)->localName() ==
            static_cast<Element*>(second_list)->localName() &&
        first_list->IsEditableByStyle() && second_list->IsEditableByStyle() &&
        EditingRootOfNearestEditable(first_list) == EditingRootOfNearestEditable(second_list) &&
        CanonicalAt(Position::BeforeNodeInParent(second_list)) ==
            CanonicalAt(Position::AfterNodeInParent(first_list));
    const Position destination_forward = Downstream(destination.position());
    if (lists_merge) {
      MergeAdjacentElements(static_cast<Element*>(first_list), static_cast<Element*>(second_list),
                            abort);
      ending_position_ = destination.position();
    } else if (!starts_at_empty_line_ && IsParagraphStart(destination, BoundaryCrossing::Never) &&
               IsLineBreakTagElement(destination_forward.AnchorNode())) {
      RemoveAndPruneAncestors(destination_forward.AnchorNode(), abort);
      if (*abort == 0) ending_position_ = read_live().position();
    } else if (!HasAtomicBlockLayout(to_move.position().AnchorNode()) ||
               IsParagraphStart(destination, BoundaryCrossing::Never)) {
      // The move may remove nodes through RemoveNode, which can set needs_placeholder_ for its own
      // reasons. The value that belongs to the deletion itself is restored afterwards.
      const bool kept_placeholder = needs_placeholder_;
      const DisplayPosition move_end = ParagraphEndOf(to_move, BoundaryCrossing::SkipOver);
      MoveParagraphRange(to_move, move_end, destination, abort, 0,
                         to_move.position() == downstream_end_ ? 0 : 1, nullptr);
      needs_placeholder_ = kept_placeholder;
      // The move leaves the ending selection on the content it moved, and the caret goes to its
      // start.
      if (*abort == 0) ending_position_ = ending_selection().start();
    } else {
      ending_position_ = upstream_start_;
    }
  }
  document()->UnregisterLiveRange(live);
}

// RemoveNode empties rows but keeps them, so the empty ones are dropped here. One sweep goes back
// from the end's row and one goes forward from the start's row, each stopping at the other row if
// it meets it. The start's row itself stays. RemoveNodeBase is called directly because RemoveNode
// would just empty the row again.
void RangeDeletionEdit::RemoveEmptyTableRows(EditAbortFlag* abort) {
  if (end_table_row_ != nullptr && end_table_row_->IsConnected() &&
      end_table_row_ != start_table_row_) {
    for (Node* row = end_table_row_->previousSibling();
         row != nullptr && row != start_table_row_;) {
      // The neighbour is read before the removal, which cuts the row's sibling links.
      Node* previous = row->previousSibling();
      if (IsTableRowEmpty(row)) {
        RemoveNodeBase(row, abort, kParentMustBeEditable);
        if (*abort != 0) return;
      }
      row = previous;
    }
  }
  if (start_table_row_ != nullptr && start_table_row_->IsConnected() &&
      start_table_row_ != end_table_row_) {
    for (Node* row = start_table_row_->nextSibling(); row != nullptr && row != end_table_row_;) {
      Node* next = row->nextSibling();
      if (IsTableRowEmpty(row)) {
        RemoveNodeBase(row, abort, kParentMustBeEditable);
        if (*abort != 0) return;
      }
      row = next;
    }
  }
  if (end_table_row_ != nullptr && end_table_row_->IsConnected() &&
      end_table_row_ != start_table_row_ && IsTableRowEmpty(end_table_row_)) {
    // The end's row goes just when the caret is not in it, since ending_position_ would otherwise
    // be left in a detached row.
    Node* ending_node = ending_position_.AnchorNode();
    if (ending_node == nullptr ||
        (ending_node != end_table_row_ && !ending_node->IsDescendantOf(end_table_row_))) {
      RemoveNodeBase(end_table_row_, abort, kParentMustBeEditable);
    }
  }
}

// Positions are reported through their anchor nodes. A new field that holds a node, a style or a
// position has to be added here, or the collector may free what it refers to while the edit still
// uses it.
void RangeDeletionEdit::Trace(runtime_base::GcTracer* tracer) const {
  selection_to_delete_.Trace(tracer);
  for (const Position* position :
       {&upstream_start_, &downstream_start_, &upstream_end_, &downstream_end_, &ending_position_,
        &leading_whitespace_, &trailing_whitespace_, &reference_}) {
    tracer->TraceMember(position->AnchorNode());
  }
  tracer->TraceMember(start_block_);
  tracer->TraceMember(end_block_);
  tracer->TraceMember(start_root_);
  tracer->TraceMember(end_root_);
  tracer->TraceMember(start_table_row_);
  tracer->TraceMember(end_table_row_);
  tracer->TraceMember(typing_style_);
  tracer->TraceMember(quoted_typing_style_);
  CompoundEdit::Trace(tracer);
}

}  // namespace engine
