// Timeline tracing of a running page: while an inspection session is open and a trace capture
// runs over it, the page's markup parsing and its script function calls leave timeline events
// with their arguments; and the layout arguments read the page's real layout tree (its object
// counts, its generating nodes).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/time/time_values.h"
#include "engine/bindings/support/test/trace_reader.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_id_registry.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/inspector/page_inspection_session.h"
#include "engine/inspector/timeline_trace_hooks.h"
#include "engine/inspector/trace_event_args.h"
#include "engine/layout/layout_node.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

std::vector<std::string> Lines(const std::string& all) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(all.substr(at, end - at));
  }
  return lines;
}

std::vector<std::string> Named(const std::vector<std::string>& events, const char* name) {
  std::vector<std::string> named;
  for (const std::string& event : events) {
    if (Contains(event, std::string(R"("name":")") + name + "\"")) named.push_back(event);
  }
  return named;
}

std::string JsonOf(const TraceArgsDictionary& data) {
  std::string json;
  data.AppendAsJson(&json);
  return json;
}

class TimelineTracePageTest : public RenderedFrameTest {
 protected:
  void TearDown() override {
    session_.reset();
    RenderedFrameTest::TearDown();
  }
  void Open() {
    session_ = PageInspectionSession::Open(
        frame_, [this](std::string text) { sent_.push_back(std::move(text)); });
  }
  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }

  std::unique_ptr<PageInspectionSession> session_;
  std::vector<std::string> sent_;
};

// The page is parsed in one pump over ten lines, runs its script, and a timer calls a function
// from outside script; that function calls another, which is part of its caller's event.
TEST_F(TimelineTracePageTest, ParsingAndCallsOfARunningPage) {
  frame_ = NewFrame("https", "a.example");
  Open();
  TraceReader trace;
  trace.Start("kiln.timeline,kiln.timeline.counters");
  session_->DispatchMessage(R"({"id":1,"method":"TraceCapture.beginCapture"})");
  ShowPage(
      "<!doctype html>\n<html>\n<body>\n<p id=a>text</p>\n<script>\n"
      "function inner() { return 1; }\n"
      "function tick() { document.getElementById('a').textContent = 'x' + inner(); }\n"
      "setTimeout(tick, 0);\n</script>\n</body>");
  runner_->AdvanceBy(base::Duration::FromMilliseconds(10));
  view_->RunFullLifecycle();
  session_->DispatchMessage(R"({"id":2,"method":"TraceCapture.endCapture"})");
  const std::vector<std::string> events = Lines(trace.Finish());
  EXPECT_EQ(Run("document.getElementById('a').textContent"), "x1");

  const std::vector<std::string> parse = Named(events, kParseMarkupEvent);
  ASSERT_GE(parse.size(), 2u);
  EXPECT_TRUE(Contains(parse.front(), R"("ph":"B")")) << parse.front();
  EXPECT_TRUE(Contains(parse.front(), R"("startLine":0,)")) << parse.front();
  EXPECT_TRUE(Contains(parse.front(), R"("url":"https://a.example/")")) << parse.front();
  EXPECT_TRUE(Contains(parse.back(), R"("ph":"E")")) << parse.back();
  // The begins and ends pair; the last chunk ends on the markup's last line (9) less one.
  size_t begins = 0;
  for (const std::string& event : parse) begins += Contains(event, R"("ph":"B")") ? 1 : 0;
  EXPECT_EQ(begins * 2, parse.size());
  EXPECT_TRUE(Contains(parse.back(), R"("endLine":8)")) << parse.back();

  // One call from outside script: the timer's; inner() is part of it.
  const std::vector<std::string> calls = Named(events, kFunctionCallEvent);
  ASSERT_EQ(calls.size(), 2u) << trace.Finish();
  EXPECT_TRUE(Contains(calls[0], R"("ph":"B")")) << calls[0];
  EXPECT_TRUE(Contains(calls[0], R"("functionName":"tick")")) << calls[0];
  EXPECT_TRUE(Contains(calls[0], R"("lineNumber":7)")) << calls[0];
  EXPECT_TRUE(Contains(calls[1], R"("ph":"E")")) << calls[1];
  // The counters follow each parsed chunk and each call.
  EXPECT_GE(Named(events, kCountersEvent).size(), 2u);
}

// The layout object counts: every node counts once, and as dirty when any of its five
// needs-layout bits (0 to 4) is set; another bit does not make it dirty.
TEST_F(TimelineTracePageTest, DirtyCountsOverTheFiveNeedsLayoutBits) {
  frame_ = NewFrame("https", "a.example");
  ShowPage("<!doctype html><div id=a><p>text</p></div>");
  view_->RunFullLifecycle();
  const std::string clean = JsonOf(*BuildLayoutBeginTraceArgs(view_.get()));
  ASSERT_TRUE(Contains(clean, R"({"dirtyObjects":0,"frame":")")) << clean;
  EXPECT_TRUE(Contains(clean, R"("partialLayout":false,"totalObjects":6})")) << clean;
  LayoutNode* box = ById("a")->GetLayoutNode();
  ASSERT_NE(box, nullptr);
  const uint32_t saved = box->flags_a();
  const struct {
    uint32_t bit;
    int dirty;
  } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 0}};
  for (const auto& c : cases) {
    box->SetFlagA(0x1fu, false);
    box->SetFlagA(1u << c.bit);
    const std::string json = JsonOf(*BuildLayoutBeginTraceArgs(view_.get()));
    EXPECT_TRUE(Contains(json, "\"dirtyObjects\":" + std::to_string(c.dirty) + ","))
        << c.bit << ": " << json;
    box->SetFlagA(1u << c.bit, false);
  }
  box->SetFlagA(saved);
}

// A pseudo-element's box names the element it stands on; an anonymous box names the nearest
// ancestor with a node; a laid-out root has its quad and node.
TEST_F(TimelineTracePageTest, GeneratingNodesOfBoxes) {
  frame_ = NewFrame("https", "a.example");
  ShowPage(
      "<!doctype html><style>#a::before { content: 'b'; display: block }</style>"
      "<div id=a><span>text</span><div>block</div></div>");
  view_->RunFullLifecycle();
  Element* a = ById("a");
  ASSERT_NE(a, nullptr);
  const std::string id = "\"nodeId\":" + std::to_string(NodeIdRegistry::Get().IdForNode(a));
  PseudoElement* before = a->GetPseudoElement(3);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(before->GetLayoutNode(), nullptr);
  const std::string pseudo = JsonOf(*BuildLayoutNodeTraceArgs(before->GetLayoutNode()));
  EXPECT_TRUE(Contains(pseudo, id)) << pseudo;
  // The span sits in an anonymous block beside the block child.
  LayoutNode* anonymous = nullptr;
  for (LayoutNode* child = a->GetLayoutNode()->FirstChild(); child != nullptr;
       child = child->NextSibling()) {
    if (child->IsAnonymous()) anonymous = child;
  }
  ASSERT_NE(anonymous, nullptr);
  const std::string named = JsonOf(*BuildLayoutInvalidationTraceArgs(anonymous, "r"));
  EXPECT_TRUE(Contains(named, id + R"(,"nodeName":"DIV id='a'")")) << named;
  const std::string end = JsonOf(*BuildLayoutEndTraceArgs(a->GetLayoutNode()));
  EXPECT_TRUE(Contains(end, R"(,"root":[)")) << end;
  EXPECT_TRUE(
      Contains(end, "\"layoutRootId\":" + std::to_string(NodeIdRegistry::Get().IdForNode(a))))
      << end;
}

// The frame view's invalidation events are built by the same builder: for a node the same
// dictionary, and without one that of the layout root, whose node is the document (a node name,
// never the layout class).
TEST_F(TimelineTracePageTest, TheFrameViewBuildsInvalidationsWithTheSameBuilder) {
  frame_ = NewFrame("https", "a.example");
  ShowPage("<!doctype html><body><p id=a>text</p></body>");
  view_->RunFullLifecycle();
  LayoutNode* root = frame_->document()->layout_view();
  ASSERT_NE(root, nullptr);
  LayoutNode* box = ById("a")->GetLayoutNode();
  ASSERT_NE(box, nullptr);
  for (const LayoutNode* node : {box, root}) {
    EXPECT_EQ(JsonOf(*view_->BuildLayoutInvalidationTraceArgs(node, "r")),
              JsonOf(*BuildLayoutInvalidationTraceArgs(node, "r")));
  }
  const std::string whole = JsonOf(*view_->BuildLayoutInvalidationTraceArgs(nullptr, "r"));
  EXPECT_EQ(whole, JsonOf(*BuildLayoutInvalidationTraceArgs(root, "r")));
  const std::string frame = RefStringToUtf8(AddressText(frame_));
  EXPECT_TRUE(Contains(whole, R"("frame":")" + frame + "\"")) << whole;
  EXPECT_TRUE(Contains(whole, R"("nodeName":"#document")")) << whole;
  EXPECT_FALSE(Contains(whole, "LayoutView")) << whole;
  const std::string id = std::to_string(NodeIdRegistry::Get().IdForNode(frame_->document()));
  EXPECT_TRUE(Contains(whole, "\"nodeId\":" + id + ",")) << whole;
}

// A paint's clip is a quad of the root frame: the rectangle's corners (top-left, top-right,
// bottom-right, bottom-left) mapped from the box into the document, in whole pixels.
TEST_F(TimelineTracePageTest, PaintClipIsARootFrameQuad) {
  frame_ = NewFrame("https", "a.example");
  ShowPage(
      "<!doctype html><body style='margin: 0'><div style='height: 30px'></div>"
      "<div id=a style='margin-left: 20px; width: 50px; height: 40px'></div></body>");
  view_->RunFullLifecycle();
  LayoutNode* box = ById("a")->GetLayoutNode();
  ASSERT_NE(box, nullptr);
  const runtime_base::SubpixelRect clip = runtime_base::SubpixelRect::FromInt(1, 2, 10, 5);
  const FloatQuad quad = MapRectToRootFrameQuad(box, clip);
  const float expected[8] = {21, 32, 31, 32, 31, 37, 21, 37};
  const float got[8] = {quad.p1.x, quad.p1.y, quad.p2.x, quad.p2.y,
                        quad.p3.x, quad.p3.y, quad.p4.x, quad.p4.y};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], expected[i]) << i;
  const std::string paint = JsonOf(*BuildPaintTraceArgs(box, clip, 0));
  EXPECT_TRUE(Contains(paint, R"("clip":[21.0,32.0,31.0,32.0,31.0,37.0,21.0,37.0])")) << paint;
  EXPECT_TRUE(Contains(paint, R"("layerId":0,)")) << paint;
}

}  // namespace
}  // namespace engine
