// The script interface of document timelines (DocumentTimeline, as document.timeline):
// currentTime in milliseconds (null while the timeline is inactive; assigning moves the
// timeline) and getAnimations(), the animations that are current or in effect, oldest first.

#include <v8.h>

#include <cmath>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/animation/document_timeline.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;
constexpr char kInterfaceName[] = "DocumentTimeline";

// The cast relies on the signature made in Install: V8 rejects calls whose receiver was not
// created from this interface's template.
DocumentTimeline* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<DocumentTimeline*>(NativeOfWrapper(info.Holder()));
}

void CurrentTimeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  double time = Holder(info)->CurrentTime();
  // NaN is the timeline's unresolved time and must not reach script as a number. A resolved 1.5
  // seconds is returned as 1500.
  if (std::isnan(time)) {
    info.GetReturnValue().SetNull();
  } else {
    info.GetReturnValue().Set(time * 1000);
  }
}

void CurrentTimeSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (info.Length() < 1) return;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterfaceName, "currentTime");
  double time = ConvertToRestrictedDouble(info.GetIsolate(), info[0], errors);
  // A value that fails conversion leaves the timeline untouched. Otherwise 2500 becomes 2.5
  // seconds, which SetCurrentTime ignores while the timeline is inactive.
  if (errors.HadError()) return;
  Holder(info)->SetCurrentTime(time / 1000);
}

// Builds a new array on each call, so script may change the result without affecting the timeline.
void GetAnimationsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<Animation*> animations = Holder(info)->ListAnimations();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(animations.size()));
  for (uint32_t i = 0; i < animations.size(); ++i) {
    v8::Local<v8::Value> wrapper = WrapNative(animations[i], info.Holder(), isolate);
    // An empty or Nothing result means V8 could not complete the step, for example because an
    // exception is pending; returning without a value lets that surface instead of handing out a
    // partly filled array.
    if (wrapper.IsEmpty() || array->Set(context, i, wrapper).IsNothing()) return;
  }
  info.GetReturnValue().Set(array);
}

const MemberEntry kAccessors[] = {
    {"currentTime", &CurrentTimeGetter, &CurrentTimeSetter, nullptr, nullptr, kReader},
};

const MethodEntry kMethods[] = {
    {"getAnimations", &GetAnimationsMethod, 0, kMethod},
};

// Set as the template's call handler, so it answers both a plain call and one with new, and throws
// in either case.
void IllegalConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kConstructorContext, kInterfaceName, nullptr);
  errors.ThrowTypeError("Document timelines are made with their documents.");
}

void Install(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterfaceName, {}, 2);
  t->SetCallHandler(&IllegalConstructor);
  // Ties the members defined below to receivers made from this template, which Holder depends on.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

// Install is passed as a callback, so the members are defined when the template has to be created,
// not on each lookup.
v8::Local<v8::FunctionTemplate> TimelineTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &DocumentTimeline::kWrapperTypeRecord,
                                       &Install);
}

}  // namespace

// The record and TimelineTemplate refer to each other: the record supplies the template function,
// and that function uses the record's address to identify the interface. Its address must
// therefore stay the same for the whole process, which static storage gives.
const WrapperTypeRecord DocumentTimeline::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &TimelineTemplate, nullptr, nullptr, nullptr, kInterfaceName,
    kWrapperClassIdOther << 1};

}  // namespace engine
