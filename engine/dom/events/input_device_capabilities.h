// InputDeviceCapabilities and InputDeviceCapabilitiesPair: what the device behind a UI event can do
// (whether it fires touch events), and a window's two shared capability objects, one for input
// that fires touch events and one for input that does not, made on first use.
//
//   engine::InputDeviceCapabilities* keys = window->InputDeviceCapabilitiesCache().Get(false);
//   keys->fires_touch_events();   // false
//
// UI events made from native input take the shared object of their view; scripts make their own
// with new InputDeviceCapabilities({firesTouchEvents}). Collected; main thread only.

#ifndef ENGINE_DOM_EVENTS_INPUT_DEVICE_CAPABILITIES_H_
#define ENGINE_DOM_EVENTS_INPUT_DEVICE_CAPABILITIES_H_

#include "engine/bindings/core/wrappable_object.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class InputDeviceCapabilities final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  explicit InputDeviceCapabilities(bool fires_touch_events)
      : fires_touch_events_(fires_touch_events) {}
  bool fires_touch_events() const { return fires_touch_events_; }
  void Trace(runtime_base::GcTracer*) const override {}

 private:
  bool fires_touch_events_;
};

class InputDeviceCapabilitiesPair {
 public:
  // The shared object for input that does (or does not) fire touch events, made on first use.
  // `holder` is the collected object the record lives in (for the write barrier).
  InputDeviceCapabilities* Get(bool fires_touch_events, const void* holder);
  void Trace(runtime_base::GcTracer* tracer) const;

 private:
  InputDeviceCapabilities* touch_ = nullptr;
  InputDeviceCapabilities* no_touch_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_INPUT_DEVICE_CAPABILITIES_H_
