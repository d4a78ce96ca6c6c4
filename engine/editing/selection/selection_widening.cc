#include "engine/editing/selection/selection_widening.h"

#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/positions/boundary_crossing.h"

namespace engine {

// FIXME: word, sentence, line and paragraph widening come with the selection operations; every
// granularity answers the unwidened place meanwhile.
Position ExpandStartToGranularity(const DisplayPosition& place, int32_t granularity) {
  (void)granularity;
  return place.position();
}

Position ExpandEndToGranularity(const Position& start, const DisplayPosition& place,
                                int32_t granularity) {
  (void)start;
  (void)granularity;
  return place.position();
}

// FIXME: clamping into the base's editable root comes with the selection operations.
void KeepSelectionInsideEditingRegion(DisplaySelection* selection) { (void)selection; }

int32_t SelectionKindOf(const Position& start, const Position& end) {
  if (start.IsNull()) return 0;
  if (Position::Equals(start, end)) return 1;
  return Position::Equals(BackwardEquivalentPosition(start, BoundaryCrossing::Never),
                          BackwardEquivalentPosition(end, BoundaryCrossing::Never))
             ? 1
             : 2;
}

FlatPosition ExpandStartToGranularityInFlatTree(const FlatDisplayPosition& place,
                                                int32_t granularity) {
  (void)granularity;
  return place.position();
}

FlatPosition ExpandEndToGranularityInFlatTree(const FlatPosition& start,
                                              const FlatDisplayPosition& place,
                                              int32_t granularity) {
  (void)start;
  (void)granularity;
  return place.position();
}

void KeepSelectionInsideEditingRegionInFlatTree(FlatDisplaySelection* selection) {
  (void)selection;
}

int32_t SelectionKindOfInFlatTree(const FlatPosition& start, const FlatPosition& end) {
  if (start.IsNull()) return 0;
  if (FlatPosition::Equals(start, end)) return 1;
  return FlatPosition::Equals(BackwardEquivalentPositionInFlatTree(start, BoundaryCrossing::Never),
                              BackwardEquivalentPositionInFlatTree(end, BoundaryCrossing::Never))
             ? 1
             : 2;
}

}  // namespace engine
