/*
 * Four clamps, one for each direction in the DOM tree and the flat tree, run the same ordered
 * checks on a found place. A null place returns at once, then the anchor's outermost editable root
 * decides whether the place is dropped, kept as it is, or handed to a search that starts from it.
 * The searches run backward for the before forms and forward for the after forms, so a pulled
 * place never passes the found one.
 */
#include "engine/editing/iterators/editable_region_clamps.h"

#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/editable_place_searches.h"
#include "engine/editing/positions/editing_roots.h"

namespace engine {

namespace {

// Whether the found place lies in the outermost editable root `root`: below it, in it (its
// container is the root), or the root's own first place when that is anchored on the root
// itself, as the only caret place of an empty editable element is.
bool LiesInRoot(const Position& found, Node* root) {
  const Node* anchor = found.AnchorNode();
  if (anchor->IsDescendantOf(root) || found.ContainerNode() == root) return true;
  // A place just before or after the root is also anchored on it, but its container is the root's
  // parent, so only equality with the first display position admits it.
  return anchor == root &&
         Position::Equals(DisplayPosition::FirstInNode(root).position(), found);
}

}  // namespace

PositionWithAffinity ClampToEditableRegionBefore(const PositionWithAffinity& found,
                                                 const Position& anchor) {
  if (found.IsNull()) return found;
  Node* root = OutermostEditableRoot(anchor);
  if (root != nullptr && !LiesInRoot(found.position, root)) return PositionWithAffinity();
  // Two null roots match here, so a move between non-editable places is kept; the null test below
  // must therefore come second.
  if (OutermostEditableRoot(found.position) == root) return found;
  if (root == nullptr) return PositionWithAffinity();
  // The search can come back null, so callers must check the result even for a place inside the
  // root.
  return {LastEditablePlaceBeforeInRoot(found.position, root), Affinity::kDownstream};
}

DisplayPosition ClampToEditableRegionAfter(const DisplayPosition& found, const Position& anchor) {
  if (found.IsNull()) return found;
  Node* root = OutermostEditableRoot(anchor);
  if (root != nullptr && !LiesInRoot(found.position(), root)) return DisplayPosition();
  if (OutermostEditableRoot(found.position()) == root) return found;
  if (root == nullptr) return DisplayPosition();
  return MakeDisplayPosition(
      {FirstEditablePlaceAfterInRoot(found.position(), root), Affinity::kDownstream});
}

FlatPositionWithAffinity ClampToEditableRegionBeforeInFlatTree(
    const FlatPositionWithAffinity& found, const FlatPosition& anchor) {
  if (found.IsNull()) return found;
  Node* root = OutermostEditableRoot(DomTreePositionOf(anchor));
  const Position found_in_nodes = DomTreePositionOf(found.position);
  // The node-tree form is tested for null separately because LiesInRoot dereferences its anchor
  // node.
  if (root != nullptr && (found_in_nodes.IsNull() || !LiesInRoot(found_in_nodes, root))) {
    return FlatPositionWithAffinity();
  }
  if (OutermostEditableRoot(found_in_nodes) == root) return found;
  if (root == nullptr) return FlatPositionWithAffinity();
  return {LastEditablePlaceBeforeInRoot(found.position, root), Affinity::kDownstream};
}

FlatDisplayPosition ClampToEditableRegionAfterInFlatTree(const FlatDisplayPosition& found,
                                                         const FlatPosition& anchor) {
  if (found.IsNull()) return found;
  Node* root = OutermostEditableRoot(DomTreePositionOf(anchor));
  const Position found_in_nodes = DomTreePositionOf(found.position());
  if (root != nullptr && (found_in_nodes.IsNull() || !LiesInRoot(found_in_nodes, root))) {
    return FlatDisplayPosition();
  }
  if (OutermostEditableRoot(found_in_nodes) == root) return found;
  if (root == nullptr) return FlatDisplayPosition();
  // The search starts from the flat position, not its node-tree form, so it steps through
  // flat-tree order.
  return MakeDisplayPositionInFlatTree(
      {FirstEditablePlaceAfterInRoot(found.position(), root), Affinity::kDownstream});
}

}  // namespace engine
