#include "app/api/modules/system_color_module.h"

#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-template.h>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/dialogs/system_color_object.h"

namespace app {
namespace {

const char kSystemColorsClassKey = 0;
const BuiltinModuleRecord kSystemColorModule = {kSystemColorModuleName, &InstallSystemColorModule};

v8::Local<v8::FunctionTemplate> GetSystemColorsTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kSystemColorsClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate, &MarkWithoutNative);
    tmpl->SetClassName(MakeScriptString(isolate, "SystemColors"));
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
    InstallCheckedMethod(isolate, prototype, "getColorizationColor",
                         &SystemColorObject::GetColorizationColor);
    InstallCheckedMethod(isolate, prototype, "getPlatformFlag",
                         &SystemColorObject::GetPlatformFlag);
    InstallCheckedMethod(isolate, prototype, "getSystemColor", &SystemColorObject::GetSystemColor);
    InstallCheckedMethod(isolate, prototype, "getSchemeFlag", &SystemColorObject::GetSchemeFlag);
    InstallCheckedMethod(isolate, prototype, "isAlternateAppearance",
                         &SystemColorObject::IsAlternateAppearance);
    return tmpl;
  });
}

v8::Local<v8::Value> CreateSystemColors(v8::Isolate* isolate) {
  v8::Local<v8::Object> wrapper;
  if (!GetSystemColorsTemplate(isolate)
           ->InstanceTemplate()
           ->NewInstance(isolate->GetCurrentContext())
           .ToLocal(&wrapper)) {
    return v8::Null(isolate);
  }
  auto* object = new SystemColorObject;
  object->AttachWrapper(isolate, wrapper);
  object->Initialize();
  return wrapper;
}

}  // namespace

void RegisterSystemColorModule() { RegisterBuiltinModule(&kSystemColorModule); }

void InstallSystemColorModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                              v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  if (exports->Set(context, MakeScriptString(isolate, "systemColors"), CreateSystemColors(isolate))
          .IsNothing()) {
    return;
  }
  v8::Local<v8::Function> constructor;
  if (GetSystemColorsTemplate(isolate)->GetFunction(context).ToLocal(&constructor)) {
    exports->Set(context, MakeScriptString(isolate, "SystemColors"), constructor).Check();
  }
}

}  // namespace app
