/*
 * Feeds animated and transitioning values into style resolution through a table of hook functions.
 * The update of one resolution hangs on its StyleResolutionState: it is built from the element and
 * its style, its interpolations are applied to that style in passes, and a non-empty one is copied
 * into the element's ElementAnimationData as the pending update. Other hooks decide whether a kept
 * base style can be reused and refresh the style's animation flags. The code also lists an
 * element's animations for the compositor checks and ticks outdated animations on demand.
 * InstallElementAnimationHooks registers all of it.
 */
#include "engine/animation/element_animation_hooks.h"

#include "engine/animation/compositor/compositor_eligibility.h"
#include "engine/animation/document_timeline.h"
#include "engine/animation/effects/element_effect_stack.h"
#include "engine/animation/element_animation_data.h"
#include "engine/animation/interpolation/interpolation_handler_registry.h"
#include "engine/animation/interpolation/keyframe_pair_interpolation.h"
#include "engine/animation/interpolation/transition_interpolation.h"
#include "engine/animation/style_animation_update.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/parser/property_registry.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/pending_style_resources.h"
#include "engine/css/resolver/style_animation_hooks.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/script_interfaces/element_animate_hook.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

void AnimateElementMethod(const v8::FunctionCallbackInfo<v8::Value>& info);  // bindings

namespace {

// Properties below this id are applied before the font is built.
constexpr int32_t kFirstLowPriorityProperty = 37;

// Which properties one application pass takes: the font-affecting ones, the rest, or the custom
// properties.
enum class AnimatedPass { kHigh, kLow, kCustom };

// Custom property keys all count as kPropertyVariable, whatever their name. Both numeric ranges
// are closed at the far ends: id 15 and id 36 are in the high pass, 37 and 421 in the low pass,
// and 14 or 422 in neither.
bool InPass(const AnimatedPropertyKey& key, AnimatedPass pass) {
  const int32_t id =
      key.kind == AnimatedPropertyKey::kCustomProperty ? kPropertyVariable : key.property_id();
  switch (pass) {
    case AnimatedPass::kHigh:
      return id >= 15 && id < kFirstLowPriorityProperty;
    case AnimatedPass::kLow:
      return id >= kFirstLowPriorityProperty && id <= 421;
    case AnimatedPass::kCustom:
      return id == kPropertyVariable;
  }
  return false;
}

// Applies the buckets of `map` that `pass` takes to the style `state` builds; true when any
// applied.
bool ApplyAnimatedDeclarations(StyleResolutionState& state, const PropertyInterpolationMap& map,
                               AnimatedPass pass, InterpolationContext& context) {
  bool applied = false;
  map.ForEach([&](const auto& bucket) {
    // The callback returns nothing, so leaving it early skips one bucket and cannot end the walk
    // over the map.
    if (!InPass(bucket.key, pass) || bucket.value.empty() || !bucket.value.front()) return;
    const Interpolation& first = *bucket.value.front();
    // The first entry decides how the whole bucket is applied. Keyframe pairs go to ApplyStack
    // together, so one null or different entry among them leaves the property unapplied. For a
    // transition the front entry alone is applied, and a first entry of any other kind does
    // nothing.
    if (first.IsKeyframePair()) {
      for (const base::RefPtr<Interpolation>& interpolation : bucket.value) {
        if (!interpolation || !interpolation->IsKeyframePair()) return;
      }
      KeyframePairInterpolation::ApplyStack(bucket.value, context);
      applied = true;
    } else if (const auto* transition = dynamic_cast<const TransitionValueMix*>(&first)) {
      transition->Apply(state);
      applied = true;
    }
  });
  return applied;
}

// The update is made on first need, so later steps of the same resolution add to the one object.
// Its plain new is matched by the delete in DestroyUpdate.
AnimationUpdate& EnsureUpdate(StyleResolutionState& state) {
  if (state.animation_update() == nullptr) state.SetAnimationUpdate(new AnimationUpdate());
  return *state.animation_update();
}

bool HoldsCustomPropertyKey(const PropertyInterpolationMap& map) {
  bool found = false;
  map.ForEach([&](const auto& bucket) { found = found || IsCustomPropertyKey(bucket.key); });
  return found;
}

// The state's own element is preferred, with `element` as the fallback, and both may be null. The
// transition part is optional: a null function pointer is skipped. It is called with 0 here and
// with 1 from ApplyUpdateValues.
void BuildAnimationUpdate(StyleResolutionState& state, Element* element) {
  AnimationUpdate& update = EnsureUpdate(state);
  const Element* resolved = state.element() != nullptr ? state.element() : element;
  if (resolved != nullptr && state.style() != nullptr) {
    ComputeStyleAnimationChanges(update, element, *resolved, *state.style(), state.parent_style());
    if (auto* compute = CurrentStyleTransitionParts().compute_transition_changes) {
      compute(update, 0, element, *state.style());
    }
  }
  // Set even when there was no element or style to work from, so ApplyUpdateValues does not build
  // a second time.
  state.set_animation_update_computed();
  // Custom transitions have a map of their own, so its size is enough. The animation map mixes
  // custom keys with the others and has to be searched. The flag is only raised here, not lowered.
  if (!state.animating_custom_properties() &&
      (update.custom_transition_interpolations().size() != 0 ||
       HoldsCustomPropertyKey(update.animation_interpolations()))) {
    state.set_animating_custom_properties();
  }
}

// The context holds the style pointer as it is at this call; a caller that goes on after the
// state's style may have changed must set underlying_style again.
InterpolationContext ContextFor(StyleResolutionState& state, Element* element,
                                InterpolationHandlerRegistry& registry) {
  (void)element;
  return InterpolationContext{&registry, &state, state.style()};
}

bool ApplyUpdateValues(StyleResolutionState& state, Element* element) {
  ComputedStyle* style = state.style();
  if (style == nullptr) return false;
  // A style with animations, or an element that already has a record, needs the update built,
  // unless an earlier hook call did so. A style with transitions alone goes on without that build,
  // and with neither there is nothing to apply.
  if (style->extra().animations || (element != nullptr && element->HasAnimationRecord())) {
    if (!state.animation_update_computed()) BuildAnimationUpdate(state, element);
  } else if (!style->extra().transitions) {
    return false;
  }
  AnimationUpdate& update = EnsureUpdate(state);
  const StyleTransitionParts& parts = CurrentStyleTransitionParts();
  const Element* resolved = state.element() != nullptr ? state.element() : element;
  if (resolved != nullptr) {
    if (parts.collect_keyframe_refreshes != nullptr) {
      parts.collect_keyframe_refreshes(update, element, *resolved, *style, state.parent_style(),
                                       state.viewport_resized());
    }
    if (parts.compute_transition_changes != nullptr) {
      parts.compute_transition_changes(update, 1, element, *style);
    }
    if (parts.refresh_all_keyframe_snapshots != nullptr) {
      parts.refresh_all_keyframe_snapshots(*resolved, update, *style, state.parent_style());
    }
  }
  // Tested only after the optional parts have had their chance to add to the update. The link
  // modes are still untouched, so this return has nothing to restore.
  if (update.IsEmpty()) return false;
  // Saved because the link modes are shared state of the resolution and are widened below. With
  // regular true, visited false and a non-zero link state, the passes run with true and true, and
  // the last SetLinkModes goes back to true and false.
  const bool regular = state.apply_to_regular();
  const bool visited = state.apply_to_visited();
  if (style->LinkState() != 0) state.SetLinkModes(regular, true);
  InterpolationHandlerRegistry registry(
      PropertyRegistry::OfDocument(element != nullptr ? element->document() : nullptr));
  InterpolationContext context = ContextFor(state, element, registry);
  bool applied = false;
  // In both passes animations go before transitions, so a property held by both maps gets its
  // transition value last.
  applied |= ApplyAnimatedDeclarations(state, update.animation_interpolations(),
                                       AnimatedPass::kHigh, context);
  applied |= ApplyAnimatedDeclarations(state, update.standard_transition_interpolations(),
                                       AnimatedPass::kHigh, context);
  // Has to stand between the passes: the low pass may resolve font-relative lengths, which need
  // the font that the high pass has just changed.
  state.UpdateFont();
  // Read again after the font step, so that the low pass works on the style the state holds now.
  context.underlying_style = state.style();
  applied |= ApplyAnimatedDeclarations(state, update.animation_interpolations(), AnimatedPass::kLow,
                                       context);
  applied |= ApplyAnimatedDeclarations(state, update.standard_transition_interpolations(),
                                       AnimatedPass::kLow, context);
  LoadPendingResources(state);
  state.SetLinkModes(regular, visited);
  return applied;
}

// Custom properties are left out by ApplyUpdateValues and handled here alone. This hook makes no
// update itself, so without an earlier BuildAnimationUpdate it finds null and does nothing.
void ApplyCustomValues(StyleResolutionState& state) {
  AnimationUpdate* update = state.animation_update();
  if (update == nullptr || state.style() == nullptr) return;
  Element* element = state.element();
  InterpolationHandlerRegistry registry(
      PropertyRegistry::OfDocument(element != nullptr ? element->document() : nullptr));
  InterpolationContext context = ContextFor(state, element, registry);
  (void)ApplyAnimatedDeclarations(state, update->animation_interpolations(), AnimatedPass::kCustom,
                                  context);
  (void)ApplyAnimatedDeclarations(state, update->custom_transition_interpolations(),
                                  AnimatedPass::kCustom, context);
}

// An empty update returns before the record is touched: no record is made for it, and a pending
// update stored earlier stays as it was.
void StoreUpdate(StyleResolutionState& state, Element& element) {
  AnimationUpdate* update = state.animation_update();
  if (update == nullptr || update->IsEmpty()) return;
  ElementAnimationData* data = ElementAnimationData::Ensure(element);
  if (data == nullptr) return;
  data->pending_update().Clear();
  data->pending_update().CopyFrom(*update);
  // The record keeps what the update names from now on.
  for (const AnimationToStart& entry : update->new_animations()) {
    // Without the barrier, a marking pass under way that has already visited the record could miss
    // this object, and it could be collected while the record still points to it.
    HeapWriteBarrier(data, entry.effect);
    HeapWriteBarrier(data, entry.keyframes_rule);
  }
  for (const AnimationChange& entry : update->updated_animations()) {
    HeapWriteBarrier(data, entry.effect);
    HeapWriteBarrier(data, entry.keyframes_rule);
  }
  update->new_transitions().ForEach(
      [&](const auto& bucket) { HeapWriteBarrier(data, bucket.value.effect); });
}

void DestroyUpdate(AnimationUpdate* update) { delete update; }

// Uses From, not Ensure, so an element that was never animated gets no record and its style is
// left alone.
void UpdateFlags(Element& element, ComputedStyle* style) {
  if (ElementAnimationData* data = ElementAnimationData::From(element)) {
    data->UpdateStyleAnimationFlags(style);
  }
}

bool ApplyValuesHook(StyleResolutionState& state, Element* element) {
  return ApplyUpdateValues(state, element);
}

// Null means that no kept style can be reused. The out parameter is written only when it becomes
// true, so the caller must set it to false beforehand.
const ComputedStyle* BaseStyleOf(const Element& element, const ComputedStyle* parent_style,
                                 bool* animates_custom_properties) {
  const ElementAnimationData* data = ElementAnimationData::From(element);
  if (data == nullptr) return nullptr;
  // Checked first, because other properties can depend on custom ones through var(), and a base
  // style resolved without the animated values would not show that.
  if (ElementEffectStack::AffectsCustomProperties(data->samples())) {
    *animates_custom_properties = true;
    return nullptr;
  }
  if (!data->IsAnimationOnlyChange() || data->base_style() == nullptr) return nullptr;
  // A parent restyled since the base was kept may have changed what the element inherits.
  if (data->base_parent_style() != parent_style) return nullptr;
  return data->base_style();
}

// A true `keep` is a request: UpdateBaseStyle still drops the base when the change is not
// animation-only.
void KeepBaseStyle(Element& element, const ComputedStyle* style, const ComputedStyle* parent_style,
                   bool keep) {
  ElementAnimationData* data = ElementAnimationData::From(element);
  if (data == nullptr) return;
  if (keep) {
    data->UpdateBaseStyle(style, parent_style);
  } else {
    data->ClearBaseStyle();
  }
}

// The entries are matched to the fields of StyleAnimationHooks by position, so their order must
// follow that struct.
const StyleAnimationHooks kStyleHooks = {
    &BuildAnimationUpdate, &ApplyValuesHook, &ApplyCustomValues, &StoreUpdate,
    &DestroyUpdate,        &UpdateFlags,     &BaseStyleOf,       &KeepBaseStyle};

// What the compositor eligibility code learns of an element's other animations: its record's
// samples and counted animations.
class RecordAnimationListing final : public ElementAnimationListing {
 public:
  bool HasAnimations(const Element& element) override {
    const ElementAnimationData* data = ElementAnimationData::From(element);
    return data != nullptr && data->HasActiveAnimationData();
  }
  void ListAnimations(const Element& element, std::vector<Animation*>* out) override {
    if (const ElementAnimationData* data = ElementAnimationData::From(element)) {
      data->ListAnimations(out);
    }
  }
};

RecordAnimationListing g_record_listing;

// Ticks, on demand, the animations marked stale since the timeline last served them (a new or
// changed animation samples now rather than at the next frame).
void UpdateOutdatedAnimations(Document& document) {
  // The cast is unchecked: a document's timeline has to be a DocumentTimeline or null.
  auto* timeline = static_cast<DocumentTimeline*>(document.animation_timeline());
  if (timeline == nullptr || timeline->outdated_animation_count() == 0) return;
  timeline->AdvanceAnimations(TimingRefreshReason::kOnDemand);
}

}  // namespace

bool ApplyAnimatedValues(StyleResolutionState& state, Element& element) {
  return ApplyUpdateValues(state, &element);
}

// Everything handed over is a function or an object of static lifetime, so the registered pointers
// last as long as the program runs.
void InstallElementAnimationHooks() {
  ElementAnimationData::InstallRecordMaker();
  SetElementAnimationListing(&g_record_listing);
  SetStyleAnimationHooks(&kStyleHooks);
  SetElementAnimateMethod(&AnimateElementMethod);
  Document::SetAnimationTimingUpdater(&UpdateOutdatedAnimations);
}

}  // namespace engine
