#include "engine/animation/keyframe_effect.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/animation/animation.h"
#include "engine/animation/compositor_animation_stand_in.h"
#include "engine/animation/effects/detached_effect.h"
#include "engine/animation/effects/keyframe_model.h"
#include "engine/animation/element_animation_data.h"
#include "engine/animation/keyframe_input.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"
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

// A duration in milliseconds given as a number: refused when NaN or negative.
bool SetDurationFromMilliseconds(double milliseconds, AnimationTiming* timing,
                                 BindingErrorState* errors) {
  if (std::isnan(milliseconds) || milliseconds < 0) {
    errors->ThrowTypeError("The duration of an effect must be a number of 0 or more.");
    return false;
  }
  timing->iteration_duration = milliseconds / 1000;
  return true;
}

// Reads the numeric members duration, delay, endDelay and iterations of a timing dictionary.
// The full conversion of timing input (fill, direction, easing and their checks) replaces this
// reader when it is installed.
bool ReadTimingDictionaryStandIn(v8::Local<v8::Context> context, v8::Local<v8::Object> dictionary,
                                 AnimationTiming* timing, BindingErrorState* errors) {
  v8::Isolate* isolate = context->GetIsolate();
  auto read = [&](const char* name, double* out) -> bool {
    v8::Local<v8::Value> value;
    if (!dictionary->Get(context, v8::String::NewFromUtf8(isolate, name).ToLocalChecked())
             .ToLocal(&value)) {
      return false;
    }
    if (value->IsUndefined()) return true;
    if (value->IsString()) return true;  // "auto" and other texts keep the default
    double number = 0;
    if (!value->NumberValue(context).To(&number)) return false;
    *out = number;
    return true;
  };
  double duration = timing->iteration_duration * 1000;
  double delay = timing->start_delay * 1000;
  double end_delay = timing->end_delay * 1000;
  double iterations = timing->iteration_count;
  if (!read("delay", &delay) || !read("duration", &duration) || !read("endDelay", &end_delay) ||
      !read("iterations", &iterations)) {
    return false;
  }
  if (!std::isnan(timing->iteration_duration * 1000) || !std::isnan(duration)) {
    if (!SetDurationFromMilliseconds(duration, timing, errors)) return false;
  }
  if (!std::isfinite(delay) || !std::isfinite(end_delay)) {
    errors->ThrowTypeError("Effect delays must be finite numbers.");
    return false;
  }
  if (std::isnan(iterations) || iterations < 0) {
    errors->ThrowTypeError("The iteration count of an effect must be a number of 0 or more.");
    return false;
  }
  timing->start_delay = delay / 1000;
  timing->end_delay = end_delay / 1000;
  timing->iteration_count = iterations;
  return true;
}

// Fills `timing` from the options argument: absent keeps the defaults, a number is a duration in
// milliseconds, an object a timing dictionary. False (error reported) when refused.
bool ConvertOptions(ScriptContextState* state, v8::Local<v8::Value> options,
                    AnimationTiming* timing, BindingErrorState* errors) {
  if (options.IsEmpty() || options->IsUndefined()) return true;
  if (options->IsNumber()) {
    return SetDurationFromMilliseconds(options.As<v8::Number>()->Value(), timing, errors);
  }
  if (options->IsObject() && state != nullptr) {
    v8::Local<v8::Context> context = v8::Isolate::GetCurrent()->GetCurrentContext();
    return ReadTimingDictionaryStandIn(context, options.As<v8::Object>(), timing, errors);
  }
  errors->ThrowTypeError("The effect options must be a number or a timing dictionary.");
  return false;
}

KeyframeEffect* ConstructEffect(ScriptContextState* state, Element* target,
                                v8::Local<v8::Value> keyframes, v8::Local<v8::Value> options,
                                BindingErrorState* errors) {
  AnimationTiming timing = AnimationTiming::DefaultRecord();
  if (!ConvertOptions(state, options, &timing, errors)) return nullptr;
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
  if (BlocksCompositing()) compositor_stand_in::CancelCopies(owning_animation());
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
      if (event_delegate() != nullptr && event_delegate()->WantsIterationEvents(*this)) {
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

bool KeyframeEffect::CompositorEligible(double playback_rate) const {
  if (model_ == nullptr || target_ == nullptr) return false;
  const ComputedStyle* style = GetComputedStyle(*target_);
  if (style != nullptr && HasNonInitialRareLength(*style)) return false;
  if (TargetHasSeveralTransformValues()) return false;
  return compositor_stand_in::ModelEligible(timing(), *target_, owning_animation(), *model_,
                                            playback_rate);
}

bool KeyframeEffect::LaunchOnCompositor(uint32_t group, double start_time, double time_offset,
                                        double playback_rate) {
  if (!CompositorEligible(playback_rate) || !compositor_stand_in::TargetEligible(*target_)) {
    return false;
  }
  compositor_stand_in::Start(*model_, timing(), group, start_time, time_offset, owning_animation(),
                             &compositor_ids_, playback_rate);
  return true;
}

bool KeyframeEffect::WithdrawFromCompositor() {
  if (compositor_ids_.empty() || target_ == nullptr || target_->GetLayoutNode() == nullptr) {
    return false;
  }
  Animation* animation = owning_animation();
  for (uint32_t id : compositor_ids_) {
    if (compositor_stand_in::TargetEligible(*target_) &&
        compositor_stand_in::HasPlayer(animation)) {
      compositor_stand_in::RemoveFromPlayer(animation, id);
    }
  }
  compositor_ids_.clear();
  compositor_ids_.shrink_to_fit();
  return true;
}

void KeyframeEffect::Trace(GcTracer* tracer) const {
  tracer->TraceMember(target_);
  tracer->TraceMember(model_);
  AnimationEffect::Trace(tracer);
}

}  // namespace engine
