// The script interface of IdleDeadline: timeRemaining() and didTimeout.

#include <v8.h>

#include <iterator>

#include "engine/bindings/core/interface_template.h"
#include "engine/dom/scheduling/idle_callback_controller.h"

namespace engine {
namespace {

// An idle callback's deadline object answers script from here, with a method for the time left and
// a flag for whether the timeout caused the call. Both callbacks fetch the native IdleDeadline
// from the holder through this helper, whose unchecked cast depends on the signature made in the
// installer. No call handler is set here, as script receives deadlines rather than making them.
IdleDeadline* HolderDeadline(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<IdleDeadline*>(NativeOfWrapper(info.Holder()));
}

// The native deadline is asked anew on each call, so a loop that tests timeRemaining() sees the
// current value and not one fixed when the callback began.
void TimeRemainingMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderDeadline(info)->TimeRemaining());
}

void DidTimeoutGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderDeadline(info)->did_timeout());
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

const MemberEntry kDeadlineAccessors[] = {
    {"didTimeout", &DidTimeoutGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kDeadlineMethods[] = {
    {"timeRemaining", &TimeRemainingMethod, 0, kMethod},
};

void InstallIdleDeadline(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "IdleDeadline", {}, 2);
  // Ties the members to receivers made from this template; V8 throws a TypeError for others.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kDeadlineAccessors, std::size(kDeadlineAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kDeadlineMethods, std::size(kDeadlineMethods));
}

v8::Local<v8::FunctionTemplate> IdleDeadlineTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &IdleDeadline::kWrapperTypeRecord,
                                       &InstallIdleDeadline);
}

}  // namespace

extern const WrapperTypeRecordBinding kIdleDeadlineRecordBinding;
const WrapperTypeRecordBinding kIdleDeadlineRecordBinding(IdleDeadline::kWrapperTypeRecord, &IdleDeadlineTemplate);

}  // namespace engine
