// Performance: a window's high-resolution clock, read by script as `performance.now()`: the
// milliseconds of the monotonic clock since the time origin, the creation of the window's
// document. PerformanceObserver: the object `new PerformanceObserver(callback)` makes, holding the
// callback and the performance object of the window it was made in.
//
//   Performance* performance = window->performance();
//   double elapsed = performance->Now();            // milliseconds since the time origin
//
// The timeline itself (entries, marks, measures, navigation timing) and the observer's observe()
// and disconnect() are not here yet: an observer holds an empty entry list and never calls back.
// Collected; main thread only.

#ifndef ENGINE_HTML_PERFORMANCE_H_
#define ENGINE_HTML_PERFORMANCE_H_

#include <v8.h>

#include "engine/bindings/core/wrappable_object.h"

namespace engine {

class ScriptCallbackFunction;
class ScriptWorld;

class Performance final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // `time_origin` is a reading of the monotonic clock, in seconds.
  explicit Performance(double time_origin) : time_origin_(time_origin) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer*) const override {}

  double time_origin() const { return time_origin_; }
  // Milliseconds since the time origin, never less than 0.
  double Now() const;

 private:
  double time_origin_;
};

class PerformanceObserver final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  PerformanceObserver(ScriptCallbackFunction* callback, Performance* performance)
      : callback_(callback), performance_(performance) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  ScriptCallbackFunction* callback() const { return callback_; }
  Performance* performance() const { return performance_; }

 private:
  ScriptCallbackFunction* callback_;
  Performance* performance_;
};

// The private key under which an observer's script object keeps its callback function alive.
v8::Local<v8::Private> PerformanceObserverCallbackKey(v8::Isolate* isolate);

}  // namespace engine

#endif  // ENGINE_HTML_PERFORMANCE_H_
