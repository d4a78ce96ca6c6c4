// Path mixing: path data (a stream of segments) converts into a two-entry MixList, the segment
// list (one MixList of numbers per segment, every coordinate made absolute) and a weight (0 for a
// converted path, 1 for the neutral one), beside a PathSegmentKindsPart holding the segments'
// kinds. Two paths mix when their segments match one by one (an absolute and a relative segment
// of one type match); the mixed list is written back as a stream in which each segment takes the
// absolute or relative form its kind says.
//
//   ConvertedValue a = ConvertPathData(*stream_a);
//   ConvertedPair pair = MergePathValues(std::move(a), ConvertPathData(*stream_b));
//   runtime_base::PathData* mixed = BuildPathData(mixed_list, kinds_part);   // count 1
//
// Numbers per segment kind (see runtime_base/style/path_data.h for the kinds): moves, lines and
// smooth quadratics target x, y; cubics both controls then the target; quadratics the control
// then the target; arcs the target, both radii, the angle (never made absolute) and the sweep
// and large-arc flags as 0 or 1 (written back as set from one half up); horizontal and vertical
// lines their one coordinate; smooth cubics the second control then the target; a close none.
// Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_PATH_DATA_CONVERSIONS_H_
#define ENGINE_ANIMATION_INTERPOLATION_PATH_DATA_CONVERSIONS_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/animation/interpolation/converted_value.h"
#include "engine/animation/interpolation/property_interpolator.h"
#include "runtime_base/style/path_data.h"

namespace engine {

using runtime_base::PathData;
using runtime_base::PathSegment;

// The subpath start and the current point, carried from segment to segment while a path is read
// or written.
struct PathState {
  double subpath_start_x = 0;
  double subpath_start_y = 0;
  double current_x = 0;
  double current_y = 0;
};

// The fixed part of a converted path: the kinds of its segments in order.
class PathSegmentKindsPart final : public FixedPart {
 public:
  explicit PathSegmentKindsPart(std::vector<int32_t> kinds) : kinds_(std::move(kinds)) {}
  static base::RefPtr<PathSegmentKindsPart> Create(std::vector<int32_t> kinds) {
    return base::MakeRefCounted<PathSegmentKindsPart>(std::move(kinds));
  }
  const std::vector<int32_t>& kinds() const { return kinds_; }

  static const void* Tag();
  const void* KindTag() const override { return Tag(); }

 private:
  std::vector<int32_t> kinds_;
};

// Holds while the underlying value is a path with the same segment kinds.
class UnderlyingPathKindsGuard final : public ConversionGuard {
 public:
  explicit UnderlyingPathKindsGuard(std::vector<int32_t> kinds) : kinds_(std::move(kinds)) {}
  bool IsStillValid(const InterpolationContext& context,
                    const ConvertedValue& underlying) const override;

 private:
  std::vector<int32_t> kinds_;
};

// The segment kinds of a converted path (null when `value` is no converted path).
const PathSegmentKindsPart* PathKindsOf(const ConvertedValue& value);

// Every segment of `stream` in order; reading stops at bytes that hold no whole segment.
ConvertedValue ConvertPathData(const PathData& stream);
// The same; null converts as an empty stream.
ConvertedValue ConvertPathDataOrEmpty(const PathData* stream);

// One segment's numbers (null for kinds outside 1 to 19); `state` moves past the segment.
std::unique_ptr<MixList> ConvertPathSegment(const PathSegment& segment, PathState& state);
std::unique_ptr<MixList> ConvertPointSegment(const PathSegment& segment, PathState& state);
std::unique_ptr<MixList> ConvertCubicSegment(const PathSegment& segment, PathState& state);
std::unique_ptr<MixList> ConvertQuadraticSegment(const PathSegment& segment, PathState& state);
std::unique_ptr<MixList> ConvertArcSegment(const PathSegment& segment, PathState& state);
std::unique_ptr<MixList> ConvertHorizontalSegment(const PathSegment& segment, PathState& state);
std::unique_ptr<MixList> ConvertVerticalSegment(const PathSegment& segment, PathState& state);
std::unique_ptr<MixList> ConvertSmoothCubicSegment(const PathSegment& segment, PathState& state);

// The segment of `kind` from its numbers (kind 0 for kinds outside 1 to 19, or numbers that do
// not fit the kind); `state` moves past the segment.
PathSegment CreatePathSegment(const MixValue& numbers, int32_t kind, PathState& state);
PathSegment CreatePointSegment(const MixList& numbers, int32_t kind, PathState& state);
PathSegment CreateCubicSegment(const MixList& numbers, int32_t kind, PathState& state);
PathSegment CreateQuadraticSegment(const MixList& numbers, int32_t kind, PathState& state);
PathSegment CreateArcSegment(const MixList& numbers, int32_t kind, PathState& state);
PathSegment CreateSmoothCubicSegment(const MixList& numbers, int32_t kind, PathState& state);

// The underlying path's segment structure with every number 0 and weight 1 (so the neutral value
// keeps the underlying path in full), with a guard on its kinds; empty when the underlying value
// is no path.
ConvertedValue ConvertPathNeutral(const ConvertedValue& underlying, ConversionGuardList& guards);
// Consumes both; the empty pair unless the segments match one by one.
ConvertedPair MergePathValues(ConvertedValue start, ConvertedValue end);
// A weight of 0 replaces the underlying path by `value`; otherwise underlying x weight + value,
// taking the value's kinds.
void CompositePathValue(UnderlyingSlot& slot, const PropertyInterpolator* interpolator,
                        const ConvertedValue& value);
// A new stream (count 1) of the mixed segments; writing stops at the first segment that cannot be
// made.
PathData* BuildPathData(const MixValue& mixed, const PathSegmentKindsPart& kinds);

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_PATH_DATA_CONVERSIONS_H_
