// Property keyframes: the value of one property at one offset, as a keyframe model groups and
// pairs them and as interpolations convert them. StylePropertyKeyframe holds a style value (a
// root keeps it alive), AttributePropertyKeyframe an attribute text. A neutral property keyframe
// has no value: it stands for the underlying value and composites with add. Keyframes that state
// several properties (keyframe.h) split into these.
//
//   auto keyframe =
//       StylePropertyKeyframe::Create(0.5, TimingFunctionRef(), value, kCompositeReplace);
//   keyframe->IsNeutral();   // false
//
// Reference counted; main thread.

#ifndef ENGINE_ANIMATION_INTERPOLATION_PROPERTY_KEYFRAME_H_
#define ENGINE_ANIMATION_INTERPOLATION_PROPERTY_KEYFRAME_H_

#include <stdint.h>

#include "base/memory/ref_counted_object.h"
#include "engine/animation/interpolation/mix_value.h"
#include "engine/animation/timing/timing_function.h"
#include "engine/dom/hooks/computed_style_forward.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Element;
class StyleValue;

enum KeyframeComposite : int32_t { kCompositeReplace = 0, kCompositeAdd = 1 };

class PropertyKeyframe : public base::RefCountedObject {
 public:
  double offset() const { return offset_; }
  TimingFunction* easing() const { return easing_.get(); }
  int32_t composite() const { return composite_; }

  // The value is absent: the keyframe stands for the underlying value.
  virtual bool IsNeutral() const = 0;
  // The neutral keyframe of this class at `offset` (composite add).
  virtual base::RefPtr<PropertyKeyframe> MakeNeutral(double offset,
                                                     TimingFunctionRef easing) const = 0;
  virtual base::RefPtr<PropertyKeyframe> CloneWithOffset(double offset) const = 0;
  // The computed value the compositor runs for this keyframe, with one more reference; null while
  // none was taken (the keyframe then keeps its animation on the main thread).
  virtual base::RefPtr<ComputedValueSnapshot> CompositorSnapshot() const { return {}; }
  // Takes the compositor's snapshot of the keyframe's value for `property` in the context of
  // `element` and the styles; true when it took one (keyframes that take none answer false).
  virtual bool TakeSnapshot(int32_t property, Element& element, const ComputedStyle& style,
                            const ComputedStyle* parent_style) {
    (void)property, (void)element, (void)style, (void)parent_style;
    return false;
  }

 protected:
  PropertyKeyframe(double offset, TimingFunctionRef easing, int32_t composite)
      : offset_(offset), easing_(std::move(easing)), composite_(composite) {}

 private:
  double offset_;
  TimingFunctionRef easing_;
  int32_t composite_;
};

class StylePropertyKeyframe final : public PropertyKeyframe {
 public:
  static base::RefPtr<StylePropertyKeyframe> Create(double offset, TimingFunctionRef easing,
                                                    const StyleValue* value, int32_t composite);
  StylePropertyKeyframe(double offset, TimingFunctionRef easing, const StyleValue* value,
                        int32_t composite);

  const StyleValue* value() const { return value_.Get(); }
  bool IsNeutral() const override { return value_.Get() == nullptr; }
  base::RefPtr<PropertyKeyframe> MakeNeutral(double offset,
                                             TimingFunctionRef easing) const override;
  // The same easing, value, composite mode and snapshot at `offset`.
  base::RefPtr<PropertyKeyframe> CloneWithOffset(double offset) const override;
  base::RefPtr<ComputedValueSnapshot> CompositorSnapshot() const override { return snapshot_; }
  // The computed value of `property` once the keyframe's value (a neutral keyframe: none, so the
  // underlying value) is applied to a copy of `style` under `parent_style`; replaces the stored
  // snapshot and answers true.
  bool TakeSnapshot(int32_t property, Element& element, const ComputedStyle& style,
                    const ComputedStyle* parent_style) override;

 private:
  GcRootHandle<StyleValue> value_;
  base::RefPtr<ComputedValueSnapshot> snapshot_;
};

class AttributePropertyKeyframe final : public PropertyKeyframe {
 public:
  AttributePropertyKeyframe(double offset, TimingFunctionRef easing, const RefString& value,
                            int32_t composite);

  const RefString& value() const { return value_; }
  bool IsNeutral() const override { return value_.IsNull(); }
  base::RefPtr<PropertyKeyframe> MakeNeutral(double offset,
                                             TimingFunctionRef easing) const override;
  base::RefPtr<PropertyKeyframe> CloneWithOffset(double offset) const override;

 private:
  RefString value_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_PROPERTY_KEYFRAME_H_
