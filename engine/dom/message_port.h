// MessagePort: one end of a message channel. A message posted on a port arrives, as a "message"
// event, at the port it is entangled with, in a later task, once that port has been started
// (start(), or setting its onmessage handler); messages posted before then wait in its queue.
//
//   MessagePort* a = MessagePort::Create(context);
//   MessagePort* b = MessagePort::Create(context);
//   MessagePort::Entangle(a, b);
//   a->PostMessage(std::move(data));   // b dispatches a MessageEvent once started
//   a->Close();                        // both ends are disentangled; later posts are dropped
//
// The entanglement is the pipe between the two ends: both live in this process, on one thread,
// so a message is handed to the other end's queue directly. A port is entangled with at most one
// other port; entangling it anew drops its earlier partner. Collected; main thread only.

#ifndef ENGINE_DOM_MESSAGE_PORT_H_
#define ENGINE_DOM_MESSAGE_PORT_H_

#include <deque>

#include "engine/bindings/cloned_value_data.h"
#include "engine/bindings/plain_counted.h"
#include "engine/dom/events/event_target.h"

namespace engine {

class ExecutionContext;

class MessagePort final : public EventTargetWithStore {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // A new port of `context` (may be null), not entangled, not started.
  static MessagePort* Create(ExecutionContext* context);
  explicit MessagePort(ExecutionContext* context) : context_(context) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "MessagePort"; }
  ExecutionContext* GetExecutionContext() const override { return context_; }
  void Trace(GcTracer* tracer) const override;

  // Makes `a` and `b` each other's only partner (earlier partners of either are disentangled).
  static void Entangle(MessagePort* a, MessagePort* b);
  MessagePort* entangled_port() const { return entangled_; }

  // Hands `data` to the entangled port's queue; dropped when there is none (closed, or never
  // entangled).
  void PostMessage(PlainCountedPtr<ClonedValueData> data);
  // Starts delivering queued and later messages (each in a task of its own turn).
  void Start();
  // Disentangles both ends and drops this port's queue.
  void Close();
  bool started() const { return started_; }
  size_t queued_message_count() const { return queue_.size(); }

  // Dispatches the queued messages (the delivery task's work; nothing unless started).
  void DeliverQueuedMessages();

 private:
  void ScheduleDelivery();

  ExecutionContext* context_;
  MessagePort* entangled_ = nullptr;
  std::deque<PlainCountedPtr<ClonedValueData>> queue_;
  bool started_ = false;
  bool delivery_scheduled_ = false;
  bool closed_ = false;
};

// The type text of the events a port dispatches ("message").
const RefString& MessagePortEventType();

}  // namespace engine

#endif  // ENGINE_DOM_MESSAGE_PORT_H_
