/*
 * Keeps the keyframe snapshots of one element's animations in step with its computed style.
 * CollectKeyframeRefreshes compares the style held by the element's layout node with the new one
 * and appends each animation whose snapshot changed to the update. RefreshAllKeyframeSnapshots
 * visits the element's listed animations and the effects waiting in the update, and works only on
 * models that still ask for a snapshot. Both go through KeyframeModelOfAnimation, so effects
 * without a style keyframe model drop out early.
 */
#include "engine/animation/keyframe_snapshot_refresh.h"

#include "engine/animation/animation.h"
#include "engine/animation/effects/detached_effect.h"
#include "engine/animation/effects/keyframe_model.h"
#include "engine/animation/element_animation_data.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/element.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// The style flag bits of animations that run on the compositor, one per property family.
constexpr uint32_t kCurrentAnimationFamilies =
    kHasCurrentOpacityAnimation | kHasCurrentTransformAnimation | kHasCurrentFilterAnimation |
    kHasCurrentBackdropFilterAnimation;

// The result is the old side of the comparisons in CollectKeyframeRefreshes; without a layout node
// there is nothing to compare with and that pass ends.
const ComputedStyle* BoxStyle(const Element& element) {
  LayoutNode* layout_node = element.GetLayoutNode();
  if (layout_node == nullptr) return nullptr;
  return DomServices::Current().layout->StyleOfLayoutNode(layout_node);
}

// The model's own flag decides, so a model that needs no snapshot costs one test. The result is
// dropped because nothing is listed for a restart here.
void RefreshIfNeeded(const AnimationEffect* effect, Element& element, const ComputedStyle& style,
                     const ComputedStyle* parent_style) {
  KeyframeModel* model = KeyframeModelOfAnimation(effect);
  if (model != nullptr && model->needs_compositor_snapshot()) {
    (void)model->ResnapshotAllAccelerated(element, style, parent_style);
  }
}

}  // namespace

KeyframeModel* KeyframeModelOfAnimation(const AnimationEffect* effect) {
  if (effect == nullptr) return nullptr;
  KeyframeModel* model = effect->EffectKeyframeModel();
  return model != nullptr && model->IsStyleKeyframeModel() ? model : nullptr;
}

void CollectKeyframeRefreshes(AnimationUpdate& update, Element* animating_element,
                              const Element& resolved_element, const ComputedStyle& style,
                              const ComputedStyle* parent_style, bool viewport_changed) {
  if (animating_element == nullptr) return;
  ElementAnimationData* data = ElementAnimationData::From(*animating_element);
  if (data == nullptr || data->IsAnimationOnlyChange()) return;
  const ComputedStyle* old_style = BoxStyle(*animating_element);
  if (old_style == nullptr) return;
  const uint32_t flags = old_style->extra().animation_flags;
  // Only the old style's flags are read. An opacity animation alone passes this test but leaves
  // zoom_changed false: a zoom going from 1 to 2 matters only with the transform bit set.
  if ((flags & kCurrentAnimationFamilies) == 0) return;
  // Note: NaN zooms compare unequal, which counts as a change.
  const bool zoom_changed = (flags & kHasCurrentTransformAnimation) != 0 &&
                            !(old_style->EffectiveZoom() == style.EffectiveZoom());

  Element& element = const_cast<Element&>(resolved_element);
  std::vector<Animation*> animations;
  data->ListAnimations(&animations);
  for (Animation* animation : animations) {
    KeyframeModel* model = KeyframeModelOfAnimation(animation->effect());
    if (model == nullptr) continue;
    bool refreshed = false;
    if ((zoom_changed || viewport_changed) &&
        model->Animates(AnimatedPropertyKey::ForProperty(kPropertyTransform))) {
      refreshed = model->ResnapshotAllAccelerated(element, style, parent_style);
    }
    // Also reached when the full pass above ran and returned false. BuildGroups goes first so that
    // has_synthetic_keyframes answers for built groups.
    if (!refreshed) {
      model->BuildGroups();
      if (model->has_synthetic_keyframes()) {
        refreshed =
            model->ResnapshotUnderlyingAccelerated(element, *old_style, style, parent_style);
      }
    }
    if (refreshed) update.keyframe_refreshes().push_back(animation);
  }
}

void RefreshAllKeyframeSnapshots(const Element& resolved_element, AnimationUpdate& update,
                                 const ComputedStyle& style, const ComputedStyle* parent_style) {
  Element& element = const_cast<Element&>(resolved_element);
  // An element without a record skips only this part; the effects in the update are still visited
  // below.
  if (ElementAnimationData* data = ElementAnimationData::From(resolved_element)) {
    std::vector<Animation*> animations;
    data->ListAnimations(&animations);
    for (Animation* animation : animations) {
      RefreshIfNeeded(animation->effect(), element, style, parent_style);
    }
  }
  for (const AnimationToStart& entry : update.new_animations()) {
    RefreshIfNeeded(entry.effect, element, style, parent_style);
  }
  for (const AnimationChange& entry : update.updated_animations()) {
    RefreshIfNeeded(entry.effect, element, style, parent_style);
  }
  update.new_transitions().ForEach([&](const auto& bucket) {
    RefreshIfNeeded(bucket.value.effect, element, style, parent_style);
  });
}

}  // namespace engine
