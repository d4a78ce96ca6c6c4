/*
 * Checks the whole-pixel rectangle an area element reports for its shape and coords once it is
 * placed in a container box. A fresh area per case gets both attributes as text, is asked for its
 * rectangle against the case's container, and is compared field by field. The table covers
 * position, zoom, rounding, the default shape and a coordinate list that is too short.
 */
#include "engine/html/elements/area_element.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

class AreaElementTest : public DomTest {
 protected:
  AreaElement* NewArea(const char* shape, const char* coords) {
    auto* area = AreaElement::Create(*document());
    area->SetAttribute(AttributeName("shape"), Str(shape));
    area->SetAttribute(AttributeName("coords"), Str(coords));
    return area;
  }
};

TEST_F(AreaElementTest, AbsoluteRectEnclosesThePathAtTheBoxPosition) {
  struct Case {
    const char* shape;
    const char* coords;
    AreaContainer container;
    gfx2d::IntRect expected;
  };
  // The container reads as width, height, zoom, x, y. In the second row the left edge moves to 10
  // + 30 = 40 and the top to 10 + 40 = 50, while the size stays 20 - 10 by 25 - 10.
  const Case cases[] = {
      {"rect", "10,10,20,25", {100, 50, 1, 0, 0}, {10, 10, 10, 15}},
      {"rect", "10,10,20,25", {100, 50, 1, 30, 40}, {40, 50, 10, 15}},
      // Fractions grow outward; a zoomed box scales before the move.
      {"rect", "1.5,2.25,3.5,4", {100, 50, 1, 0.5f, 0}, {2, 2, 2, 2}},
      {"rect", "10,10,20,20", {100, 50, 2, 5, 5}, {25, 25, 20, 20}},
      {"circle", "50,25,10", {100, 50, 1, 0, 0}, {40, 15, 20, 20}},
      {"poly", "0,0,10,0,0,10", {100, 50, 1, 100, 0}, {100, 0, 10, 10}},
      {"default", "", {100, 50, 1, 7, 8}, {7, 8, 100, 50}},
      // Too few coordinates: an empty path, an empty rectangle.
      {"poly", "0,0,10,0,0", {100, 50, 1, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shape) + " " + c.coords);
    AreaElement* area = NewArea(c.shape, c.coords);
    gfx2d::IntRect rect = area->AbsoluteRect(&c.container);
    EXPECT_EQ(rect.x, c.expected.x);
    EXPECT_EQ(rect.y, c.expected.y);
    EXPECT_EQ(rect.width, c.expected.width);
    EXPECT_EQ(rect.height, c.expected.height);
  }
  // Without a container the result is empty, even though these coordinates span 5 by 5.
  EXPECT_TRUE(NewArea("rect", "0,0,5,5")->AbsoluteRect(nullptr).IsEmpty());
}

}  // namespace
}  // namespace engine
