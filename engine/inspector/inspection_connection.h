// InspectionConnection: the engine's end of one inspection client. It owns the connection's
// router and persisted state, attaches agents, routes incoming message texts (to the script
// engine's debugger when it claims the method, else to the router), and is the channel every
// reply and notification leaves through.
//
//   engine::InspectionConnection connection(&client, &agents, /*connection_id=*/1,
//                                           host, group_id,
//                                           saved_state, base::GetCurrentTaskRunner());
//   connection.AddAgent(&node_tree_agent);
//   connection.DispatchProtocolMessage(text);
//   connection.Dispose();
//
// Replies leave at once, after every notification queued before them. Notifications are queued
// and leave on a flush: before the next reply, on an agent's request, and from a task posted to
// `runner` when the queue turns non-empty, so a client that sends nothing still receives them.
// Each reply carries the whole connection state text when it differs from the last one sent, else
// none. After Dispose nothing is sent, queued or dispatched. The caller owns the client, the
// instrumenting agents and the agents, which must outlive the connection or its Dispose. Main
// thread only.

#ifndef ENGINE_INSPECTOR_INSPECTION_CONNECTION_H_
#define ENGINE_INSPECTOR_INSPECTION_CONNECTION_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "engine/heap/ref_string.h"
#include "engine/inspector/protocol_agent.h"
#include "engine/inspector/protocol_messages.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/script_debugger.h"

namespace engine {

// Receives everything a connection sends. Call id 0 marks a notification; `state` is null unless
// the connection state changed since the last reply that carried it.
class InspectionConnectionClient {
 public:
  virtual ~InspectionConnectionClient() = default;
  virtual void SendMessage(int32_t connection_id, int32_t call_id, const RefString& message,
                           const RefString& state) = 0;
};

// The key of the script debugger's own state inside the connection state.
inline constexpr char kScriptDebuggerStateKey[] = "scriptDebugger";

class InspectionConnection final : public ProtocolMessageChannel, public ScriptDebuggerChannel {
 public:
  // `saved_state` (may be null) is the state text of an earlier connection; one that is not a
  // JSON object is ignored. `inspector` (may be null: no script domains) opens the connection's
  // script debugger. `runner` (may be null: no automatic flush) runs the flush task.
  InspectionConnection(InspectionConnectionClient* client, InstrumentingAgents* agents,
                       int32_t connection_id, ScriptInspector* inspector, int32_t context_group_id,
                       const RefString& saved_state, base::RefPtr<base::TaskRunner> runner);
  InspectionConnection(const InspectionConnection&) = delete;
  InspectionConnection& operator=(const InspectionConnection&) = delete;
  ~InspectionConnection() override;

  void AddAgent(ProtocolAgent* agent);
  void RestoreAgents();
  void SetHostId(int32_t host_id);
  // Routes one message text. The outcome is the router's, or kFallThrough when the script
  // debugger took the message or the connection is disposed (the message is then dropped).
  DispatchOutcome DispatchProtocolMessage(const RefString& text);
  void Dispose();

  bool disposed() const { return disposed_; }
  ProtocolRouter* router() const { return router_.get(); }
  // The script engine's debugger of this connection (null once disposed).
  ScriptDebugger* script_debugger() const { return debugger_.get(); }
  const ProtocolObject& connection_state() const { return *state_; }
  size_t queued_notification_count() const { return queue_.size(); }

  // ProtocolMessageChannel:
  void SendReply(int32_t call_id, std::unique_ptr<ProtocolSerializable> message) override;
  void SendNotification(std::unique_ptr<ProtocolSerializable> message) override;
  void FlushNotifications() override;

  // ScriptDebuggerChannel:
  void SendScriptReply(int32_t call_id, RefString text) override;
  void SendScriptNotification(RefString text) override;

 private:
  struct QueuedNotification {
    std::unique_ptr<ProtocolSerializable> message;
    RefString text;
  };

  void DeliverReply(int32_t call_id, const RefString& text);
  void Enqueue(QueuedNotification entry);

  InspectionConnectionClient* client_;
  InstrumentingAgents* instrumenting_agents_;
  int32_t connection_id_;
  bool disposed_ = false;
  std::unique_ptr<ProtocolRouter> router_;
  std::unique_ptr<ProtocolObject> state_;
  std::unique_ptr<ScriptDebugger> debugger_;
  std::vector<ProtocolAgent*> agents_;
  std::vector<QueuedNotification> queue_;
  RefString last_state_text_;
  base::RefPtr<base::TaskRunner> runner_;
  bool flush_posted_ = false;
  // Names the connection for its posted flush task; cleared when the connection goes.
  std::shared_ptr<InspectionConnection*> self_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_INSPECTION_CONNECTION_H_
