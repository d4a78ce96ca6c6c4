/*
 * Polls ten times a second while the calling thread sleeps in between, so WaitForDebugger(60,
 * false) makes at most 600 checks before giving false.
 */
#include "base/process/debugger_wait.h"

#include <cstdlib>

#include "base/process/logging.h"
#include "base/threads/os_thread.h"
#include "win/diagnostics/debugger.h"

namespace base {

bool WaitForDebugger(int seconds, bool silent) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (win::IsDebuggerPresent()) {
      if (silent) return true;
      if (ExitOnFatal) _Exit(1);
      win::DebugBreak();
      return true;
    }
    OsThread::Sleep(Duration::FromMilliseconds(100));
  }
  return false;
}

}  // namespace base
