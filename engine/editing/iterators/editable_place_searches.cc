#include "engine/editing/iterators/editable_place_searches.h"

#include <set>
#include <tuple>

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position_comparison.h"

namespace engine {
namespace {

// The ancestor of `node` in `root`'s scope, climbing from shadow trees to their hosts; null when
// none.
Node* AncestorInScopeOf(Node* node, const Node* root) {
  while (node != nullptr && node->scope() != root->scope()) {
    if (!node->IsInShadowTree()) return nullptr;
    node = node->OwnerShadowHost();
  }
  return node;
}

// What the two searches need of each tree: the DOM tree's positions, or the flat tree's, whose
// editability is read on their DOM-tree equivalent.
int32_t Compare(const Position& a, const Position& b) { return ComparePositions(a, b); }
int32_t Compare(const FlatPosition& a, const FlatPosition& b) {
  return ComparePositionsInFlatTreeForm(a, b);
}
bool IsEditable(const Position& position) { return IsEditablePosition(position); }
bool IsEditable(const FlatPosition& position) {
  return IsEditablePosition(DomTreePositionOf(position));
}
template <typename P>
P StartOf(Node* node) {
  if (IsAtomicForEditing(node)) return P(node, AnchorKind::Before);
  return P::FirstInNode(node);
}

// Steps from `position` while it is not editable and stays inside the root. A step that makes no
// progress or comes back to a place already seen ends the search with null, so a stepper that
// cannot move never loops. `last_seen` is the anchor left last.
template <typename P, typename Step>
P StepToEditable(P position, Node* root, Node** last_seen, Step step) {
  std::set<std::tuple<Node*, int32_t, int32_t>> seen;
  while (!position.IsNull() && !IsEditable(position) &&
         position.AnchorNode()->IsDescendantOf(root)) {
    if (!seen.insert({position.AnchorNode(), position.StoredOffset(),
                      static_cast<int32_t>(position.Kind())})
             .second) {
      return P();
    }
    *last_seen = position.AnchorNode();
    position = step(position);
  }
  return position;
}

template <typename P>
P FirstEditablePlaceAfter(const P& position, Node* root) {
  if (position.IsNull() || root == nullptr) return P();
  P first = P::FirstInNode(root);
  if (Compare(position, first) == -1 && root->IsEditableByStyle()) return first;
  P at = position;
  if (at.AnchorNode()->scope() != root->scope()) {
    Node* ancestor = AncestorInScopeOf(at.AnchorNode(), root);
    if (ancestor == nullptr) return P();
    at = P(ancestor, AnchorKind::After);
  }
  Node* last_seen = nullptr;
  at = StepToEditable(at, root, &last_seen, [](const P& p) {
    if (IsAtomicNode(p.AnchorNode())) return P::AfterNodeInParent(p.AnchorNode());
    return NextDistinctCaretCandidate(p);
  });
  Node* anchor = at.AnchorNode();
  if (anchor != nullptr && anchor != root && !anchor->IsDescendantOf(root)) return P();
  if (last_seen != nullptr && anchor != nullptr && last_seen->IsDescendantOf(anchor)) {
    at = NextDistinctCaretCandidate(at);
  }
  return at;
}

template <typename P>
P LastEditablePlaceBefore(const P& position, Node* root) {
  if (position.IsNull() || root == nullptr) return P();
  P last = P::LastInNode(root);
  if (Compare(position, last) == 1) return last;
  P at = position;
  if (at.AnchorNode()->scope() != root->scope()) {
    Node* ancestor = AncestorInScopeOf(at.AnchorNode(), root);
    if (ancestor == nullptr) return P();
    at = StartOf<P>(ancestor);
  }
  Node* last_seen = nullptr;
  at = StepToEditable(at, root, &last_seen, [](const P& p) {
    if (IsAtomicNode(p.AnchorNode())) return P::BeforeNodeInParent(p.AnchorNode());
    return PreviousDistinctCaretCandidate(p);
  });
  Node* anchor = at.AnchorNode();
  if (anchor != nullptr && anchor != root && !anchor->IsDescendantOf(root)) return P();
  return at;
}

}  // namespace

Position FirstEditablePlaceAfterInRoot(const Position& position, Node* root) {
  return FirstEditablePlaceAfter(position, root);
}

Position LastEditablePlaceBeforeInRoot(const Position& position, Node* root) {
  return LastEditablePlaceBefore(position, root);
}

FlatPosition FirstEditablePlaceAfterInRoot(const FlatPosition& position, Node* root) {
  return FirstEditablePlaceAfter(position, root);
}

FlatPosition LastEditablePlaceBeforeInRoot(const FlatPosition& position, Node* root) {
  return LastEditablePlaceBefore(position, root);
}

}  // namespace engine
