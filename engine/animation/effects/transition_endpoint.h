// TransitionEndpoint: the keyframe of a transition's keyframe model, one end of the transition
// of a single property, holding the value already converted and its compositor snapshot.
//
//   auto endpoint = TransitionEndpoint::Create(key, std::move(value), snapshot);
//   endpoint->set_offset(1);
//   base::RefPtr<PropertyKeyframe> keyframe = endpoint->CreatePropertyKeyframe(key);
//
// Reference counted; main thread.

#ifndef ENGINE_ANIMATION_EFFECTS_TRANSITION_ENDPOINT_H_
#define ENGINE_ANIMATION_EFFECTS_TRANSITION_ENDPOINT_H_

#include <memory>
#include <utility>

#include "engine/animation/effects/keyframe.h"
#include "engine/animation/interpolation/transition_interpolation.h"

namespace engine {

class TransitionEndpoint final : public Keyframe {
 public:
  // A keyframe of `key` holding `value` (moved in) and `snapshot` (may be null).
  static base::RefPtr<TransitionEndpoint> Create(const AnimatedPropertyKey& key,
                                                 std::unique_ptr<TypedConvertedValue> value,
                                                 SnapshotRef snapshot);
  TransitionEndpoint(const AnimatedPropertyKey& key, std::unique_ptr<TypedConvertedValue> value,
                     SnapshotRef snapshot);
  ~TransitionEndpoint() override;

  const AnimatedPropertyKey& key() const { return key_; }
  const TypedConvertedValue* value() const { return value_.get(); }
  const ComputedValueSnapshot* snapshot() const { return snapshot_.get(); }
  // Replace the value (moved in; the previous one is destroyed) and the compositor snapshot, as
  // a transition that takes over from one running on the compositor starts from its value.
  void SetValue(std::unique_ptr<TypedConvertedValue> value) { value_ = std::move(value); }
  void SetAcceleratedValue(SnapshotRef snapshot) { snapshot_ = std::move(snapshot); }

  // The keyframe's single property.
  void Properties(AnimatedPropertyKeySet* out) const override;
  base::RefPtr<Keyframe> Clone() const override;
  // CreatePropertySpecificKeyframe (the key is the endpoint's own).
  base::RefPtr<PropertyKeyframe> CreatePropertyKeyframe(
      const AnimatedPropertyKey& key) const override;
  // A property keyframe with the same offset, easing and composite mode, a clone of the value
  // and the same snapshot.
  base::RefPtr<TransitionPropertyKeyframe> CreatePropertySpecificKeyframe() const;

 private:
  AnimatedPropertyKey key_;
  std::unique_ptr<TypedConvertedValue> value_;
  SnapshotRef snapshot_;
};

}  // namespace engine

#endif  // ENGINE_ANIMATION_EFFECTS_TRANSITION_ENDPOINT_H_
