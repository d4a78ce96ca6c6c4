/*
 * Exposes a media error to script as an interface with a code, a message and four numeric
 * constants. FindOrCreateInterfaceTemplate() is handed InstallMediaError() to fill in the
 * template, and the getters go from the wrapper to the native object to read its values. Create()
 * makes that native object on the garbage-collected heap.
 */
#include "engine/html/media/media_error.h"

#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// The cast is unchecked. It relies on the signature passed along in InstallMediaError(), with
// which V8 accepts only receivers made from this template.
MediaError* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<MediaError*>(NativeOfWrapper(info.Holder()));
}

void CodeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(Holder(info)->code());
}

void MessageGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnString(info.GetReturnValue(), Holder(info)->message());
}

const MemberEntry kAccessors[] = {
    {"code", &CodeGetter, nullptr, nullptr, nullptr, kReader},
    {"message", &MessageGetter, nullptr, nullptr, nullptr, kReader},
};
const ConstantEntry kConstants[] = {
    {"MEDIA_ERR_ABORTED", MediaError::kAborted, 0, kConstantInt16},
    {"MEDIA_ERR_NETWORK", MediaError::kNetwork, 0, kConstantInt16},
    {"MEDIA_ERR_DECODE", MediaError::kDecode, 0, kConstantInt16},
    {"MEDIA_ERR_SRC_NOT_SUPPORTED", MediaError::kSourceNotSupported, 0, kConstantInt16},
};

void InstallMediaError(v8::Isolate* isolate, const ScriptWorld& world,
                       v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "MediaError", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  // Both the interface object and the prototype receive the constants, so script can read them
  // from MediaError itself or from an instance.
  DefineConstants(isolate, t, t->PrototypeTemplate(), kConstants, std::size(kConstants));
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
}

v8::Local<v8::FunctionTemplate> MediaErrorTemplate(v8::Isolate* isolate,
                                                   const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &MediaError::kWrapperTypeRecord,
                                       &InstallMediaError);
}

}  // namespace

const WrapperTypeRecord MediaError::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &MediaErrorTemplate, nullptr, nullptr, nullptr, "MediaError",
    kWrapperClassIdOther << 1};

MediaError* MediaError::Create(int32_t code, const RefString& message) {
  return MakeGarbageCollected<MediaError>(code, message);
}

}  // namespace engine
