#include "engine/editing/iterators/line_boundaries.h"

#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/editable_place_searches.h"
#include "engine/editing/iterators/line_candidates.h"
#include "engine/editing/positions/editing_roots.h"

namespace engine {

namespace {

bool IsInclusiveDescendant(const Node* node, const Node* root) {
  return node == root || node->IsDescendantOf(root);
}

// FIXME(merge): needs ClampToEditableRegionBefore and ClampToEditableRegionAfter from helper D
// (the caret-place clamps); these two keep a place inside the highest editable root of `anchor`
// the same way until they come.
PositionWithAffinity KeepBeforeInEditableRegion(const PositionWithAffinity& place,
                                                const Position& anchor) {
  if (place.IsNull()) return place;
  Node* root = OutermostEditableRoot(anchor);
  if (root != nullptr && !IsInclusiveDescendant(place.position.AnchorNode(), root)) return {};
  if (OutermostEditableRoot(place.position) == root) return place;
  if (root == nullptr) return {};
  return {LastEditablePlaceBeforeInRoot(place.position, root), Affinity::kDownstream};
}

DisplayPosition KeepAfterInEditableRegion(const DisplayPosition& place, const Position& anchor) {
  if (place.IsNull()) return place;
  Node* root = OutermostEditableRoot(anchor);
  if (root != nullptr && !IsInclusiveDescendant(place.position().AnchorNode(), root)) {
    return DisplayPosition();
  }
  if (OutermostEditableRoot(place.position()) == root) return place;
  if (root == nullptr) return DisplayPosition();
  return MakeDisplayPosition(
      {FirstEditablePlaceAfterInRoot(place.position(), root), Affinity::kDownstream});
}

// At the very start of its tree: no DOM parent (or a shadow root at the root of its scope) and
// offset 0.
bool AtStartOfTree(const Position& position) {
  Node* anchor = position.AnchorNode();
  return (anchor->parentNode() == nullptr || anchor->IsShadowRoot()) &&
         position.OffsetInContainer() == 0 && position.Kind() != AnchorKind::After &&
         position.Kind() != AnchorKind::AfterChildren;
}

// The display position of the caret candidate before `position`, or null when there is none,
// it is the start of the tree, or it makes the same place as `position` again.
DisplayPosition PreviousPlaceOnItsOwnLine(const Position& position) {
  Position previous = PreviousDistinctCaretCandidate(position);
  if (previous.IsNull() || AtStartOfTree(previous)) return DisplayPosition();
  DisplayPosition place = MakeDisplayPosition({previous, Affinity::kDownstream});
  if (place.IsNull() || Position::Equals(place.position(), position)) return DisplayPosition();
  return place;
}

bool ContainerInside(const Position& position, const Node* root) {
  Node* container = position.ContainerNode();
  return container != nullptr && IsInclusiveDescendant(container, root);
}

// Position equality with nulls equal.
bool SamePlace(const Position& a, const Position& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return Position::Equals(a, b);
}

}  // namespace

PositionWithAffinity LineStartInEditableRegion(const PositionWithAffinity& position) {
  if (position.IsNull()) return {};
  return KeepBeforeInEditableRegion(LineStartCandidate(position, LineOrder::kVisual),
                                    position.position);
}

DisplayPosition LineStartPosition(const DisplayPosition& caret) {
  if (caret.IsNull()) return DisplayPosition();
  return MakeDisplayPosition(LineStartInEditableRegion(caret.ToPositionWithAffinity()));
}

DisplayPosition LogicalLineStart(const DisplayPosition& caret) {
  if (caret.IsNull()) return DisplayPosition();
  PositionWithAffinity start = LineStartCandidate(caret, LineOrder::kLogical);
  Node* root = OutermostEditableRoot(caret.position());
  if (root != nullptr && (start.IsNull() || !ContainerInside(start.position, root))) {
    return DisplayPosition::FirstInNode(root);
  }
  return MakeDisplayPosition(KeepBeforeInEditableRegion(start, caret.position()));
}

DisplayPosition LineEndPosition(const DisplayPosition& caret) {
  if (caret.IsNull()) return DisplayPosition();
  DisplayPosition end = LineEndCandidate(caret, LineOrder::kVisual);
  if (AreOnSameLine(caret.ToPositionWithAffinity(), end.ToPositionWithAffinity())) {
    return KeepAfterInEditableRegion(end, caret.position());
  }
  // The end found wrapped onto another line: take the end of the line of the place before.
  DisplayPosition previous = PreviousPlaceOnItsOwnLine(caret.position());
  if (previous.IsNull()) return DisplayPosition();
  return KeepAfterInEditableRegion(LineEndCandidate(previous, LineOrder::kVisual),
                                   caret.position());
}

DisplayPosition LogicalLineEnd(const DisplayPosition& caret) {
  DisplayPosition end = LineEndCandidate(caret, LineOrder::kLogical);
  if (caret.IsNull() ||
      !SamePlace(LogicalLineStart(end).position(), LogicalLineStart(caret).position())) {
    end = end.IsNull() ? DisplayPosition() : PreviousPlaceOnItsOwnLine(end.position());
  }
  if (caret.IsNull()) return DisplayPosition();
  Node* root = OutermostEditableRoot(caret.position());
  if (root != nullptr && (end.IsNull() || !ContainerInside(end.position(), root))) {
    return DisplayPosition::LastInNode(root);
  }
  return KeepAfterInEditableRegion(end, caret.position());
}

bool AtLineStart(const DisplayPosition& caret) {
  if (caret.IsNull()) return false;
  DisplayPosition start = LineStartPosition(caret);
  return !start.IsNull() && Position::Equals(caret.position(), start.position());
}

bool ShareLine(const DisplayPosition& a, const DisplayPosition& b) {
  return AreOnSameLine(a.ToPositionWithAffinity(), b.ToPositionWithAffinity());
}

}  // namespace engine
