// The trace-argument builders over a page frame: the fields each writes and their order (one key
// text per kind of value across all of them), the shared writers (quads, addresses, pseudo-class
// names, resource timing) and the script stack, which is written only while script runs.

#include "engine/inspector/trace_event_args.h"

#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/bindings/contexts/engine_debugger_link.h"
#include "engine/bindings/support/test/trace_reader.h"
#include "engine/css/values/style_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/inspector/protocol_value.h"
#include "engine/inspector/resource_traffic_objects.h"

namespace engine {
namespace {

std::string JsonOf(const TraceArgsDictionary& data) {
  std::string json;
  data.AppendAsJson(&json);
  return json;
}

// The keys of the outermost dictionary of `json`, in order.
std::vector<std::string> TopLevelKeys(const std::string& json) {
  std::vector<std::string> keys;
  int depth = 0;
  for (size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '"') {
      size_t end = i + 1;
      std::string text;
      while (end < json.size() && json[end] != '"') {
        if (json[end] == '\\') ++end;
        if (end < json.size()) text += json[end];
        ++end;
      }
      if (depth == 1 && end + 1 < json.size() && json[end + 1] == ':') keys.push_back(text);
      i = end;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return keys;
}

// The keys of a comma-separated list or of a dictionary's JSON, sorted: the trace's JSON writer
// gives a dictionary's keys in code-unit order, whatever order they were written in.
std::string Sorted(std::vector<std::string> keys) {
  std::sort(keys.begin(), keys.end());
  std::string text;
  for (const std::string& key : keys) text += (text.empty() ? "" : ",") + key;
  return text;
}

std::string SortedList(const std::string& list) {
  std::vector<std::string> keys;
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    keys.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return Sorted(keys);
}

class TraceEventArgsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    RunInFrame(frame_,
               "if (!document.documentElement) document.appendChild("
               "document.createElement('html'));"
               "var p = document.createElement('p'); p.id = 'a'; p.className = 'x  y';"
               "document.documentElement.appendChild(p); 0");
    element_ = frame_->document()->GetElementById(InternedString("a"));
  }

  InProcessFrame* frame_ = nullptr;
  Element* element_ = nullptr;
};

// Every builder's fields (listed in the order written). A kind of value has one key everywhere: the
// frame is always "frame", the node id "nodeId", the request id "requestId", the URL "url" and so
// on; no builder writes a stack while no script runs.
TEST_F(TraceEventArgsTest, FieldsInOrderWithOneKeyPerKindOfValue) {
  ASSERT_NE(element_, nullptr);
  Document* document = frame_->document();
  FetchRequestInfo request;
  request.url = "https://a.example/r.css";
  request.priority = 3;
  FetchRequestInfo odd_priority = request;
  odd_priority.priority = 7;
  FetchResponseInfo response;
  response.status = 200;
  response.mime_type = "text/css";
  FetchResponseInfo timed;
  timed.timing = std::make_unique<LoadTimingRecord>();
  const RefString session = MakeProtocolText("s1");
  // A fetched image (one with content) and one whose fetch gave nothing.
  StyleImageContent content;
  const FetchedStyleImage fetched(&content, document, InternedString("https://a.example/i.png"));
  const InvalidStyleImage missing(InternedString("https://a.example/j.png"));
  struct Case {
    const char* builder;
    std::function<std::unique_ptr<TraceArgsDictionary>()> build;
    const char* keys;
  };
  const Case cases[] = {
      {"schedule invalidation",
       [&] { return BuildScheduleInvalidationTraceArgs(element_, nullptr, "class"); },
       "frame,nodeId,nodeName,invalidationSet,changedKind"},
      {"style invalidator", [&] { return BuildStyleInvalidatorTraceArgs(element_, "r"); },
       "frame,nodeId,nodeName,reason"},
      {"style recalc reason",
       [&] { return BuildStyleRecalcReasonTraceArgs(element_, "r", MakeProtocolText("e")); },
       "frame,nodeId,nodeName,reason,extraData"},
      {"layout invalidation without node",
       [&] { return BuildLayoutInvalidationTraceArgs(nullptr, "r"); }, "frame,reason"},
      {"layout node without node", [&] { return BuildLayoutNodeTraceArgs(nullptr); }, "frame"},
      {"layout end without root", [&] { return BuildLayoutEndTraceArgs(nullptr); }, ""},
      {"image paint", [&] { return BuildImagePaintTraceArgs(nullptr, &fetched); }, "url"},
      {"image paint without content", [&] { return BuildImagePaintTraceArgs(nullptr, &missing); },
       ""},
      {"image paint without image", [&] { return BuildImagePaintTraceArgs(nullptr, nullptr); }, ""},
      {"image resource paint", [&] { return BuildImageResourcePaintTraceArgs(nullptr, missing); },
       "url"},
      {"send request", [&] { return BuildSendRequestTraceArgs(4, frame_, request); },
       "requestId,frame,url,requestMethod,priority"},
      {"send request, priority out of range",
       [&] { return BuildSendRequestTraceArgs(4, frame_, odd_priority); },
       "requestId,frame,url,requestMethod"},
      {"priority", [&] { return BuildResourcePriorityTraceArgs(4, 9); }, "requestId,priority"},
      {"receive response", [&] { return BuildReceiveResponseTraceArgs(4, frame_, response); },
       "requestId,frame,statusCode,mimeType,encodedDataLength,fromCache,fromServiceWorker"},
      {"receive response with timing",
       [&] { return BuildReceiveResponseTraceArgs(4, frame_, timed); },
       "requestId,frame,statusCode,mimeType,encodedDataLength,fromCache,fromServiceWorker,"
       "timing"},
      {"received data", [&] { return BuildReceivedDataTraceArgs(4, frame_, 10); },
       "requestId,frame,encodedDataLength"},
      {"finish at time 0", [&] { return BuildResourceFinishTraceArgs(4, 0, false, 1, 2); },
       "requestId,didFail,encodedDataLength,decodedBodyLength"},
      {"finish at a time", [&] { return BuildResourceFinishTraceArgs(4, 2.5, false, 1, 2); },
       "requestId,didFail,encodedDataLength,decodedBodyLength,finishTime"},
      {"finish at NaN", [&] { return BuildResourceFinishTraceArgs(4, NAN, true, 1, 2); },
       "requestId,didFail,encodedDataLength,decodedBodyLength,finishTime"},
      {"timer", [&] { return BuildTimerTraceArgs(document, 3); }, "timerId,frame"},
      {"timer without context", [&] { return BuildTimerTraceArgs(nullptr, 3); }, "timerId"},
      {"idle callback", [&] { return BuildIdleCallbackTraceArgs(document, 3); }, "id,frame"},
      {"context callback", [&] { return BuildContextCallbackTraceArgs(document, 3); }, "id,frame"},
      {"script position", [&] { return BuildScriptPositionTraceArgs("u", 0, 0); },
       "url,lineNumber,columnNumber"},
      {"compile script", [&] { return BuildCompileScriptTraceArgs(frame_, "u", 0, 0); },
       "url,lineNumber,columnNumber,frame"},
      {"parse script", [&] { return BuildParseScriptTraceArgs(4, "u"); }, "requestId,url"},
      {"function call without function",
       [&] { return BuildFunctionCallTraceArgs(document, v8::Local<v8::Function>()); }, "frame"},
      {"frame", [&] { return BuildFrameTraceArgs(frame_); }, "frame"},
      {"load mark", [&] { return BuildLoadMarkTraceArgs(frame_); }, "isMainFrame,page"},
      {"time stamp", [&] { return BuildTimeStampTraceArgs(document, session); }, "message,frame"},
      {"worker", [&] { return BuildWorkerTraceArgs(session, session, 0); },
       "captureId,workerId,workerThreadId"},
      {"frame tree", [&] { return BuildFrameTreeTraceArgs(session, frame_); },
       "captureId,page,frames"},
      {"parse markup", [&] { return BuildParseMarkupTraceArgs(document, 0); },
       "startLine,frame,url"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TraceArgsDictionary> data = c.build();
    const std::string json = JsonOf(*data);
    EXPECT_EQ(Sorted(TopLevelKeys(json)), SortedList(c.keys)) << c.builder << ": " << json;
    EXPECT_FALSE(Contains(json, "stackTrace")) << c.builder << ": " << json;
  }
}

// Values the keys hold: identities, one-based positions, priorities, a null request id.
TEST_F(TraceEventArgsTest, ValuesOfTheFields) {
  ASSERT_NE(element_, nullptr);
  const std::string frame = RefStringToUtf8(AddressText(frame_));
  EXPECT_EQ(RefStringToUtf8(AddressText(nullptr)), "0x0");
  const std::string invalidated = JsonOf(*BuildStyleInvalidatorTraceArgs(element_, "because"));
  EXPECT_TRUE(Contains(invalidated, R"("frame":")" + frame + "\"")) << invalidated;
  EXPECT_TRUE(Contains(invalidated, R"("nodeName":"p id='a' class='x y'")")) << invalidated;
  EXPECT_TRUE(Contains(invalidated, R"("reason":"because")")) << invalidated;
  EXPECT_EQ(JsonOf(*BuildScriptPositionTraceArgs("u", 4, 9)),
            R"({"columnNumber":10,"lineNumber":5,"url":"u"})");
  EXPECT_EQ(JsonOf(*BuildResourcePriorityTraceArgs(0, 4)),
            R"({"priority":"VeryHigh","requestId":""})");
  EXPECT_EQ(JsonOf(*BuildResourcePriorityTraceArgs(0, -1)), R"({"priority":"","requestId":""})");
  const std::string mark = JsonOf(*BuildLoadMarkTraceArgs(frame_));
  EXPECT_TRUE(Contains(mark, R"("isMainFrame":true,"page":")" + frame + "\"")) << mark;
  EXPECT_TRUE(Contains(JsonOf(*BuildLoadMarkTraceArgs(nullptr)), R"("isMainFrame":false)"));
  // The frame tree lists the frame itself first, without its URL's fragment.
  const std::string tree = JsonOf(*BuildFrameTreeTraceArgs(MakeProtocolText("s"), frame_));
  EXPECT_TRUE(Contains(tree, R"("frames":[{"frame":")" + frame + "\"")) << tree;
  EXPECT_FALSE(Contains(tree, "#")) << tree;
}

TEST_F(TraceEventArgsTest, QuadsAreEightDoublesInPointOrder) {
  TraceArgsDictionary data;
  AddQuadToTraceArgs(&data, "quad", FloatQuad{{1.5f, 2}, {3, 4}, {5, 6}, {7, 8.25f}});
  EXPECT_EQ(JsonOf(data), R"({"quad":[1.5,2.0,3.0,4.0,5.0,6.0,7.0,8.25]})");
}

TEST_F(TraceEventArgsTest, PseudoClassNames) {
  const struct {
    int32_t kind;
    const char* name;
  } cases[] = {{0, "unknown"}, {19, "hover"}, {21, "focus"}, {45, "root"},
               {88, "paused"}, {89, ""},      {-1, ""},      {1000, ""}};
  for (const auto& c : cases) EXPECT_STREQ(EnumName89(c.kind), c.name) << c.kind;
}

// Sixteen doubles: the start as stored, thirteen moments relative to it in milliseconds (-1 for
// one not reached), the last two marks as stored.
TEST_F(TraceEventArgsTest, ResourceTimingOrder) {
  LoadTimingRecord timing;
  timing.base_time = 10;
  for (int i = 1; i < 16; ++i) timing.marks[i] = 10 + i / 1000.0;
  timing.marks[3] = 0;
  TraceArgsDictionary data;
  AddResourceTimingToTraceArgs(timing, &data);
  const std::string json = JsonOf(data);
  EXPECT_EQ(Sorted(TopLevelKeys(json)),
            SortedList("requestTime,proxyStart,proxyEnd,dnsStart,dnsEnd,connectStart,connectEnd,"
                       "workerStart,workerReady,sendStart,sendEnd,receiveHeadersEnd,sslStart,"
                       "sslEnd,pushStart,pushEnd"));
  EXPECT_TRUE(Contains(json, R"("requestTime":10.0,)")) << json;
  EXPECT_TRUE(Contains(json, R"("dnsStart":-1.0,)")) << json;
  EXPECT_TRUE(Contains(json, R"("workerStart":12.0000)")) << json;
  EXPECT_TRUE(Contains(json, R"("pushStart":10.014,)")) << json;
  EXPECT_TRUE(Contains(json, R"("pushEnd":10.015,)")) << json;
}

// While script runs, the builders that always write the stack write its top frame; a function's
// own position names it (a bound function by its target).
TEST_F(TraceEventArgsTest, ScriptStackAndFunctionPosition) {
  // Stacks come from the instance's debugger link; the plain link reads the engine's own stack.
  v8::Isolate* isolate = frame_->isolate();
  EngineDebuggerLink* previous = EngineDebuggerLink::From(isolate);
  EngineDebuggerLink plain(isolate);
  if (previous == nullptr) EngineDebuggerLink::Install(isolate, &plain);
  std::string stacked;
  std::string called;
  std::string bound;
  DefineInFrame(frame_, "probe", [&](const v8::FunctionCallbackInfo<v8::Value>& info) {
    stacked = JsonOf(*BuildLayoutInvalidationTraceArgs(nullptr, "r"));
    called = JsonOf(*BuildFunctionCallTraceArgs(frame_->document(), info[0].As<v8::Function>()));
    bound = JsonOf(*BuildFunctionCallTraceArgs(frame_->document(), info[1].As<v8::Function>()));
  });
  RunInFrame(frame_,
             "function caller() { probe(named, named.bind(null)); }\n"
             "function named() {}\n"
             "caller(); 0");
  EXPECT_TRUE(Contains(
      stacked, R"("stackTrace":[{"columnNumber":21,"functionName":"caller","lineNumber":1,)"))
      << stacked;
  EXPECT_EQ(Sorted(TopLevelKeys(called)), SortedList("frame,functionName,scriptId,url,lineNumber"))
      << called;
  EXPECT_TRUE(Contains(called, R"("functionName":"named","lineNumber":2,)")) << called;
  EXPECT_TRUE(Contains(bound, R"("functionName":"named")")) << bound;
  EngineDebuggerLink::Install(isolate, previous);
}

// The stack of the gated builders follows the stack category: while it is on and script runs,
// the top frame is written; while it is off, nothing.
TEST_F(TraceEventArgsTest, GatedStackFollowsItsCategory) {
  v8::Isolate* isolate = frame_->isolate();
  EngineDebuggerLink* previous = EngineDebuggerLink::From(isolate);
  EngineDebuggerLink plain(isolate);
  if (previous == nullptr) EngineDebuggerLink::Install(isolate, &plain);
  std::vector<std::string> built;
  DefineInFrame(frame_, "probe", [&](const v8::FunctionCallbackInfo<v8::Value>&) {
    built.push_back(JsonOf(*BuildFrameTraceArgs(frame_)));
  });
  RunInFrame(frame_, "function gated() { probe(); }\ngated(); 0");
  TraceReader trace;
  trace.Start(kScriptStackTraceCategory);
  RunInFrame(frame_, "gated(); 0");
  // Outside script the category alone writes nothing.
  built.push_back(JsonOf(*BuildFrameTraceArgs(frame_)));
  (void)trace.Finish();
  ASSERT_EQ(built.size(), 3u);
  EXPECT_FALSE(Contains(built[0], "stackTrace")) << built[0];
  EXPECT_TRUE(Contains(built[1], R"("stackTrace":[{)")) << built[1];
  EXPECT_TRUE(Contains(built[1], R"("functionName":"gated")")) << built[1];
  EXPECT_FALSE(Contains(built[2], "stackTrace")) << built[2];
  EngineDebuggerLink::Install(isolate, previous);
}

}  // namespace
}  // namespace engine
