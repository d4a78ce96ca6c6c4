/*
 * Turns a selection's base and extent into ordered, widened and bounded ends, with one template
 * body serving the node tree and the flat tree through the TreeSteps traits. FromEndpoints fills a
 * fresh value through InitAndValidate, which hands over to Validate. That runs ValidateOnce once
 * or twice, and a pass first canonicalises base and extent, then derives start, end, kind and
 * affinity from them. The display, range and editing queries near the end read these stored
 * results without validating again. SetOrderedEnds goes round this path and stores two positions
 * as given.
 */
#include "engine/editing/selection/display_selection.h"

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/range_normalization.h"
#include "engine/editing/positions/boundary_crossing.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/selection/selection_scope_adjustment.h"
#include "engine/editing/selection/selection_widening.h"

namespace engine {
namespace {

// The value 1, which is also what affinity_ is reset to for anything but a caret, means
// downstream; any other number is taken as upstream.
Affinity AffinityOf(int32_t value) {
  return value == 1 ? Affinity::kDownstream : Affinity::kUpstream;
}

// The operations validation calls, for each tree.
template <typename PositionType>
struct TreeSteps;

// Both specialisations have to offer the same step names, since the template bodies below reach
// the tree-specific functions only through Steps and both forms are instantiated in this file.
template <>
struct TreeSteps<Position> {
  using Ends = DisplaySelectionEnds;
  static Position Canonical(const Position& p, Affinity affinity) {
    return MakeDisplayPosition({p, affinity}).position();
  }
  static bool Equal(const Position& a, const Position& b) { return Position::Equals(a, b); }
  static int32_t Compare(const Position& a, const Position& b) { return ComparePositions(a, b); }
  static Position ExpandStart(const Position& p, Affinity affinity, int32_t granularity) {
    return ExpandStartToGranularity(DisplayPosition::FromPosition(p, affinity), granularity);
  }
  static Position ExpandEnd(const Position& start, const Position& p, Affinity affinity,
                            int32_t granularity) {
    return ExpandEndToGranularity(start, DisplayPosition::FromPosition(p, affinity), granularity);
  }
  static void KeepInsideShadowTrees(Ends* ends) { KeepExtentInBaseScope(ends); }
  // The downcast relies on the base part belonging to a DisplaySelection: the base's constructor
  // is protected, so the base is not created on its own.
  static void KeepInsideEditingRegion(DisplaySelectionBase<Position>* selection) {
    KeepSelectionInsideEditingRegion(static_cast<DisplaySelection*>(selection));
  }
  static int32_t KindOf(const Position& start, const Position& end) {
    return SelectionKindOf(start, end);
  }
  static Position Forward(const Position& p) {
    return ForwardEquivalentPosition(p, BoundaryCrossing::StopAfter);
  }
  static Position Backward(const Position& p) {
    return BackwardEquivalentPosition(p, BoundaryCrossing::StopAfter);
  }
  static Position AfterWhitespace(const Position& p) { return SkipWhitespace(p); }
  static Position NextCandidate(const Position& p) { return NextCaretCandidate(p); }
  static Position PreviousCandidate(const Position& p) { return PreviousCaretCandidate(p); }
  // The editing-root lookup works on node-tree nodes, so callers convert first; here the position
  // already has that form.
  static Position NodeTreeForm(const Position& p) { return p; }
};

// This is not a pure mirror of the node-tree steps: shadow boundaries are kept by
// KeepExtentOutOfOpaqueHosts here and by KeepExtentInBaseScope there, so a change to one rule does
// not reach the other tree.
template <>
struct TreeSteps<FlatPosition> {
  using Ends = FlatDisplaySelectionEnds;
  static FlatPosition Canonical(const FlatPosition& p, Affinity affinity) {
    return MakeDisplayPositionInFlatTree({p, affinity}).position();
  }
  static bool Equal(const FlatPosition& a, const FlatPosition& b) {
    return FlatPosition::Equals(a, b);
  }
  static int32_t Compare(const FlatPosition& a, const FlatPosition& b) {
    return ComparePositionsInFlatTreeForm(a, b);
  }
  static FlatPosition ExpandStart(const FlatPosition& p, Affinity affinity, int32_t granularity) {
    return ExpandStartToGranularityInFlatTree(FlatDisplayPosition::FromPosition(p, affinity),
                                              granularity);
  }
  static FlatPosition ExpandEnd(const FlatPosition& start, const FlatPosition& p, Affinity affinity,
                                int32_t granularity) {
    return ExpandEndToGranularityInFlatTree(start, FlatDisplayPosition::FromPosition(p, affinity),
                                            granularity);
  }
  static void KeepInsideShadowTrees(Ends* ends) { KeepExtentOutOfOpaqueHosts(ends); }
  static void KeepInsideEditingRegion(DisplaySelectionBase<FlatPosition>* selection) {
    KeepSelectionInsideEditingRegionInFlatTree(static_cast<FlatDisplaySelection*>(selection));
  }
  static int32_t KindOf(const FlatPosition& start, const FlatPosition& end) {
    return SelectionKindOfInFlatTree(start, end);
  }
  static FlatPosition Forward(const FlatPosition& p) {
    return ForwardEquivalentPositionInFlatTree(p, BoundaryCrossing::StopAfter);
  }
  static FlatPosition Backward(const FlatPosition& p) {
    return BackwardEquivalentPositionInFlatTree(p, BoundaryCrossing::StopAfter);
  }
  static FlatPosition AfterWhitespace(const FlatPosition& p) { return SkipWhitespaceInFlatTree(p); }
  static FlatPosition NextCandidate(const FlatPosition& p) { return NextCaretCandidate(p); }
  static FlatPosition PreviousCandidate(const FlatPosition& p) { return PreviousCaretCandidate(p); }
  static Position NodeTreeForm(const FlatPosition& p) { return DomTreePositionOf(p); }
};

// Whether a range end that has no caret place of its own stays where it was given. Such an end
// has none when the caret places beside it all lie in editable regions it is not part of: the
// end of a document whose last content is an editing host, the start of one whose first content
// is, a place between two hosts. Kept, the range takes those regions in whole, as it does when
// non-editable content lies beyond them. An end inside editable content, or one with no caret
// place anywhere beside it, is not kept.
template <typename PositionType>
bool KeepsRangeEndBesideEditableContent(const PositionType& p) {
  using Steps = TreeSteps<PositionType>;
  // An end whose container has an editing root is refused before any search, so a place inside a
  // host is not mistaken for one beside it.
  if (EditingRootOfNearestEditable(Steps::NodeTreeForm(p).ContainerNode()) != nullptr) {
    return false;
  }
  // A candidate on one side is enough: at the end of a document the next one is null and the
  // previous one decides.
  return !Steps::NextCandidate(p).IsNull() || !Steps::PreviousCandidate(p).IsNull();
}

// Whether a caret place lies strictly between two positions.
template <typename PositionType>
bool HasCaretPlaceBetween(const PositionType& a, const PositionType& b) {
  using Steps = TreeSteps<PositionType>;
  // The arguments may come in either order, as base and extent do, so they are sorted before the
  // search runs forward from the earlier one.
  const bool a_first = Steps::Compare(a, b) <= 0;
  PositionType next = Steps::NextCandidate(a_first ? a : b);
  // The comparison is strict, so a candidate that falls on the later position does not count. With
  // places numbered in tree order, ends 2 and 6 with a next candidate at 4 give true, while a next
  // candidate at 6 gives false.
  return !next.IsNull() && Steps::Compare(next, a_first ? b : a) < 0;
}

}  // namespace

// Expects a freshly constructed selection: the directional bit is only ever set here, not cleared,
// and start and end are left for validation to fill.
template <typename PositionType>
void DisplaySelectionBase<PositionType>::InitAndValidate(const PositionType& base,
                                                         const PositionType& extent,
                                                         const SelectionEndpoints& endpoints) {
  base_ = base;
  extent_ = extent;
  affinity_ = endpoints.affinity;
  kind_ = kNoSelection;
  if (endpoints.directional != 0) flags_ |= kDirectional;
  granularity_ = endpoints.granularity;
  trailing_whitespace_ = endpoints.trailing_whitespace != 0;
  Validate(endpoints.granularity);
}

template <typename PositionType>
void DisplaySelectionBase<PositionType>::ClearPositions() {
  base_ = extent_ = start_ = end_ = PositionType();
}

template <typename PositionType>
bool DisplaySelectionBase<PositionType>::SetBaseAndExtentToCanonical(bool keep_range_ends) {
  using Steps = TreeSteps<PositionType>;
  // Taken from the positions as given, because two different positions may canonicalise to one
  // place and that case must still go through the range handling below.
  bool same = Steps::Equal(base_, extent_);
  Affinity affinity = AffinityOf(affinity_);
  const PositionType given_base = base_;
  const PositionType given_extent = extent_;
  if (!base_.IsNull()) {
    base_ = Steps::Canonical(base_, affinity);
    // A caret canonicalises once and copies the result, so its two ends cannot drift apart.
    if (same) extent_ = base_;
  }
  if (!same && !extent_.IsNull()) extent_ = Steps::Canonical(extent_, affinity);
  bool kept = false;
  // The given positions are needed from here on, since canonicalising has already replaced an end
  // without a caret place by null. Equal ends are left out because keeping is for ranges.
  if (keep_range_ends && !same && !given_base.IsNull() && !given_extent.IsNull()) {
    bool keep_base = base_.IsNull() && KeepsRangeEndBesideEditableContent(given_base);
    bool keep_extent = extent_.IsNull() && KeepsRangeEndBesideEditableContent(given_extent);
    // With neither end on a caret place, the range is worth keeping only if it encloses one.
    // Otherwise both ends stay null and the selection becomes none.
    if (keep_base && keep_extent) {
      keep_base = keep_extent = HasCaretPlaceBetween(given_base, given_extent);
    } else if ((keep_base && extent_.IsNull()) || (keep_extent && base_.IsNull())) {
      // The other end has no place either: the selection is none, as without keeping.
      keep_base = keep_extent = false;
    }
    if (keep_base) base_ = given_base;
    if (keep_extent) extent_ = given_extent;
    kept = keep_base || keep_extent;
  }
  bool base_first = true;
  // A single end left null collapses onto the other, giving a caret there. After this chain base
  // and extent are either both null or both set, which ValidateOnce counts on.
  if (base_.IsNull() && !extent_.IsNull()) {
    base_ = extent_;
  } else if (!base_.IsNull() && extent_.IsNull()) {
    extent_ = base_;
  } else if (!base_.IsNull()) {
    base_first = Steps::Compare(base_, extent_) <= 0;
  }
  // The bit is written in both directions because a second pass may start from flags that say
  // otherwise. Equal, collapsed and null ends count as base first.
  flags_ = base_first ? (flags_ | kBaseIsFirst) : (flags_ & ~kBaseIsFirst);
  return kept;
}

// Runs a pass that may keep range ends and, when one was kept but the result is not a range,
// rewinds and runs a stricter pass. The fields saved here are the inputs a pass overwrites;
// granularity_ and kind_ need no saving, as a pass sets both itself. A new input field that
// ValidateOnce changes must be saved and restored here too.
template <typename PositionType>
void DisplaySelectionBase<PositionType>::Validate(int32_t granularity) {
  const PositionType base = base_;
  const PositionType extent = extent_;
  const int32_t affinity = affinity_;
  const uint8_t flags = flags_;
  const bool trailing_whitespace = trailing_whitespace_;
  // The order matters: ValidateOnce must run before IsRange() is asked, since it sets the kind. A
  // pass that kept nothing is final whatever its kind.
  if (!ValidateOnce(granularity, true) || IsRange()) return;
  // A kept end only ever serves a range: what did not stay one is validated as if it had no
  // place.
  base_ = base;
  extent_ = extent;
  start_ = end_ = PositionType();
  affinity_ = affinity;
  flags_ = flags;
  trailing_whitespace_ = trailing_whitespace;
  ValidateOnce(granularity, false);
}

// The steps depend on their order: canonicalise, order, widen, hold inside boundaries, classify,
// then adjust the ends of a range. Start and end are rebuilt from base and extent, so calling it
// again does not build on the earlier widened ends.
template <typename PositionType>
bool DisplaySelectionBase<PositionType>::ValidateOnce(int32_t granularity, bool keep_range_ends) {
  using Steps = TreeSteps<PositionType>;
  granularity_ = granularity;
  // Only word granularity may carry trailing white space; clearing the bit here also keeps the
  // last step of the pass from extending the end.
  if (granularity != kWordGranularity) trailing_whitespace_ = false;
  const bool kept = SetBaseAndExtentToCanonical(keep_range_ends);
  if (base_.IsNull() || extent_.IsNull()) {
    ClearPositions();
    kind_ = Steps::KindOf(start_, end_);
    if (kind_ != kCaretSelection) affinity_ = 1;
    return kept;
  }
  Affinity affinity = AffinityOf(affinity_);
  // With the base at offset 8 and the extent at offset 3 of one text node, the base-first bit is
  // clear, so first is the extent (3) and second is the base (8). Both are references to the
  // members, so they must not be read after extent_ is rewritten below.
  const PositionType& first = base_is_first() ? base_ : extent_;
  const PositionType& second = base_is_first() ? extent_ : base_;
  PositionType start = Steps::ExpandStart(first, affinity, granularity);
  // A null result from widening falls back to the unwidened end. The start has to be settled first
  // because widening the end takes it as an argument.
  start_ = start.IsNull() ? first : start;
  PositionType end = Steps::ExpandEnd(start_, second, affinity, granularity);
  end_ = end.IsNull() ? second : end;

  if (!base_.IsNull() && !start_.IsNull()) {
    // The boundary step works on a copy of the ends and may move start, end and extent, which are
    // copied back. The editing-region step then runs on the updated selection itself, so the two
    // cannot be swapped without changing what it sees.
    typename Steps::Ends ends{start_, end_, extent_, base_is_first()};
    Steps::KeepInsideShadowTrees(&ends);
    start_ = ends.start;
    end_ = ends.end;
    extent_ = ends.extent;
    Steps::KeepInsideEditingRegion(this);
  }
  // Classified only now, because the boundary steps may have changed the ends, even to the point
  // of meeting.
  kind_ = Steps::KindOf(start_, end_);
  if (kind_ != kCaretSelection) affinity_ = 1;
  // The kind is not worked out again after this, so the moved ends are still reported as a range.
  if (kind_ == kRangeSelection) {
    start_ = Steps::Forward(start_);
    end_ = Steps::Backward(end_);
  }
  // Comes last so that it extends from the final end; before the backward step, its result could
  // be moved again.
  if (trailing_whitespace_) AppendTrailingWhitespace();
  return kept;
}

// Unlike validation, one null end clears the whole selection instead of collapsing it onto the
// other. Granularity, trailing white space and the directional bit keep their earlier values. For
// first at offset 8 and second at 3, base is 8, extent 3, start 3 and end 8.
template <typename PositionType>
void DisplaySelectionBase<PositionType>::SetOrderedEnds(const PositionType& first,
                                                        const PositionType& second) {
  using Steps = TreeSteps<PositionType>;
  if (!first.IsNull() && !second.IsNull()) {
    base_ = first;
    extent_ = second;
    bool base_first = Steps::Compare(first, second) <= 0;
    flags_ = base_first ? (flags_ | kBaseIsFirst) : (flags_ & ~kBaseIsFirst);
    start_ = base_first ? first : second;
    end_ = base_first ? second : first;
    kind_ = Steps::Equal(first, second) ? kCaretSelection : kRangeSelection;
  } else {
    ClearPositions();
    kind_ = Steps::KindOf(start_, end_);
  }
  if (kind_ != kCaretSelection) affinity_ = 1;
}

template <typename PositionType>
bool DisplaySelectionBase<PositionType>::SameValue(const DisplaySelectionBase& other) const {
  using Steps = TreeSteps<PositionType>;
  return Steps::Equal(base_, other.base_) && Steps::Equal(extent_, other.extent_) &&
         Steps::Equal(start_, other.start_) && Steps::Equal(end_, other.end_) &&
         affinity_ == other.affinity_ && kind_ == other.kind_ && flags_ == other.flags_ &&
         granularity_ == other.granularity_ && trailing_whitespace_ == other.trailing_whitespace_;
}

template <typename PositionType>
bool DisplaySelectionBase<PositionType>::Equals(const DisplaySelectionBase& a,
                                                const DisplaySelectionBase& b) {
  using Steps = TreeSteps<PositionType>;
  if (a.affinity_ != b.affinity_ || a.directional() != b.directional()) return false;
  // Two empty selections match without a look at their positions. When only b is empty, the
  // position comparison below decides.
  if (a.kind_ == kNoSelection) return b.kind_ == kNoSelection;
  return Steps::Equal(a.start_, b.start_) && Steps::Equal(a.end_, b.end_) &&
         Steps::Equal(a.base_, b.base_) && Steps::Equal(a.extent_, b.extent_);
}

// Only end_ grows; base and extent stay, so the end may lie beyond both. When no white space
// follows, the bit keeps its value, so one set by the caller survives.
template <typename PositionType>
void DisplaySelectionBase<PositionType>::AppendTrailingWhitespace() {
  using Steps = TreeSteps<PositionType>;
  if (kind_ != kRangeSelection) return;
  PositionType after = Steps::AfterWhitespace(end_);
  if (Steps::Equal(after, end_)) return;
  end_ = after;
  trailing_whitespace_ = true;
}

template <typename PositionType>
bool DisplaySelectionBase<PositionType>::IsValidFor(const Document& document) const {
  if (kind_ == kNoSelection) return true;
  auto connected = [](const PositionType& p) {
    return p.IsNull() || p.AnchorNode()->IsConnected();
  };
  Node* base = base_.AnchorNode();
  if (base == nullptr || !base->IsConnected()) return false;
  // A document node is compared as itself, while any other node is compared through its owner
  // document. Only the base is checked against the document; the other ends need only be
  // connected.
  const Node* base_document = base->IsDocumentNode() ? base : base->document();
  if (base_document != &document) return false;
  return connected(extent_) && connected(start_) && connected(end_);
}

template <typename PositionType>
void DisplaySelectionBase<PositionType>::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(base_.AnchorNode());
  tracer->TraceMember(extent_.AnchorNode());
  tracer->TraceMember(start_.AnchorNode());
  tracer->TraceMember(end_.AnchorNode());
}

// The member bodies live in this file, so other files link against these two instantiations. A
// further position type would need its own TreeSteps specialisation and a line here.
template class DisplaySelectionBase<Position>;
template class DisplaySelectionBase<FlatPosition>;

DisplaySelection DisplaySelection::FromEndpoints(const SelectionEndpoints& endpoints) {
  DisplaySelection selection;
  selection.InitAndValidate(endpoints.base, endpoints.extent, endpoints);
  return selection;
}

FlatDisplaySelection FlatDisplaySelection::FromEndpoints(const SelectionEndpoints& endpoints) {
  FlatPosition base = ToFlatPosition(endpoints.base);
  // Dropping the extent along with a missing base makes the selection none; otherwise validation
  // would collapse it to a caret at the extent. An extent that alone fails to convert does
  // collapse, onto the base.
  FlatPosition extent = base.IsNull() ? FlatPosition() : ToFlatPosition(endpoints.extent);
  FlatDisplaySelection selection;
  selection.InitAndValidate(base, extent, endpoints);
  return selection;
}

FlatDisplaySelection FlatDisplaySelection::FromEndpoints(const FlatSelectionEndpoints& endpoints) {
  // Only the settings are carried over: InitAndValidate takes the positions separately and does
  // not read the ones in this record.
  SelectionEndpoints settings;
  settings.affinity = endpoints.affinity;
  settings.granularity = endpoints.granularity;
  settings.trailing_whitespace = endpoints.trailing_whitespace;
  settings.directional = endpoints.directional;
  FlatDisplaySelection selection;
  selection.InitAndValidate(endpoints.base, endpoints.extent, settings);
  return selection;
}

SelectionEndpoints DisplaySelection::ToEndpoints() const {
  SelectionEndpoints endpoints;
  // These are the canonical base and extent, not the widened start and end; the granularity goes
  // with them, so validating the result widens again.
  endpoints.base = base_;
  endpoints.extent = extent_;
  endpoints.affinity = affinity_;
  endpoints.granularity = granularity_;
  endpoints.trailing_whitespace = trailing_whitespace_ ? 1 : 0;
  endpoints.directional = directional() ? 1 : 0;
  endpoints.handle_visible = 0;
  return endpoints;
}

// A range end kept without a caret place of its own shows at the nearest caret place inside the
// range: the first after a start, the last before an end.
DisplayPosition DisplaySelection::ShownRangeEnd(const Position& p, bool is_start,
                                                Affinity affinity) const {
  DisplayPosition shown = MakeDisplayPosition({p, affinity});
  // The search for a neighbouring place is for ranges alone, and only when the end has no place of
  // its own; it may still answer null.
  if (!shown.IsNull() || !IsRange()) return shown;
  return MakeDisplayPosition(
      {is_start ? NextCaretCandidate(p) : PreviousCaretCandidate(p), affinity});
}

DisplayPosition DisplaySelection::DisplayStart() const {
  if (IsRange()) return ShownRangeEnd(start_, true, Affinity::kDownstream);
  return MakeDisplayPosition({start_, AffinityOf(affinity_)});
}

DisplayPosition DisplaySelection::DisplayEnd() const {
  if (IsRange()) return ShownRangeEnd(end_, false, Affinity::kUpstream);
  return MakeDisplayPosition({end_, AffinityOf(affinity_)});
}

DisplayPosition DisplaySelection::DisplayExtent() const {
  if (IsRange()) {
    // The extent is the range's start exactly when the base is not first. With the base at 8 and
    // the extent at 3, a kept extent is therefore searched forward, into the range.
    return ShownRangeEnd(extent_, !base_is_first(),
                         base_is_first() ? Affinity::kDownstream : Affinity::kUpstream);
  }
  return MakeDisplayPosition({extent_, AffinityOf(affinity_)});
}

PositionRange DisplaySelection::FirstRange() const {
  if (IsNone()) return {};
  return {start_.ToParentAnchored(), end_.ToParentAnchored()};
}

DisplaySelection DisplaySelection::FromBaseAndExtentUnchecked(const Position& base,
                                                              const Position& extent,
                                                              bool directional) {
  DisplaySelection selection;
  // The affinity stays at its default of 1, for a caret too. The directional bit is added even if
  // a null end made the selection none.
  selection.SetOrderedEnds(base, extent);
  if (directional) selection.flags_ |= kDirectional;
  return selection;
}

// This and the two queries below judge the selection by its start alone, so a range that begins
// outside editable content and ends inside it is answered for the outside.
Element* DisplaySelection::EditingRoot() const { return EditingRootOfPosition(start_); }

bool DisplaySelection::IsContentEditable() const { return IsEditablePosition(start_); }

bool DisplaySelection::IsRichlyEditableContent() const { return IsRichlyEditablePosition(start_); }

PositionRange SelectionToPositionRange(const DisplaySelection& selection) {
  switch (selection.kind()) {
    case kCaretSelection: {
      // Both ends of the result are this one place, so a caret gives a collapsed range.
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
