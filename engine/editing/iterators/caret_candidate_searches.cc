#include "engine/editing/iterators/caret_candidate_searches.h"

#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/position_stepper.h"
#include "engine/editing/iterators/position_stepping.h"
#include "engine/editing/positions/editing_node_offsets.h"
#include "engine/editing/positions/element_kinds.h"

namespace engine {

namespace {

struct NodeTreeSearch {
  using Pos = Position;
  using Stepper = PositionCursor;
  static Node* FirstChild(const Node* node) { return node->firstChild(); }
  static int32_t Index(const Node* node) { return IndexOfNode(node); }
  static Position EndOfNode(Node* node) { return Position::EndOfNode(node); }
  static int32_t EditingOffset(const Position& p) { return EditingOffsetOf(p); }
  static bool IsCandidate(const Position& p) { return IsCaretCandidate(p); }
  static Position Forward(const Position& p) {
    return ForwardEquivalentPosition(p, BoundaryCrossing::StopAfter);
  }
};

struct FlatTreeSearch {
  using Pos = FlatPosition;
  using Stepper = FlatTreePositionCursor;
  static Node* FirstChild(const Node* node) { return FlatTreeFirstChild(node); }
  static int32_t Index(const Node* node) { return static_cast<int32_t>(FlatTreeIndex(node)); }
  static FlatPosition EndOfNode(Node* node) {
    if (IsAtomicForEditing(node)) return FlatPosition(node, AnchorKind::After);
    return FlatPosition::LastInNode(node);
  }
  static int32_t EditingOffset(const FlatPosition& p) {
    if (p.Kind() == AnchorKind::After || p.Kind() == AnchorKind::AfterChildren) {
      return CaretMaxOffset(p.AnchorNode());
    }
    return p.StoredOffset();
  }
  static bool IsCandidate(const FlatPosition& p) { return IsCaretCandidateInFlatTree(p); }
  static FlatPosition Forward(const FlatPosition& p) {
    return ForwardEquivalentPositionInFlatTree(p, BoundaryCrossing::StopAfter);
  }
};

// The searches' view of a stepper's place: a control the caret never enters counts as a leaf,
// so a place inside it reads as before or after it.
template <typename Search>
typename Search::Pos PlaceOf(const typename Search::Stepper& stepper) {
  using Pos = typename Search::Pos;
  Node* anchor = stepper.anchor_node();
  if (anchor == nullptr) return Pos();
  if (stepper.node_after() != nullptr) {
    return Pos::Make(anchor, Search::Index(stepper.node_after()));
  }
  if (Search::FirstChild(anchor) != nullptr && !ContainsSelectionAsControl(anchor)) {
    return Search::EndOfNode(anchor);
  }
  if (anchor->IsTextNode()) return Pos::Make(anchor, stepper.offset_in_anchor());
  return Pos(anchor, stepper.offset_in_anchor() != 0 ? AnchorKind::After : AnchorKind::Before);
}

template <typename Search>
typename Search::Stepper StepperAt(const typename Search::Pos& position) {
  return Search::Stepper::Construct(position.AnchorNode(), Search::EditingOffset(position));
}

template <typename Search>
typename Search::Pos NextCandidate(const typename Search::Pos& position) {
  using Pos = typename Search::Pos;
  if (position.IsNull()) return Pos();
  typename Search::Stepper stepper = StepperAt<Search>(position);
  for (stepper.Increment(); !stepper.AtEnd(); stepper.Increment()) {
    Pos place = PlaceOf<Search>(stepper);
    if (Search::IsCandidate(place)) return place;
  }
  return Pos();
}

template <typename Search>
typename Search::Pos PreviousCandidate(const typename Search::Pos& position) {
  using Pos = typename Search::Pos;
  if (position.IsNull()) return Pos();
  typename Search::Stepper stepper = StepperAt<Search>(position);
  for (stepper.Decrement(); !stepper.AtStart(); stepper.Decrement()) {
    Pos place = PlaceOf<Search>(stepper);
    if (Search::IsCandidate(place)) return place;
  }
  return Pos();
}

// The nearest candidate, stepping forward or backward, whose forward equivalent differs from
// the start's.
template <typename Search>
typename Search::Pos DistinctCandidate(const typename Search::Pos& position, bool forward) {
  using Pos = typename Search::Pos;
  if (position.IsNull()) return Pos();
  Pos start = Search::Forward(position);
  typename Search::Stepper stepper = StepperAt<Search>(position);
  while (true) {
    forward ? stepper.Increment() : stepper.Decrement();
    if (forward ? stepper.AtEnd() : stepper.AtStart()) return Pos();
    Pos place = PlaceOf<Search>(stepper);
    if (Search::IsCandidate(place) && !Pos::Equals(Search::Forward(place), start)) return place;
  }
}

}  // namespace

Position NextCaretCandidate(const Position& position) {
  return NextCandidate<NodeTreeSearch>(position);
}

Position PreviousCaretCandidate(const Position& position) {
  return PreviousCandidate<NodeTreeSearch>(position);
}

Position NextDistinctCaretCandidate(const Position& position) {
  return DistinctCandidate<NodeTreeSearch>(position, true);
}

Position PreviousDistinctCaretCandidate(const Position& position) {
  return DistinctCandidate<NodeTreeSearch>(position, false);
}

FlatPosition NextCaretCandidate(const FlatPosition& position) {
  return NextCandidate<FlatTreeSearch>(position);
}

FlatPosition PreviousCaretCandidate(const FlatPosition& position) {
  return PreviousCandidate<FlatTreeSearch>(position);
}

FlatPosition NextDistinctCaretCandidate(const FlatPosition& position) {
  return DistinctCandidate<FlatTreeSearch>(position, true);
}

FlatPosition PreviousDistinctCaretCandidate(const FlatPosition& position) {
  return DistinctCandidate<FlatTreeSearch>(position, false);
}

}  // namespace engine
