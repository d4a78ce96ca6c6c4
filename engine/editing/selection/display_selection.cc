#include "engine/editing/selection/display_selection.h"

#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/range_normalization.h"
#include "engine/editing/positions/boundary_crossing.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/selection/selection_scope_adjustment.h"
#include "engine/editing/selection/selection_widening.h"

namespace engine {
namespace {

Affinity AffinityOf(int32_t value) {
  return value == 1 ? Affinity::kDownstream : Affinity::kUpstream;
}

}  // namespace

DisplaySelection DisplaySelection::FromEndpoints(const SelectionEndpoints& endpoints) {
  DisplaySelection selection;
  selection.base_ = endpoints.base;
  selection.extent_ = endpoints.extent;
  selection.affinity_ = endpoints.affinity;
  selection.kind_ = kNoSelection;
  if (endpoints.directional != 0) selection.flags_ |= kDirectional;
  selection.granularity_ = endpoints.granularity;
  selection.trailing_whitespace_ = endpoints.trailing_whitespace != 0;
  selection.Validate(endpoints.granularity);
  return selection;
}

SelectionEndpoints DisplaySelection::ToEndpoints() const {
  SelectionEndpoints endpoints;
  endpoints.base = base_;
  endpoints.extent = extent_;
  endpoints.affinity = affinity_;
  endpoints.granularity = granularity_;
  endpoints.trailing_whitespace = trailing_whitespace_ ? 1 : 0;
  endpoints.directional = directional() ? 1 : 0;
  endpoints.handle_visible = 0;
  return endpoints;
}

void DisplaySelection::ClearPositions() {
  base_ = extent_ = start_ = end_ = Position();
}

void DisplaySelection::SetBaseAndExtentToCanonical() {
  bool same = Position::Equals(base_, extent_);
  Affinity affinity = AffinityOf(affinity_);
  if (!base_.IsNull()) {
    base_ = MakeDisplayPosition({base_, affinity}).position();
    if (same) extent_ = base_;
  }
  if (!same && !extent_.IsNull()) extent_ = MakeDisplayPosition({extent_, affinity}).position();
  bool base_first = true;
  if (base_.IsNull() && !extent_.IsNull()) {
    base_ = extent_;
  } else if (!base_.IsNull() && extent_.IsNull()) {
    extent_ = base_;
  } else if (!base_.IsNull()) {
    base_first = ComparePositions(base_, extent_) <= 0;
  }
  flags_ = base_first ? (flags_ | kBaseIsFirst) : (flags_ & ~kBaseIsFirst);
}

void DisplaySelection::Validate(int32_t granularity) {
  granularity_ = granularity;
  if (granularity != kWordGranularity) trailing_whitespace_ = false;
  SetBaseAndExtentToCanonical();
  if (base_.IsNull() || extent_.IsNull()) {
    ClearPositions();
    kind_ = SelectionKindOf(start_, end_);
    if (kind_ != kCaretSelection) affinity_ = 1;
    return;
  }
  Affinity affinity = AffinityOf(affinity_);
  const Position& first = base_is_first() ? base_ : extent_;
  const Position& second = base_is_first() ? extent_ : base_;
  Position start = ExpandStartToGranularity(DisplayPosition::FromPosition(first, affinity),
                                            granularity);
  start_ = start.IsNull() ? first : start;
  Position end = ExpandEndToGranularity(start_, DisplayPosition::FromPosition(second, affinity),
                                        granularity);
  end_ = end.IsNull() ? second : end;

  if (!base_.IsNull() && !start_.IsNull()) {
    DisplaySelectionEnds ends{start_, end_, extent_, base_is_first()};
    KeepExtentInBaseScope(&ends);
    start_ = ends.start;
    end_ = ends.end;
    extent_ = ends.extent;
    KeepSelectionInsideEditingRegion(this);
  }
  kind_ = SelectionKindOf(start_, end_);
  if (kind_ != kCaretSelection) affinity_ = 1;
  if (kind_ == kRangeSelection) {
    start_ = ForwardEquivalentPosition(start_, BoundaryCrossing::StopAfter);
    end_ = BackwardEquivalentPosition(end_, BoundaryCrossing::StopAfter);
  }
  if (trailing_whitespace_ && kind_ == kRangeSelection) end_ = SkipWhitespace(end_);
}

void DisplaySelection::SetOrderedEnds(const Position& first, const Position& second) {
  if (!first.IsNull() && !second.IsNull()) {
    base_ = first;
    extent_ = second;
    bool base_first = ComparePositions(first, second) <= 0;
    flags_ = base_first ? (flags_ | kBaseIsFirst) : (flags_ & ~kBaseIsFirst);
    start_ = base_first ? first : second;
    end_ = base_first ? second : first;
    kind_ = Position::Equals(first, second) ? kCaretSelection : kRangeSelection;
  } else {
    ClearPositions();
    kind_ = SelectionKindOf(start_, end_);
  }
  if (kind_ != kCaretSelection) affinity_ = 1;
}

DisplayPosition DisplaySelection::DisplayStart() const {
  return MakeDisplayPosition({start_, IsRange() ? Affinity::kDownstream : AffinityOf(affinity_)});
}

DisplayPosition DisplaySelection::DisplayEnd() const {
  return MakeDisplayPosition({end_, IsRange() ? Affinity::kUpstream : AffinityOf(affinity_)});
}

DisplayPosition DisplaySelection::DisplayExtent() const {
  Affinity affinity = AffinityOf(affinity_);
  if (IsRange()) affinity = base_is_first() ? Affinity::kDownstream : Affinity::kUpstream;
  return MakeDisplayPosition({extent_, affinity});
}

PositionRange DisplaySelection::FirstRange() const {
  if (IsNone()) return {};
  return {start_.ToParentAnchored(), end_.ToParentAnchored()};
}

Element* DisplaySelection::EditingRoot() const { return EditingRootOfPosition(start_); }

bool DisplaySelection::IsContentEditable() const { return IsEditablePosition(start_); }

bool DisplaySelection::IsRichlyEditableContent() const { return IsRichlyEditablePosition(start_); }

bool DisplaySelection::SameValue(const DisplaySelection& other) const {
  return Position::Equals(base_, other.base_) && Position::Equals(extent_, other.extent_) &&
         Position::Equals(start_, other.start_) && Position::Equals(end_, other.end_) &&
         affinity_ == other.affinity_ && kind_ == other.kind_ && flags_ == other.flags_ &&
         granularity_ == other.granularity_ && trailing_whitespace_ == other.trailing_whitespace_;
}

void DisplaySelection::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(base_.AnchorNode());
  tracer->TraceMember(extent_.AnchorNode());
  tracer->TraceMember(start_.AnchorNode());
  tracer->TraceMember(end_.AnchorNode());
}

PositionRange SelectionToPositionRange(const DisplaySelection& selection) {
  switch (selection.kind()) {
    case kCaretSelection: {
      Position place = BackwardEquivalentPosition(selection.start(), BoundaryCrossing::StopAfter)
                           .ToParentAnchored();
      return {place, place};
    }
    case kRangeSelection:
      return NormalizeRange(PositionRange{selection.start(), selection.end()});
    default:
      return {};
  }
}

}  // namespace engine
