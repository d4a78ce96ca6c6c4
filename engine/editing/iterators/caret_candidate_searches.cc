#include "engine/editing/iterators/caret_candidate_searches.h"

#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/position_stepper.h"
#include "engine/editing/iterators/position_stepping.h"
#include "engine/editing/positions/element_kinds.h"

namespace engine {

namespace {

// The searches' view of a stepper's place: a control the caret never enters counts as a leaf,
// so a place inside it reads as before or after it.
Position PlaceOf(const PositionStepper& stepper) {
  Node* anchor = stepper.anchor_node();
  if (anchor == nullptr) return Position();
  if (stepper.node_after() != nullptr) {
    return Position::Make(anchor, IndexOfNode(stepper.node_after()));
  }
  if (anchor->hasChildren() && !ContainsSelectionAsControl(anchor)) {
    return Position::EndOfNode(anchor);
  }
  if (anchor->IsTextNode()) return Position::Make(anchor, stepper.offset_in_anchor());
  return Position(anchor, stepper.offset_in_anchor() != 0 ? AnchorKind::After : AnchorKind::Before);
}

PositionStepper StepperAt(const Position& position) {
  return PositionStepper::Construct(position.AnchorNode(), EditingOffsetOf(position));
}

}  // namespace

Position NextCaretCandidate(const Position& position) {
  if (position.IsNull()) return Position();
  PositionStepper stepper = StepperAt(position);
  while (true) {
    stepper.Increment();
    if (stepper.AtEnd()) return Position();
    Position place = PlaceOf(stepper);
    if (IsCaretCandidate(place)) return place;
  }
}

Position PreviousCaretCandidate(const Position& position) {
  if (position.IsNull()) return Position();
  PositionStepper stepper = StepperAt(position);
  while (true) {
    stepper.Decrement();
    if (stepper.AtStart()) return Position();
    Position place = PlaceOf(stepper);
    if (IsCaretCandidate(place)) return place;
  }
}

Position NextDistinctCaretCandidate(const Position& position) {
  if (position.IsNull()) return Position();
  Position start = ForwardEquivalentPosition(position, BoundaryCrossing::StopAfter);
  PositionStepper stepper = StepperAt(position);
  for (stepper.Increment(); !stepper.AtEnd(); stepper.Increment()) {
    Position place = PlaceOf(stepper);
    if (IsCaretCandidate(place) &&
        !Position::Equals(ForwardEquivalentPosition(place, BoundaryCrossing::StopAfter), start)) {
      return place;
    }
  }
  return Position();
}

Position PreviousDistinctCaretCandidate(const Position& position) {
  if (position.IsNull()) return Position();
  Position start = ForwardEquivalentPosition(position, BoundaryCrossing::StopAfter);
  PositionStepper stepper = StepperAt(position);
  for (stepper.Decrement(); !stepper.AtStart(); stepper.Decrement()) {
    Position place = PlaceOf(stepper);
    if (IsCaretCandidate(place) &&
        !Position::Equals(ForwardEquivalentPosition(place, BoundaryCrossing::StopAfter), start)) {
      return place;
    }
  }
  return Position();
}

}  // namespace engine
