// StyleValueFixedPart: the fixed part of a value that does not interpolate at all, the style
// value itself (kept alive by a root handle), beside an empty MixList. Such values only switch
// from one to the other at one half, and applying one applies its style value to the property.
//
//   ConvertedValue value = StyleValueFixedPart::Convert(style_value);
//   static_cast<const StyleValueFixedPart&>(*value.fixed).Apply(kPropertyFloat, state);
//
// Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_STYLE_VALUE_FIXED_PART_H_
#define ENGINE_ANIMATION_INTERPOLATION_STYLE_VALUE_FIXED_PART_H_

#include <stdint.h>

#include "engine/animation/interpolation/converted_value.h"
#include "engine/css/values/style_value.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

class StyleResolutionState;

class StyleValueFixedPart final : public FixedPart {
 public:
  // The kind tag every StyleValueFixedPart answers (the address of a static marker).
  static const void* Tag();

  // (an empty MixList, the fixed part of `value`).
  static ConvertedValue Convert(const StyleValue* value);
  // The same for the pool's shared inherit and initial values.
  static ConvertedValue ConvertInherit();
  static ConvertedValue ConvertInitial();

  explicit StyleValueFixedPart(const StyleValue* value);
  const StyleValue* value() const { return value_.Get(); }
  const void* KindTag() const override { return Tag(); }

  // Applies the style value to `property` of the style `state` builds (nothing without a value).
  void Apply(int32_t property, StyleResolutionState& state) const;

 private:
  GcRootHandle<StyleValue> value_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_STYLE_VALUE_FIXED_PART_H_
