/*
 * Answers questions about tables, links, floats and neighbouring lists by comparing places as they
 * are displayed rather than raw tree positions. The first/last queries share one ancestor walk,
 * which hands each special element to a predicate that compares the element's edge with the place
 * the position shows at. The table queries instead move the position across equivalent places and
 * look at the node it lands on. Nothing is cached, so an answer holds only until the document or
 * its layout changes.
 */
#include "engine/editing/iterators/structure_display_queries.h"

#include "engine/css/computed/style_flags.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/positions/boundary_crossing.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

// Using one affinity for these places keeps them comparable with one another.
DisplayPosition Shown(const Position& position) {
  return MakeDisplayPosition(PositionWithAffinity{position, Affinity::kDownstream});
}

// Affinity is ignored: two places match when their positions are equal, even if one was made
// upstream.
bool SamePlace(const DisplayPosition& a, const DisplayPosition& b) {
  return Position::Equals(a.position(), b.position());
}

// True only for an offset-kind position at 0 in a parentless node; one anchored before or after a
// node fails even with a stored offset of 0.
bool AtStartOfTree(const Position& position) {
  Node* anchor = position.AnchorNode();
  return anchor != nullptr && anchor->parentNode() == nullptr && position.StoredOffset() == 0 &&
         position.Kind() == AnchorKind::Offset;
}

// Walks the ancestors of the position's anchor inside its editing root and returns the first
// special element for which `at_edge` holds.
template <typename AtEdge>
Element* SpecialElementAtEdge(const Position& position, AtEdge at_edge) {
  // The root comes from the container but the walk starts at the anchor, so an anchor under a
  // different editing root ends the loop at once with null.
  if (position.IsNull()) return nullptr;
  Node* container = position.ContainerNode();
  if (container == nullptr) return nullptr;
  Element* root = container->EditingRoot();
  DisplayPosition shown = Shown(position);
  for (Node* at = position.AnchorNode(); at != nullptr && at->EditingRoot() == root;
       at = at->parentNode()) {
    if (at->IsShadowRoot()) break;
    if (!IsSpecialElement(at)) continue;
    // The innermost match wins, and a miss doesn't end the walk. For a link inside a float, a
    // position at the link's edge returns the link; otherwise the float is tried next.
    if (at_edge(static_cast<Element*>(at), shown)) return static_cast<Element*>(at);
  }
  return nullptr;
}

}  // namespace

bool IsSpecialElement(const Node* node) {
  if (node == nullptr || !node->IsElementNode() || !node->IsHtmlElement()) return false;
  // A link counts even without a layout node, so this test has to precede the null check on the
  // box.
  if (node->HasFlag(kNodeIsLink)) return true;
  LayoutNode* box = node->GetLayoutNode();
  if (box == nullptr) return false;
  uint32_t display = box->Display();
  return display == kDisplayTable || display == kDisplayInlineTable || box->IsFloating();
}

Element* FirstInSpecialElement(const Position& position) {
  return SpecialElementAtEdge(position, [](Element* special, const DisplayPosition& shown) {
    DisplayPosition first = Shown(Position::StartOfNode(special));
    // A table has two first places: its own start and the next distinct caret candidate after it.
    // A position showing at either one returns the table.
    if (DisplaysInsideTable(special)) {
      DisplayPosition next = MakeDisplayPosition(PositionWithAffinity{
          NextDistinctCaretCandidate(first.position()), first.affinity()});
      if (SamePlace(shown, next)) return true;
    }
    return SamePlace(shown, first);
  });
}

Element* LastInSpecialElement(const Position& position) {
  return SpecialElementAtEdge(position, [](Element* special, const DisplayPosition& shown) {
    DisplayPosition last = Shown(Position::EndOfNode(special));
    if (DisplaysInsideTable(special)) {
      Position before = PreviousDistinctCaretCandidate(last.position());
      // The candidate before the table's end counts as a second last place only if it exists,
      // isn't the very start of the tree, and shows somewhere other than the end itself.
      if (!before.IsNull() && !AtStartOfTree(before)) {
        DisplayPosition previous =
            MakeDisplayPosition(PositionWithAffinity{before, last.affinity()});
        if (!SamePlace(previous, last) && SamePlace(shown, previous)) return true;
      }
    }
    return SamePlace(shown, last);
  });
}

Element* TableRightAfter(const DisplayPosition& position) {
  Position downstream = ForwardEquivalentPosition(position.position(), BoundaryCrossing::StopAfter);
  Node* anchor = downstream.AnchorNode();
  // Landing in a table isn't enough; the position must be at its first editing position, so a
  // caret already further inside gives null. The cast relies on DisplaysInsideTable accepting
  // elements only.
  if (anchor != nullptr && DisplaysInsideTable(anchor) && downstream.AtFirstEditingPosition()) {
    return static_cast<Element*>(anchor);
  }
  return nullptr;
}

Element* TableRightBefore(const DisplayPosition& position) {
  Position upstream = BackwardEquivalentPosition(position.position(), BoundaryCrossing::StopAfter);
  Node* anchor = upstream.AnchorNode();
  if (anchor != nullptr && DisplaysInsideTable(anchor) && upstream.AtLastEditingPosition()) {
    return static_cast<Element*>(anchor);
  }
  return nullptr;
}

Element* TableRightBefore(const FlatDisplayPosition& position) {
  FlatPosition upstream =
      BackwardEquivalentPositionInFlatTree(position.position(), BoundaryCrossing::StopAfter);
  Node* anchor = upstream.AnchorNode();
  // The anchor is found in the flat tree, but the edge test runs on the equivalent DOM tree
  // position.
  if (anchor != nullptr && DisplaysInsideTable(anchor) &&
      DomTreePositionOf(upstream).AtLastEditingPosition()) {
    return static_cast<Element*>(anchor);
  }
  return nullptr;
}

DisplayPosition DisplayPositionBeforeNode(Node* node) {
  if (node == nullptr) return DisplayPosition();
  // Text nodes never have children, so they take the second path and give a place in their parent,
  // not one inside their text.
  if (node->hasChildren()) return Shown(Position::StartOfNode(node));
  return DisplayPosition::BeforeNodeInParent(node);
}

DisplayPosition DisplayPositionAfterNode(Node* node) {
  if (node == nullptr) return DisplayPosition();
  if (node->hasChildren()) return Shown(Position::EndOfNode(node));
  return DisplayPosition::AfterNodeInParent(node);
}

bool ListsMergeable(Element* first, Element* second) {
  // Order matters: `first` must come before `second`, since the end of one is compared with the
  // start of the other. An element never merges with itself.
  if (first == nullptr || second == nullptr || first == second) return false;
  if (!first->IsHtmlElement() || !second->IsHtmlElement()) return false;
  // Qualified names that differ still match when local name and namespace agree, as with a
  // different prefix; `ul` and `ol` differ in local name and are rejected.
  if (first->TagQName() != second->TagQName() &&
      (first->localName() != second->localName() ||
       first->namespaceURI() != second->namespaceURI())) {
    return false;
  }
  if (!first->IsEditableByStyle() || !second->IsEditableByStyle()) return false;
  if (first->EditingRoot() != second->EditingRoot()) return false;
  DisplayPosition after_first = Shown(Position::AfterNodeInParent(first));
  // Moving back from the start of `second` skips places equivalent to it, so whitespace that isn't
  // displayed between the lists needn't block a merge.
  DisplayPosition before_second = Shown(
      BackwardEquivalentPosition(Position::BeforeNodeInParent(second), BoundaryCrossing::StopAfter));
  // The null test keeps a missing place from counting as a match.
  return !after_first.IsNull() && SamePlace(after_first, before_second);
}

}  // namespace engine
