/*
 * Converts path streams into lists of absolute numbers that can be mixed, and builds streams from
 * the result. Reading and writing both walk the segments in order with a PathState, because a
 * relative segment only has a meaning from the point where the one before it ended. Both
 * directions advance that state by absolute targets, so relative output is measured along the
 * mixed path itself. Merging and the neutral value are decided by the segment kinds kept beside
 * the numbers, while compositing compares the shapes of the lists.
 */
#include "engine/animation/interpolation/path_data_conversions.h"

#include <initializer_list>
#include <utility>

#include "engine/animation/interpolation/underlying_slot.h"

namespace engine {

// The address of the static is the tag and its value is never read. PathKindsOf compares this
// address before it casts a fixed part.
const void* PathSegmentKindsPart::Tag() {
  static const char kMarker = 0;
  return &kMarker;
}

namespace {

// From 3 to 19 the odd kinds are the relative ones. Kind 1, the close, is odd too but has no
// coordinates, hence the lower bound.
bool IsRelative(int32_t kind) { return kind >= 3 && kind <= 19 && (kind & 1) != 0; }

// The type of a kind with its absolute and relative forms folded together.
int32_t KindType(int32_t kind) { return kind >= 2 ? (kind & ~1) : kind; }

std::unique_ptr<MixList> NumberList(std::initializer_list<double> numbers) {
  auto list = std::make_unique<MixList>();
  for (double number : numbers) list->Append(std::make_unique<MixNumber>(number));
  return list;
}

// The absolute form of a segment's x or y, given the current point before the segment.
double AbsoluteX(const PathSegment& s, float x, const PathState& state) {
  return IsRelative(s.kind) ? x + state.current_x : x;
}
double AbsoluteY(const PathSegment& s, float y, const PathState& state) {
  return IsRelative(s.kind) ? y + state.current_y : y;
}

// Moves the current point to an absolute target (and the subpath start for moves).
void MoveTo(double x, double y, int32_t kind, PathState& state) {
  state.current_x = x;
  state.current_y = y;
  // Only moves set the subpath start; a later close returns the current point to it.
  if (kind == 2 || kind == 3) {
    state.subpath_start_x = x;
    state.subpath_start_y = y;
  }
}

double NumberAt(const MixList& numbers, size_t index) {
  return numbers.Get(index).AsNumber().value();
}

// The stored form of an absolute x or y: unchanged for absolute kinds, relative to the current
// point before the segment otherwise.
float StoredX(int32_t kind, double x, const PathState& state) {
  // The subtraction is done in double and narrowed last. With a current x of 10, an absolute 15 is
  // stored as 5 for a relative kind and as 15 for an absolute one.
  return static_cast<float>(IsRelative(kind) ? x - state.current_x : x);
}
float StoredY(int32_t kind, double y, const PathState& state) {
  return static_cast<float>(IsRelative(kind) ? y - state.current_y : y);
}

// Whether `numbers` is a list of `count` numbers.
bool HasNumbers(const MixValue& numbers, size_t count) {
  // The length and type checks made here are what allow the Create functions to index the list and
  // read numbers without checks of their own.
  if (!numbers.IsList() || numbers.AsList().size() != count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!numbers.AsList().Get(i).IsNumber()) return false;
  }
  return true;
}

// These counts have to agree with the lists the Convert functions emit, since CreatePathSegment
// rejects a list of another length. A kind added to one side needs its count here.
size_t NumberCountOfKind(int32_t kind) {
  switch (kind) {
    case 1:
      return 0;
    case 2:
    case 3:
    case 4:
    case 5:
    case 18:
    case 19:
      return 2;
    case 6:
    case 7:
      return 6;
    case 8:
    case 9:
    case 16:
    case 17:
      return 4;
    case 10:
    case 11:
      return 7;
    case 12:
    case 13:
    case 14:
    case 15:
      return 1;
    default:
      return 0;
  }
}

PathSegment ClearedSegment(int32_t kind) {
  PathSegment segment;
  segment.kind = kind;
  return segment;
}

}  // namespace

// Compares the exact kinds in order, which is stricter than MergePathValues: an underlying segment
// that changes from kind 4 to 5 ends the guard, although the two would merge.
bool UnderlyingPathKindsGuard::IsStillValid(const InterpolationContext&,
                                            const ConvertedValue& underlying) const {
  const PathSegmentKindsPart* kinds = PathKindsOf(underlying);
  return kinds != nullptr && kinds->kinds() == kinds_;
}

const PathSegmentKindsPart* PathKindsOf(const ConvertedValue& value) {
  // The tag comparison is what makes the cast below valid. The pointer returned is borrowed from
  // the value's fixed part, so it must not outlive that reference.
  if (!value || value.fixed == nullptr || value.fixed->KindTag() != PathSegmentKindsPart::Tag()) {
    return nullptr;
  }
  return static_cast<const PathSegmentKindsPart*>(value.fixed.get());
}

// --- Streams to mix lists ---

ConvertedValue ConvertPathData(const PathData& stream) {
  // The state starts at 0, 0, so a leading relative segment is measured from the origin. A kind 3
  // move by 10, 10 and then a kind 5 segment by 5, 0 give the numbers 10, 10 and 15, 10, while the
  // kinds stay 3 and 5.
  PathState state;
  auto segments = std::make_unique<MixList>();
  std::vector<int32_t> kinds;
  size_t offset = 0;
  PathSegment segment;
  while (stream.ReadSegment(&offset, &segment)) {
    std::unique_ptr<MixList> numbers = ConvertPathSegment(segment, state);
    // Note: the stream reader yields known kinds only; anything else would leave a hole that
    // mixing cannot walk, so it fails the path.
    if (numbers == nullptr) return {};
    // The segment list and the kinds grow together, since BuildPathData pairs them by index.
    segments->Append(std::move(numbers));
    kinds.push_back(segment.kind);
  }
  auto value = std::make_unique<MixList>();
  value->Append(std::move(segments));
  value->Append(std::make_unique<MixNumber>(0));
  return {std::move(value), PathSegmentKindsPart::Create(std::move(kinds))};
}

ConvertedValue ConvertPathDataOrEmpty(const PathData* stream) {
  if (stream != nullptr) return ConvertPathData(*stream);
  // Create hands over a count of 1, which is released below. That can happen before the value is
  // returned because the conversion copies numbers and kinds out and keeps no pointer to the
  // stream.
  PathData* empty = PathData::Create();
  ConvertedValue value = ConvertPathData(*empty);
  PathData::Release(empty);
  return value;
}

std::unique_ptr<MixList> ConvertPathSegment(const PathSegment& segment, PathState& state) {
  switch (segment.kind) {
    // A close has no numbers, but it moves the current point back to the subpath start, from which
    // a following relative segment is measured. It returns an empty list rather than null, as null
    // would fail the whole path.
    case 1:
      state.current_x = state.subpath_start_x;
      state.current_y = state.subpath_start_y;
      return std::make_unique<MixList>();
    case 2:
    case 3:
    case 4:
    case 5:
    case 18:
    case 19:
      return ConvertPointSegment(segment, state);
    case 6:
    case 7:
      return ConvertCubicSegment(segment, state);
    case 8:
    case 9:
      return ConvertQuadraticSegment(segment, state);
    case 10:
    case 11:
      return ConvertArcSegment(segment, state);
    case 12:
    case 13:
      return ConvertHorizontalSegment(segment, state);
    case 14:
    case 15:
      return ConvertVerticalSegment(segment, state);
    case 16:
    case 17:
      return ConvertSmoothCubicSegment(segment, state);
    default:
      return nullptr;
  }
}

std::unique_ptr<MixList> ConvertPointSegment(const PathSegment& s, PathState& state) {
  // Both axes are resolved before MoveTo, which overwrites the point they are measured from.
  double x = AbsoluteX(s, s.target_x, state);
  double y = AbsoluteY(s, s.target_y, state);
  MoveTo(x, y, s.kind, state);
  return NumberList({x, y});
}

std::unique_ptr<MixList> ConvertCubicSegment(const PathSegment& s, PathState& state) {
  // In a relative segment the controls and the target are all offsets from the point before the
  // segment, not from each other, so the state stays put until all six numbers exist.
  auto list = NumberList({AbsoluteX(s, s.control1_x, state), AbsoluteY(s, s.control1_y, state),
                          AbsoluteX(s, s.control2_x, state), AbsoluteY(s, s.control2_y, state),
                          AbsoluteX(s, s.target_x, state), AbsoluteY(s, s.target_y, state)});
  MoveTo(NumberAt(*list, 4), NumberAt(*list, 5), s.kind, state);
  return list;
}

std::unique_ptr<MixList> ConvertQuadraticSegment(const PathSegment& s, PathState& state) {
  auto list = NumberList({AbsoluteX(s, s.control1_x, state), AbsoluteY(s, s.control1_y, state),
                          AbsoluteX(s, s.target_x, state), AbsoluteY(s, s.target_y, state)});
  MoveTo(NumberAt(*list, 2), NumberAt(*list, 3), s.kind, state);
  return list;
}

std::unique_ptr<MixList> ConvertArcSegment(const PathSegment& s, PathState& state) {
  // Radii and angle are not positions and pass through unchanged. The flags become 0 or 1 so that
  // they can mix as numbers, with flag2 ahead of flag1; CreateArcSegment reads them back in that
  // order.
  auto list =
      NumberList({AbsoluteX(s, s.target_x, state), AbsoluteY(s, s.target_y, state), s.control1_x,
                  s.control1_y, s.control2_x, s.flag2 != 0 ? 1.0 : 0.0, s.flag1 != 0 ? 1.0 : 0.0});
  MoveTo(NumberAt(*list, 0), NumberAt(*list, 1), s.kind, state);
  return list;
}

std::unique_ptr<MixList> ConvertHorizontalSegment(const PathSegment& s, PathState& state) {
  double x = AbsoluteX(s, s.target_x, state);
  // Only x moves; the current y carries over to the segments that follow.
  state.current_x = x;
  return NumberList({x});
}

std::unique_ptr<MixList> ConvertVerticalSegment(const PathSegment& s, PathState& state) {
  double y = AbsoluteY(s, s.target_y, state);
  state.current_y = y;
  return NumberList({y});
}

std::unique_ptr<MixList> ConvertSmoothCubicSegment(const PathSegment& s, PathState& state) {
  auto list = NumberList({AbsoluteX(s, s.control2_x, state), AbsoluteY(s, s.control2_y, state),
                          AbsoluteX(s, s.target_x, state), AbsoluteY(s, s.target_y, state)});
  MoveTo(NumberAt(*list, 2), NumberAt(*list, 3), s.kind, state);
  return list;
}

// --- Mix lists to segments ---

PathSegment CreatePathSegment(const MixValue& numbers, int32_t kind, PathState& state) {
  // Kind and numbers are checked before the state moves. The default segment returned on failure
  // has kind 0, which BuildPathData takes as the signal to stop.
  if (kind < 1 || kind > 19 || !HasNumbers(numbers, NumberCountOfKind(kind))) return {};
  const MixList& list = numbers.AsList();
  switch (kind) {
    case 1:
      state.current_x = state.subpath_start_x;
      state.current_y = state.subpath_start_y;
      return ClearedSegment(kind);
    case 2:
    case 3:
    case 4:
    case 5:
    case 18:
    case 19:
      return CreatePointSegment(list, kind, state);
    case 6:
    case 7:
      return CreateCubicSegment(list, kind, state);
    case 8:
    case 9:
      return CreateQuadraticSegment(list, kind, state);
    case 10:
    case 11:
      return CreateArcSegment(list, kind, state);
    case 12:
    case 13: {
      PathSegment segment = ClearedSegment(kind);
      // The stored value is worked out before the current point moves. Going from 10 to 15, a
      // relative kind stores 5; with the two steps swapped it would store 0.
      segment.target_x = StoredX(kind, NumberAt(list, 0), state);
      state.current_x = NumberAt(list, 0);
      return segment;
    }
    case 14:
    case 15: {
      PathSegment segment = ClearedSegment(kind);
      segment.target_y = StoredY(kind, NumberAt(list, 0), state);
      state.current_y = NumberAt(list, 0);
      return segment;
    }
    case 16:
    case 17:
      return CreateSmoothCubicSegment(list, kind, state);
    default:
      return {};
  }
}

PathSegment CreatePointSegment(const MixList& n, int32_t kind, PathState& state) {
  PathSegment s = ClearedSegment(kind);
  s.target_x = StoredX(kind, NumberAt(n, 0), state);
  s.target_y = StoredY(kind, NumberAt(n, 1), state);
  // The state advances by the doubles from the list, not by the floats just stored, so narrowing
  // does not build up in it from segment to segment.
  MoveTo(NumberAt(n, 0), NumberAt(n, 1), kind, state);
  return s;
}

PathSegment CreateCubicSegment(const MixList& n, int32_t kind, PathState& state) {
  PathSegment s = ClearedSegment(kind);
  s.control1_x = StoredX(kind, NumberAt(n, 0), state);
  s.control1_y = StoredY(kind, NumberAt(n, 1), state);
  s.control2_x = StoredX(kind, NumberAt(n, 2), state);
  s.control2_y = StoredY(kind, NumberAt(n, 3), state);
  s.target_x = StoredX(kind, NumberAt(n, 4), state);
  s.target_y = StoredY(kind, NumberAt(n, 5), state);
  MoveTo(NumberAt(n, 4), NumberAt(n, 5), kind, state);
  return s;
}

PathSegment CreateQuadraticSegment(const MixList& n, int32_t kind, PathState& state) {
  PathSegment s = ClearedSegment(kind);
  s.control1_x = StoredX(kind, NumberAt(n, 0), state);
  s.control1_y = StoredY(kind, NumberAt(n, 1), state);
  s.target_x = StoredX(kind, NumberAt(n, 2), state);
  s.target_y = StoredY(kind, NumberAt(n, 3), state);
  MoveTo(NumberAt(n, 2), NumberAt(n, 3), kind, state);
  return s;
}

PathSegment CreateArcSegment(const MixList& n, int32_t kind, PathState& state) {
  PathSegment s = ClearedSegment(kind);
  s.target_x = StoredX(kind, NumberAt(n, 0), state);
  s.target_y = StoredY(kind, NumberAt(n, 1), state);
  s.control1_x = static_cast<float>(NumberAt(n, 2));
  s.control1_y = static_cast<float>(NumberAt(n, 3));
  s.control2_x = static_cast<float>(NumberAt(n, 4));
  // A mixed flag can lie between 0 and 1: 0.25 reads as unset, while 0.5 and 0.75 read as set.
  s.flag2 = NumberAt(n, 5) >= 0.5 ? 1 : 0;
  s.flag1 = NumberAt(n, 6) >= 0.5 ? 1 : 0;
  MoveTo(NumberAt(n, 0), NumberAt(n, 1), kind, state);
  return s;
}

PathSegment CreateSmoothCubicSegment(const MixList& n, int32_t kind, PathState& state) {
  PathSegment s = ClearedSegment(kind);
  s.control2_x = StoredX(kind, NumberAt(n, 0), state);
  s.control2_y = StoredY(kind, NumberAt(n, 1), state);
  s.target_x = StoredX(kind, NumberAt(n, 2), state);
  s.target_y = StoredY(kind, NumberAt(n, 3), state);
  MoveTo(NumberAt(n, 2), NumberAt(n, 3), kind, state);
  return s;
}

// --- Neutral, merge, composite, build ---

ConvertedValue ConvertPathNeutral(const ConvertedValue& underlying, ConversionGuardList& guards) {
  const PathSegmentKindsPart* kinds = PathKindsOf(underlying);
  if (kinds == nullptr || !underlying.mix->IsList() || underlying.mix->AsList().size() != 2) {
    return {};
  }
  // The zeroed copy below only fits an underlying path with these same segments, so the conversion
  // has to be redone once the kinds change.
  guards.push_back(std::make_unique<UnderlyingPathKindsGuard>(kinds->kinds()));
  auto value = std::make_unique<MixList>();
  // Zeroing a clone keeps the nesting and the list lengths, which lets the neutral value mix with
  // a path of matching segments and pass the shape test in CompositePathValue.
  value->Append(underlying.mix->AsList().Get(0).CloneAndZero());
  value->Append(std::make_unique<MixNumber>(1));
  return {std::move(value), underlying.fixed};
}

ConvertedPair MergePathValues(ConvertedValue start, ConvertedValue end) {
  const PathSegmentKindsPart* a = PathKindsOf(start);
  const PathSegmentKindsPart* b = PathKindsOf(end);
  if (a == nullptr || b == nullptr || a->kinds().size() != b->kinds().size()) return {};
  for (size_t i = 0; i < a->kinds().size(); ++i) {
    // Folding clears the lowest bit, so kinds 4 and 5 both become 4 and match, while 4 and 6 do
    // not. The numbers of matching segments are absolute on both sides and can be mixed directly.
    if (KindType(a->kinds()[i]) != KindType(b->kinds()[i])) return {};
  }
  // One set of kinds serves the whole interpolation, and it is the end's: where the start is
  // absolute and the end relative, the mixed segment is written as relative.
  return {std::move(start.mix), std::move(end.mix), std::move(end.fixed)};
}

void CompositePathValue(UnderlyingSlot& slot, const PropertyInterpolator* interpolator,
                        const ConvertedValue& value) {
  // Without a two-entry list there is no weight to read, so the value simply takes the underlying
  // value's place.
  if (!value.mix->IsList() || value.mix->AsList().size() != 2 ||
      !value.mix->AsList().Get(1).IsNumber()) {
    UnderlyingSlot::Replace(slot, interpolator, &value);
    return;
  }
  double weight = value.mix->AsList().Get(1).AsNumber().value();
  const ConvertedValue& underlying = UnderlyingSlot::Value(slot);
  // Note: only a value of the underlying's shape can be added onto it; any other replaces it, as
  // a weight of 0 does, rather than adding lists of different lengths.
  if (weight == 0 || !underlying || !MixValue::HaveSameShape(*underlying.mix, *value.mix)) {
    UnderlyingSlot::Replace(slot, interpolator, &value);
    return;
  }
  ConvertedValue& own = UnderlyingSlot::MutableValue(slot);
  // Halfway from the neutral value to a coordinate of 60, the mix holds 30 with a weight of 0.5.
  // On an underlying 20 that gives 20 x 0.5 + 30 = 40, the midpoint of 20 and 60.
  own.mix->ScaleAndAdd(weight, *value.mix);
  own.fixed = value.fixed;
}

PathData* BuildPathData(const MixValue& mixed, const PathSegmentKindsPart& kinds) {
  // The caller receives this stream and its count. A malformed list yields an empty stream, not
  // null.
  PathData* stream = PathData::Create();
  if (!mixed.IsList() || mixed.AsList().size() == 0 || !mixed.AsList().Get(0).IsList()) {
    return stream;
  }
  const MixList& segments = mixed.AsList().Get(0).AsList();
  // A fresh state follows the mixed points, not those of either endpoint. If one target mixes to
  // 15 and the next to 25, a relative second segment stores 10.
  PathState state;
  for (size_t i = 0; i < segments.size() && i < kinds.kinds().size(); ++i) {
    PathSegment segment = CreatePathSegment(segments.Get(i), kinds.kinds()[i], state);
    // Stops instead of skipping, because later relative segments would be measured from a point
    // that the failed segment never set.
    if (segment.kind == 0) break;
    stream->AppendPathSegment(segment);
  }
  return stream;
}

}  // namespace engine
