// The timeline hooks over a page frame: their registration in a page's record, the events each
// hook records (and only while the timeline is traced), the asynchronous tasks of loads the
// debugger hears of whether or not it is traced, and the begin and end of function calls, which
// pair for calls from outside script only.

#include "engine/inspector/timeline_trace_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/bindings/support/test/trace_reader.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/inspector/protocol_agent.h"
#include "engine/inspector/resource_traffic_objects.h"

namespace engine {
namespace {

std::vector<std::string> Lines(const std::string& all) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(all.substr(at, end - at));
  }
  return lines;
}

// What the debugger of the frame's instance is told of asynchronous tasks, as "kind:key".
class RecordingDebuggerLink final : public EngineDebuggerLink {
 public:
  using EngineDebuggerLink::EngineDebuggerLink;
  void AsyncTaskScheduled(const char* name, const void* task) override {
    calls.push_back(std::string("scheduled:") + Key(task) + ":" + name);
  }
  void AsyncTaskStarted(const void* task) override { calls.push_back("started:" + Key(task)); }
  void AsyncTaskFinished(const void* task) override { calls.push_back("finished:" + Key(task)); }
  void AsyncTaskCanceled(const void* task) override { calls.push_back("canceled:" + Key(task)); }
  static std::string Key(const void* task) {
    return std::to_string(reinterpret_cast<uintptr_t>(task));
  }
  std::vector<std::string> calls;
};

class TimelineTraceHooksTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    previous_link_ = EngineDebuggerLink::From(frame_->isolate());
    link_ = std::make_unique<RecordingDebuggerLink>(frame_->isolate());
    EngineDebuggerLink::Install(frame_->isolate(), link_.get());
    hooks_.Attach(&agents_);
  }
  void TearDown() override {
    hooks_.Detach();
    EngineDebuggerLink::Install(frame_->isolate(), previous_link_);
    link_.reset();
    FrameTest::TearDown();
  }

  InProcessFrame* frame_ = nullptr;
  InstrumentingAgents agents_;
  TimelineTraceHooks hooks_;
  EngineDebuggerLink* previous_link_ = nullptr;
  std::unique_ptr<RecordingDebuggerLink> link_;
};

TEST_F(TimelineTraceHooksTest, AttachAndDetachKeepTheHookSet) {
  EXPECT_TRUE(agents_.HasAgents(AgentKind::kTimelineHooks));
  EXPECT_TRUE(agents_.AgentsOf(AgentKind::kTimelineHooks).Contains(&hooks_));
  EXPECT_EQ(hooks_.hook_set(), &agents_);
  hooks_.Detach();
  EXPECT_FALSE(agents_.HasAgents(AgentKind::kTimelineHooks));
  EXPECT_EQ(hooks_.hook_set(), nullptr);
  hooks_.Detach();  // a second detach does nothing
  hooks_.Attach(&agents_);
  EXPECT_TRUE(agents_.HasAgents(AgentKind::kTimelineHooks));
}

// The load with identifier n is task 2n + 1. It is scheduled and its response and data run as a
// recurring task even while the timeline is not traced; its finish ends it; a failure tells the
// debugger nothing.
TEST_F(TimelineTraceHooksTest, LoadTasksWithTheTimelineOff) {
  EXPECT_EQ(LoadTaskId(5), 11u);
  EXPECT_EQ(LoadTaskId(0x80000000u), 0x100000001ull);
  FetchRequestInfo request;
  request.url = "https://a.example/a.js";
  FetchResponseInfo response;
  hooks_.WillSendRequest(5, frame_, request);
  hooks_.DidReceiveResponse(5, frame_, response);
  hooks_.DidReceiveData(5, frame_, 10);
  hooks_.DidFinishLoading(5, frame_, 0, 10, 10);
  hooks_.DidFailLoading(6);
  const std::vector<std::string> expected = {std::string("scheduled:11:") + kSendRequestTaskName,
                                             "started:11",
                                             "finished:11",  // the response
                                             "started:11",
                                             "finished:11",  // the data
                                             "started:11",
                                             "finished:11",
                                             "canceled:11"};  // the finish
  EXPECT_EQ(link_->calls, expected);
  // A load without frame has no context: no debugger hears of it.
  link_->calls.clear();
  hooks_.WillSendRequest(7, nullptr, request);
  hooks_.DidFinishLoading(7, nullptr, 0, 0, 0);
  EXPECT_TRUE(link_->calls.empty());
}

// With the timeline traced: one instant event per step, with its argument; the failure is a
// finish event with the failed flag and no finish time; a load without frame names the null
// address as its frame.
TEST_F(TimelineTraceHooksTest, LoadEventsWhileTraced) {
  TraceReader trace;
  trace.Start(kTimelineTraceCategory);
  FetchRequestInfo request;
  request.url = "https://a.example/a.js";
  FetchResponseInfo response;
  response.status = 200;
  hooks_.WillSendRequest(5, frame_, request);
  hooks_.DidReceiveResponse(5, frame_, response);
  hooks_.DidReceiveData(5, frame_, 10);
  hooks_.DidFinishLoading(5, frame_, 1.5, 10, 12);
  hooks_.DidFailLoading(6);
  hooks_.WillSendRequest(7, nullptr, request);
  const std::vector<std::string> events = Lines(trace.Finish());
  ASSERT_EQ(events.size(), 6u);
  const std::string frame = RefStringToUtf8(AddressText(frame_));
  const char* const names[] = {kSendRequestEvent,    kReceiveResponseEvent, kReceivedDataEvent,
                               kResourceFinishEvent, kResourceFinishEvent,  kSendRequestEvent};
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_TRUE(Contains(events[i], std::string(R"("name":")") + names[i] + "\"")) << events[i];
    EXPECT_TRUE(Contains(events[i], R"("ph":"I")")) << events[i];
    EXPECT_TRUE(Contains(events[i], R"("args":{"data":{)")) << events[i];
  }
  EXPECT_TRUE(Contains(events[0], R"("frame":")" + frame + "\"")) << events[0];
  EXPECT_TRUE(Contains(events[0], R"("url":"https://a.example/a.js")")) << events[0];
  EXPECT_TRUE(Contains(events[1], R"("statusCode":200)")) << events[1];
  EXPECT_TRUE(Contains(events[2], R"("encodedDataLength":10)")) << events[2];
  EXPECT_TRUE(Contains(events[3], R"("didFail":false)")) << events[3];
  EXPECT_TRUE(Contains(events[3], R"("finishTime":1.5)")) << events[3];
  EXPECT_TRUE(Contains(events[4], R"("didFail":true)")) << events[4];
  EXPECT_FALSE(Contains(events[4], "finishTime")) << events[4];
  EXPECT_TRUE(Contains(events[5], R"("frame":"0x0")")) << events[5];
}

// A call made from inside script (depth above 0) writes neither a begin nor an end, so the
// events of a call from outside script pair, whatever it calls.
TEST_F(TimelineTraceHooksTest, NestedCallsWriteNoEvents) {
  TraceReader trace;
  trace.Start(kTimelineTraceCategory);
  const FunctionCallRecord outer{frame_->document(), {}, 0};
  const FunctionCallRecord inner{frame_->document(), {}, 1};
  const FunctionCallRecord deeper{frame_->document(), {}, 2};
  hooks_.WillCallFunction(outer);
  hooks_.WillCallFunction(inner);
  hooks_.WillCallFunction(deeper);
  hooks_.DidCallFunction(deeper);
  hooks_.DidCallFunction(inner);
  hooks_.DidCallFunction(outer);
  const std::vector<std::string> events = Lines(trace.Finish());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(Contains(events[0], R"("ph":"B")")) << events[0];
  EXPECT_TRUE(Contains(events[0], std::string(R"("name":")") + kFunctionCallEvent + "\""));
  EXPECT_TRUE(Contains(events[0], R"("args":{"data":{"frame":")")) << events[0];
  EXPECT_TRUE(Contains(events[1], R"("ph":"E")")) << events[1];
  EXPECT_FALSE(Contains(events[1], R"("data")")) << events[1];
}

// Nothing is recorded while the timeline is not traced; the counters follow their own category.
TEST_F(TimelineTraceHooksTest, CountersFollowTheirCategory) {
  TraceReader trace;
  trace.Start(kTimelineCountersTraceCategory);
  const FunctionCallRecord call{frame_->document(), {}, 0};
  hooks_.WillCallFunction(call);
  hooks_.DidCallFunction(call);
  const std::vector<std::string> events = Lines(trace.Finish());
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(Contains(events[0], std::string(R"("name":")") + kCountersEvent + "\""));
  EXPECT_TRUE(Contains(events[0], R"("documents":)")) << events[0];
  EXPECT_TRUE(Contains(events[0], R"("jsHeapSizeUsed":)")) << events[0];
}

}  // namespace
}  // namespace engine
