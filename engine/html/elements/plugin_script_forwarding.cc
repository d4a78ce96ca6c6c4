/*
 * Installs a named-property interceptor that forwards to a plug-in object found through a caller's
 * function. The function pointer travels as the interceptor's data and is unpacked on each
 * string-named access, so this code needs no knowledge of the element class behind the holder.
 * Where no object is found, the callbacks set no return value and the access proceeds on the
 * element.
 */
#include "engine/html/elements/plugin_script_forwarding.h"

#include "engine/bindings/startup/script_engine_startup.h"

namespace engine {
namespace {

v8::Local<v8::Object> PlugInObjectOf(const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (info.Data().IsEmpty() || !info.Data()->IsExternal()) return {};
  // The cast must name the same function type that InstallPlugInObjectForwarding stored. The
  // pointer is called without a null test, so an installer has to pass a real function.
  auto lookup =
      reinterpret_cast<PlugInObjectLookup>(info.Data().As<v8::External>()->Value());
  return lookup(info.Holder(), info.GetIsolate());
}

void NamedGetter(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (!name->IsString()) return;
  CountFeatureUseInCurrentContext(info.GetIsolate(), kPlugInPropertyReadFeature);
  v8::Local<v8::Object> plugin = PlugInObjectOf(info);
  if (plugin.IsEmpty()) return;
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  // A failed test counts as no such property.
  if (!plugin->HasOwnProperty(context, name).FromMaybe(false)) return;
  v8::Local<v8::Value> value;
  if (plugin->Get(context, name).ToLocal(&value)) info.GetReturnValue().Set(value);
}

void NamedSetter(v8::Local<v8::Name> name, v8::Local<v8::Value> value,
                 const v8::PropertyCallbackInfo<v8::Value>& info) {
  if (!name->IsString()) return;
  CountFeatureUseInCurrentContext(info.GetIsolate(), kPlugInPropertyWriteFeature);
  v8::Local<v8::Object> plugin = PlugInObjectOf(info);
  if (plugin.IsEmpty()) return;
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  // A property only the element has (itself or through its prototypes) stays the element's.
  if (!plugin->HasOwnProperty(context, name).FromMaybe(false)) {
    v8::Local<v8::Object> holder = info.Holder();
    // A name that neither side has falls through to the write below and so becomes a new property
    // of the plug-in object; a name both have is written there as well.
    if (holder->HasRealNamedProperty(context, name).FromMaybe(false) ||
        !holder->GetRealNamedPropertyInPrototypeChain(context, name).IsEmpty()) {
      return;
    }
  }
  if (plugin->Set(context, name, value).FromMaybe(false)) info.GetReturnValue().Set(value);
}

}  // namespace

void InstallPlugInObjectForwarding(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> instance,
                                   PlugInObjectLookup lookup) {
  // The handler belongs to the template, so it must be set before instances are created from it.
  instance->SetHandler(v8::NamedPropertyHandlerConfiguration(
      &NamedGetter, &NamedSetter, nullptr, nullptr, nullptr,
      v8::External::New(isolate, reinterpret_cast<void*>(lookup)),
      v8::PropertyHandlerFlags::kOnlyInterceptStrings));
}

}  // namespace engine
