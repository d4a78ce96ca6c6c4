#include "app/api/modules/update_service_module.h"

#include <v8-date.h>
#include <v8-exception.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-template.h>

#include <cmath>
#include <map>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/one_shot_function.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_function_call.h"
#include "app/api/binding/script_value_conversion.h"
#include "base/callback/bind.h"

namespace app {

const ScriptClassTag UpdateService::kScriptClass = {"UpdateService", nullptr};

namespace {

const char kUpdateServiceClassKey = 0;
const BuiltinModuleRecord kUpdateServiceModule = {kUpdateServiceModuleName,
                                                  &InstallUpdateServiceModule};

void CheckNow() {}

std::string GetSourceAddress() { return std::string(); }

v8::Local<v8::FunctionTemplate> GetUpdateServiceTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kUpdateServiceClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate, &MarkWithoutNative);
    tmpl->SetClassName(MakeScriptString(isolate, "UpdateService"));
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
    prototype->Set(isolate, "checkNow", CreateFunctionTemplate(isolate, &CheckNow));
    prototype->Set(isolate, "getSourceAddress", CreateFunctionTemplate(isolate, &GetSourceAddress));
    InstallCheckedMethod(isolate, prototype, "setSourceAddress", &UpdateService::SetSourceAddress);
    InstallCheckedMethod(isolate, prototype, "closeWindowsToApply",
                         &UpdateService::CloseWindowsToApply);
    return tmpl;
  });
}

}  // namespace

double ReleaseTimeToScriptTime(base::WallTime released) { return released.ToScriptTime(); }

UpdateService::UpdateService() : ScriptExposedObject(&kScriptClass) {}

UpdateService::~UpdateService() { WindowList::Observers().Remove(this); }

void UpdateService::EmitError(v8::Local<v8::Object> error, const std::string& message) {
  v8::Isolate* isolate = this->isolate();
  v8::Local<v8::Object> wrapper = GetWrapper();
  if (wrapper.IsEmpty()) return;
  v8::Local<v8::Value> arguments[] = {MakeScriptString(isolate, "error"), error,
                                      MakeScriptString(isolate, message)};
  (void)CallScriptFunction(isolate, wrapper, kEmitMethodName, 3, arguments);
}

void UpdateService::OnError(const std::string& message) {
  WithWrapperScope(this, [&](v8::Isolate* isolate) {
    EmitError(MakeErrorKindB(isolate, message).As<v8::Object>(), message);
    return true;
  });
}

void UpdateService::OnErrorWithCode(const std::string& message, int32_t code,
                                    const std::string& domain) {
  WithWrapperScope(this, [&](v8::Isolate* isolate) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Object> error = MakeErrorKindB(isolate, message).As<v8::Object>();
    if (error->Set(context, MakeScriptString(isolate, "code"), v8::Integer::New(isolate, code))
            .IsNothing() ||
        error
            ->Set(context, MakeScriptString(isolate, "codeDomain"),
                  MakeScriptString(isolate, domain))
            .IsNothing()) {
      return false;
    }
    EmitError(error, message);
    return true;
  });
}

void UpdateService::OnCheckingForUpdate() { EmitEvent(this, "checkStarted"); }

void UpdateService::OnUpdateAvailable() { EmitEvent(this, "updateFound"); }

void UpdateService::OnUpdateNotAvailable() { EmitEvent(this, "noUpdateFound"); }

void UpdateService::OnUpdateDownloaded(const std::string& notes, const std::string& name,
                                       base::WallTime released, const std::string& address) {
  WithWrapperScope(this, [&](v8::Isolate* isolate) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    // A script date cannot hold the largest time (it would read as an invalid date), so that
    // one is passed as the number positive infinity.
    const double time = ReleaseTimeToScriptTime(released);
    v8::Local<v8::Value> date = v8::Number::New(isolate, time);
    if (std::isfinite(time) && !v8::Date::New(context, time).ToLocal(&date)) {
      date = v8::Null(isolate);
    }
    v8::Local<v8::Value> apply = WrapCallbackAsScriptFunction(
        context, base::BindOnce(&UpdateService::ApplyFromScript, weak_links_.GetWeakLink()));
    if (apply.IsEmpty()) apply = v8::Undefined(isolate);
    return EmitEvent(this, "updateReady", notes, name, date, address, apply);
  });
}

void UpdateService::ApplyFromScript(ArgumentCursor*) { CloseWindowsToApply(); }

void UpdateService::OnAllWindowsClosed() { CloseWindowsToApply(); }

void UpdateService::SetSourceAddress(const std::string&, ArgumentCursor* cursor) {
  // The headers are read as the backend would read them, then dropped with the address.
  std::map<std::string, std::string> headers;
  if (cursor->HasNext() && ScriptValueToStringMap(cursor->PeekNext(), &headers)) cursor->Advance();
}

void UpdateService::CloseWindowsToApply() {
  if (WindowList::IsEmpty()) return;
  if (!WindowList::Observers().Has(this)) WindowList::Observers().Add(this);
  WindowList::CloseAllWindows();
}

void RegisterUpdateServiceModule() { RegisterBuiltinModule(&kUpdateServiceModule); }

void InstallUpdateServiceModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                                v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> wrapper;
  if (GetUpdateServiceTemplate(isolate)->InstanceTemplate()->NewInstance(context).ToLocal(
          &wrapper)) {
    (new UpdateService())->AttachWrapper(isolate, wrapper);
    exports->Set(context, MakeScriptString(isolate, "updateService"), wrapper).Check();
  }
  v8::Local<v8::Function> constructor;
  if (GetUpdateServiceTemplate(isolate)->GetFunction(context).ToLocal(&constructor)) {
    exports->Set(context, MakeScriptString(isolate, "UpdateService"), constructor).Check();
  }
}

}  // namespace app
