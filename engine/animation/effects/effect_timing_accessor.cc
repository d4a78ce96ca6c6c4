#include "engine/animation/effects/effect_timing_accessor.h"

#include <cmath>
#include <string>

#include "engine/animation/effects/animation_effect.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/support/animation_timing_texts.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

constexpr uint32_t kReadOnlyMember = 1 | kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// The timing of the accessor the call was made on, or null for any other receiver.
const AnimationTiming* TimingOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* native = NativeOfWrapper(info.Holder());
  if (native == nullptr ||
      native->GetWrapperTypeRecord() != &EffectTimingAccessor::kWrapperTypeRecord) {
    return nullptr;
  }
  AnimationEffect* effect = static_cast<EffectTimingAccessor*>(native)->effect();
  return effect != nullptr ? &effect->timing() : nullptr;
}

void SetText(const v8::FunctionCallbackInfo<v8::Value>& info, const std::string& text) {
  info.GetReturnValue().Set(EngineStringFromText(info.GetIsolate(), text.c_str()));
}

void DelayGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (const AnimationTiming* timing = TimingOf(info)) {
    info.GetReturnValue().Set(timing->start_delay * 1000);
  }
}

void EndDelayGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (const AnimationTiming* timing = TimingOf(info)) {
    info.GetReturnValue().Set(timing->end_delay * 1000);
  }
}

void FillGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (const AnimationTiming* timing = TimingOf(info)) {
    SetText(info, RefStringToUtf8(FillModeKeyword(static_cast<int32_t>(timing->fill_mode))));
  }
}

void IterationStartGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (const AnimationTiming* timing = TimingOf(info)) {
    info.GetReturnValue().Set(timing->iteration_start);
  }
}

void IterationsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (const AnimationTiming* timing = TimingOf(info)) {
    info.GetReturnValue().Set(timing->iteration_count);
  }
}

// A number of milliseconds, or "auto" while the duration is the effect's intrinsic one.
void DurationGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (const AnimationTiming* timing = TimingOf(info)) {
    if (std::isnan(timing->iteration_duration)) {
      SetText(info, "auto");
    } else {
      info.GetReturnValue().Set(timing->iteration_duration * 1000);
    }
  }
}

void DirectionGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (const AnimationTiming* timing = TimingOf(info)) {
    SetText(info, RefStringToUtf8(DirectionKeyword(static_cast<int32_t>(timing->direction))));
  }
}

void EasingGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (const AnimationTiming* timing = TimingOf(info)) {
    const TimingFunction* easing = timing->timing_function.get();
    SetText(info, (easing != nullptr ? easing : TimingFunction::SharedLinear())->ToText());
  }
}

const MemberEntry kTimingAccessors[] = {
    {"delay", &DelayGetter, nullptr, nullptr, nullptr, kReadOnlyMember},
    {"endDelay", &EndDelayGetter, nullptr, nullptr, nullptr, kReadOnlyMember},
    {"fill", &FillGetter, nullptr, nullptr, nullptr, kReadOnlyMember},
    {"iterationStart", &IterationStartGetter, nullptr, nullptr, nullptr, kReadOnlyMember},
    {"iterations", &IterationsGetter, nullptr, nullptr, nullptr, kReadOnlyMember},
    {"duration", &DurationGetter, nullptr, nullptr, nullptr, kReadOnlyMember},
    {"direction", &DirectionGetter, nullptr, nullptr, nullptr, kReadOnlyMember},
    {"easing", &EasingGetter, nullptr, nullptr, nullptr, kReadOnlyMember},
};

void InstallEffectTiming(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "EffectTimingAccessor", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kTimingAccessors, std::size(kTimingAccessors));
}

v8::Local<v8::FunctionTemplate> EffectTimingTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &EffectTimingAccessor::kWrapperTypeRecord,
                                       &InstallEffectTiming);
}

}  // namespace

const WrapperTypeRecord EffectTimingAccessor::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &EffectTimingTemplate,    nullptr, nullptr, nullptr,
    "EffectTimingAccessor", kWrapperClassIdOther << 1};

void EffectTimingAccessor::Trace(GcTracer* tracer) const { tracer->TraceMember(effect_); }

}  // namespace engine
