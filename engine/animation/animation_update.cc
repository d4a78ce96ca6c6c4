/*
 * Collects the changes one style resolution makes to an element's animations and transitions, and
 * copies, empties and traces them. Property keys are counted by hand: TransitionToStart takes and
 * gives up its key's reference itself, while its snapshots count themselves. The suppressed set
 * stands apart: IsEmpty counts it, but Clear and CopyFrom leave it alone, so a cleared update can
 * still report that it is not empty. The update's plain pointers to collected objects are reported
 * to the collector by Trace, so a new member holding such pointers has to be added there.
 */
#include "engine/animation/animation_update.h"

#include <utility>

#include "engine/animation/animation.h"
#include "engine/animation/effects/detached_effect.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/rules/style_rule.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// Whether the current thread's heap lets buffers go now (no thread data: nothing forbids it).
bool ThreadAllowsFreeing() {
  auto* data = CurrentGcThreadData();
  return data == nullptr || data->AllowsBackingFreeing();
}

// Empties `entries`; frees the buffer unless the heap forbids freeing, when only the count goes.
template <typename T>
void ClearEntryVector(std::vector<T>& entries) {
  // Either way the elements are destroyed and their counted references dropped; only the capacity
  // differs. The swap hands the old buffer to a temporary that dies at the end of the statement,
  // while clear() keeps the buffer for later entries.
  if (ThreadAllowsFreeing()) {
    std::vector<T>().swap(entries);
  } else {
    entries.clear();
  }
}

// Drops contents and buffer without asking the heap. The callers here pass vectors of plain
// positions, whose elements need no destruction.
template <typename T>
void FreeVector(std::vector<T>& entries) {
  std::vector<T>().swap(entries);
}

// The set is built aside and then moved in, so keys already in `to` are replaced, not merged:
// copying {a} onto {b} leaves {a}.
template <typename Table>
void CopyKeySet(const Table& from, Table* to) {
  Table copy;
  from.ForEach([&](const auto& bucket) { copy.Add(bucket.key); });
  *to = std::move(copy);
}

}  // namespace

// The property id counts only for style property keys, so a presentation attribute key with the
// same id is not custom.
bool IsCustomPropertyKey(const AnimatedPropertyKey& key) {
  return key.kind == AnimatedPropertyKey::kCustomProperty ||
         (key.kind == AnimatedPropertyKey::kStyleProperty &&
          key.property_id() == kPropertyVariable);
}

// The top bit is masked off, so the version words 5 and 0x80000005 both give 5. A rule whose low
// bits are all zero also yields 0, so 0 alone does not prove that there was no rule.
uint32_t KeyframesRuleVersion(const KeyframesRule* rule) {
  return rule != nullptr ? rule->version() & 0x7FFFFFFF : 0;
}

TransitionToStart::TransitionToStart(const TransitionToStart& other)
    : key(other.key),
      from(other.from),
      to(other.to),
      reversing_adjusted_start(other.reversing_adjusted_start),
      reversing_shortening_factor(other.reversing_shortening_factor),
      effect(other.effect) {
  // The key copied above is a bare value until it is counted here; without this call the
  // destructor would give up a reference this object never took.
  AnimatedPropertyKeyTraits::Acquire(key);
}

TransitionToStart& TransitionToStart::operator=(const TransitionToStart& other) {
  if (this == &other) return *this;
  // The plain assignment of the key does no counting, so the new reference is taken first and the
  // old one given up while `key` still names it.
  AnimatedPropertyKeyTraits::Acquire(other.key);
  AnimatedPropertyKeyTraits::Release(key);
  key = other.key;
  from = other.from;
  to = other.to;
  reversing_adjusted_start = other.reversing_adjusted_start;
  reversing_shortening_factor = other.reversing_shortening_factor;
  effect = other.effect;
  return *this;
}

TransitionToStart::TransitionToStart(TransitionToStart&& other) noexcept
    : key(other.key),
      from(std::move(other.from)),
      to(std::move(other.to)),
      reversing_adjusted_start(std::move(other.reversing_adjusted_start)),
      reversing_shortening_factor(other.reversing_shortening_factor),
      effect(other.effect) {
  // The reference changes owner without a change of count. Resetting the source key keeps its
  // destructor from releasing the same reference a second time.
  other.key = AnimatedPropertyKey();
}

TransitionToStart& TransitionToStart::operator=(TransitionToStart&& other) noexcept {
  if (this == &other) return *this;
  // The old key must be released before it is overwritten. The incoming one needs no Acquire,
  // because its reference moves over with it.
  AnimatedPropertyKeyTraits::Release(key);
  key = other.key;
  other.key = AnimatedPropertyKey();
  from = std::move(other.from);
  to = std::move(other.to);
  reversing_adjusted_start = std::move(other.reversing_adjusted_start);
  reversing_shortening_factor = other.reversing_shortening_factor;
  effect = other.effect;
  return *this;
}

TransitionToStart::~TransitionToStart() { AnimatedPropertyKeyTraits::Release(key); }

// The entry's effect is not carried over. The version is the one stored with the entry, not read
// again from the rule, so the record keeps the version seen when the entry was added.
StyleAnimationRecord StyleAnimationRecord::Construct(Animation* animation,
                                                     const AnimationToStart& entry) {
  StyleAnimationRecord record;
  record.animation = animation;
  record.name = entry.name;
  record.name_index = entry.name_index;
  record.timing = entry.timing;
  record.keyframes_rule = entry.keyframes_rule;
  record.rule_version = entry.rule_version;
  return record;
}

AnimationUpdate::~AnimationUpdate() = default;

bool AnimationUpdate::IsEmpty() const {
  return new_animations_.empty() && cancelled_animations_.empty() &&
         suppressed_animations_.size() == 0 && pause_toggles_.empty() &&
         updated_animations_.empty() && keyframe_refreshes_.empty() &&
         new_transitions_.size() == 0 && cancelled_transitions_.size() == 0 &&
         finished_transitions_.size() == 0 && animation_interpolations_.size() == 0 &&
         custom_transition_interpolations_.size() == 0 &&
         standard_transition_interpolations_.size() == 0;
}

void AnimationUpdate::Clear() {
  ClearEntryVector(new_animations_);
  FreeVector(cancelled_animations_);
  FreeVector(pause_toggles_);
  ClearEntryVector(updated_animations_);
  // Unlike the vectors above, this one keeps its capacity whether or not freeing is allowed.
  keyframe_refreshes_.clear();
  new_transitions_.Clear();
  cancelled_transitions_.Clear();
  finished_transitions_.Clear();
  animation_interpolations_.Clear();
  custom_transition_interpolations_.Clear();
  standard_transition_interpolations_.Clear();
}

void CopyInterpolationMap(const PropertyInterpolationMap& from, PropertyInterpolationMap* to) {
  PropertyInterpolationMap copy;
  from.ForEach([&](const auto& bucket) { copy.Add(bucket.key, bucket.value); });
  *to = std::move(copy);
}

void AnimationUpdate::CopyFrom(const AnimationUpdate& source) {
  if (this == &source) return;
  new_animations_ = source.new_animations_;
  cancelled_animations_ = source.cancelled_animations_;
  pause_toggles_ = source.pause_toggles_;
  updated_animations_ = source.updated_animations_;
  keyframe_refreshes_ = source.keyframe_refreshes_;
  // The tables are rebuilt bucket by bucket and moved in, which drops this update's earlier
  // contents. Each copied transition takes its own key reference, so clearing one update leaves
  // the other's names held.
  TransitionToStartMap transitions;
  source.new_transitions_.ForEach(
      [&](const auto& bucket) { transitions.Add(bucket.key, bucket.value); });
  new_transitions_ = std::move(transitions);
  CopyKeySet(source.cancelled_transitions_, &cancelled_transitions_);
  CopyKeySet(source.finished_transitions_, &finished_transitions_);
  CopyInterpolationMap(source.animation_interpolations_, &animation_interpolations_);
  CopyInterpolationMap(source.custom_transition_interpolations_,
                       &custom_transition_interpolations_);
  CopyInterpolationMap(source.standard_transition_interpolations_,
                       &standard_transition_interpolations_);
}

void AnimationUpdate::AddAnimationToStart(const InternedString& name, uint64_t name_index,
                                          PendingEffect* effect, const AnimationTiming& timing,
                                          KeyframesRule* keyframes_rule) {
  if (new_animations_.size() >= kMaxEntries) return;
  AnimationToStart& entry = new_animations_.emplace_back();
  entry.name = name;
  entry.name_index = name_index;
  entry.effect = effect;
  entry.timing = timing;
  entry.keyframes_rule = keyframes_rule;
  entry.rule_version = KeyframesRuleVersion(keyframes_rule);
}

void AnimationUpdate::AddAnimationChange(uint64_t index, Animation* animation,
                                         PendingEffect* effect, const AnimationTiming& timing,
                                         KeyframesRule* keyframes_rule) {
  // Returning here also skips the suppression at the end, so a change that is not recorded leaves
  // the running animation's values in the style.
  if (updated_animations_.size() >= kMaxEntries) return;
  AnimationChange& entry = updated_animations_.emplace_back();
  entry.index = index;
  entry.animation = animation;
  entry.effect = effect;
  entry.timing = timing;
  entry.keyframes_rule = keyframes_rule;
  entry.rule_version = KeyframesRuleVersion(keyframes_rule);
  suppressed_animations_.Add(animation);
}

void AnimationUpdate::AddTransitionToStart(
    const AnimatedPropertyKey& key, base::RefPtr<PropertyValueSnapshot> from,
    base::RefPtr<PropertyValueSnapshot> to,
    base::RefPtr<PropertyValueSnapshot> reversing_adjusted_start,
    double reversing_shortening_factor, PendingEffect* effect) {
  TransitionToStart value;
  // This reference belongs to `value.key`. The move at the end hands it to the bucket, and the
  // emptied `value` does not release it.
  AnimatedPropertyKeyTraits::Acquire(key);
  value.key = key;
  value.from = std::move(from);
  value.to = std::move(to);
  value.reversing_adjusted_start = std::move(reversing_adjusted_start);
  value.reversing_shortening_factor = reversing_shortening_factor;
  value.effect = effect;
  // For a key already present, Add yields the existing bucket, and the move assignment then
  // releases the old transition's key and snapshots.
  auto [bucket, is_new] = new_transitions_.Add(key);
  (void)is_new;
  bucket->value = std::move(value);
}

// Cancelled animations and pause toggles are positions, not pointers, so they have nothing to
// trace.
void AnimationUpdate::Trace(runtime_base::GcTracer* tracer) const {
  for (const AnimationToStart& entry : new_animations_) {
    tracer->TraceMember(entry.effect);
    tracer->TraceMember(entry.keyframes_rule);
  }
  for (const AnimationChange& entry : updated_animations_) {
    tracer->TraceMember(entry.animation);
    tracer->TraceMember(entry.effect);
    tracer->TraceMember(entry.keyframes_rule);
  }
  suppressed_animations_.ForEach([&](const auto& bucket) { tracer->TraceMember(bucket.key); });
  for (Animation* animation : keyframe_refreshes_) tracer->TraceMember(animation);
  new_transitions_.ForEach([&](const auto& bucket) { tracer->TraceMember(bucket.value.effect); });
}

}  // namespace engine
