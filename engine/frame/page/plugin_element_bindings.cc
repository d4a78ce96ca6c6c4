// The script interfaces of the object and embed elements, HTMLObjectElement (with its form owner)
// and HTMLEmbedElement: names neither element has reach the plug-in's scriptable object
// (plugin_script_forwarding.h). The rest is the shared interface of every HTML element. Main
// thread only.

#include <v8.h>

#include <iterator>

#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/frame/page/object_element.h"
#include "engine/html/element_binding_helpers.h"
#include "engine/html/elements/plugin_script_forwarding.h"
#include "engine/html/forms/form_element.h"

namespace engine {
namespace {

using element_bindings::HolderOf;
using element_bindings::TraceNodeWrappersOf;

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;

// Both installers hand this function to InstallPlugInObjectForwarding, which uses it to get from a
// wrapper to the plug-in's scriptable object. An empty result means there is nothing to forward
// to: the holder is not an object or embed wrapper, or its element has no frame or plug-in.
// ScriptableObject needs a handle scope held by the caller, and none is opened here.
v8::Local<v8::Object> PlugInObjectOfWrapper(v8::Local<v8::Object> holder, v8::Isolate* isolate) {
  // An ordinary script object has no internal fields, so it is turned away here before
  // NativeOfWrapper is asked about it.
  if (holder->InternalFieldCount() < 2) return {};
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr) return {};
  const WrapperTypeRecord* record = native->GetWrapperTypeRecord();
  // The records are compared by address, without walking up to parent records. The cast below is
  // unchecked and relies on this test, so another PluginElement subclass with its own record gets
  // an empty result until it is listed here.
  if (record != &ObjectElement::kWrapperTypeRecord && record != &EmbedElement::kWrapperTypeRecord) {
    return {};
  }
  return static_cast<PluginElement*>(native)->ScriptableObject(isolate);
}

void FormGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Null is set first so that every early exit, and a wrapper that could not be made, leaves
  // script with null rather than undefined.
  info.GetReturnValue().SetNull();
  ObjectElement* element = HolderOf<ObjectElement>(info);
  if (element == nullptr || element->form_owner() == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(element->form_owner(), info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

// The installer takes the row count from std::size, so a row added here is installed without
// further changes.
const MemberEntry kObjectElementAccessors[] = {
    {"form", &FormGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallObjectElement(v8::Isolate* isolate, const ScriptWorld& world,
                          v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "HTMLObjectElement",
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  // The signature ties the accessors to receivers made from this template; V8 throws a TypeError
  // when the getter is called on anything else.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kObjectElementAccessors, std::size(kObjectElementAccessors));
  // Forwarding goes on the instance template, so it acts on each element's wrapper and not on the
  // prototype object.
  InstallPlugInObjectForwarding(isolate, t->InstanceTemplate(), &PlugInObjectOfWrapper);
}

// The embed interface adds no accessors of its own, so it needs no signature; the parent template
// and the forwarding are enough.
void InstallEmbedElement(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "HTMLEmbedElement",
                         HtmlElement::kWrapperTypeRecord.template_getter(isolate, world), 2);
  InstallPlugInObjectForwarding(isolate, t->InstanceTemplate(), &PlugInObjectOfWrapper);
}

v8::Local<v8::FunctionTemplate> ObjectElementTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  // The installer runs only when no template is found for this record and world.
  return FindOrCreateInterfaceTemplate(isolate, world, &ObjectElement::kWrapperTypeRecord,
                                       &InstallObjectElement);
}

v8::Local<v8::FunctionTemplate> EmbedElementTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &EmbedElement::kWrapperTypeRecord,
                                       &InstallEmbedElement);
}

}  // namespace

// This object's address is the identity PlugInObjectOfWrapper tests for, and its template getter
// leads to InstallObjectElement.
const WrapperTypeRecord ObjectElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                             &ObjectElementTemplate,
                                                             nullptr,
                                                             &TraceNodeWrappersOf,
                                                             nullptr,
                                                             "HTMLObjectElement",
                                                             kWrapperClassIdNode << 1,
                                                             &HtmlElement::kWrapperTypeRecord};

// A separate record keeps embed wrappers on their own template, without the form accessor.
const WrapperTypeRecord EmbedElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                            &EmbedElementTemplate,
                                                            nullptr,
                                                            &TraceNodeWrappersOf,
                                                            nullptr,
                                                            "HTMLEmbedElement",
                                                            kWrapperClassIdNode << 1,
                                                            &HtmlElement::kWrapperTypeRecord};

}  // namespace engine
