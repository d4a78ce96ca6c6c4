// The worker session agent behind the ChildContext domain's dispatcher, over a page frame: which
// workers are reported as sessions and when they close, what they are sent and relay, the hold at
// start, the trace capture's id, and what a reconnected client hears. Workers reach it through the
// engine's probes, as a started dedicated worker does.

#include "engine/inspector/worker_session_agent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/trace/test/trace_test_support.h"
#include "engine/bindings/support/test/trace_reader.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/inspection_probes.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/test/recording_channel.h"

namespace engine {
namespace {

int Count(const std::vector<std::string>& texts, const std::string& part) {
  int count = 0;
  for (const std::string& text : texts) count += Contains(text, part) ? 1 : 0;
  return count;
}

// A worker's debugger queue: what was posted to it; `takes` false stands for a worker that is
// ending by itself.
class RecordingQueue final : public WorkerDebuggerQueue {
 public:
  bool TakesDebuggerMessages() const override { return takes; }
  void PostDebuggerMessage(const RefString& message) override {
    posted.push_back(RefStringToUtf8(message));
  }
  std::vector<std::string> posted;
  bool takes = true;
};

// A worker that starts running when the test says and ends with the test.
class SessionTestWorker {
 public:
  SessionTestWorker(const char* id, Document* document)
      : proxy_(MakeProtocolText(id), MakeProtocolText("https://a.example/worker.js"), document,
               &queue_) {}
  ~SessionTestWorker() { End(); }
  bool Start() {
    started_ = true;
    bool held = proxy_.AnnounceStart();
    proxy_.SetThreadRunning(true);
    return held;
  }
  void End() {
    if (started_) proxy_.AnnounceEnd();
    started_ = false;
  }
  WorkerDebugProxy* proxy() { return &proxy_; }
  RecordingQueue& queue() { return queue_; }

 private:
  RecordingQueue queue_;
  WorkerDebugProxy proxy_;
  bool started_ = false;
};

class WorkerSessionAgentTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    base::ResetTraceRecorderForTesting();
    root_ = NewFrame("https", "a.example");
    other_ = NewFrame("https", "b.example");
    frames_ = std::make_unique<InspectedFrames>(root_);
    router_ = std::make_unique<ProtocolRouter>(&channel_, false);
    instrumentation_ = std::make_unique<ScopedPageInstrumentation>(root_, &agents_);
    Connect();
  }
  void TearDown() override {
    agent_.reset();
    instrumentation_.reset();
    router_.reset();
    base::ResetTraceRecorderForTesting();
    FrameTest::TearDown();
  }

  void Connect() {
    agent_ = std::make_unique<WorkerSessionAgent>(frames_.get());
    agent_->Attach(&agents_, router_.get(), &state_);
  }
  std::string Reply(const std::string& command) {
    channel_.replies.clear();
    router_->Dispatch(ParseJsonValueFromText(command));
    return channel_.replies.empty() ? std::string() : channel_.replies.back();
  }
  std::string SetEnabled(bool enabled, bool hold) {
    return Reply(std::string(R"({"id":1,"method":"ChildContext.setEnabled","params":{"enabled":)") +
                 (enabled ? "true" : "false") + R"(,"holdNewChildren":)" +
                 (hold ? "true" : "false") + "}}");
  }
  std::string Send(const char* id, const char* text) {
    return Reply(
        std::string(R"({"id":2,"method":"ChildContext.sendMessage","params":{"childId":)") + id +
        R"(,"text":)" + text + "}}");
  }

  InProcessFrame* root_ = nullptr;
  InProcessFrame* other_ = nullptr;
  std::unique_ptr<InspectedFrames> frames_;
  RecordingChannel channel_;
  ProtocolObject state_;
  InstrumentingAgents agents_;
  std::unique_ptr<ProtocolRouter> router_;
  std::unique_ptr<ScopedPageInstrumentation> instrumentation_;
  std::unique_ptr<WorkerSessionAgent> agent_;
};

TEST_F(WorkerSessionAgentTest, EnablingTwiceReportsThePagesWorkersOnce) {
  SessionTestWorker mine("w1", root_->document());
  SessionTestWorker foreign("w2", other_->document());
  EXPECT_FALSE(mine.Start());
  EXPECT_FALSE(foreign.Start());
  EXPECT_TRUE(channel_.notifications.empty());

  EXPECT_TRUE(Contains(SetEnabled(true, false), R"("result":{})"));
  ASSERT_EQ(channel_.notifications.size(), 1u);
  const std::string& attached = channel_.notifications[0];
  EXPECT_TRUE(Contains(attached, "ChildContext.attached"));
  EXPECT_TRUE(Contains(attached, R"("childId":"w1")"));
  // The URL twice, as title and as URL; workers already running are reported as not held.
  EXPECT_TRUE(Contains(attached, R"("title":"https://a.example/worker.js")"));
  EXPECT_TRUE(Contains(attached, R"("url":"https://a.example/worker.js")"));
  EXPECT_TRUE(Contains(attached, R"("held":false)"));

  // A second enable changes only the hold flag.
  EXPECT_TRUE(Contains(SetEnabled(true, true), R"("result":{})"));
  EXPECT_EQ(channel_.notifications.size(), 1u);
  SessionTestWorker held("w3", root_->document());
  EXPECT_TRUE(held.Start());
  ASSERT_EQ(channel_.notifications.size(), 2u);
  EXPECT_TRUE(Contains(channel_.notifications[1], R"("held":true)"));
  // A worker of another page is neither held nor reported.
  SessionTestWorker elsewhere("w4", other_->document());
  EXPECT_FALSE(elsewhere.Start());
  EXPECT_EQ(channel_.notifications.size(), 2u);

  // Off: every session is reported closed, and new workers no longer reach the agent.
  channel_.notifications.clear();
  EXPECT_TRUE(Contains(SetEnabled(false, true), R"("result":{})"));
  EXPECT_EQ(Count(channel_.notifications, "ChildContext.detached"), 2);
  SessionTestWorker late("w5", root_->document());
  EXPECT_FALSE(late.Start());
  EXPECT_EQ(channel_.notifications.size(), 2u);
  EXPECT_EQ(agent_->connected_count(), 0u);
}

TEST_F(WorkerSessionAgentTest, MessagesGoBothWaysForConnectedSessionsOnly) {
  SessionTestWorker worker("w1", root_->document());
  SessionTestWorker waiting("w2", root_->document());
  worker.Start();
  (void)SetEnabled(true, false);
  // A worker whose thread does not run yet is connected too, but its messages are refused.
  (void)waiting.proxy()->AnnounceStart();

  EXPECT_TRUE(Contains(Send(R"("w1")", R"("hi")"), R"("result":{})"));
  EXPECT_EQ(worker.queue().posted, (std::vector<std::string>{"hi"}));
  EXPECT_TRUE(Contains(Send(R"("w2")", R"("x")"), "-32000"));
  EXPECT_TRUE(waiting.queue().posted.empty());
  EXPECT_TRUE(Contains(Send(R"("nope")", R"("x")"), "-32000"));
  EXPECT_TRUE(Contains(Send(R"("w1")", "7"), "-32602"));

  channel_.notifications.clear();
  worker.proxy()->RelayFromWorker(MakeProtocolText("from worker"));
  ASSERT_EQ(channel_.notifications.size(), 1u);
  EXPECT_TRUE(Contains(channel_.notifications[0], "ChildContext.messageReceived"));
  EXPECT_TRUE(Contains(channel_.notifications[0], R"("text":"from worker")"));

  // A worker that closed itself refuses messages before its end is announced.
  worker.queue().takes = false;
  EXPECT_TRUE(Contains(Send(R"("w1")", R"("late")"), "-32000"));
  EXPECT_EQ(worker.queue().posted, (std::vector<std::string>{"hi"}));

  // An ended worker's session closes and can no longer be sent to.
  worker.End();
  EXPECT_TRUE(Contains(channel_.notifications.back(), "ChildContext.detached"));
  EXPECT_TRUE(Contains(Send(R"("w1")", R"("x")"), "-32000"));
  // Its end is announced as a real worker's is, so the agent keeps no proxy past its worker.
  waiting.proxy()->AnnounceEnd();
}

TEST_F(WorkerSessionAgentTest, ANewRootDocumentClosesTheSessionsAtOnce) {
  SessionTestWorker worker("w1", root_->document());
  worker.Start();
  (void)SetEnabled(true, false);
  channel_.notifications.clear();
  // A child frame's load closes nothing; the root frame's does.
  agent_->FrameCommittedLoad(other_);
  EXPECT_TRUE(channel_.notifications.empty());
  agent_->FrameCommittedLoad(root_);
  ASSERT_EQ(channel_.notifications.size(), 1u);
  EXPECT_TRUE(Contains(channel_.notifications[0], "ChildContext.detached"));
  EXPECT_EQ(agent_->connected_count(), 0u);
  // The worker's own end later reports nothing more.
  worker.End();
  EXPECT_EQ(channel_.notifications.size(), 1u);
}

TEST_F(WorkerSessionAgentTest, AReconnectedClientHearsTheOldSessionsClosedAndTheLiveOnesAgain) {
  SessionTestWorker worker("w1", root_->document());
  worker.Start();
  (void)SetEnabled(true, true);
  ASSERT_EQ(channel_.notifications.size(), 1u);

  // The connection goes, its state stays; a new agent restores from it.
  agent_.reset();
  channel_.notifications.clear();
  router_ = std::make_unique<ProtocolRouter>(&channel_, false);
  Connect();
  agent_->Restore();
  ASSERT_EQ(channel_.notifications.size(), 2u);
  EXPECT_TRUE(Contains(channel_.notifications[0], "ChildContext.detached"));
  EXPECT_TRUE(Contains(channel_.notifications[1], "ChildContext.attached"));
  // The hold flag came back with the state.
  SessionTestWorker next("w2", root_->document());
  EXPECT_TRUE(next.Start());

  // The domain's disable closes the sessions without reporting them and clears both flags.
  channel_.notifications.clear();
  agent_->Dispose();
  EXPECT_EQ(Count(channel_.notifications, "ChildContext.detached"), 0);
  EXPECT_FALSE(agent_->IsAutoConnectOn());
  EXPECT_EQ(worker.proxy()->client(), nullptr);
  // Both flags are kept as false, not dropped.
  const ProtocolObject* saved = state_.GetObject("workerSessions");
  ASSERT_NE(saved, nullptr);
  EXPECT_FALSE(saved->BooleanOr("autoConnect", true));
  EXPECT_FALSE(saved->BooleanOr("holdAtStart", true));
}

TEST_F(WorkerSessionAgentTest, TheHoldQuestionOnlyEverTurnsTheFlagOn) {
  const struct {
    bool auto_connect;
    bool hold;
    bool flag_before;
    bool flag_after;
  } cases[] = {
      {true, true, false, true},
      {true, false, false, false},
      // Another agent asked for the hold already: no agent takes it back.
      {true, false, true, true},
      {false, true, true, true},
      // Off, the stored hold flag asks for nothing.
      {false, true, false, false},
  };
  for (const auto& c : cases) {
    (void)SetEnabled(c.auto_connect, c.hold);
    bool flag = c.flag_before;
    agent_->ShouldHoldWorkerAtStart(&flag);
    EXPECT_EQ(flag, c.flag_after) << c.auto_connect << c.hold << c.flag_before;
  }
}

TEST_F(WorkerSessionAgentTest, ATraceSessionIdReachesTheConnectedWorkers) {
  SessionTestWorker worker("w1", root_->document());
  worker.Start();
  (void)SetEnabled(true, false);
  TraceReader trace;
  trace.Start(kWorkerTimelineCategory);
  agent_->SetTraceSessionId(MakeProtocolText("capture-7"));
  agent_->SetTraceSessionId(RefString());  // ended: only forgotten
  const std::string events = trace.Finish();
  EXPECT_EQ(Count({events}, kWorkerTimelineStartedEventName), 1);
  EXPECT_TRUE(Contains(events, R"("captureId":"capture-7")"));
  EXPECT_TRUE(Contains(events, R"("workerId":"w1")"));
  EXPECT_TRUE(agent_->trace_session_id().IsEmpty());
}

}  // namespace
}  // namespace engine
