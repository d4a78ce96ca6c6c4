// MessagePort: one end of a message channel. The port owns its channel endpoint (the transport,
// which may deliver on another thread); what it posts is a serialised value and, transferred with
// it, further ports, which are neutered on the sending side and made anew on the receiving side.
// A message arrives as a "message" event in a later task, once the receiving port is started
// (start(), or setting its onmessage handler); messages sent before then wait in its endpoint.
//
//   MessageChannel* channel = MessageChannel::Create(context);     // two entangled ports
//   channel->port2()->Start();
//   channel->port1()->PostMessage(state, std::move(data), {}, errors);  // port2 dispatches it
//   channel->port1()->Close();                                     // port1 sends nothing more
//
// A port is entangled while it has an endpoint; transferring it takes the endpoint away. The
// arrival of a message (OnMessageAvailable, on whatever thread posted it) only posts one delivery
// task to the port's own thread, which then dispatches every message waiting; at most one such
// task is pending per port. A started, open, entangled port keeps its script wrapper alive.
// Collected; everything but OnMessageAvailable runs on the thread of the port's context.

#ifndef ENGINE_DOM_WORKERS_MESSAGE_PORT_H_
#define ENGINE_DOM_WORKERS_MESSAGE_PORT_H_

#include <stdint.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/tracked_object_set.h"
#include "engine/bindings/serialization/cloned_value_data.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/dom/events/event_target.h"
#include "runtime_base/ipc/message_channel_endpoint.h"

namespace engine {

class ExecutionContext;
class ScriptContextState;

using runtime_base::MessageChannelEndpoint;
using runtime_base::MessageChannelEndpointVector;

// The task type of a port's message delivery.
inline constexpr int32_t kPortMessageTaskType = 11;
// Features counted: a port closed, and ports transferred.
inline constexpr uint16_t kMessagePortCloseFeature = 783;
inline constexpr uint16_t kMessagePortTransferFeature = 784;

class MessagePort final : public EventTargetWithStore,
                          public LifecycleObserver,
                          public runtime_base::MessageChannelEndpointClient,
                          public TrackedObjectMixin {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;

  // A new port of `context` (may be null), without an endpoint, not started.
  static MessagePort* Create(ExecutionContext* context);
  explicit MessagePort(ExecutionContext* context);
  ~MessagePort() override;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "MessagePort"; }
  ExecutionContext* GetExecutionContext() const override { return context(); }
  void Trace(GcTracer* tracer) const override;

  // Gives the two ports a new channel of their own (their earlier endpoints are deleted, so
  // their earlier peers lose their channel).
  static void Entangle(MessagePort* a, MessagePort* b);

  // Posts `data` with `ports` transferred through the channel. Nothing happens when the port is
  // closed or neutered. A transfer list naming this port, or one that DisentanglePorts refuses,
  // fails with code 22 in `errors` and posts nothing; so does a value whose record holds array
  // buffer contents or compiled modules (only its wire bytes can travel). `state` is the poster's
  // script context (null: the port's own context counts the transfer).
  void PostMessage(ScriptContextState* state, PlainRefPointer<ClonedValueData> data,
                   const std::vector<MessagePort*>& ports, BindingErrorState& errors);
  // Lets messages flow: nothing when closed, neutered or started already.
  void Start();
  // Stops receiving for good; the endpoint stays with the port until it is collected.
  void Close();

  // The endpoints of `ports`, taken out of them (each is neutered) in list order; empty for an
  // empty list. A null entry, a neutered port or a port listed twice fails with code 22 in
  // `errors`, and then no port is touched.
  static MessageChannelEndpointVector DisentanglePorts(ExecutionContext* context,
                                                       const std::vector<MessagePort*>& ports,
                                                       BindingErrorState& errors);
  // The checks of DisentanglePorts alone, touching nothing: callers that must refuse a list
  // before they serialise (and so detach buffers) run them first. False with the error recorded.
  static bool CheckTransferable(const std::vector<MessagePort*>& ports, BindingErrorState& errors);
  // A new port of `context` for each endpoint, in order; neither started nor told of messages
  // until started.
  static std::vector<MessagePort*> EntanglePorts(ExecutionContext* context,
                                                 MessageChannelEndpointVector endpoints);

  // A message waits at the endpoint: posts the delivery task unless one is pending. Any thread.
  void OnMessageAvailable() override;
  // The delivery task: dispatches the waiting messages in order while the port is started and
  // open (a listener that closes the port ends the loop).
  void DeliverMessages();
  // The next waiting message: its value and endpoints; false when none waits.
  [[nodiscard]] bool TakeNextMessage(PlainRefPointer<ClonedValueData>* value,
                                     MessageChannelEndpointVector* endpoints);

  void OnContextDestroyed() override;
  bool KeepsWrapperAlive() const { return started_ && !closed_ && IsEntangled(); }
  bool HasPendingActivity() const override { return KeepsWrapperAlive(); }
  WrappableObject* TrackedWrappable() override { return this; }

  bool IsEntangled() const { return channel_ != nullptr; }
  bool IsNeutered() const { return channel_ == nullptr; }
  bool started() const { return started_; }
  bool closed() const { return closed_; }
  MessageChannelEndpoint* channel() const { return channel_.get(); }

 private:
  // What a delivery task holds of the port: cleared when the port is collected, so a task that
  // runs later does nothing. Read and cleared on the port's thread only.
  struct Link {
    MessagePort* port;
  };

  void SetChannel(std::unique_ptr<MessageChannelEndpoint> channel);
  void PostDeliveryTask();

  std::unique_ptr<MessageChannelEndpoint> channel_;
  // 1 while a delivery task is posted and has not started running.
  std::atomic<uint32_t> pending_dispatch_{0};
  bool started_ = false;
  bool closed_ = false;
  bool tracked_ = false;
  std::shared_ptr<Link> link_;
  // The runner of the thread the port was made on (null without one); fixed at creation.
  base::RefPtr<base::TaskRunner> thread_runner_;
};

// The wire bytes of `data` as the 16-bit text a message channel carries: byte 2k is the low half
// of unit k, an odd last byte gets a zero high half (ClonedValueData::CreateFromWireString reads
// it back).
std::u16string MessageWireText(const ClonedValueData& data);

// The type text of the events a port dispatches ("message").
const RefString& MessagePortEventType();

// Lets ports travel inside serialised values: a port of the transfer list is written as its
// index there and read back as the receiving side's port at that index; a port the value
// references but the list does not name fails with code 22. Run at start-up.
void InstallMessagePortSerialization();

}  // namespace engine

#endif  // ENGINE_DOM_WORKERS_MESSAGE_PORT_H_
