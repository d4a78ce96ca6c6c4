// The zoom property in a laid-out page: a zoomed element's lengths (width, borders, margins, font
// size) and those of everything inside it lay out at its effective zoom, the product of its own
// zoom and its ancestors'. Scripts read computed values unzoomed; a zoomed element's own offset
// sizes are in its zoomed space, so the zoom shows in the boxes around it. Text is 10px squares.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/frame_view.h"
#include "engine/layout/box_layout_node.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class CssZoomFrameTest : public RenderedFrameTest {
 protected:
  void Show(const std::string& body) {
    ShowPage(
        "<!doctype html><style>body { margin: 0; font-size: 10px; line-height: 10px }"
        " .wrap { float: left }</style>" +
        body);
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  // The width of the element's laid-out box, in layout pixels.
  float LayoutWidth(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    EXPECT_NE(element, nullptr) << id;
    auto* box = element != nullptr ? static_cast<BoxLayoutNode*>(element->GetLayoutBox()) : nullptr;
    return box != nullptr ? box->FrameRect().width().ToFloat() : -1;
  }
};

TEST_F(CssZoomFrameTest, AZoomedBoxAndItsChildLayOutAtTheZoom) {
  Show(
      "<div class=wrap id=wrap><div id=box style='zoom: 2; width: 100px; height: 10px;"
      " border-left: 5px solid; margin-left: 3px'><div id=child style='width: 20px;"
      " height: 5px'></div></div></div>");
  // The box's 100px width and 5px border take twice their room, its 3px margin too.
  EXPECT_EQ(LayoutWidth("box"), 210);
  EXPECT_EQ(LayoutWidth("child"), 40);
  EXPECT_EQ(Run("wrap.offsetWidth"), "216");
  EXPECT_EQ(Run("[box.offsetWidth, child.offsetWidth].join()"), "105,20");
  // Computed values read back as written, and the zoom is the element's own.
  EXPECT_EQ(Run("[getComputedStyle(box).width, getComputedStyle(box).borderLeftWidth,"
                " getComputedStyle(box).marginLeft, getComputedStyle(child).width].join()"),
            "100px,5px,3px,20px");
  EXPECT_EQ(Run("[getComputedStyle(box).zoom, getComputedStyle(child).zoom].join()"), "2,1");
}

TEST_F(CssZoomFrameTest, ZoomValuesMultiplyDownTheTree) {
  struct Case {
    const char* zoom;
    const char* wrap_width;  // the unzoomed wrapper around a 50px box with "ab" inside it
  } cases[] = {
      {"2", "100"}, {"200%", "100"}, {"0.5", "25"}, {"normal", "50"},
      {"0", "50"},  {"0%", "50"},    {"-1", "50"},  {"2px", "50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    Show(std::string("<div class=wrap id=wrap><div style='width: 50px; zoom: ") + c.zoom +
         "'>ab</div></div><div class=wrap id=text><span style='zoom: " + c.zoom +
         "'>ab</span></div>");
    EXPECT_EQ(Run("wrap.offsetWidth"), c.wrap_width);
    // The text inside is zoomed too: 10px squares at the zoom.
    EXPECT_EQ(Run("text.offsetWidth"), std::to_string(std::stoi(c.wrap_width) * 20 / 50));
  }
  // Zooms nest: 2 inside 1.5 lays out at 3, and a child's own zoom of 1 keeps its parent's.
  Show(
      "<div class=wrap id=outer style='zoom: 1.5'><div style='zoom: 2'><div id=inner"
      " style='width: 10px; height: 1px'></div><div id=reset style='zoom: 1; width: 10px;"
      " height: 1px'></div></div></div>");
  EXPECT_EQ(LayoutWidth("inner"), 30);
  EXPECT_EQ(LayoutWidth("reset"), 30);
  EXPECT_EQ(Run("getComputedStyle(inner).fontSize"), "10px");
}

}  // namespace
}  // namespace engine
