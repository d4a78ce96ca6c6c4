#include "app/api/network/network_module.h"

#include <v8-function.h>
#include <v8-template.h>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_exposed_object.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/network/script_network_request.h"
#include "base/callback/bind.h"

namespace app {
namespace {

const char kNamespaceClassKey = 0;

// The object behind `network`: nothing of its own.
class NetworkNamespaceObject final : public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;
  NetworkNamespaceObject() : ScriptExposedObject(&kScriptClass) {}
};

const ScriptClassTag NetworkNamespaceObject::kScriptClass = {"NetworkNamespace", nullptr};

const BuiltinModuleRecord kNetworkModule = {NetworkModule::kModuleName, &NetworkModule::Install};

v8::Local<v8::Value> GetNetworkRequestClass(NetworkNamespaceObject*, v8::Isolate* isolate) {
  v8::Local<v8::Function> function;
  if (!ScriptNetworkRequest::GetClassTemplate(isolate)
           ->GetFunction(isolate->GetCurrentContext())
           .ToLocal(&function)) {
    return v8::Local<v8::Value>();
  }
  return function;
}

v8::Local<v8::FunctionTemplate> GetNamespaceTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kNamespaceClassKey, [&] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate);
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    tmpl->SetClassName(MakeScriptString(isolate, NetworkModule::kNamespaceClassName));
    tmpl->PrototypeTemplate()->SetAccessorProperty(
        MakeScriptString(isolate, NetworkModule::kRequestClassProperty),
        CreateMemberTemplate(isolate, base::BindRepeating(&GetNetworkRequestClass)));
    return tmpl;
  });
}

}  // namespace

void NetworkModule::Register() { RegisterBuiltinModule(&kNetworkModule); }

void NetworkModule::Install(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                            v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // The request class first, so the cached template always has its constructor.
  (void)ScriptNetworkRequest::GetClassTemplate(isolate);
  v8::Local<v8::Function> namespace_class;
  if (!GetNamespaceTemplate(isolate)->GetFunction(context).ToLocal(&namespace_class)) return;
  v8::Local<v8::Object> wrapper;
  if (!namespace_class->NewInstance(context).ToLocal(&wrapper)) return;
  auto* holder = new NetworkNamespaceObject;
  holder->AttachWrapper(isolate, wrapper);
  exports->Set(context, MakeScriptString(isolate, kNamespaceExport), wrapper).Check();
  exports->Set(context, MakeScriptString(isolate, kNamespaceClassName), namespace_class).Check();
}

}  // namespace app
