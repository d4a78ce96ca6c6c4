/*
 * Moves and copies two-part values so that the interpolable part keeps a single owner while the
 * fixed part is shared by reference count. TypedKeyframeValue builds on the AnimValue functions
 * and adds a handler pointer, which it copies but does not own.
 */
#include "engine/animation/interpolation/anim_value.h"

#include <utility>

namespace engine {

AnimValue AnimValue::Construct(std::unique_ptr<InterpolableValue>& interpolable,
                               base::RefPtr<FixedPartValue>& fixed) {
  AnimValue value;
  value.interpolable = std::move(interpolable);
  value.fixed = std::move(fixed);
  return value;
}

void AnimValue::MoveAssign(AnimValue& target, AnimValue& source) {
  // Without this check, the resets below would destroy the parts of a value assigned to itself.
  if (&target == &source) return;
  target.interpolable = std::move(source.interpolable);
  target.fixed = std::move(source.fixed);
  source.interpolable.reset();
  source.fixed.Reset();
}

AnimValue AnimValue::Clone(const AnimValue& source) {
  AnimValue copy;
  if (source.interpolable != nullptr) copy.interpolable = source.interpolable->Clone();
  copy.fixed = source.fixed;
  return copy;
}

std::unique_ptr<TypedKeyframeValue> TypedKeyframeValue::Create(
    const InterpolationHandler* handler, std::unique_ptr<InterpolableValue>& interpolable,
    base::RefPtr<FixedPartValue>& fixed) {
  // The constructor is private, so std::make_unique cannot be used here.
  return std::unique_ptr<TypedKeyframeValue>(
      new TypedKeyframeValue(handler, AnimValue::Construct(interpolable, fixed)));
}

std::unique_ptr<TypedKeyframeValue> TypedKeyframeValue::Clone(const TypedKeyframeValue& value) {
  return std::unique_ptr<TypedKeyframeValue>(
      new TypedKeyframeValue(value.handler_, AnimValue::Clone(value.value_)));
}

}  // namespace engine
