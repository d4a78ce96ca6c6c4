/*
 * Combines the interpolations of several effects on one element into a stack per property key, and
 * removes those that a later effect hides. Samples are ordered by sequence number with
 * SortSamples, after which DropCoveredSamples can walk them from the top down.
 * CollectActiveInterpolations builds the map of stacks, and CollectFromInertEffects feeds detached
 * effects through it.
 */
#include "engine/animation/effects/element_effect_stack.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "engine/animation/effects/detached_effect.h"
#include "engine/css/properties/style_ids.h"

namespace engine {

// Edits the sample itself, so every holder of the sample sees the shorter list.
void EffectSample::RemoveInterpolationsFor(const AnimatedPropertyKeySet& keys) {
  if (keys.size() == 0) return;
  std::erase_if(interpolations_, [&](const base::RefPtr<Interpolation>& interpolation) {
    return keys.Contains(interpolation->key());
  });
}

namespace ElementEffectStack {
namespace {

// Atomic so that any thread may read it. Relaxed order is enough because no other data is
// published through the flag.
std::atomic<bool> stacking_enabled{true};

}  // namespace

bool StackingEnabled() { return stacking_enabled.load(std::memory_order_relaxed); }
void SetStackingEnabled(bool enabled) { stacking_enabled.store(enabled, std::memory_order_relaxed); }

// Input order matters: an interpolation goes on top of what the map already holds for its key. A
// replacing A followed by a dependent B for the same key gives the stack [A, B].
void CollectActiveInterpolations(const InterpolationVector& interpolations,
                                 const PropertyFilter* filter, InterpolationStackMap* map) {
  for (const base::RefPtr<Interpolation>& interpolation : interpolations) {
    const AnimatedPropertyKey& key = interpolation->key();
    // Both a null filter and an empty function mean that every key is accepted; calling an empty
    // function would fail.
    if (filter != nullptr && *filter && !(*filter)(key)) continue;
    // A new key starts with one null slot, which is filled in this same pass, because a new entry
    // always takes the branch that writes slot 0.
    auto [bucket, is_new] = map->Add(key, InterpolationVector(1));
    InterpolationVector& stack = bucket->value;
    // Turning stacking off affects only style and custom property keys; keys of other kinds go on
    // stacking.
    bool stacks = StackingEnabled() || (key.kind != AnimatedPropertyKey::kStyleProperty &&
                                        key.kind != AnimatedPropertyKey::kCustomProperty);
    if (!is_new && stacks && interpolation->IsKeyframePair() &&
        interpolation->DependsOnUnderlying()) {
      stack.push_back(interpolation);
    } else {
      // The first slot takes a replacing interpolation; what was stacked above it stays.
      stack[0] = interpolation;
    }
  }
}

void CollectFromInertEffects(const std::vector<DetachedEffect*>& effects,
                             const PropertyFilter* filter, InterpolationStackMap* map) {
  // Effects are sampled in the order given, so later ones land on top of earlier ones.
  for (const DetachedEffect* effect : effects) {
    InterpolationVector sampled;
    effect->Sample(&sampled);
    if (!sampled.empty()) CollectActiveInterpolations(sampled, filter, map);
  }
}

bool AffectsCustomProperties(const EffectSampleVector& samples) {
  for (const base::RefPtr<EffectSample>& sample : samples) {
    for (const base::RefPtr<Interpolation>& interpolation : sample->interpolations()) {
      const AnimatedPropertyKey& key = interpolation->key();
      // Custom properties can appear under their own key kind or as the variable property of a
      // style key, so both are tested.
      if (key.kind == AnimatedPropertyKey::kCustomProperty) return true;
      if (key.kind == AnimatedPropertyKey::kStyleProperty && key.property_id() == kPropertyVariable) {
        return true;
      }
    }
  }
  return false;
}

// Puts the lowest sequence number first, the order DropCoveredSamples needs. Equal numbers would
// come out in no fixed order.
void SortSamples(EffectSampleVector& samples) {
  std::sort(samples.begin(), samples.end(), [](const auto& a, const auto& b) {
    return a->sequence_number() < b->sequence_number();
  });
}

void DropCoveredSamples(EffectSampleVector& samples) {
  AnimatedPropertyKeySet replaced;
  // Goes from the last sample to the first, so `replaced` holds just the keys set by samples above
  // the current one. If the top sample replaces opacity, opacity is removed from the unprotected
  // samples below it.
  for (size_t i = samples.size(); i-- > 0;) {
    EffectSample& sample = *samples[i];
    // A protected sample keeps its interpolations and also adds no keys, so it hides nothing
    // beneath it.
    if (sample.owner() != nullptr && sample.owner()->ProtectsSample()) continue;
    sample.RemoveInterpolationsFor(replaced);
    for (const base::RefPtr<Interpolation>& interpolation : sample.interpolations()) {
      // An interpolation that depends on the underlying value still needs the ones below it, so
      // its key must not be marked as replaced.
      if (!interpolation->DependsOnUnderlying()) replaced.Add(interpolation->key());
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (!samples[i]->interpolations().empty()) {
      samples[kept++] = std::move(samples[i]);
      continue;
    }
    // The owner is told while the sample is still referenced here; resetting first would leave no
    // pointer to pass.
    if (samples[i]->owner() != nullptr) samples[i]->owner()->ForgetSample(samples[i].get());
    samples[i].Reset();
  }
  // Survivors were moved to the front in their old order, so this cuts off only the emptied slots.
  samples.resize(kept);
}

}  // namespace ElementEffectStack
}  // namespace engine
