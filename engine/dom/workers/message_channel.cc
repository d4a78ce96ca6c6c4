/*
 * Builds a channel by making two ports, joining them through a fresh endpoint pair and storing
 * both in one collected object.
 */
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/workers/message_channel.h"

#include "engine/dom/workers/message_port.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

void EntangleMessageChannels(MessagePort* first, MessagePort* second) {
  MessagePort::Entangle(first, second);
}

MessageChannel* MessageChannel::Create(ExecutionContext* context) {
  MessagePort* port1 = MessagePort::Create(context);
  MessagePort* port2 = MessagePort::Create(context);
  // The ports come without endpoints, and PostMessage on such a port silently does nothing, so
  // they are joined before anyone gets them.
  EntangleMessageChannels(port1, port2);
  return MakeGarbageCollected<MessageChannel>(port1, port2);
}

// The members are raw pointers, so the collector learns of the ports through this call.
void MessageChannel::Trace(GcTracer* tracer) const {
  tracer->TraceMember(port1_);
  tracer->TraceMember(port2_);
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord MessageChannel::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "MessageChannel", kWrapperClassIdOther << 1};

}  // namespace engine
