// Small pieces the script interfaces of HTML elements share: the native object behind a member
// call's receiver, checked against the interface's wrapper record; a reflected text returned to
// script (a null text reads as the empty string, as a reflected attribute that is absent does);
// a wrapper returned (or null); an HTML element's interface set up below HTMLElement; and the
// wrapper tracing of node-backed interfaces.
//
//   if (auto* link = element_bindings::HolderOf<LinkElement>(info)) ...

#ifndef ENGINE_HTML_ELEMENT_BINDING_HELPERS_H_
#define ENGINE_HTML_ELEMENT_BINDING_HELPERS_H_

#include <v8.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"

namespace engine::element_bindings {

// The receiver's native object when it is a wrapper of T's interface, else null (a call on a
// foreign object or on the prototype itself).
template <typename T>
T* HolderOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> holder = info.Holder();
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr || native->GetWrapperTypeRecord() != &T::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<T*>(native);
}

// Makes `function`'s `prototype` (a named constructor such as Image or Option) the prototype of
// the interface of `record` (HTMLImageElement, HTMLOptionElement), so that both name one kind of
// object; read-only, not enumerable, not deletable.
inline void ShareInterfacePrototype(v8::Local<v8::Context> context,
                                    v8::Local<v8::Function> function,
                                    const WrapperTypeRecord* record) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> element = CreateInterfaceObject(isolate, record);
  v8::Local<v8::Value> prototype;
  v8::Local<v8::String> key = v8::String::NewFromUtf8Literal(isolate, "prototype");
  if (element.IsEmpty() || !element->Get(context, key).ToLocal(&prototype)) return;
  (void)function
      ->DefineOwnProperty(
          context, key, prototype,
          static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontEnum | v8::DontDelete))
      .FromMaybe(false);
}

inline void ReturnString(const v8::FunctionCallbackInfo<v8::Value>& info, const RefString& text) {
  if (text.IsNull()) {
    info.GetReturnValue().SetEmptyString();
    return;
  }
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(text)));
}

// The reflected text attributes of T's interface (named `kInterface` in its error messages):
// each attribute's name, made once, and a getter and a setter of its text for the interface's
// member table (`&Reflected::Get<kAlt>`).
template <typename T, const char* kInterface>
struct ReflectedAttributes {
  template <const char* kAttribute>
  static QualifiedName* Name() {
    static QualifiedName* const name = AttributeName(kAttribute);
    return name;
  }
  template <const char* kAttribute>
  static void Get(const v8::FunctionCallbackInfo<v8::Value>& info) {
    if (T* element = HolderOf<T>(info)) {
      ReturnString(info, element->GetAttributeByQualifiedName(Name<kAttribute>()));
    }
  }
  template <const char* kAttribute>
  static void Set(const v8::FunctionCallbackInfo<v8::Value>& info) {
    T* element = HolderOf<T>(info);
    if (element == nullptr || info.Length() < 1) return;
    BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, kAttribute);
    RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
    if (errors.HadError()) return;
    element->SetAttribute(Name<kAttribute>(), value);
  }
};

// The wrapper of `object` as the call's result, or null for no object.
inline void ReturnWrapper(const v8::FunctionCallbackInfo<v8::Value>& info,
                          WrappableObject* object) {
  if (object == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(object, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// An HTML element's interface `name` below HTMLElement, with its accessors and methods.
inline void SetUpHtmlElementInterface(v8::Isolate* isolate, const ScriptWorld& world,
                                      v8::Local<v8::FunctionTemplate> t, const char* name,
                                      const MemberEntry* accessors, size_t accessor_count,
                                      const MethodEntry* methods, size_t method_count) {
  SetUpInterfaceTemplate(isolate, t, name,
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  accessors, accessor_count);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                methods, method_count);
}

inline void TraceNodeWrappersOf(void* visitor, const WrappableObject* object) {
  static_cast<const Node*>(object)->TraceWrappers(static_cast<WrapperEdgeVisitor*>(visitor));
}

}  // namespace engine::element_bindings

#endif  // ENGINE_HTML_ELEMENT_BINDING_HELPERS_H_
