// The node-tree agent's highlights over a shown page: a tool's session paints them over the view's
// contents, a clear takes them down, and pick mode takes the page's mouse input to report the node
// the user points at.

#include "engine/inspector/page_highlight_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/inspector/page_inspection_session.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {
namespace {

// A 40x20 content box with 10px of padding, border and margin at the top left of the page: the
// margin covers 0-10, the border 10-20, the padding 20-30 and the content 30-70 across.
constexpr char kBoxPage[] =
    "<style>html, body { margin: 0 } div { margin: 10px; padding: 10px; border: 10px solid "
    "#000000; width: 40px; height: 20px; background: #ffffff }</style><div id=\"box\"></div>"
    "<script>document.addEventListener('mousedown', () => { document.title = 'pressed'; });"
    "document.addEventListener('mousemove', () => { document.title = 'moved'; });</script>";

constexpr char kColours[] =
    R"("contentColor":{"r":255,"g":0,"b":0},"paddingColor":{"r":0,"g":255,"b":0},)"
    R"("borderColor":{"r":0,"g":0,"b":255},"marginColor":{"r":255,"g":255,"b":0})";

class PageHighlightOverlayTest : public EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    Commit(kBoxPage);
    session_ = PageInspectionSession::Open(MainInProcessFrame(),
                                           [this](std::string text) { sent_.push_back(text); });
    Send(R"({"id":1,"method":"NodeTree.enable"})");
    Send(R"({"id":2,"method":"NodeTree.getRootNode","params":{"depth":-1}})");
  }
  void TearDown() override {
    session_.reset();
    EnginePageTest::TearDown();
  }

  void Send(const std::string& text) {
    sent_.clear();
    session_->DispatchMessage(text);
    runner_->RunUntilIdle();
  }
  bool SentHas(const std::string& part) const {
    for (const std::string& text : sent_) {
      if (text.find(part) != std::string::npos) return true;
    }
    return false;
  }
  // The node id of the box: the root's record went first, so a selector finds it.
  int BoxId() {
    Send(R"({"id":3,"method":"NodeTree.findFirstBySelector","params":{"nodeId":1,)"
         R"("selector":"#box"}})");
    const std::string& reply = sent_.back();
    size_t at = reply.find("\"nodeId\":");
    return at == std::string::npos ? 0 : std::stoi(reply.substr(at + 9));
  }
  uint32_t PixelAt(int x, int y) {
    gfx2d::Bitmap bitmap;
    if (!PaintIntoBitmap(&bitmap)) return 0;
    return bitmap.GetRow32(y)[x];
  }
  void Mouse(int32_t kind, float x, float y) {
    runtime_base::NativeMouseInput input = runtime_base::MakeNativeMouseInput(
        kind, x, y, x, y,
        kind == runtime_base::kInputPointerMove ? runtime_base::kMouseButtonNone
                                                : runtime_base::kMouseButtonLeft,
        kind == runtime_base::kInputPointerMove ? 0 : 1, 0, 1);
    view_->HandleMouseInput(input);
    runner_->RunUntilIdle();
  }

  std::unique_ptr<PageInspectionSession> session_;
  std::vector<std::string> sent_;
};

// Each box shows in its own colour over the page, the page elsewhere; a clear shows the page
// again.
TEST_F(PageHighlightOverlayTest, ANodeHighlightPaintsItsBoxesOverThePage) {
  const int box = BoxId();
  ASSERT_GT(box, 0);
  Send(std::string(R"({"id":4,"method":"NodeTree.highlightNodeArea","params":{"nodeId":)") +
       std::to_string(box) + R"(,"highlightConfig":{)" + kColours + "}}}");
  ASSERT_TRUE(SentHas(R"("id":4,"result")")) << sent_.back();
  struct Case {
    int x, y;
    uint32_t colour;
  } cases[] = {
      {5, 5, 0xFFFFFF00},      // margin
      {15, 15, 0xFF0000FF},    // border
      {25, 25, 0xFF00FF00},    // padding
      {45, 40, 0xFFFF0000},    // content
      {300, 300, 0xFFFFFFFF},  // the page's canvas
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(PixelAt(c.x, c.y), c.colour);
  }
  Send(R"({"id":5,"method":"NodeTree.clearHighlight"})");
  EXPECT_EQ(PixelAt(15, 15), 0xFF000000u);  // the page's own border
  EXPECT_EQ(PixelAt(45, 40), 0xFFFFFFFFu);
}

// A translucent fill mixes with the page; an outline of its own colour rims the quad.
TEST_F(PageHighlightOverlayTest, ARectangleIsFilledAndOutlined) {
  Send(R"({"id":4,"method":"NodeTree.highlightRectangle","params":{"x":100,"y":100,)"
       R"("width":50,"height":50,"color":{"r":0,"g":0,"b":255,"a":0.5},)"
       R"("outlineColor":{"r":255,"g":0,"b":0}}})");
  auto red = [](uint32_t pixel) { return static_cast<int>((pixel >> 16) & 0xFF); };
  // Blue at half over white: full blue, half red and green.
  const uint32_t inside = PixelAt(125, 125);
  EXPECT_EQ(inside & 0xFF, 0xFFu) << std::hex << inside;
  EXPECT_NEAR(red(inside), 0x80, 2) << std::hex << inside;
  // The outline runs along the left edge, redder than the fill.
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(PaintIntoBitmap(&bitmap));
  int edge = 0;
  for (int x = 98; x <= 102; ++x) edge = std::max(edge, red(bitmap.GetRow32(125)[x]));
  EXPECT_GT(edge, red(inside) + 0x20);
  EXPECT_EQ(PixelAt(200, 200), 0xFFFFFFFFu);
}

// In pick mode a move highlights the node under the pointer and a press picks it: the tool hears
// of the node, pick mode ends, and the page saw none of it (its title stays). The next press
// reaches the page again.
TEST_F(PageHighlightOverlayTest, PickModeReportsTheNodeUnderThePointer) {
  const int box = BoxId();
  ASSERT_GT(box, 0);
  Send(std::string(R"({"id":4,"method":"NodeTree.setPickMode","params":{"mode":"pick",)") +
       R"("highlightConfig":{)" + kColours + "}}}");
  ASSERT_TRUE(SentHas(R"("id":4,"result")")) << sent_.back();

  Mouse(runtime_base::kInputPointerMove, 45, 40);
  EXPECT_EQ(PixelAt(15, 15), 0xFF0000FFu);  // the box's border
  Mouse(runtime_base::kInputPointerMove, 300, 300);
  EXPECT_EQ(PixelAt(15, 15), 0xFFFF0000u);  // inside the content of the root element's box
  Mouse(runtime_base::kInputPointerMove, 45, 40);
  sent_.clear();
  Mouse(runtime_base::kInputButtonDown, 45, 40);
  EXPECT_TRUE(SentHas(R"({"method":"NodeTree.nodeIndicated","params":{"nodeId":)" +
                      std::to_string(box) + "}}"))
      << (sent_.empty() ? "nothing sent" : sent_.back());
  Mouse(runtime_base::kInputButtonUp, 45, 40);
  EXPECT_EQ(main_.title, u"");
  EXPECT_EQ(PixelAt(45, 40), 0xFFFFFFFFu);  // the pick took the highlight down

  Mouse(runtime_base::kInputButtonDown, 45, 40);
  EXPECT_EQ(main_.title, u"pressed");
}

// Turning the domain off leaves pick mode: the page has its mouse back.
TEST_F(PageHighlightOverlayTest, DisablingTheDomainEndsPickMode) {
  Send(std::string(R"({"id":4,"method":"NodeTree.setPickMode","params":{"mode":"pick",)") +
       R"("highlightConfig":{)" + kColours + "}}}");
  Mouse(runtime_base::kInputPointerMove, 45, 40);
  EXPECT_EQ(main_.title, u"");
  Send(R"({"id":5,"method":"NodeTree.disable"})");
  Mouse(runtime_base::kInputPointerMove, 46, 40);
  EXPECT_EQ(main_.title, u"moved");
  EXPECT_EQ(PixelAt(45, 40), 0xFFFFFFFFu);
}

// The front end's ask for the element at a point: the client hears the element's stable id as a
// reveal request, at once while the node tree is enabled, else at its next enable; a point outside
// the page's view asks nothing.
TEST_F(PageHighlightOverlayTest, AnElementAtAPointIsRevealedToTheClient) {
  sent_.clear();
  session_->InspectElementAt(45, 40);
  runner_->RunUntilIdle();
  ASSERT_TRUE(SentHas(R"("method":"NodeTree.revealRequested")"))
      << (sent_.empty() ? "nothing sent" : sent_.back());
  const std::string revealed = sent_.back();

  Send(R"({"id":5,"method":"NodeTree.disable"})");
  sent_.clear();
  session_->InspectElementAt(45, 40);
  runner_->RunUntilIdle();
  EXPECT_FALSE(SentHas("revealRequested"));
  Send(R"({"id":6,"method":"NodeTree.enable"})");
  EXPECT_TRUE(SentHas(revealed.substr(0, revealed.find('}') + 1))) << revealed;

  for (const auto& [x, y] : {std::pair{-5, 40}, std::pair{45, -1}, std::pair{800, 40}}) {
    sent_.clear();
    session_->InspectElementAt(x, y);
    runner_->RunUntilIdle();
    EXPECT_FALSE(SentHas("revealRequested")) << x << "," << y;
  }
}

}  // namespace
}  // namespace engine
