/*
 * Reduces a position to one canonical caret place and decides which affinity goes with it.
 * MakeDisplayPosition first has CanonicalCaretPosition slide or search for a caret candidate, then
 * keeps an upstream affinity only if AreOnSameLine finds that the two affinities show on different
 * lines. AreOnSameLine in turn compares line starts, using CanonicalCaretPosition but not
 * MakeDisplayPosition, which would call back into it. The flat-tree functions follow the same
 * steps but ask for editing roots and lines through DOM-tree positions. The factories pick a
 * position and pass it on to these functions.
 */
#include "engine/editing/iterators/display_position.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/caret_layout_queries.h"
#include "engine/editing/iterators/line_boundaries.h"
#include "engine/editing/positions/boundary_crossing.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/enclosing_structure.h"

namespace engine {

namespace {

// Everything but downstream (1) reads as upstream.
Affinity NormalisedAffinity(Affinity affinity) {
  return affinity == Affinity::kDownstream ? Affinity::kDownstream : Affinity::kUpstream;
}

// Steps 4 to 7 of choosing the canonical position, once neither slide reached a candidate:
// `container` is the position's container, `root` its editing root; `next_root` and
// `previous_root` are those of the nearest candidates.
template <typename P>
P ChooseBetweenCandidates(const P& next, const P& previous, Node* container, Node* anchor,
                          Element* root, Element* next_root, Element* previous_root,
                          Element* block) {
  Document* document = anchor->IsDocumentNode() ? static_cast<Document*>(anchor)
                                                : anchor->document();
  // Here the position sits directly in a root element that is not editable, while the body is. The
  // root test further down could turn away candidates inside the body because their editing root
  // differs, so the nearest one is taken without it, the next before the previous.
  if (document != nullptr && container != nullptr && container == document->documentElement() &&
      !container->IsEditableByStyle() && document->Body() != nullptr &&
      document->Body()->IsEditableByStyle()) {
    return !next.IsNull() ? next : previous;
  }
  // When the whole document element is the editing root, or the position is anchored at the
  // document itself, candidates are not filtered by root either.
  if ((document != nullptr && root != nullptr && root == document->documentElement()) ||
      anchor->IsDocumentNode()) {
    return !next.IsNull() ? next : previous;
  }
  // The null test is needed besides the root comparison: callers pass a null root for a null
  // candidate, and that would equal the null root of a position that has no editing root. Two null
  // roots do match for real candidates, so such a position accepts only candidates that have no
  // editing root either.
  const bool next_in = !next.IsNull() && next_root == root;
  const bool previous_in = !previous.IsNull() && previous_root == root;
  if (previous_in && !next_in) return previous;
  if (next_in && !previous_in) return next;
  // The two tests above have dealt with exactly one candidate being in the root, so next being out
  // here means that both are, and the caret has no place.
  if (!next_in) return P();
  // Without a block every candidate counts as outside, so next wins the comparison below.
  auto outside = [block](const P& p) {
    Node* node = p.AnchorNode();
    return block == nullptr || (node != block && !node->IsDescendantOf(block));
  };
  // Previous wins only when it alone is in the block. If next lies in the following paragraph and
  // previous in the position's own one, the caret stays in its paragraph; with both inside or both
  // outside, next is taken.
  if (outside(next) && !outside(previous)) return previous;
  return next;
}

}  // namespace

bool operator==(const PositionWithAffinity& a, const PositionWithAffinity& b) {
  // Nulls are settled first, so two null values are equal whatever their affinities. Otherwise
  // affinities are compared as stored, not normalised; display positions hold only the two named
  // values, but a caller's own PositionWithAffinity may hold another.
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return Position::Equals(a.position, b.position) && a.affinity == b.affinity;
}

bool operator==(const FlatPositionWithAffinity& a, const FlatPositionWithAffinity& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  return FlatPosition::Equals(a.position, b.position) && a.affinity == b.affinity;
}

DisplayPosition DisplayPosition::FromPosition(const Position& position, Affinity affinity) {
  return MakeDisplayPosition({position, affinity});
}

DisplayPosition DisplayPosition::BeforeNodeAnchor(Node* node) {
  return MakeDisplayPosition({Position(node, AnchorKind::Before), Affinity::kDownstream});
}

DisplayPosition DisplayPosition::FirstInNode(Node* node) {
  if (node == nullptr) return DisplayPosition();
  // A text node has no children to stand before, so its start is given as character offset 0.
  Position position = node->IsTextNode() ? Position::Make(node, 0)
                                         : Position(node, AnchorKind::BeforeChildren);
  return MakeDisplayPosition({position, Affinity::kDownstream});
}

DisplayPosition DisplayPosition::LastInNode(Node* node) {
  if (node == nullptr) return DisplayPosition();
  Position position = node->IsTextNode()
                          ? Position::Make(node, static_cast<int32_t>(node->OffsetLength()))
                          : Position(node, AnchorKind::AfterChildren);
  // Downstream is passed even for the end of the node, so no line comparison takes place.
  return MakeDisplayPosition({position, Affinity::kDownstream});
}

DisplayPosition DisplayPosition::BeforeNodeInParent(Node* node) {
  if (node == nullptr) return DisplayPosition();
  return MakeDisplayPosition({Position::BeforeNodeInParent(node), Affinity::kDownstream});
}

DisplayPosition DisplayPosition::AfterNodeInParent(Node* node) {
  if (node == nullptr) return DisplayPosition();
  return MakeDisplayPosition({Position::AfterNodeInParent(node), Affinity::kDownstream});
}

FlatDisplayPosition FlatDisplayPosition::FromPosition(const FlatPosition& position,
                                                      Affinity affinity) {
  return MakeDisplayPositionInFlatTree({position, affinity});
}

DisplayPosition MakeDisplayPosition(const PositionWithAffinity& input) {
  if (input.position.IsNull()) return DisplayPosition();
  Node* anchor = input.position.AnchorNode();
  Document* document =
      anchor->IsDocumentNode() ? static_cast<Document*>(anchor) : anchor->document();
  if (document == nullptr) return DisplayPosition();
  // Held until return, so it covers the candidate search and the line comparison as well.
  LifecycleTransitionLock lock(*document);
  Position canonical = CanonicalCaretPosition(input.position);
  if (canonical.IsNull()) return DisplayPosition();
  // The line query runs only for upstream requests. In the middle of a line both affinities show
  // on the same line, so upstream is folded into downstream and equal caret places compare equal.
  // At a soft wrap the line starts differ, and upstream is kept. The test uses the canonical
  // position, not the input, because that is the one stored.
  if (NormalisedAffinity(input.affinity) == Affinity::kDownstream ||
      AreOnSameLine({canonical, Affinity::kDownstream}, {canonical, Affinity::kUpstream})) {
    return DisplayPosition({canonical, Affinity::kDownstream});
  }
  return DisplayPosition({canonical, Affinity::kUpstream});
}

FlatDisplayPosition MakeDisplayPositionInFlatTree(const FlatPositionWithAffinity& input) {
  if (input.position.IsNull()) return FlatDisplayPosition();
  Node* anchor = input.position.AnchorNode();
  Document* document =
      anchor->IsDocumentNode() ? static_cast<Document*>(anchor) : anchor->document();
  if (document == nullptr) return FlatDisplayPosition();
  LifecycleTransitionLock lock(*document);
  FlatPosition canonical = CanonicalCaretPositionInFlatTree(input.position);
  if (canonical.IsNull()) return FlatDisplayPosition();
  if (NormalisedAffinity(input.affinity) == Affinity::kDownstream ||
      AreOnSameLineInFlatTree({canonical, Affinity::kDownstream},
                              {canonical, Affinity::kUpstream})) {
    return FlatDisplayPosition({canonical, Affinity::kDownstream});
  }
  return FlatDisplayPosition({canonical, Affinity::kUpstream});
}

Position CanonicalCaretPosition(const Position& position) {
  if (position.IsNull()) return Position();
  // The backward slide is tried first, so where both slides would reach a candidate the earlier
  // one represents the place. Changing this order would change which position stands for a caret
  // place.
  Position backward = BackwardEquivalentPosition(position, BoundaryCrossing::Never);
  if (IsCaretCandidate(backward)) return backward;
  Position forward = ForwardEquivalentPosition(position, BoundaryCrossing::Never);
  if (IsCaretCandidate(forward)) return forward;

  // A candidate found by searching is slid backward too, so that it gets the same representative
  // as a position that reaches it by sliding. If the slide ends on something that is no candidate,
  // the found one is kept.
  auto canonicalised = [](Position candidate) {
    if (candidate.IsNull()) return candidate;
    Position slid = BackwardEquivalentPosition(candidate, BoundaryCrossing::Never);
    return IsCaretCandidate(slid) ? slid : candidate;
  };
  Position next = canonicalised(NextCaretCandidate(position));
  Position previous = canonicalised(PreviousCaretCandidate(position));
  Node* container = position.ContainerNode();
  Element* block = container != nullptr ? NearestBlockFlowElement(container) : nullptr;
  // The searches ran without regard to editing roots or blocks; those limits are applied here.
  return ChooseBetweenCandidates(
      next, previous, container, position.AnchorNode(), EditingRootOfPosition(position),
      next.IsNull() ? nullptr : EditingRootOfPosition(next),
      previous.IsNull() ? nullptr : EditingRootOfPosition(previous), block);
}

FlatPosition CanonicalCaretPositionInFlatTree(const FlatPosition& position) {
  if (position.IsNull()) return FlatPosition();
  FlatPosition backward = BackwardEquivalentPositionInFlatTree(position, BoundaryCrossing::Never);
  if (IsCaretCandidateInFlatTree(backward)) return backward;
  FlatPosition forward = ForwardEquivalentPositionInFlatTree(position, BoundaryCrossing::Never);
  if (IsCaretCandidateInFlatTree(forward)) return forward;

  auto canonicalised = [](FlatPosition candidate) {
    if (candidate.IsNull()) return candidate;
    FlatPosition slid = BackwardEquivalentPositionInFlatTree(candidate, BoundaryCrossing::Never);
    return IsCaretCandidateInFlatTree(slid) ? slid : candidate;
  };
  FlatPosition next = canonicalised(NextCaretCandidate(position));
  FlatPosition previous = canonicalised(PreviousCaretCandidate(position));
  Node* container = position.ContainerNode();
  Element* block = container != nullptr ? NearestBlockFlowElement(container) : nullptr;
  // Editing roots are looked up on the DOM-tree form, so the roots compared for flat positions
  // come from the same function as in the DOM version.
  auto root_of = [](const FlatPosition& p) -> Element* {
    return p.IsNull() ? nullptr : EditingRootOfPosition(DomTreePositionOf(p));
  };
  return ChooseBetweenCandidates(next, previous, container, position.AnchorNode(),
                                 root_of(position), root_of(next), root_of(previous), block);
}

bool AreOnSameLine(const PositionWithAffinity& a, const PositionWithAffinity& b) {
  // A null input is on no line with anything, not even another null. This differs from null line
  // starts found for real places, which compare equal below.
  if (a.IsNull() || b.IsNull()) return false;
  // Two places are on one line when the line starts found for them are one place, as given or
  // once made canonical.
  const PositionWithAffinity start_a =
      LineStartInEditableRegion({a.position, NormalisedAffinity(a.affinity)});
  const PositionWithAffinity start_b =
      LineStartInEditableRegion({b.position, NormalisedAffinity(b.affinity)});
  // This comparison includes the affinity of the line starts; the ones below look at positions
  // alone.
  if (start_a == start_b) return true;
  // Two nulls count as the same, so places whose line starts have no canonical position are on one
  // line. MakeDisplayPosition then gives such a place downstream affinity.
  auto same = [](const Position& x, const Position& y) {
    if (x.IsNull() || y.IsNull()) return x.IsNull() && y.IsNull();
    return Position::Equals(x, y);
  };
  const Position canonical_a = CanonicalCaretPosition(start_a.position);
  // The cheaper mixed comparison comes first; the second start is made canonical only if that
  // fails.
  if (same(canonical_a, start_b.position)) return true;
  return same(canonical_a, CanonicalCaretPosition(start_b.position));
}

bool AreOnSameLineInFlatTree(const FlatPositionWithAffinity& a,
                             const FlatPositionWithAffinity& b) {
  // If the DOM-tree form of either place is null, the call below answers false as well.
  if (a.IsNull() || b.IsNull()) return false;
  // Line boxes are laid out from the flat tree: the DOM-tree forms of the places show on the
  // same lines.
  return AreOnSameLine({DomTreePositionOf(a.position), a.affinity},
                       {DomTreePositionOf(b.position), b.affinity});
}

}  // namespace engine
