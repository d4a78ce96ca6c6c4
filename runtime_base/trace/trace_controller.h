// TraceController: the process's control of trace recording for scripts: the known category
// names, starting with settings, stopping into a sink that receives the recorded events as JSON,
// and how full the buffer is. The process's controller drives base's TraceRecorder; tests may put
// another in its place.
//
//   runtime_base::TraceController* controller = runtime_base::GetTraceController();
//   controller->StartRecording(base::TraceSettings("net", ""), base::BindOnce(&OnStarted));
//   controller->StopRecording(runtime_base::CreateFileTraceSink(path, base::BindOnce(&OnDone)));
//
// Completion callbacks run on the calling thread: the categories, the start and the buffer use at
// once, the sink's after the flush delivered its last piece. Main thread only.

#ifndef RUNTIME_BASE_TRACE_TRACE_CONTROLLER_H_
#define RUNTIME_BASE_TRACE_TRACE_CONTROLLER_H_

#include <stdint.h>

#include <set>
#include <string>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/path/file_path.h"
#include "base/trace/trace_settings.h"

namespace runtime_base {

// Where a stopped recording's events go: pieces of one JSON array of events, then the end.
class TraceDataSink : public base::RefCountedObject {
 public:
  virtual void AddTraceChunk(const std::string& chunk) = 0;
  // No chunk follows; the sink finishes its output and runs its completion.
  virtual void Close() = 0;

 protected:
  TraceDataSink() = default;
  ~TraceDataSink() override = default;
};

class TraceController {
 public:
  using CategoriesCallback = base::Callback<void(const std::set<std::string>&)>;
  using UsageCallback = base::Callback<void(float, uint64_t)>;

  virtual ~TraceController() = default;

  // Runs `done` with the names of every category used so far; true when accepted.
  virtual bool GetCategories(CategoriesCallback done);
  // Starts recording with `settings` and runs `done`; false (nothing started, `done` dropped)
  // while a recording runs.
  virtual bool StartRecording(const base::TraceSettings& settings, base::Callback<void()> done);
  // Stops recording and hands the recorded events to `sink`, then closes it. Without a recording
  // the sink gets no events and is closed.
  virtual void StopRecording(base::RefPtr<TraceDataSink> sink);
  // Runs `done` with the fraction of the buffer in use and the number of events in it.
  virtual bool GetBufferUsage(UsageCallback done);
};

// The process's controller (made on first use, never destroyed), or the one tests installed.
TraceController* GetTraceController();
// Installs `controller` in place of the process's one (null restores it); tests only.
void SetTraceControllerForTesting(TraceController* controller);

// A sink that writes {"traceEvents": [...]} into the file at `path` and then runs `done`. With an
// empty path nothing is written (the events are dropped) and `done` still runs.
base::RefPtr<TraceDataSink> CreateFileTraceSink(const base::FilePath& path,
                                                base::Callback<void()> done);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_TRACE_TRACE_CONTROLLER_H_
