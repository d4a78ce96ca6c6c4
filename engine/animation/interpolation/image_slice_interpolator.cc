/*
 * Turns the edge image slice of a style or a parsed value into four mixable numbers plus fixed
 * flags, and writes the mixed result back into a style. The Convert methods build such values,
 * MergeSingles pairs two whose flags agree, Composite adds one onto the underlying value, and
 * ApplyToStyle clamps, zooms and stores. Offsets are divided by a style's zoom on reading and
 * multiplied by the target's zoom on writing, so the numbers in between are free of zoom. The
 * flags travel beside the numbers, because a bare number does not tell a length from a percentage.
 */
#include "engine/animation/interpolation/image_slice_interpolator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "engine/animation/interpolation/edge_image_data_access.h"
#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"

namespace engine {

using runtime_base::Length;
using runtime_base::LengthEdges;
using runtime_base::LengthType;

namespace {

// The box side of each list position: top, right, bottom, left.
constexpr int kListSides[4] = {runtime_base::kTopSide, runtime_base::kRightSide,
                               runtime_base::kBottomSide, runtime_base::kLeftSide};

bool IsMaskSlice(int32_t property) { return property == kPropertyWebkitMaskBoxImageSlice; }

// The quad of numeric items a slice value holds; null for any other value.
const QuadStyleValue* SliceQuadOf(const StyleValue& value) {
  if (!value.IsA(StyleValueClass::kImageSlice)) return nullptr;
  const StyleValue* slices = To<ImageSliceValue>(value).slices();
  if (slices == nullptr || !slices->IsA(StyleValueClass::kQuad)) return nullptr;
  const auto& quad = To<QuadStyleValue>(*slices);
  // All four sides are checked here, so callers may cast any side of the returned quad to
  // NumericStyleValue without testing it again.
  for (int i = 0; i < 4; ++i) {
    const StyleValue* side = quad.side(i);
    if (side == nullptr || !side->IsA(StyleValueClass::kNumeric)) return nullptr;
  }
  return &quad;
}

bool IsPercentItem(const StyleValue& item) {
  // The item must already be known to be numeric. Any unit other than the percentage makes the
  // side count as a number.
  return To<NumericStyleValue>(item).UnitType() == kUnitPercentage;
}

// A non-negative number as a float, saturated at the largest float.
float SaturatedFloat(double n) {
  // Converting a double beyond the float range is undefined in C++, so the bound is applied before
  // the cast. Only the upper end is bounded, which is why the input must not be negative.
  return static_cast<float>(std::min(n, static_cast<double>(std::numeric_limits<float>::max())));
}

// The flags returned on failure are all zero, which equals those of a real slice of four
// percentages without fill. Callers must therefore test `found` before they use or compare the
// result.
SliceFlags FlagsOf(const ConvertedValue& value, bool* found) {
  const SliceFlagsPart* part = SliceFlagsPart::From(value.fixed.get());
  *found = value && part != nullptr;
  return *found ? part->flags() : SliceFlags();
}

}  // namespace

const void* SliceFlagsPart::Tag() {
  static const char kMarker = 0;
  // The address identifies the kind and the stored character is never read. From() compares this
  // address before its static_cast, so the cast is reached only for parts that carry this tag.
  return &kMarker;
}

const SliceFlagsPart* SliceFlagsPart::From(const FixedPart* part) {
  if (part == nullptr || part->KindTag() != Tag()) return nullptr;
  return static_cast<const SliceFlagsPart*>(part);
}

ImageSlice GetImageSlice(int32_t property, const runtime_base::ComputedStyle& style) {
  const runtime_base::EdgeImageData& record = ReadEdgeImageData(style, IsMaskSlice(property));
  // The box is held by value in the result, so a later write to the style does not change a slice
  // already read.
  return {record.slices, (record.flags & 1u) != 0};
}

void SetImageSlice(int32_t property, runtime_base::ComputedStyle* style, const LengthEdges& box,
                   bool fill) {
  const uint32_t fill_bit = fill ? 1u : 0u;
  if (property == kPropertyBorderImageSlice) {
    const runtime_base::EdgeImageData& current = ReadEdgeImageData(*style, false);
    if (!LengthEdges::Equals(current.slices, box)) {
      LengthEdges::Assign(&WritableEdgeImageData(style, false)->slices, box);
    }
    // The record is read again instead of through `current`, since taking the writable record
    // above may have given the style a different one.
    if ((ReadEdgeImageData(*style, false).flags & 1u) != fill_bit) {
      runtime_base::EdgeImageData* record = WritableEdgeImageData(style, false);
      // Only the lowest bit is replaced. With flags of binary 101 and no fill, the result is 100,
      // so the other bits survive.
      record->flags = (record->flags & ~1u) | fill_bit;
    }
    return;
  }
  if (property != kPropertyWebkitMaskBoxImageSlice) return;
  runtime_base::EdgeImageData* record = WritableEdgeImageData(style, true);
  LengthEdges::Assign(&record->slices, box);
  record->flags = (record->flags & ~1u) | fill_bit;
}

ConvertedValue ConvertSlice(const LengthEdges& box, bool fill, float zoom) {
  auto list = std::make_unique<MixList>(4);
  for (int i = 0; i < 4; ++i) {
    const Length& side = box[kListSides[i]];
    double value = side.Value();
    // Only fixed lengths carry the zoom. At zoom 2 a fixed 40 becomes 20, while 20% stays 20. The
    // division means `zoom` must not be zero.
    if (side.type() == LengthType::kFixed) value /= zoom;
    list->Set(i, std::make_unique<MixNumber>(value));
  }
  return {std::move(list), base::MakeRefCounted<SliceFlagsPart>(SliceFlagsOfSlice(box, fill))};
}

SliceFlags SliceFlagsOfSlice(const LengthEdges& box, bool fill) {
  SliceFlags flags;
  for (int i = 0; i < 4; ++i) flags.number[i] = box[kListSides[i]].IsFixed() ? 1 : 0;
  flags.fill = fill ? 1 : 0;
  return flags;
}

SliceFlags SliceFlagsOfValue(const StyleValue& slice) {
  SliceFlags flags;
  const QuadStyleValue* quad = SliceQuadOf(slice);
  if (quad == nullptr) return flags;
  // Reached only for a well-formed slice; other values leave every flag at zero. ConvertValue runs
  // the same quad check first, so it does not mistake that default for real flags.
  for (int i = 0; i < 4; ++i) flags.number[i] = IsPercentItem(*quad->side(i)) ? 0 : 1;
  flags.fill = To<ImageSliceValue>(slice).fill() ? 1 : 0;
  return flags;
}

// --- Guards ---

bool UnderlyingSliceGuard::IsStillValid(const InterpolationContext&,
                                        const ConvertedValue& underlying) const {
  bool found = false;
  // The underlying offsets are not compared: a neutral value is four zeros whatever they are, and
  // depends only on the kinds and the fill flag.
  const SliceFlags flags = FlagsOf(underlying, &found);
  return found && flags == flags_;
}

bool InheritedSliceGuard::IsStillValid(const InterpolationContext& context,
                                       const ConvertedValue&) const {
  // Without a parent style there is nothing to compare with, so the cached conversion is given up.
  if (context.state == nullptr || context.state->parent_style() == nullptr) return false;
  const ImageSlice slice = GetImageSlice(property_, *context.state->parent_style());
  return SliceFlagsOfSlice(slice.box, slice.fill) == flags_;
}

// --- ImageSliceInterpolator ---

ConvertedValue ImageSliceInterpolator::ConvertNeutral(const ConvertedValue& underlying,
                                                      ConversionGuardList& guards) const {
  bool found = false;
  const SliceFlags flags = FlagsOf(underlying, &found);
  // With no slice underneath, the kinds of the zeros are unknown, so the result is empty and no
  // guard is added.
  if (!found) return {};
  guards.push_back(std::make_unique<UnderlyingSliceGuard>(flags));
  // Zero offsets of the underlying value's kinds.
  Length zeros[4];
  for (int i = 0; i < 4; ++i) {
    zeros[i] = flags.number[i] != 0 ? Length::Fixed(0) : Length::Percent(0);
  }
  // Zeros are the same at any zoom, so 1 serves here. The fill flag is copied too, as a differing
  // flag would keep the neutral value from merging or adding.
  return ConvertSlice(LengthEdges::Create(zeros[0], zeros[1], zeros[2], zeros[3]), flags.fill != 0,
                      1);
}

ConvertedValue ImageSliceInterpolator::ConvertInitial(const StyleResolutionState&,
                                                      ConversionGuardList&) const {
  const ImageSlice slice =
      GetImageSlice(PropertyIdOfKey(), runtime_base::ComputedStyle::InitialStyle());
  return ConvertSlice(slice.box, slice.fill, 1);
}

ConvertedValue ImageSliceInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                      ConversionGuardList& guards) const {
  const runtime_base::ComputedStyle* parent = state.parent_style();
  if (parent == nullptr) return {};
  const ImageSlice slice = GetImageSlice(PropertyIdOfKey(), *parent);
  guards.push_back(std::make_unique<InheritedSliceGuard>(PropertyIdOfKey(),
                                                         SliceFlagsOfSlice(slice.box, slice.fill)));
  // The parent's lengths carry the parent's zoom, so that one is divided out. A stored 20 under a
  // parent zoom of 2 becomes 10, and an element with zoom 3 then gets 30.
  return ConvertSlice(slice.box, slice.fill, parent->EffectiveZoom());
}

ConvertedValue ImageSliceInterpolator::ConvertValue(const StyleValue& value,
                                                    const StyleResolutionState*,
                                                    ConversionGuardList&) const {
  const QuadStyleValue* quad = SliceQuadOf(value);
  if (quad == nullptr) return {};
  auto list = std::make_unique<MixList>(4);
  for (int i = 0; i < 4; ++i) {
    // A calculation is evaluated here; a non-negative one that comes out below 0 gives 0.
    list->Set(i, std::make_unique<MixNumber>(To<NumericStyleValue>(*quad->side(i)).DoubleValue()));
  }
  return {std::move(list), base::MakeRefCounted<SliceFlagsPart>(SliceFlagsOfValue(value))};
}

ConvertedPair ImageSliceInterpolator::MergeSingles(ConvertedValue start, ConvertedValue end) const {
  bool start_found = false;
  bool end_found = false;
  const SliceFlags from = FlagsOf(start, &start_found);
  const SliceFlags to = FlagsOf(end, &end_found);
  // An empty pair reports that the two cannot be mixed, for instance `10` against `10%`. Once the
  // flags are known to be equal, the start's fixed part can stand for both ends.
  if (!start_found || !end_found || !(from == to)) return {};
  return {std::move(start.mix), std::move(end.mix), std::move(start.fixed)};
}

ConvertedValue ImageSliceInterpolator::ConvertStyleUnderlying(const ComputedStyle& style) const {
  const ImageSlice slice = GetImageSlice(PropertyIdOfKey(), style);
  return ConvertSlice(slice.box, slice.fill, style.EffectiveZoom());
}

void ImageSliceInterpolator::Composite(UnderlyingSlot& slot, double underlying_fraction,
                                       const ConvertedValue& value, double) const {
  bool underlying_found = false;
  bool value_found = false;
  const SliceFlags under = FlagsOf(UnderlyingSlot::Value(slot), &underlying_found);
  const SliceFlags flags = FlagsOf(value, &value_found);
  if (!underlying_found || !value_found || !(under == flags)) {
    // The slot then refers to `value` itself, so `value` must outlive the slot's use of it.
    UnderlyingSlot::Replace(slot, this, &value);
    return;
  }
  // Each underlying offset is scaled and the new one added: 20 under 1 at an underlying fraction
  // of 1 gives 21.
  UnderlyingSlot::MutableValue(slot).mix->ScaleAndAdd(underlying_fraction, *value.mix);
}

void ImageSliceInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                                          StyleResolutionState& state) const {
  const SliceFlagsPart* part = SliceFlagsPart::From(fixed);
  // A fixed part of another kind, a list of the wrong length or a state without a style leaves the
  // style untouched.
  if (part == nullptr || !mix.IsList() || mix.AsList().size() != 4 || state.style() == nullptr) {
    return;
  }
  const float zoom = state.style()->EffectiveZoom();
  LengthEdges box;
  for (int i = 0; i < 4; ++i) {
    const MixValue& entry = mix.AsList().Get(i);
    double n = entry.IsNumber() ? entry.AsNumber().value() : 0;
    // Offsets never go below 0 (NaN included) and stop at the largest offset.
    if (!(n > 0)) n = 0;
    // The limit applies before zooming, so a fixed offset of 1e7 at zoom 2 is stored as 2e7.
    if (n >= kSliceOffsetThreshold) n = kLargestSliceOffset;
    // Reverses the division in ConvertSlice: 20 at zoom 2 is stored as a fixed 40, and a
    // percentage of 20 stays 20%.
    box[kListSides[i]] = part->flags().number[i] != 0 ? Length::Fixed(SaturatedFloat(n * zoom))
                                                      : Length::Percent(SaturatedFloat(n));
  }
  SetImageSlice(PropertyIdOfKey(), state.style(), box, part->flags().fill != 0);
}

}  // namespace engine
