/*
 * Tests the target host against a recording relay and recording clients, all on one thread. The
 * relay answers inside the call, while the host posts each answer as a task, so nothing is heard
 * until RunUntilIdle has run the loop. Each test installs its own relay in the process-wide slot
 * and clears it at the end.
 */
#include "runtime_base/page/inspection_target_host.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/tasks/task_loop.h"
#include "runtime_base/page/debug_agents.h"

namespace runtime_base {
namespace {

// Runs the tasks posted so far, and those they post, then returns.
void RunUntilIdle() {
  base::LoopRun run;
  run.StopWhenIdle();
  run.Run();
}

// Records the sessions and answers each message at once with "re " and its text.
class RecordingRelay : public InspectionSessionDelegate {
 public:
  void OpenSession(uint64_t session, base::RefPtr<InspectionAgentHost> host,
                   InspectionSessionSender send) override {
    events.push_back("open " + host->id());
    senders[session] = std::move(send);
  }
  void HandleSessionMessage(uint64_t session, std::string text) override {
    events.push_back("message " + text);
    senders[session]("re " + text);
  }
  // The sender is kept on purpose, so that a test can still send through a closed session.
  void CloseSession(uint64_t session) override { events.push_back("close"); }
  void InspectElementAt(uint64_t session, int32_t x, int32_t y) override {
    events.push_back("inspect " + std::to_string(session) + " at " + std::to_string(x) + "," +
                     std::to_string(y));
  }

  std::vector<std::string> events;
  std::map<uint64_t, InspectionSessionSender> senders;
};

class RecordingClient : public InspectionClient {
 public:
  void HandleProtocolMessage(InspectionTargetHost*, const std::string& message) override {
    heard.push_back(message);
  }
  void HandleTargetClosed(InspectionTargetHost*, bool) override { heard.push_back("closed"); }

  std::vector<std::string> heard;
};

TEST(InspectionTargetHostTest, AnAttachmentIsOneSessionOfTheRelay) {
  // Attaching asks for the current task runner, so a loop has to exist first.
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  RecordingRelay relay;
  SetInspectionTargetRelay(&relay);
  auto entry = base::MakeRefCounted<InspectableAgentEntry>(kPageAgentKind);
  base::RefPtr<InspectionTargetHost> host = GetInspectionTargetHostForEntry(entry);
  RecordingClient first;
  RecordingClient second;

  host->AttachClient(&first);
  // The map holds a single session at this point, so its first key is that of the first
  // attachment.
  const uint64_t first_session = relay.senders.begin()->first;
  host->DispatchCommand(&first, "one");
  EXPECT_TRUE(first.heard.empty()) << "texts arrive in a task of their own";
  RunUntilIdle();
  EXPECT_EQ(first.heard, std::vector<std::string>{"re one"});

  // A text of an ended session reaches no one, not even the next client.
  host->DetachClient(&first);
  host->AttachClient(&second);
  // Sent while the second client is attached: the posted text carries the old client and session,
  // and Deliver drops it.
  relay.senders[first_session]("late");
  host->DispatchCommand(&first, "not attached");
  RunUntilIdle();
  EXPECT_EQ(first.heard, std::vector<std::string>{"re one"});
  EXPECT_TRUE(second.heard.empty());

  // This drops the last reference, so the destructor runs here and the client hears of it without
  // a turn of the loop.
  host = nullptr;  // the target goes: its session closes, and its client hears of it
  EXPECT_EQ(second.heard, std::vector<std::string>{"closed"});
  const std::string id = std::to_string(entry->serial());
  // "not attached" is missing because the host never passed it on. Both opens show the same id,
  // since both sessions belong to one agent host.
  EXPECT_EQ(relay.events, (std::vector<std::string>{"open " + id, "message one", "close",
                                                    "open " + id, "close"}));
  // The relay is a local variable, so the global pointer must not outlast it.
  SetInspectionTargetRelay(nullptr);
}

// Only the attached client's ask reaches the page, through its own session.
TEST(InspectionTargetHostTest, AnElementToInspectGoesToTheAttachedClientsSession) {
  base::TaskLoop loop(base::TaskLoop::kTypeDefault);
  RecordingRelay relay;
  SetInspectionTargetRelay(&relay);
  auto entry = base::MakeRefCounted<InspectableAgentEntry>(kPageAgentKind);
  base::RefPtr<InspectionTargetHost> host = GetInspectionTargetHostForEntry(entry);
  RecordingClient attached;
  RecordingClient other;
  host->InspectElementAt(&attached, 1, 1);  // before any attachment: nothing
  host->AttachClient(&attached);
  const uint64_t session = relay.senders.begin()->first;
  // Ignored because this client is not the attached one; only the ask at 30,40 may show up among
  // the events.
  host->InspectElementAt(&other, 2, 2);
  host->InspectElementAt(&attached, 30, 40);
  host->DetachClient(&attached);
  // After the detach the session is 0, so this leaves no event either.
  host->InspectElementAt(&attached, 5, 5);
  const std::string id = std::to_string(entry->serial());
  EXPECT_EQ(relay.events,
            (std::vector<std::string>{
                "open " + id, "inspect " + std::to_string(session) + " at 30,40", "close"}));
  host = nullptr;
  SetInspectionTargetRelay(nullptr);
}

}  // namespace
}  // namespace runtime_base
