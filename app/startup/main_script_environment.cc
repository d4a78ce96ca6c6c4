#include "app/startup/main_script_environment.h"

#include <node.h>
#include <stdio.h>
#include <uv.h>

#include <string>
#include <utility>
#include <vector>

#include <v8-isolate.h>

#include "app/api/application/application_module.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/script_function_call.h"
#include "app/api/image/image_module.h"
#include "app/api/menu/menu_object.h"
#include "app/api/modules/archive_file_module.h"
#include "app/api/modules/blocker_request_set.h"
#include "app/api/modules/capture_source_lister_object.h"
#include "app/api/modules/clipboard_module.h"
#include "app/api/modules/desktop_notification_module.h"
#include "app/api/modules/dialog_module.h"
#include "app/api/modules/display_info_module.h"
#include "app/api/modules/global_hotkeys_module.h"
#include "app/api/modules/inspector_connection.h"
#include "app/api/modules/notification_area_icon_module.h"
#include "app/api/modules/page_value_set_object.h"
#include "app/api/modules/power_state_module.h"
#include "app/api/modules/script_utility_module.h"
#include "app/api/modules/shell_module.h"
#include "app/api/modules/system_color_module.h"
#include "app/api/modules/trace_control_module.h"
#include "app/api/modules/update_service_module.h"
#include "app/api/network/network_module.h"
#include "app/api/network/protocol_module.h"
#include "app/api/page/embedded_contents_module.h"
#include "app/api/page/page_view_object.h"
#include "app/api/partition/item_object.h"
#include "app/api/partition/partition_context.h"
#include "app/api/process/crash_report_module.h"
#include "app/api/process/process_module.h"
#include "app/api/process/script_runtime_start.h"
#include "app/api/window/page_view_container.h"
#include "app/api/window/script_window_object.h"
#include "app/host/archive_file_access.h"
#include "app/startup/debugging_agent.h"
#include "app/startup/script_runtime_mode.h"
#include "base/check/check.h"
#include "base/memory/exit_callback_stack.h"
#include "runtime_base/process/script_engine_support.h"

namespace app {

namespace {

void TearDownAtExit(void* environment) {
  static_cast<NodeMainScriptEnvironment*>(environment)->TearDown();
}

}  // namespace

NodeMainScriptEnvironment::~NodeMainScriptEnvironment() = default;

void NodeMainScriptEnvironment::TearDown() {
  if (torn_down_ || engine_.isolate() == nullptr) return;
  torn_down_ = true;
  FreeEnvironment();
  names_.Destroy();
  engine_.Destroy();
  if (IsScriptRuntimeInitialized()) node::TearDownOncePerProcess();
}

bool NodeMainScriptEnvironment::Create(RuntimeLoopBridge* bridge, std::string* error) {
  bridge_ = bridge;
  runtime_base::StartEnginePlatform();
  runtime_base::InstallEngineEntropySource();
  engine_.Construct(bridge->loop());
  base::RegisterExitCallback(&TearDownAtExit, this);
  // The command line's inspection options go to the runtime, which starts its inspection agent for
  // the environment when they enable it; no agent is made otherwise.
  if (!InitializeScriptRuntime(error, GetInspectionArguments())) return false;
  names_.Construct(engine_.isolate(), bridge->loop());
  environment_ = bridge->CreateEnvironment(names_.runtime_data(), engine_.context());
  // process.exit(code), and an uncaught exception after the runtime printed it: the application
  // exits with the code; the script stops here.
  node::SetProcessExitHandler(environment_, [this](node::Environment* environment, int code) {
    exit_requested_ = true;
    if (ApplicationObject* application = ApplicationObject::Current()) {
      application->ExitWithCode(code);
    }
    node::Stop(environment);
  });
  RegisterImageModule();
  RegisterClipboardModule();
  RegisterCrashReportModule();
  MenuObject::RegisterMenuModule();
  RegisterApplicationModules();
  ProtocolModule::Register();
  NetworkModule::Register();
  PartitionContext::RegisterModule();
  PageViewObject::RegisterPageViewModule();
  PageViewObject::SetHostWindowObjectFinder(&ScriptWindowObject::FindWrapperForWindow);
  ScriptWindowObject::RegisterModule();
  PageViewContainerObject::RegisterModule();
  RegisterEmbeddedContentsModule();
  ItemObject::RegisterModule();
  BlockerRequestSet::RegisterModule();
  RegisterDialogModule();
  RegisterArchiveFileModule();
  RegisterShellModule();
  RegisterPowerStateModule();
  RegisterScriptUtilityModule();
  RegisterUpdateServiceModule();
  RegisterCaptureSourceModule();
  RegisterTraceControlModule();
  RegisterGlobalHotkeysModule();
  RegisterDisplayInfoModule();
  RegisterSystemColorModule();
  StatusAreaIconObject::RegisterModule();
  DesktopNotificationObject::RegisterModule();
  RegisterPageValueSetModule();
  RegisterInspectorModule();
  InstallBuiltinModules(environment_);
  v8::Local<v8::Object> process = GetProcessObject(engine_.isolate(), engine_.context());
  InspectorLauncher inspector(environment_, process);
  inspector.Start();
  process_module_.Construct(bridge->loop());
  InstallProcessModule(&process_module_, engine_.isolate(), process);
  AddProcessFunctions(engine_.isolate(), engine_.context(), process);
  return true;
}

bool NodeMainScriptEnvironment::Load(std::string* error) {
  const base::FilePath start_script =
      RuntimeLoopBridge::GetStartScriptPath(RuntimeLoopBridge::kMainProcess);
  std::string source;
  if (!ReadFileAllowingArchive(start_script.value(), &source)) {
    *error = start_script.ToUtf8Text() + ": the start script is missing";
    return false;
  }
  // The start script's failures are the script's own: the runtime prints an uncaught exception
  // with its stack and asks to exit with 1, which ends the application with that code.
  node::LoadEnvironment(environment_, source.c_str());
  // The process object hears that its environment has loaded (the main script has run). An
  // environment asked to exit runs no more script: the engine is terminating its execution.
  if (!torn_down_ && !exit_requested_ &&
      node::GetCurrentEnvironment(engine_.context()) == environment_) {
    EmitProcessEvent(engine_.isolate(), GetProcessObject(engine_.isolate(), engine_.context()));
  }
  return true;
}

void NodeMainScriptEnvironment::FreeEnvironment() {
  if (environment_ == nullptr) return;
  v8::Isolate* isolate = engine_.isolate();
  v8::HandleScope handles(isolate);
  v8::Context::Scope context_scope(engine_.context());
  node::RunAtExit(environment_);
  node::FreeEnvironment(environment_);
  environment_ = nullptr;
  process_module_.Destroy();
}

void NodeMainScriptEnvironment::RunMaintenance() {
  if (engine_.isolate() != nullptr) engine_.isolate()->LowMemoryNotification();
}

std::unique_ptr<MainScriptEnvironment> MakeNodeMainScriptEnvironment() {
  return std::make_unique<NodeMainScriptEnvironment>();
}

}  // namespace app
