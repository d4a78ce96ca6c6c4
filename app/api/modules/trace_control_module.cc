#include "app/api/modules/trace_control_module.h"

#include <set>
#include <string>
#include <utility>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/held_script_callbacks.h"
#include "app/api/binding/script_dictionary.h"
#include "base/callback/bind.h"
#include "base/files/file_operations.h"
#include "base/path/file_path.h"
#include "base/process/logging.h"
#include "runtime_base/trace/trace_controller.h"

namespace app {

namespace {

using CategoryNamesCallback = base::Callback<void(const std::set<std::string>&)>;
using TracePathCallback = base::Callback<void(const std::u16string&)>;
using BufferUsageCallback = base::Callback<void(float, uint64_t)>;

const BuiltinModuleRecord kTraceControlModule = {kTraceControlModuleName,
                                                 &InstallTraceControlModule};

bool GetCategoryNames(runtime_base::TraceController* controller, CategoryNamesCallback done) {
  return controller->GetCategories(std::move(done));
}

bool BeginTrace(runtime_base::TraceController* controller, const TraceSettingsArgument& options,
                NoArgumentScriptCallback done) {
  return controller->StartRecording(options.settings, std::move(done));
}

void RunWithPath(TracePathCallback done, const std::u16string& path) { done.RunOnce(path); }

void EndTrace(const base::FilePath& given, TracePathCallback done) {
  base::FilePath path = given;
  if (path.empty() && !base::MakeTempFile(&path)) {
    KILN_LOG(base::kLogError) << kNoTraceFileMessage;
    path = base::FilePath();
  }
  runtime_base::TraceController* controller = runtime_base::GetTraceController();
  controller->StopRecording(runtime_base::CreateFileTraceSink(
      path, base::BindOnce(&RunWithPath, std::move(done), path.value())));
}

bool GetBufferUsage(runtime_base::TraceController* controller, BufferUsageCallback done) {
  return controller->GetBufferUsage(std::move(done));
}

}  // namespace

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        TraceSettingsArgument* out) {
  if (value.IsEmpty() || !value->IsObject() || value->IsFunction()) return false;
  const ScriptDictionary options(isolate, value.As<v8::Object>());
  std::string categories;
  std::string record_options;
  if (!options.GetString("categories", &categories) ||
      !options.GetString("recordOptions", &record_options)) {
    return false;
  }
  out->settings = base::TraceSettings(categories, record_options);
  return true;
}

void RegisterTraceControlModule() { RegisterBuiltinModule(&kTraceControlModule); }

void InstallTraceControlModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                               v8::Local<v8::Context> context) {
  runtime_base::TraceController* controller = runtime_base::GetTraceController();
  SetModuleCallback(context, exports, "getCategoryNames",
                    base::BindRepeating(&GetCategoryNames, controller));
  SetModuleCallback(context, exports, "beginTrace", base::BindRepeating(&BeginTrace, controller));
  SetModuleFunction(context, exports, "endTrace", &EndTrace);
  SetModuleCallback(context, exports, "getBufferUsage",
                    base::BindRepeating(&GetBufferUsage, controller));
}

}  // namespace app
