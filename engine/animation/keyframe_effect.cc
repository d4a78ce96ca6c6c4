#include "engine/animation/keyframe_effect.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/animation/animation.h"
#include "engine/animation/compositor/compositor_eligibility.h"
#include "engine/animation/compositor/platform_compositor.h"
#include "engine/animation/effects/detached_effect.h"
#include "engine/animation/effects/effect_timing_accessor.h"
#include "engine/animation/effects/keyframe_model.h"
#include "engine/animation/element_animation_data.h"
#include "engine/animation/keyframe_input.h"
#include "engine/animation/timing/timing_input.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Use counts of the two script constructors.
constexpr uint16_t kKeyframeEffectWithOptionsFeature = 300;
constexpr uint16_t kKeyframeEffectWithoutOptionsFeature = 302;

void CountOnTargetPage(Element* target, uint16_t feature) {
  if (target == nullptr) return;
  if (Document* document = target->document()) document->CountFeatureUse(feature);
}

// Fills `timing` from the options argument: absent keeps the defaults, an object (or null) is a
// timing dictionary read member by member and converted, any other value a duration in
// milliseconds (as a number). False (error reported) when refused.
bool ConvertOptions(Element* target, v8::Local<v8::Value> options, AnimationTiming* timing,
                    BindingErrorState* errors) {
  if (options.IsEmpty() || options->IsUndefined()) return true;
  v8::Isolate* isolate = v8::Isolate::GetCurrent();
  if (options->IsObject() || options->IsNull()) {
    EffectTiming input;
    if (!ReadEffectTiming(isolate, options, errors, &input)) return false;
    Document* document = target != nullptr ? target->document() : nullptr;
    return ConvertTimingInput(input, timing, document, errors);
  }
  double milliseconds = options->IsNumber() ? options.As<v8::Number>()->Value()
                                            : ConvertToNumberSlow(isolate, options, *errors);
  if (errors->HadError()) return false;
  return AnimationTiming::SetDuration(*timing, milliseconds, errors);
}

KeyframeEffect* ConstructEffect(ScriptContextState* state, Element* target,
                                v8::Local<v8::Value> keyframes, v8::Local<v8::Value> options,
                                BindingErrorState* errors) {
  AnimationTiming timing = AnimationTiming::DefaultRecord();
  if (!ConvertOptions(target, options, &timing, errors)) return nullptr;
  KeyframeModel* model = ConvertKeyframesInput(target, keyframes, state, errors);
  return KeyframeEffect::CreateBase(target, model, timing);
}

}  // namespace

int32_t SampleIterationIndex(double current_iteration) {
  if (current_iteration >= KeyframeEffect::kLargestIteration) return 2147483647;
  if (!(current_iteration > 0)) return 0;
  return static_cast<int32_t>(current_iteration);
}

const ComputedStyle* GetComputedStyle(const Node& node) {
  if (!node.IsElementNode()) {
    return nullptr;
  }
  return static_cast<const Element&>(node).CurrentComputedStyle();
}

bool HasNonInitialRareLength(const ComputedStyle& style) {
  // The offset distance and offset path are not kept by styles yet: every style has their
  // initial values (a zero distance and no path).
  (void)style;
  return false;
}

KeyframeEffect* KeyframeEffect::Create(Element* target, KeyframeModel* model,
                                       const AnimationTiming& timing, uint32_t priority,
                                       EffectEventDelegate* delegate) {
  return MakeGarbageCollected<KeyframeEffect>(target, model, timing, priority, delegate);
}

KeyframeEffect* KeyframeEffect::CreateBase(Element* target, KeyframeModel* model,
                                           const AnimationTiming& timing) {
  return MakeGarbageCollected<KeyframeEffect>(target, model, timing, 0, nullptr);
}

KeyframeEffect* KeyframeEffect::Construct(ScriptContextState* state, Element* target,
                                          v8::Local<v8::Value> keyframes,
                                          v8::Local<v8::Value> options, BindingErrorState* errors) {
  CountOnTargetPage(target, kKeyframeEffectWithOptionsFeature);
  return ConstructEffect(state, target, keyframes, options, errors);
}

KeyframeEffect* KeyframeEffect::ConstructWithoutOptions(ScriptContextState* state, Element* target,
                                                        v8::Local<v8::Value> keyframes,
                                                        BindingErrorState* errors) {
  CountOnTargetPage(target, kKeyframeEffectWithoutOptionsFeature);
  return ConstructEffect(state, target, keyframes, v8::Local<v8::Value>(), errors);
}

KeyframeEffect::KeyframeEffect(Element* target, KeyframeModel* model, const AnimationTiming& timing,
                               uint32_t priority, EffectEventDelegate* delegate)
    : AnimationEffect(timing, delegate), target_(target), model_(model), priority_(priority) {}

KeyframeEffect::~KeyframeEffect() {
  if (sample_) sample_->ClearOwner();
}

Animation* KeyframeEffect::owning_animation() const { return static_cast<Animation*>(owner()); }

Animation* KeyframeEffect::FreshOwner() const {
  Animation* animation = owning_animation();
  if (animation != nullptr && animation->outdated()) {
    animation->Tick(TimingRefreshReason::kOnDemand);
  }
  return animation;
}

void KeyframeEffect::MarkTarget() const {
  if (target_ != nullptr) target_->SetNeedsAnimationStyleRecalc();
}

void KeyframeEffect::Attach(WrappableObject* animation) {
  if (target_ != nullptr && animation != nullptr) {
    ElementAnimationData* data = ElementAnimationData::Ensure(*target_);
    if (data != nullptr) data->CountEffectOf(static_cast<Animation*>(animation));
    MarkTarget();
  }
  AnimationEffect::Attach(animation);
}

void KeyframeEffect::Detach() {
  if (target_ != nullptr && owner() != nullptr) {
    if (ElementAnimationData* data = ElementAnimationData::From(*target_)) {
      data->UncountEffectOf(owning_animation());
    }
  }
  if (sample_) DropSample();
  AnimationEffect::Detach();
}

void KeyframeEffect::UpdateChildrenAndEffects() const {
  const_cast<KeyframeEffect*>(this)->RefreshSample();
}

void KeyframeEffect::SetKeyframeModel(KeyframeModel* model) {
  model_ = model;
  HeapWriteBarrier(this, model);
  MarkNeedsUpdate();
}

void KeyframeEffect::RefreshSample() {
  if (model_ == nullptr) return;
  Animation* animation = FreshOwner();
  bool suppressed = animation != nullptr && animation->effect_suppressed();
  if (cached_timing().is_in_effect && !suppressed) {
    SampleIntoTarget();
  } else if (sample_) {
    DropSample();
  }
}

void KeyframeEffect::SampleIntoTarget() {
  if (target_ == nullptr || model_ == nullptr) return;
  if (BlocksCompositing()) {
    if (Animation* animation = owning_animation()) animation->CancelCompositorCopy();
  }
  Animation* animation = FreshOwner();
  const CachedEffectTiming& timing = cached_timing();
  int32_t iteration = SampleIterationIndex(timing.current_iteration);
  double duration = ResolvedIterationDuration();
  if (sample_) {
    if (!SampleKeyframeModel(*model_, iteration, duration, timing.progress,
                             &sample_->interpolations())) {
      return;
    }
    if (sample_->interpolations().empty()) {
      DropSample();
      return;
    }
  } else {
    InterpolationVector fresh;
    (void)SampleKeyframeModel(*model_, iteration, duration, timing.progress, &fresh);
    if (fresh.empty()) return;
    ElementAnimationData* data = ElementAnimationData::Ensure(*target_);
    if (data == nullptr) return;
    uint32_t sequence = animation != nullptr ? animation->sequence_number() : 0;
    sample_ = base::MakeRefCounted<EffectSample>(this, sequence, priority_);
    sample_->interpolations() = std::move(fresh);
    data->AddSample(sample_);
  }
  MarkTarget();
}

void KeyframeEffect::DropSample() {
  if (!sample_) return;
  base::RefPtr<EffectSample> sample = std::move(sample_);
  sample->ClearOwner();
  sample->interpolations().clear();
  // The record leaves the element's vector with the sample, so no reader meets a sample that
  // names no effect and re-entering the active interval never piles records up.
  if (target_ != nullptr) {
    if (ElementAnimationData* data = ElementAnimationData::From(*target_)) {
      data->RemoveSample(sample.get());
    }
  }
  if (WithdrawFromCompositor()) {
    if (Animation* animation = owning_animation()) animation->RequestCompositorSync(true);
  }
  MarkTarget();
  MarkNeedsUpdate();
}

void KeyframeEffect::ForgetSample(EffectSample* sample) {
  if (sample_.get() == sample) {
    sample_->ClearOwner();
    sample_.Reset();
  }
}

void KeyframeEffect::TraceFromSample(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(this);
}

double KeyframeEffect::TimeToEffectChange(bool forwards, double local_time,
                                          double time_to_next_iteration) const {
  return TimeUntilChange(forwards, local_time, time_to_next_iteration);
}

double KeyframeEffect::TimeUntilChange(bool forwards, double local_time,
                                       double time_to_next_iteration) const {
  const AnimationTiming& timing = this->timing();
  double scaled_active =
      timing.playback_rate == 0 ? kInfinity : ActiveDuration() / std::fabs(timing.playback_rate);
  double active_end = timing.start_delay + scaled_active;
  double end = std::min(active_end + timing.end_delay, active_end);
  switch (cached_timing().phase) {
    case EffectPhase::kBefore:
      return forwards ? timing.start_delay - local_time : kInfinity;
    case EffectPhase::kActive:
      if (!forwards) return 0;
      if (event_delegate() != nullptr && event_delegate()->WantsIterationUpdates()) {
        return std::min(time_to_next_iteration, end - local_time);
      }
      return end - local_time;
    case EffectPhase::kAfter:
      return forwards ? kInfinity : local_time - end;
    default:
      return kInfinity;
  }
}

double KeyframeEffect::CurrentProgress() const {
  (void)FreshOwner();
  return cached_timing().progress;
}

void KeyframeEffect::RestartCompositing() {
  if (Animation* animation = owning_animation()) animation->RequestCompositorSync(true);
}

bool KeyframeEffect::TargetHasSeveralTransformValues() const {
  const ComputedStyle* style = target_ != nullptr ? GetComputedStyle(*target_) : nullptr;
  if (style == nullptr) return false;
  const runtime_base::TransformData& transform = *style->extra().transform;
  int set = (!transform.operations.empty() ? 1 : 0) + (transform.translate ? 1 : 0) +
            (transform.rotate ? 1 : 0) + (transform.scale ? 1 : 0);
  return set > 1;
}

bool KeyframeEffect::BlocksCompositing() const {
  const ComputedStyle* style = target_ != nullptr ? GetComputedStyle(*target_) : nullptr;
  if (style == nullptr) return false;
  Animation* animation = owning_animation();
  bool affects = false;
  if (animation != nullptr) {
    for (int32_t property :
         {kPropertyTransform, kPropertyScale, kPropertyRotate, kPropertyTranslate}) {
      if (animation->AnimatesProperty(*target_, property)) {
        affects = true;
        break;
      }
    }
  }
  if (animation == nullptr || animation->effect() == nullptr ||
      !animation->effect()->IsKeyframeEffect() ||
      static_cast<KeyframeEffect*>(animation->effect())->compositor_ids().empty()) {
    return false;
  }
  if (HasNonInitialRareLength(*style) && affects) return true;
  return TargetHasSeveralTransformValues();
}

bool KeyframeEffect::CompositorEligible(double playback_rate) {
  if (model_ == nullptr || target_ == nullptr) return false;
  const ComputedStyle* style = GetComputedStyle(*target_);
  if (style != nullptr && HasNonInitialRareLength(*style)) return false;
  if (TargetHasSeveralTransformValues()) return false;
  return CheckCanStartOnCompositor(timing(), *target_, owning_animation(), *model_, playback_rate);
}

bool KeyframeEffect::LaunchOnCompositor(uint32_t group, double start_time, double time_offset,
                                        double playback_rate) {
  Animation* animation = owning_animation();
  if (animation == nullptr || !CompositorEligible(playback_rate) ||
      !CompositorTargetEligible(*target_)) {
    return false;
  }
  StartEffectOnCompositor(group, start_time, time_offset, timing(), *animation, *model_,
                          &compositor_ids_, playback_rate);
  return true;
}

bool KeyframeEffect::WithdrawFromCompositor() {
  if (compositor_ids_.empty() || target_ == nullptr) return false;
  if (target_->GetLayoutNode() == nullptr &&
      !CurrentCompositorLayoutQueries().HasLayoutObject(*target_)) {
    return false;
  }
  Animation* animation = owning_animation();
  for (uint32_t id : compositor_ids_) {
    PlatformCompositorAnimation* player =
        animation != nullptr ? animation->CompositorAnimationOf() : nullptr;
    if (CompositorTargetEligible(*target_) && player != nullptr) {
      player->RemoveKeyframeModel(static_cast<int32_t>(id));
    }
  }
  compositor_ids_.clear();
  compositor_ids_.shrink_to_fit();
  return true;
}

EffectTimingAccessor* KeyframeEffect::CreateTimingView() {
  return MakeGarbageCollected<WritableEffectTimingAccessor>(this);
}

void KeyframeEffect::Trace(GcTracer* tracer) const {
  tracer->TraceMember(target_);
  tracer->TraceMember(model_);
  AnimationEffect::Trace(tracer);
}

}  // namespace engine
