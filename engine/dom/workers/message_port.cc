#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/workers/message_port.h"

#include <string>
#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_sequence_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/startup/script_engine_startup.h"
#include "engine/bindings/serialization/transfer_list.h"
#include "engine/dom/events/message_event.h"
#include "engine/dom/events/message_port_hooks.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_declared_member.h"
#include "engine/heap/pointer_hash_set.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {
namespace {

void ReportTransferError(BindingErrorState& errors, size_t index, const char* fault) {
  std::string text = TransferItemMessage(static_cast<uint32_t>(index), fault);
  errors.ThrowDomException(kDataCloneErrorCode, text.c_str());
}

}  // namespace

std::u16string MessageWireText(const ClonedValueData& data) {
  size_t size = data.data_size();
  std::u16string text((size + 1) / 2, u'\0');
  for (size_t i = 0; i < size; ++i) {
    char16_t byte = data.data()[i];
    text[i / 2] = static_cast<char16_t>(text[i / 2] | (i % 2 == 0 ? byte : byte << 8));
  }
  return text;
}

const RefString& MessagePortEventType() {
  // Each thread its own: a text and its record belong to the thread that made them (a worker's
  // thread dispatches these events too).
  static thread_local const RefString type = [] {
    RefString text;
    MakeRefString(&text, "message");
    return text;
  }();
  return type;
}

MessagePort* MessagePort::Create(ExecutionContext* context) {
  return MakeGarbageCollected<MessagePort>(context);
}

MessagePort::MessagePort(ExecutionContext* context) : link_(std::make_shared<Link>(Link{this})) {
  if (base::HasCurrentTaskRunner()) thread_runner_ = base::GetCurrentTaskRunner();
  SetContext(context);
}

MessagePort::~MessagePort() {
  // Deleting the endpoint removes this port as its client first: no thread tells it anything
  // from here on, and the delivery tasks still queued find no port.
  channel_.reset();
  link_->port = nullptr;
}

void MessagePort::Trace(GcTracer* tracer) const { EventTargetWithStore::Trace(tracer); }

void MessagePort::SetChannel(std::unique_ptr<MessageChannelEndpoint> channel) {
  if (channel_ != nullptr) channel_->SetClient(nullptr);
  channel_ = std::move(channel);
}

void MessagePort::Entangle(MessagePort* a, MessagePort* b) {
  auto [first, second] = MessageChannelEndpoint::CreatePair();
  a->SetChannel(std::move(first));
  b->SetChannel(std::move(second));
  // A started port goes on receiving through its new channel.
  for (MessagePort* port : {a, b}) {
    if (port->started_ && !port->closed_) port->channel_->SetClient(port);
  }
}

void MessagePort::PostMessage(ScriptContextState* state, PlainRefPointer<ClonedValueData> data,
                              const std::vector<MessagePort*>& ports, BindingErrorState& errors) {
  if (closed_ || !IsEntangled() || !data) return;
  for (size_t i = 0; i < ports.size(); ++i) {
    if (ports[i] == this) {
      ReportTransferError(errors, i, kTransferPortIsSource);
      return;
    }
  }
  // Only the wire bytes travel: buffers and compiled modules the record holds beside them would be
  // lost on the way, and the receiver would read null.
  if (data->array_buffer_contents() != nullptr || !data->wasm_modules().empty()) {
    errors.ThrowDomException(kDataCloneErrorCode,
                             "Shared memory and compiled modules cannot be sent through a message "
                             "port.");
    return;
  }
  ExecutionContext* context = nullptr;
  if (state != nullptr) context = ResolveScriptContextOwner(state->GetContext());
  if (context == nullptr) context = this->context();
  MessageChannelEndpointVector endpoints = DisentanglePorts(context, ports, errors);
  if (errors.HadError()) return;
  channel_->PostMessage(MessageWireText(*data), std::move(endpoints));
}

MessageChannelEndpointVector MessagePort::DisentanglePorts(ExecutionContext* context,
                                                           const std::vector<MessagePort*>& ports,
                                                           BindingErrorState& errors) {
  if (ports.empty()) return {};
  // Every entry is checked before any port is touched, so a refused list neuters nothing.
  if (!CheckTransferable(ports, errors)) return {};
  if (context != nullptr) context->CountFeature(kMessagePortTransferFeature);
  MessageChannelEndpointVector endpoints;
  endpoints.reserve(ports.size());
  for (MessagePort* port : ports) {
    port->channel_->SetClient(nullptr);
    endpoints.push_back(std::move(port->channel_));
  }
  return endpoints;
}

bool MessagePort::CheckTransferable(const std::vector<MessagePort*>& ports,
                                    BindingErrorState& errors) {
  PointerHashSet seen;
  for (size_t i = 0; i < ports.size(); ++i) {
    MessagePort* port = ports[i];
    const char* fault = nullptr;
    if (port == nullptr) {
      fault = kTransferItemNull;
    } else if (port->IsNeutered()) {
      fault = kTransferPortSent;
    } else if (!PointerHashSetInsert(seen, static_cast<void*>(port)).second) {
      fault = kTransferPortTwice;
    }
    if (fault == nullptr) continue;
    ReportTransferError(errors, i, fault);
    return false;
  }
  return true;
}

std::vector<MessagePort*> MessagePort::EntanglePorts(ExecutionContext* context,
                                                     MessageChannelEndpointVector endpoints) {
  std::vector<MessagePort*> ports;
  ports.reserve(endpoints.size());
  for (std::unique_ptr<MessageChannelEndpoint>& endpoint : endpoints) {
    MessagePort* port = Create(context);
    port->SetChannel(std::move(endpoint));
    ports.push_back(port);
  }
  return ports;
}

void MessagePort::Start() {
  if (closed_ || !IsEntangled() || started_) return;
  channel_->SetClient(this);
  started_ = true;
  if (!tracked_) {
    // While it is started the port may still dispatch to script: its wrapper stays alive.
    // The instance running the script that starts the port, else the context's.
    v8::Isolate* isolate = runtime_base::CurrentScriptIsolateIfAny();
    if (isolate == nullptr) isolate = EngineInstanceOf(context());
    if (isolate != nullptr) {
      if (EngineInstanceData* data = EngineInstanceData::From(isolate)) {
        data->tracked_objects()->Add(this);
        tracked_ = true;
      }
    }
  }
  // Messages that waited before the port started.
  OnMessageAvailable();
}

void MessagePort::Close() {
  if (ExecutionContext* context = this->context()) {
    context->CountFeature(kMessagePortCloseFeature);
  }
  if (!closed_ && IsEntangled()) channel_->SetClient(nullptr);
  closed_ = true;
}

void MessagePort::OnContextDestroyed() {
  if (!closed_ && IsEntangled()) channel_->SetClient(nullptr);
  closed_ = true;
}

void MessagePort::OnMessageAvailable() {
  if (pending_dispatch_.exchange(1, std::memory_order_acq_rel) == 1) return;
  if (thread_runner_ == nullptr) {
    // Note: a port made on a thread without a task loop can never deliver; the word goes back so
    // that nothing is left claiming a task.
    pending_dispatch_.store(0, std::memory_order_release);
    return;
  }
  if (thread_runner_->IsCurrentSequence()) {
    PostDeliveryTask();
    return;
  }
  // From another thread: the port's context may only be used on its own thread, so the task is
  // posted from there.
  (void)thread_runner_->PostTask(KILN_FROM_HERE, base::BindOnce(
                                                     [](std::shared_ptr<Link> link) {
                                                       if (link->port != nullptr)
                                                         link->port->PostDeliveryTask();
                                                     },
                                                     link_));
}

void MessagePort::PostDeliveryTask() {
  std::shared_ptr<Link> link = link_;
  auto deliver = [link](ExecutionContext*) {
    if (link->port != nullptr) link->port->DeliverMessages();
  };
  if (ExecutionContext* context = this->context()) {
    context->PostTask(kPortMessageTaskType, KILN_FROM_HERE, std::move(deliver), RefString());
    return;
  }
  (void)thread_runner_->PostTask(
      KILN_FROM_HERE,
      base::BindOnce([](std::function<void(ExecutionContext*)> run) { run(nullptr); },
                     std::function<void(ExecutionContext*)>(std::move(deliver))));
}

bool MessagePort::TakeNextMessage(PlainRefPointer<ClonedValueData>* value,
                                  MessageChannelEndpointVector* endpoints) {
  if (channel_ == nullptr) return false;
  std::u16string text;
  MessageChannelEndpointVector received;
  if (!channel_->TryGetMessage(&text, &received)) return false;
  for (std::unique_ptr<MessageChannelEndpoint>& endpoint : received) {
    endpoints->push_back(std::move(endpoint));
  }
  *value = ClonedValueData::CreateFromWireString(
      MakeRefString16(text.data(), static_cast<uint32_t>(text.size())));
  return true;
}

void MessagePort::DeliverMessages() {
  // From here on an arriving message posts a task of its own, so none is lost.
  pending_dispatch_.store(0, std::memory_order_release);
  if (!started_ || closed_) return;
  for (;;) {
    ExecutionContext* context = this->context();
    if (context != nullptr && context->IsClosingWorkerScope()) return;
    PlainRefPointer<ClonedValueData> value;
    MessageChannelEndpointVector endpoints;
    if (!TakeNextMessage(&value, &endpoints)) return;
    std::vector<MessagePort*> ports = EntanglePorts(context, std::move(endpoints));
    MessageEvent* event = MessageEvent::Create(value, std::string(), std::move(ports));
    if (v8::Isolate* isolate = EngineInstanceOf(context)) value->RegisterExternalMemory(isolate);
    (void)DispatchTrustedEvent(event);
    // Each message is a task of its own: the promise reactions its listeners queued run now.
    if (v8::Isolate* isolate = EngineInstanceOf(context)) PerformMicrotaskCheckpoint(isolate);
    if (closed_) return;
  }
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord MessagePort::kWrapperTypeRecord = {kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "MessagePort", (kWrapperClassIdOther << 1) | kWrapperMayHavePendingActivity};

// A message event reaches its ports' class through these (engine/dom/events/message_port_hooks.h).
[[maybe_unused]] const bool kMessagePortHooksFilledIn = [] {
  SetMessagePortHooks(
      {.port_object = [](MessagePort* port) -> WrappableObject* { return port; },
       .read_port_sequence = [](v8::Isolate* isolate, v8::Local<v8::Value> value,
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
       },
       .entangle_channels = [](ExecutionContext* context,
                               runtime_base::MessageChannelEndpointVector channels) {
         return MessagePort::EntanglePorts(context, std::move(channels));
       }});
  return true;
}();

}  // namespace engine
