#include "engine/inspector/box_geometry.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/heap/string_accumulator.h"
#include "engine/inspector/node_tree_bindings.h"
#include "engine/inspector/page_inspection_session.h"
#include "engine/inspector/protocol_messages.h"
#include "engine/inspector/protocol_value.h"

namespace engine {
namespace {

using runtime_base::LayoutQuad;

// A page whose box `s` has known edges: margin 3, border 2, padding 5, a 100 x 50 content box,
// scrollbars on both axes, placed with its margin box at (10, 20).
class BoxGeometryTest : public EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    Commit("<!doctype html><body style='margin:0'>"
           "<div id=s style='position:absolute; left:10px; top:20px; width:100px; "
           "height:50px; padding:5px; border:2px solid; margin:3px; overflow:scroll'>"
           "</div><div id=gone style='display:none'></div></body>");
    frame_ = MainInProcessFrame();
  }
  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
  void Layout() { frame_->document()->UpdateStyleAndLayoutForNode(ById("s")); }

  InProcessFrame* frame_ = nullptr;
};

std::vector<double> RectQuad(double x, double y, double width, double height) {
  return {x, y, x + width, y, x + width, y + height, x, y + height};
}

// The scrollbar gutters belong to the content and padding boxes; the border box is the frame.
TEST_F(BoxGeometryTest, QuadsOfABoxWithScrollbars) {
  Layout();
  std::unique_ptr<NodeTreeBoxModelRecord> record;
  ASSERT_TRUE(BuildBoxGeometry(ById("s"), &record));
  EXPECT_EQ(*record->margin, RectQuad(10, 20, 120, 70));
  EXPECT_EQ(*record->border, RectQuad(13, 23, 114, 64));
  EXPECT_EQ(*record->padding, RectQuad(15, 25, 110, 60));
  EXPECT_EQ(*record->content, RectQuad(20, 30, 100, 50));
  EXPECT_EQ(record->width, 114);
  EXPECT_EQ(record->height, 64);
  // Nothing for an element without a box, or a node that is not in a document with a view.
  std::unique_ptr<NodeTreeBoxModelRecord> none;
  EXPECT_FALSE(BuildBoxGeometry(ById("gone"), &none));
  EXPECT_FALSE(BuildBoxGeometry(frame_->document()->CreateElement(HtmlTagName("div")), &none));
  EXPECT_EQ(none, nullptr);
}

// An inline's boxes come from its line parts: top and bottom margins do not apply, so its margin
// quad's top edge is its border quad's, while left and right margins widen it.
TEST_F(BoxGeometryTest, QuadsOfAnInline) {
  Commit("<!doctype html><body style='margin:0; font:10px/20px monospace'>"
         "<div style='position:absolute; left:0; top:0; width:500px'>ab<span id=i "
         "style='margin:20px 4px 20px 6px; border:2px solid; padding:3px'>xyz</span></div>");
  frame_ = MainInProcessFrame();
  frame_->document()->UpdateStyleAndLayoutForNode(ById("i"));
  std::unique_ptr<NodeTreeBoxModelRecord> record;
  ASSERT_TRUE(BuildBoxGeometry(ById("i"), &record));
  const std::vector<double>& m = *record->margin;
  const std::vector<double>& b = *record->border;
  const std::vector<double>& p = *record->padding;
  const std::vector<double>& c = *record->content;
  EXPECT_EQ(m[1], b[1]);  // top edges
  EXPECT_EQ(m[5], b[5]);  // bottom edges
  EXPECT_EQ(m[0], b[0] - 6);
  EXPECT_EQ(m[2], b[2] + 4);
  // Across, edges are whole pixels; down, the line's font places them on fractions that snap
  // on their own.
  EXPECT_EQ(p[0], b[0] + 2);
  EXPECT_EQ(c[0], p[0] + 3);
  EXPECT_NEAR(p[1], b[1] + 2, 1);
  EXPECT_NEAR(c[1], p[1] + 3, 1);
  EXPECT_NEAR(c[5], b[5] - 5, 1);
  EXPECT_EQ(c[2], b[2] - 5);
  EXPECT_GT(c[2], c[0]);
  EXPECT_EQ(record->width, static_cast<int32_t>(b[2] - b[0]));
}

// Points snap to whole pixels, halves away from zero; far values saturate, and a coordinate that
// is not a number becomes 0.
TEST_F(BoxGeometryTest, ViewportMappingSnapsEveryPoint) {
  Layout();
  struct Case {
    float in;
    float out;
  } cases[] = {
      {10.5f, 11},
      {-10.5f, -11},
      {10.4f, 10},
      {-0.4f, 0},
      {NAN, 0},
      {3e9f, static_cast<float>(INT32_MAX)},
      {-3e9f, static_cast<float>(INT32_MIN)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    LayoutQuad quad{{c.in, 1}, {2, c.in}, {c.in, c.in}, {0, 0}};
    MapQuadToViewport(*frame_->view(), &quad);
    EXPECT_EQ(quad.p1.x, c.out);
    EXPECT_EQ(quad.p2.y, c.out);
    EXPECT_EQ(quad.p3.x, c.out);
    EXPECT_EQ(quad.p1.y, 1);
  }
}

// A path array's text, for comparing whole arrays.
std::string PathText(const std::vector<std::unique_ptr<ProtocolValue>>& path) {
  std::string text;
  for (const auto& value : path) {
    if (!text.empty()) text += ' ';
    StringAccumulator json;
    value->WriteJson(&json);
    RefString out;
    json.ToString(&out);
    text += ProtocolTextToUtf8(out);
  }
  return text;
}

// A float's shape-outside comes with its box model: the shape and the shape grown by its margin
// as viewport paths, and the bounds of what they cover. An inset rectangle is four lines; its
// margin rounds each corner by the margin. Boxes without a float-wrapping shape have none.
TEST_F(BoxGeometryTest, AFloatsShapeOutside) {
  Commit("<!doctype html><body style='margin:0'><div style='padding:20px 0 0 30px'>"
         "<div id=f style='float:left; width:100px; height:100px; margin:5px; "
         "shape-outside:inset(10px); shape-margin:4px'></div>"
         "<div id=p style='float:left; width:100px; height:100px; "
         "shape-outside:polygon(0 0, 100px 0, 0 100px); shape-margin:10px'></div>"
         "<div id=plain style='float:left; width:10px; height:10px'></div>"
         "<div id=still style='width:10px; height:10px; shape-outside:inset(1px)'></div>"
         "</div></body>");
  frame_ = MainInProcessFrame();
  frame_->document()->UpdateStyleAndLayoutForNode(ById("f"));
  std::unique_ptr<NodeTreeBoxModelRecord> record;
  ASSERT_TRUE(BuildBoxGeometry(ById("f"), &record));
  ASSERT_NE(record->shape_outside, nullptr);
  // The margin box starts at (30, 20): the inset rectangle is (40, 30) to (130, 120).
  EXPECT_EQ(PathText(*record->shape_outside->shape),
            "\"M\" 40 30 \"L\" 130 30 \"L\" 130 120 \"L\" 40 120 \"L\" 40 30 \"Z\"");
  const std::string margin = PathText(*record->shape_outside->margin_shape);
  EXPECT_EQ(margin.rfind("\"M\" 40 26 \"L\" 130 26 \"C\"", 0), 0u) << margin;
  EXPECT_EQ(std::count(margin.begin(), margin.end(), 'C'), 4) << margin;
  EXPECT_EQ(*record->shape_outside->bounds, RectQuad(36, 26, 98, 98));

  // A polygon's margin is traced band by band: its bounds reach the margin beyond each vertex.
  ASSERT_TRUE(BuildBoxGeometry(ById("p"), &record));
  ASSERT_NE(record->shape_outside, nullptr);
  EXPECT_EQ(PathText(*record->shape_outside->shape).rfind("\"M\" 140 20 \"L\" 240 20", 0), 0u);
  EXPECT_EQ(*record->shape_outside->bounds, RectQuad(130, 10, 120, 120));

  for (const char* id : {"plain", "still"}) {
    ASSERT_TRUE(BuildBoxGeometry(ById(id), &record)) << id;
    EXPECT_EQ(record->shape_outside, nullptr) << id;
  }
}

// Copying a path array into a value list: anything but an array is refused with an error.
TEST_F(BoxGeometryTest, PathArraysCopyIntoValueLists) {
  ProtocolArray array;
  array.Append(std::make_unique<ProtocolString>(MakeProtocolText("M")));
  array.Append(std::make_unique<ProtocolScalar>(1.5));
  ProtocolErrorCollector errors;
  auto list = ProtocolArrayToValueList(&array, &errors);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(PathText(*list), "\"M\" 1.5");
  EXPECT_FALSE(errors.HasErrors());
  ProtocolString text(MakeProtocolText("M"));
  EXPECT_EQ(ProtocolArrayToValueList(&text, &errors), nullptr);
  EXPECT_TRUE(errors.HasErrors());
}

// Through the page's inspection session: the box-geometry command answers the quads.
TEST_F(BoxGeometryTest, ThroughThePageSession) {
  std::vector<std::string> sent;
  auto session =
      PageInspectionSession::Open(frame_, [&sent](std::string text) { sent.push_back(text); });
  session->DispatchMessage(R"({"id":1,"method":"NodeTree.enable"})");
  session->DispatchMessage(R"({"id":2,"method":"NodeTree.getRootNode","params":{"depth":-1}})");
  // Ids in tree order: the document, doctype, html, head, body, div s (6).
  session->DispatchMessage(R"({"id":3,"method":"NodeTree.getBoxGeometry","params":{"nodeId":6}})");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2],
            R"({"id":3,"result":{"model":{"content":[20,30,120,30,120,80,20,80],)"
            R"("padding":[15,25,125,25,125,85,15,85],"border":[13,23,127,23,127,87,13,87],)"
            R"("margin":[10,20,130,20,130,90,10,90],"width":114,"height":64}}})");
  session->DispatchMessage(R"({"id":4,"method":"NodeTree.getBoxGeometry","params":{"nodeId":7}})");
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_NE(sent[3].find(R"("code":-32000)"), std::string::npos) << sent[3];
}

}  // namespace
}  // namespace engine
