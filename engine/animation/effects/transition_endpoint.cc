/*
 * Holds one end of a single property's transition and hands out copies of it, either as another
 * endpoint or as the property keyframe that a model groups. Both copies get their own clone of the
 * converted value, or null if there is none, and share the reference-counted snapshot.
 */
#include "engine/animation/effects/transition_endpoint.h"

#include <utility>

namespace engine {

base::RefPtr<TransitionEndpoint> TransitionEndpoint::Create(
    const AnimatedPropertyKey& key, std::unique_ptr<TypedConvertedValue> value,
    SnapshotRef snapshot) {
  return base::MakeRefCounted<TransitionEndpoint>(key, std::move(value), std::move(snapshot));
}

TransitionEndpoint::TransitionEndpoint(const AnimatedPropertyKey& key,
                                       std::unique_ptr<TypedConvertedValue> value,
                                       SnapshotRef snapshot)
    : key_(key), value_(std::move(value)), snapshot_(std::move(snapshot)) {
  // Balanced by the Release in the destructor, so the copied key stays held for as long as the
  // endpoint lives.
  AnimatedPropertyKeyTraits::Acquire(key_);
}

TransitionEndpoint::~TransitionEndpoint() { AnimatedPropertyKeyTraits::Release(key_); }

void TransitionEndpoint::Properties(AnimatedPropertyKeySet* out) const { out->Add(key_); }

base::RefPtr<Keyframe> TransitionEndpoint::Clone() const {
  auto copy = Create(key_, value_ != nullptr ? value_->Clone() : nullptr, snapshot_);
  // Create takes only the key, value and snapshot; the fields kept by Keyframe start at their
  // defaults and must be copied one by one.
  copy->set_offset(offset());
  copy->set_composite(composite());
  copy->SetEasing(easing_ref());
  return copy;
}

base::RefPtr<PropertyKeyframe> TransitionEndpoint::CreatePropertyKeyframe(
    const AnimatedPropertyKey& key) const {
  KILN_CHECK(key == key_, "a transition endpoint states its own property only");
  return CreatePropertySpecificKeyframe();
}

base::RefPtr<TransitionPropertyKeyframe> TransitionEndpoint::CreatePropertySpecificKeyframe()
    const {
  return TransitionPropertyKeyframe::Create(offset(), easing_ref(), composite(),
                                            value_ != nullptr ? value_->Clone() : nullptr,
                                            snapshot_);
}

}  // namespace engine
