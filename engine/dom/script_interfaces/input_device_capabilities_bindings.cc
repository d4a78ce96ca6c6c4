// The script interface of InputDeviceCapabilities: its constructor from an optional
// InputDeviceCapabilitiesInit dictionary ({firesTouchEvents: boolean = false}) and the
// firesTouchEvents reader. Main thread.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/events/input_device_capabilities.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Script can construct an InputDeviceCapabilities object and read back its single flag. The
// constructor turns the optional dictionary into a boolean, creates the native object and attaches
// it to the object V8 made for the new expression; the getter later finds it through the holder.
// Nothing native is created until the argument has been fully converted.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

void InputDeviceCapabilitiesConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "InputDeviceCapabilities", nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  bool fires_touch_events = false;
  // An absent, undefined or null argument is the empty dictionary.
  if (info.Length() >= 1 && !info[0]->IsUndefined() && !info[0]->IsNull()) {
    // Primitives such as 5 or "x" are refused here, while functions and arrays count as objects
    // and go on to the member read.
    if (!info[0]->IsObject()) {
      errors.ThrowTypeError(ArgumentKindMessage(1, "an object").c_str());
      return;
    }
    // The read below can run a page getter or proxy trap. This scope catches what that throws, so
    // it has to be passed on through errors or it would be lost when the scope ends.
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> value;
    if (!info[0]
             .As<v8::Object>()
             ->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, "firesTouchEvents"))
             .ToLocal(&value)) {
      errors.RethrowValue(try_catch.Exception());
      return;
    }
    // Only undefined keeps the default. Other values convert by truthiness: {firesTouchEvents:
    // "no"} gives true, and null or 0 gives false.
    if (!value->IsUndefined()) {
      fires_touch_events = ConvertToBoolean(isolate, value, errors);
      if (errors.HadError()) return;
    }
  }
  auto* capabilities = MakeGarbageCollected<InputDeviceCapabilities>(fires_touch_events);
  info.GetReturnValue().Set(AssociateWrapperWithNative(
      isolate, capabilities, &InputDeviceCapabilities::kWrapperTypeRecord, info.This()));
}

void FiresTouchEventsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* capabilities = static_cast<InputDeviceCapabilities*>(NativeOfWrapper(info.Holder()));
  if (capabilities != nullptr) info.GetReturnValue().Set(capabilities->fires_touch_events());
}

const MemberEntry kAccessors[] = {
    {"firesTouchEvents", &FiresTouchEventsGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallInputDeviceCapabilities(v8::Isolate* isolate, const ScriptWorld& world,
                                    v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "InputDeviceCapabilities", {}, 2);
  t->SetCallHandler(&InputDeviceCapabilitiesConstructor);
  // The dictionary is optional, so the constructor's length in script is 0.
  t->SetLength(0);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
}

v8::Local<v8::FunctionTemplate> InputDeviceCapabilitiesTemplate(v8::Isolate* isolate,
                                                                const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &InputDeviceCapabilities::kWrapperTypeRecord,
                                       &InstallInputDeviceCapabilities);
}

}  // namespace

// This defines the wrapper type record itself, with the template function already in it, so no
// separate record binding is needed. The constructor and the template lookup both refer to this
// one record by address.
const WrapperTypeRecord InputDeviceCapabilities::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,    &InputDeviceCapabilitiesTemplate, nullptr, nullptr, nullptr,
    "InputDeviceCapabilities", kWrapperClassIdOther << 1};

}  // namespace engine
