#include "engine/inspector/node_highlight.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/heap/string_accumulator.h"
#include "engine/inspector/page_inspection_session.h"

namespace engine {
namespace {

std::string Json(const ProtocolValue* value) {
  if (value == nullptr) return "null";
  StringAccumulator text;
  value->WriteJson(&text);
  RefString out;
  text.ToString(&out);
  return ProtocolTextToUtf8(out);
}

class NodeHighlightTest : public EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    Commit("<!doctype html><style>#p::before{content:'x'} #q::after{content:'y'}</style>"
           "<body style='margin:0'>"
           "<div id=s class='a b a' style='position:absolute; left:10px; top:20px; width:100px; "
           "height:50px; padding:5px; border:2px solid; margin:3px'></div>"
           "<div id=gone class=c style='display:none'></div>"
           "<span id=p></span><span id=q class='k'></span>"
           "<div id=f style='width:33.3333px; height:1px'></div>"
           "<div id=huge style='width:40000000px; height:1px'></div></body>");
    frame_ = MainInProcessFrame();
    frame_->document()->UpdateStyleAndLayoutForNode(ById("s"));
  }
  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }

  InProcessFrame* frame_ = nullptr;
};

// With the default colours every alpha is 0, yet only an all-zero colour counts as no outline:
// the content path carries one, the other three do not.
TEST_F(NodeHighlightTest, BoxPathsWithDefaultColours) {
  NodeHighlight highlight = BuildNodeHighlight(ById("s"), DefaultHighlightSettings(), false);
  EXPECT_EQ(highlight.element_info(), nullptr);
  EXPECT_EQ(Json(&highlight.paths()),
            R"j([{"path":["M",20,30,"L",120,30,"L",120,80,"L",20,80,"Z"],)j"
            R"j("fillColor":"rgba(255, 0, 0, 0)","outlineColor":"rgba(128, 0, 0, 0)","name":"content"},)j"
            R"j({"path":["M",15,25,"L",125,25,"L",125,85,"L",15,85,"Z"],)j"
            R"j("fillColor":"rgba(0, 255, 0, 0)","name":"padding"},)j"
            R"j({"path":["M",13,23,"L",127,23,"L",127,87,"L",13,87,"Z"],)j"
            R"j("fillColor":"rgba(0, 0, 255, 0)","name":"border"},)j"
            R"j({"path":["M",10,20,"L",130,20,"L",130,90,"L",10,90,"Z"],)j"
            R"j("fillColor":"rgba(255, 255, 255, 0)","name":"margin"}])j");
  // A record made without the defaults has no outline anywhere; the event-target box is the
  // border quad alone.
  HighlightSettings bare;
  bare.border_color = 0xFF000000u;
  NodeHighlight plain = BuildNodeHighlight(ById("s"), bare, false);
  ASSERT_EQ(plain.paths().size(), 4u);
  EXPECT_EQ(Json(plain.paths().at(0)).find("outlineColor"), std::string::npos);
  std::string plain_object = Json(plain.ToProtocolObject().get());
  EXPECT_NE(plain_object.find(R"j("showRulers":false,"showExtensionLines":false,"displayAsMaterial":false})j"),
            std::string::npos) << plain_object;
  NodeHighlight target;
  target.AppendEventTargetBox(ById("s"), 0xFF808080u);
  EXPECT_EQ(Json(&target.paths()),
            R"j([{"path":["M",13,23,"L",127,23,"L",127,87,"L",13,87,"Z"],"fillColor":"rgb(128, 128, 128)"}])j");
  target.AppendEventTargetBox(ById("gone"), 0xFF808080u);
  EXPECT_EQ(target.paths().size(), 1u);
}

// A float with a shape-outside shows its shape and its margin shape ahead of its boxes, in the
// shape colours and with no outline; a shape with nothing to outline shows its bounds.
TEST_F(NodeHighlightTest, ShapeOutsidePaths) {
  Commit("<!doctype html><body style='margin:0'>"
         "<div id=f style='float:left; width:100px; height:100px; "
         "shape-outside:inset(10px); shape-margin:4px'></div>"
         "<div id=flat style='float:left; width:100px; height:100px; "
         "shape-outside:inset(10px 10px 90px 10px)'></div></body>");
  frame_ = MainInProcessFrame();
  frame_->document()->UpdateStyleAndLayoutForNode(ById("f"));
  HighlightSettings settings;
  settings.shape_color = 0xFF000001u;
  settings.shape_margin_color = 0xFF000002u;
  NodeHighlight highlight = BuildNodeHighlight(ById("f"), settings, false);
  ASSERT_EQ(highlight.paths().size(), 6u);
  EXPECT_EQ(Json(highlight.paths().at(0)),
            R"j({"path":["M",10,10,"L",90,10,"L",90,90,"L",10,90,"L",10,10,"Z"],)j"
            R"j("fillColor":"rgb(0, 0, 1)"})j");
  const std::string margin = Json(highlight.paths().at(1));
  EXPECT_EQ(margin.rfind(R"j({"path":["M",10,6,"L",90,6,"C",)j", 0), 0u) << margin;
  EXPECT_NE(margin.find(R"j("fillColor":"rgb(0, 0, 2)"})j"), std::string::npos) << margin;
  EXPECT_NE(Json(highlight.paths().at(2)).find(R"j("name":"content")j"), std::string::npos);
  // An inset that leaves no height: its bounds, a quad of no area, stand for it.
  NodeHighlight flat = BuildNodeHighlight(ById("flat"), settings, false);
  ASSERT_EQ(flat.paths().size(), 5u);
  EXPECT_EQ(Json(flat.paths().at(0)),
            R"j({"path":["M",100,0,"L",100,0,"L",100,0,"L",100,0,"Z"],"fillColor":"rgb(0, 0, 1)"})j");
}

// The element info: tag, id, classes without repeats, the pseudo-element suffixes, and the size
// only for a node that shows a box.
TEST_F(NodeHighlightTest, ElementInfo) {
  Element* before = ById("p")->GetPseudoElement(kPseudoKindBefore);
  Element* after = ById("q")->GetPseudoElement(kPseudoKindAfter);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(after, nullptr);
  struct Case {
    Element* element;
    const char* info;
  } cases[] = {
      {ById("s"), R"j({"tagName":"div","idValue":"s","className":".a.b","nodeWidth":"114","nodeHeight":"64"})j"},
      {ById("gone"), R"j({"tagName":"div","idValue":"gone","className":".c"})j"},
      {before, R"j({"tagName":"span","idValue":"p","className":"::before",)j"},
      {after, R"j({"tagName":"span","idValue":"q","className":".k::after",)j"},
      {ById("f"), R"j({"tagName":"div","idValue":"f","nodeWidth":"33.3281","nodeHeight":"1"})j"},
  };
  for (const Case& c : cases) {
    std::string info = Json(BuildElementInfo(c.element).get());
    SCOPED_TRACE(info);
    EXPECT_EQ(info.substr(0, strlen(c.info)), c.info);
  }
  // A node without a box: no paths, but the info is still built.
  NodeHighlight gone = BuildNodeHighlight(ById("gone"), DefaultHighlightSettings(), true);
  EXPECT_EQ(gone.paths().size(), 0u);
  ASSERT_NE(gone.element_info(), nullptr);
  EXPECT_EQ(Json(gone.ToProtocolObject().get()),
            R"j({"paths":[],"showRulers":true,"showExtensionLines":true,)j"
            R"j("elementInfo":{"tagName":"div","idValue":"gone","className":".c"},)j"
            R"j("displayAsMaterial":false})j");
}

// Sizes keep six significant digits and never switch to an exponent; lengths past the layout
// engine's range saturate instead of wrapping.
TEST_F(NodeHighlightTest, SizeText) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{100, "100"}, {0.5, "0.5"}, {33.333333, "33.3333"}, {1234567, "1234570"},
               {-2.25, "-2.25"}, {NAN, "0"}, {INFINITY, "0"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ProtocolTextToUtf8(HighlightSizeText(c.value)), c.text) << c.value;
  }
  std::string info = Json(BuildElementInfo(ById("huge")).get());
  EXPECT_NE(info.find(R"j("nodeWidth":"33554400")j"), std::string::npos) << info;
  NodeHighlight highlight = BuildNodeHighlight(ById("huge"), DefaultHighlightSettings(), false);
  ASSERT_EQ(highlight.paths().size(), 4u);
  EXPECT_NE(Json(highlight.paths().at(2)).find(R"j("L",33554432,)j"), std::string::npos)
      << Json(highlight.paths().at(2));
}

// Through the page's inspection session: the highlight-description command answers the highlight
// with the default colours and the element info.
TEST_F(NodeHighlightTest, ThroughThePageSession) {
  std::vector<std::string> sent;
  auto session =
      PageInspectionSession::Open(frame_, [&sent](std::string text) { sent.push_back(text); });
  session->DispatchMessage(R"j({"id":1,"method":"NodeTree.enable"})j");
  session->DispatchMessage(R"j({"id":2,"method":"NodeTree.getRootNode","params":{"depth":-1}})j");
  session->DispatchMessage(
      R"j({"id":3,"method":"NodeTree.getHighlightDescription","params":{"nodeId":8}})j");
  ASSERT_EQ(sent.size(), 3u);
  const std::string prefix =
      R"j({"id":3,"result":{"description":{"paths":[{"path":["M",20,30,"L",120,30,"L",120,80,)j"
      R"j("L",20,80,"Z"],"fillColor":"rgba(255, 0, 0, 0)","outlineColor":"rgba(128, 0, 0, 0)",)j";
  const std::string tail =
      R"j(],"showRulers":true,"showExtensionLines":true,"elementInfo":{"tagName":"div",)j"
      R"j("idValue":"s","className":".a.b","nodeWidth":"114","nodeHeight":"64"},)j"
      R"j("displayAsMaterial":false}}})j";
  EXPECT_EQ(sent[2].substr(0, prefix.size()), prefix) << sent[2];
  ASSERT_GT(sent[2].size(), tail.size());
  EXPECT_EQ(sent[2].substr(sent[2].size() - tail.size()), tail) << sent[2];
  session->DispatchMessage(
      R"j({"id":4,"method":"NodeTree.getHighlightDescription","params":{"nodeId":9999}})j");
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_NE(sent[3].find(R"j("code":-32000)j"), std::string::npos) << sent[3];
}

}  // namespace
}  // namespace engine
