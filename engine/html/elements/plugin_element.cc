/*
 * Routes script's named reads and writes on a plug-in element's wrapper to the plug-in's
 * scriptable object. The interceptor pair counts each string-named access, then calls the
 * forwarding functions, which go from the holder to the native element and on to the stored
 * object. An empty handle on that path means no forwarding: the return value stays unset, and the
 * script engine goes on with its ordinary lookup or store on the element.
 */
#include "engine/html/elements/plugin_element.h"

#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/startup/script_engine_startup.h"

namespace engine {
namespace {

PluginElement* ElementOfHolder(v8::Local<v8::Object> holder) {
  // The field count is tested before NativeOfWrapper reads the object, since an object from some
  // other template may have fewer internal fields.
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  // Records are compared by address. The class is final and has one static record, so a match
  // proves the exact type that the static_cast below relies on.
  if (native == nullptr || native->GetWrapperTypeRecord() != &PluginElement::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<PluginElement*>(native);
}

v8::Local<v8::Object> PlugInObjectOf(const v8::PropertyCallbackInfo<v8::Value>& info) {
  PluginElement* element = ElementOfHolder(info.Holder());
  if (element == nullptr) return {};
  return element->ScriptableObject(info.GetIsolate());
}

void NamedGetter(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (!name->IsString()) return;
  // Counted before the plug-in object is looked up, so a read that finds nothing to forward to
  // counts too.
  CountFeatureUseInCurrentContext(info.GetIsolate(), kPlugInPropertyReadFeature);
  GetPlugInObjectProperty(name.As<v8::String>(), info);
}

void NamedSetter(v8::Local<v8::Name> name, v8::Local<v8::Value> value,
                 const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (!name->IsString()) return;
  CountFeatureUseInCurrentContext(info.GetIsolate(), kPlugInPropertyWriteFeature);
  SetPlugInObjectProperty(name.As<v8::String>(), value, info);
}

void InstallPlugInElement(v8::Isolate* isolate, const ScriptWorld&,
                          v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "HTMLEmbedElement", {}, 2);
  t->InstanceTemplate()->SetHandler(
      v8::NamedPropertyHandlerConfiguration(&NamedGetter, &NamedSetter, nullptr, nullptr, nullptr,
                                            {}, v8::PropertyHandlerFlags::kOnlyInterceptStrings));
}

}  // namespace

const WrapperTypeRecord PluginElement::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &PlugInElementTemplate,   nullptr, nullptr, nullptr,
    "HTMLEmbedElement",     kWrapperClassIdOther << 1};

v8::Local<v8::Object> PluginElement::ScriptableObject(v8::Isolate* isolate) const {
  v8::Local<v8::Value> value = scriptable_object_.Get(isolate);
  // The empty test comes first because IsObject must not be called on an empty handle.
  return !value.IsEmpty() && value->IsObject() ? value.As<v8::Object>() : v8::Local<v8::Object>();
}

void PluginElement::SetScriptableObject(v8::Isolate* isolate, v8::Local<v8::Object> object) {
  scriptable_object_.Set(isolate, object);
}

v8::Local<v8::FunctionTemplate> PlugInElementTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &PluginElement::kWrapperTypeRecord,
                                       &InstallPlugInElement);
}

// Own properties alone are answered: with a plug-in object {volume: 5}, element.volume gives 5,
// while element.toString is left to the element.
void GetPlugInObjectProperty(v8::Local<v8::String> name,
                             const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> plugin = PlugInObjectOf(info);
  if (plugin.IsEmpty()) return;
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  // A failed test counts as no such property.
  if (!plugin->HasOwnProperty(context, name).FromMaybe(false)) return;
  v8::Local<v8::Value> value;
  if (plugin->Get(context, name).ToLocal(&value)) info.GetReturnValue().Set(value);
}

void SetPlugInObjectProperty(v8::Local<v8::String> name, v8::Local<v8::Value> value,
                             const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> plugin = PlugInObjectOf(info);
  if (plugin.IsEmpty()) return;
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  // A property only the element has (itself or through its prototypes) stays the element's.
  if (!plugin->HasOwnProperty(context, name).FromMaybe(false)) {
    v8::Local<v8::Object> holder = info.Holder();
    // The "real" lookups skip interceptors, so asking the holder does not call NamedGetter again.
    // A property whose value is undefined still gives a non-empty handle and counts as present.
    if (holder->HasRealNamedProperty(context, name).FromMaybe(false) ||
        !holder->GetRealNamedPropertyInPrototypeChain(context, name).IsEmpty()) {
      return;
    }
  }
  // Setting the return value marks the write as handled; without it the engine would go on to
  // store the property on the element as well.
  if (plugin->Set(context, name, value).FromMaybe(false)) info.GetReturnValue().Set(value);
}

}  // namespace engine
