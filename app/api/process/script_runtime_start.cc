#include "app/api/process/script_runtime_start.h"

#include <node.h>
#include <signal.h>

#include <memory>
#include <utility>

namespace app {

namespace {

bool g_runtime_initialized = false;

}  // namespace

bool InitializeScriptRuntime(std::string* error, std::vector<std::string> options) {
  if (g_runtime_initialized) return true;
  std::vector<std::string> arguments = {"kiln"};
  for (std::string& option : options) arguments.push_back(std::move(option));
  // The runtime starts here after the engine may have run (a page process starts it at its first
  // qualifying context, a test process after other engine work), and an engine that has made
  // WebAssembly memory, or collected in some states, refuses with a fatal trap to turn on its
  // WebAssembly fault handler, which the runtime's own signal set-up would do. So that set-up is
  // left out, and what the processes rely on of it is done here: a write to a closed pipe or
  // socket, or past the file-size limit, fails with an error instead of ending the process.
  // Interrupt and termination keep their default, ending the process; WebAssembly checks its
  // memory accesses itself.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  std::unique_ptr<node::InitializationResult> result = node::InitializeOncePerProcess(
      arguments, {node::ProcessInitializationFlags::kNoInitializeV8,
                  node::ProcessInitializationFlags::kNoInitializeNodeV8Platform,
                  node::ProcessInitializationFlags::kNoDefaultSignalHandling});
  if (result->early_return()) {
    *error = "the script runtime did not start";
    for (const std::string& message : result->errors()) *error += ": " + message;
    return false;
  }
  g_runtime_initialized = true;
  return true;
}

bool IsScriptRuntimeInitialized() { return g_runtime_initialized; }

}  // namespace app
