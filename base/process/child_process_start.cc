#include "base/process/child_process_start.h"

#include <string>

#include "base/os/os_description.h"
#include "base/process/launch_attributes.h"
#include "base/process/process_activity_hooks.h"
#include "win/kernel/jobs.h"
#include "win/kernel/processes.h"
#include "win/shell/shell_execute.h"
#include "win/kernel/user_tokens.h"
#include "win/desktop/window_properties.h"
#include "win/desktop/window_state.h"

namespace base {

namespace {

// The shell verb of StartProcessThroughShell.
constexpr char16_t kShellVerb[] = u"open";
// The desktop named by the empty text.
char16_t kEmptyDesktopName[] = u"";
// Exit code of a child whose job assignment failed.
constexpr int kJobAssignmentFailedExitCode = 1;

void ReportLaunch(int64_t process_id, WideStringSpan command_line) {
  if (const ProcessActivityHooks* hooks = GetProcessActivityHooks()) {
    if (hooks->record_launch != nullptr) {
      hooks->record_launch(process_id,
                           std::u16string_view(command_line.data(), command_line.size()));
    }
  }
}

void ReportShellLaunch(int64_t process_id, const std::u16string& program,
                       const std::u16string& arguments) {
  if (const ProcessActivityHooks* hooks = GetProcessActivityHooks()) {
    if (hooks->record_shell_launch != nullptr) {
      hooks->record_shell_launch(process_id, program, arguments);
    }
  }
}

// The thread handle of a suspended start (0 otherwise), closed through the Windows layer, which
// also drops what it keeps for it.
struct SuspendedThreadHandle {
  ~SuspendedThreadHandle() {
    if (handle > 0) win::CloseHandle(handle);
  }
  win::HANDLE handle;
};

// Creates the process, as the token's user when there is one, with that user's environment.
bool CreateProcessFor(const ProcessStartOptions& options, std::u16string* text, bool inherit,
                      win::DWORD flags, const char16_t* directory, LaunchAttributes* launch,
                      win::PROCESS_INFORMATION* raw) {
  win::STARTUPINFOW* record = &launch->startup_info()->StartupInfo;
  if (options.user_token == win::kNullHandle) {
    return win::CreateProcessW(nullptr, text->data(), nullptr, nullptr, inherit, flags, nullptr,
                               directory, record, raw);
  }
  flags |= win::kCreateUnicodeEnvironment;
  void* environment = nullptr;
  if (!win::CreateEnvironmentBlock(&environment, options.user_token, /*inherit=*/0)) return false;
  bool created =
      win::CreateProcessAsUserW(options.user_token, nullptr, text->data(), nullptr, nullptr,
                                inherit, flags, environment, directory, record, raw);
  win::DestroyEnvironmentBlock(environment);
  return created;
}

}  // namespace

LaunchedProcess StartChildProcess(WideStringSpan command_line, const ProcessStartOptions& options) {
  LaunchAttributes launch;
  win::STARTUPINFOW* record = &launch.startup_info()->StartupInfo;
  bool inherit = options.inherit_handles;
  win::DWORD flags = 0;
  std::vector<win::HANDLE> listed;
  if (options.handles_to_inherit != nullptr) {
    if (options.handles_to_inherit->empty()) {
      inherit = false;
    } else {
      if (options.handles_to_inherit->size() > kMaximumInheritedHandles) return LaunchedProcess();
      if (record->cb != sizeof(win::STARTUPINFOEXW)) return LaunchedProcess();
      // Note: the handles are not made inheritable here. The list alone tells process creation
      // which descriptors this one child keeps, so a start on another thread that inherits
      // everything inheritable cannot pick them up meanwhile.
      listed = *options.handles_to_inherit;
      if (!launch.PrepareAttributeList(1) ||
          !launch.SetAttribute(win::kProcThreadAttributeHandleList, listed.data(),
                               listed.size() * sizeof(win::HANDLE))) {
        return LaunchedProcess();
      }
      inherit = true;
      flags = win::kExtendedStartupInfoPresent;
    }
  }
  if (options.empty_desktop) record->lpDesktop = kEmptyDesktopName;
  record->dwFlags = win::kStartfUseShowWindow;
  record->wShowWindow = options.start_hidden ? win::kShowHidden : win::kShowNormal;
  if (options.standard_input != win::kNullHandle || options.standard_output != win::kNullHandle ||
      options.standard_error != win::kNullHandle) {
    record->dwFlags = win::kStartfUseShowWindow | win::kStartfUseStdHandles;
    record->hStdInput = options.standard_input;
    record->hStdOutput = options.standard_output;
    record->hStdError = options.standard_error;
  }
  if (options.job != win::kNullHandle) {
    flags |= win::kCreateSuspended;
    if (GetOsVersionClass() < kOsClassWin8) flags |= win::kCreateBreakawayFromJob;
  }
  if (options.break_away) flags |= win::kCreateBreakawayFromJob;
  std::u16string directory_text = options.current_directory.value();
  const char16_t* directory = directory_text.empty() ? nullptr : directory_text.c_str();
  std::u16string text(command_line.data(), command_line.size());

  win::PROCESS_INFORMATION raw = {};
  if (!CreateProcessFor(options, &text, inherit, flags, directory, &launch, &raw)) {
    return LaunchedProcess();
  }
  LaunchedProcess process(static_cast<intptr_t>(raw.hProcess));
  SuspendedThreadHandle thread{raw.hThread};

  if (options.job != win::kNullHandle) {
    if (!win::AssignProcessToJobObject(options.job, raw.hProcess)) {
      // The child has not run a single instruction of its program; it is killed through its
      // process handle, which cannot name a process that reused its id.
      process.Terminate(kJobAssignmentFailedExitCode, /*wait=*/true);
      return LaunchedProcess();
    }
    if (win::ResumeThread(thread.handle) == 0xFFFFFFFF) {
      return LaunchedProcess();
    }
  }
  if (options.wait) process.AwaitExit(nullptr);
  ReportLaunch(process.Id(), command_line);
  return process;
}

LaunchedProcess StartChildProcessFromCommandLine(const CommandLine& command_line,
                                                 const ProcessStartOptions& options) {
  return StartChildProcess(command_line.CommandLineText(), options);
}

LaunchedProcess StartProcessThroughShell(const CommandLine& command_line,
                                         const ProcessStartOptions& options) {
  std::u16string program = command_line.ProgramPath().value();
  program = program.substr(0, program.find(u'\0'));
  const std::u16string arguments = command_line.ArgumentsText(/*quote_placeholders=*/false);
  win::SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = win::kSeeMaskNoCloseProcess;
  info.hwnd = win::GetActiveWindow();
  info.lpVerb = kShellVerb;
  info.lpFile = program.c_str();
  info.lpParameters = arguments.c_str();
  info.nShow = options.start_hidden ? win::kShowHidden : win::kShowNormal;
  if (!win::ShellExecuteExW(&info)) return LaunchedProcess();
  LaunchedProcess process(info.hProcess);
  if (options.wait) process.AwaitExit(nullptr);
  ReportShellLaunch(process.Id(), program, arguments);
  return process;
}

}  // namespace base
