// InstrumentationSink: the main thread's instrumentation object, made at engine start-up and
// installed as the main engine instance's debugger link, so that what the binding runtime reports
// to a debugger (contexts, rejections, asynchronous tasks) has a receiver from the start; it names
// the trace category its reports would be recorded under.
//
//   engine::InstrumentationSink* sink = engine::MainThreadInstrumentationSink();
//   sink->category();   // kInstrumentationTraceCategory
//
// It keeps nothing beyond what its base keeps: the inspection layer's agents replace it with
// their own link when a debugger attaches. Owned by the main engine (script_engine_startup.h);
// main thread only.

#ifndef ENGINE_BINDINGS_STARTUP_INSTRUMENTATION_SINK_H_
#define ENGINE_BINDINGS_STARTUP_INSTRUMENTATION_SINK_H_

#include "engine/bindings/contexts/engine_debugger_link.h"

namespace engine {

inline constexpr char kInstrumentationTraceCategory[] = "kiln.inspector";

class InstrumentationSink final : public EngineDebuggerLink {
 public:
  explicit InstrumentationSink(v8::Isolate* isolate,
                               const char* category = kInstrumentationTraceCategory)
      : EngineDebuggerLink(isolate), category_(category) {}

  const char* category() const { return category_; }

 private:
  const char* category_;
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_STARTUP_INSTRUMENTATION_SINK_H_
