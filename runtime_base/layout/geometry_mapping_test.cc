#include "runtime_base/layout/geometry_mapping.h"

#include <vector>

#include "gtest/gtest.h"
#include "runtime_base/layout/test/inline_layout_fixture.h"

namespace runtime_base {
namespace {

using namespace inline_layout_testing;  // NOLINT: the fixture's small node classes
using GeometryMappingTest = InlineLayoutFixture;

std::vector<SubpixelRect> RectsOf(const LayoutNodeBase& text, int32_t start, int32_t end) {
  std::vector<SubpixelRect> rects;
  TextLayoutNodeRectsForRange(text, start, end, &rects);
  return rects;
}

TEST_F(GeometryMappingTest, PointsMapUpThroughFrameLocationsAndScrollOffsets) {
  Block* root = MakeBlock();
  Block* outer = Add<Block>(root, Style());
  Block* inner = Add<Block>(outer, Style());
  Text* text = Add<Text>(inner, Style(), u"x");
  root->box_geometry()->frame_rect = SubpixelRect::FromInt(500, 500, 800, 600);  // not counted
  outer->box_geometry()->frame_rect = SubpixelRect::FromInt(10, 20, 300, 300);
  inner->box_geometry()->frame_rect = SubpixelRect::FromInt(5, 7, 100, 100);
  outer->set_scroll_offset(SubpixelPoint::FromInt(0, 30));
  inner->set_scroll_offset(SubpixelPoint::FromInt(99, 99));  // moves what it holds, not itself

  EXPECT_EQ(LocalToDocumentPoint(*outer, SubpixelPoint::FromInt(1, 1)),
            SubpixelPoint::FromInt(11, 21));
  EXPECT_EQ(LocalToDocumentPoint(*inner, {}), SubpixelPoint::FromInt(15, -3));
  // A node that is no box lies in its box's space, so its scroll offset counts.
  EXPECT_EQ(LocalToDocumentPoint(*text, {}), SubpixelPoint::FromInt(-84, -102));
  EXPECT_EQ(LocalToDocumentPoint(*root, SubpixelPoint::FromInt(3, 4)),
            SubpixelPoint::FromInt(3, 4));

  GeometryMappingState state = GeometryMappingState::ToDocument(*inner);
  EXPECT_EQ(state.Flatten(), SubpixelPoint::FromInt(15, -3));
  EXPECT_EQ(state.MapQuad(SubpixelRect::FromInt(0, 0, 2, 3)),
            (LayoutQuad{{15, -3}, {17, -3}, {17, 0}, {15, 0}}));
  EXPECT_EQ(state.MapQuad(SubpixelRect::FromInt(0, 0, 2, 3)).BoundingBox(),
            (gfx2d::FloatRect{15, -3, 2, 3}));
}

// A vertical-rl block keeps its children's places from its right edge: the painter, hit tests
// and the mapping to the document read them mirrored back, and its lines turn a quarter turn
// clockwise to stand from its right; vertical-lr keeps its children's places as they are and its
// lines stand from its left. The block is 100 x 50 at (10, 20) in the document.
TEST_F(GeometryMappingTest, VerticalBlocksShowTheirChildrenAndLinesAcrossTheirBlockAxis) {
  struct Case {
    uint32_t mode;
    SubpixelPoint child;  // the child (20 x 30, placed at (5, 7)) in the document
    SubpixelRect line;    // a 40 x 10 text box at (3, 12) on the line from 10 down 15
    SubpixelPoint along;  // the point (90, 4) as the lines read it
  } cases[] = {
      {kHorizontalWritingMode, SubpixelPoint::FromInt(15, 27), SubpixelRect::FromInt(3, 12, 40, 10),
       SubpixelPoint::FromInt(90, 4)},
      {kVerticalRightToLeftWritingMode, SubpixelPoint::FromInt(85, 27),
       SubpixelRect::FromInt(78, 3, 10, 40), SubpixelPoint::FromInt(4, 10)},
      {kVerticalLeftToRightWritingMode, SubpixelPoint::FromInt(15, 27),
       SubpixelRect::FromInt(13, 3, 10, 40), SubpixelPoint::FromInt(4, 90)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Block* root = MakeBlock();
    ComputedStyle* style = Style();
    style->SetWritingMode(c.mode);
    Block* block = Add<Block>(root, style);
    Block* child = Add<Block>(block, Style());
    block->box_geometry()->frame_rect = SubpixelRect::FromInt(10, 20, 100, 50);
    child->box_geometry()->frame_rect = SubpixelRect::FromInt(5, 7, 20, 30);
    EXPECT_EQ(LocalToDocumentPoint(*child, {}), c.child);
    EXPECT_EQ(PhysicalFrameLocation(*child) + SubpixelPoint::FromInt(10, 20), c.child);
    EXPECT_EQ(LineRectToPhysical(*block, SubpixelLength::FromInt(10), SubpixelLength::FromInt(15),
                                 SubpixelRect::FromInt(3, 12, 40, 10)),
              c.line);
    EXPECT_EQ(PhysicalPointToLines(*block, SubpixelPoint::FromInt(90, 4)), c.along);
    // Mirroring twice gives the rectangle back.
    const SubpixelRect some = SubpixelRect::FromInt(7, 1, 30, 2);
    EXPECT_EQ(FlipForVerticalRl(*block, FlipForVerticalRl(*block, some)), some);
    EXPECT_EQ(FlipForVerticalRl(*block, some).x() == some.x(),
              c.mode != kVerticalRightToLeftWritingMode);
  }
}

TEST_F(GeometryMappingTest, TextRangesCoverTheirCharactersOnEachLine) {
  // Test font at 10 px: every character 10 px wide, lines 10 px tall. "aa bbb" wraps after
  // "aa " at 40 px; the block stands at (100, 50) and is scrolled 5 px down.
  Block* root = MakeBlock();
  Block* block = Add<Block>(root, Style());
  block->box_geometry()->frame_rect = SubpixelRect::FromInt(100, 50, 40, 100);
  block->set_scroll_offset(SubpixelPoint::FromInt(0, 5));
  Text* text = Add<Text>(block, Style(), u"aa  bbb");
  Layout(block, 40);
  ASSERT_EQ(block->line_boxes()->lines().size(), 2u);

  struct Case {
    const char* name;
    int32_t start;
    int32_t end;
    std::vector<SubpixelRect> rects;
  };
  const Case cases[] = {
      {"inside one line", 1, 2, {SubpixelRect::FromInt(110, 45, 10, 10)}},
      // The space at the wrap hangs outside the first line's box.
      {"across the wrap",
       1,
       5,
       {SubpixelRect::FromInt(110, 45, 10, 10), SubpixelRect::FromInt(100, 55, 10, 10)}},
      {"the collapsed second space covers nothing", 3, 4, {}},
      {"offsets past the data are clamped", 5, 1000, {SubpixelRect::FromInt(110, 55, 20, 10)}},
      {"an end before the start is a caret", 2, 0, {SubpixelRect::FromInt(120, 45, 0, 10)}},
      {"a caret after the last character ends its box",
       7,
       7,
       {SubpixelRect::FromInt(130, 55, 0, 10)}},
      {"a caret before a wrapped word stands on its line",
       4,
       4,
       {SubpixelRect::FromInt(100, 55, 0, 10)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RectsOf(*text, c.start, c.end), c.rects);
  }
  std::vector<LayoutQuad> quads;
  TextLayoutNodeQuadsForRange(*text, 0, 1, &quads);
  EXPECT_EQ(quads, (std::vector<LayoutQuad>{{{100, 45}, {110, 45}, {110, 55}, {100, 55}}}));
  // Nodes without lines or text give nothing.
  Text* unlaid = Add<Text>(nullptr, Style(), u"abc");
  EXPECT_TRUE(RectsOf(*unlaid, 0, 3).empty());
  EXPECT_TRUE(RectsOf(*block, 0, 3).empty());
}

TEST_F(GeometryMappingTest, RightToLeftCharactersRunFromTheBoxesRightEdge) {
  Block* block = MakeBlock();
  InlineBox* span = Add<InlineBox>(block, [this] {
    ComputedStyle* style = Style();
    style->SetBits(2, 3, 3, 2);  // unicode-bidi: bidi-override
    style->SetRightToLeft(true);
    return style;
  }());
  Text* text = Add<Text>(span, Style(), u"abc");
  Layout(block, 1000);
  // "abc" shows as "cba": the first character is the rightmost.
  EXPECT_EQ(RectsOf(*text, 0, 1),
            (std::vector<SubpixelRect>{SubpixelRect::FromInt(20, 0, 10, 10)}));
  EXPECT_EQ(RectsOf(*text, 1, 3), (std::vector<SubpixelRect>{SubpixelRect::FromInt(0, 0, 20, 10)}));
}

}  // namespace
}  // namespace runtime_base
