/*
 * Compares an element's style animation lists with the animations already running on it, records
 * the differences in an AnimationUpdate, and later applies that update to the live animations.
 * Computing changes no running animation: it fills the update and collects the values the new
 * style shows at once. The commit works on the element's pending update, whose entries refer to
 * running animations by position, so the running list must not change between the two. Both halves
 * share the ElementAnimationData record, which holds the running lists, the samples and the
 * pending update. Transitions are committed last, through the installed StyleTransitionParts
 * table.
 */
#include "engine/animation/style_animation_update.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/animation/animation.h"
#include "engine/animation/document_timeline.h"
#include "engine/animation/effects/detached_effect.h"
#include "engine/animation/effects/element_effect_stack.h"
#include "engine/animation/effects/keyframe_model.h"
#include "engine/animation/element_animation_data.h"
#include "engine/animation/keyframe_effect.h"
#include "engine/animation/keyframes_rule_model.h"
#include "engine/animation/timing/style_timing_lists.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/resolver/document_resolution_state.h"
#include "engine/css/resolver/rule_collection.h"
#include "engine/css/rules/style_rule.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/heap_write_barrier.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_animation_data.h"

namespace engine {
namespace {

// Every entry starts out null, so code that calls through the table tests the entry first.
StyleTransitionParts g_transition_parts;

// The keys the animation interpolation maps hold: style properties, custom properties and style
// properties given as presentation attributes.
bool AcceptsAnimationKey(const AnimatedPropertyKey& key) {
  return key.kind == AnimatedPropertyKey::kStyleProperty ||
         key.kind == AnimatedPropertyKey::kCustomProperty ||
         key.kind == AnimatedPropertyKey::kPresentationAttribute;
}

const InternedString& NoneName() {
  // Allocated once on first use and never freed, so the reference stays valid even while other
  // statics are destroyed at exit.
  static const InternedString* const kNone = new InternedString("none");
  return *kNone;
}

// The keyframes rule `name` resolves to for `element`, or null.
KeyframesRule* FindKeyframesRule(const Element& element, const InternedString& name) {
  Document* document = element.document();
  if (document == nullptr) return nullptr;
  StyleRule* found = LookupKeyframesRule(DocumentResolutionState::Of(*document), element, name);
  // The lookup returns the general rule type, so the type test has to come before the downcast.
  if (found == nullptr || found->type() != kRuleTypeKeyframes) return nullptr;
  return static_cast<KeyframesRule*>(found);
}

// The animation's current time in seconds, as a changed animation continues from it.
double CurrentTimeOf(const Animation& animation) {
  // A paused animation, or one whose start time is still unresolved, has no running clock to read,
  // so its held time is used. In other cases the time follows from the start, and NaN becomes 0 so
  // that the caller can seek an effect with it.
  if ((animation.play_state() == AnimationPlayState::kPaused ||
       std::isnan(animation.start_time_seconds())) &&
      animation.held()) {
    return animation.hold_time();
  }
  double time = animation.TimeFromStart();
  return std::isnan(time) ? 0 : time;
}

// A pause made for testing does not count as one asked for by the style, so it causes no pause
// toggle by itself.
bool IsPausedProperly(const Animation& animation) {
  return animation.paused() && !animation.paused_for_testing();
}

// The timing of animation `index` from the style's lists, with the keyframes' default easing
// taken out into `easing`.
AnimationTiming StyleAnimationTiming(const runtime_base::AnimationStyleData& lists, size_t index,
                                     TimingFunctionRef* easing) {
  AnimationTiming timing;
  // Each list repeats when it is shorter than the list of names: with two iteration counts, the
  // animation at index 3 takes entry 3 % 2 = 1. An empty list leaves the value set here. The mask
  // with 3 keeps the cast values between 0 and 3.
  TimingForListIndex(lists, &timing, index);
  if (!lists.iteration_counts.empty()) {
    timing.iteration_count = lists.iteration_counts[index % lists.iteration_counts.size()];
  }
  if (!lists.directions.empty()) {
    timing.direction =
        static_cast<PlaybackDirection>(lists.directions[index % lists.directions.size()] & 3);
  }
  if (!lists.fill_modes.empty()) {
    timing.fill_mode = static_cast<FillMode>(lists.fill_modes[index % lists.fill_modes.size()] & 3);
  }
  // The easing of a style-driven animation applies between keyframes, never to the whole
  // iteration.
  *easing = std::move(timing.timing_function);
  // The field was just moved from, so it must get a definite value again before the timing is
  // compared or copied.
  timing.timing_function = AnimationTiming::DefaultRecord().timing_function;
  return timing;
}

// The effect of a sample, when it is an animation's keyframe effect.
Animation* AnimationOfSample(const EffectSample& sample) {
  // Gives null for a sample owned by another kind of effect; such a sample can't be matched
  // against the suppressed animations and is therefore still collected.
  auto* effect = dynamic_cast<KeyframeEffect*>(sample.owner());
  return effect != nullptr ? effect->owning_animation() : nullptr;
}

// The script-visible id of a transition: the property's name, or the custom property's.
RefString TransitionName(const AnimatedPropertyKey& key) {
  if (key.kind == AnimatedPropertyKey::kCustomProperty) {
    if (key.name_record() == nullptr) return RefString();
    // Adopt takes over one reference, while the key keeps its own. Without the extra reference the
    // record would be released once too often.
    AddRecordReference(key.name_record());
    return RefString::Adopt(key.name_record());
  }
  RefString name;
  const int32_t id = key.property_id();
  StyleNameText text = PropertyNameText(id);
  if (text.length != 0) MakeRefStringFromUtf8(&name, text.characters, text.length);
  return name;
}

// What a transition replaced on the compositor showed: its effect and its animation's start.
struct RetargetRecord {
  KeyframeEffect* effect = nullptr;
  double start_time = 0;  // seconds; NaN unresolved
};

// Steps 7 to 9 of the commit: cancelled, finished and new transitions.
void CommitTransitionChanges(ElementAnimationData& data, Element& element) {
  // The order matters: a key that is both cancelled and new is a replacement, so the old record
  // has to leave the map, and its retarget record has to exist, before the new transition is
  // built.
  AnimationUpdate& update = data.pending_update();
  TransitionRecordMap& running = data.running_transitions();
  AnimatedPropertyKeyMap<RetargetRecord> retargets;

  // Cancelled transitions; one that ran on the compositor and is replaced before its end leaves
  // a record, so that its replacement starts from what the compositor shows now.
  update.cancelled_transitions().ForEach([&](const auto& cancelled) {
    const AnimatedPropertyKey& key = cancelled.key;
    auto* bucket = running.Find(key);
    if (bucket == nullptr) return;
    // Read before Remove, which takes away the bucket that holds the pointer.
    Animation* animation = bucket->value.animation;
    running.Remove(bucket);
    if (animation == nullptr) return;
    auto* effect = dynamic_cast<KeyframeEffect*>(animation->effect());
    // All of this is tested, and the start time copied, before Cancel, because cancelling ends the
    // state that describes what the compositor is showing.
    if (effect != nullptr && effect->HasCompositorIds() && effect->EffectKeyframeModel() &&
        effect->EffectKeyframeModel()->Animates(key) &&
        update.new_transitions().Find(key) != nullptr && !animation->IsAtBoundary()) {
      auto [record, is_new] = retargets.Add(key);
      (void)is_new;
      record->value = {effect, animation->start_time_seconds()};
    }
    animation->Cancel();
    // Transitions are created with priority 1, which CollectAnimationInterpolations skips. Back at
    // 0, the effect no longer ranks as a transition.
    if (effect != nullptr) effect->set_priority(0);
    animation->Tick(TimingRefreshReason::kOnDemand);
  });

  // Finished transitions are forgotten, not cancelled.
  update.finished_transitions().ForEach([&](const auto& finished) {
    auto* bucket = running.Find(finished.key);
    if (bucket == nullptr) return;
    Animation* animation = bucket->value.animation;
    running.Remove(bucket);
    if (animation == nullptr) return;
    if (auto* effect = dynamic_cast<KeyframeEffect*>(animation->effect())) effect->set_priority(0);
  });

  Document* document = element.document();
  DocumentTimeline* timeline = document != nullptr ? DocumentTimeline::Of(*document) : nullptr;
  const StyleTransitionParts& parts = CurrentStyleTransitionParts();
  update.new_transitions().ForEach([&](const auto& entry) {
    const AnimatedPropertyKey& key = entry.key;
    const TransitionToStart& start = entry.value;
    // Inside these callbacks a return skips just the current entry; the others are still handled.
    if (start.effect == nullptr) return;
    EffectEventDelegate* notifier = parts.create_transition_event_notifier != nullptr
                                        ? parts.create_transition_event_notifier(element, key)
                                        : nullptr;
    // This model starts from the value the style computed. It stays in use whenever the
    // retargeting below can't be carried out.
    KeyframeModel* model = start.effect->model();
    const auto* retarget = retargets.Find(key);
    if (retarget != nullptr && model != nullptr && timeline != nullptr &&
        parts.create_transition_keyframe_model != nullptr &&
        parts.set_transition_keyframe_value != nullptr) {
      // The replaced transition's value at this moment becomes the new one's start.
      double now = timeline->CurrentTime();
      // With a start at 2.0 s and a timeline now at 2.3 s, the old effect is sampled 0.3 s in. If
      // either time is unresolved, it is sampled at 0.
      double elapsed = std::isnan(retarget->value.start_time) || std::isnan(now)
                           ? 0
                           : now - retarget->value.start_time;
      // The keyframes are cloned because two of them are about to be overwritten, and the
      // originals still belong to the pending effect's model.
      KeyframeVector keyframes;
      for (const base::RefPtr<Keyframe>& keyframe : model->keyframes()) {
        keyframes.push_back(keyframe->Clone());
      }
      PendingEffect* replaced =
          PendingEffect::Create(retarget->value.effect->EffectKeyframeModel(),
                                retarget->value.effect->timing(), false, elapsed);
      InterpolationVector sample;
      replaced->Sample(&sample);
      // A transition animates one property, so exactly one interpolation is expected. Of the three
      // keyframes the first two receive the sampled value and the third keeps the end value; any
      // other shape leaves the model as it was.
      if (sample.size() == 1 && keyframes.size() == 3 &&
          parts.set_transition_keyframe_value(*sample[0], keyframes[0].get(), keyframes[1].get())) {
        model = parts.create_transition_keyframe_model(keyframes, TimingFunctionRef());
      }
    }
    KeyframeEffect* effect =
        KeyframeEffect::Create(&element, model, start.effect->timing(), 1, notifier);
    Animation* animation = CreateAndPlayAnimation(timeline, effect);
    if (animation == nullptr) return;
    animation->set_id(TransitionName(key));
    // A replacement starts at the very moment its first value was sampled for, so the motion
    // continues without a jump. SetStartTime takes milliseconds: a timeline time of 2.3 s is
    // passed as 2300.
    if (retarget != nullptr && timeline != nullptr) {
      animation->SetStartTime(timeline->CurrentTime() * 1000);
    }
    animation->Tick(TimingRefreshReason::kOnDemand);
    TransitionRecord record;
    record.animation = animation;
    record.from = start.from;
    record.to = start.to;
    record.reversing_adjusted_start = start.reversing_adjusted_start;
    record.reversing_shortening_factor = start.reversing_shortening_factor;
    // Add returns the existing bucket if the key is already present. The record is assigned in
    // both cases, so is_new is not needed.
    auto [bucket, is_new] = running.Add(key);
    (void)is_new;
    bucket->value = std::move(record);
    // The map stores a plain pointer to a collected object, so the collector must be told of the
    // store once it is made.
    HeapWriteBarrier(&data, animation);
    // The page counts the property as animated.
    if (document != nullptr) {
      // Keys other than plain style properties are counted together under kPropertyVariable.
      const int32_t id =
          key.kind == AnimatedPropertyKey::kStyleProperty ? key.property_id() : kPropertyVariable;
      document->CountAnimatedPropertyUseOnPage(static_cast<uint32_t>(id));
    }
  });
}

}  // namespace

const StyleTransitionParts& CurrentStyleTransitionParts() { return g_transition_parts; }
// Replaces the whole table: entries that are null in `parts` become null here too, even if they
// were installed before.
void SetStyleTransitionParts(const StyleTransitionParts& parts) { g_transition_parts = parts; }

void ComputeStyleAnimationChanges(AnimationUpdate& update, Element* animating_element,
                                  const Element& resolved_element, const ComputedStyle& style,
                                  const ComputedStyle* parent_style) {
  ElementAnimationData* data =
      animating_element != nullptr ? ElementAnimationData::From(*animating_element) : nullptr;
  // A change caused only by the running animations re-examines no animation list.
  if (data != nullptr && data->IsAnimationOnlyChange()) {
    // The interpolations are still collected again, since the running animations' values are what
    // changed.
    CollectAnimationInterpolations(update, animating_element);
    return;
  }
  // Gives `running` a list to refer to when the element has no animation data; it has to outlive
  // that reference.
  std::vector<StyleAnimationRecord> empty;
  const std::vector<StyleAnimationRecord>& running =
      data != nullptr ? data->running_style_animations() : empty;
  // Every running animation is cancelled unless the new lists still name it.
  std::vector<bool> cancelling(running.size(), true);
  const runtime_base::AnimationStyleData* lists = style.extra().animations.get();
  // Without lists, or with display none, the loop is skipped and every flag stays set, so all
  // running animations are cancelled.
  if (lists != nullptr && DisplayKind(style) != kDisplayNone) {
    const Element& lookup_element =
        animating_element != nullptr ? *animating_element : resolved_element;
    // A page may list any number of names: the surplus beyond what an update holds is ignored.
    const size_t count =
        std::min<size_t>(lists->names.size(), static_cast<size_t>(AnimationUpdate::kMaxEntries));
    std::unordered_map<RefStringRecord*, uint64_t> occurrences;
    for (size_t i = 0; i < count; ++i) {
      RefString text;
      MakeRefStringFromUtf8(&text, lists->names[i].data(), lists->names[i].size());
      InternedString name(text);
      // Skipping a name does not shift the others: in "none, fade" with durations 1s and 2s, fade
      // is still index 1 and takes 2s.
      if (name == NoneName()) continue;
      // Numbers the repeats of a name: "a, b, a" gives (a, 0), (b, 0) and (a, 1). If the style
      // then lists "a" once, (a, 0) runs on and (a, 1) is cancelled.
      uint64_t name_index = occurrences[name.record()]++;
      const bool paused =
          !lists->play_states.empty() && lists->play_states[i % lists->play_states.size()] != 0;
      TimingFunctionRef easing;
      AnimationTiming timing = StyleAnimationTiming(*lists, i, &easing);
      KeyframesRule* rule = FindKeyframesRule(lookup_element, name);
      // A running animation of this name keeps its cancelling flag, so it ends once its keyframes
      // rule can no longer be found.
      if (rule == nullptr) continue;
      // Matching by name and repeat, not by place in the list, lets an animation run on when the
      // names are reordered.
      auto found = std::find_if(running.begin(), running.end(), [&](const auto& record) {
        return record.name == name && record.name_index == name_index;
      });
      if (found == running.end()) {
        KeyframeModel* model =
            BuildKeyframeModelFromKeyframes(rule, &lookup_element, parent_style, easing, i);
        update.AddAnimationToStart(name, name_index,
                                   PendingEffect::Create(model, timing, paused, 0), timing, rule);
        continue;
      }
      const size_t position = static_cast<size_t>(found - running.begin());
      cancelling[position] = false;
      Animation* animation = found->animation;
      // The version catches a rule that was edited in place, where the pointer alone would look
      // unchanged.
      if (found->keyframes_rule != rule || found->rule_version != KeyframesRuleVersion(rule) ||
          !AnimationTiming::Equals(found->timing, timing)) {
        KeyframeModel* model =
            BuildKeyframeModelFromKeyframes(rule, &lookup_element, parent_style, easing, i);
        // The changed effect is sampled at the time already reached, so a new duration or new
        // keyframes do not restart the animation.
        double current = animation != nullptr ? CurrentTimeOf(*animation) : 0;
        update.AddAnimationChange(position, animation,
                                  PendingEffect::Create(model, timing, paused, current), timing,
                                  rule);
      }
      // Checked apart from the change above, so one animation can get new timing and flip its
      // paused state in the same update.
      if (animation != nullptr && IsPausedProperly(*animation) != paused) {
        update.pause_toggles().push_back(position);
      }
    }
  }
  // Positions are listed in ascending order, which the commit relies on when it erases from the
  // back.
  for (size_t position = 0; position < running.size(); ++position) {
    if (!cancelling[position]) continue;
    update.cancelled_animations().push_back(position);
    if (running[position].animation != nullptr) {
      // The animation runs on until the commit, so its values have to be kept out of the new style
      // explicitly.
      update.suppressed_animations().Add(running[position].animation);
    }
  }
  CollectAnimationInterpolations(update, animating_element);
}

void CollectAnimationInterpolations(AnimationUpdate& update, Element* animating_element) {
  ElementAnimationData* data =
      animating_element != nullptr ? ElementAnimationData::From(*animating_element) : nullptr;
  const PropertyFilter filter = &AcceptsAnimationKey;
  PropertyInterpolationMap map;
  const AnimationPointerSet& suppressed = update.suppressed_animations();
  if (data != nullptr) {
    // Sorted first because the order in which effects are merged decides which one wins on a
    // shared property.
    ElementEffectStack::SortSamples(data->samples());
    for (const base::RefPtr<EffectSample>& sample : data->samples()) {
      // A sample whose effect let it go applies nothing.
      if (!sample || sample->owner() == nullptr || sample->priority() != 0) continue;
      Animation* animation = AnimationOfSample(*sample);
      if (animation != nullptr && suppressed.Contains(animation)) continue;
      ElementEffectStack::CollectActiveInterpolations(sample->interpolations(), &filter, &map);
    }
  }
  if (!update.new_animations().empty() || suppressed.size() != 0) {
    // The animations about to start or change show their first values in this style already,
    // after the ones running on the element.
    std::vector<DetachedEffect*> effects;
    for (const AnimationToStart& entry : update.new_animations()) effects.push_back(entry.effect);
    for (const AnimationChange& entry : update.updated_animations()) {
      effects.push_back(entry.effect);
    }
    ElementEffectStack::CollectFromInertEffects(effects, &filter, &map);
  }
  // The old map is replaced, not added to, so collecting twice for one update leaves no stale
  // entries.
  update.animation_interpolations() = std::move(map);
}

void CommitAnimationChanges(ElementAnimationData& data, Element& element) {
  AnimationUpdate& update = data.pending_update();
  // Cleared even if the update is empty, so values from an earlier commit do not linger.
  data.previous_animation_interpolations().Clear();
  if (update.IsEmpty()) return;
  data.previous_animation_interpolations() = std::move(update.animation_interpolations());
  // Toggles and changes use positions in this list, so they come before the removals, which shift
  // it, and before the additions.
  std::vector<StyleAnimationRecord>& running = data.running_style_animations();

  // Paused states flip.
  for (uint64_t position : update.pause_toggles()) {
    if (position >= running.size() || running[position].animation == nullptr) continue;
    Animation* animation = running[position].animation;
    // This flips the current state and sets no target: the position was listed because the state
    // differed from the style.
    if (IsPausedProperly(*animation)) {
      animation->Resume();
    } else {
      BindingErrorState errors;
      animation->Pause(&errors);
    }
    if (animation->outdated()) animation->Tick(TimingRefreshReason::kOnDemand);
  }

  // Animations whose keyframe snapshots changed restart on the compositor.
  for (Animation* animation : update.keyframe_refreshes()) {
    if (animation != nullptr) animation->RequestCompositorSync(true);
  }

  // Changed animations take their new keyframes and timing.
  for (const AnimationChange& entry : update.updated_animations()) {
    if (entry.index >= running.size() || entry.animation == nullptr) continue;
    // If the animation now holds another kind of effect, that effect is left alone. The record
    // below is still updated, so the next comparison does not report the same change again.
    if (auto* effect = dynamic_cast<KeyframeEffect*>(entry.animation->effect())) {
      effect->SetKeyframeModel(entry.effect != nullptr ? entry.effect->model() : nullptr);
      effect->UpdateTiming(entry.effect != nullptr ? entry.effect->timing() : entry.timing);
      entry.animation->MarkStale();
    }
    StyleAnimationRecord& record = running[entry.index];
    record.keyframes_rule = entry.keyframes_rule;
    HeapWriteBarrier(&data, entry.keyframes_rule);
    record.rule_version = entry.rule_version;
    record.timing = entry.timing;
  }

  // Removed animations are cancelled, from the last position down so that the positions still to
  // come stay valid.
  const std::vector<uint64_t>& cancelled = update.cancelled_animations();
  // With positions 1 and 3 to remove, 3 goes first; erasing 1 first would move the other entry to
  // position 2 and the wrong one would be erased.
  for (auto it = cancelled.rbegin(); it != cancelled.rend(); ++it) {
    if (*it >= running.size()) continue;
    if (Animation* animation = running[*it].animation) {
      animation->Cancel();
      animation->Tick(TimingRefreshReason::kOnDemand);
    }
    running.erase(running.begin() + static_cast<ptrdiff_t>(*it));
  }

  // New animations are created, played (and paused when their play state says so) and brought
  // up to date at once.
  Document* document = element.document();
  DocumentTimeline* timeline = document != nullptr ? DocumentTimeline::Of(*document) : nullptr;
  const StyleTransitionParts& parts = CurrentStyleTransitionParts();
  for (const AnimationToStart& entry : update.new_animations()) {
    if (entry.effect == nullptr) continue;
    EffectEventDelegate* notifier = parts.create_animation_event_notifier != nullptr
                                        ? parts.create_animation_event_notifier(element, entry.name)
                                        : nullptr;
    // Takes over the model and timing that the pending effect already used for the new style's
    // first values, so the running animation agrees with them. Priority 0 marks it as an
    // animation, not a transition.
    KeyframeEffect* effect = KeyframeEffect::Create(&element, entry.effect->model(),
                                                    entry.effect->timing(), 0, notifier);
    Animation* animation = CreateAndPlayAnimation(timeline, effect);
    if (animation == nullptr) continue;
    animation->set_id(entry.name.string());
    // The animation was created playing, so a paused play state is applied as a separate step,
    // before the tick that brings it up to date.
    if (entry.effect->paused()) {
      BindingErrorState errors;
      animation->Pause(&errors);
    }
    animation->Tick(TimingRefreshReason::kOnDemand);
    // Appended at the end, so the running list follows the order of starting and its positions are
    // not positions in the style's lists.
    running.push_back(StyleAnimationRecord::Construct(animation, entry));
    HeapWriteBarrier(&data, animation);
    HeapWriteBarrier(&data, entry.keyframes_rule);
  }

  // Reads the same pending update, so it has to run before the update is cleared.
  CommitTransitionChanges(data, element);
  update.Clear();
}

void StopAllStyleAnimations(ElementAnimationData& data) {
  // The lists are emptied only after both loops, so nothing is erased while it is being walked.
  for (const StyleAnimationRecord& record : data.running_style_animations()) {
    if (record.animation == nullptr) continue;
    record.animation->Cancel();
    record.animation->Tick(TimingRefreshReason::kOnDemand);
  }
  data.running_transitions().ForEach([&](auto& bucket) {
    if (bucket.value.animation == nullptr) return;
    bucket.value.animation->Cancel();
    bucket.value.animation->Tick(TimingRefreshReason::kOnDemand);
  });
  // Swapping with an empty temporary also frees the list's storage, which clear() would keep.
  std::vector<StyleAnimationRecord>().swap(data.running_style_animations());
  data.running_transitions().Clear();
  // Drops changes not yet committed, so a later commit can't start animations computed before the
  // stop.
  data.pending_update().Clear();
}

}  // namespace engine
