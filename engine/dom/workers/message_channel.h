// MessageChannel: a pair of message ports entangled with each other (the two ends of one new
// channel endpoint pair), made for one execution context; scripts make one with
// `new MessageChannel()` and read its ends as port1 and port2.
//
//   MessageChannel* channel = MessageChannel::Create(context);
//   channel->port1()->PostMessage(state, std::move(data), {}, errors);   // arrives at port2
//
// The ports are set at creation and never change. The script object of a channel keeps both
// ports' wrappers under private keys, so that a port's wrapper (and its listeners) lives as long
// as the channel's. Collected; main thread only.

#ifndef ENGINE_DOM_WORKERS_MESSAGE_CHANNEL_H_
#define ENGINE_DOM_WORKERS_MESSAGE_CHANNEL_H_

#include "engine/bindings/core/wrappable_object.h"

namespace engine {

class ExecutionContext;
class MessagePort;

// Joins two ports as the ends of one new channel: each end's earlier channel is deleted (its
// peer then loses it), and what one posts the other receives.
void EntangleMessageChannels(MessagePort* first, MessagePort* second);

class MessageChannel final : public WrappableObject {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;

  // Two new ports of `context` (may be null), entangled with each other.
  static MessageChannel* Create(ExecutionContext* context);
  MessageChannel(MessagePort* port1, MessagePort* port2) : port1_(port1), port2_(port2) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  MessagePort* port1() const { return port1_; }
  MessagePort* port2() const { return port2_; }

 private:
  MessagePort* port1_;
  MessagePort* port2_;
};

}  // namespace engine

#endif  // ENGINE_DOM_WORKERS_MESSAGE_CHANNEL_H_
