// Starting child processes: from a command-line text or a CommandLine with start options, or a
// program through the shell; the result owns the new process.
//
//   base::ProcessStartOptions options;
//   std::vector<win::HANDLE> keep = {channel_end};
//   options.handles_to_inherit = &keep;          // the child keeps exactly these (and 0 to 2)
//   base::LaunchedProcess child = base::StartChildProcessFromCommandLine(line, options);
//   if (!child.IsValid()) return false;           // the reason is win::GetLastError()
//
// A handle list is applied to this one start only: the descriptors stay close-on-exec in the
// caller and are kept open only in the new child, so starts that run on other threads at the
// same time never inherit them. Without a list, `inherit_handles` passes every descriptor that is
// not close-on-exec (none of ours are). A job (win/kernel/jobs.h) is joined while the child is still
// suspended, before its program runs; when that fails the child is killed through its process
// handle and the start fails. A user token starts the child as that user with that user's
// environment; switching users needs the privilege to change ids. The desktop, show mode and
// break-away settings are recorded in the start record but change nothing on this system. Every
// start is reported to the activity recorder (base/process/process_activity_hooks.h). Failures
// are results, never log lines. Any thread may call; the routines keep no state.

#ifndef BASE_PROCESS_CHILD_PROCESS_START_H_
#define BASE_PROCESS_CHILD_PROCESS_START_H_

#include <vector>

#include "base/path/file_path.h"
#include "base/process/command_line.h"
#include "base/process/process.h"
#include "base/text/string_span.h"
#include "win/kernel/handles.h"

namespace base {

struct ProcessStartOptions {
  // After a successful start, block until the new process ends.
  bool wait = false;
  // The new process's working directory; empty: the caller's.
  FilePath current_directory;
  // Show mode 0 (hidden) instead of 5 (shown).
  bool start_hidden = false;
  // When given: exactly these handles are inherited (an empty list means none).
  const std::vector<win::HANDLE>* handles_to_inherit = nullptr;
  // When no list is given: inherit every inheritable handle.
  bool inherit_handles = false;
  // Start the process as this user (win/kernel/user_tokens.h), with that user's environment.
  win::HANDLE user_token = win::kNullHandle;
  // Start on the desktop named by the empty text.
  bool empty_desktop = false;
  // Put the new process into this job (win/kernel/jobs.h).
  win::HANDLE job = win::kNullHandle;
  // Together: the new process's standard handles (when any is given).
  win::HANDLE standard_input = win::kNullHandle;
  win::HANDLE standard_output = win::kNullHandle;
  win::HANDLE standard_error = win::kNullHandle;
  // Start the process outside the caller's job.
  bool break_away = false;
};

// The owner of a started process: valid when it holds the process's handle; the failure result
// holds none. It is a Process (base/process/process.h): waits, termination and the id work on it.
using LaunchedProcess = Process;

// The most handles a list may name: a list of more fails the start.
inline constexpr size_t kMaximumInheritedHandles = 0xFFFFFFFFu / 8;

// Starts the program of `command_line` (split by the system's rules) with `options`.
LaunchedProcess StartChildProcess(WideStringSpan command_line, const ProcessStartOptions& options);
// StartChildProcess on the line's CommandLineText.
LaunchedProcess StartChildProcessFromCommandLine(const CommandLine& command_line,
                                                 const ProcessStartOptions& options);
// Starts the line's program through the shell's execute function (win/shell/shell_execute.h)
// with the line's arguments; only the wait and start-hidden options are used.
LaunchedProcess StartProcessThroughShell(const CommandLine& command_line,
                                         const ProcessStartOptions& options);

}  // namespace base

#endif  // BASE_PROCESS_CHILD_PROCESS_START_H_
