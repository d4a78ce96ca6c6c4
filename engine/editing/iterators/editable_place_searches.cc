#include "engine/editing/iterators/editable_place_searches.h"

#include <set>
#include <tuple>

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/positions/editing_roots.h"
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

// Steps from `position` while it is not editable and stays inside the root. A step that makes no
// progress or comes back to a place already seen ends the search with null, so a stepper that
// cannot move never loops. `last_seen` is the anchor left last.
template <typename Step>
Position StepToEditable(Position position, Node* root, Node** last_seen, Step step) {
  std::set<std::tuple<Node*, int32_t, int32_t>> seen;
  while (!position.IsNull() && !IsEditablePosition(position) &&
         position.AnchorNode()->IsDescendantOf(root)) {
    if (!seen.insert({position.AnchorNode(), position.StoredOffset(),
                      static_cast<int32_t>(position.Kind())})
             .second) {
      return Position();
    }
    *last_seen = position.AnchorNode();
    position = step(position);
  }
  return position;
}

}  // namespace

Position FirstEditablePlaceAfterInRoot(const Position& position, Node* root) {
  if (position.IsNull() || root == nullptr) return Position();
  Position first = Position::FirstInNode(root);
  if (ComparePositions(position, first) == -1 && root->IsEditableByStyle()) return first;
  Position at = position;
  if (at.AnchorNode()->scope() != root->scope()) {
    Node* ancestor = AncestorInScopeOf(at.AnchorNode(), root);
    if (ancestor == nullptr) return Position();
    at = Position(ancestor, AnchorKind::After);
  }
  Node* last_seen = nullptr;
  at = StepToEditable(at, root, &last_seen, [](const Position& p) {
    if (IsAtomicNode(p.AnchorNode())) return Position::AfterNodeInParent(p.AnchorNode());
    return NextDistinctCaretCandidate(p);
  });
  Node* anchor = at.AnchorNode();
  if (anchor != nullptr && anchor != root && !anchor->IsDescendantOf(root)) return Position();
  if (last_seen != nullptr && anchor != nullptr && last_seen->IsDescendantOf(anchor)) {
    at = NextDistinctCaretCandidate(at);
  }
  return at;
}

Position LastEditablePlaceBeforeInRoot(const Position& position, Node* root) {
  if (position.IsNull() || root == nullptr) return Position();
  Position last = Position::LastInNode(root);
  if (ComparePositions(position, last) == 1) return last;
  Position at = position;
  if (at.AnchorNode()->scope() != root->scope()) {
    Node* ancestor = AncestorInScopeOf(at.AnchorNode(), root);
    if (ancestor == nullptr) return Position();
    at = Position::StartOfNode(ancestor);
  }
  Node* last_seen = nullptr;
  at = StepToEditable(at, root, &last_seen, [](const Position& p) {
    if (IsAtomicNode(p.AnchorNode())) return Position::BeforeNodeInParent(p.AnchorNode());
    return PreviousDistinctCaretCandidate(p);
  });
  Node* anchor = at.AnchorNode();
  if (anchor != nullptr && anchor != root && !anchor->IsDescendantOf(root)) return Position();
  return at;
}

}  // namespace engine
