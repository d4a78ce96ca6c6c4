#include "app/startup/program_main.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <utility>
#include <vector>

#include "app/startup/application_main_delegate.h"
#include "app/startup/command_line_check.h"
#include "app/startup/console_attachment.h"
#include "app/startup/crash_service_main.h"
#include "app/startup/process_argument_list.h"
#include "app/startup/script_runtime_mode.h"
#include "app/startup/unicode_data.h"
#include "base/memory/exit_callback_stack.h"
#include "base/process/command_line.h"
#include "base/text/utf_conversion.h"
#include "base/threads/thread_slot.h"
#include "runtime_base/process/application_main.h"
#include "runtime_base/ui/desktop_run.h"
#include "runtime_base/ui/desktop_scenario.h"

namespace app {

namespace {

// The environment-variable test of the entry: set or not, the value is never read.
bool IsVariableSet(const char* name) { return getenv(name) != nullptr; }

int RunScriptRuntimeMode(const std::vector<std::u16string>& arguments) {
  std::unique_ptr<char*[]> utf8(new char*[arguments.size() + 1]());
  DuplicateArgumentsAsUtf8(arguments.data(), arguments.data() + arguments.size(), utf8.get());
  int exit_code;
  {
    base::ExitCallbackStack exit_callbacks;
    InitializeUnicodeData();
    exit_code = StartScriptRuntime(static_cast<int>(arguments.size()), utf8.get());
    for (size_t i = 0; i < arguments.size(); ++i) free(utf8[i]);
    // Leaving the block runs every exit callback registered during the run, last first.
  }
  return exit_code;
}

// Reads and applies the desktop scenario named by its variable, before anything makes a window.
// A faulty file stops the start: false, with the fault on standard error.
bool PrepareDesktopScenario() {
  const char* file_name = getenv(runtime_base::kDesktopScenarioVariable);
  if (file_name == nullptr) return true;
  runtime_base::DesktopScenario scenario;
  std::string error;
  if (!runtime_base::ReadDesktopScenarioFile(file_name, &scenario, &error)) {
    fprintf(stderr, "kiln: bad desktop scenario: %s\n", error.c_str());
    return false;
  }
  runtime_base::ApplyDesktopScenario(scenario);
  runtime_base::SetDesktopInputTimeline(std::move(scenario.input));
  return true;
}

int RunApplicationMode(void* instance, const std::vector<std::u16string>& arguments) {
  if (!CheckCommandLineArguments(static_cast<int>(arguments.size()), arguments.data())) return -1;
  if (!PrepareDesktopScenario()) return 1;
  runtime_base::StartupRecord startup_record;
  runtime_base::InitializeStartupRecord(&startup_record);
  ApplicationMainDelegate delegate;
  runtime_base::ApplicationMainParams params{&delegate, instance, &startup_record, nullptr, 0};
  ClearProcessArgumentList();
  AssignProcessArgumentList(arguments.data(), arguments.data() + arguments.size());
  // The process-wide objects of the run (the main script's engine among them) are torn down when
  // the main routine has ended, last registered first.
  base::ExitCallbackStack exit_callbacks;
  return runtime_base::ApplicationMain(params);
}

}  // namespace

char** DuplicateArgumentsAsUtf8(const std::u16string* first, const std::u16string* end,
                                char** out) {
  for (; first != end; ++first, ++out) *out = strdup(base::ConvertWideToUtf8(*first).c_str());
  return out;
}

int ProgramMain(void* instance, void* /*previous_instance*/, const char* command_line_text,
                int /*show_state*/) {
  std::vector<std::u16string> arguments = base::ReadProcessArguments();
  if (arguments.empty()) return -1;

  bool script_runtime = IsVariableSet(kScriptRuntimeVariable);
  if (script_runtime || !IsVariableSet(kNoConsoleVariable)) AttachParentConsole(false);
  base::RegisterMainThreadSlotTeardownAtExit();

  if (script_runtime) return RunScriptRuntimeMode(arguments);
  if (IsVariableSet(kCrashServiceVariable)) return RunCrashService(command_line_text);
  return RunApplicationMode(instance, arguments);
}

}  // namespace app
