#include "engine/animation/element_animation_hooks.h"

#include "engine/animation/compositor/compositor_eligibility.h"
#include "engine/animation/document_timeline.h"
#include "engine/animation/effects/element_effect_stack.h"
#include "engine/animation/element_animation_data.h"
#include "engine/animation/interpolation/interpolation_handler_registry.h"
#include "engine/animation/interpolation/keyframe_pair_interpolation.h"
#include "engine/css/parser/property_registry.h"
#include "engine/css/resolver/style_animation_hooks.h"
#include "engine/css/resolver/style_resolution_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/script_interfaces/element_animate_hook.h"

namespace engine {

void AnimateElementMethod(const v8::FunctionCallbackInfo<v8::Value>& info);  // bindings

namespace {

// Properties below this id are applied before the font is built.
constexpr int32_t kFirstLowPriorityProperty = 37;

bool IsHighPriority(const AnimatedPropertyKey& key) {
  return key.kind == AnimatedPropertyKey::kStyleProperty &&
         key.property_id() < kFirstLowPriorityProperty;
}

void UpdateFlags(Element& element, ComputedStyle* style) {
  if (ElementAnimationData* data = ElementAnimationData::From(element)) {
    data->UpdateStyleAnimationFlags(style);
  }
}

const StyleAnimationHooks kStyleHooks = {&ApplyAnimatedValues, &UpdateFlags};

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
  auto* timeline = static_cast<DocumentTimeline*>(document.animation_timeline());
  if (timeline == nullptr || timeline->outdated_animation_count() == 0) return;
  timeline->AdvanceAnimations(TimingRefreshReason::kOnDemand);
}

}  // namespace

bool ApplyAnimatedValues(StyleResolutionState& state, Element& element) {
  ElementAnimationData* data = ElementAnimationData::From(element);
  if (data == nullptr || data->samples().empty()) return false;
  ElementEffectStack::SortSamples(data->samples());
  InterpolationStackMap map;
  for (const base::RefPtr<EffectSample>& sample : data->samples()) {
    ElementEffectStack::CollectActiveInterpolations(sample->interpolations(), nullptr, &map);
  }
  if (map.size() == 0) return false;
  InterpolationHandlerRegistry registry(PropertyRegistry::OfDocument(element.document()));
  InterpolationContext context{&registry, &state, state.style()};
  bool applied = false;
  auto apply = [&](bool high_priority) {
    map.ForEach([&](auto& bucket) {
      if (IsHighPriority(bucket.key) != high_priority) return;
      for (const base::RefPtr<Interpolation>& interpolation : bucket.value) {
        if (!interpolation || !interpolation->IsKeyframePair()) return;
      }
      if (bucket.value.empty()) return;
      KeyframePairInterpolation::ApplyStack(bucket.value, context);
      applied = true;
    });
  };
  apply(true);
  state.UpdateFont();
  apply(false);
  return applied;
}

void InstallElementAnimationHooks() {
  ElementAnimationData::InstallRecordMaker();
  SetElementAnimationListing(&g_record_listing);
  SetStyleAnimationHooks(&kStyleHooks);
  SetElementAnimateMethod(&AnimateElementMethod);
  Document::SetAnimationTimingUpdater(&UpdateOutdatedAnimations);
}

}  // namespace engine
