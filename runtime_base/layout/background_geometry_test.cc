/*
 * Checks tile placement, inner boxes and layer areas against numbers worked out by hand. Two tests
 * run tables: each row builds a new LayerRecord, packs its codes into the bits, calls the function
 * and compares every field of the result. The expected values hold only for the area, image and
 * boxes set up beside each table, so changing those means working the rows out again.
 */
#include "runtime_base/layout/background_geometry.h"

#include <string>

#include "gtest/gtest.h"

namespace runtime_base {
namespace {

// A layer of size kind `kind` (0 contain, 1 cover, 2 lengths) with the given repeat values.
void SetBits(LayerRecord* layer, uint32_t kind, LayerRepeat x, LayerRepeat y) {
  // Clears the size kind and both repeat fields before setting them, so a layer can be reused with
  // other values. Bits outside these fields keep what the record had.
  layer->bits = (layer->bits & ~((3u << 16) | (7u << 6) | (7u << 9))) | (kind << 16) |
                (static_cast<uint32_t>(x) << 6) | (static_cast<uint32_t>(y) << 9);
}

// One row: the layer's inputs first, then the tile expected from them. The width and height matter
// only for size kind 2, as contain and cover don't read them.
struct PlacementCase {
  const char* name;
  uint32_t size_kind;
  Length width;
  Length height;
  Length x;
  Length y;
  LayerRepeat repeat_x;
  LayerRepeat repeat_y;
  // The tile placed, and how it repeats.
  float left, top, tile_width, tile_height;
  bool repeat_x_out, repeat_y_out;
  float gap_x, gap_y;
};

constexpr LayerRepeat kRep = LayerRepeat::kRepeat;
constexpr LayerRepeat kNo = LayerRepeat::kNoRepeat;
constexpr LayerRepeat kRound = LayerRepeat::kRound;
constexpr LayerRepeat kSpace = LayerRepeat::kSpace;

// The area is 100 x 50 at (10, 20); the image 20 x 10.
TEST(BackgroundGeometryTest, PlacesSizesAndRepeatsTheTile) {
  // An auto width and height leave the tile at the image's own 20 x 10, and a zero position puts
  // it at the area's corner.
  const Length a = Length::Auto();
  const Length p0 = Length::Percent(0);
  // Offsets come from the free space, 80 x 40 for an unscaled tile: centred gives 10 + 40 = 50 and
  // 20 + 20 = 40, and 100% less 10px gives 10 + 80 - 10 = 80. The image has the area's
  // proportions, so contain and cover both scale by 5. In the five-tile row the 50% position is
  // ignored, as the tiles start at the edge; with room for one 60 px tile, 100% of the 40 px left
  // places it at 50.
  const PlacementCase cases[] = {
      {"intrinsic at the corner", 2, a, a, p0, p0, kRep, kRep, 10, 20, 20, 10, true, true, 0, 0},
      {"no-repeat centred", 2, a, a, Length::Percent(50), Length::Percent(50), kNo, kNo, 50, 40, 20,
       10, false, false, 0, 0},
      {"right bottom: the tile's far edge on the area's", 2, a, a, Length::Percent(100),
       Length::Percent(100), kNo, kNo, 90, 60, 20, 10, false, false, 0, 0},
      {"pixel offsets", 2, a, a, Length::Fixed(5), Length::Fixed(-3), kRep, kNo, 15, 17, 20, 10,
       true, false, 0, 0},
      {"100% less 10px", 2, a, a, Length::Calculated(-10, 100, false), p0, kNo, kRep, 80, 20, 20,
       10, false, true, 0, 0},
      {"width alone keeps the proportions", 2, Length::Fixed(40), a, p0, p0, kRep, kRep, 10, 20, 40,
       20, true, true, 0, 0},
      {"height alone keeps the proportions", 2, a, Length::Fixed(5), p0, p0, kRep, kRep, 10, 20, 10,
       5, true, true, 0, 0},
      {"percentages of the area", 2, Length::Percent(50), Length::Percent(20), p0, p0, kRep, kRep,
       10, 20, 50, 10, true, true, 0, 0},
      {"contain: the whole image fits", 0, a, a, p0, p0, kNo, kNo, 10, 20, 100, 50, false, false, 0,
       0},
      {"cover: the area is filled", 1, a, a, p0, p0, kNo, kNo, 10, 20, 100, 50, false, false, 0, 0},
      {"round: whole tiles across", 2, Length::Fixed(30), Length::Fixed(10), p0, p0, kRound, kRep,
       10, 20, 100.0f / 3, 10, true, true, 0, 0},
      {"round with an auto height scales it too", 2, Length::Fixed(30), a, p0, p0, kRound, kRep, 10,
       20, 100.0f / 3, 100.0f / 6, true, true, 0, 0},
      {"space: five tiles spread edge to edge", 2, a, a, Length::Percent(50), p0, kSpace, kNo, 10,
       20, 20, 10, true, false, 0, 0},
      {"space with a gap", 2, Length::Fixed(30), Length::Fixed(10), p0, p0, kSpace, kNo, 10, 20, 30,
       10, true, false, 5, 0},
      {"space with room for one: placed by position", 2, Length::Fixed(60), Length::Fixed(10),
       Length::Percent(100), p0, kSpace, kNo, 50, 20, 60, 10, false, false, 0, 0},
  };
  const gfx2d::Rect area = gfx2d::Rect::MakeXYWH(10, 20, 100, 50);
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new record for each row keeps one row's lengths and bits out of the next.
    LayerRecord layer;
    SetBits(&layer, c.size_kind, c.repeat_x, c.repeat_y);
    layer.width = c.width;
    layer.height = c.height;
    layer.x_position = c.x;
    layer.y_position = c.y;
    const LayerTile placed = PlaceLayerImage(layer, area, 20, 10);
    // An empty tile ends the whole test here, so later rows don't run; the EXPECT checks below let
    // the loop go on.
    ASSERT_FALSE(placed.IsEmpty());
    // Compared within a few units of rounding, since sizes such as 100 / 3 have no exact float
    // value.
    EXPECT_FLOAT_EQ(placed.tile.left, c.left);
    EXPECT_FLOAT_EQ(placed.tile.top, c.top);
    EXPECT_FLOAT_EQ(placed.tile.width(), c.tile_width);
    EXPECT_FLOAT_EQ(placed.tile.height(), c.tile_height);
    EXPECT_EQ(placed.repeat_x, c.repeat_x_out);
    EXPECT_EQ(placed.repeat_y, c.repeat_y_out);
    EXPECT_FLOAT_EQ(placed.gap_x, c.gap_x);
    EXPECT_FLOAT_EQ(placed.gap_y, c.gap_y);
  }
}

TEST(BackgroundGeometryTest, ContainAndCoverFollowTheNarrowerAndWiderScale) {
  // A square image in a 100 x 50 area: contain makes it 50 x 50, cover 100 x 100.
  LayerRecord layer;
  // The scales are 100 / 8 = 12.5 across and 50 / 8 = 6.25 down, so unlike the table's image this
  // one tells the smaller scale from the larger.
  SetBits(&layer, 0, kNo, kNo);
  const gfx2d::Rect area = gfx2d::Rect::MakeWH(100, 50);
  LayerTile placed = PlaceLayerImage(layer, area, 8, 8);
  EXPECT_FLOAT_EQ(placed.tile.width(), 50);
  EXPECT_FLOAT_EQ(placed.tile.height(), 50);
  SetBits(&layer, 1, kNo, kNo);
  // The tile is 100 high in an area of 50, so the free space is -50 and half of it puts the top at
  // -25.
  layer.y_position = Length::Percent(50);
  placed = PlaceLayerImage(layer, area, 8, 8);
  EXPECT_FLOAT_EQ(placed.tile.width(), 100);
  EXPECT_FLOAT_EQ(placed.tile.height(), 100);
  // Centred vertically, it reaches 25 px past each edge.
  EXPECT_FLOAT_EQ(placed.tile.top, -25);
}

TEST(BackgroundGeometryTest, NothingToPlaceGivesAnEmptyTile) {
  // SetBits isn't called here, so the width and height checks below count on a new record's size
  // kind being one that reads them.
  LayerRecord layer;
  const gfx2d::Rect area = gfx2d::Rect::MakeWH(100, 50);
  EXPECT_TRUE(PlaceLayerImage(layer, area, 0, 10).IsEmpty());
  EXPECT_TRUE(PlaceLayerImage(layer, gfx2d::Rect::MakeWH(0, 50), 10, 10).IsEmpty());
  // The auto height follows the zero width through the image's proportions, so both sides come to
  // 0.
  layer.width = Length::Fixed(0);
  EXPECT_TRUE(PlaceLayerImage(layer, area, 10, 10).IsEmpty());
  // The width now resolves to a usable 10 px, which leaves the negative height as the only reason
  // for an empty tile.
  layer.width = Length::Percent(10);
  layer.height = Length::Fixed(-4);
  EXPECT_TRUE(PlaceLayerImage(layer, area, 10, 10).IsEmpty());
}

TEST(BackgroundGeometryTest, InnerBoxesAreInsetAndNeverTurnInsideOut) {
  const BackgroundBoxes boxes =
      BackgroundBoxes::Of(gfx2d::Rect::MakeLTRB(0, 0, 40, 10), {1, 2, 3, 4}, {4, 4, 4, 4});
  // Four different border widths show up any mixed-up sides: left 0 + 4, top 0 + 1, right 40 - 2,
  // bottom 10 - 3.
  EXPECT_EQ(boxes.padding_box, gfx2d::Rect::MakeLTRB(4, 1, 38, 7));
  // 6 px of padding box height less 8 px of padding: the content box is empty at its top.
  EXPECT_EQ(boxes.content_box, gfx2d::Rect::MakeLTRB(8, 5, 34, 5));
  // The text code has no box of its own and shares the border box with code 0.
  EXPECT_EQ(boxes.For(0), boxes.border_box);
  EXPECT_EQ(boxes.For(kLayerClipText), boxes.border_box);
}

// A box 100 x 60 with 5 px borders and padding, scrolled to the end of 190 x 150 of contents
// (offset 100, 100), in a viewport of 300 x 200.
TEST(BackgroundGeometryTest, EachAttachmentPlacesTheLayerInItsOwnArea) {
  BackgroundFrame frame;
  // The padding box comes out as 5, 5, 95, 55 and the content box as 10, 10, 90, 50.
  frame.boxes =
      BackgroundBoxes::Of(gfx2d::Rect::MakeLTRB(0, 0, 100, 60), {5, 5, 5, 5}, {5, 5, 5, 5});
  // The scrolled border box is the 190 x 150 padding box plus borders, 200 x 160, moved by the
  // offset. Its far edges therefore meet those of the box itself, and its content box runs from
  // -90, -90 to 90, 50.
  frame.scrolled =
      BackgroundBoxes::Of(gfx2d::Rect::MakeLTRB(-100, -100, 100, 60), {5, 5, 5, 5}, {5, 5, 5, 5});
  frame.viewport = gfx2d::Rect::MakeLTRB(0, 0, 300, 200);
  const gfx2d::Rect border = frame.boxes.border_box;
  const gfx2d::Rect padding = frame.boxes.padding_box;
  const gfx2d::Rect content = frame.boxes.content_box;
  // The scrolls field is copied into the shared frame; the other inputs go into the layer's bits.
  struct Case {
    const char* name;
    LayerAttachment attachment;
    uint32_t origin;
    uint32_t clip;
    bool scrolls;
    gfx2d::Rect positioning_area;
    gfx2d::Rect paint_area;
    bool clips_to_text;
  };
  // The scroll and fixed rows that set scrolls show that these attachments leave the scrolled
  // boxes alone. In the local content row the scrolled content box, cut to the padding box, starts
  // at 5, 5 and ends at 90, 50.
  const Case cases[] = {
      {"scroll: the box's own boxes", LayerAttachment::kScroll, 1, 0, true, padding, border, false},
      {"scroll, content origin and clip", LayerAttachment::kScroll, 2, 2, true, content, content,
       false},
      {"text: the border box, narrowed to the glyphs", LayerAttachment::kScroll, 1, kLayerClipText,
       false, padding, border, true},
      {"fixed: placed in the viewport, drawn in the clip box", LayerAttachment::kFixed, 0, 1, true,
       frame.viewport, padding, false},
      {"fixed and clipped to the text", LayerAttachment::kFixed, 1, kLayerClipText, false,
       frame.viewport, border, true},
      {"local: the scrolled padding box, seen through the padding box", LayerAttachment::kLocal, 1,
       1, true, frame.scrolled.padding_box, padding, false},
      {"local content clip: the contents' far padding shows", LayerAttachment::kLocal, 2, 2, true,
       frame.scrolled.content_box, gfx2d::Rect::MakeLTRB(5, 5, 90, 50), false},
      {"local border clip: drawn under the borders too", LayerAttachment::kLocal, 0, 0, true,
       frame.scrolled.border_box, border, false},
      {"local in a box that does not scroll: as scroll", LayerAttachment::kLocal, 2, 1, false,
       content, padding, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayerRecord layer;
    // The mask clears bits 0 to 5, which hold the attachment, clip and origin. Each code must fit
    // in two bits, or it would spill into the next field.
    layer.bits =
        (layer.bits & ~63u) | static_cast<uint32_t>(c.attachment) | (c.clip << 2) | (c.origin << 4);
    EXPECT_EQ(LayerAttachmentOf(layer), c.attachment);
    // The frame outlives the row, so this must be set every time, for false as well as true.
    frame.scrolls_contents = c.scrolls;
    const LayerAreas areas = LayerAreasOf(layer, frame);
    EXPECT_EQ(areas.positioning_area, c.positioning_area);
    EXPECT_EQ(areas.paint_area, c.paint_area);
    EXPECT_EQ(areas.clips_to_text, c.clips_to_text);
  }
}

}  // namespace
}  // namespace runtime_base
