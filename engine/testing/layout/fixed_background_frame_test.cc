// Boxes whose backgrounds stay with the viewport: the frame view keeps them in its set of
// fixed-background objects (each repainted where it stands as the view scrolls) while a layer of
// their background is a fixed image, and lets them go when that stops or the box is torn down.
// The document element's and the body's backgrounds, which the canvas takes, count for the view
// root.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view_layout_support.h"
#include "engine/frame/frame_view_services_stand_in.h"
#include "engine/layout/layout_node.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

constexpr char kFixedImage[] = "linear-gradient(#ff0000 50px, #0000ff 50px) fixed";

class FixedBackgroundFrameTest : public LaidOutPageTest {
 protected:
  bool Registered(const std::string& id) {
    Element* element = ById(id);
    if (element == nullptr || element->GetLayoutNode() == nullptr) return false;
    return view_->HasFixedBackgroundObject(element->GetLayoutNode());
  }
  bool RootRegistered() {
    return view_->HasFixedBackgroundObject(frame_->document()->layout_view());
  }
};

struct StatusCase {
  const char* name;
  const char* html_style;
  const char* body_style;
  const char* box_style;
  // Which of the document element, the body, the box and the view root are in the view's set.
  bool html, body, box, root;
};

const StatusCase kStatusCases[] = {
    {"fixed image on a box", "", "", kFixedImage, false, false, true, false},
    {"one fixed layer of two", "", "",
     "linear-gradient(red, red), linear-gradient(blue, blue) fixed", false, false, true, false},
    {"fixed colour alone", "", "", "red fixed", false, false, false, false},
    {"scrolling image", "", "", "linear-gradient(red, blue)", false, false, false, false},
    {"local image", "", "", "linear-gradient(red, blue) local", false, false, false, false},
    {"fixed image on the document element", kFixedImage, "", "", false, false, false, true},
    {"fixed image on the body the canvas takes", "", kFixedImage, "", false, false, false, true},
    {"fixed image on the body under a root background", "white", kFixedImage, "", false, true,
     false, false},
};

TEST_F(FixedBackgroundFrameTest, TheViewKeepsTheBoxesWhoseBackgroundsAreFixed) {
  for (const StatusCase& c : kStatusCases) {
    SCOPED_TRACE(c.name);
    frame_ = NewFrame("https", "a.example");
    ShowTextPage(std::string("<style>html{background:") + c.html_style + "} body{background:" +
                 c.body_style + ";margin:0} #box{width:40px;height:40px;background:" + c.box_style +
                 "}</style><div id=box></div>");
    Run("document.documentElement.id = 'root'; document.body.id = 'body'");
    EXPECT_EQ(Registered("root"), c.html);
    EXPECT_EQ(Registered("body"), c.body);
    EXPECT_EQ(Registered("box"), c.box);
    EXPECT_EQ(RootRegistered(), c.root);
    EXPECT_EQ((view_->MainThreadScrollingReasons() & kScrollingReasonFixedBackground) != 0,
              c.body || c.box || c.root);
  }
}

// A box leaves the view's set when its background stops being fixed, and when it goes, so that
// the view never holds a box that is gone.
TEST_F(FixedBackgroundFrameTest, ABoxLeavesTheSetWhenItsFixedBackgroundOrTheBoxGoes) {
  frame_ = NewFrame("https", "a.example");
  ShowTextPage(std::string("<div id=box style='width:40px;height:40px;background:") + kFixedImage +
               "'></div>");
  ASSERT_TRUE(Registered("box"));
  LayoutNode* box = ById("box")->GetLayoutNode();

  Run("box.style.backgroundAttachment = 'scroll'; box.offsetWidth");
  EXPECT_FALSE(view_->HasFixedBackgroundObject(box));
  Run("box.style.backgroundAttachment = 'fixed'; box.offsetWidth");
  ASSERT_TRUE(Registered("box"));

  for (const char* removal : {"box.style.display = 'none'", "box.remove()"}) {
    SCOPED_TRACE(removal);
    Run(std::string("box.style.display = ''; document.body.append(box); box.offsetWidth"));
    box = ById("box")->GetLayoutNode();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(view_->HasFixedBackgroundObject(box));
    Run(std::string(removal) + "; document.body.offsetWidth");
    EXPECT_FALSE(view_->HasFixedBackgroundObject(box));
    EXPECT_EQ(view_->MainThreadScrollingReasons() & kScrollingReasonFixedBackground, 0u);
  }
}

// Services whose scrolling moves the composited contents: only what the view marks is painted
// again.
class CompositedScrolling final : public FrameViewServicesStandIn {
 public:
  bool UsesCompositedScrolling(const FrameView&) override { return true; }
};

// With composited scrolling the contents move without a repaint; a fixed background must be
// painted again where it stands in the viewport, so the view marks it for repaint.
TEST_F(FixedBackgroundFrameTest, ScrollingRepaintsAFixedBackgroundWhereItStands) {
  frame_ = NewFrame("https", "a.example");
  ShowTextPage(std::string("<style>body{margin:0;height:2000px}</style>"
                           "<div id=box style='position:absolute;top:0;width:40px;"
                           "height:400px;background:") +
               kFixedImage + "'></div><div id=plain style='width:40px;height:40px'></div>");
  ASSERT_TRUE(Registered("box"));
  PaintView();
  EXPECT_EQ(Pixel(20, 20), 0xFFFF0000u);
  EXPECT_EQ(Pixel(20, 80), 0xFF0000FFu);

  CompositedScrolling services;
  FrameViewServices::Install(&services);
  view_->SetScrollOffset(0, 100);
  view_->FlushPendingScrollDelta();
  FrameViewServices::Install(nullptr);
  EXPECT_NE(ById("box")->GetLayoutNode()->full_paint_invalidation_reason(), 0u);
  EXPECT_EQ(ById("plain")->GetLayoutNode()->full_paint_invalidation_reason(), 0u);

  // Painted again, the box shows the same colours at the same places in the viewport although
  // the page moved under it.
  Relayout();
  PaintView();
  EXPECT_EQ(Pixel(20, 20), 0xFFFF0000u);
  EXPECT_EQ(Pixel(20, 80), 0xFF0000FFu);
}

}  // namespace
}  // namespace engine
