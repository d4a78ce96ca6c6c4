// The console feed agent on its own: the protocol form of messages, the thresholds it hands the
// monitor and the texts of the monitor's reports.

#include "engine/inspector/console_feed_agent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/bindings/contexts/script_source_location.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/console/console_message_backlog.h"
#include "engine/html/console/violation_monitor.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/test/recording_channel.h"

namespace engine {
namespace {

class ConsoleRelayAgentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    router_ = std::make_unique<ProtocolRouter>(&channel_, false);
    agent_ = std::make_unique<ConsoleRelayAgent>(&ring_, monitor_.Get());
    agent_->Attach(&agents_, router_.get(), &state_);
    ASSERT_TRUE(agent_->Enable().IsSuccess());
  }
  void TearDown() override {
    agent_.reset();
    monitor_->Shutdown();
  }

  RecordingChannel channel_;
  std::unique_ptr<ProtocolRouter> router_;
  InstrumentingAgents agents_;
  ProtocolObject state_;
  ConsoleMessageBacklog ring_;
  GcRootHandle<ViolationMonitor> monitor_{MakeGarbageCollected<ViolationMonitor>(nullptr)};
  std::unique_ptr<ConsoleRelayAgent> agent_;
};

// Each message goes with its optional fields only when it has them, and a flush after it.
TEST_F(ConsoleRelayAgentTest, MessagesInTheirProtocolForm) {
  struct Case {
    ConsoleMessage message;
    const char* sent;
  } cases[] = {
      {{3, 1, "api"}, R"({"source":"other","level":"info","text":"api","timestamp":0})"},
      {{8, 9, "odd"}, R"({"source":"other","level":"info","text":"odd","timestamp":0})"},
      {{7, 3, "at", "https://a.example/", 11, 0, 2},
       R"({"source":"security","level":"error","text":"at","timestamp":2,)"
       R"("url":"https://a.example/","line":11})"},
      {{10, 2, "w", "", -1, -1, 0, "", 0, "worker-1"},
       R"({"source":"worker","level":"warning","text":"w","timestamp":0,"workerId":"worker-1"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    channel_.notifications.clear();
    int flushes = channel_.flushes;
    agent_->RelayMessage(c.message);
    ASSERT_EQ(channel_.notifications.size(), 1u);
    EXPECT_EQ(
        channel_.notifications[0],
        std::string(R"({"method":"MessageLog.entryAdded","params":{"message":)") + c.sent + "}}");
    EXPECT_EQ(channel_.flushes, flushes + 1);
  }
}

// 50 ms subscribes at 0.05 s: a report of exactly 0.05 s does not reach the tool, a longer one
// does, with its duration in whole milliseconds.
TEST_F(ConsoleRelayAgentTest, ThresholdsInMillisecondsStrictlyBelow) {
  auto config = std::make_unique<std::vector<std::unique_ptr<ViolationThreshold>>>();
  config->push_back(std::make_unique<ViolationThreshold>());
  config->back()->name = MakeProtocolText("longLayout");
  config->back()->threshold = 10;
  config->push_back(std::make_unique<ViolationThreshold>());
  config->back()->name = MakeProtocolText("longTask");
  config->back()->threshold = 50;
  ASSERT_TRUE(agent_->StartViolationReports(std::move(config)).IsSuccess());
  EXPECT_EQ(monitor_->threshold(kViolationLongTask), 0.05);
  channel_.notifications.clear();
  monitor_->WillProcessTask(0);
  monitor_->DidProcessTask(0, 0.05);
  EXPECT_TRUE(channel_.notifications.empty());
  monitor_->WillProcessTask(2);
  monitor_->AddLayoutTime(0.0123);
  monitor_->DidProcessTask(2, 2.0625);
  ASSERT_EQ(channel_.notifications.size(), 2u);
  EXPECT_NE(channel_.notifications[0].find(R"("source":"violation","level":"verbose",)"
                                           R"("text":"Layout during a task took 12ms")"),
            std::string::npos)
      << channel_.notifications[0];
  EXPECT_NE(channel_.notifications[1].find(R"("text":"A task took 63ms")"), std::string::npos)
      << channel_.notifications[1];

  // Ending the watch leaves the monitor without the agent; a disabled agent cannot begin one.
  ASSERT_TRUE(agent_->StopViolationReports().IsSuccess());
  EXPECT_FALSE(monitor_->enabled());
  ASSERT_TRUE(agent_->Disable().IsSuccess());
  ASSERT_TRUE(agent_->Disable().IsSuccess());
  auto later = std::make_unique<std::vector<std::unique_ptr<ViolationThreshold>>>();
  EXPECT_FALSE(agent_->StartViolationReports(std::move(later)).IsSuccess());
}

TEST(ViolationKindFromNameTest, NamesGiveTheMonitorsKinds) {
  struct Case {
    const char* name;
    int32_t kind;
  } cases[] = {{"discouragedInterface", 4},  {"longTask", 0}, {"longLayout", 1},
               {"delayedInput", 2},          {"reserved", 3}, {"slowCallback", 5},
               {"slowRecurringCallback", 6}, {"longtask", 7}, {"", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ViolationKindFromName(MakeProtocolText(c.name)), c.kind);
  }
}

}  // namespace
}  // namespace engine
