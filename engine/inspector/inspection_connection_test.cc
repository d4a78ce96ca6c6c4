/*
 * Drives an InspectionConnection with protocol text and checks what reaches its client, in what
 * order and with which state. The fixture supplies a client that records each send, an inspector
 * whose debugger declines every method, and a task runner that runs tasks only when a test asks. A
 * TestAgent answers for the node-tree domain and appends its lifecycle calls to the fixture's log,
 * so tests can compare the order across agents. Replies show up in the client at once, while lone
 * notifications need the runner to be run first.
 */
#include "engine/inspector/inspection_connection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/node_tree_bindings.h"

namespace engine {
namespace {

// A script debugger that claims no method and keeps the state "{}", so that every message here
// reaches the connection's own router.
class DebuggerClaimingNothing final : public ScriptDebugger {
 public:
  bool HandlesMethod(const RefString&) const override { return false; }
  void DispatchMessage(const RefString&) override {}
  RefString StateText() const override { return MakeProtocolText("{}"); }
  bool UnwrapObject(const RefString&, RefString*, v8::Local<v8::Value>*,
                    v8::Local<v8::Context>*) override {
    return false;
  }
  RefString WrapObject(v8::Local<v8::Context>, v8::Local<v8::Value>, const RefString&) override {
    return RefString();
  }
  void SetInspectedObject(std::unique_ptr<InspectableObject>) override {}
};

class InspectorClaimingNothing final : public ScriptInspector {
 public:
  std::unique_ptr<ScriptDebugger> Connect(int32_t, ScriptDebuggerChannel*,
                                          const RefString&) override {
    return std::make_unique<DebuggerClaimingNothing>();
  }
};

struct Sent {
  // Stays 0 for a message that answers no call, which is how the tests tell notifications from
  // replies.
  int32_t call_id;
  std::string message;
  std::string state;  // "<none>" for a null state
};

class RecordingConnectionClient : public InspectionConnectionClient {
 public:
  void SendMessage(int32_t connection_id, int32_t call_id, const RefString& message,
                   const RefString& state) override {
    // The number matches the one the fixture's Connect passes, so a message sent under another
    // connection's id fails here.
    EXPECT_EQ(connection_id, 3);
    sent.push_back(
        {call_id, RefStringToUtf8(message), state.IsNull() ? "<none>" : RefStringToUtf8(state)});
  }
  std::vector<Sent> sent;
};

// A node-tree agent whose enable sends two notifications before its reply.
class TestAgent : public ProtocolAgent, public NodeTreeBackend {
 public:
  // The log is borrowed and has to outlive the agent; the name tells two agents of the same domain
  // apart in it.
  TestAgent(std::vector<std::string>* log, const char* name)
      : ProtocolAgent(AgentKind::kNodeTree, "nodeTree"), log_(log), name_(name) {}

  ResponseStatus Enable() override {
    // Puts "enabled":true into the agent's own part of the connection state, which the enable
    // reply then carries to the client.
    MarkEnabled("enabled");
    NodeTreeNotifier notifier(channel());
    // Both notifications are queued while the call is still being answered, which sets up the
    // ordering that the first test checks.
    notifier.DocumentUpdated();
    notifier.NodeIndicated(4);
    return ResponseStatus::Success();
  }
  ResponseStatus Disable() override {
    MarkDisabled("enabled");
    return ResponseStatus::Success();
  }
  ResponseStatus ClearHighlight() override {
    NodeTreeNotifier(channel()).NodeIndicated(1);
    return ResponseStatus::Success();
  }
  void Restore() override { log_->push_back(std::string("restore ") + name_); }
  void SetHostId(int32_t id) override { log_->push_back(name_ + std::to_string(id)); }

 protected:
  void WireDomain(ProtocolRouter* router) override { WireNodeTreeDispatcher(router, this); }
  ResponseStatus DisableDomain() override {
    // Logged before disabling, so the log shows the order in which the connection disposes of its
    // agents.
    log_->push_back(std::string("dispose ") + name_);
    return Disable();
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

class InspectionConnectionTest : public ::testing::Test {
 protected:
  std::unique_ptr<InspectionConnection> Connect(const char* saved_state = nullptr) {
    RefString saved;
    // Without saved text the string stays null, so the connection gets no earlier state, as
    // opposed to a text it has to parse.
    if (saved_state != nullptr) saved = MakeProtocolText(saved_state);
    return std::make_unique<InspectionConnection>(&client_, &agents_, 3, &inspector_, 0, saved,
                                                  runner_);
  }
  DispatchOutcome Send(InspectionConnection* connection, const char* text) {
    return connection->DispatchProtocolMessage(MakeProtocolText(text));
  }

  RecordingConnectionClient client_;
  InspectorClaimingNothing inspector_;
  InstrumentingAgents agents_;
  // Posted flushes wait here until RunUntilIdle, so a test can look at the client before and after
  // a flush.
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  std::vector<std::string> log_;
};

TEST_F(InspectionConnectionTest, NotificationsBeforeAReplyGoFirstAndStateTravelsWhenChanged) {
  auto connection = Connect();
  TestAgent agent(&log_, "a");
  connection->AddAgent(&agent);
  // Enabling yields three messages: documentUpdated, nodeIndicated with node 4, then the reply.
  // The undoEdit call adds one error reply, which makes the four counted below.
  EXPECT_EQ(Send(connection.get(), R"({"id":1,"method":"NodeTree.enable"})"),
            DispatchOutcome::kSuccess);
  EXPECT_EQ(Send(connection.get(), R"({"id":2,"method":"NodeTree.undoEdit"})"),
            DispatchOutcome::kError);
  ASSERT_EQ(client_.sent.size(), 4u);
  EXPECT_EQ(client_.sent[0].call_id, 0);
  EXPECT_EQ(client_.sent[0].message, R"({"method":"NodeTree.documentUpdated","params":{}})");
  EXPECT_EQ(client_.sent[0].state, "<none>");
  EXPECT_EQ(client_.sent[1].message,
            R"({"method":"NodeTree.nodeIndicated","params":{"nodeId":4}})");
  EXPECT_EQ(client_.sent[2].call_id, 1);
  EXPECT_EQ(client_.sent[2].message, R"({"id":1,"result":{}})");
  // The debugger's state is nested as a string holding "{}", not as an object, next to the object
  // of the node-tree agent.
  EXPECT_EQ(client_.sent[2].state, R"({"nodeTree":{"enabled":true},"scriptDebugger":"{}"})");
  // Nothing changed: the second reply carries no state.
  EXPECT_EQ(client_.sent[3].message, std::string(R"({"error":{"code":-32000,"message":")") +
                                         kNotAvailableMessage + R"("},"id":2})");
  EXPECT_EQ(client_.sent[3].state, "<none>");
  EXPECT_TRUE(agents_.HasAgents(AgentKind::kNodeTree));
  // The notifications went before the reply: the posted flush finds nothing to send.
  runner_->RunUntilIdle();
  EXPECT_EQ(client_.sent.size(), 4u);
}

// A client that sends nothing still receives notifications: one flush task is posted when the
// queue turns non-empty.
TEST_F(InspectionConnectionTest, QueuedNotificationsLeaveFromAPostedFlush) {
  auto connection = Connect();
  TestAgent agent(&log_, "a");
  connection->AddAgent(&agent);
  NodeTreeNotifier notifier(connection.get());
  notifier.NodeIndicated(1);
  notifier.NodeIndicated(2);
  // The second notification joins the queue that the first one made non-empty, so it posts no
  // further task.
  EXPECT_EQ(runner_->PendingCount(), 1u);
  EXPECT_TRUE(client_.sent.empty());
  runner_->RunUntilIdle();
  ASSERT_EQ(client_.sent.size(), 2u);
  EXPECT_EQ(client_.sent[1].message,
            R"({"method":"NodeTree.nodeIndicated","params":{"nodeId":2}})");
  // The flush emptied the queue, so this notification has to post a task of its own; without that
  // the count below would stay at 2.
  notifier.NodeIndicated(3);
  runner_->RunUntilIdle();
  EXPECT_EQ(client_.sent.size(), 3u);
}

// Disposal has to silence each way out: the queued notification, a new call, and a reply coming
// from the script debugger.
TEST_F(InspectionConnectionTest, AfterDisposeNothingIsSentOrDispatched) {
  auto connection = Connect();
  TestAgent first(&log_, "a");
  TestAgent second(&log_, "b");
  connection->AddAgent(&first);
  connection->AddAgent(&second);
  connection->RestoreAgents();
  connection->SetHostId(7);
  Send(connection.get(), R"({"id":1,"method":"NodeTree.enable"})");
  // Taken after the enable reply, so that whatever is sent later shows up as a difference from
  // this count.
  size_t before = client_.sent.size();
  NodeTreeNotifier(connection.get()).NodeIndicated(9);  // queued, flush task posted
  connection->Dispose();
  // Falling through means that the call was not handled and that no error reply is sent for it
  // either.
  EXPECT_EQ(Send(connection.get(), R"({"id":2,"method":"NodeTree.enable"})"),
            DispatchOutcome::kFallThrough);
  connection->SendScriptReply(5, MakeProtocolText("{}"));
  runner_->RunUntilIdle();
  EXPECT_EQ(client_.sent.size(), before);
  // Restoring and setting the host id follow the order in which agents were added; disposal goes
  // in reverse, so the agent added last goes first.
  EXPECT_EQ(log_, (std::vector<std::string>{"restore a", "restore b", "a7", "b7", "dispose b",
                                            "dispose a"}));
  // The state outlives the agents, recording them disabled.
  EXPECT_EQ(RefStringToUtf8(connection->connection_state().ToJsonText()),
            R"({"nodeTree":{"enabled":false},"scriptDebugger":"{}"})");
  EXPECT_FALSE(agents_.HasAgents(AgentKind::kNodeTree));
}

// The task posted by the notification is still in the runner when the connection is destroyed.
// Running it must neither touch the dead connection nor deliver the queued message.
TEST_F(InspectionConnectionTest, PendingFlushOutlivedByItsConnection) {
  auto connection = Connect();
  NodeTreeNotifier(connection.get()).NodeIndicated(1);
  connection.reset();
  runner_->RunUntilIdle();
  EXPECT_TRUE(client_.sent.empty());
}

TEST_F(InspectionConnectionTest, SavedState) {
  {
    // An array is not a state: the connection starts empty.
    auto connection = Connect("[1]");
    // The text is valid JSON but not an object. The "scriptDebugger" key is absent too, since no
    // message has been dispatched yet.
    EXPECT_EQ(RefStringToUtf8(connection->connection_state().ToJsonText()), "{}");
  }
  auto connection = Connect(R"({"nodeTree":{"enabled":true,"x":1},"other":2})");
  TestAgent agent(&log_, "a");
  // Adding the agent looks up its "nodeTree" entry; replacing that with a fresh object would lose
  // "x" and the enabled mark that a restore depends on.
  connection->AddAgent(&agent);
  // The agent's object is reused as it was, keeping its place and values.
  EXPECT_EQ(agent.state(), connection->connection_state().GetObject("nodeTree"));
  EXPECT_EQ(RefStringToUtf8(connection->connection_state().ToJsonText()),
            R"({"nodeTree":{"enabled":true,"x":1},"other":2})");
}

TEST_F(InspectionConnectionTest, UnservedDomainsAndMalformedText) {
  auto connection = Connect();
  // No agent was added, so no domain is wired. The call still has an id, so it gets an error reply
  // straight away.
  Send(connection.get(), R"({"id":4,"method":"Cascade.enable"})");
  Send(connection.get(), "not json");
  // Just the reply to call 4 has left; the parse error is still waiting in the queue.
  ASSERT_EQ(client_.sent.size(), 1u);
  EXPECT_EQ(client_.sent[0].message, std::string(R"({"error":{"code":-32601,"message":")") +
                                         kMethodNotFoundPrefix + "Cascade.enable" +
                                         kMethodNotFoundSuffix + R"("},"id":4})");
  EXPECT_EQ(client_.sent[0].call_id, 4);
  // The parse error has no call: it is queued as a notification and leaves on the next flush.
  runner_->RunUntilIdle();
  ASSERT_EQ(client_.sent.size(), 2u);
  EXPECT_EQ(client_.sent[1].call_id, 0);
  EXPECT_EQ(client_.sent[1].message,
            std::string(R"({"error":{"code":-32700,"message":")") + kParseErrorMessage + R"("}})");
}

// The set stores untyped pointers, so the addresses of two ints can stand for agents. Adding the
// same one twice counts once, which gives 2 after three adds.
TEST(InstrumentingAgentsTest, HasAgentsFollowsTheSet) {
  InstrumentingAgents agents;
  int a = 0;
  int b = 0;
  agents.AddAgent(AgentKind::kCascade, &a);
  agents.AddAgent(AgentKind::kCascade, &a);
  agents.AddAgent(AgentKind::kCascade, &b);
  EXPECT_EQ(agents.AgentsOf(AgentKind::kCascade).size(), 2u);
  agents.RemoveAgent(AgentKind::kCascade, &a);
  EXPECT_TRUE(agents.HasAgents(AgentKind::kCascade));
  agents.RemoveAgent(AgentKind::kCascade, &b);
  // Removing an agent that is already gone has no effect, and the kind then counts as having no
  // agents.
  agents.RemoveAgent(AgentKind::kCascade, &b);
  EXPECT_FALSE(agents.HasAgents(AgentKind::kCascade));
  EXPECT_FALSE(agents.HasAgents(AgentKind::kNodeTree));
}

}  // namespace
}  // namespace engine
