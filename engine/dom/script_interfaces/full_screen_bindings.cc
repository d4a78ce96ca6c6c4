// The full-screen members of the Element and Document interfaces: the standard request and exit
// with their attributes, and the prefixed forms older pages use.

#include "engine/dom/script_interfaces/full_screen_bindings.h"

#include <iterator>

#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/documents/document_full_screen.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"

namespace engine {
namespace {

// Full-screen calls and attribute reads made by script on elements and documents become calls of
// the engine's full-screen functions. A callback takes the native object from the call's holder,
// hands it on by reference, and then sets a return value or leaves the result undefined. Tables
// pair the script names with these callbacks, and several names may share one callback. The two
// install functions at the end apply the tables to templates their caller supplies, which has to
// happen before V8 first instantiates those templates.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The cast itself checks nothing. It depends on the signature passed at installation, by which V8
// turns away receivers not created from the interface's template before a callback runs.
Element* HolderElement(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<Element*>(NativeOfWrapper(info.Holder()));
}
Document* HolderDocument(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<Document*>(NativeOfWrapper(info.Holder()));
}

// Null is set explicitly because an untouched return value reads as undefined in script. An empty
// wrapper means wrapping failed, and then the return value is left alone.
void ReturnElement(const v8::FunctionCallbackInfo<v8::Value>& info, Element* element) {
  if (element == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(element, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void RequestFullscreenMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RequestFullScreen(*HolderElement(info), FullScreenRequestType::kStandard);
}
void PrefixedRequestFullscreenMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RequestFullScreen(*HolderElement(info), FullScreenRequestType::kPrefixed);
}

// The two names need separate callbacks because the request type passed on differs, unlike the
// document's prefixed names below.
const MethodEntry kElementMethods[] = {
    {"requestFullscreen", &RequestFullscreenMethod, 0, kMethod},
    {"vendorRequestFullscreen", &PrefixedRequestFullscreenMethod, 0, kMethod},
};

void FullscreenElementGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnElement(info, FullScreenElementForScope(*HolderDocument(info)));
}
void CurrentFullScreenElementGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnElement(info, CurrentFullScreenElementForScripts(*HolderDocument(info)));
}
// Asks the same question as vendorCurrentFullScreenElement, so the flag is true exactly when that
// query finds an element.
void IsFullScreenGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(CurrentFullScreenElementForScripts(*HolderDocument(info)) != nullptr);
}
void FullscreenEnabledGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(IsFullScreenEnabled(*HolderDocument(info)));
}

// The prefixed fullscreenElement and fullscreenEnabled reuse the standard getters and so cannot
// drift from them. vendorCurrentFullScreenElement goes through a different query and need not
// agree with fullscreenElement.
const MemberEntry kDocumentAccessors[] = {
    {"fullscreenElement", &FullscreenElementGetter, nullptr, nullptr, nullptr, kReader},
    {"fullscreenEnabled", &FullscreenEnabledGetter, nullptr, nullptr, nullptr, kReader},
    {"vendorFullscreenElement", &FullscreenElementGetter, nullptr, nullptr, nullptr, kReader},
    {"vendorFullscreenEnabled", &FullscreenEnabledGetter, nullptr, nullptr, nullptr, kReader},
    {"vendorCurrentFullScreenElement", &CurrentFullScreenElementGetter, nullptr, nullptr, nullptr,
     kReader},
    {"vendorIsFullScreen", &IsFullScreenGetter, nullptr, nullptr, nullptr, kReader},
};

void ExitFullscreenMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ExitFullScreen(*HolderDocument(info));
}
// Not an alias of exitFullscreen: it calls FullyExitFullScreen, where the two exit names call
// ExitFullScreen.
void CancelFullScreenMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FullyExitFullScreen(*HolderDocument(info));
}

const MethodEntry kDocumentMethods[] = {
    {"exitFullscreen", &ExitFullscreenMethod, 0, kMethod},
    {"vendorExitFullscreen", &ExitFullscreenMethod, 0, kMethod},
    {"vendorCancelFullScreen", &CancelFullScreenMethod, 0, kMethod},
};

}  // namespace

void InstallElementFullScreenMembers(v8::Isolate* isolate, const ScriptWorld& world,
                                     v8::Local<v8::FunctionTemplate> t,
                                     v8::Local<v8::Signature> signature) {
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kElementMethods, std::size(kElementMethods));
}

// Accessors and methods get the same signature, since the callbacks of both tables cast the holder
// to Document.
void InstallDocumentFullScreenMembers(v8::Isolate* isolate, const ScriptWorld& world,
                                      v8::Local<v8::FunctionTemplate> t,
                                      v8::Local<v8::Signature> signature) {
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kDocumentAccessors, std::size(kDocumentAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kDocumentMethods, std::size(kDocumentMethods));
}

}  // namespace engine
