#include "app/startup/script_runtime_mode.h"

#include <node.h>
#include <stdio.h>
#include <string.h>
#include <uv.h>
#include <v8.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/collection_for_testing.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/image/image_module.h"
#include "app/api/menu/menu_object.h"
#include "app/api/modules/clipboard_module.h"
#include "app/api/process/crash_report_module.h"
#include "app/api/process/crash_reporting_start.h"
#include "app/api/process/function_templates.h"
#include "app/api/process/loop_task_runner.h"
#include "app/api/process/process_module.h"
#include "app/startup/debugging_agent.h"
#include "app/startup/per_isolate_name_cache.h"
#include "app/startup/script_engine_environment.h"
#include "base/check/check.h"
#include "base/memory/ref_counted_object.h"
#include "base/process/command_line.h"
#include "base/tasks/task_runner_handle.h"
#include "base/trials/feature_switchboard.h"
#include "runtime_base/process/script_engine_support.h"

namespace app {

namespace {

// Per-process options of the runtime, and everything on the command line it does not consume:
// the script and its own arguments.
struct RuntimeArguments {
  std::vector<std::string> args;
  std::vector<std::string> exec_args;
};

// A copy of the arguments in one block of memory. The runtime's argument set-up takes the memory
// from the first argument to the end of the last as the area it may overwrite to change the
// process title; the entry's arguments are separate allocations, so they are packed here and the
// block lives until the runtime is shut down.
class ContiguousArguments {
 public:
  ContiguousArguments(int argc, char** argv) {
    size_t size = 0;
    for (int i = 0; i < argc; ++i) size += strlen(argv[i]) + 1;
    block_.resize(size);
    char* at = block_.data();
    for (int i = 0; i < argc; ++i) {
      size_t length = strlen(argv[i]) + 1;
      memcpy(at, argv[i], length);
      pointers_.push_back(at);
      at += length;
    }
    pointers_.push_back(nullptr);
  }

  char** argv() { return pointers_.data(); }

 private:
  std::vector<char> block_;
  std::vector<char*> pointers_;
};

// True when `argument` is one of the program's own switches, which the runtime does not know.
bool IsProgramSwitch(std::string_view argument) {
  if (argument.starts_with("--")) {
    argument.remove_prefix(2);
  } else if (argument.starts_with("-")) {
    argument.remove_prefix(1);
  } else {
    return false;
  }
  std::string_view name = argument.substr(0, argument.find('='));
  return name == kEngineFlagsSwitch || name == kTestCollectionSwitch;
}

// The arguments for the runtime: the program's own switches among the options before the script
// are left out (the runtime would refuse them); from the first argument that is no option on,
// everything belongs to the script and is kept.
std::vector<std::string> WithoutProgramSwitches(int argc, char** argv) {
  std::vector<std::string> arguments;
  bool in_options = true;
  for (int i = 0; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (i > 0 && in_options) {
      if (argument == "--" || !argument.starts_with("-")) {
        in_options = false;
      } else if (IsProgramSwitch(argument)) {
        continue;
      }
    }
    arguments.emplace_back(argument);
  }
  return arguments;
}

// The runtime's per-process initialisation over the arguments, which hands the engine options
// among them to the engine. The engine's platform is already started by this program, and the
// engine is initialised by it afterwards, so the runtime leaves both alone. Answers false when the
// runtime asks to end the process early (a version or help request, bad options), with the exit
// code it suggests.
bool InitializeScriptRuntime(int argc, char** argv, RuntimeArguments* out, int* early_exit_code) {
  std::vector<std::string> arguments = WithoutProgramSwitches(argc, argv);
  std::unique_ptr<node::InitializationResult> result = node::InitializeOncePerProcess(
      arguments, {node::ProcessInitializationFlags::kNoInitializeV8,
                  node::ProcessInitializationFlags::kNoInitializeNodeV8Platform});
  const char* program = argc > 0 ? argv[0] : "kiln";
  for (const std::string& error : result->errors())
    fprintf(stderr, "%s: %s\n", program, error.c_str());
  if (result->early_return()) {
    *early_exit_code = result->exit_code();
    return false;
  }
  out->args = result->args();
  out->exec_args = result->exec_args();
  return true;
}

// What the runtime's exit handler saw: process.exit() (or a fatal uncaught exception) asked the
// process to end with `code`.
struct ExitRequest {
  bool requested = false;
  int code = 0;
};

// Creates the runtime's environment on the context: the runtime's per-context set-up, then the
// environment itself, with an exit handler that stops it instead of ending the process.
node::Environment* CreateRuntimeEnvironment(const PerIsolateNameCache& names,
                                            v8::Local<v8::Context> context,
                                            const RuntimeArguments& arguments,
                                            ExitRequest* exit_request) {
  KILN_CHECK(node::InitializeContext(context).FromMaybe(false),
             "the script runtime could not set up its context");
  node::Environment* environment =
      node::CreateEnvironment(names.runtime_data(), context, arguments.args, arguments.exec_args);
  KILN_CHECK(environment != nullptr, "the script runtime could not create its environment");
  node::SetProcessExitHandler(environment, [exit_request](node::Environment* env, int code) {
    exit_request->requested = true;
    exit_request->code = code;
    node::Stop(env);
  });
  return environment;
}

// One iteration of the runtime loop in `mode` (UV_RUN_ONCE waits for events, UV_RUN_NOWAIT does
// not). Non-zero when more work is pending.
// Note: an iteration that comes back empty does not yet mean that nothing is pending. The engine
// does some work on the platform's worker threads (compiling a WebAssembly module, say) and
// delivers its result through a foreground task of the platform, which no loop handle keeps
// alive: the loop looks idle while it is under way, and the script would end before its promise
// settles. So the platform's tasks of the instance are drained (waiting for the worker tasks and
// running the foreground tasks they post), and the loop's alive flag, which those tasks may have
// set again, is the answer.
int RunLoopIteration(uv_loop_t* loop, v8::Isolate* isolate, uv_run_mode mode) {
  int more = uv_run(loop, mode);
  if (more != 0) return more;
  runtime_base::GetEnginePlatform()->DrainTasks(isolate);
  return uv_loop_alive(loop);
}

// Runs the loop until it has nothing left to do, or until the environment is asked to exit.
void RunRuntimeLoop(uv_loop_t* loop, v8::Isolate* isolate, node::Environment* environment,
                    const ExitRequest& exit_request) {
  while (!exit_request.requested) {
    if (RunLoopIteration(loop, isolate, UV_RUN_ONCE) != 0) continue;
    if (exit_request.requested) break;
    // The before-exit event may schedule more work; the loop goes on when it did.
    if (node::EmitProcessBeforeExit(environment).IsNothing()) break;
    if (exit_request.requested) break;
    bool alive = uv_loop_alive(loop) != 0;
    if (RunLoopIteration(loop, isolate, UV_RUN_NOWAIT) != 0) continue;
    if (!alive) break;
  }
}

// The process's feature-override list: built from two empty switch lists, so every feature keeps
// its default, and installed for the rest of the process.
void InstallEmptyFeatureOverrides() {
  auto features = std::make_unique<base::FeatureSwitchboard>();
  features->RegisterFeatureOverrides("", base::kFeatureEnable);
  features->RegisterFeatureOverrides("", base::kFeatureDisable);
  features->set_initialized_from_command_line(true);
  base::FeatureSwitchboard::InstallInstance(std::move(features));
}

}  // namespace

v8::Local<v8::Object> GetProcessObject(v8::Isolate* isolate, v8::Local<v8::Context> context) {
  v8::Local<v8::Value> process;
  bool found =
      context->Global()->Get(context, MakeScriptString(isolate, "process")).ToLocal(&process) &&
      process->IsObject();
  KILN_CHECK(found, "the script runtime has no process object");
  return process.As<v8::Object>();
}

namespace {

// Sets a function made from `function_template` on `object` under `name`, without a context
// (the engine's context-less property set); the answer is not needed.
void SetFunction(v8::Isolate* isolate, v8::Local<v8::Context> context, v8::Local<v8::Object> object,
                 std::string_view name, v8::Local<v8::FunctionTemplate> function_template) {
  v8::Local<v8::Function> function = function_template->GetFunction(context).ToLocalChecked();
  v8::Local<v8::String> key =
      v8::String::NewFromUtf8(isolate, name.data(), v8::NewStringType::kNormal,
                              static_cast<int>(name.size()))
          .ToLocalChecked();
  // The engine's set without a context is deprecated in favour of the context-taking one, which
  // runs in the current context, the same one here.
  object->Set(context, key, function).Check();
}

// process._collectGarbageForTesting(), under the test switch only.
void CollectGarbageForTesting(v8::Isolate* isolate) { CollectAllGarbageForTesting(isolate); }

bool HasTestCollectionSwitch() {
  const base::CommandLine* command_line = base::CommandLine::OfThisProcess();
  return command_line != nullptr && command_line->HasNamedSwitch(kTestCollectionSwitch);
}

}  // namespace

void AddProcessFunctions(v8::Isolate* isolate, v8::Local<v8::Context> context,
                         v8::Local<v8::Object> process_object) {
  ScriptDictionary process(isolate, process_object);
  ScriptDictionary reporting = ScriptDictionary::Create(isolate);
  SetFunction(isolate, context, reporting.GetHandle(), kCrashReportingStartName,
              CreateDictionaryFunctionTemplate(isolate, &StartCrashReportingFromOptions));
  process.SetObject(kCrashReportingObjectName, reporting);
  if (HasTestCollectionSwitch()) {
    SetFunction(isolate, context, process.GetHandle(), kTestCollectionFunctionName,
                CreateFunctionTemplate(isolate, &CollectGarbageForTesting));
  }
}

int StartScriptRuntime(int argc, char** argv) {
  base::CommandLine::InitProcessInstance();
  ContiguousArguments title_area(argc, argv);
  argv = uv_setup_args(argc, title_area.argv());
  uv_loop_t* loop = uv_default_loop();
  // The thread's current task runner until the engine is gone: what the platform library posts
  // to this thread runs on the runtime loop.
  base::RefPtr<LoopTaskRunner> task_runner = base::MakeRefCounted<LoopTaskRunner>(loop);
  base::TaskRunnerHandle task_runner_handle;
  task_runner_handle.Install(task_runner);
  InstallEmptyFeatureOverrides();

  runtime_base::StartEnginePlatform();
  runtime_base::InstallEngineEntropySource();

  // The runtime reads its options before the engine instance and its context are made, as the
  // stand-alone runtime does: engine options among them (--expose-gc) shape that context.
  RuntimeArguments arguments;
  int exit_code = 0;
  const bool run = InitializeScriptRuntime(argc, argv, &arguments, &exit_code);

  ScriptEngineEnvironment engine;
  engine.Construct(loop);
  v8::Isolate* isolate = engine.isolate();
  v8::Local<v8::Context> context = engine.context();

  if (run) {
    PerIsolateNameCache names;
    names.Construct(isolate, loop);
    ExitRequest exit_request;
    node::Environment* environment =
        CreateRuntimeEnvironment(names, context, arguments, &exit_request);
    RegisterImageModule();
    RegisterClipboardModule();
    RegisterCrashReportModule();
    MenuObject::RegisterMenuModule();
    InstallBuiltinModules(environment);
    v8::Local<v8::Object> process_object = GetProcessObject(isolate, context);
    InspectorLauncher inspector(environment, process_object);
    inspector.Start();
    ProcessModuleState process_module;
    process_module.Construct(loop);
    InstallProcessModule(&process_module, isolate, process_object);
    AddProcessFunctions(isolate, context, process_object);

    node::LoadEnvironment(environment, node::StartExecutionCallback{});
    RunRuntimeLoop(loop, isolate, environment, exit_request);

    // process.exit() has raised the exit event already; otherwise it is raised now and its
    // answer is the exit code.
    v8::Maybe<int> exit_event_code = v8::Nothing<int>();
    if (!exit_request.requested) exit_event_code = node::EmitProcessExit(environment);
    exit_code = exit_request.requested ? exit_request.code : exit_event_code.FromMaybe(1);

    node::RunAtExit(environment);
    node::FreeEnvironment(environment);
    process_module.Destroy();
    names.Destroy();
  }

  engine.Destroy();
  // The handle's reference, then the last one: pending tasks are released unrun.
  task_runner_handle.Remove();
  task_runner = nullptr;
  node::TearDownOncePerProcess();
  return exit_code;
}

}  // namespace app
