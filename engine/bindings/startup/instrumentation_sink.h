// InstrumentationSink: the main thread's instrumentation object, made at engine start-up and
// installed as the main engine instance's debugger link, so that what the binding runtime reports
// to a debugger (contexts, rejections, asynchronous tasks) has a receiver from the start; it names
// the trace category its reports would be recorded under.
//
//   engine::InstrumentationSink* sink = engine::MainThreadInstrumentationSink();
//   sink->category();   // kInstrumentationTraceCategory
//
// Beyond what its base keeps it holds the set of violation monitors of the thread's local frame
// trees, so that instrumentation can tell at once whether anyone measures (has_monitors); the
// inspection layer's agents replace it with their own link when a debugger attaches. Owned by
// the main engine (script_engine_startup.h); main thread only.

#ifndef ENGINE_BINDINGS_STARTUP_INSTRUMENTATION_SINK_H_
#define ENGINE_BINDINGS_STARTUP_INSTRUMENTATION_SINK_H_

#include <unordered_set>

#include "engine/bindings/contexts/engine_debugger_link.h"

namespace engine {

class ViolationMonitor;

inline constexpr char kInstrumentationTraceCategory[] = "kiln.inspector";

class InstrumentationSink final : public EngineDebuggerLink {
 public:
  explicit InstrumentationSink(v8::Isolate* isolate,
                               const char* category = kInstrumentationTraceCategory)
      : EngineDebuggerLink(isolate), category_(category) {}

  const char* category() const { return category_; }

  // A monitor joins when it is made and leaves when it shuts down; adding twice keeps one entry,
  // removing an absent one does nothing. The set does not own its monitors.
  void AddMonitor(ViolationMonitor* monitor) {
    monitors_.insert(monitor);
    has_monitors_ = true;
  }
  void RemoveMonitor(ViolationMonitor* monitor) {
    monitors_.erase(monitor);
    has_monitors_ = !monitors_.empty();
  }
  bool has_monitors() const { return has_monitors_; }

 private:
  const char* category_;
  std::unordered_set<ViolationMonitor*> monitors_;
  bool has_monitors_ = false;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_STARTUP_INSTRUMENTATION_SINK_H_
