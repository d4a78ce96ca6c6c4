/*
 * Turns a style change into a plan of transitions without starting or stopping any itself: the
 * results go into the AnimationUpdate passed in. ComputeTransitionChanges walks the new style's
 * transition list for one pass and hands single properties to ExamineTransitionForKey, which
 * shares a stack-held context with it and records cancellations and new effects. A sweep over the
 * running transitions then relies on the keys gathered during the walk, and
 * CollectTransitionInterpolations comes last because it reads what both steps recorded. Other code
 * reaches these functions through the table that InstallStyleTransitionParts fills.
 */
#include "engine/animation/transition_update.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/animation/animation.h"
#include "engine/animation/animation_event_notifiers.h"
#include "engine/animation/compositor/compositor_eligibility.h"
#include "engine/animation/effects/detached_effect.h"
#include "engine/animation/effects/element_effect_stack.h"
#include "engine/animation/effects/transition_endpoint.h"
#include "engine/animation/effects/transition_keyframe_model.h"
#include "engine/animation/element_animation_data.h"
#include "engine/animation/interpolation/computed_value_snapshots.h"
#include "engine/animation/interpolation/interpolation_handler_registry.h"
#include "engine/animation/keyframe_effect.h"
#include "engine/animation/keyframe_snapshot_refresh.h"
#include "engine/animation/style_animation_update.h"
#include "engine/animation/timing/style_timing_lists.h"
#include "engine/css/computed/computed_style_difference.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/parser/property_registry.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_animation_data.h"

namespace engine {
namespace {

using runtime_base::TransitionProperty;
using runtime_base::TransitionStyleData;

// Flag bit of a transition list's property ids that the list's own parsing may set.
constexpr int32_t kPropertyIdFlag = 0x200;

// The property id a key is compared and named under: its own for style properties, the custom
// property id for every other kind.
int32_t ComparedPropertyId(const AnimatedPropertyKey& key) {
  return key.kind == AnimatedPropertyKey::kStyleProperty ? key.property_id() : kPropertyVariable;
}

// Two snapshots of one property hold the same value. Properties without snapshots (both null)
// count as unchanged, so a running transition of one is never retargeted to an unknown value.
bool SameSnapshot(const ComputedValueSnapshot* a, const ComputedValueSnapshot* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->Kind() == b->Kind() && a->Equals(*b);
}

// Shorter lists repeat: with three properties and two durations, entry 2 takes duration 2 % 2 = 0.
// The list must not be empty, since the modulo would divide by zero; callers test that first.
template <typename T>
const T& ListEntry(const std::vector<T>& list, size_t index) {
  return list[index % list.size()];
}

// The style the element's box holds, or null without a box.
const ComputedStyle* BoxStyle(const Element& element) {
  LayoutNode* layout_node = element.GetLayoutNode();
  if (layout_node == nullptr) return nullptr;
  return DomServices::Current().layout->StyleOfLayoutNode(layout_node);
}

// The interpolator of `key` that converts both styles' values and merges them; null when none
// does (the property does not transition between these values).
const PropertyInterpolator* MergeStyleValues(const TransitionUpdateContext& context,
                                             const AnimatedPropertyKey& key, ConvertedValue* start,
                                             ConvertedValue* end) {
  const InterpolatorList* interpolators = context.interpolators->Get(key);
  if (interpolators == nullptr) return nullptr;
  // The two contexts differ only in the style they read, so an interpolator converts the old and
  // the new value under the same conditions.
  InterpolationContext before{context.interpolators, nullptr, context.old_style};
  InterpolationContext after{context.interpolators, nullptr, context.new_style};
  for (const PropertyInterpolator* interpolator : *interpolators) {
    ConvertedValue from = interpolator->ConvertUnderlying(before);
    ConvertedValue to = interpolator->ConvertUnderlying(after);
    // The first interpolator that converts both values and merges them wins; `start` and `end`
    // stay untouched until one does.
    if (!from || !to) continue;
    ConvertedPair merged = interpolator->MergeSingles(from.Clone(), to.Clone());
    if (!merged) continue;
    *start = {std::move(merged.start), merged.fixed};
    *end = {std::move(merged.end), merged.fixed};
    return interpolator;
  }
  return nullptr;
}

// The animation behind a sample's effect (null once the effect dropped the sample).
Animation* AnimationOfSample(const EffectSample& sample) {
  if (sample.owner() == nullptr) return nullptr;
  return static_cast<KeyframeEffect*>(sample.owner())->owning_animation();
}

EffectEventDelegate* MakeAnimationEventNotifier(Element& element, const InternedString& name) {
  return MakeGarbageCollected<StyleAnimationEventNotifier>(&element, name);
}

EffectEventDelegate* MakeTransitionEventNotifier(Element& element, const AnimatedPropertyKey& key) {
  return MakeGarbageCollected<TransitionEventNotifier>(&element, key);
}

}  // namespace

bool IsStandardTransitionKey(const AnimatedPropertyKey& key) {
  return key.kind == AnimatedPropertyKey::kStyleProperty ||
         key.kind == AnimatedPropertyKey::kPresentationAttribute;
}

bool IsCustomPropertyTransitionKey(const AnimatedPropertyKey& key) {
  return key.kind == AnimatedPropertyKey::kCustomProperty;
}

const std::vector<int32_t>& AllAnimatableProperties() {
  static const std::vector<int32_t>* const properties = [] {
    auto* ids = new std::vector<int32_t>();
    for (int32_t id = 3; id <= 420; ++id) {
      if (id == 390 || id == 391 || id == 407 || id == 408 || id == 409) continue;
      if (IsAnimatableProperty(id)) ids->push_back(id);
    }
    return ids;
  }();
  return *properties;
}

void ComputeTransitionChanges(AnimationUpdate& update, int32_t pass, Element* element,
                              const ComputedStyle& style) {
  if (element == nullptr) return;
  Document* document = element->document();
  if (document == nullptr) return;
  const int32_t mode = document->transition_mode();
  if (mode == 1 || mode == 2) return;

  TransitionUpdateContext context;
  context.update = &update;
  context.element = element;
  context.new_style = &style;
  context.data = ElementAnimationData::From(*element);
  context.running = context.data != nullptr ? &context.data->running_transitions() : nullptr;
  // On an animation-only change the list is not walked, so `listed` stays empty. The sweep below
  // has to test this flag too, or it would cancel every running transition of the pass.
  const bool animation_only = context.data != nullptr && context.data->IsAnimationOnlyChange();
  InterpolationHandlerRegistry interpolators(PropertyRegistry::OfDocument(document));
  context.interpolators = &interpolators;

  // Walk the new style's transition list against the style the box holds.
  bool all_listed = false;
  // Null without a box. The walk is then skipped, as it is for display none, and with nothing
  // listed the sweep cancels the pass's running transitions.
  context.old_style = BoxStyle(*element);
  const TransitionStyleData* transitions = style.extra().transitions.get();
  context.transitions = transitions;
  if (!animation_only && style.BoxKind() != kDisplayNone && context.old_style != nullptr &&
      transitions != nullptr && !transitions->properties.empty()) {
    for (size_t i = 0; i < transitions->properties.size(); ++i) {
      const TransitionProperty& entry = transitions->properties[i];
      // Noted in both passes, ahead of the pass check: `all` starts no custom property transition
      // in pass 0, but it still keeps the running ones from being cancelled as unlisted.
      if (entry.kind == TransitionProperty::kPropertyId &&
          entry.property == runtime_base::kTransitionAllProperties) {
        all_listed = true;
      }
      if (pass == kStandardTransitionPass && entry.kind == TransitionProperty::kPropertyId) {
        // Animatable ids end at 420 (0x1A4), below 0x200, so clearing the flag bit leaves such an
        // id intact: 0x205 becomes 5.
        const int32_t id = entry.property & ~kPropertyIdFlag;
        const bool all = id == runtime_base::kTransitionAllProperties;
        if (all) {
          for (int32_t k : AllAnimatableProperties()) {
            ExamineTransitionForKey(context, AnimatedPropertyKey::ForProperty(k), i);
          }
          continue;
        }
        // No longhands means the id is a property of its own. A shorthand is examined longhand by
        // longhand, each with the same index `i`, so they share that entry's duration, delay and
        // easing.
        const LonghandList longhands = ShorthandLonghands(id);
        if (longhands.count == 0) {
          if (IsAnimatableProperty(id)) {
            ExamineTransitionForKey(context, AnimatedPropertyKey::ForProperty(id), i);
          }
          continue;
        }
        for (uint32_t n = 0; n < longhands.count; ++n) {
          const int32_t k = longhands.longhands[n];
          if (IsAnimatableProperty(k)) {
            ExamineTransitionForKey(context, AnimatedPropertyKey::ForProperty(k), i);
          }
        }
      } else if (pass == kCustomPropertyTransitionPass &&
                 entry.kind == TransitionProperty::kCustomName && entry.name.size() >= 2 &&
                 entry.name[0] == '-' && entry.name[1] == '-') {
        RefString text;
        MakeRefStringFromUtf8(&text, entry.name.data(), entry.name.size());
        const InternedString name(text);
        ExamineTransitionForKey(context, AnimatedPropertyKey::ForCustomProperty(name), i);
      }
    }
  }

  // Running transitions of this pass that the list no longer names are cancelled; those that
  // finished are forgotten.
  if (context.running != nullptr) {
    context.running->ForEach([&](const auto& bucket) {
      const bool of_pass = pass == kCustomPropertyTransitionPass
                               ? bucket.key.kind == AnimatedPropertyKey::kCustomProperty
                               : bucket.key.kind != AnimatedPropertyKey::kCustomProperty;
      // A pass lists only keys of its own kind; without this test the other pass's transitions
      // would look unlisted and be cancelled.
      if (!of_pass) return;
      // Cancelling takes precedence: a finished transition that is no longer listed is recorded as
      // cancelled, not as finished. Only the update's sets change here, never the map being
      // iterated.
      if (!all_listed && !animation_only && !context.listed.Contains(bucket.key)) {
        update.cancelled_transitions().Add(bucket.key);
      } else if (bucket.value.animation != nullptr && bucket.value.animation->finished_flag()) {
        update.finished_transitions().Add(bucket.key);
      }
    });
  }

  CollectTransitionInterpolations(update, pass, element);
}

// Works by elimination: each early return leaves the property without a new transition. Once the
// running transition has been marked cancelled, a later return means it ends with no successor.
void ExamineTransitionForKey(TransitionUpdateContext& context, const AnimatedPropertyKey& key,
                             size_t index) {
  AnimationUpdate& update = *context.update;
  // Recorded before any return, because a property that is named but starts nothing must still
  // count as listed; otherwise the sweep would cancel its running transition.
  context.listed.Add(key);

  // A property a style-driven animation animates does not transition.
  if (update.animation_interpolations().Contains(key)) return;
  if (context.data != nullptr && context.data->previous_animation_interpolations().Contains(key)) {
    return;
  }

  // A running transition towards the same value continues; one towards another value is
  // cancelled, and remembered when the new value is where it started (it is being reversed).
  SnapshotRef to;
  // Points into the running map, which this function reads but does not change, so the record
  // stays valid to the end of the call.
  const TransitionRecord* interrupted = nullptr;
  if (context.running != nullptr) {
    if (const auto* running = context.running->Find(key)) {
      to = SnapshotFromStyle(key, *context.new_style);
      if (SameSnapshot(to.get(), running->value.to.get())) return;
      update.cancelled_transitions().Add(key);
      // The null test matters: SameSnapshot treats two nulls as equal, which would make a property
      // without snapshots look like a reversal.
      if (to != nullptr && SameSnapshot(to.get(), running->value.reversing_adjusted_start.get())) {
        interrupted = &running->value;
      }
    }
  }

  // Only a changed value starts a transition; of custom properties only registered ones.
  if (key.kind == AnimatedPropertyKey::kCustomProperty) {
    const InternedString name(RefString(key.name_record()));
    const PropertyRegistry* registry = PropertyRegistry::OfDocument(context.element->document());
    if (registry == nullptr || registry->Find(name) == nullptr) return;
    if (CustomPropertiesEqual(RefStringToUtf8(name.string()), *context.old_style,
                              *context.new_style)) {
      return;
    }
  } else if (StylePropertiesEqual(ComparedPropertyId(key), *context.old_style,
                                  *context.new_style)) {
    return;
  }
  // Already taken if a running transition was found above; otherwise this is the first need for
  // it.
  if (to == nullptr) to = SnapshotFromStyle(key, *context.new_style);
  SnapshotRef from = SnapshotFromStyle(key, *context.old_style);

  ConvertedValue start;
  ConvertedValue end;
  const PropertyInterpolator* interpolator = MergeStyleValues(context, key, &start, &end);
  if (interpolator == nullptr) return;

  // The entry's timing; a transition never fills.
  const TransitionStyleData& transitions = *context.transitions;
  // Empty lists leave the default record's values in place.
  AnimationTiming timing = AnimationTiming::DefaultRecord();
  if (!transitions.delays.empty()) timing.start_delay = ListEntry(transitions.delays, index);
  if (!transitions.durations.empty()) {
    timing.iteration_duration = ListEntry(transitions.durations, index);
  }
  if (!transitions.timing_functions.empty()) {
    timing.timing_function =
        TimingFunctionFromStyle(ListEntry(transitions.timing_functions, index));
  }
  timing.fill_mode = FillMode::kNone;
  // Delay and duration count together: a delay of -1 with a duration of 1 gives 0 and starts
  // nothing. RemoveKey takes back what an earlier entry may have added for the same key, as in
  // `all 1s, opacity 0s`. The negated comparison also catches NaN.
  if (!(timing.start_delay + timing.iteration_duration > 0)) {
    update.new_transitions().RemoveKey(key);
    return;
  }

  // Reversing an interrupted transition: it runs back from where that one was headed, over the
  // part of the time the interrupted one had covered.
  double factor = 1;
  SnapshotRef reversing_adjusted_start = from;
  if (interrupted != nullptr && interrupted->animation != nullptr &&
      interrupted->animation->effect() != nullptr &&
      interrupted->animation->effect()->IsKeyframeEffect()) {
    const double progress =
        static_cast<KeyframeEffect*>(interrupted->animation->effect())->CurrentProgress();
    // NaN progress leaves the factor at 1 and the adjusted start at the old value, so the
    // transition runs at full length.
    if (!std::isnan(progress)) {
      // Storing the interrupted target as the adjusted start lets a further reversal be recognised
      // by the comparison above.
      reversing_adjusted_start = interrupted->to;
      // A first transition has factor 1, so interrupted at progress 0.25 it gives 1 * 0.25 + 0 =
      // 0.25, and a duration of 1 becomes 0.25. Interrupting that one at 0.5 gives 0.25 * 0.5 +
      // 0.75 = 0.875. The next line clamps the result to 0..1 for progress outside that range.
      factor = interrupted->reversing_shortening_factor * progress +
               (1 - interrupted->reversing_shortening_factor);
      factor = factor >= 1 ? 1 : std::max(0.0, factor);
      timing.iteration_duration *= factor;
      // A negative delay skips into the transition and shrinks with it; a positive one is waited
      // out in full.
      if (timing.start_delay < 0) timing.start_delay *= factor;
    }
  }

  // A positive delay becomes a first stretch of the keyframes that holds the start value.
  double hold = 0;
  // With fill mode none, a real delay would not show the start value, hence the fold. A delay of 1
  // and a duration of 3 become an iteration of 4 with the hold ending at 1 / 4 = 0.25. The divisor
  // stays above zero even if the factor shrank the duration to 0; the hold then ends at 1. Without
  // a positive delay, the first two keyframes both sit at offset 0.
  if (timing.start_delay > 0) {
    timing.iteration_duration += timing.start_delay;
    hold = timing.start_delay / timing.iteration_duration;
    timing.start_delay = 0;
  }

  // Only properties that can be accelerated carry snapshots in their keyframes; the others get an
  // empty reference.
  const bool accelerated = IsAcceleratableProperty(ComparedPropertyId(key));
  const SnapshotRef no_snapshot;
  auto first =
      TransitionEndpoint::Create(key, TypedConvertedValue::Create(interpolator, start.Clone()),
                                 accelerated ? from : no_snapshot);
  first->set_offset(0);
  auto held =
      TransitionEndpoint::Create(key, TypedConvertedValue::Create(interpolator, start.Clone()),
                                 accelerated ? from : no_snapshot);
  held->set_offset(hold);
  // The easing sits on the held keyframe, so it shapes only the stretch from there to the end. As
  // the effect's own timing it would bend the hold as well, so linear takes its place once it has
  // been moved out.
  held->SetEasing(std::move(timing.timing_function));
  timing.timing_function = TimingFunctionRef::Share(TimingFunction::SharedLinear());
  auto last = TransitionEndpoint::Create(
      key, TypedConvertedValue::Create(interpolator, end.Clone()), accelerated ? to : no_snapshot);
  last->set_offset(1);
  KeyframeVector keyframes = {first, held, last};

  KeyframeModel* model = CreateTransitionKeyframeModel(keyframes, TimingFunctionRef());
  PendingEffect* effect = DetachedEffect::Create(model, timing, false, 0);
  // The snapshots are moved only now, after the endpoints above have used them. The factor is
  // stored along with them, for the calculation above if this transition is interrupted in turn.
  update.AddTransitionToStart(key, std::move(from), std::move(to),
                              std::move(reversing_adjusted_start), factor, effect);
}

// Builds a fresh map for one pass and moves it over the old one, so nothing from an earlier call
// remains. A null element contributes no running samples, but new transitions still count.
void CollectTransitionInterpolations(AnimationUpdate& update, int32_t pass, Element* element) {
  const PropertyFilter filter = pass == kStandardTransitionPass
                                    ? PropertyFilter(&IsStandardTransitionKey)
                                    : PropertyFilter(&IsCustomPropertyTransitionKey);
  ElementAnimationData* data = element != nullptr ? ElementAnimationData::From(*element) : nullptr;
  PropertyInterpolationMap result;

  // The running transitions' samples (skipping the cancelled ones when anything starts or
  // stops), then the first values of the new transitions.
  AnimationPointerSet excluded;
  const bool changes =
      update.new_transitions().size() > 0 || update.cancelled_transitions().size() > 0;
  if (changes && data != nullptr) {
    update.cancelled_transitions().ForEach([&](const auto& bucket) {
      if (const auto* running = data->running_transitions().Find(bucket.key)) {
        if (running->value.animation != nullptr) excluded.Add(running->value.animation);
      }
    });
  }
  if (data != nullptr) {
    // Sorting comes before collecting, so samples are added to the result in stack order.
    ElementEffectStack::SortSamples(data->samples());
    for (const base::RefPtr<EffectSample>& sample : data->samples()) {
      // A record whose effect dropped it names no effect and adds nothing.
      if (sample->owner() == nullptr || sample->priority() != 1) continue;
      if (changes) {
        Animation* animation = AnimationOfSample(*sample);
        // A cancelled transition still has its sample here; without the skip its value would be
        // collected along with that of its replacement.
        if (animation != nullptr && excluded.Contains(animation)) continue;
      }
      ElementEffectStack::CollectActiveInterpolations(sample->interpolations(), &filter, &result);
    }
  }
  if (update.new_transitions().size() > 0) {
    // New transitions have no samples among the element's yet, so their values are collected from
    // the detached effects.
    std::vector<DetachedEffect*> effects;
    update.new_transitions().ForEach([&](const auto& bucket) {
      if (bucket.value.effect != nullptr) effects.push_back(bucket.value.effect);
    });
    ElementEffectStack::CollectFromInertEffects(effects, &filter, &result);
  }

  // What style-driven animations animate shows their values, not a transition's.
  if (update.animation_interpolations().size() > 0 && result.size() > 0) {
    update.animation_interpolations().ForEach(
        [&](const auto& bucket) { (void)result.RemoveKey(bucket.key); });
  }

  if (pass == kStandardTransitionPass) {
    update.standard_transition_interpolations() = std::move(result);
  } else {
    update.custom_transition_interpolations() = std::move(result);
  }
}

bool SetTransitionKeyframeValue(const Interpolation& interpolation, Keyframe* first,
                                Keyframe* second) {
  // A null keyframe or one of another type casts to null. Every check comes before the first
  // write, which is why a false result leaves both keyframes as they were.
  const auto* mix = dynamic_cast<const TransitionValueMix*>(&interpolation);
  auto* start = dynamic_cast<TransitionEndpoint*>(first);
  auto* held = dynamic_cast<TransitionEndpoint*>(second);
  if (mix == nullptr || start == nullptr || held == nullptr) return false;
  // Only the replaced transition's own property may be carried over.
  if (!(start->key() == mix->key()) || !(held->key() == mix->key())) return false;
  std::unique_ptr<TypedConvertedValue> value = mix->CurrentTypedValue();
  if (value == nullptr) return false;
  SnapshotRef snapshot = mix->CurrentCompositorValue();
  // The clone has to be taken before the move, which leaves `value` empty; the snapshot below
  // follows the same order.
  held->SetValue(value->Clone());
  start->SetValue(std::move(value));
  held->SetAcceleratedValue(snapshot);
  start->SetAcceleratedValue(std::move(snapshot));
  return true;
}

// Gathers the entry points into one table and hands it over in a single call, so the update code
// can call them through pointers.
void InstallStyleTransitionParts() {
  StyleTransitionParts parts;
  parts.compute_transition_changes = &ComputeTransitionChanges;
  parts.collect_keyframe_refreshes = &CollectKeyframeRefreshes;
  parts.refresh_all_keyframe_snapshots = &RefreshAllKeyframeSnapshots;
  parts.create_animation_event_notifier = &MakeAnimationEventNotifier;
  parts.create_transition_event_notifier = &MakeTransitionEventNotifier;
  parts.set_transition_keyframe_value = &SetTransitionKeyframeValue;
  parts.create_transition_keyframe_model = &CreateTransitionKeyframeModel;
  SetStyleTransitionParts(parts);
}

}  // namespace engine
