// The console feed agent on its own: the protocol form of messages, the thresholds it hands the
// monitor and the texts of the monitor's reports.

#include "engine/inspector/console_feed_agent.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/bindings/contexts/script_source_location.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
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

std::unique_ptr<std::vector<std::unique_ptr<ViolationThreshold>>> Thresholds(
    std::initializer_list<std::pair<const char*, double>> entries) {
  auto list = std::make_unique<std::vector<std::unique_ptr<ViolationThreshold>>>();
  for (const auto& [name, threshold] : entries) {
    list->push_back(std::make_unique<ViolationThreshold>());
    list->back()->name = MakeProtocolText(name);
    list->back()->threshold = threshold;
  }
  return list;
}

// The thresholds the agent keeps in its state, as JSON text ("" for none).
std::string KeptThresholds(const ProtocolObject& state) {
  const ProtocolValue* agent_state = state.Get("messageLog");
  if (agent_state == nullptr || agent_state->kind() != ProtocolValueKind::kObject) return "";
  const ProtocolValue* kept =
      static_cast<const ProtocolObject*>(agent_state)->Get("violationThresholds");
  return kept != nullptr ? RefStringToUtf8(kept->ToJsonText()) : "";
}

// A threshold below every duration would report every task (or every layout, every callback):
// a threshold that is not a finite number, or a negative one of a timed kind, is refused before
// anything changes. Discouraged interfaces report no duration, so only a negative threshold
// reaches them.
TEST_F(ConsoleRelayAgentTest, ThresholdsThatWouldReportEverythingAreRefused) {
  ASSERT_TRUE(agent_->BeginViolationWatch(Thresholds({{"longTask", 50}})).IsSuccess());
  const std::string kept = KeptThresholds(state_);
  ASSERT_EQ(kept, R"([{"name":"longTask","threshold":50}])");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double threshold;
    bool accepted;
  } cases[] = {
      {"longTask", nan, false},           {"longTask", infinity, false},
      {"longLayout", -infinity, false},   {"slowCallback", -1, false},
      {"delayedInput", -0.5, false},      {"discouragedInterface", nan, false},
      {"discouragedInterface", -1, true}, {"longLayout", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.threshold));
    ResponseStatus status =
        agent_->BeginViolationWatch(Thresholds({{"longTask", 50}, {c.name, c.threshold}}));
    EXPECT_EQ(status.IsSuccess(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(status.code, kServerErrorCode);
      // The earlier watch stands as it was.
      EXPECT_EQ(KeptThresholds(state_), kept);
      EXPECT_EQ(monitor_->threshold(kViolationLongTask), 0.05);
      for (int32_t kind = 1; kind < kViolationKindCount; ++kind) {
        EXPECT_EQ(monitor_->threshold(kind), 0) << kind;
      }
    }
    ASSERT_TRUE(agent_->BeginViolationWatch(Thresholds({{"longTask", 50}})).IsSuccess());
  }
  // The monitor never saw a task under a refused threshold: a quick task reaches nobody.
  channel_.notifications.clear();
  monitor_->WillProcessTask(1);
  monitor_->DidProcessTask(1, 1.001);
  EXPECT_TRUE(channel_.notifications.empty());
}

// An unknown kind is kept with the others but subscribes nothing; a disabled agent watches
// nothing and keeps nothing; ending the watch forgets the thresholds whether enabled or not.
TEST_F(ConsoleRelayAgentTest, WhatTheWatchKeepsAndWhen) {
  ASSERT_TRUE(agent_->BeginViolationWatch(Thresholds({{"noSuchKind", 5}})).IsSuccess());
  EXPECT_EQ(KeptThresholds(state_), R"([{"name":"noSuchKind","threshold":5}])");
  EXPECT_FALSE(monitor_->enabled());
  ASSERT_TRUE(agent_->BeginViolationWatch(Thresholds({{"longLayout", 20}})).IsSuccess());
  EXPECT_EQ(monitor_->threshold(kViolationLongLayout), 0.02);

  // Disabling ends the watch and sends nothing, twice.
  channel_.notifications.clear();
  ASSERT_TRUE(agent_->Disable().IsSuccess());
  ASSERT_TRUE(agent_->Disable().IsSuccess());
  EXPECT_TRUE(channel_.notifications.empty());
  EXPECT_EQ(KeptThresholds(state_), "");
  EXPECT_FALSE(monitor_->enabled());
  ResponseStatus refused = agent_->BeginViolationWatch(Thresholds({{"longTask", 1}}));
  EXPECT_EQ(refused.code, kServerErrorCode);
  EXPECT_EQ(KeptThresholds(state_), "");
  EXPECT_FALSE(monitor_->enabled());
  EXPECT_TRUE(agent_->EndViolationWatch().IsSuccess());

  // Clearing needs no enabled agent: the ring and its count of dropped messages are emptied.
  for (size_t i = 0; i < kConsoleRingSize + 2; ++i) ring_.AddConsoleMessage(nullptr, {8, 1, "m"});
  ASSERT_EQ(ring_.dropped_count(), 2u);
  EXPECT_TRUE(agent_->ClearMessages().IsSuccess());
  EXPECT_TRUE(ring_.messages().empty());
  EXPECT_EQ(ring_.dropped_count(), 0u);
}

// Enabling tells first how many messages the ring pushed out (a warning of the fallback source at
// time 0), then sends the kept ones oldest first, each flushed; enabling again sends nothing.
TEST_F(ConsoleRelayAgentTest, EnableSendsTheDroppedCountThenTheKeptMessagesOnce) {
  ASSERT_TRUE(agent_->Disable().IsSuccess());
  for (size_t i = 0; i < kConsoleRingSize + 3; ++i) {
    ring_.AddConsoleMessage(nullptr, {kConsoleSourceSecurity, 3, "m" + std::to_string(i)});
  }
  channel_.notifications.clear();
  const int flushes = channel_.flushes;
  ASSERT_TRUE(agent_->Enable().IsSuccess());
  ASSERT_EQ(channel_.notifications.size(), kConsoleRingSize + 1);
  EXPECT_EQ(channel_.flushes, flushes + static_cast<int>(kConsoleRingSize) + 1);
  EXPECT_NE(channel_.notifications[0].find(
                R"({"message":{"source":"other","level":"warning","text":"3 )"),
            std::string::npos)
      << channel_.notifications[0];
  EXPECT_NE(channel_.notifications[0].find(R"("timestamp":0}})"), std::string::npos)
      << channel_.notifications[0];
  EXPECT_NE(channel_.notifications[1].find(R"("text":"m3")"), std::string::npos);
  EXPECT_NE(channel_.notifications.back().find(R"("text":"m1002")"), std::string::npos);
  channel_.notifications.clear();
  ASSERT_TRUE(agent_->Enable().IsSuccess());
  EXPECT_TRUE(channel_.notifications.empty());
}

// Without a monitor the thresholds are still kept (and forgotten), and both answers say so.
TEST(ConsoleRelayAgentWithoutMonitorTest, KeepsAndForgetsTheThresholdsButAnswersAnError) {
  RecordingChannel channel;
  ProtocolRouter router(&channel, false);
  InstrumentingAgents agents;
  ProtocolObject state;
  ConsoleMessageBacklog ring;
  ConsoleRelayAgent agent(&ring, nullptr);
  agent.Attach(&agents, &router, &state);
  ASSERT_TRUE(agent.Enable().IsSuccess());
  ResponseStatus begun = agent.BeginViolationWatch(Thresholds({{"longTask", 5}}));
  EXPECT_EQ(begun.code, kServerErrorCode);
  EXPECT_EQ(KeptThresholds(state), R"([{"name":"longTask","threshold":5}])");
  ResponseStatus ended = agent.EndViolationWatch();
  EXPECT_EQ(ended.code, kServerErrorCode);
  EXPECT_EQ(RefStringToUtf8(ended.message), RefStringToUtf8(begun.message));
  EXPECT_EQ(KeptThresholds(state), "");
}

// A violation's location counts lines from 1, a message from 0: line 12 is sent as 11, and a
// location without a line sends none. The stack stays behind; the page's ring gets nothing.
TEST_F(ConsoleRelayAgentTest, ViolationsCarryWhereTheyHappened) {
  struct Case {
    int32_t line;
    const char* sent;
  } cases[] = {
      {12, R"("url":"https://a.example/s.js","line":11})"},
      {1, R"("url":"https://a.example/s.js","line":0})"},
      {0, R"("url":"https://a.example/s.js"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    channel_.notifications.clear();
    std::unique_ptr<ScriptSourceLocation> location = ScriptSourceLocation::Create(
        MakeProtocolText("https://a.example/s.js"), c.line, 4, nullptr, 3);
    agent_->ReportViolation(kViolationHandler, "slow", 0.2, location.get());
    ASSERT_EQ(channel_.notifications.size(), 1u);
    const std::string& sent = channel_.notifications[0];
    EXPECT_NE(sent.find(R"("source":"violation","level":"verbose","text":"slow")"),
              std::string::npos)
        << sent;
    EXPECT_NE(sent.find(c.sent), std::string::npos) << sent;
    EXPECT_EQ(sent.find("stack"), std::string::npos) << sent;
  }
  EXPECT_TRUE(ring_.messages().empty());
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
