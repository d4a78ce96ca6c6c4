// UnderlyingSlot: the accumulator of one property's interpolation stack while it is composed.
// It records the interpolator whose value is in use and points at that value: either a value
// cached by an interpolation (borrowed, never changed) or the slot's own copy, made the first
// time a composite writes (MutableValue), so composing never changes a cached conversion.
//
//   UnderlyingSlot slot;
//   slot.Replace(interpolator, &cached_value);     // borrowed
//   UnderlyingSlot::MutableValue(slot).mix->Scale(0.5);   // copied once, then written
//
// Lives on the stack of the routine that applies one property; main thread only. Also here:
// the conversion of position components into the length mix form.

#ifndef ENGINE_ANIMATION_INTERPOLATION_UNDERLYING_SLOT_H_
#define ENGINE_ANIMATION_INTERPOLATION_UNDERLYING_SLOT_H_

#include "engine/animation/interpolation/converted_value.h"

namespace engine {

class PropertyInterpolator;
class StyleValue;

class UnderlyingSlot {
 public:
  UnderlyingSlot() = default;
  UnderlyingSlot(const UnderlyingSlot&) = delete;
  UnderlyingSlot& operator=(const UnderlyingSlot&) = delete;

  // The value in use when the slot has an interpolator, else the process-wide empty value.
  static const ConvertedValue& Value(const UnderlyingSlot& slot);
  // Records `interpolator`, drops the slot's own copy and points at `value` (not copied).
  static void Replace(UnderlyingSlot& slot, const PropertyInterpolator* interpolator,
                      const ConvertedValue* value);
  // Takes `value` as the slot's own.
  static void ReplaceOwned(UnderlyingSlot& slot, const PropertyInterpolator* interpolator,
                           ConvertedValue value);
  // The slot's own value for writing: the value in use is copied (mix cloned, fixed part
  // shared) the first time.
  static ConvertedValue& MutableValue(UnderlyingSlot& slot);
  // The process-wide empty value (both parts null), made once and never freed.
  static const ConvertedValue& EmptyValue();

  const PropertyInterpolator* interpolator() const { return interpolator_; }
  bool HasValue() const { return interpolator_ != nullptr && in_use_ != nullptr && in_use_->mix; }
  bool OwnsValue() const { return owned_.mix != nullptr; }
  // Drops the slot's own copy; the slot becomes empty.
  void Clear();

 private:
  const PropertyInterpolator* interpolator_ = nullptr;
  ConvertedValue owned_;
  const ConvertedValue* in_use_ = nullptr;
};

// Position keywords.
inline constexpr int32_t kKeywordPositionLeft = 165;
inline constexpr int32_t kKeywordPositionRight = 166;
inline constexpr int32_t kKeywordPositionTop = 169;
inline constexpr int32_t kKeywordPositionBottom = 170;
inline constexpr int32_t kKeywordPositionCenter = 171;

// One component of a position (a length, an edge keyword, or an edge keyword with an offset) in
// the length mix form; an end-edge offset becomes 100% minus the offset. Empty for other values.
ConvertedValue ConvertPositionComponent(const StyleValue& value);
// A list of positions (class 39) one component per item (one failure fails the whole); any
// other value a list of one component.
ConvertedValue ConvertPositionList(const StyleValue& value);

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_UNDERLYING_SLOT_H_
