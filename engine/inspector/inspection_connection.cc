/*
 * Carries protocol traffic between one client and the agents, router and script debugger that
 * serve it. Incoming text goes to the debugger or the router; replies from either side meet in
 * DeliverReply, while notifications wait in a shared queue until a flush. The disposed flag is
 * checked again after calls that can run client code, because such code may dispose the connection
 * midway.
 */
#include "engine/inspector/inspection_connection.h"

#include <utility>

#include "base/callback/bind.h"
#include "engine/inspector/protocol_json_reader.h"

namespace engine {

InspectionConnection::InspectionConnection(InspectionConnectionClient* client,
                                           InstrumentingAgents* agents, int32_t connection_id,
                                           ScriptInspector* inspector, int32_t context_group_id,
                                           const RefString& saved_state,
                                           base::RefPtr<base::TaskRunner> runner)
    : client_(client),
      instrumenting_agents_(agents),
      connection_id_(connection_id),
      router_(std::make_unique<ProtocolRouter>(this, /*fall_through=*/false)),
      runner_(std::move(runner)),
      self_(std::make_shared<InspectionConnection*>(this)) {
  // Resume the earlier connection's state when it is an object; anything else starts afresh.
  std::unique_ptr<ProtocolValue> saved = ParseJsonValueFromText(saved_state);
  if (saved != nullptr && saved->AsObject() != nullptr) {
    // A non-null AsObject makes the downcast valid; release then passes ownership to state_, so
    // the value is not freed twice.
    state_.reset(static_cast<ProtocolObject*>(saved.release()));
  } else {
    state_ = std::make_unique<ProtocolObject>();
  }
  RefString engine_state;
  if (!state_->GetString(kScriptDebuggerStateKey, &engine_state)) engine_state = RefString();
  if (inspector != nullptr) debugger_ = inspector->Connect(context_group_id, this, engine_state);
}

// Clearing the shared cell turns a flush task that is still pending into a no-op. Queued
// notifications are dropped unsent, and agents are not told: only Dispose does that.
InspectionConnection::~InspectionConnection() {
  *self_ = nullptr;
  queue_.clear();
}

void InspectionConnection::AddAgent(ProtocolAgent* agent) {
  if (disposed_) return;
  agents_.push_back(agent);
  // The agent gets plain pointers to the router and state. The order of adding matters later:
  // agents restore and flush in it, and are disposed in reverse.
  agent->Attach(instrumenting_agents_, router_.get(), state_.get());
}

void InspectionConnection::RestoreAgents() {
  for (ProtocolAgent* agent : agents_) agent->Restore();
}

void InspectionConnection::SetHostId(int32_t host_id) {
  for (ProtocolAgent* agent : agents_) agent->SetHostId(host_id);
}

DispatchOutcome InspectionConnection::DispatchProtocolMessage(const RefString& text) {
  // Sockets deliver asynchronously: a message may arrive after the connection was disposed, when
  // there is no router left to take it.
  if (disposed_) return DispatchOutcome::kFallThrough;
  RefString method;
  // A text whose method cannot be read goes to the router too, even when there is a debugger.
  if (debugger_ != nullptr && ReadMessageMethod(text, &method) &&
      debugger_->HandlesMethod(method)) {
    debugger_->DispatchMessage(text);
    return DispatchOutcome::kFallThrough;
  }
  return router_->Dispatch(ParseJsonValueFromText(text));
}

void InspectionConnection::Dispose() {
  if (disposed_) return;
  // Set first, so whatever agents or the debugger send while being torn down is dropped. state_ is
  // kept, so the agents' pointer to it and connection_state() stay valid.
  disposed_ = true;
  router_.reset();
  for (auto it = agents_.rbegin(); it != agents_.rend(); ++it) (*it)->Dispose();
  agents_.clear();
  debugger_.reset();
  queue_.clear();
}

void InspectionConnection::SendReply(int32_t call_id,
                                     std::unique_ptr<ProtocolSerializable> message) {
  if (disposed_) return;
  // The reply becomes text before DeliverReply flushes, so notifications sent in that flush cannot
  // alter it.
  DeliverReply(call_id, message->ToJsonText());
}

void InspectionConnection::SendScriptReply(int32_t call_id, RefString text) {
  if (disposed_) return;
  DeliverReply(call_id, text);
}

void InspectionConnection::SendNotification(std::unique_ptr<ProtocolSerializable> message) {
  if (disposed_) return;
  // The message stays an object until the flush turns it into text; script notifications arrive as
  // text and leave the message null.
  Enqueue(QueuedNotification{std::move(message), RefString()});
}

void InspectionConnection::SendScriptNotification(RefString text) {
  if (disposed_) return;
  Enqueue(QueuedNotification{nullptr, std::move(text)});
}

void InspectionConnection::Enqueue(QueuedNotification entry) {
  queue_.push_back(std::move(entry));
  // The flag covers a queue emptied early: A posts a task, a reply flushes A, then B makes the
  // size 1 again, and the pending task takes B without a second post.
  if (queue_.size() != 1 || flush_posted_ || runner_ == nullptr) return;
  // One flush task per time the queue turns non-empty.
  flush_posted_ = true;
  runner_->PostTask(KILN_FROM_HERE, base::BindOnce(
                                        [](std::weak_ptr<InspectionConnection*> weak) {
                                          std::shared_ptr<InspectionConnection*> self = weak.lock();
                                          // The flag is cleared before flushing, so a notification
                                          // queued during the flush can post a new task.
                                          if (self == nullptr || *self == nullptr) return;
                                          (*self)->flush_posted_ = false;
                                          (*self)->FlushNotifications();
                                        },
                                        std::weak_ptr<InspectionConnection*>(self_)));
}

void InspectionConnection::FlushNotifications() {
  if (disposed_) return;
  // Agents go first, so what they were holding back joins this batch.
  for (ProtocolAgent* agent : agents_) agent->FlushPendingNotifications();
  // Sending may queue more (a client that answers at once): they wait for the next flush.
  std::vector<QueuedNotification> entries = std::move(queue_);
  queue_.clear();
  for (QueuedNotification& entry : entries) {
    // The client may dispose the connection from inside SendMessage; the rest of the batch is then
    // dropped.
    if (disposed_) return;
    if (entry.message != nullptr) {
      entry.text = entry.message->ToJsonText();
      entry.message.reset();
    }
    client_->SendMessage(connection_id_, 0, entry.text, RefString());
  }
}

void InspectionConnection::DeliverReply(int32_t call_id, const RefString& text) {
  FlushNotifications();
  if (disposed_) return;
  if (debugger_ != nullptr) {
    // The debugger's state is stored before the comparison below, so a change in it alone also
    // makes the reply carry state.
    state_->SetString(kScriptDebuggerStateKey, debugger_->StateText());
  }
  RefString state_text = state_->ToJsonText();
  RefString state_argument;
  if (!(state_text == last_state_text_)) {
    // Recorded before sending, so a reply made from inside SendMessage compares with this text.
    // State texts A, A, B in successive replies go out as A, null, B.
    last_state_text_ = state_text;
    state_argument = state_text;
  }
  client_->SendMessage(connection_id_, call_id, text, state_argument);
}

}  // namespace engine
