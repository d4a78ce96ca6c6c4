/*
 * Hands out one shared capabilities object for each answer to whether input fires touch events,
 * creating it on first request.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/events/input_device_capabilities.h"

#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {

InputDeviceCapabilities* InputDeviceCapabilitiesPair::Get(bool fires_touch_events, const void* holder) {
  // A reference to the chosen field, so the object made below is kept for later calls with the
  // same argument.
  InputDeviceCapabilities*& slot = fires_touch_events ? touch_ : no_touch_;
  if (slot == nullptr) {
    slot = MakeGarbageCollected<InputDeviceCapabilities>(fires_touch_events);
    // The barrier names the holder because the pair is only a part of that collected object.
    HeapWriteBarrier(holder, slot);
  }
  return slot;
}

void InputDeviceCapabilitiesPair::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(touch_);
  tracer->TraceMember(no_touch_);
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord InputDeviceCapabilities::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "InputDeviceCapabilities", kWrapperClassIdOther << 1};

}  // namespace engine
