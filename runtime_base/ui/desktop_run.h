// The headless desktop's part of the main process's run: the scenario's input timeline plays on
// the main loop, and at quit the desktop is dumped into the folder KILN_DESKTOP_DUMP_DIR names
// (runtime_base/ui/desktop_dump.h).
//
//   runtime_base::SetDesktopInputTimeline(scenario.input);   // at start-up, before any window
//   runtime_base::InstallDesktopRecords();   // before the application's script runs
//   ...the main loop is about to run:
//   runtime_base::BeginDesktopRun();
//   ...the application starts to quit, its windows not yet closed:
//   runtime_base::CaptureDesktopBeforeWindowsClose();
//   ...the main loop has ended:
//   if (!runtime_base::EndDesktopRun()) ...the dump failed (said on standard error)
//
// Main thread only.

#ifndef RUNTIME_BASE_UI_DESKTOP_RUN_H_
#define RUNTIME_BASE_UI_DESKTOP_RUN_H_

#include <vector>

#include "runtime_base/ui/desktop_scenario.h"

namespace runtime_base {

// The timeline the next run plays (replacing one set before).
void SetDesktopInputTimeline(std::vector<ScenarioInputEntry> timeline);

// The shell, menu, print and speech records join the dump; with the dump variable set, the opener
// recorder is installed (runtime_base/ui/shell_records.h), so that a dumped run's opens are
// recorded from the application's first line on, its `ready` handlers among them, and never reach
// another program. Installing again changes nothing.
void InstallDesktopRecords();

// Starts playing the timeline on the calling thread's loop (which must be current); installs the
// records first when InstallDesktopRecords was not called. With the dump variable set, SIGINT and
// SIGTERM from then on write the dump on that loop (EndDesktopRun) before they end the process;
// a loop that does not get to it within a few seconds is not waited for.
void BeginDesktopRun();

// The windows as the application leaves them: called when the application starts to quit,
// before it closes its windows. With the dump variable set, the windows and their images are
// kept for the dump at the end of the run, which shows them unless a window is shown again by
// then; everything else in the dump is as the run ends.
void CaptureDesktopBeforeWindowsClose();

// The quit did not happen (a window stayed open): the end of the run dumps its own windows.
void ForgetDesktopCaptureBeforeWindowsClose();

// Stops the player; when the dump variable is set, writes the dump with the entries that never
// played, and the windows captured before they closed when no window is shown now.
// False when the dump could not be written: the fault goes to standard error. True otherwise,
// also when no run was begun. A SIGINT or SIGTERM that came while it wrote ends the process once
// the dump is written.
bool EndDesktopRun();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_DESKTOP_RUN_H_
