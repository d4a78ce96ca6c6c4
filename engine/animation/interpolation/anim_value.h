// AnimValue: the two-part value the interpolation code converts property values to and from
// (an owned interpolable part and a shared fixed part, either may be null); TypedKeyframeValue:
// such a value together with the interpolation handler that made it, owned by one keyframe; and
// PropertyValueSnapshot, the base of the captured property values compared between samples.
//
//   std::unique_ptr<InterpolableValue> number = ...;
//   base::RefPtr<FixedPartValue> unit = ...;
//   AnimValue value = AnimValue::Construct(number, unit);   // both sources are left empty
//   AnimValue copy = AnimValue::Clone(value);               // a cloned part, the fixed part shared
//   AnimValue::MoveAssign(copy, value);                     // copy takes value's parts
//
// Single owners: moving a value leaves its source empty. Main thread only.

#ifndef ENGINE_ANIMATION_INTERPOLATION_ANIM_VALUE_H_
#define ENGINE_ANIMATION_INTERPOLATION_ANIM_VALUE_H_

#include <stdint.h>

#include <memory>

#include "base/memory/ref_counted_object.h"

namespace engine {

class InterpolationHandler;

// The part of a converted value that interpolates (numbers, lists of numbers, ...).
class InterpolableValue {
 public:
  virtual ~InterpolableValue() = default;
  virtual std::unique_ptr<InterpolableValue> Clone() const = 0;
};

// The part that does not interpolate and must match for two values to interpolate (units,
// keywords, list shapes). Shared between clones.
class FixedPartValue : public base::RefCountedObject {};

struct AnimValue {
  std::unique_ptr<InterpolableValue> interpolable;
  base::RefPtr<FixedPartValue> fixed;

  // Takes both parts from their owners; the sources are left empty.
  static AnimValue Construct(std::unique_ptr<InterpolableValue>& interpolable,
                             base::RefPtr<FixedPartValue>& fixed);
  // The target takes both parts of the source (its own previous parts are destroyed and
  // released); the source is left empty. Assigning a value to itself keeps it.
  static void MoveAssign(AnimValue& target, AnimValue& source);
  // A new pair: the interpolable part cloned (null stays null), the fixed part shared.
  static AnimValue Clone(const AnimValue& source);
};

class TypedKeyframeValue {
 public:
  // A new record taking both parts from their owners.
  static std::unique_ptr<TypedKeyframeValue> Create(
      const InterpolationHandler* handler, std::unique_ptr<InterpolableValue>& interpolable,
      base::RefPtr<FixedPartValue>& fixed);
  // The same handler and a clone of the pair.
  static std::unique_ptr<TypedKeyframeValue> Clone(const TypedKeyframeValue& value);

  const InterpolationHandler* handler() const { return handler_; }
  const AnimValue& value() const { return value_; }

 private:
  TypedKeyframeValue(const InterpolationHandler* handler, AnimValue value)
      : handler_(handler), value_(std::move(value)) {}

  const InterpolationHandler* handler_;
  AnimValue value_;
};

// A property's value captured when a sample was taken, to tell whether it changed since.
class PropertyValueSnapshot {
 public:
  virtual ~PropertyValueSnapshot() = default;
  // What kind of value the snapshot holds; snapshots of different kinds are never equal.
  virtual uint32_t ValueType() const = 0;
  // Called only with a snapshot of the same value type.
  virtual bool IsEqualTo(const PropertyValueSnapshot& other) const = 0;

  static bool Equals(const PropertyValueSnapshot& a, const PropertyValueSnapshot& b) {
    return a.ValueType() == b.ValueType() && a.IsEqualTo(b);
  }
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_INTERPOLATION_ANIM_VALUE_H_
