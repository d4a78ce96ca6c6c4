// ApplicationHost: the one application host of the main process. It owns the application object
// that scripts see, the main thread's runtime loop bridge, the main script environment and the
// list of shutdown callbacks, and the main routine drives it through its stages:
//
//   app::ApplicationHost host(*base::CommandLine::OfThisProcess(), MakeMainScriptEnvironment());
//   int exit_code = 0;
//   if (!host.PreMainLoop(&exit_code)) return exit_code;  // bad application: 1, nothing runs
//   host.MainLoopStarting(&control);   // polling starts, the ready notifications go out
//   ...the main loop runs the application until it quits...
//   host.PostMainLoop();               // the shutdown callbacks run, once
//
// PreMainLoop resolves the application the command line names (a folder with a manifest, or an
// archive), does the early set-up and creates the script environment: while it is built, the
// thread's current task runner is a start-up queue, so what is posted then is kept and runs on the
// main loop after MainLoopStarting, in posting order. MainLoopStarting starts the bridge, a
// repeating engine upkeep timer, hands the kept tasks to the loop and tells the application object
// that the application is about to start, is ready (the ready flag is set) and has started.
//
// The quit: when the application object finishes its quit (app/host/application_object.h), the
// main loop ends with the code in the host's exit-code slot (0 unless an exit stored another).
//
// Shutdown callbacks (AddCallback) run once, in order, after the main loop ended; a callback
// removed before then never runs, and one callback may remove another (which then does not run)
// or itself. The host is the owner-delete list of the script objects
// (app/api/binding/registered_script_object.h) while it lives: each subscriber has one shutdown
// callback, which deletes it (its wrapper is left as an empty shell that refuses calls); a
// subscriber deleted first takes its callback out. Destruction frees the script environment, then
// the bridge and the application object; the engine environment itself is let go, not destroyed: it
// lives until the process ends.
//
// Get() answers the host from construction to destruction, null outside. Main thread only.

#ifndef APP_API_APPLICATION_APPLICATION_HOST_H_
#define APP_API_APPLICATION_APPLICATION_HOST_H_

#include <stdint.h>

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>

#include "app/api/binding/registered_script_object.h"
#include "app/api/printing/print_request.h"
#include "app/api/process/runtime_loop_bridge.h"
#include "app/host/application_object.h"
#include "app/host/file_icon_cache.h"
#include "app/host/startup_task_queue.h"
#include "app/services/host_service_base.h"
#include "base/callback/callback.h"
#include "base/memory/weak_link.h"
#include "base/path/file_path.h"
#include "base/process/command_line.h"
#include "base/tasks/loop_timer.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/process/process_clients.h"

namespace node {
class Environment;
}  // namespace node

namespace app {

// The application a command line names: a folder (with its manifest) or an archive file.
struct ApplicationLocation {
  base::FilePath path;
  bool is_archive = false;
};

// The engine instance, its context and the script runtime's environment of the main thread.
// The application layer's start-up supplies the real one (SetMainScriptEnvironmentFactory).
class MainScriptEnvironment {
 public:
  virtual ~MainScriptEnvironment() = default;
  // Makes the engine instance and context, initialises the script runtime and creates the
  // environment through `bridge`. Runs while the start-up queue is the thread's task runner.
  // False with `*error` when the environment cannot be made.
  virtual bool Create(RuntimeLoopBridge* bridge, std::string* error) = 0;
  // Runs the environment's start script. False with `*error` when it cannot be read.
  virtual bool Load(std::string* error) = 0;
  // Frees the script runtime's environment; the engine instance stays.
  virtual void FreeEnvironment() {}
  // The engine's periodic upkeep.
  virtual void RunMaintenance() {}
  virtual node::Environment* environment() const = 0;
  virtual v8::Isolate* isolate() const = 0;
  virtual v8::Local<v8::Context> context() const = 0;
};

using MainScriptEnvironmentFactory = std::unique_ptr<MainScriptEnvironment> (*)();
// Installed once by the start-up, before the host is made.
void SetMainScriptEnvironmentFactory(MainScriptEnvironmentFactory factory);
// A new environment from the installed factory; null when none is installed.
std::unique_ptr<MainScriptEnvironment> MakeMainScriptEnvironment();

// The first plain argument of `line` (a leading "--" only ends the switches): false without one.
bool FindApplicationArgument(const base::CommandLine& line, base::FilePath* out);
// Resolves the argument: an archive (a file with the archive extension, any case) must be
// readable and hold a manifest; a folder must hold an application (app/host/application_entry.h).
// False with `*error` naming the path and what is wrong.
bool ResolveApplicationLocation(const base::FilePath& argument, ApplicationLocation* location,
                                std::string* error);

// The application's own URL scheme, registered as a standard scheme when the host is made (page
// processes register it too).
inline constexpr char kApplicationSchemeName[] = "kiln-application";
static_assert(sizeof(kApplicationSchemeName) - 1 == 16);

// How often the engine's upkeep runs.
inline constexpr base::Duration kEngineMaintenanceInterval = base::Duration::FromSeconds(60);

class ApplicationHost final : public HostServiceBase,
                              public runtime_base::MainProcessHost,
                              private ApplicationObserver {
 public:
  ApplicationHost(const base::CommandLine& line,
                  std::unique_ptr<MainScriptEnvironment> script_environment);
  ApplicationHost(const ApplicationHost&) = delete;
  ApplicationHost& operator=(const ApplicationHost&) = delete;
  ~ApplicationHost() override;

  // The host that lives; null before it is made and after it is destroyed.
  static ApplicationHost* Get();

  // runtime_base::MainProcessHost: the stages as the main routine runs them.
  bool PreMainLoop(int* exit_code) override;
  void MainLoopStarting(runtime_base::MainLoopControl* control) override;
  void PostMainLoop() override;

  // The stages one by one (PreMainLoop runs the first two, MainLoopStarting the third,
  // PostMainLoop the last).
  void EarlyInitialize();
  bool CreateScriptEnvironment(std::string* error);
  void BeforeMainLoop();
  void AfterMainLoop();

  // Keeps `callback` to run after the main loop; the answer removes it again (running the answer
  // after the callback ran, or twice, does nothing).
  base::Callback<void()> AddCallback(base::Callback<void()> callback);
  size_t shutdown_callback_count() const { return shutdown_callbacks_.size(); }

  // Stores where the process's result code goes; always false (the host keeps its own code).
  bool SetResultCodeLocation(int32_t* location);

  ApplicationObject* application() { return application_.get(); }
  // The file-type icon cache, made on first use.
  FileIconCache* file_icon_cache();
  // The print jobs under way and the queue of waiting print requests.
  PrintJobTracker* print_jobs() { return &print_jobs_; }
  RuntimeLoopBridge* bridge() { return bridge_.get(); }
  MainScriptEnvironment* script_environment() { return script_environment_; }
  const ApplicationLocation& location() const { return location_; }
  int32_t result_code() const { return result_code_; }
  // Lets the upkeep timer and the quit reach the loop in tests that drive the stages themselves.
  void set_main_loop_control(runtime_base::MainLoopControl* control) { control_ = control; }

 private:
  // Keeps one shutdown callback per owner-delete subscriber.
  class OwnerDeletes final : public OwnerDeleteList {
   public:
    explicit OwnerDeletes(ApplicationHost* host) : host_(host) {}
    void Subscribe(OwnerDeleteSubscription* subscriber) override;
    void Unsubscribe(OwnerDeleteSubscription* subscriber) override;
    void Clear() { removals_.clear(); }

   private:
    void DeleteAtShutdown(OwnerDeleteSubscription* subscriber);

    ApplicationHost* host_;
    std::unordered_map<OwnerDeleteSubscription*, base::Callback<void()>> removals_;
  };

  struct ShutdownCallback {
    uint64_t id;
    base::Callback<void()> callback;
  };

  void RemoveCallback(uint64_t id);
  void RunMaintenance();

  // ApplicationObserver:
  void OnQuit() override;

  base::CommandLine line_;
  ApplicationLocation location_;
  base::RefPtr<StartupTaskQueue> deferred_tasks_;
  int32_t result_code_ = 0;
  int32_t* result_code_location_ = nullptr;
  PrintJobTracker print_jobs_;
  std::unique_ptr<FileIconCache> file_icon_cache_;
  std::unique_ptr<ApplicationObject> application_;
  // Let go of, never destroyed (see the file comment).
  MainScriptEnvironment* script_environment_ = nullptr;
  std::unique_ptr<RuntimeLoopBridge> bridge_;
  bool environment_created_ = false;
  base::LoopTimer maintenance_timer_{/*retain_user_task=*/true, /*repeating=*/true};
  std::list<ShutdownCallback> shutdown_callbacks_;
  uint64_t next_callback_id_ = 1;
  runtime_base::MainLoopControl* control_ = nullptr;
  bool quit_finished_ = false;
  OwnerDeletes owner_deletes_{this};
  base::WeakLinkIssuerFor<ApplicationHost> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_APPLICATION_APPLICATION_HOST_H_
