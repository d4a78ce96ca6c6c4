/*
 * Decides whether a keyframe model can run on the compositor and, as a separate step, turns it
 * into compositor keyframe models. CheckCanStartOnCompositor only answers: it walks the model's
 * property keys, then looks at rival animations, then at the timing. StartEffectOnCompositor
 * builds the models through CreateCompositorKeyframeModels and does not run that test itself, so
 * callers ask first. Both halves use PropertyKeysOf and ConvertTimingForCompositor, which keeps
 * their view of keys and timing the same. What layout and the element's animation record know
 * arrives through two global pointers that fall back to built-in defaults.
 */
#include "engine/animation/compositor/compositor_eligibility.h"

#include <cmath>

#include "engine/animation/animation.h"
#include "engine/animation/compositor/compositor_animation_link.h"
#include "engine/animation/effects/keyframe_model.h"
#include "engine/animation/interpolation/computed_value_snapshots.h"
#include "engine/css/properties/style_ids.h"

namespace engine {
namespace {

// The properties that may run on the compositor.
constexpr int32_t kAcceleratableProperties[] = {
    kPropertyOpacity, kPropertyFilter, kPropertyBackdropFilter, kPropertyTransform,
    kPropertyRotate,  kPropertyScale,  kPropertyTranslate,
};
// The transform-related properties, in the order they are asked.
constexpr int32_t kTransformRelatedProperties[] = {kPropertyTransform, kPropertyRotate,
                                                   kPropertyScale, kPropertyTranslate};
// The id a custom property is tested under.
constexpr int32_t kCustomPropertyTestId = 2;

// With these answers CheckCanStartOnCompositor skips its TakesTransforms test, because
// HasLayoutObject is asked first, while CompositorTargetEligible refuses every element.
class NoLayoutQueries final : public CompositorLayoutQueries {
 public:
  bool HasLayoutObject(const Element&) override { return false; }
  bool TakesTransforms(const Element&) override { return false; }
  bool HasBoxWithLayer(const Element&) override { return false; }
  bool CompositingStateQueryable(const Element&) override { return false; }
  bool HasCompositedPlatformLayer(const Element&) override { return false; }
  int32_t CompositingState(const Element&) override { return 0; }
  bool HasFlaggedCompositedRecord(const Element&) override { return false; }
};

// HasAnimations returning false ends RelevantOtherAnimations early, so with this listing no
// conflict is found.
class NoAnimationListing final : public ElementAnimationListing {
 public:
  bool HasAnimations(const Element&) override { return false; }
  void ListAnimations(const Element&, std::vector<Animation*>*) override {}
};

// The pointers start at these defaults and the setters return to them on null, so the getters
// dereference without a check. They do not own what is installed: an installed object must stay
// alive until it is replaced.
NoLayoutQueries g_no_layout_queries;
CompositorLayoutQueries* g_layout_queries = &g_no_layout_queries;
NoAnimationListing g_no_animation_listing;
ElementAnimationListing* g_animation_listing = &g_no_animation_listing;

// The compositor property groups a model animates, asked once before a walk.
struct AnimatedGroups {
  bool opacity = false;
  bool transform = false;
  bool filter = false;
  bool backdrop_filter = false;

  // Transform, rotate, scale and translate form one group, asked through AffectsTransformValues;
  // the other three groups are one property each.
  explicit AnimatedGroups(KeyframeModel& model)
      : opacity(model.Animates(AnimatedPropertyKey::ForProperty(kPropertyOpacity))),
        transform(model.AffectsTransformValues()),
        filter(model.Animates(AnimatedPropertyKey::ForProperty(kPropertyFilter))),
        backdrop_filter(model.Animates(AnimatedPropertyKey::ForProperty(kPropertyBackdropFilter))) {
  }

  // A conflict needs the same group on both sides. A model of rotate conflicts with an animation
  // of scale, since both fall in the transform group, but not with one of opacity.
  bool ConflictWith(const Element& element, const Animation& other) const {
    return (opacity && other.AnimatesProperty(element, kPropertyOpacity)) ||
           (transform && AnimationAnimatesTransform(element, other)) ||
           (filter && other.AnimatesProperty(element, kPropertyFilter)) ||
           (backdrop_filter && other.AnimatesProperty(element, kPropertyBackdropFilter));
  }
};

// The element's other animations that may fight over a property group with `animation`: idle
// ones never, paused and finished ones only when they are newer.
std::vector<Animation*> RelevantOtherAnimations(const Element& element,
                                                const Animation& animation) {
  std::vector<Animation*> relevant;
  ElementAnimationListing& listing = CurrentElementAnimationListing();
  if (!listing.HasAnimations(element)) return relevant;
  std::vector<Animation*> all;
  listing.ListAnimations(element, &all);
  for (Animation* other : all) {
    // The listing may hold the asking animation itself, which must not count as its own rival.
    if (other == nullptr || other == &animation) continue;
    switch (other->play_state()) {
      case AnimationPlayState::kIdle:
        continue;
      case AnimationPlayState::kPaused:
      case AnimationPlayState::kFinished:
        // Only a strictly newer one gets through. With the subject at sequence number 5, a paused
        // animation at 4 is skipped and one at 6 is kept; a running one at 4 is kept by the
        // default case.
        if (other->sequence_number() <= animation.sequence_number()) continue;
        break;
      default:
        break;
    }
    relevant.push_back(other);
  }
  return relevant;
}

// The model's properties, in table order.
std::vector<AnimatedPropertyKey> PropertyKeysOf(const KeyframeModel& model) {
  AnimatedPropertyKeySet set;
  model.Properties(&set);
  std::vector<AnimatedPropertyKey> keys;
  keys.reserve(set.size());
  const auto* buckets = set.buckets();
  // The walk covers the whole hash table, so slots without a live key have to be skipped. The null
  // test covers a set that has no table.
  for (uint32_t i = 0; buckets != nullptr && i < set.table_size(); ++i) {
    if (AnimatedPropertyKeySet::IsLive(buckets[i])) keys.push_back(buckets[i].key);
  }
  return keys;
}

// Whether one property keyframe can run on the compositor as a value of `id`.
bool KeyframeComposites(const PropertyKeyframe& keyframe, int32_t id) {
  // Add is accepted only on a neutral keyframe; an add with a value of its own is refused. The
  // neutral one still has to bring a snapshot.
  const bool neutral_additive = keyframe.IsNeutral() && keyframe.composite() == kCompositeAdd;
  if (keyframe.composite() != kCompositeReplace && !neutral_additive) return false;
  base::RefPtr<ComputedValueSnapshot> snapshot = keyframe.CompositorSnapshot();
  if (snapshot == nullptr) return false;
  switch (id) {
    case kPropertyOpacity:
      return true;
    case kPropertyFilter:
    case kPropertyBackdropFilter: {
      // The kind is tested before the downcast, since static_cast does not check it.
      if (snapshot->Kind() != kSnapshotFilterList) return false;
      const auto& list = static_cast<const SnapshotFilterList&>(*snapshot);
      return PlatformCompositor::Get().CanCompositeFilters(list.operations());
    }
    case kPropertyTransform:
    case kPropertyRotate:
    case kPropertyScale:
    case kPropertyTranslate: {
      if (snapshot->Kind() != kSnapshotOperations) return false;
      const auto& list = static_cast<const SnapshotOperations&>(*snapshot);
      // One blocking operation refuses the whole keyframe, for instance a translation by a
      // percentage. An empty list passes.
      for (const runtime_base::TransformOperation& operation : list.operations()) {
        if (PlatformCompositor::TransformOperationBlocksCompositing(operation)) return false;
      }
      return true;
    }
    default:
      return false;
  }
}

// The easing of curve keyframe `index` of `count`: the last one eases linearly.
TimingFunctionRef CurveEasing(const PropertyKeyframe& keyframe, size_t index, size_t count) {
  // An easing shapes the stretch from its keyframe to the next, so the last one has nothing to
  // shape. With a count of 3 that is index 2; a lone keyframe is also the last.
  if (index + 1 == count) return TimingFunctionRef::Share(TimingFunction::SharedLinear());
  return TimingFunctionRef::Share(keyframe.easing());
}

// Copies the property's keyframes into the curve in group order. `convert` takes the value out of
// a snapshot and is the only step that differs between the curve types.
template <typename Curve, typename Convert>
void AddCurveKeyframes(const AnimatedPropertyKey& key, KeyframeModel& model, Curve* curve,
                       Convert convert) {
  const PropertyKeyframeVector* group = model.GroupFor(key);
  if (group == nullptr) return;
  for (size_t i = 0; i < group->size(); ++i) {
    const PropertyKeyframe& keyframe = *(*group)[i];
    typename Curve::KeyframeType entry;
    // The offset goes in unscaled: 0.25 stays 0.25 in an effect of 2 seconds. The duration reaches
    // the curve separately, through SetScaledDuration.
    entry.time = keyframe.offset();
    entry.easing = CurveEasing(keyframe, i, group->size());
    // A keyframe without a snapshot is still added, with the value its entry started with, so its
    // offset does not drop out of the curve.
    if (base::RefPtr<ComputedValueSnapshot> snapshot = keyframe.CompositorSnapshot()) {
      convert(*snapshot, &entry.value);
    }
    curve->AddKeyframe(std::move(entry));
  }
}

}  // namespace

CompositorLayoutQueries& CurrentCompositorLayoutQueries() { return *g_layout_queries; }

// The returned pointer is never null. If nothing had been installed it is the default object, and
// passing that back has the same effect as passing null.
CompositorLayoutQueries* SetCompositorLayoutQueries(CompositorLayoutQueries* queries) {
  CompositorLayoutQueries* previous = g_layout_queries;
  g_layout_queries = queries != nullptr ? queries : &g_no_layout_queries;
  return previous;
}

ElementAnimationListing& CurrentElementAnimationListing() { return *g_animation_listing; }

ElementAnimationListing* SetElementAnimationListing(ElementAnimationListing* listing) {
  ElementAnimationListing* previous = g_animation_listing;
  g_animation_listing = listing != nullptr ? listing : &g_no_animation_listing;
  return previous;
}

bool IsAcceleratableProperty(int32_t id) {
  for (int32_t candidate : kAcceleratableProperties) {
    if (candidate == id) return true;
  }
  return false;
}

// The kind is compared first because a presentation attribute can carry the same property id and
// must not count.
bool IsTransformRelatedKey(const AnimatedPropertyKey& key) {
  if (key.kind != AnimatedPropertyKey::kStyleProperty) return false;
  for (int32_t id : kTransformRelatedProperties) {
    if (key.property_id() == id) return true;
  }
  return false;
}

bool AnimationAnimatesTransform(const Element& element, const Animation& animation) {
  for (int32_t id : kTransformRelatedProperties) {
    if (animation.AnimatesProperty(element, id)) return true;
  }
  return false;
}

// Changes nothing. CancelIncompatibleCompositorAnimations applies the same list and the same
// conflict rule, but acts on each hit instead of stopping at the first.
bool HasIncompatibleAnimations(const Element& element, const Animation& animation,
                               KeyframeModel& model) {
  const AnimatedGroups groups(model);
  for (Animation* other : RelevantOtherAnimations(element, animation)) {
    if (groups.ConflictWith(element, *other)) return true;
  }
  return false;
}

void CancelIncompatibleCompositorAnimations(const Element& element, const Animation& animation,
                                            KeyframeModel& model) {
  const AnimatedGroups groups(model);
  for (Animation* other : RelevantOtherAnimations(element, animation)) {
    if (!groups.ConflictWith(element, *other)) continue;
    // The effect withdraws while the animation's compositor link is still in place. The link is
    // then dropped even if there is no effect, or one without compositor ids.
    AnimationEffect* effect = other->effect();
    if (effect != nullptr && effect->IsKeyframeEffect() && effect->HasCompositorIds()) {
      effect->WithdrawFromCompositor();
    }
    other->DropCompositorLink();
  }
}

bool CheckCanStartOnCompositor(const AnimationTiming& timing, const Element& element,
                               const Animation* animation, KeyframeModel& model,
                               double playback_rate) {
  const std::vector<AnimatedPropertyKey> keys = PropertyKeysOf(model);
  // Without this return the loop would have nothing to refuse, and a model without properties
  // could be accepted.
  if (keys.empty()) return false;
  CompositorLayoutQueries& layout = CurrentCompositorLayoutQueries();
  int transform_keys = 0;
  for (const AnimatedPropertyKey& key : keys) {
    if (key.kind == AnimatedPropertyKey::kPresentationAttribute ||
        key.kind == AnimatedPropertyKey::kAttribute) {
      return false;
    }
    if (IsTransformRelatedKey(key)) {
      // A layout object that transforms do not apply to cannot take a composited transform.
      if (layout.HasLayoutObject(element) && !layout.TakesTransforms(element)) return false;
      ++transform_keys;
    }
    // KeyframeComposites has no case for the custom property id, so a custom property with at
    // least one keyframe refuses the model.
    const int32_t id = key.kind == AnimatedPropertyKey::kCustomProperty ? kCustomPropertyTestId
                                                                        : key.property_id();
    const PropertyKeyframeVector* group = model.GroupFor(key);
    if (group == nullptr) return false;
    for (const base::RefPtr<PropertyKeyframe>& keyframe : *group) {
      if (!KeyframeComposites(*keyframe, id)) return false;
    }
  }
  // CreateCompositorKeyframeModels gives every transform-related key the same target, so transform
  // together with rotate would put two curves on one target.
  if (transform_keys > 1) return false;
  if (animation != nullptr && HasIncompatibleAnimations(element, *animation, model)) return false;
  // Only the verdict is used and the converted timing is thrown away. The offset can be 0 because
  // no refusal depends on it.
  CompositorTiming scratch;
  return ConvertTimingForCompositor(timing, 0, &scratch, playback_rate);
}

// Looks at the target alone. It and CheckCanStartOnCompositor do not call each other, so a yes
// from one says nothing about the other.
bool CompositorTargetEligible(const Element& element) {
  const PlatformCompositor& compositor = PlatformCompositor::Get();
  if (!compositor.RunsOnCompositorThread()) return false;
  CompositorLayoutQueries& layout = CurrentCompositorLayoutQueries();
  // When layerless attaching is allowed, the flagged record decides by itself; the layout object
  // and the compositing state are not asked.
  if (compositor.LayerlessAttachAllowed()) return layout.HasFlaggedCompositedRecord(element);
  return layout.HasLayoutObject(element) && layout.CompositingState(element) == 1;
}

bool ConvertTimingForCompositor(const AnimationTiming& timing, double time_offset,
                                CompositorTiming* out, double playback_rate) {
  // Not exactly 0 refuses (NaN included); -0 is 0.
  if (!(timing.end_delay == 0)) return false;
  // An infinite duration passes here. `out` is written only after the refusals, so a refused call
  // leaves it untouched.
  if (std::isnan(timing.iteration_duration) || timing.iteration_count == 0 ||
      timing.iteration_duration == 0) {
    return false;
  }
  out->direction = timing.direction;
  out->iteration_duration = timing.iteration_duration;
  // The caller's rate shortens the delay: at rate 2 a start delay of 1 second takes half a second,
  // so an offset of 5 becomes 4.5. The result may be negative, as offset 0 with that delay gives
  // -0.5.
  out->time_offset = time_offset - timing.start_delay / playback_rate;
  // A NaN count is treated like an infinite one.
  out->iterations = std::isinf(timing.iteration_count) || std::isnan(timing.iteration_count)
                        ? kCompositorEndlessIterations
                        : timing.iteration_count;
  out->playback_rate = playback_rate * timing.playback_rate;
  out->fill_mode = timing.fill_mode == FillMode::kAuto ? FillMode::kNone : timing.fill_mode;
  out->iteration_start = timing.iteration_start;
  return true;
}

void AddFloatCurveKeyframes(const AnimatedPropertyKey& key, KeyframeModel& model,
                            CompositorFloatCurve* curve) {
  // The kind test guards the downcast; a snapshot of another kind leaves the value as it was. The
  // filter and transform versions below follow the same rule.
  AddCurveKeyframes(key, model, curve, [](const ComputedValueSnapshot& snapshot, float* value) {
    if (snapshot.Kind() == kSnapshotNumber) {
      *value = static_cast<float>(static_cast<const SnapshotNumber&>(snapshot).value());
    }
  });
}

void AddFilterCurveKeyframes(const AnimatedPropertyKey& key, KeyframeModel& model,
                             CompositorFilterCurve* curve) {
  AddCurveKeyframes(
      key, model, curve,
      [](const ComputedValueSnapshot& snapshot, std::vector<runtime_base::FilterOperation>* value) {
        if (snapshot.Kind() == kSnapshotFilterList) {
          *value = static_cast<const SnapshotFilterList&>(snapshot).operations();
        }
      });
}

void AddTransformCurveKeyframes(const AnimatedPropertyKey& key, KeyframeModel& model,
                                CompositorTransformCurve* curve) {
  AddCurveKeyframes(
      key, model, curve,
      [](const ComputedValueSnapshot& snapshot, runtime_base::TransformOperationList* value) {
        if (snapshot.Kind() == kSnapshotOperations) {
          *value = static_cast<const SnapshotOperations&>(snapshot).operations();
        }
      });
}

void CreateCompositorKeyframeModels(const AnimationTiming& timing, uint32_t group,
                                    double start_time, double time_offset, KeyframeModel& model,
                                    std::vector<std::unique_ptr<CompositorKeyframeModel>>* out,
                                    double playback_rate) {
  CompositorTiming compositor_timing;
  // Refused timing appends nothing and is not reported to the caller.
  if (!ConvertTimingForCompositor(timing, time_offset, &compositor_timing, playback_rate)) return;
  for (const AnimatedPropertyKey& key : PropertyKeysOf(model)) {
    // Keys the compositor does not run are passed over without failing the call, so a model that
    // was not tested first may be built only in part.
    if (key.kind != AnimatedPropertyKey::kStyleProperty ||
        !IsAcceleratableProperty(key.property_id())) {
      continue;
    }
    std::unique_ptr<CompositorCurve> curve;
    CompositorTargetKind target;
    if (IsTransformRelatedKey(key)) {
      auto transform = std::make_unique<CompositorTransformCurve>();
      AddTransformCurveKeyframes(key, model, transform.get());
      curve = std::move(transform);
      target = kCompositorTargetTransform;
    } else if (key.property_id() == kPropertyOpacity) {
      auto number = std::make_unique<CompositorFloatCurve>();
      AddFloatCurveKeyframes(key, model, number.get());
      curve = std::move(number);
      target = kCompositorTargetOpacity;
    } else {
      auto filter = std::make_unique<CompositorFilterCurve>();
      AddFilterCurveKeyframes(key, model, filter.get());
      curve = std::move(filter);
      target = kCompositorTargetFilter;
    }
    // The effect's timing function applies to the curve as a whole, on top of the easings already
    // set between keyframes.
    curve->SetTimingFunction(timing.timing_function);
    // An infinite iteration duration cannot serve as a scale, so 1 takes its place.
    curve->SetScaledDuration(std::isfinite(compositor_timing.iteration_duration)
                                 ? compositor_timing.iteration_duration
                                 : 1);
    // The constructor gets the curve by reference and the curve is destroyed right after, so the
    // keyframe model must not keep pointing at this object.
    auto keyframe_model = std::make_unique<CompositorKeyframeModel>(*curve, target, 0, group);
    curve.reset();
    // NaN stands for an unresolved start time; the field then keeps its initial value.
    if (!std::isnan(start_time)) keyframe_model->start_time = start_time;
    keyframe_model->iterations = compositor_timing.iterations;
    keyframe_model->iteration_start = compositor_timing.iteration_start;
    keyframe_model->time_offset = compositor_timing.time_offset;
    keyframe_model->direction = compositor_timing.direction;
    keyframe_model->playback_rate = compositor_timing.playback_rate;
    keyframe_model->fill_mode = compositor_timing.fill_mode;
    out->push_back(std::move(keyframe_model));
  }
}

void StartEffectOnCompositor(uint32_t group, double start_time, double time_offset,
                             const AnimationTiming& timing, Animation& animation,
                             KeyframeModel& model, std::vector<uint32_t>* ids,
                             double playback_rate) {
  std::vector<std::unique_ptr<CompositorKeyframeModel>> models;
  CreateCompositorKeyframeModels(timing, group, start_time, time_offset, model, &models,
                                 playback_rate);
  PlatformCompositorAnimation* compositor_animation = animation.CompositorAnimationOf();
  for (std::unique_ptr<CompositorKeyframeModel>& keyframe_model : models) {
    // Read before the move below, which leaves the pointer null.
    const int32_t id = keyframe_model->id();
    // Without a compositor animation the model has nowhere to run and is dropped.
    if (compositor_animation == nullptr) continue;
    compositor_animation->AddKeyframeModel(std::move(keyframe_model));
    // Only ids of models that were handed over are listed, so without a compositor animation `ids`
    // stays as it came in.
    ids->push_back(static_cast<uint32_t>(id));
  }
}

}  // namespace engine
