#include "engine/editing/edits/list_edit.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/edits/character_indices.h"
#include "engine/editing/edits/list_operations.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/editable_place_searches.h"
#include "engine/editing/iterators/structure_display_queries.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/positions/position_range.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/events/input_event.h"

namespace engine {

EditInputType ListEdit::InputKind() const {
  return list_kind_ == 0 ? kInputTypeInsertOrderedList : kInputTypeInsertUnorderedList;
}
namespace {

constexpr BoundaryCrossing kSkipOver = BoundaryCrossing::SkipOver;
constexpr BoundaryCrossing kNever = BoundaryCrossing::Never;

DisplayPosition Shown(const Position& position, Affinity affinity = Affinity::kDownstream) {
  return MakeDisplayPosition({position, affinity});
}

Affinity AffinityOf(int32_t affinity) {
  return affinity != 0 ? Affinity::kDownstream : Affinity::kUpstream;
}

bool SamePlace(const DisplayPosition& a, const DisplayPosition& b) {
  return Position::Equals(a.position(), b.position());
}

bool IsConnectedOrNull(const Node* node) { return node == nullptr || node->IsConnected(); }

bool IsConnectedPosition(const DisplayPosition& position) {
  return !position.IsNull() && position.position().AnchorNode()->IsConnected();
}

SelectionEndpoints Endpoints(const Position& base, const Position& extent, Affinity affinity,
                             bool directional) {
  SelectionEndpoints endpoints;
  endpoints.base = base;
  endpoints.extent = extent;
  endpoints.affinity = affinity == Affinity::kDownstream ? 1 : 0;
  endpoints.directional = directional ? 1 : 0;
  return endpoints;
}

// A paragraph block that a new list made from its only paragraph replaces: a plain block of text
// (p, div, a heading, pre, address) inside the editable root, holding nothing but the list.
bool IsBlockReplacedByItsList(const Node* block, const Node* list) {
  static const InternedString& p = PermanentTagName("p");
  static const InternedString& div = PermanentTagName("div");
  static const InternedString& h1 = PermanentTagName("h1");
  static const InternedString& h2 = PermanentTagName("h2");
  static const InternedString& h3 = PermanentTagName("h3");
  static const InternedString& h4 = PermanentTagName("h4");
  static const InternedString& h5 = PermanentTagName("h5");
  static const InternedString& h6 = PermanentTagName("h6");
  static const InternedString& pre = PermanentTagName("pre");
  static const InternedString& address = PermanentTagName("address");
  if (block == nullptr || list == nullptr || list->parentNode() != block) return false;
  if (block->firstChild() != list || block->lastChild() != list) return false;
  if (!IsHtmlElementWithAnyTag(block, {&p, &div, &h1, &h2, &h3, &h4, &h5, &h6, &pre, &address})) {
    return false;
  }
  const Node* parent = block->parentNode();
  return parent != nullptr && parent->IsEditableByStyle() && block->EditingRoot() != block;
}

// The tags of the two list kinds, kept for the process's life.
QualifiedName* OrderedListTag() {
  static QualifiedName* const name = HtmlTagName("ol");
  return name;
}
QualifiedName* UnorderedListTag() {
  static QualifiedName* const name = HtmlTagName("ul");
  return name;
}

bool HasTag(const Element* element, const QualifiedName* tag) {
  return element != nullptr && element->HasHtmlTagName(tag->local_name());
}

// The caret place before `position` that stays in its outermost editable root: a place outside
// the root becomes the last editable place before it inside the root; none when there is no
// place before it.
DisplayPosition PreviousPlaceInSameRoot(const DisplayPosition& position) {
  DisplayPosition previous = PreviousCaretPlace(position, kSkipOver);
  if (previous.IsNull() || SamePlace(previous, position)) return DisplayPosition();
  Node* root = OutermostEditableRoot(position.position());
  if (root == nullptr || OutermostEditableRoot(previous.position()) == root) return previous;
  const Position inside = LastEditablePlaceBeforeInRoot(previous.position(), root);
  return inside.IsNull() ? DisplayPosition() : Shown(inside);
}

// `position` when the outermost editable root of `reference` holds it (or `reference` has
// none); null otherwise.
DisplayPosition PositionInSameEditableRoot(const DisplayPosition& position,
                                           const DisplayPosition& reference) {
  if (position.IsNull()) return position;
  Node* root = OutermostEditableRoot(reference.position());
  if (root == nullptr) return position;
  Node* node = position.position().AnchorNode();
  if (node == root || node->IsDescendantOf(root)) return position;
  return DisplayPosition();
}

Position RangeStart(Range* range) { return PositionRange::FromRange(range).start; }
Position RangeEnd(Range* range) { return PositionRange::FromRange(range).end; }

}  // namespace

PositionRange AdjustSelectionForBlockCommand(const DisplaySelection& selection) {
  Position start = selection.start();
  Position end = selection.end();
  if (start.IsNull()) return PositionRange::FromStartAndEnd(start, end);
  // A range starting at the first place of a link or table starts before it; one ending at the
  // last place of such an element ends after it, so that the element's whole paragraph counts.
  if (Element* special = FirstInSpecialElement(start)) {
    const Position before = Position::BeforeNodeInParent(special);
    if (!before.IsNull()) start = before;
  }
  if (Element* special = LastInSpecialElement(end)) {
    const Position after = Position::AfterNodeInParent(special);
    if (!after.IsNull()) end = after;
  }
  return PositionRange::FromStartAndEnd(start, end);
}

void ListEdit::DoApply(EditAbortFlag* abort) {
  // 1.
  const DisplaySelection original = ending_selection();
  if (original.IsNone() || document() == nullptr) return;
  if (!IsConnectedOrNull(original.start().AnchorNode()) ||
      !IsConnectedOrNull(original.end().AnchorNode())) {
    return;
  }
  if (EditingRootOfPosition(original.start()) == nullptr) return;
  const bool directional = original.directional();

  // 2.
  const Affinity own = AffinityOf(original.affinity());
  const bool range = original.IsRange();
  const DisplayPosition visible_end = Shown(original.end(), range ? Affinity::kUpstream : own);
  const DisplayPosition visible_start =
      Shown(original.start(), range ? Affinity::kDownstream : own);

  // 3. A selection that ends at the very start of a paragraph leaves that paragraph alone.
  if (!visible_end.IsNull() && !SamePlace(visible_end, visible_start) &&
      SamePlace(visible_end, Shown(ParagraphStartOf(visible_end, kSkipOver).position()))) {
    const DisplayPosition new_end = PreviousPlaceInSameRoot(visible_end);
    SetEndingSelectionFromEndpoints(Endpoints(
        visible_start.position(), new_end.IsNull() ? visible_start.position() : new_end.position(),
        visible_start.affinity(), directional));
    if (EditingRootOfPosition(ending_selection().start()) == nullptr) return;
  }

  // 4.
  QualifiedName* tag = list_kind_ == 0 ? OrderedListTag() : UnorderedListTag();

  // 5. A caret: its paragraph only.
  if (!ending_selection().IsRange()) {
    Range* selected = PositionRange::FromStartAndEnd(ending_selection().start().ToParentAnchored(),
                                                     ending_selection().end().ToParentAnchored())
                          .ToRange();
    (void)ApplyToParagraph(false, tag, selected, abort);
    return;
  }

  // 6. A range: its ends, found again later by character index.
  const PositionRange adjusted = AdjustSelectionForBlockCommand(ending_selection());
  DisplayPosition start_of_selection = Shown(adjusted.start);
  DisplayPosition end_of_selection = Shown(adjusted.end, Affinity::kUpstream);
  DisplayPosition start_of_last = Shown(ParagraphStartOf(end_of_selection, kSkipOver).position());
  Range* selected = ending_selection().FirstRange().ToRange();
  Node* start_scope = nullptr;
  Node* end_scope = nullptr;
  const int32_t start_index = IndexForDisplayPosition(start_of_selection, &start_scope);
  const int32_t end_index = IndexForDisplayPosition(end_of_selection, &end_scope);

  // 7-8. With several paragraphs: all of them taken out when every one is already in a list of
  // the tag, else those not yet in one put into one.
  bool switch_only = false;
  const DisplayPosition current_start =
      Shown(ParagraphStartOf(start_of_selection, kSkipOver).position());
  if (!SamePlace(current_start, start_of_last)) {
    switch_only = !AllParagraphsInListsOfTag(adjusted.start, adjusted.end, tag);

    // 9. Every paragraph before the last one.
    DisplayPosition current = start_of_selection;
    while (!current.IsNull() && !start_of_last.IsNull()) {
      Node* current_node = current.position().AnchorNode();
      Node* last_node = start_of_last.position().AnchorNode();
      if (current_node->scope() != last_node->scope() ||
          ComparePositions(current.position(), start_of_last.position()) > 0 ||
          ShareParagraph(current, start_of_last, BoundaryCrossing::StopAfter)) {
        break;
      }
      if (!last_node->IsConnected()) return;
      SetEndingSelectionFromEndpoints(
          Endpoints(current.position(), current.position(), Affinity::kDownstream, false));
      const bool handled = ApplyToParagraph(switch_only, tag, selected, abort);
      if (*abort != 0) return;
      if (!handled) break;
      StyleAndLayoutUpdate();
      if (IsConnectedPosition(end_of_selection) && last_node->IsConnected()) {
        end_of_selection = Shown(end_of_selection.position(), end_of_selection.affinity());
      } else {
        end_of_selection = DisplayPositionForIndex(end_index, end_scope);
        if (end_of_selection.IsNull() ||
            end_of_selection.position().AnchorNode()->EditingRoot() == nullptr) {
          return;
        }
        start_of_last = Shown(ParagraphStartOf(end_of_selection, kSkipOver).position());
      }
      const DisplayPosition next = NextParagraphStart(ending_selection().DisplayStart());
      // A paragraph start that does not move on would handle the same paragraph for ever.
      if (SamePlace(next, current)) break;
      current = next;
    }
    SetEndingSelectionFromEndpoints(Endpoints(
        end_of_selection.position(), end_of_selection.position(), Affinity::kDownstream, false));
  }

  // 10. The last (or only) paragraph.
  (void)ApplyToParagraph(switch_only, tag, selected, abort);
  if (*abort != 0) return;

  // 11. The selection back on the same characters.
  StyleAndLayoutUpdate();
  const DisplayPosition end = IsConnectedPosition(end_of_selection)
                                  ? Shown(end_of_selection.position(), end_of_selection.affinity())
                                  : DisplayPositionForIndex(end_index, end_scope);
  const DisplayPosition start =
      IsConnectedPosition(start_of_selection)
          ? Shown(start_of_selection.position(), start_of_selection.affinity())
          : DisplayPositionForIndex(start_index, start_scope);
  if (start.IsNull() || end.IsNull()) return;
  SetEndingSelectionFromEndpoints(
      Endpoints(start.position(), end.position(), start.affinity(), directional));
}

bool ListEdit::ApplyToParagraph(bool switch_only, QualifiedName* list_tag, Range* selected,
                                EditAbortFlag* abort) {
  const DisplaySelection& selection = ending_selection();
  if (selection.IsNone()) return false;
  DisplayPosition paragraph_start =
      Shown(selection.start(),
            selection.IsRange() ? Affinity::kDownstream : AffinityOf(selection.affinity()));

  // 1-2. The paragraph is in a list already.
  if (Node* list_child = NearestListChild(selection.start().AnchorNode())) {
    Node* child_parent = list_child->parentNode();
    if (child_parent == nullptr || !child_parent->IsEditableByStyle()) return false;
    Element* list = NearestListAncestor(list_child);
    if (list != nullptr) {
      Node* list_parent = list->parentNode();
      if (!list->IsEditableByStyle() || list_parent == nullptr ||
          !list_parent->IsEditableByStyle()) {
        return false;
      }
    } else {
      // A list item outside any ol or ul goes into a new ul first.
      list = WrapListChildInList(this, list_child, abort);
      if (*abort != 0 || list == nullptr) return true;
      list = MergeWithNeighbourLists(this, list, abort);
      if (*abort != 0 || list == nullptr) return true;
      StyleAndLayoutUpdate();
    }

    // 2.3. A whole selected list of the other kind is converted in one piece.
    const bool same_tag = HasTag(list, list_tag);
    if (!same_tag && selected != nullptr &&
        IsNodeVisuallyWithinRange(list, RangeStart(selected), RangeEnd(selected))) {
      ConvertWholeList(list, list_tag, selected, abort);
      return true;
    }
    // 2.4-2.5.
    if (same_tag && switch_only) return true;
    TakeParagraphOutOfList(paragraph_start, list, list_child, abort);
    if (*abort != 0) return true;
    StyleAndLayoutUpdate();
    if (same_tag) return true;
    // The paragraph moved; its start is where the move left the selection.
    paragraph_start = ending_selection().DisplayStart();
  }

  // 3.
  PutParagraphInList(paragraph_start, list_tag, abort);
  return true;
}

void ListEdit::ConvertWholeList(Element* list, QualifiedName* list_tag, Range* selected,
                                EditAbortFlag* abort) {
  // 1.
  const Position range_start = RangeStart(selected);
  const bool started_at_first = SamePlace(Shown(range_start), Shown(Position::FirstInNode(list)));
  const bool ended_at_last =
      SamePlace(Shown(RangeEnd(selected)), Shown(Position::LastInNode(list)));
  // 2.
  Element* new_list = document()->CreateElement(list_tag);
  InsertBefore(new_list, list, abort, kEditabilityUnchecked);
  if (*abort != 0) return;
  StyleAndLayoutUpdate();
  // 3-4. All of the list's content moves into the new one.
  Node* outer = ListChildUnderList(range_start.ContainerNode(), list);
  if (outer == nullptr || !IsBlockFlowElement(outer)) outer = list;
  MoveParagraphAsClones(Shown(Position::FirstInNode(list)), Shown(Position::LastInNode(list)),
                        new_list, outer, abort);
  if (*abort != 0) return;
  // 5.
  if (list->IsConnected()) {
    RemoveNode(list, abort, kEditabilityUnchecked);
    if (*abort != 0) return;
  }
  // 6.
  Element* merged = MergeWithNeighbourLists(this, new_list, abort);
  if (*abort != 0 || merged == nullptr) return;
  BindingErrorState ignored;
  if (started_at_first) selected->SetStart(merged, 0, &ignored);
  if (ended_at_last) selected->SetEnd(merged, merged->CountChildren(), &ignored);
  // 7.
  const DisplayPosition first = Shown(Position::FirstInNode(merged));
  SetEndingSelectionFromEndpoints(
      Endpoints(first.position(), first.position(), Affinity::kDownstream, false));
}

void ListEdit::TakeParagraphOutOfList(const DisplayPosition& start, Element* list, Node* list_child,
                                      EditAbortFlag* abort) {
  // 1. The paragraph and the list children around it.
  DisplayPosition paragraph_start;
  DisplayPosition paragraph_end;
  Node* following = nullptr;
  Node* preceding = nullptr;
  if (IsListItemTagElement(list_child)) {
    paragraph_start = Shown(Position::FirstInNode(list_child));
    paragraph_end = Shown(Position::LastInNode(list_child));
    following = list_child->nextSibling();
    preceding = list_child->previousSibling();
  } else {
    paragraph_start = ParagraphStartOf(start, kSkipOver);
    paragraph_end = ParagraphEndOf(start, kSkipOver);
    const DisplayPosition after = NextCaretPlace(paragraph_end, kSkipOver);
    if (!after.IsNull()) following = ListChildUnderList(after.position().AnchorNode(), list);
    const DisplayPosition before = PreviousCaretPlace(paragraph_start, kSkipOver);
    if (!before.IsNull() && !SamePlace(before, paragraph_start)) {
      preceding = ListChildUnderList(before.position().AnchorNode(), list);
    }
  }
  if (paragraph_start.IsNull() || paragraph_end.IsNull()) return;

  // 2. A line break to move the paragraph to; inside an outer list, in an item of its own.
  Element* line_break = LineBreakElement::Create(*document());
  Node* placeholder = line_break;
  if (NearestListAncestor(list) != nullptr) {
    Element* item = ListItemElement::Create(*document());
    // The item is not in the tree yet: filling it is no step of its own.
    BindingErrorState ignored;
    item->AppendChild(line_break, &ignored);
    placeholder = item;
  }

  // 3. A list nested inside an item of the outer list places the new item beside that item, not
  // inside it: an item never holds an item directly.
  Element* holder_item = nullptr;
  if (placeholder != line_break && IsListItemTagElement(list->parentNode())) {
    holder_item = static_cast<Element*>(list->parentNode());
  }
  if (following != nullptr && preceding != nullptr) {
    // A middle item: the list splits and the placeholder goes between the halves.
    SplitElementAt(list, SplitAncestorsUpTo(following, list, false));
    if (holder_item != nullptr) {
      // The first half stays in the holder; the second goes into a new item after it.
      SplitElementAt(holder_item, list);
      InsertBefore(placeholder, list->parentNode(), abort);
    } else {
      InsertBefore(placeholder, list, abort);
    }
  } else if (following == nullptr && list_child->parentNode() == list) {
    if (holder_item != nullptr) {
      if (Node* after_list = list->nextSibling()) {
        // What follows the list in the holder stays in the holder, after the new item.
        SplitElementAt(holder_item, after_list);
        InsertBefore(placeholder, holder_item, abort);
      } else {
        InsertAfter(placeholder, holder_item, abort);
      }
    } else {
      InsertAfter(placeholder, list, abort);
    }
  } else {
    if (list_child->parentNode() != list) {
      SplitElementAt(list, SplitAncestorsUpTo(list_child, list, false));
    }
    if (holder_item != nullptr) {
      SplitElementAt(holder_item, list);
      InsertBefore(placeholder, list->parentNode(), abort);
    } else {
      InsertBefore(placeholder, list, abort);
    }
  }
  if (*abort != 0) return;

  // 4.
  StyleAndLayoutUpdate();
  MoveParagraphRange(paragraph_start, paragraph_end,
                     Shown(Position::BeforeNodeInParent(line_break)), abort, 0, 0, list_child);
}

void ListEdit::PutParagraphInList(const DisplayPosition& start, QualifiedName* list_tag,
                                  EditAbortFlag* abort) {
  // 1.
  const DisplayPosition paragraph_start = Shown(ParagraphStartOf(start, kSkipOver).position());
  const DisplayPosition paragraph_end = Shown(ParagraphEndOf(start, kSkipOver).position());
  if (paragraph_start.IsNull() || paragraph_end.IsNull()) return;

  // 2-3. A list of the tag right before or after the paragraph.
  const DisplayPosition previous = PreviousPlaceInSameRoot(paragraph_start);
  const DisplayPosition next =
      PositionInSameEditableRoot(NextCaretPlace(paragraph_end, kSkipOver), paragraph_start);
  Element* before = AdjacentListToJoin(paragraph_start.position(), previous, list_tag);
  Element* after = AdjacentListToJoin(paragraph_start.position(), next, list_tag);

  // 4. The paragraph joins it (or joins both into one).
  if (before != nullptr || after != nullptr) {
    Element* item = ListItemElement::Create(*document());
    if (before != nullptr) {
      AppendToParent(item, before, abort);
    } else if (Node* first = after->firstChild()) {
      InsertBefore(item, first, abort);
    } else {
      AppendToParent(item, after, abort);
    }
    if (*abort != 0) return;
    MoveParagraphIntoItem(start, item, abort);
    if (*abort != 0) return;
    StyleAndLayoutUpdate();
    if (before != nullptr && after != nullptr && ListsMergeable(before, after)) {
      MergeAdjacentElements(before, after, abort);
    }
    return;
  }

  // 5. A new list where the paragraph was.
  Position move_from = paragraph_start.position();
  if (SamePlace(paragraph_start, paragraph_end) &&
      IsEnclosingBlock(paragraph_start.position().AnchorNode())) {
    // An empty paragraph gets a line break to hold it open.
    Element* line_break = LineBreakElement::Create(*document());
    InsertAtPosition(line_break, paragraph_start.position(), abort);
    if (*abort != 0) return;
    move_from = Position::BeforeNodeInParent(line_break);
  }
  StyleAndLayoutUpdate();
  Position insert_at = BackwardEquivalentPosition(move_from, kNever);
  if (IsSpanTagElement(insert_at.AnchorNode())) {
    Node* span = insert_at.AnchorNode();
    if (Node* parent = span->parentNode()) {
      insert_at = Position::Make(parent, static_cast<int32_t>(span->NodeIndex()));
    }
  }
  Node* list_child = NearestListChild(insert_at.AnchorNode());
  if (IsListItemTagElement(list_child)) insert_at = Position::BeforeNodeInParent(list_child);

  Element* list = document()->CreateElement(list_tag);
  InsertAtPosition(list, insert_at, abort);
  if (*abort != 0) return;
  Element* item = ListItemElement::Create(*document());
  AppendToParent(item, list, abort);
  if (*abort != 0) return;

  DisplayPosition move_start = start;
  if (!Position::Equals(insert_at, move_from)) {
    StyleAndLayoutUpdate();
    move_start = Shown(paragraph_start.position());
  }
  MoveParagraphIntoItem(move_start, item, abort);
  if (*abort != 0) return;
  // The paragraph's own block, now holding only the list, gives its place to the list: the list
  // is not left inside a paragraph.
  Node* block = list->parentNode();
  if (IsBlockReplacedByItsList(block, list)) {
    RemoveKeepingChildren(block, abort);
    if (*abort != 0) return;
  }
  (void)MergeWithNeighbourLists(this, list, abort);
}

Element* ListEdit::AdjacentListToJoin(const Position& paragraph_start,
                                      const DisplayPosition& neighbour, QualifiedName* list_tag) {
  if (neighbour.IsNull() || paragraph_start.IsNull()) return nullptr;
  Element* list = OutermostListAncestor(neighbour.position().AnchorNode());
  if (list == nullptr || !HasTag(list, list_tag)) return nullptr;
  Node* start_node = paragraph_start.AnchorNode();
  if (start_node == list || start_node->IsDescendantOf(list)) return nullptr;
  if (NearestTableCell(paragraph_start) != NearestTableCell(neighbour.position())) return nullptr;
  // Only a list at the paragraph's own nesting level.
  return NearestListAncestor(start_node) == NearestListAncestor(list) ? list : nullptr;
}

void ListEdit::MoveParagraphIntoItem(const DisplayPosition& start, Element* item,
                                     EditAbortFlag* abort) {
  Element* line_break = LineBreakElement::Create(*document());
  AppendToParent(line_break, item, abort);
  if (*abort != 0) return;
  StyleAndLayoutUpdate();
  MoveParagraphRange(ParagraphStartOf(start, kSkipOver), ParagraphEndOf(start, kSkipOver),
                     Shown(Position::BeforeNodeInParent(line_break)), abort, 0, 0, nullptr);
  if (*abort != 0) return;
  // The line break only held the item open for the move: after moved text it adds nothing (an
  // empty paragraph keeps it).
  if (line_break->IsConnected() && line_break->parentNode() == item &&
      line_break->previousSibling() != nullptr && !item->TextContent().IsEmpty()) {
    RemoveNode(line_break, abort);
  }
}

}  // namespace engine
