// Image maps in a shown page: an area's path and rectangle follow the laid-out box of the image
// that uses the map (its border-box size, its zoom and where it lies in the document).

#include <gtest/gtest.h>

#include "engine/dom/nodes/document.h"
#include "engine/html/elements/area_element.h"
#include "engine/html/elements/map_element.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "gfx2d/path.h"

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

}  // namespace
}  // namespace engine
