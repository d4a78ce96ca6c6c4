// The script interface of animations (Animation, an EventTarget): new Animation(effect,
// timeline), play, pause, reverse, cancel and finish, currentTime, startTime and playbackRate,
// playState and pending, the ready and finished promises, id, effect and timeline, and the
// onfinish and oncancel handlers. Times are milliseconds, null when unresolved.

#include <v8.h>

#include <cmath>

#include "engine/animation/animation.h"
#include "engine/animation/animation_playback_event.h"
#include "engine/animation/document_timeline.h"
#include "engine/animation/keyframe_effect.h"
#include "engine/bindings/callbacks/script_event_listener.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/script_interfaces/event_handler_property.h"

namespace engine {
namespace {

// Shared by every row of kAccessors, including the writable ones. Whether script can assign an
// attribute is decided by the setter column of its row, not by this mask.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
constexpr char kInterfaceName[] = "Animation";

// The cast is unchecked. It holds only because callbacks are meant to be reached with an Animation
// wrapper as holder, which is what the signature made in Install is for. A callback installed
// without that signature must check its receiver first.
Animation* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<Animation*>(NativeOfWrapper(info.Holder()));
}

// NaN is the engine's mark for an unresolved time and must not reach script as a number. A start
// time of 1.5 seconds arrives here as 1500 and is returned as such; an unresolved one is still NaN
// after the multiplication by 1000 and becomes null.
void SetTimeOrNull(const v8::FunctionCallbackInfo<v8::Value>& info, double time) {
  if (std::isnan(time)) {
    info.GetReturnValue().SetNull();
  } else {
    info.GetReturnValue().Set(time);
  }
}

// The timeline argument: the current document's timeline when absent, a DocumentTimeline, else
// a type error (an animation here always plays on a timeline).
DocumentTimeline* TimelineArgument(const v8::FunctionCallbackInfo<v8::Value>& info,
                                   BindingErrorState& errors) {
  v8::Isolate* isolate = info.GetIsolate();
  // Only a missing or undefined argument selects the default timeline. An explicit null goes on to
  // the instance check and ends in the type error, unlike a null effect in Constructor.
  if (info.Length() < 2 || info[1]->IsUndefined()) {
    ExecutionContext* owner = ResolveScriptContextOwner(isolate->GetCurrentContext());
    // The owner can be an execution context other than a document, so this test has to come before
    // the downcast to Document below.
    if (owner == nullptr || !owner->IsDocument()) {
      errors.ThrowTypeError("Animations can be made only in a document.");
      return nullptr;
    }
    return DocumentTimeline::Of(*static_cast<Document*>(owner));
  }
  // This check is what makes the static_cast of the wrapper's native object valid.
  if (EngineInstanceData::From(isolate)->HasInstance(&DocumentTimeline::kWrapperTypeRecord,
                                                     info[1])) {
    return static_cast<DocumentTimeline*>(NativeOfWrapper(info[1].As<v8::Object>()));
  }
  // Argument positions in messages count from one, so info[1] is reported as 2.
  errors.ThrowTypeError(ArgumentTypeMessage(2, "DocumentTimeline").c_str());
  return nullptr;
}

// Arguments are checked in order and before anything is created, so a failed call leaves no
// animation registered with a timeline, and when both arguments are wrong the error names the
// first. The new animation is not started here; script has to call play.
void Constructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, kInterfaceName, nullptr);
  if (!info.IsConstructCall()) {
    errors.ThrowTypeError(kConstructorNeedsNew);
    return;
  }
  // The effect: null or a keyframe effect.
  KeyframeEffect* effect = nullptr;
  if (info.Length() >= 1 && !info[0]->IsNullOrUndefined()) {
    if (!EngineInstanceData::From(isolate)->HasInstance(&KeyframeEffect::kWrapperTypeRecord,
                                                        info[0])) {
      errors.ThrowTypeError(ArgumentTypeMessage(1, "AnimationEffect").c_str());
      return;
    }
    effect = static_cast<KeyframeEffect*>(NativeOfWrapper(info[0].As<v8::Object>()));
  }
  DocumentTimeline* timeline = TimelineArgument(info, errors);
  // Null means TimelineArgument has already reported the error, so nothing is added here.
  if (timeline == nullptr) return;
  Animation* animation = Animation::CreateOnTimeline(effect, timeline);
  if (animation == nullptr) return;
  // The wrapper set as the return value becomes the result of the new expression, in place of the
  // receiver V8 allocated for the call.
  info.GetReturnValue().Set(WrapNative(animation, isolate->GetCurrentContext()->Global(), isolate));
}

// Adapts an Animation operation that reports errors to a script callback. The operation is a
// template argument, so each instance calls one fixed member, and the name passed in tells the
// error state which method failed. No return value is set, so script gets undefined.
template <void (Animation::*kOperation)(BindingErrorState*)>
void ErrorReportingMethod(const v8::FunctionCallbackInfo<v8::Value>& info, const char* name) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName, name);
  (Holder(info)->*kOperation)(&errors);
}

void PlayMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ErrorReportingMethod<&Animation::Play>(info, "play");
}
void PauseMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ErrorReportingMethod<&Animation::Pause>(info, "pause");
}
void ReverseMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ErrorReportingMethod<&Animation::Reverse>(info, "reverse");
}
void FinishMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ErrorReportingMethod<&Animation::Finish>(info, "finish");
}
// Cancel takes no error state, so it is called directly instead of through ErrorReportingMethod.
void CancelMethod(const v8::FunctionCallbackInfo<v8::Value>& info) { Holder(info)->Cancel(); }

// A time in milliseconds for a setter: null is NaN, anything else a finite number (else a type
// error, and false).
bool TimeArgument(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState& errors,
                  double* out) {
  // Without an argument the result is false with no error raised, so callers must simply return
  // and not assume an exception is pending.
  if (info.Length() < 1) return false;
  // Null has to be caught before the conversion, because JavaScript's number conversion turns null
  // into 0. As the conversion rejects non-finite numbers, a NaN handed back with true can only
  // have come from null.
  if (info[0]->IsNull()) {
    *out = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  *out = ConvertToRestrictedDouble(info.GetIsolate(), info[0], errors);
  // The output has been written even when the conversion failed, so it may be used only after a
  // true result.
  return !errors.HadError();
}

void CurrentTimeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetTimeOrNull(info, Holder(info)->CurrentTime());
}

void CurrentTimeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterfaceName, "currentTime");
  double time = 0;
  if (!TimeArgument(info, errors, &time)) return;
  // Null is accepted silently while the current time is already unresolved, since nothing would
  // change; otherwise it is a type error and the animation keeps its time.
  if (std::isnan(time)) {
    // A resolved current time cannot be unset.
    if (!std::isnan(Holder(info)->CurrentTime())) {
      errors.ThrowTypeError("The current time of a playing animation cannot be set to null.");
    }
    return;
  }
  Holder(info)->SetCurrentTime(time);
}

void StartTimeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetTimeOrNull(info, Holder(info)->StartTime());
}

void StartTimeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterfaceName, "startTime");
  double time = 0;
  if (!TimeArgument(info, errors, &time)) return;
  // Unlike currentTime, null is not refused here: it is passed on as NaN, the unresolved start
  // time.
  Holder(info)->SetStartTime(time);
}

void PlaybackRateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(Holder(info)->playback_rate());
}

void PlaybackRateSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterfaceName, "playbackRate");
  // Zero and negative rates pass; only values that do not convert to a finite number are refused,
  // and the old rate then stays.
  double rate = ConvertToRestrictedDouble(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  Holder(info)->SetPlaybackRate(rate);
}

// Reads the state stored when the last PlayStateScope closed; nothing is derived again here.
// PendingGetter reads the same field, so the two attributes agree.
void PlayStateGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(
      MemberName(info.GetIsolate(), PlayStateKeyword(Holder(info)->play_state())));
}

void PendingGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(Holder(info)->play_state() == AnimationPlayState::kPending);
}

template <PromiseHandle (Animation::*kPromise)(ScriptContextState*)>
void PromiseGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // The promise is asked for with the calling context's state, because each script world has its
  // own promise object.
  ScriptContextState* state = ScriptContextState::FromContext(isolate->GetCurrentContext());
  PromiseHandle promise = (Holder(info)->*kPromise)(state);
  // Without a usable script state there is no promise, and the attribute reads as undefined.
  if (promise.IsEmpty()) return;
  info.GetReturnValue().Set(promise.V8Promise(isolate));
}

void IdGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(Holder(info)->id())));
}

void IdSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterfaceName, "id");
  // Converting an object can run its own toString, which may throw, so the id is replaced only
  // after the conversion succeeded.
  RefString id = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  Holder(info)->set_id(id);
}

void EffectGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  AnimationEffect* effect = Holder(info)->effect();
  // An effect without a wrapper type record has no script interface to wrap, so it reads as null,
  // just like no effect.
  if (effect == nullptr || effect->GetWrapperTypeRecord() == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(WrapNative(effect, info.Holder(), info.GetIsolate()));
}

void TimelineGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  AnimationTimeline* timeline = Holder(info)->timeline();
  // The same rule as for the effect: a timeline that script has no interface for is shown as null.
  if (timeline == nullptr || timeline->GetWrapperTypeRecord() == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(WrapNative(timeline, info.Holder(), info.GetIsolate()));
}

// Named arrays are needed because a string literal cannot be a template argument; HandlerGetter
// and HandlerSetter take the event type this way.
constexpr char kFinish[] = "finish";
constexpr char kCancel[] = "cancel";

template <const char* kType>
void HandlerGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  GetEventHandlerProperty(info, Holder(info), kType);
}

template <const char* kType>
void HandlerSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetEventHandlerProperty(info, Holder(info), kType);
}

// Each row starts with the attribute name, its getter and its setter. A null setter means the
// attribute has no write callback, as for effect and timeline.
const MemberEntry kAccessors[] = {
    {"id", &IdGetter, &IdSetter, nullptr, nullptr, kReader},
    {"effect", &EffectGetter, nullptr, nullptr, nullptr, kReader},
    {"timeline", &TimelineGetter, nullptr, nullptr, nullptr, kReader},
    {"startTime", &StartTimeGetter, &StartTimeSetter, nullptr, nullptr, kReader},
    {"currentTime", &CurrentTimeGetter, &CurrentTimeSetter, nullptr, nullptr, kReader},
    {"playbackRate", &PlaybackRateGetter, &PlaybackRateSetter, nullptr, nullptr, kReader},
    {"playState", &PlayStateGetter, nullptr, nullptr, nullptr, kReader},
    {"pending", &PendingGetter, nullptr, nullptr, nullptr, kReader},
    {"ready", &PromiseGetter<&Animation::ReadyPromise>, nullptr, nullptr, nullptr, kReader},
    {"finished", &PromiseGetter<&Animation::FinishedPromise>, nullptr, nullptr, nullptr, kReader},
    {"onfinish", &HandlerGetter<kFinish>, &HandlerSetter<kFinish>, nullptr, nullptr, kReader},
    {"oncancel", &HandlerGetter<kCancel>, &HandlerSetter<kCancel>, nullptr, nullptr, kReader},
};

// None of these callbacks reads its arguments, so extra ones passed by script are ignored.
const MethodEntry kMethods[] = {
    {"play", &PlayMethod, 0, kMethod},       {"pause", &PauseMethod, 0, kMethod},
    {"reverse", &ReverseMethod, 0, kMethod}, {"cancel", &CancelMethod, 0, kMethod},
    {"finish", &FinishMethod, 0, kMethod},
};

void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterfaceName, EventTargetTemplate(isolate, world), 2);
  // V8 runs this handler for plain calls as well as for new, which is why Constructor tests
  // IsConstructCall itself.
  t->SetCallHandler(&Constructor);
  // Both constructor arguments are optional, so the function's length is 0.
  t->SetLength(0);
  // Built from this very template, so that it matches only objects created from it or from
  // templates inheriting from it. Holder depends on that.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

v8::Local<v8::FunctionTemplate> AnimationTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Animation::kWrapperTypeRecord, &Install);
}

}  // namespace

// GetWrapperTypeRecord returns the address of this record, which ties each native animation to
// AnimationTemplate and so to the members set up by Install.
const WrapperTypeRecord Animation::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &AnimationTemplate,       nullptr, nullptr, nullptr,
    kInterfaceName,         kWrapperClassIdOther << 1};

}  // namespace engine
