// AnimationUpdate: everything one style resolution of an element decides about its style-driven
// animations and transitions, kept until the new style is stored: animations to start, change,
// pause or resume and cancel, transitions to start, cancel or forget, animations whose keyframe
// snapshots must be restarted on the compositor, and the interpolations the new style must show
// already. Style resolution fills a fresh update (ComputeStyleAnimationChanges, the transition
// update, the keyframe refreshes); a non-empty one is copied into the element's animation record
// (ElementAnimationData::pending_update), and CommitAnimationChanges carries it out after the
// element's style is stored, then clears it.
//
//   AnimationUpdate update;
//   update.AddAnimationToStart(name, 0, effect, timing, rule);
//   if (!update.IsEmpty()) data->pending_update().CopyFrom(update);
//   CommitAnimationChanges(*data, *element);   // creates the animation, clears the update
//
// The records here hold counted references (names, timing functions, value snapshots,
// interpolations) and plain pointers to collected objects (animations, effects, rules): an update
// inside a resolution state lives on the stack during a resolution, when no collection runs; the
// element's record traces its copy (ElementAnimationData::TraceStyleAnimations). Main thread.

#ifndef ENGINE_ANIMATION_ANIMATION_UPDATE_H_
#define ENGINE_ANIMATION_ANIMATION_UPDATE_H_

#include <stdint.h>

#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/animation/interpolation/animated_property_key.h"
#include "engine/animation/interpolation/keyframe_pair_interpolation.h"
#include "engine/animation/interpolation/mix_value.h"
#include "engine/animation/timing/animation_timing.h"
#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Animation;
class DetachedEffect;
class StyleRuleKeyframes;

// The effect a starting or changing style-driven animation or transition samples before it has
// an animation: its keyframe model, timing, paused flag and fixed inherited time.
using PendingEffect = DetachedEffect;
// A counted copy of one property's computed value (the endpoints of a transition).
using PropertyValueSnapshot = ComputedValueSnapshot;
// The @keyframes rule an animation name resolves to.
using KeyframesRule = StyleRuleKeyframes;

// Per animated property, the interpolations animations or transitions apply to a style, in
// application order.
using PropertyInterpolationMap = AnimatedPropertyKeyMap<InterpolationVector>;

// Custom properties: kind 3, or a style property key of the custom-property id.
bool IsCustomPropertyKey(const AnimatedPropertyKey& key);

// The low 31 bits of the rule's version word (0 without a rule).
uint32_t KeyframesRuleVersion(const KeyframesRule* rule);

// A style-driven animation to create and play.
struct AnimationToStart {
  InternedString name;
  // How many earlier entries of the same animation-name list carry the same name.
  uint64_t name_index = 0;
  PendingEffect* effect = nullptr;
  AnimationTiming timing;
  KeyframesRule* keyframes_rule = nullptr;
  uint32_t rule_version = 0;
};

// A running style-driven animation whose keyframes or timing changed.
struct AnimationChange {
  // Position in the element's running style animations.
  uint64_t index = 0;
  Animation* animation = nullptr;
  PendingEffect* effect = nullptr;
  AnimationTiming timing;
  KeyframesRule* keyframes_rule = nullptr;
  uint32_t rule_version = 0;
};

// A transition to create and play.
struct TransitionToStart {
  AnimatedPropertyKey key;
  base::RefPtr<PropertyValueSnapshot> from;
  base::RefPtr<PropertyValueSnapshot> to;
  // The start value adjusted for a reversed, interrupted transition.
  base::RefPtr<PropertyValueSnapshot> reversing_adjusted_start;
  // 1 unless the transition reverses an interrupted one.
  double reversing_shortening_factor = 1;
  PendingEffect* effect = nullptr;

  TransitionToStart() = default;
  TransitionToStart(const TransitionToStart& other);
  TransitionToStart& operator=(const TransitionToStart& other);
  TransitionToStart(TransitionToStart&& other) noexcept;
  TransitionToStart& operator=(TransitionToStart&& other) noexcept;
  ~TransitionToStart();
};

// One running style-driven animation of an element.
struct StyleAnimationRecord {
  Animation* animation = nullptr;
  InternedString name;
  uint64_t name_index = 0;
  AnimationTiming timing;
  KeyframesRule* keyframes_rule = nullptr;
  uint32_t rule_version = 0;

  // The record of `animation`, made from the entry that started it.
  static StyleAnimationRecord Construct(Animation* animation, const AnimationToStart& entry);
};

// One running transition of an element.
struct TransitionRecord {
  Animation* animation = nullptr;
  base::RefPtr<PropertyValueSnapshot> from;
  base::RefPtr<PropertyValueSnapshot> to;
  base::RefPtr<PropertyValueSnapshot> reversing_adjusted_start;
  double reversing_shortening_factor = 1;
};

using TransitionToStartMap = AnimatedPropertyKeyMap<TransitionToStart>;
using TransitionRecordMap = AnimatedPropertyKeyMap<TransitionRecord>;
using AnimationPointerSet = OpenHashTable<PointerKeyTraits<Animation>>;

class AnimationUpdate {
 public:
  // Neither entry vector holds more entries than this; later additions are ignored (a page can
  // list any number of animation names).
  static constexpr uint64_t kMaxEntries = 1198372;

  // Empty in every member.
  AnimationUpdate() = default;
  AnimationUpdate(const AnimationUpdate&) = delete;
  AnimationUpdate& operator=(const AnimationUpdate&) = delete;
  ~AnimationUpdate();

  // True only when all twelve members are empty.
  bool IsEmpty() const;
  // Empties every member but the suppressed animations. The entry vectors keep their buffers
  // while the thread forbids freeing backings.
  void Clear();
  // Makes this update equal to `source` member by member, the suppressed animations excepted.
  void CopyFrom(const AnimationUpdate& source);

  // Appends an animation to start (ignored past kMaxEntries); records the rule's version.
  void AddAnimationToStart(const InternedString& name, uint64_t name_index, PendingEffect* effect,
                           const AnimationTiming& timing, KeyframesRule* keyframes_rule);
  // Appends a change of the running animation at `index` (ignored past kMaxEntries) and
  // suppresses the animation's current values.
  void AddAnimationChange(uint64_t index, Animation* animation, PendingEffect* effect,
                          const AnimationTiming& timing, KeyframesRule* keyframes_rule);
  // Sets the transition to start for `key`; a second call for the key overwrites the first.
  void AddTransitionToStart(const AnimatedPropertyKey& key,
                            base::RefPtr<PropertyValueSnapshot> from,
                            base::RefPtr<PropertyValueSnapshot> to,
                            base::RefPtr<PropertyValueSnapshot> reversing_adjusted_start,
                            double reversing_shortening_factor, PendingEffect* effect);

  // Members, in order.
  std::vector<AnimationToStart>& new_animations() { return new_animations_; }
  const std::vector<AnimationToStart>& new_animations() const { return new_animations_; }
  // Ascending positions in the element's running style animations.
  std::vector<uint64_t>& cancelled_animations() { return cancelled_animations_; }
  const std::vector<uint64_t>& cancelled_animations() const { return cancelled_animations_; }
  // Running animations being cancelled or replaced: their values do not enter this style.
  AnimationPointerSet& suppressed_animations() { return suppressed_animations_; }
  const AnimationPointerSet& suppressed_animations() const { return suppressed_animations_; }
  std::vector<uint64_t>& pause_toggles() { return pause_toggles_; }
  const std::vector<uint64_t>& pause_toggles() const { return pause_toggles_; }
  std::vector<AnimationChange>& updated_animations() { return updated_animations_; }
  const std::vector<AnimationChange>& updated_animations() const { return updated_animations_; }
  std::vector<Animation*>& keyframe_refreshes() { return keyframe_refreshes_; }
  const std::vector<Animation*>& keyframe_refreshes() const { return keyframe_refreshes_; }
  TransitionToStartMap& new_transitions() { return new_transitions_; }
  const TransitionToStartMap& new_transitions() const { return new_transitions_; }
  AnimatedPropertyKeySet& cancelled_transitions() { return cancelled_transitions_; }
  const AnimatedPropertyKeySet& cancelled_transitions() const { return cancelled_transitions_; }
  AnimatedPropertyKeySet& finished_transitions() { return finished_transitions_; }
  const AnimatedPropertyKeySet& finished_transitions() const { return finished_transitions_; }
  PropertyInterpolationMap& animation_interpolations() { return animation_interpolations_; }
  const PropertyInterpolationMap& animation_interpolations() const {
    return animation_interpolations_;
  }
  PropertyInterpolationMap& custom_transition_interpolations() {
    return custom_transition_interpolations_;
  }
  const PropertyInterpolationMap& custom_transition_interpolations() const {
    return custom_transition_interpolations_;
  }
  PropertyInterpolationMap& standard_transition_interpolations() {
    return standard_transition_interpolations_;
  }
  const PropertyInterpolationMap& standard_transition_interpolations() const {
    return standard_transition_interpolations_;
  }

  // Traces what the update keeps alive: the effects and rules of the entries, the suppressed
  // animations, the refreshed animations and the effects of the new transitions.
  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  std::vector<AnimationToStart> new_animations_;
  std::vector<uint64_t> cancelled_animations_;
  AnimationPointerSet suppressed_animations_;
  std::vector<uint64_t> pause_toggles_;
  std::vector<AnimationChange> updated_animations_;
  std::vector<Animation*> keyframe_refreshes_;
  TransitionToStartMap new_transitions_;
  AnimatedPropertyKeySet cancelled_transitions_;
  AnimatedPropertyKeySet finished_transitions_;
  PropertyInterpolationMap animation_interpolations_;
  PropertyInterpolationMap custom_transition_interpolations_;
  PropertyInterpolationMap standard_transition_interpolations_;
};

// Makes `to` a copy of `from` (buckets and their interpolation lists).
void CopyInterpolationMap(const PropertyInterpolationMap& from, PropertyInterpolationMap* to);

}  // namespace engine

#endif  // ENGINE_ANIMATION_ANIMATION_UPDATE_H_
