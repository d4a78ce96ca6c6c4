#include "engine/editing/edits/quote_break_edit.h"

#include <limits>
#include <string>
#include <vector>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/edits/line_breaks_at_positions.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/position_stepping.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/list_marker_box.h"

namespace engine {
namespace {

bool IsStrictDescendantOf(const Node* node, const Node* ancestor) {
  return node != nullptr && node != ancestor && node->IsDescendantOf(ancestor);
}

Position MostForwardCaretPosition(const Position& position) {
  return ForwardEquivalentPosition(position, BoundaryCrossing::StopAfter);
}

// The outermost quoted-mail blockquote around the position, inside its editable region.
Node* OutermostQuoteAround(const Position& position) {
  return OutermostAncestorMatching(position, &IsQuotationBlock, BoundaryCrossing::Never, nullptr);
}

// The nearest quoted-mail blockquote around the position, inside its editable region.
Node* NearestQuoteAround(const Position& position) {
  return NearestAncestorMatching(position, &IsQuotationBlock, BoundaryCrossing::Never);
}

DisplayPosition Downstream(const Position& position) {
  return MakeDisplayPosition({position, Affinity::kDownstream});
}

// The first place inside `node`: before an atomic node, offset 0 of a text, else before its
// children.
Position FirstPositionOf(Node* node) {
  if (node->IsTextNode()) return Position::Make(node, 0);
  if (IsAtomicForEditing(node)) return Position::BeforeNodeInParent(node);
  return MakePositionWithKind(node, 0, AnchorKind::BeforeChildren);
}

RefString DecimalText(int32_t value) {
  RefString text;
  MakeRefString(&text, std::to_string(value).c_str());
  return text;
}

// The first list item among `from` and its following siblings.
Node* FirstListItemFrom(Node* from) {
  for (Node* node = from; node != nullptr; node = node->nextSibling()) {
    if (IsListItemTagElement(node)) return node;
  }
  return nullptr;
}

}  // namespace

QuoteBreakEdit* BreakQuotedContentEdit::Create(Document* document) {
  return MakeGarbageCollected<QuoteBreakEdit>(document);
}

void QuoteBreakEdit::Perform(EditAbortFlag* abort) {
  // 1. Only inside a quoted-mail blockquote.
  if (ending_selection().IsNone()) return;
  if (OutermostQuoteAround(MostForwardCaretPosition(ending_selection().start())) == nullptr) {
    return;
  }
  // 2. A range goes first.
  const bool was_range = ending_selection().IsRange();
  if (was_range) {
    DeleteSelection(abort, false, false, true, true);
    if (*abort != 0 || ending_selection().IsNone()) return;
  }
  // 3. Where the break goes.
  StyleAndLayoutUpdate();
  const Affinity affinity =
      was_range || ending_selection().affinity() != 0 ? Affinity::kDownstream : Affinity::kUpstream;
  const DisplayPosition vis = MakeDisplayPosition({ending_selection().start(), affinity});
  Position pos = MostForwardCaretPosition(ending_selection().start());
  Node* top = OutermostQuoteAround(pos);
  if (top == nullptr || top->IsShadowRoot() || top->parentNode() == nullptr) return;

  // 4-6. The line break before the quote when the caret is at its start, else after it; at
  // its end nothing more is needed.
  Element* br = LineBreakElement::Create(*document());
  const bool first = StartsNodeVisually(vis, top);
  const bool last = EndsNodeVisually(vis, top);
  if (first && !last) {
    InsertBefore(br, top, abort);
    if (*abort != 0) return;
  } else {
    InsertAfter(br, top, abort);
    if (*abort != 0) return;
    StyleAndLayoutUpdate();
    if (!last && !SplitQuoteAfter(top, br, vis, pos, abort)) return;
  }

  // 12. The caret before the new line break.
  SelectionEndpoints endpoints;
  endpoints.base = endpoints.extent = Position::BeforeNodeInParent(br);
  endpoints.directional = ending_selection().directional() ? 1 : 0;
  SetEndingSelectionFromEndpoints(endpoints);
  EvenOutAroundEndingSelection();
}

bool QuoteBreakEdit::SplitQuoteAfter(Node* top, Element* br, const DisplayPosition& vis,
                                     Position pos, EditAbortFlag* abort) {
  // 7. A line break at the caret stays in the first half rather than starting the copy with an
  // empty paragraph.
  if (HasLineBreakAtPosition(MostForwardCaretPosition(vis.position()))) pos = PositionAfter(pos);

  // 8. A split at the very start of an inner quote moves before that quote.
  for (;;) {
    Node* quote = NearestQuoteAround(pos);
    if (quote == nullptr) break;
    if (!(Downstream(pos) == Downstream(FirstPositionOf(quote)))) break;
    const Position before = PositionBefore(pos, PositionMoveType::kGraphemeCluster);
    if (Position::Equals(before, pos)) break;
    pos = before;
  }

  // 9. The first node that moves.
  Node* node = pos.AnchorNode();
  Node* start = node;
  if (node != nullptr && node->IsTextNode()) {
    const int32_t offset = pos.OffsetInContainer();
    Text* text = static_cast<Text*>(node);
    if (offset >= static_cast<int32_t>(text->length())) {
      start = TreeTraversal::Next(node);
    } else if (offset > 0) {
      SplitText(text, offset);  // the text keeps its second half
    }
  } else if (node != nullptr && EditingOffsetOf(pos) > 0) {
    start = node->ChildAt(static_cast<uint32_t>(EditingOffsetOf(pos)));
    // Note: past the last child the walk goes on after the node, not into its children.
    if (start == nullptr) start = TreeTraversal::NextSkippingChildrenInScope(node);
  }

  // 10. Nothing of the quote follows the caret.
  if (start == nullptr) return true;
  if (!start->IsDescendantOf(top)) {
    SelectionEndpoints endpoints;
    endpoints.base = endpoints.extent = FirstPositionOf(start);
    endpoints.directional = ending_selection().directional() ? 1 : 0;
    SetEndingSelectionFromEndpoints(endpoints);
    return false;
  }

  // 11a. The elements between the first moving node and the quote, innermost first.
  std::vector<Element*> ancestors;
  for (Node* ancestor = start->parentNode(); ancestor != nullptr && ancestor != top;
       ancestor = ancestor->parentNode()) {
    if (ancestor->IsElementNode()) ancestors.push_back(static_cast<Element*>(ancestor));
  }
  // 11b. The copy of the quote after the line break.
  Element* copy = static_cast<Element*>(top)->CloneWithoutChildren();
  InsertAfter(copy, br, abort);
  if (*abort != 0) return false;
  // 11c. Copies of the elements between, outermost first; an ordered list continues its
  // numbering from its first moved item.
  Node* lowest = copy;
  for (size_t i = ancestors.size(); i-- > 0;) {
    Element* clone = ancestors[i]->CloneWithoutChildren();
    if (IsListTagBElement(ancestors[i])) {
      Node* item = FirstListItemFrom(i == 0 ? start : static_cast<Node*>(ancestors[i - 1]));
      const LayoutNode* box = item != nullptr ? item->GetLayoutNode() : nullptr;
      if (box != nullptr && box->IsOfKind(kLayoutKindListItem)) {
        static QualifiedName* const start_attr = AttributeName("start");
        SetAttribute(clone, start_attr, DecimalText(ListItemOrdinalValue(box)));
      }
    }
    AppendToParent(clone, lowest, abort);
    if (*abort != 0) return false;
    lowest = clone;
  }
  // 11d. The first moving node and its following siblings.
  MoveFollowingSiblings(start, nullptr, lowest, abort);
  if (*abort != 0) return false;
  // 11e. What follows each element between goes into its copy.
  if (!ancestors.empty()) {
    Node* clone_parent = lowest->parentNode();
    for (Node* ancestor = ancestors.front();
         ancestor != nullptr && ancestor != top && clone_parent != nullptr;
         ancestor = ancestor->parentNode(), clone_parent = clone_parent->parentNode()) {
      if (Node* next = ancestor->nextSibling()) {
        MoveFollowingSiblings(next, nullptr, clone_parent, abort);
        if (*abort != 0) return false;
      }
    }
    if (ancestors.front()->firstChild() == nullptr) {
      RemoveNode(ancestors.front(), abort);
      if (*abort != 0) return false;
    }
  }
  // 11f. An empty copy still renders.
  AddPlaceholderIfNeeded(copy, abort);
  return *abort == 0;
}

// Note: the neighbouring place is the neighbouring caret place, not the neighbouring DOM
// position: one DOM step from the start of a list item lands before its children, which shows
// at the same place and would make every item look like the start of the quote.
bool StartsNodeVisually(const DisplayPosition& position, Node* node) {
  if (!IsStrictDescendantOf(position.position().ContainerNode(), node)) return false;
  const DisplayPosition previous = PreviousCaretPlace(position, BoundaryCrossing::StopAfter);
  if (previous.IsNull()) return true;
  return previous == position || !IsStrictDescendantOf(previous.position().AnchorNode(), node);
}

bool EndsNodeVisually(const DisplayPosition& position, Node* node) {
  if (!IsStrictDescendantOf(position.position().ContainerNode(), node)) return false;
  const DisplayPosition next = NextCaretPlace(position, BoundaryCrossing::StopAfter);
  return next.IsNull() || !IsStrictDescendantOf(next.position().AnchorNode(), node);
}

int32_t ListItemOrdinalValue(const LayoutNode* item) {
  if (item == nullptr || !item->IsOfKind(kLayoutKindListItem)) return 1;
  const int64_t ordinal = static_cast<const ListItemBox*>(item)->Ordinal();
  if (ordinal > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (ordinal < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(ordinal);
}

}  // namespace engine
