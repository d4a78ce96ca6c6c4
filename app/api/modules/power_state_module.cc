#include "app/api/modules/power_state_module.h"

#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-template.h>

#include <memory>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/host/application_object.h"
#include "base/tasks/system_power_source.h"

namespace app {

const ScriptClassTag PowerStateObject::kScriptClass = {"PowerEvents", nullptr};

namespace {

const char kPowerEventsClassKey = 0;
const BuiltinModuleRecord kPowerStateModule = {kPowerStateModuleName, &InstallPowerStateModule};

v8::Local<v8::FunctionTemplate> GetPowerEventsTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kPowerEventsClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate, &MarkWithoutNative);
    tmpl->SetClassName(MakeScriptString(isolate, "PowerEvents"));
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    return tmpl;
  });
}

v8::Local<v8::Value> CreatePowerEvents(v8::Isolate* isolate) {
  ApplicationObject* application = ApplicationObject::Current();
  base::PowerStateBroadcaster* monitor = base::PowerStateBroadcaster::Get();
  if (application == nullptr || !application->launched() || monitor == nullptr) {
    ThrowErrorKindB(isolate, kPowerStateNotReadyMessage);
    return v8::Null(isolate);
  }
  v8::Local<v8::Object> wrapper;
  if (!GetPowerEventsTemplate(isolate)
           ->InstanceTemplate()
           ->NewInstance(isolate->GetCurrentContext())
           .ToLocal(&wrapper)) {
    return v8::Null(isolate);
  }
  (new PowerStateObject(monitor))->AttachWrapper(isolate, wrapper);
  return wrapper;
}

}  // namespace

PowerStateObject::PowerStateObject(base::PowerStateBroadcaster* monitor)
    : RegisteredScriptObject(&kScriptClass), monitor_(monitor) {
  monitor_->AddObserver(this);
}

PowerStateObject::~PowerStateObject() { monitor_->RemoveObserver(this); }

void PowerStateObject::OnPowerStateChange(bool on_battery) {
  EmitEvent(this, on_battery ? "batteryPower" : "mainsPower");
}

void PowerStateObject::OnSuspend() { EmitEvent(this, "suspending"); }

void PowerStateObject::OnResume() { EmitEvent(this, "resumed"); }

void RegisterPowerStateModule() {
  if (base::PowerStateBroadcaster::Get() == nullptr) {
    // Lives for the process: observers on other threads may still hold it at exit.
    new base::PowerStateBroadcaster(std::make_unique<base::SystemPowerSource>());
  }
  RegisterBuiltinModule(&kPowerStateModule);
}

void InstallPowerStateModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                             v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // Set also when creation threw: the exception stays pending for the loading script.
  if (exports->Set(context, MakeScriptString(isolate, "powerEvents"), CreatePowerEvents(isolate))
          .IsNothing()) {
    return;
  }
  v8::Local<v8::Function> constructor;
  if (GetPowerEventsTemplate(isolate)->GetFunction(context).ToLocal(&constructor)) {
    exports->Set(context, MakeScriptString(isolate, "PowerEvents"), constructor).Check();
  }
}

}  // namespace app
