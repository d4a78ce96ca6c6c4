/*
 * Finds the start or end of a caret's line by taking a candidate place from the line's boxes and
 * then fitting it to the editable region around the caret. The visual and logical functions differ
 * in the leaf order they ask for and in what they do when the candidate falls outside the
 * outermost editable root. The end functions also check that the candidate is still on the caret's
 * line before they use it. The flat-tree functions convert the caret to the DOM tree, run the same
 * code and convert the answer back, so the line rules live in one place.
 */
#include "engine/editing/iterators/line_boundaries.h"

#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/editable_region_clamps.h"
#include "engine/editing/iterators/line_candidates.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/flat_position.h"

namespace engine {

namespace {

bool IsInclusiveDescendant(const Node* node, const Node* root) {
  return node == root || node->IsDescendantOf(root);
}

// At the very start of its tree: no DOM parent (or a shadow root at the root of its scope) and
// offset 0.
bool AtStartOfTree(const Position& position) {
  Node* anchor = position.AnchorNode();
  // The anchor is used unchecked, so callers must rule out a null position first. After and
  // AfterChildren are excluded by kind, whatever offset they report.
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
  // Making a display position can move the candidate back to where the search began; null tells
  // the caller that no step was made.
  if (place.IsNull() || Position::Equals(place.position(), position)) return DisplayPosition();
  return place;
}

bool ContainerInside(const Position& position, const Node* root) {
  Node* container = position.ContainerNode();
  // A position without a container counts as outside, which sends the logical functions to the
  // root's own first or last place.
  return container != nullptr && IsInclusiveDescendant(container, root);
}

// Position equality with nulls equal.
bool SamePlace(const Position& a, const Position& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return Position::Equals(a, b);
}

DisplayPosition InDomTree(const FlatDisplayPosition& caret) {
  if (caret.IsNull()) return DisplayPosition();
  return MakeDisplayPosition({DomTreePositionOf(caret.position()), caret.affinity()});
}

FlatDisplayPosition InFlatTree(const DisplayPosition& place) {
  if (place.IsNull()) return FlatDisplayPosition();
  return MakeDisplayPositionInFlatTree({ToFlatPosition(place.position()), place.affinity()});
}

}  // namespace

PositionWithAffinity LineStartInEditableRegion(const PositionWithAffinity& position) {
  if (position.IsNull()) return {};
  return ClampToEditableRegionBefore(LineStartCandidate(position, LineOrder::kVisual),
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
  // With a root, a missing candidate is treated like one outside it, so the caret still gets a
  // place to go. Without a root the candidate goes straight to the clamp.
  if (root != nullptr && (start.IsNull() || !ContainerInside(start.position, root))) {
    return DisplayPosition::FirstInNode(root);
  }
  return MakeDisplayPosition(ClampToEditableRegionBefore(start, caret.position()));
}

DisplayPosition LineEndPosition(const DisplayPosition& caret) {
  if (caret.IsNull()) return DisplayPosition();
  DisplayPosition end = LineEndCandidate(caret, LineOrder::kVisual);
  if (AreOnSameLine(caret.ToPositionWithAffinity(), end.ToPositionWithAffinity())) {
    return ClampToEditableRegionAfter(end, caret.position());
  }
  // The end found wrapped onto another line: take the end of the line of the place before.
  DisplayPosition previous = PreviousPlaceOnItsOwnLine(caret.position());
  if (previous.IsNull()) return DisplayPosition();
  // The line is looked up from the previous place, but the region is still the one around the
  // original caret.
  return ClampToEditableRegionAfter(LineEndCandidate(previous, LineOrder::kVisual),
                                   caret.position());
}

DisplayPosition LogicalLineEnd(const DisplayPosition& caret) {
  DisplayPosition end = LineEndCandidate(caret, LineOrder::kLogical);
  // Two places count as on one line when their logical starts match, and two missing starts match
  // as well. The null test comes first so that a null caret skips the comparison.
  if (caret.IsNull() ||
      !SamePlace(LogicalLineStart(end).position(), LogicalLineStart(caret).position())) {
    // The step back is taken from the end that was found, not from the caret as in
    // LineEndPosition, and its result is used without asking for another line end.
    end = end.IsNull() ? DisplayPosition() : PreviousPlaceOnItsOwnLine(end.position());
  }
  // This must come before the caret's position is used to look up the root.
  if (caret.IsNull()) return DisplayPosition();
  Node* root = OutermostEditableRoot(caret.position());
  if (root != nullptr && (end.IsNull() || !ContainerInside(end.position(), root))) {
    return DisplayPosition::LastInNode(root);
  }
  return ClampToEditableRegionAfter(end, caret.position());
}

bool AtLineStart(const DisplayPosition& caret) {
  if (caret.IsNull()) return false;
  DisplayPosition start = LineStartPosition(caret);
  // A caret for which no line start is found gives false, not a comparison with null.
  return !start.IsNull() && Position::Equals(caret.position(), start.position());
}

bool ShareLine(const DisplayPosition& a, const DisplayPosition& b) {
  // Affinity is passed along because at a soft wrap one position can belong to either of two
  // lines.
  return AreOnSameLine(a.ToPositionWithAffinity(), b.ToPositionWithAffinity());
}

FlatDisplayPosition LineStartPositionInFlatTree(const FlatDisplayPosition& caret) {
  // No null check is needed here: a null caret stays null through both conversions and the
  // DOM-tree function.
  return InFlatTree(LineStartPosition(InDomTree(caret)));
}

FlatDisplayPosition LogicalLineStartInFlatTree(const FlatDisplayPosition& caret) {
  return InFlatTree(LogicalLineStart(InDomTree(caret)));
}

FlatDisplayPosition LineEndPositionInFlatTree(const FlatDisplayPosition& caret) {
  return InFlatTree(LineEndPosition(InDomTree(caret)));
}

FlatDisplayPosition LogicalLineEndInFlatTree(const FlatDisplayPosition& caret) {
  return InFlatTree(LogicalLineEnd(InDomTree(caret)));
}

bool AtLineStartInFlatTree(const FlatDisplayPosition& caret) {
  if (caret.IsNull()) return false;
  FlatDisplayPosition start = LineStartPositionInFlatTree(caret);
  // The comparison is made between flat-tree positions, so the caret is tested as given and not in
  // its converted form.
  return !start.IsNull() && FlatPosition::Equals(caret.position(), start.position());
}

}  // namespace engine
