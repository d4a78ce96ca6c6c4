// Image maps in a shown page: an area's path and rectangle follow the laid-out box of the image
// that uses the map (its border-box size, its zoom and where it lies in the document); the mouse
// over such an image is over the area under it: clicks, the link and the cursor follow the area,
// the hover its map, and the document's point queries answer it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/frame/cursor_choice.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/area_element.h"
#include "engine/html/elements/map_element.h"
#include "engine/layout/hit_test_result.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "gfx2d/path.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {
namespace {

class ImageMapFrameTest : public RenderedFrameTest {
 protected:
  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
  AreaElement* Area(const char* id) { return static_cast<AreaElement*>(ById(id)); }
};

// A 100 x 50 image with a 3 px border, 10 px into a body without margins, zoomed twice: its
// border box is 212 x 112 at (20, 0) of the document.
constexpr char kZoomedMap[] =
    "<!doctype html><body style='margin: 0'><div style='zoom: 2'>"
    "<img id=i usemap=#m style='width: 100px; height: 50px; border: 3px solid; margin-left: 10px;"
    " vertical-align: top; display: block'></div>"
    "<map name=m><area id=c shape=circle coords='20,10,5'><area id=r coords='1,2,3,4'>"
    "<area id=d shape=default></map>";

TEST_F(ImageMapFrameTest, AreasTakeTheSizeZoomAndPlaceOfTheImagesBox) {
  ShowPage(kZoomedMap);
  view_->RunFullLifecycle();
  LayoutNode* box = ById("i")->GetLayoutBox();
  ASSERT_NE(box, nullptr);
  AreaContainer container;
  ASSERT_TRUE(AreaContainer::OfBox(box, &container));
  EXPECT_FLOAT_EQ(container.width, 212);
  EXPECT_FLOAT_EQ(container.height, 112);
  EXPECT_FLOAT_EQ(container.zoom, 2);
  EXPECT_FLOAT_EQ(container.absolute_x, 20);
  EXPECT_FLOAT_EQ(container.absolute_y, 0);

  struct Case {
    const char* area;
    gfx2d::IntRect absolute;
  };
  const Case kCases[] = {
      // Coordinates are scaled by the zoom, then moved to the box's place.
      {"c", gfx2d::IntRect{20 + 30, 10, 20, 20}},
      {"r", gfx2d::IntRect{20 + 2, 4, 4, 4}},
      // The default shape covers the border box, which is zoomed already.
      {"d", gfx2d::IntRect{20, 0, 212, 112}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Area(c.area)->AbsoluteRect(box), c.absolute) << c.area;
  }
  EXPECT_TRUE(Area("c")->GetPath(box).Contains(40, 20));
  EXPECT_FALSE(Area("c")->GetPath(box).Contains(20, 10));

  auto* map = static_cast<MapElement*>(ById("c")->parentNode());
  EXPECT_EQ(map->AreaForPoint(40, 20, box), Area("c"));
  EXPECT_EQ(map->AreaForPoint(200, 100, box), Area("d"));
  // Past the rectangle's unzoomed corner, inside its zoomed one.
  EXPECT_EQ(map->AreaForPoint(5, 7, box), Area("r"));
}

TEST_F(ImageMapFrameTest, AnImageWithoutABoxGivesEmptyPaths) {
  ShowPage(kZoomedMap);
  Run("i.style.display = 'none'");
  view_->RunFullLifecycle();
  LayoutNode* box = ById("i")->GetLayoutBox();
  EXPECT_EQ(box, nullptr);
  AreaContainer container;
  EXPECT_FALSE(AreaContainer::OfBox(box, &container));
  EXPECT_TRUE(Area("d")->GetPath(box).IsEmpty());
  EXPECT_TRUE(Area("c")->AbsoluteRect(box).IsEmpty());
  auto* map = static_cast<MapElement*>(ById("c")->parentNode());
  EXPECT_EQ(map->AreaForPoint(1, 1, box), nullptr);
}

// A 200 x 100 image at the page's origin whose map splits it into a left half linking to
// left.html, a circle on the right linking to circle.html, and a default area without a link.
class ImageMapMouseTest : public ImageMapFrameTest {
 protected:
  void ShowMap() {
    ShowPage(
        "<!doctype html><style>body { margin: 0 } img { display: block; width: 200px;"
        " height: 100px }</style><img id=i usemap=#m><map name=m>"
        "<area id=left shape=rect coords='0,0,100,100' href=left.html>"
        "<area id=round shape=circle coords='150,50,20' href=circle.html>"
        "<area id=rest shape=default></map>");
    view_->RunFullLifecycle();
    frame_->client().navigate = [this](const HyperlinkLoadRequest& request) {
      navigations_.push_back(request.request.url);
      return true;
    };
    Run("window.clicked = []; addEventListener('click', (e) => clicked.push(e.target.id))");
  }
  static runtime_base::NativeMouseInput Mouse(int32_t kind, int x, int y, int32_t clicks) {
    return runtime_base::MakeNativeMouseInput(kind, x, y, x, y, runtime_base::kMouseButtonLeft,
                                              clicks, runtime_base::kModifierLeftButton, 0);
  }
  void Move(int x, int y) {
    (void)frame_->event_handler().HandleMouseMoveEvent(
        Mouse(runtime_base::kInputPointerMove, x, y, 0), nullptr);
  }
  void Click(int x, int y) {
    (void)frame_->event_handler().HandleMousePressEvent(
        Mouse(runtime_base::kInputButtonDown, x, y, 1));
    (void)frame_->event_handler().HandleMouseReleaseEvent(
        Mouse(runtime_base::kInputButtonUp, x, y, 1));
  }
  std::string UrlElementAt(float x, float y) {
    HitTestResult result = HitTestFrameAtContentPoint(
        *frame_, ContentPointOfRootFramePosition(*frame_, x, y), kHitTestReadOnly);
    Element* link = result.url_element();
    if (link == nullptr) return "none";
    RefString name;
    MakeRefString(&name, "id");
    return RefStringToUtf8(link->GetAttributeByName(name));
  }

  std::vector<std::string> navigations_;
};

TEST_F(ImageMapMouseTest, TheAreaUnderTheMouseTakesTheEventsAndFollowsItsLink) {
  ShowMap();
  struct Case {
    int x;
    int y;
    const char* area;        // what the page's point query and the click see
    const char* navigation;  // where the click goes ("" for nowhere)
  };
  const Case kCases[] = {
      {10, 10, "left", "https://a.example/left.html"},
      {150, 50, "round", "https://a.example/circle.html"},
      // Outside the circle: the default area, which links nowhere.
      {195, 5, "rest", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.area);
    navigations_.clear();
    const std::string at = std::to_string(c.x) + ", " + std::to_string(c.y);
    EXPECT_EQ(Run("document.elementFromPoint(" + at + ").id"), c.area);
    EXPECT_EQ(UrlElementAt(c.x, c.y), c.navigation[0] != 0 ? c.area : "none");
    Move(c.x, c.y);
    view_->RunFullLifecycle();
    // An area has no box: the hover goes to the map it sits in, while the image beside the map
    // is left out.
    const std::string area = "document.getElementById('" + std::string(c.area) + "')";
    EXPECT_EQ(Run(area + ".matches(':hover')"), "false");
    EXPECT_EQ(Run(area + ".parentNode.matches(':hover')"), "true");
    EXPECT_EQ(Run("i.matches(':hover')"), "false");
    EXPECT_EQ(frame_->event_handler()
                  .ChooseCursor(HitTestFrameAtContentPoint(
                      *frame_, ContentPointOfRootFramePosition(*frame_, c.x, c.y), kHitTestMove))
                  .cursor,
              c.navigation[0] != 0 ? PlatformCursor::kHand : PlatformCursor::kArrow);
    Click(c.x, c.y);
    EXPECT_EQ(Run("clicked.pop()"), c.area);
    if (c.navigation[0] != 0) {
      ASSERT_EQ(navigations_.size(), 1u);
      EXPECT_EQ(navigations_[0], c.navigation);
    } else {
      EXPECT_TRUE(navigations_.empty());
    }
  }
}

}  // namespace
}  // namespace engine
