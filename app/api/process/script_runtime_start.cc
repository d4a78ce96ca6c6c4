/*
 * Starts Node.js for the process and records the success in one atomic flag. The start call tests
 * the flag first, runs the set-up and sets the flag last, so a failed start leaves it false.
 */
#include "app/api/process/script_runtime_start.h"

#include <node.h>

#include <atomic>
#include <memory>
#include <utility>

namespace app {

namespace {

// Written once on the thread that starts the runtime; workers read it from their own threads.
std::atomic<bool> g_runtime_initialized{false};

}  // namespace

bool InitializeScriptRuntime(std::string* error, std::vector<std::string> options) {
  if (g_runtime_initialized.load(std::memory_order_acquire)) return true;
  std::vector<std::string> arguments = {"kiln"};
  for (std::string& option : options) arguments.push_back(std::move(option));
  // The two flags keep Node.js from setting up V8 and its platform, which this program starts
  // itself.
  std::unique_ptr<node::InitializationResult> result = node::InitializeOncePerProcess(
      arguments, {node::ProcessInitializationFlags::kNoInitializeV8,
                  node::ProcessInitializationFlags::kNoInitializeNodeV8Platform});
  if (result->early_return()) {
    *error = "the script runtime did not start";
    for (const std::string& message : result->errors()) *error += ": " + message;
    return false;
  }
  g_runtime_initialized.store(true, std::memory_order_release);
  return true;
}

bool IsScriptRuntimeInitialized() {
  return g_runtime_initialized.load(std::memory_order_acquire);
}

}  // namespace app
