/*
 * Checks the geometry of nine-part images without a canvas: how one axis is cut into tiles, and
 * how outsets and widths become pixels. Both tests run a table of cases, naming the failing one
 * through a scoped trace. The second chains the calls as drawing does, growing the border box into
 * an area first and then resolving the widths against that area.
 */
#include "runtime_base/layout/nine_part_image.h"

#include <vector>

#include "gtest/gtest.h"
#include "runtime_base/style/style_groups.h"

namespace runtime_base {
namespace {

TEST(NinePartImageTest, TilesFollowTheirRule) {
  struct Case {
    // Shown by SCOPED_TRACE when a check fails.
    const char* name;
    float length;
    float tile;
    uint32_t rule;
    std::vector<TileSpan> expected;
  } cases[] = {
      {"stretch fills the part", 22, 4, 0, {{10, 22}}},
      {"round fits whole tiles",
       22,
       4,
       1,
       {{10, 22.f / 6},
        {10 + 22.f / 6, 22.f / 6},
        {10 + 44.f / 6, 22.f / 6},
        {10 + 66.f / 6, 22.f / 6},
        {10 + 88.f / 6, 22.f / 6},
        {10 + 110.f / 6, 22.f / 6}}},
      {"round keeps one tile larger than the part", 3, 8, 1, {{10, 3}}},
      {"space leaves equal gaps", 10, 4, 2, {{10 + 2.f / 3, 4}, {10 + 2.f / 3 * 2 + 4, 4}}},
      {"space draws nothing where no tile fits", 3, 4, 2, {}},
      {"repeat centres a tile", 10, 4, 3, {{9, 4}, {13, 4}, {17, 4}}},
      {"repeat centres a tile in an exact fit too", 8, 4, 3, {{8, 4}, {12, 4}, {16, 4}}},
      {"an empty tile stretches", 10, 0, 3, {{10, 10}}},
      {"an empty part has no tiles", 0, 4, 3, {}},
      {"too many tiles stretch", 1e6f, 1, 3, {{10, 1e6f}}},
  };
  // The part starts at 10, so a start that is left out of the sum shows up. Round with 22 over 4
  // gives 5.5, which rounds up to six tiles of 22/6. Repeat with 10 over 4 needs one tile on
  // either side of the centred one, so the first starts at 10 + 3 - 4 = 9.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TileSpan> tiles = PlaceTiles(10, c.length, c.tile, c.rule);
    // Ends the test on a mismatch, which keeps the indexing of `expected` below in bounds.
    ASSERT_EQ(tiles.size(), c.expected.size());
    for (size_t i = 0; i < tiles.size(); ++i) {
      EXPECT_FLOAT_EQ(tiles[i].start, c.expected[i].start) << i;
      EXPECT_FLOAT_EQ(tiles[i].size, c.expected[i].size) << i;
    }
  }
}

ImageSide Number(double number) {
  ImageSide length;
  length.kind = 1;
  length.number = number;
  return length;
}

// Leaves `kind` at its default, so the value is read from `length` and not as a multiple of the
// border width.
ImageSide OfLength(Length value) {
  ImageSide length;
  length.length = value;
  return length;
}

// A 100 x 40 border box with borders of 2 (left, right) and 4 (top, bottom) and a 30 x 60 image.
TEST(NinePartImageTest, WidthsAndOutsetsTakeTheirUnits) {
  const gfx2d::Rect box = gfx2d::Rect::MakeXYWH(0, 0, 100, 40);
  const float borders[4] = {2, 2, 4, 4};
  struct Case {
    const char* name;
    ImageSide widths[4];
    ImageSide outsets[4];
    // Shared by all four sides, yet a percentage differs by axis: 50% of the 30 x 60 image is 15
    // across and 30 down. Two 30s overflow the height of 40, so every width shrinks by 2/3, to 10
    // and 20.
    Length slice;
    // In the order left, right, top, bottom, like `borders`.
    float expected_widths[4];
    gfx2d::Rect expected_area;
  } cases[] = {
      {"numbers are border widths",
       {Number(1), Number(2), Number(1), Number(0.5)},
       {Number(0), Number(0), Number(0), Number(0)},
       Length::Fixed(5),
       {2, 4, 4, 2},
       box},
      {"percentages of the area, fixed lengths and outsets",
       {OfLength(Length::Percent(10)), OfLength(Length::Fixed(3)), OfLength(Length::Percent(25)),
        OfLength(Length::Fixed(1))},
       {Number(1), OfLength(Length::Fixed(5)), Number(0.5), Number(0)},
       Length::Fixed(5),
       {10.7f, 3, 10.5f, 1},
       gfx2d::Rect::MakeLTRB(-2, -2, 105, 40)},
      {"auto takes the slices, scaled down to fit",
       {ImageSide(), ImageSide(), ImageSide(), ImageSide()},
       {Number(0), Number(0), Number(0), Number(0)},
       Length::Percent(50),
       {10, 10, 20, 20},
       box},
      {"overlapping widths scale down together",
       {Number(40), Number(40), Number(1), Number(1)},
       {Number(0), Number(0), Number(0), Number(0)},
       Length::Fixed(5),
       {50, 50, 2.5f, 2.5f},
       box},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EdgeImageData record;
    for (int side = 0; side < 4; ++side) {
      record.widths[side] = c.widths[side];
      record.outsets[side] = c.outsets[side];
      record.slices[side] = c.slice;
    }
    const gfx2d::Rect area = BorderImageArea(record, box, borders);
    EXPECT_FLOAT_EQ(area.left, c.expected_area.left);
    EXPECT_FLOAT_EQ(area.top, c.expected_area.top);
    EXPECT_FLOAT_EQ(area.right, c.expected_area.right);
    EXPECT_FLOAT_EQ(area.bottom, c.expected_area.bottom);
    float widths[4];
    // Percentages resolve against the grown area, not the box: outsets of 2 and 5 make it 107
    // wide, so 10% is 10.7.
    NinePartWidths(record, area, borders, 30, 60, widths);
    for (int side = 0; side < 4; ++side) {
      EXPECT_FLOAT_EQ(widths[side], c.expected_widths[side]) << side;
    }
  }
}

}  // namespace
}  // namespace runtime_base
