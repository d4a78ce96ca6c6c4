/*
 * Checks the index against a hand-made list with empty entries, then against a linear scan over
 * random rectangles. The expected lists are built in ascending order, so comparing the vectors
 * checks the order of the hits as well as their positions.
 */
#include "gfx2d/rectangle_index.h"

#include <gtest/gtest.h>

#include <random>

namespace gfx2d {
namespace {

TEST(RectangleIndexTest, UsageExampleAndSkippedRectangles) {
  std::vector<IntRect> rects = {{0, 0, 0, 5}, {1, 1, 5, 0}, {0, 0, 0, 0},
                                {3, 3, 0, 1}, {9, 9, 0, 0}, {10, 10, 4, 4}};
  RectangleIndex index;
  index.Build(rects);
  EXPECT_EQ(index.count(), 1u);  // only position 5 is not empty
  EXPECT_EQ(index.Search({0, 0, 100, 100}), std::vector<size_t>{5});
  EXPECT_EQ(index.GetBounds(), (IntRect{10, 10, 4, 4}));
  // The query's right and bottom edges are at 10, exactly where the rectangle starts.
  EXPECT_TRUE(index.Search({0, 0, 10, 10}).empty());  // touching is not intersecting

  // Drops the one non-empty rectangle and rebuilds the same index, which must forget its earlier
  // contents.
  rects.resize(5);
  index.Build(rects);
  EXPECT_EQ(index.count(), 0u);
  EXPECT_TRUE(index.Search({-1000, -1000, 5000, 5000}).empty());
}

TEST(RectangleIndexTest, MatchesBruteForceInAscendingOrder) {
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> pos(-200, 2000), size(0, 120);
  // The sizes lie around powers of 11, where another node or level becomes necessary: 11 fit one
  // leaf, 12 need two, and 122 need a third level. A drawn size of 0 makes an entry empty, so the
  // indexed count can be slightly lower.
  for (size_t n : {2u, 11u, 12u, 121u, 122u, 1331u, 5000u}) {
    SCOPED_TRACE(n);
    std::vector<IntRect> rects(n);
    for (IntRect& r : rects) r = {pos(rng), pos(rng), size(rng), size(rng)};
    RectangleIndex index;
    index.Build(rects);
    uint64_t non_empty = 0;
    for (const IntRect& r : rects) non_empty += !r.IsEmpty();
    EXPECT_EQ(index.count(), non_empty);
    for (int q = 0; q < 50; ++q) {
      IntRect query{pos(rng), pos(rng), size(rng) * 4, size(rng) * 4};
      std::vector<size_t> expected;
      for (size_t i = 0; i < n; ++i) {
        if (rects[i].Intersects(query)) expected.push_back(i);
      }
      ASSERT_EQ(index.Search(query), expected);
    }
  }
}

}  // namespace
}  // namespace gfx2d
