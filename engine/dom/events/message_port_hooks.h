// MessagePortHooks: what a message event asks of the workers folder, which lies above it, about
// its ports: a port as the wrappable object it is, and the conversion of a script's sequence of
// ports. MessageEvent::PortObjects and ReadMessagePortSequence (message_event.h) call through this
// record, which the workers folder fills in as the program starts, beside the port class
// (engine/dom/workers/message_port.cc).
//
//   WrappableObject* object = engine::GetMessagePortHooks().port_object(port);
//
// A program without the workers folder has no ports and none filled in, a fatal trap at the first
// use. Written once during static initialisation and only read after it; main thread only.

#ifndef ENGINE_DOM_EVENTS_MESSAGE_PORT_HOOKS_H_
#define ENGINE_DOM_EVENTS_MESSAGE_PORT_HOOKS_H_

#include <stdint.h>

#include <v8.h>

#include <vector>

#include "runtime_base/ipc/message_channel_endpoint.h"

namespace engine {

class BindingErrorState;
class ExecutionContext;
class MessagePort;
class WrappableObject;

struct MessagePortHooks {
  WrappableObject* (*port_object)(MessagePort* port) = nullptr;
  // The work of ReadMessagePortSequence.
  bool (*read_port_sequence)(v8::Isolate* isolate, v8::Local<v8::Value> value,
                             int32_t argument_index, BindingErrorState& errors,
                             std::vector<MessagePort*>* ports) = nullptr;
  // A new port of `context` for each transferred channel, in order (MessagePort::EntanglePorts).
  std::vector<MessagePort*> (*entangle_channels)(
      ExecutionContext* context, runtime_base::MessageChannelEndpointVector channels) = nullptr;
};

// The record; a trap when the workers folder has not filled it in.
const MessagePortHooks& GetMessagePortHooks();
// Fills the record in; called once, by the workers folder, while the program starts.
void SetMessagePortHooks(const MessagePortHooks& hooks);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_MESSAGE_PORT_HOOKS_H_
