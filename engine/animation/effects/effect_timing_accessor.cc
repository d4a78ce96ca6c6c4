/*
 * Exposes an effect's timing record to scripts through accessor functions installed on two
 * interface templates, one read-only and one writable. A getter finds the native accessor behind
 * the receiver, follows it to the effect and converts one field of the record, which keeps seconds
 * where scripts see milliseconds. A setter converts the script value first, then calls the native
 * setter, which copies the record, changes one field and hands the whole copy to Commit. The
 * native setters can also be called directly from C++, so range checks sit there, while the
 * filtering of unknown fill and direction keywords sits in the script-facing functions.
 */
#include "engine/animation/effects/effect_timing_accessor.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "engine/animation/effects/animation_effect.h"
#include "engine/animation/timing/easing_text.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/support/animation_timing_texts.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// The two masks place members on the prototype in the main world and the other worlds alike. The
// tables below pair this mask with entries that have a getter and no setter.
constexpr uint32_t kReadOnlyMember = 1 | kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kWritableMember = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
// Used both as the writable template's name and as the interface named in setter errors. All
// setters belong to the writable interface, so one name is enough.
constexpr char kInterfaceName[] = "WritableEffectTimingAccessor";
constexpr char kBadIterationStartMessage[] = "The iteration start must be a non-negative number.";
constexpr char kBadIterationsMessage[] = "The iteration count must be a non-negative number.";

// The accessor the call was made on, or null for any other receiver.
EffectTimingAccessor* AccessorOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WrappableObject* native = NativeOfWrapper(info.Holder());
  if (native == nullptr) return nullptr;
  const WrapperTypeRecord* record = native->GetWrapperTypeRecord();
  // The cast below is valid only for these two types, so the record is compared by address first.
  // A further subclass with its own record would be turned away here until it is added to the
  // test.
  if (record != &EffectTimingAccessor::kWrapperTypeRecord &&
      record != &WritableEffectTimingAccessor::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<EffectTimingAccessor*>(native);
}

// The timing of the accessor the call was made on, or null for any other receiver.
const AnimationTiming* TimingOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // A null result makes a getter return without setting a value, so the script receives undefined.
  // The getters of both interfaces come through here, because reading needs no writable accessor.
  EffectTimingAccessor* accessor = AccessorOf(info);
  AnimationEffect* effect = accessor != nullptr ? accessor->effect() : nullptr;
  return effect != nullptr ? &effect->timing() : nullptr;
}

// The writable accessor the call was made on, or null.
WritableEffectTimingAccessor* WritableOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  EffectTimingAccessor* accessor = AccessorOf(info);
  // The exact record is needed because a read-only accessor also passes AccessorOf, and casting it
  // to the writable type would be invalid. The effect check means setters reached from script
  // start with a non-null effect.
  if (accessor == nullptr || accessor->effect() == nullptr ||
      accessor->GetWrapperTypeRecord() != &WritableEffectTimingAccessor::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<WritableEffectTimingAccessor*>(accessor);
}

// A delay's value: an infinite or NaN number of milliseconds gives `fallback`.
double DelaySeconds(double milliseconds, double fallback) {
  // Turns script milliseconds into the record's seconds: 1500 gives 1.5 and -500 gives -0.5.
  // Negative delays are valid and pass through; infinity and NaN take the fallback, as the record
  // is to hold a finite delay.
  return std::isfinite(milliseconds) ? milliseconds / 1000 : fallback;
}

// Hands the text over as a C string, so it must not contain a null character. The keyword, "auto"
// and easing getters all return their texts through here.
void SetText(const v8::FunctionCallbackInfo<v8::Value>& info, const std::string& text) {
  info.GetReturnValue().Set(EngineStringFromText(info.GetIsolate(), text.c_str()));
}

void DelayGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (const AnimationTiming* timing = TimingOf(info)) {
    // The inverse of DelaySeconds: a stored 0.5 reads as 500.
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
    // Gives the keyword of the stored mode, so an unresolved "auto" is reported as "auto" and not
    // as the fill it would later resolve to.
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
    // The count has no unit to convert, and an endless animation reads as the number Infinity.
    info.GetReturnValue().Set(timing->iteration_count);
  }
}

// A number of milliseconds, or "auto" while the duration is the effect's intrinsic one.
void DurationGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (const AnimationTiming* timing = TimingOf(info)) {
    // NaN is the record's mark for an automatic duration. It has to be found with isnan, since NaN
    // compares unequal even to itself, and before the multiplication, which would hand NaN to the
    // script.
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
    // A record may hold no timing function. It then reads as the shared linear one, so the script
    // gets a text in either case.
    const TimingFunction* easing = timing->timing_function.get();
    SetText(info, (easing != nullptr ? easing : TimingFunction::SharedLinear())->ToText());
  }
}

// Setters. Numbers are taken unrestricted (an infinite delay falls back to the default rather
// than being refused); keyword members ignore texts outside their enumeration, as enumerated
// attributes do.
template <typename Apply>
void WithNumber(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member, Apply apply) {
  // Converting an object can run script, which may itself write to this timing. The record is
  // therefore not read until `apply` calls the native setter, after the conversion, so that a
  // nested write to another member is kept.
  WritableEffectTimingAccessor* accessor = WritableOf(info);
  if (accessor == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterfaceName, member);
  double value = ConvertToNumberSlow(info.GetIsolate(), info[0], errors);
  // A failed conversion leaves no usable number, so the native setter is not reached and the
  // record stays as it was.
  if (errors.HadError()) return;
  // The same error state goes on to `apply`, so a range error raised by the native setter carries
  // the same interface and member as a conversion error.
  apply(*accessor, value, errors);
}

bool IsOneOf(const RefString& text, std::initializer_list<const char*> keywords) {
  for (const char* keyword : keywords) {
    if (text.EqualsCString(keyword)) return true;
  }
  return false;
}

// The counterpart of WithNumber for texts, with the same order: receiver, argument count,
// conversion, then the native setter.
template <typename Apply>
void WithText(const v8::FunctionCallbackInfo<v8::Value>& info, const char* member, Apply apply) {
  WritableEffectTimingAccessor* accessor = WritableOf(info);
  if (accessor == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterfaceName, member);
  RefString text = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  apply(*accessor, text, errors);
}

void DelaySetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WithNumber(info, "delay",
             [](WritableEffectTimingAccessor& accessor, double value, BindingErrorState&) {
               accessor.SetDelay(value);
             });
}

void EndDelaySetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WithNumber(info, "endDelay",
             [](WritableEffectTimingAccessor& accessor, double value, BindingErrorState&) {
               accessor.SetEndDelay(value);
             });
}

void IterationStartSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WithNumber(info, "iterationStart",
             [](WritableEffectTimingAccessor& accessor, double value, BindingErrorState& errors) {
               (void)accessor.SetIterationStart(value, &errors);
             });
}

void IterationsSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WithNumber(info, "iterations",
             [](WritableEffectTimingAccessor& accessor, double value, BindingErrorState& errors) {
               (void)accessor.SetIterations(value, &errors);
             });
}

void FillSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WithText(info, "fill",
           [](WritableEffectTimingAccessor& accessor, const RefString& text, BindingErrorState&) {
             // The test comes before SetFill because SetFill turns an unknown text into the
             // default. With "both" in force, writing "sideways" has to leave "both" in place.
             if (IsOneOf(text, {"none", "forwards", "backwards", "both", "auto"}))
               accessor.SetFill(text);
           });
}

void DirectionSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WithText(info, "direction",
           [](WritableEffectTimingAccessor& accessor, const RefString& text, BindingErrorState&) {
             // Filters for the same reason as the fill: SetDirection would reset the direction to
             // its default on an unknown text.
             if (IsOneOf(text, {"normal", "reverse", "alternate", "alternate-reverse"})) {
               accessor.SetDirection(text);
             }
           });
}

void EasingSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // No keyword list is applied here. The parser judges the text, and one it refuses becomes an
  // error for the script instead of being ignored.
  WithText(info, "easing",
           [](WritableEffectTimingAccessor& accessor, const RefString& text,
              BindingErrorState& errors) { (void)accessor.SetEasing(text, &errors); });
}

// A number is milliseconds; anything else is taken as a text ("auto" or refused).
void DurationSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WritableEffectTimingAccessor* accessor = WritableOf(info);
  if (accessor == nullptr || info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterfaceName, "duration");
  EffectTimingDuration duration;
  // Only a primitive number takes this branch, with no conversion. The string "250" is a text, not
  // 250 milliseconds. NaN and negative numbers also pass here and are left to SetDuration to
  // judge.
  if (info[0]->IsNumber()) {
    duration = info[0].As<v8::Number>()->Value();
  } else {
    duration = ConvertToRefString(info.GetIsolate(), info[0], errors);
    if (errors.HadError()) return;
  }
  (void)accessor->SetDuration(duration, &errors);
}

// The read-only table leaves out setters, so a script's assignment has nothing to call and the
// timing keeps its value.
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

// Repeats the member names with the same getters and adds setters. These entries sit on the
// derived prototype and so hide the read-only ones further up the chain.
const MemberEntry kWritableTimingAccessors[] = {
    {"delay", &DelayGetter, &DelaySetter, nullptr, nullptr, kWritableMember},
    {"endDelay", &EndDelayGetter, &EndDelaySetter, nullptr, nullptr, kWritableMember},
    {"fill", &FillGetter, &FillSetter, nullptr, nullptr, kWritableMember},
    {"iterationStart", &IterationStartGetter, &IterationStartSetter, nullptr, nullptr,
     kWritableMember},
    {"iterations", &IterationsGetter, &IterationsSetter, nullptr, nullptr, kWritableMember},
    {"duration", &DurationGetter, &DurationSetter, nullptr, nullptr, kWritableMember},
    {"direction", &DirectionGetter, &DirectionSetter, nullptr, nullptr, kWritableMember},
    {"easing", &EasingGetter, &EasingSetter, nullptr, nullptr, kWritableMember},
};

// Declared ahead of its definition because the writable template below needs it as its parent.
v8::Local<v8::FunctionTemplate> EffectTimingTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world);

void InstallWritableEffectTiming(v8::Isolate* isolate, const ScriptWorld& world,
                                 v8::Local<v8::FunctionTemplate> t) {
  // Passing the read-only template as parent makes the writable prototype inherit from the
  // read-only prototype.
  SetUpInterfaceTemplate(isolate, t, kInterfaceName, EffectTimingTemplate(isolate, world), 2);
  // The signature limits receivers to objects made from this template or one derived from it; V8
  // throws a type error for others before the callback runs. Writable objects are thus accepted by
  // the read-only getters, but read-only objects are refused by the writable setters.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kWritableTimingAccessors, std::size(kWritableTimingAccessors));
}

v8::Local<v8::FunctionTemplate> WritableEffectTimingTemplate(v8::Isolate* isolate,
                                                             const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world,
                                       &WritableEffectTimingAccessor::kWrapperTypeRecord,
                                       &InstallWritableEffectTiming);
}

void InstallEffectTiming(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  // The empty handle in place of a parent makes this the root of the two interfaces.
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

// The effect is held as a raw pointer, so this call is what keeps it from being collected while
// the accessor lives. The writable class adds no collected members and needs no Trace of its own.
void EffectTimingAccessor::Trace(GcTracer* tracer) const { tracer->TraceMember(effect_); }

// The last field links to the read-only record as parent, matching the template inheritance.
// AccessorOf and WritableOf compare against the address of this record, so there must be just one.
const WrapperTypeRecord WritableEffectTimingAccessor::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &WritableEffectTimingTemplate,
    nullptr,
    nullptr,
    nullptr,
    "WritableEffectTimingAccessor",
    kWrapperClassIdOther << 1,
    &EffectTimingAccessor::kWrapperTypeRecord};

// The caller must have checked effect() for null and must pass a complete record, normally a
// modified copy of the current one. Writing an unchanged value still counts as a write and
// notifies.
void WritableEffectTimingAccessor::Commit(const AnimationTiming& timing) {
  effect()->UpdateTiming(timing);
}

void WritableEffectTimingAccessor::SetDelay(double milliseconds) {
  if (effect() == nullptr) return;
  // A copy is edited so that the other members keep their values and the effect sees the change as
  // a single update.
  AnimationTiming timing = effect()->timing();
  timing.start_delay = DelaySeconds(milliseconds, AnimationTiming::DefaultRecord().start_delay);
  Commit(timing);
}

void WritableEffectTimingAccessor::SetEndDelay(double milliseconds) {
  if (effect() == nullptr) return;
  AnimationTiming timing = effect()->timing();
  timing.end_delay = DelaySeconds(milliseconds, AnimationTiming::DefaultRecord().end_delay);
  Commit(timing);
}

void WritableEffectTimingAccessor::SetFill(const RefString& text) {
  if (effect() == nullptr) return;
  AnimationTiming timing = effect()->timing();
  // Unknown texts fall to the default here. Callers that want them ignored must filter first, as
  // FillSetter does.
  AnimationTiming::SetFillFromKeyword(timing, text);
  Commit(timing);
}

void WritableEffectTimingAccessor::SetDirection(const RefString& text) {
  if (effect() == nullptr) return;
  AnimationTiming timing = effect()->timing();
  AnimationTiming::SetDirectionFromKeyword(timing, text);
  Commit(timing);
}

bool WritableEffectTimingAccessor::SetIterationStart(double value, BindingErrorState* errors) {
  // NaN needs its own test because NaN < 0 is false. The value is judged before the effect, so a
  // bad value raises an error even when there is no effect.
  if (std::isnan(value) || value < 0) {
    errors->ThrowTypeError(kBadIterationStartMessage);
    return false;
  }
  // Returns false without raising an error, so false alone does not tell a caller that `errors`
  // was set.
  if (effect() == nullptr) return false;
  AnimationTiming timing = effect()->timing();
  timing.iteration_start = value;
  Commit(timing);
  return true;
}

bool WritableEffectTimingAccessor::SetIterations(double value, BindingErrorState* errors) {
  // Zero and infinity both pass: no iterations and endless iterations are valid counts.
  if (std::isnan(value) || value < 0) {
    errors->ThrowTypeError(kBadIterationsMessage);
    return false;
  }
  if (effect() == nullptr) return false;
  AnimationTiming timing = effect()->timing();
  timing.iteration_count = value;
  Commit(timing);
  return true;
}

bool WritableEffectTimingAccessor::SetDuration(const EffectTimingDuration& duration,
                                               BindingErrorState* errors) {
  if (effect() == nullptr) return false;
  AnimationTiming timing = effect()->timing();
  // The input is checked while it is written into the local copy. On refusal the copy is dropped
  // and Commit is skipped, so the effect never sees a partial change.
  if (!SetDurationFromInput(timing, duration, errors)) return false;
  Commit(timing);
  return true;
}

bool WritableEffectTimingAccessor::SetEasing(const RefString& text, BindingErrorState* errors) {
  if (effect() == nullptr) return false;
  // The target's document gives the parser its context. An effect may have no target, and the text
  // is then parsed with a null document.
  Element* target = effect()->EffectTarget();
  TimingFunctionRef easing =
      ParseEasingText(text, target != nullptr ? target->document() : nullptr, errors);
  // Parsing comes before the record is copied, so a refused text leaves the current timing
  // function in place.
  if (!easing) return false;
  AnimationTiming timing = effect()->timing();
  timing.timing_function = std::move(easing);
  Commit(timing);
  return true;
}

}  // namespace engine
