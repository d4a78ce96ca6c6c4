#include "engine/editing/selection/selection_mover.h"

#include "engine/editing/boundaries/block_boundaries.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/word_boundaries.h"
#include "engine/editing/positions/boundary_crossing.h"

namespace engine {

SelectionMover::SelectionMover(InProcessFrame& frame, const DisplaySelection& selection,
                               int32_t caret_x)
    : frame_(frame), selection_(selection), caret_x_(caret_x) {}

DisplayPosition SelectionMover::Step(const DisplayPosition& from, int32_t direction,
                                     int32_t granularity) const {
  const bool forward = direction == kMoveForward || direction == kMoveRight;
  switch (granularity) {
    case kCharacterGranularity:
      if (direction == kMoveRight) return CaretPlaceToRight(from);
      if (direction == kMoveLeft) return CaretPlaceToLeft(from);
      return forward ? NextCaretPlace(from, BoundaryCrossing::Never)
                     : PreviousCaretPlace(from, BoundaryCrossing::Never);
    case kWordGranularity:
      return forward ? NextWordCaretPosition(from) : PreviousWordCaretPosition(from);
    case kDocumentBoundary:
      return forward ? DocumentEnd(from) : DocumentStart(from);
    default:
      // FIXME: sentence, line and paragraph steps and their boundaries come with the full mover.
      return DisplayPosition();
  }
}

bool SelectionMover::Modify(int32_t alteration, int32_t direction, int32_t granularity) {
  if (selection_.IsNone()) return false;
  const bool forward = direction == kMoveForward || direction == kMoveRight;
  SelectionEndpoints endpoints = selection_.ToEndpoints();
  endpoints.granularity = kCharacterGranularity;
  if (alteration == 1) {
    DisplayPosition moved = Step(selection_.DisplayExtent(), direction, granularity);
    if (moved.IsNull()) return false;
    endpoints.extent = moved.position();
    endpoints.affinity = static_cast<int32_t>(moved.affinity());
  } else {
    DisplayPosition target;
    if (selection_.IsRange() && granularity == kCharacterGranularity) {
      // A character move from a range collapses it to the edge on the move's side.
      target = forward ? selection_.DisplayEnd() : selection_.DisplayStart();
    } else {
      target = Step(selection_.DisplayExtent(), direction, granularity);
    }
    if (target.IsNull()) return false;
    endpoints.base = endpoints.extent = target.position();
    endpoints.affinity = static_cast<int32_t>(target.affinity());
  }
  DisplaySelection moved = DisplaySelection::FromEndpoints(endpoints);
  if (DisplaySelection::Equals(moved, selection_)) return false;
  selection_ = moved;
  return true;
}

bool SelectionMover::ModifyByDistance(int32_t alteration, int32_t distance, int32_t direction) {
  // FIXME: vertical moves by a distance come with the full mover.
  (void)alteration;
  (void)distance;
  (void)direction;
  return false;
}

}  // namespace engine
