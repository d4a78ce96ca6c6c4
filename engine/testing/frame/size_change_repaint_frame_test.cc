// Which size changes repaint a box's decorations in a laid-out page: backgrounds and masks
// placed or sized from the box, border images, and the layer that paints a box.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_view.h"
#include "engine/layout/size_change_repaint.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class SizeChangeRepaintFrameTest : public RenderedFrameTest {
 protected:
  void Load(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    ShowPage("<!doctype html><style>body { margin: 0 }</style>" + markup);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  BoxLayoutNode* Box(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    EXPECT_NE(element, nullptr) << id;
    return element != nullptr ? static_cast<BoxLayoutNode*>(element->GetLayoutBox()) : nullptr;
  }
};

TEST_F(SizeChangeRepaintFrameTest, BackgroundsPlacedOrSizedFromTheBoxRepaint) {
  const std::string kGradient = "background-image: linear-gradient(red, blue); ";
  const std::string kPlaced = "background-repeat: no-repeat; background-size: 10px 10px; ";
  struct Case {
    const char* name;
    std::string style;
    bool width;  // a width change repaints
    bool height;
  } cases[] = {
      {"at 0% 0%, sized in pixels", kGradient + kPlaced + "background-position: 0% 0%", false,
       false},
      {"at 50% 0", kGradient + kPlaced + "background-position: 50% 0", true, false},
      {"at 50% 50%", kGradient + kPlaced + "background-position: 50% 50%", true, true},
      {"at 0 50%", kGradient + kPlaced + "background-position: 0 50%", false, true},
      {"from the far edge", kGradient + kPlaced + "background-position: right 5px top 0", true,
       false},
      {"two layers",
       "background-image: linear-gradient(red, blue), linear-gradient(red, blue); " + kPlaced +
           "background-position: 0 0",
       true, true},
      // A generated image sized auto takes the box's size.
      {"auto size", kGradient + "background-repeat: no-repeat", true, true},
      {"cover", kGradient + "background-repeat: no-repeat; background-size: cover", true, true},
      {"a percentage width", kGradient + "background-repeat: no-repeat; background-size: 50% 10px",
       true, false},
      {"round", kGradient + "background-size: 10px 10px; background-repeat: round", true, true},
      {"space across only",
       kGradient + "background-size: 10px 10px; background-repeat: space no-repeat", true, false},
      // Nothing that follows the size.
      {"a colour", "background-color: green", false, false},
      {"nothing", "", false, false},
      // An image that never loaded draws nothing to repaint.
      {"an image not loaded",
       "background-image: url(missing.png); background-repeat: round; background-size: cover",
       false, false},
  };
  std::string markup;
  for (size_t i = 0; i < std::size(cases); ++i) {
    markup +=
        "<div id=d" + std::to_string(i) + " style='height:20px; " + cases[i].style + "'></div>";
  }
  Load(markup);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    BoxLayoutNode* box = Box(("d" + std::to_string(i)).c_str());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->WidthChangeRepaintsDecorations(), cases[i].width);
    EXPECT_EQ(box->HeightChangeRepaintsDecorations(), cases[i].height);
  }
}

TEST_F(SizeChangeRepaintFrameTest, MasksAndBorderImagesRepaintOnlyWhenTheyDraw) {
  Load(
      "<div id=source style='background-image: linear-gradient(black, white)'></div>"
      "<div id=mask style='height:20px'></div>"
      "<div id=border style='height:20px; border: 5px solid; border-image: url(missing.png) 10'>"
      "</div>"
      "<div id=plain style='height:20px; border: 5px solid'></div>");
  // A mask sized from the box repaints even without a background of the box's own.
  // Note: style sheets do not reach mask layers yet; the test gives the box the gradient that
  // the source's background holds.
  EXPECT_FALSE(Box("mask")->WidthChangeRepaintsDecorations());
  Box("mask")->style()->MutableExtra()->mask_layers.image =
      Box("source")->style()->layers().first.image;
  EXPECT_TRUE(Box("mask")->WidthChangeRepaintsDecorations());
  EXPECT_TRUE(Box("mask")->HeightChangeRepaintsDecorations());
  // A border image that has not loaded draws nothing, so it does not force a repaint.
  for (const char* id : {"border", "plain"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(Box(id)->HasDrawableBorderImage());
    EXPECT_FALSE(Box(id)->WidthChangeRepaintsDecorations());
  }
}

TEST_F(SizeChangeRepaintFrameTest, TheEnclosingLayerIsTheNearestThatPaintsItself) {
  Load(
      "<div id=rel style='position:relative'><div id=clip style='overflow:hidden'>"
      "<div id=in></div></div></div>"
      "<div id=top><div id=fixed style='position:fixed'></div></div>");
  LayoutView* layout_view = static_cast<LayoutView*>(frame_->document()->layout_view());
  struct Case {
    const char* id;
    const LayoutNode* layer;
  } cases[] = {
      // A layer that only clips paints with the one around it.
      {"in", Box("rel")},   {"clip", Box("rel")},    {"rel", Box("rel")},
      {"top", layout_view}, {"fixed", Box("fixed")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Box(c.id)->EnclosingLayer(), c.layer);
  }
  EXPECT_EQ(layout_view->EnclosingLayer(), layout_view);
  // No scrollbar takes room yet, so none is shown without a layer.
  EXPECT_FALSE(Box("clip")->HasUnlayeredScrollbars());
  EXPECT_FALSE(Box("rel")->HasUnlayeredScrollbars());
}

}  // namespace
}  // namespace engine
