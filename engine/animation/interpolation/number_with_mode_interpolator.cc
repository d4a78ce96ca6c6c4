/*
 * Interpolates a value made of an angle in degrees and a mode, as offset-rotate stores it. The
 * angle is the part that mixes; the mode travels as a fixed part and has to be equal on both
 * sides, so unequal modes yield no pair and replace the underlying value instead of adding to it.
 * Conversions from values, styles and parents all end in the same number-and-mode form, which
 * ApplyToStyle writes back. The neutral and inherited conversions also leave a guard that compares
 * the mode again later.
 */
#include "engine/animation/interpolation/number_with_mode_interpolator.h"

#include <utility>

#include "engine/animation/interpolation/underlying_slot.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/property_applier_groups.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"
#include "runtime_base/style/style_groups.h"

namespace engine {

namespace {

// A half turn, added by "reverse".
constexpr double kReverseDegrees = 180;

// Gives -1 for a missing part or one of another kind, so callers can compare modes without a null
// check. The tag is compared before the cast because the cast itself checks nothing.
int32_t ModeOf(const FixedPart* part) {
  return part != nullptr && part->KindTag() == ModeFixedPart::Tag()
             ? static_cast<const ModeFixedPart*>(part)->mode()
             : -1;
}

ConvertedValue NumberAndMode(double number, int32_t mode) {
  return {std::make_unique<MixNumber>(number), ModeFixedPart::Create(mode)};
}

ConvertedValue OfStyle(const ComputedStyle& style) {
  const runtime_base::TransformData& transform = *style.extra().transform;
  return NumberAndMode(transform.offset_rotate_angle,
                       static_cast<int32_t>(transform.offset_rotate_kind));
}

}  // namespace

// The address is the identity: a function's static object has one address for the whole run, and
// its value is not read.
const void* ModeFixedPart::Tag() {
  static const char kMarker = 0;
  return &kMarker;
}

// Accepts a single item or a list of one or two, in either order: at most one keyword and one
// angle. "reverse 30deg" gives 210 with the auto mode, "auto" gives 0 with the auto mode and
// "30deg" gives 30 with the fixed mode. The outputs are written only on success.
bool ConvertNumberWithMode(const StyleValue& value, double* number, int32_t* mode) {
  const StyleValueList* list =
      value.IsA(StyleValueClass::kList) ? &static_cast<const StyleValueList&>(value) : nullptr;
  uint32_t count = list != nullptr ? list->size() : 1;
  // An empty list is refused here; otherwise the loop would not run and the value would pass as a
  // fixed angle of 0.
  if (count == 0 || count > 2) return false;
  int32_t keyword = 0;
  const NumericStyleValue* angle = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    const StyleValue* item = list != nullptr ? list->item(i) : &value;
    if (item == nullptr) return false;
    if (item->IsA(StyleValueClass::kIdentifier)) {
      int32_t k = static_cast<const IdentifierStyleValue*>(item)->keyword();
      // `keyword` is 0 until one has been seen, so a second keyword, even the same one, is
      // refused.
      if ((k != kKeywordAuto && k != kKeywordReverse) || keyword != 0) return false;
      keyword = k;
      continue;
    }
    if (!item->IsA(StyleValueClass::kNumeric) || angle != nullptr) return false;
    angle = static_cast<const NumericStyleValue*>(item);
    // A numeric item must be an angle; a plain number or a length fails the whole value.
    if (UnitCategoryOf(angle->UnitType()) != kUnitCategoryAngle) return false;
  }
  double degrees = angle != nullptr ? angle->ComputeDegrees() : 0;
  // Reverse is not a mode of its own: it becomes the auto mode with a half turn added, so auto and
  // reverse can mix with each other, from 0 to 180.
  if (keyword == kKeywordReverse) degrees += kReverseDegrees;
  *number = degrees;
  *mode = static_cast<int32_t>(keyword == 0 ? runtime_base::kOffsetRotateFixed
                                            : runtime_base::kOffsetRotateAuto);
  return true;
}

ConvertedValue NumberWithModeInterpolator::ConvertNeutral(const ConvertedValue& underlying,
                                                          ConversionGuardList& guards) const {
  int32_t mode = ModeOf(underlying ? underlying.fixed.get() : nullptr);
  // Added before the early return, so that a failed conversion is also tied to what it saw: it
  // counts as stale once the underlying value gains a mode.
  guards.push_back(std::make_unique<UnderlyingModeGuard>(mode));
  if (mode < 0) return {};
  // Zero adds nothing to the underlying angle, and taking over its mode lets the two combine.
  return NumberAndMode(0, mode);
}

ConvertedValue NumberWithModeInterpolator::ConvertInitial(const StyleResolutionState&,
                                                          ConversionGuardList&) const {
  return NumberAndMode(0, 0);
}

ConvertedValue NumberWithModeInterpolator::ConvertInherit(const StyleResolutionState& state,
                                                          ConversionGuardList& guards) const {
  // Without a parent there is nothing to inherit; the test must precede OfStyle, which takes a
  // reference.
  if (state.parent_style() == nullptr) return {};
  ConvertedValue value = OfStyle(*state.parent_style());
  guards.push_back(std::make_unique<InheritedModeGuard>(ModeOf(value.fixed.get())));
  return value;
}

ConvertedValue NumberWithModeInterpolator::ConvertValue(const StyleValue& value,
                                                        const StyleResolutionState*,
                                                        ConversionGuardList&) const {
  double number = 0;
  int32_t mode = 0;
  if (!ConvertNumberWithMode(value, &number, &mode)) return {};
  return NumberAndMode(number, mode);
}

// Equal modes make one fixed part enough for both ends, so the start's is kept and the end's is
// dropped. An empty pair tells the caller that the two cannot be mixed smoothly.
ConvertedPair NumberWithModeInterpolator::MergeSingles(ConvertedValue start,
                                                       ConvertedValue end) const {
  if (ModeOf(start.fixed.get()) != ModeOf(end.fixed.get())) return {};
  return {std::move(start.mix), std::move(end.mix), std::move(start.fixed)};
}

ConvertedValue NumberWithModeInterpolator::ConvertStyleUnderlying(
    const ComputedStyle& style) const {
  return OfStyle(style);
}

void NumberWithModeInterpolator::Composite(UnderlyingSlot& slot, double underlying_fraction,
                                           const ConvertedValue& value, double) const {
  // Angles of different modes have no meaningful sum, so the new value takes the slot over whole.
  // With equal modes only the number is combined and the slot's fixed part stays as it is.
  if (ModeOf(UnderlyingSlot::Value(slot).fixed.get()) != ModeOf(value.fixed.get())) {
    UnderlyingSlot::Replace(slot, this, &value);
    return;
  }
  ConvertedValue& own = UnderlyingSlot::MutableValue(slot);
  own.mix->ScaleAndAdd(underlying_fraction, *value.mix);
}

void NumberWithModeInterpolator::ApplyToStyle(const MixValue& mix, const FixedPart* fixed,
                                              StyleResolutionState& state) const {
  int32_t mode = ModeOf(fixed);
  // Leaves the style alone when no mode is known, and keeps -1 from reaching the unsigned cast
  // below, where it would turn into a huge mode.
  if (mode < 0) return;
  // SetOffsetRotate compares first and copies the transform group only for a change.
  style_appliers::SetOffsetRotate(*state.style(), static_cast<uint32_t>(mode),
                                  static_cast<float>(mix.AsNumber().value()));
}

// -1 is compared like any other mode: a guard made when there was no mode holds for as long as
// there is still none.
bool UnderlyingModeGuard::IsStillValid(const InterpolationContext&,
                                       const ConvertedValue& underlying) const {
  return ModeOf(underlying ? underlying.fixed.get() : nullptr) == mode_;
}

bool InheritedModeGuard::IsStillValid(const InterpolationContext& context,
                                      const ConvertedValue&) const {
  const ComputedStyle* parent = context.state != nullptr ? context.state->parent_style() : nullptr;
  // A guard made from a parent cannot hold without one, so a missing state or parent forces a new
  // conversion.
  if (parent == nullptr) return false;
  return static_cast<int32_t>(parent->extra().transform->offset_rotate_kind) == mode_;
}

}  // namespace engine
