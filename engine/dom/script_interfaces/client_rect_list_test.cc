/*
 * Builds an empty list and a list of two quads, and checks the count, capacity, order and bounding
 * boxes, and the null past the end.
 */
#include "engine/dom/script_interfaces/client_rect_list.h"

#include <gtest/gtest.h>

#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

using ClientRectListTest = DomTest;

TEST_F(ClientRectListTest, EachQuadGivesItsBoundingBoxInOrder) {
  ClientRectList* empty = ClientRectList::Construct({});
  EXPECT_EQ(empty->length(), 0u);
  EXPECT_EQ(empty->capacity(), 0u);  // no backing
  EXPECT_EQ(empty->item(0), nullptr);

  // A square turned by 45 degrees about (10, 10), then a plain box.
  std::vector<FloatQuad> quads = {
      {{10, 5}, {15, 10}, {10, 15}, {5, 10}},
      {{0, 0}, {4, 0}, {4, 2}, {0, 2}},
  };
  ClientRectList* list = ClientRectList::Construct(quads);
  // An assertion and not an expectation, because the items are dereferenced below.
  ASSERT_EQ(list->length(), 2u);
  EXPECT_EQ(list->capacity(), 2u);
  const DomRectReadOnly* turned = list->item(0);
  // The turned square has x values 10, 15, 10 and 5, so left is 5 and the width 15 - 5 = 10; y
  // works out the same.
  EXPECT_EQ(turned->x(), 5);
  EXPECT_EQ(turned->y(), 5);
  EXPECT_EQ(turned->width(), 10);
  EXPECT_EQ(turned->height(), 10);
  EXPECT_EQ(list->item(1)->width(), 4);
  EXPECT_EQ(list->item(1)->height(), 2);
  EXPECT_EQ(list->item(2), nullptr);
}

}  // namespace
}  // namespace engine
