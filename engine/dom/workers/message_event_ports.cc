// What a message event does with its ports' class: the ports as wrappable objects and the
// conversion of a script's port sequence (see events/message_event.h). Main thread only.

#include <vector>

#include "engine/bindings/conversions/script_sequence_conversion.h"
#include "engine/dom/events/message_event.h"
#include "engine/dom/workers/message_port.h"

namespace engine {

std::vector<WrappableObject*> MessageEvent::PortObjects() const {
  return std::vector<WrappableObject*>(ports_.begin(), ports_.end());
}

bool ReadMessagePortSequence(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             int32_t argument_index, BindingErrorState& errors,
                             std::vector<MessagePort*>* ports) {
  GcHeapVector<MessagePort*> converted;
  if (!ConvertScriptValueToSequenceInto<InterfaceElement<MessagePort>>(
          value, argument_index, isolate, errors, converted)) {
    return false;
  }
  ports->clear();
  for (uint32_t i = 0; i < converted.size(); ++i) ports->push_back(converted[i]);
  return true;
}

}  // namespace engine
