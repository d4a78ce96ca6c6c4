// ConvertedValue: a property value turned into what interpolation works on, an owned MixValue and
// a shared FixedPart (a null MixValue means nothing was converted; the part is then ignored).
// ConvertedPair: two converted keyframes that mix with each other, start and end MixValues over
// one FixedPart valid for both (a null start: the two do not mix pairwise). TypedConvertedValue:
// a converted value together with the PropertyInterpolator that produced it, as caches and the
// underlying accumulator hold it.
//
//   ConvertedValue value{std::make_unique<MixNumber>(3), nullptr};
//   if (value) ...                           // converted
//   ConvertedValue copy = value.Clone();     // MixValue cloned, FixedPart shared
//
// Values and pairs are moved, never shared. Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_CONVERTED_VALUE_H_
#define ENGINE_ANIMATION_INTERPOLATION_CONVERTED_VALUE_H_

#include <memory>
#include <utility>

#include "engine/animation/interpolation/mix_value.h"

namespace engine {

class PropertyInterpolator;

struct ConvertedValue {
  std::unique_ptr<MixValue> mix;
  base::RefPtr<FixedPart> fixed;

  explicit operator bool() const { return mix != nullptr; }
  ConvertedValue Clone() const {
    return {mix != nullptr ? mix->Clone() : nullptr, fixed};
  }
};

struct ConvertedPair {
  std::unique_ptr<MixValue> start;
  std::unique_ptr<MixValue> end;
  base::RefPtr<FixedPart> fixed;

  explicit operator bool() const { return start != nullptr; }
};

class TypedConvertedValue {
 public:
  static std::unique_ptr<TypedConvertedValue> Create(const PropertyInterpolator* interpolator,
                                                     ConvertedValue value) {
    return std::make_unique<TypedConvertedValue>(interpolator, std::move(value));
  }
  TypedConvertedValue(const PropertyInterpolator* interpolator, ConvertedValue value)
      : interpolator_(interpolator), value_(std::move(value)) {}

  // The same interpolator and a clone of the value.
  std::unique_ptr<TypedConvertedValue> Clone() const { return Create(interpolator_, value_.Clone()); }

  const PropertyInterpolator* interpolator() const { return interpolator_; }
  const ConvertedValue& value() const { return value_; }
  ConvertedValue& value() { return value_; }

 private:
  const PropertyInterpolator* interpolator_;
  ConvertedValue value_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_CONVERTED_VALUE_H_
