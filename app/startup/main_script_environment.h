// NodeMainScriptEnvironment: the main process's engine instance, context and script-runtime
// environment, as the application host asks for them (app/api/application/application_host.h).
//
//   app::SetMainScriptEnvironmentFactory(&app::MakeNodeMainScriptEnvironment);   // at start-up
//
// Create starts the engine platform and an engine instance for the thread's current task runner,
// initialises the script runtime once for the process (with no arguments of its own: the
// application's command line is the application's), creates the environment through the bridge
// and offers it the API modules and the program's process functions. Load reads the main
// process's start script from the resources archive and runs it. process.exit() in the
// application mode is an exit of the application (app/host/application_object.h) with its code,
// after which the environment runs no more script; so is a main script that throws or does not
// compile while it loads (the runtime prints the stack, and the code is 1). Main thread only; the
// object, and the engine instance inside it, live until the process ends: an exit callback of the
// program entry (base/memory/exit_callback_stack.h) tears the engine down last.

#ifndef APP_STARTUP_MAIN_SCRIPT_ENVIRONMENT_H_
#define APP_STARTUP_MAIN_SCRIPT_ENVIRONMENT_H_

#include <memory>
#include <string>

#include "app/api/application/application_host.h"
#include "app/api/process/process_module_state.h"
#include "app/startup/per_isolate_name_cache.h"
#include "app/startup/script_engine_environment.h"

namespace app {

class NodeMainScriptEnvironment final : public MainScriptEnvironment {
 public:
  NodeMainScriptEnvironment() = default;
  ~NodeMainScriptEnvironment() override;

  bool Create(RuntimeLoopBridge* bridge, std::string* error) override;
  bool Load(std::string* error) override;
  void FreeEnvironment() override;
  void RunMaintenance() override;
  // The end of the process: the environment, if still there, then the engine instance and the
  // script runtime's per-process state go.
  void TearDown();
  node::Environment* environment() const override { return environment_; }
  v8::Isolate* isolate() const override { return engine_.isolate(); }
  v8::Local<v8::Context> context() const override { return engine_.context(); }

 private:
  ScriptEngineEnvironment engine_;
  PerIsolateNameCache names_;
  ProcessModuleState process_module_;
  node::Environment* environment_ = nullptr;
  RuntimeLoopBridge* bridge_ = nullptr;
  // process.exit() ran, or an uncaught exception asked the runtime to exit.
  bool exit_requested_ = false;
  bool torn_down_ = false;
};

std::unique_ptr<MainScriptEnvironment> MakeNodeMainScriptEnvironment();

}  // namespace app

#endif  // APP_STARTUP_MAIN_SCRIPT_ENVIRONMENT_H_
