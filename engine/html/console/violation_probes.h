// The violation monitor's probes: what tells the monitor of a page's frame tree what each task
// did. Script runs and function calls are seen through the guarded-call instrumentation
// (ScriptCallHooks), the page's callbacks through ScopedUserCallback, and layouts through the
// frame view's ScopedLayoutTiming.
//
//   engine::InstallViolationProbes();             // at start-up, with the frame layer's hooks
//   { engine::ScopedLayoutTiming timing(frame->violation_monitor()); ... lay out ... }
//
// A script call or callback reaches the monitor of its execution context (ViolationMonitorOf: a
// document shown by a frame); other contexts reach none. While a monitor is disabled the probes
// keep only its depth counts, and take no time. Main thread only.

#ifndef ENGINE_HTML_CONSOLE_VIOLATION_PROBES_H_
#define ENGINE_HTML_CONSOLE_VIOLATION_PROBES_H_

namespace engine {

class ViolationMonitor;

// Installs the script-call instrumentation and the user-callback hooks (replacing earlier ones);
// Uninstall removes them.
void InstallViolationProbes();
void UninstallViolationProbes();

// Around one layout of a frame view: the outermost layout of the tree, while the monitor wants
// long layouts, adds its time to the task's layout time. `monitor` may be null.
class ScopedLayoutTiming {
 public:
  explicit ScopedLayoutTiming(ViolationMonitor* monitor);
  ~ScopedLayoutTiming();
  ScopedLayoutTiming(const ScopedLayoutTiming&) = delete;
  ScopedLayoutTiming& operator=(const ScopedLayoutTiming&) = delete;

 private:
  ViolationMonitor* monitor_;
  // Seconds of the monotonic clock at the start; negative when untimed.
  double start_ = -1;
};

}  // namespace engine

#endif  // ENGINE_HTML_CONSOLE_VIOLATION_PROBES_H_
