// The trace capture agent behind its generated dispatcher, over a page frame: what the host's
// client is asked, what the child contexts are told, what the state keeps and which trace events
// are written.

#include "engine/inspector/trace_capture_agent.h"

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
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/test/recording_channel.h"
#include "engine/inspector/worker_session_agent.h"

namespace engine {
namespace {

class RecordingCaptureClient final : public TraceCaptureClient {
 public:
  void StartCapture(const RefString& filter) override {
    calls.push_back(filter.IsNull() ? "start(null)" : "start(" + RefStringToUtf8(filter) + ")");
  }
  void EndCapture() override { calls.push_back("end"); }
  void Reset() override { calls.push_back("reset"); }
  std::vector<std::string> calls;
};

class RecordingChildren final : public WorkerSessionAgent {
 public:
  RecordingChildren() : WorkerSessionAgent(nullptr) {}
  void SetTraceSessionId(const RefString& id) override {
    ids.push_back(id.IsNull() ? "null" : RefStringToUtf8(id));
    WorkerSessionAgent::SetTraceSessionId(id);
  }
  std::vector<std::string> ids;
};

class TraceCaptureAgentTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    base::ResetTraceRecorderForTesting();
    frame_ = NewFrame("https", "a.example");
    frames_ = std::make_unique<InspectedFrames>(frame_);
    router_ = std::make_unique<ProtocolRouter>(&channel_, false);
    agent_ = std::make_unique<TraceCaptureAgent>(&client_, &children_, frames_.get());
    agent_->Attach(&agents_, router_.get(), &state_);
  }
  void TearDown() override {
    agent_->Dispose();
    agent_.reset();
    base::ResetTraceRecorderForTesting();
    FrameTest::TearDown();
  }

  // Dispatches one command and returns its reply.
  std::string Send(const std::string& method, const std::string& params = "{}") {
    const std::string id = std::to_string(++last_id_);
    (void)router_->Dispatch(ParseJsonValueFromText(R"({"id":)" + id +
                                                   R"(,"method":"TraceCapture.)" + method +
                                                   R"(","params":)" + params + "}"));
    return channel_.replies.empty() ? std::string() : channel_.replies.back();
  }
  bool InCaptureSet() const {
    return agents_.AgentsOf(AgentKind::kTraceCapture)
        .Contains(static_cast<ProtocolAgent*>(agent_.get()));
  }
  // Records `categories` until Finish, as lines split into one text each.
  void StartTrace(const char* categories) { trace_.Start(categories); }
  std::vector<std::string> FinishTrace() {
    std::vector<std::string> events;
    std::string all = trace_.Finish();
    for (size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1) {
      events.push_back(all.substr(at, end - at));
    }
    return events;
  }
  static size_t EventsNamed(const std::vector<std::string>& events, const char* name) {
    size_t count = 0;
    for (const std::string& event : events) {
      if (Contains(event, std::string(R"("name":")") + name + "\"")) ++count;
    }
    return count;
  }
  // The counter of an identifier "process.counter".
  static uint32_t CounterOf(const std::string& id) {
    return static_cast<uint32_t>(std::stoul(id.substr(id.find('.') + 1)));
  }

  InProcessFrame* frame_ = nullptr;
  std::unique_ptr<InspectedFrames> frames_;
  RecordingChannel channel_;
  std::unique_ptr<ProtocolRouter> router_;
  InstrumentingAgents agents_;
  ProtocolObject state_;
  RecordingCaptureClient client_;
  RecordingChildren children_;
  std::unique_ptr<TraceCaptureAgent> agent_;
  TraceReader trace_;
  int last_id_ = 0;
};

// A settings object is refused, whatever it holds, before anything changes.
TEST_F(TraceCaptureAgentTest, BeginWithSettingsFailsWithoutSideEffects) {
  StartTrace(kTraceCaptureCategory);
  for (const char* settings : {R"({})", R"({"textOption":"x","listOption1":["a"]})"}) {
    SCOPED_TRACE(settings);
    std::string reply = Send("beginCapture", std::string(R"({"settings":)") + settings + "}");
    EXPECT_TRUE(Contains(reply, R"("code":-32000)")) << reply;
  }
  EXPECT_TRUE(client_.calls.empty());
  EXPECT_TRUE(children_.ids.empty());
  EXPECT_TRUE(agent_->CaptureId().IsNull());
  EXPECT_FALSE(InCaptureSet());
  EXPECT_FALSE(agents_.HasAgents(AgentKind::kTraceCapture));
  EXPECT_EQ(EventsNamed(FinishTrace(), kCaptureStartedEventName), 0u);
}

// Begin then end: the client sees start, end, reset in that order; the children see the
// identifier, then none; the state keeps nothing afterwards. Both replies are empty results.
TEST_F(TraceCaptureAgentTest, BeginThenEnd) {
  EXPECT_EQ(Send("beginCapture"), R"({"id":1,"result":{}})");
  ASSERT_FALSE(agent_->CaptureId().IsNull());
  const std::string id = RefStringToUtf8(agent_->CaptureId());
  EXPECT_TRUE(InCaptureSet());
  EXPECT_TRUE(agents_.HasAgents(AgentKind::kTraceCapture));
  EXPECT_EQ(Send("endCapture"), R"({"id":2,"result":{}})");
  EXPECT_EQ(client_.calls, (std::vector<std::string>{"start(null)", "end", "reset"}));
  EXPECT_EQ(children_.ids, (std::vector<std::string>{id, "null"}));
  EXPECT_TRUE(agent_->CaptureId().IsNull());
  EXPECT_EQ(state_.Get("traceCapture")->AsObject()->Get("captureId"), nullptr);
  EXPECT_FALSE(InCaptureSet());
  EXPECT_FALSE(agents_.HasAgents(AgentKind::kTraceCapture));

  // A filter reaches the client unchanged; the other options change nothing.
  client_.calls.clear();
  EXPECT_EQ(Send("beginCapture", R"({"filter":"a,-b","optionText":"x","optionNumber":5,)"
                                 R"("secondOptionText":"y"})"),
            R"({"id":3,"result":{}})");
  EXPECT_EQ(client_.calls, (std::vector<std::string>{"start(a,-b)"}));

  // Ending with no capture running still asks the client and tells the children: no capture.
  Send("endCapture");
  client_.calls.clear();
  children_.ids.clear();
  EXPECT_EQ(Send("endCapture", R"([1,2])"), R"({"id":5,"result":{}})");
  EXPECT_EQ(client_.calls, (std::vector<std::string>{"end", "reset"}));
  EXPECT_EQ(children_.ids, (std::vector<std::string>{"null"}));
}

// Two begins in a row give counters n and n + 1; the state keeps the second.
TEST_F(TraceCaptureAgentTest, TwoBeginsGiveConsecutiveIdentifiers) {
  Send("beginCapture");
  const std::string first = RefStringToUtf8(agent_->CaptureId());
  Send("beginCapture");
  const std::string second = RefStringToUtf8(agent_->CaptureId());
  EXPECT_EQ(CounterOf(second), CounterOf(first) + 1);
  EXPECT_EQ(first.substr(0, first.find('.')), second.substr(0, second.find('.')));
  EXPECT_EQ(children_.ids, (std::vector<std::string>{first, second}));
  EXPECT_EQ(client_.calls, (std::vector<std::string>{"start(null)", "start(null)"}));
}

// With the category off the identifier is still stored and handed on, but nothing is written;
// with it on, the capture and the host id are written, the host id again after a later begin.
TEST_F(TraceCaptureAgentTest, EventsFollowTheCategory) {
  StartTrace("kiln.something_else");
  Send("beginCapture");
  EXPECT_FALSE(agent_->CaptureId().IsNull());
  EXPECT_EQ(children_.ids.size(), 1u);
  std::vector<std::string> off = FinishTrace();
  EXPECT_EQ(EventsNamed(off, kCaptureStartedEventName), 0u);
  Send("endCapture");

  StartTrace(kTraceCaptureCategory);
  agent_->SetHostId(17);
  Send("beginCapture");
  const std::string id = RefStringToUtf8(agent_->CaptureId());
  std::vector<std::string> on = FinishTrace();
  ASSERT_EQ(EventsNamed(on, kCaptureStartedEventName), 1u);
  ASSERT_EQ(EventsNamed(on, kCaptureHostIdEventName), 2u);
  std::vector<std::string> ordered;
  for (const std::string& event : on) {
    if (Contains(event, kCaptureStartedEventName) || Contains(event, kCaptureHostIdEventName)) {
      ordered.push_back(event);
    }
  }
  // Before any capture the host id goes with an empty identifier.
  EXPECT_TRUE(Contains(ordered[0], R"("captureId":"")")) << ordered[0];
  EXPECT_TRUE(Contains(ordered[0], R"("hostId":17)")) << ordered[0];
  EXPECT_TRUE(Contains(ordered[1], kCaptureStartedEventName)) << ordered[1];
  EXPECT_TRUE(Contains(ordered[1], "\"captureId\":\"" + id + "\"")) << ordered[1];
  // The frames are named by the identity every trace event gives them.
  EXPECT_TRUE(Contains(ordered[1],
                       "\"frames\":[{\"frame\":\"" + RefStringToUtf8(AddressText(frame_)) + "\""))
      << ordered[1];
  EXPECT_TRUE(Contains(ordered[2], "\"captureId\":\"" + id + "\"")) << ordered[2];
}

// The host's reset reaches the client only while a capture runs; a restored state announces the
// capture again without starting the client.
TEST_F(TraceCaptureAgentTest, ResetWhileCapturingAndRestore) {
  agent_->ResetClientIfCapturing();
  EXPECT_TRUE(client_.calls.empty());
  Send("beginCapture");
  agent_->ResetClientIfCapturing();
  EXPECT_EQ(client_.calls, (std::vector<std::string>{"start(null)", "reset"}));

  const std::string id = RefStringToUtf8(agent_->CaptureId());
  client_.calls.clear();
  children_.ids.clear();
  agent_->Restore();
  EXPECT_TRUE(client_.calls.empty());
  EXPECT_EQ(children_.ids, (std::vector<std::string>{id}));
}

// The bindings' checks: a text where the number goes, and a number inside the settings' first
// list, are refused with their paths before the agent is called; 5 reaches it as a number.
TEST_F(TraceCaptureAgentTest, ParameterErrorsNeverReachTheAgent) {
  struct Case {
    const char* params;
    const char* path;
  };
  const Case cases[] = {
      {R"({"optionNumber":"5"})", "optionNumber"},
      {R"({"filter":3})", "filter"},
      {R"({"settings":{"listOption1":["a","b",3]}})", "settings.listOption1.2"},
      {R"({"settings":{"flagOption2":1}})", "settings.flagOption2"},
      {R"({"settings":7})", "settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    std::string reply = Send("beginCapture", c.params);
    EXPECT_TRUE(Contains(reply, R"("code":-32602)")) << reply;
    EXPECT_TRUE(Contains(reply, c.path)) << reply;
  }
  EXPECT_TRUE(client_.calls.empty());
  EXPECT_EQ(Send("beginCapture", R"({"optionNumber":5})"), R"({"id":6,"result":{}})");
}

// Disposing stops a running capture: reset, the identifier gone, the children told; the client's
// recording is not ended.
TEST_F(TraceCaptureAgentTest, DisposeStopsWithoutEnding) {
  Send("beginCapture");
  agent_->Dispose();
  EXPECT_EQ(client_.calls, (std::vector<std::string>{"start(null)", "reset"}));
  EXPECT_EQ(children_.ids.back(), "null");
  EXPECT_FALSE(InCaptureSet());
  agent_->Attach(&agents_, router_.get(), &state_);
}

}  // namespace
}  // namespace engine
