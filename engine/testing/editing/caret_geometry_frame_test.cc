// The caret's geometry over laid-out pages whose text is 10px squares on 10px lines: the caret
// box locations of bidirectional runs, the caret's painting and paint invalidation, the
// saturating arithmetic they share with layout, and the two drag policies.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/iterators/caret_box_location.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/selection/caret_paint_client.h"
#include "engine/editing/selection/drag_policies.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_node.h"
#include "engine/testing/laid_out_page_fixture.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/raster_canvas.h"

namespace engine {
namespace {

using runtime_base::SubpixelLength;
using runtime_base::SubpixelPair;
using runtime_base::SubpixelRect;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Sums that overflow stick at the end they overflowed towards; whole pixels convert to
// subpixels only up to 2^25.
TEST(CaretGeometryTest, SaturatingArithmetic) {
  struct Case {
    int32_t a;
    int32_t b;
    int32_t sum;
  } cases[] = {{kMax, 1, kMax}, {kMin, -1, kMin}, {kMax - 10, 20, kMax}, {kMin + 5, -6, kMin},
               {-64, 64, 0},     {kMax, kMin, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " + " + std::to_string(c.b));
    SubpixelLength a = SubpixelLength::FromRaw(c.a);
    SubpixelLength::SaturatingAddInPlace(a, SubpixelLength::FromRaw(c.b));
    EXPECT_EQ(a.Raw(), c.sum);
    SubpixelPair pair{SubpixelLength::FromRaw(c.a), SubpixelLength::FromRaw(c.b)};
    pair.SaturatingAdd(SubpixelLength::FromRaw(c.b), SubpixelLength::FromRaw(c.a));
    EXPECT_EQ(pair.x().Raw(), c.sum);
    EXPECT_EQ(pair.y().Raw(), c.sum);
  }
  EXPECT_EQ(SubpixelLength::FromInt(1 << 25).Raw(), kMax);
  EXPECT_EQ(SubpixelLength::FromInt((1 << 25) - 1).Raw(), ((1 << 25) - 1) * 64);
  EXPECT_EQ(SubpixelLength::FromInt(-(1 << 25) - 1).Raw(), kMin);
}

class CaretGeometryFrameTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    InstallEditingLayer();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    SetCaretBlinkIntervalForTesting(0);
  }
  void TearDown() override {
    SetCaretBlinkIntervalForTesting(-1);
    LaidOutPageTest::TearDown();
    UninstallEditingLayer();
  }
  SelectionOwner& Owner() { return *SelectionOwner::Of(*frame_); }
  Node* TextOf(const char* id) { return ById(id)->firstChild(); }
  DisplayPosition At(Node* node, int32_t offset, Affinity affinity = Affinity::kDownstream) {
    return DisplayPosition::FromPosition(Position::Make(node, offset), affinity);
  }
  void Select(Node* base, int32_t base_offset, Node* extent, int32_t extent_offset) {
    SelectionEndpoints endpoints;
    endpoints.base = Position::Make(base, base_offset);
    endpoints.extent = Position::Make(extent, extent_offset);
    Owner().SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  int32_t ExtentOffset() {
    return Owner().DisplaySelectionAfterUpdate().extent().OffsetInContainer();
  }
};

// Where a left-to-right and a right-to-left box meet, the adjoining edges are one place; in
// left-to-right text alone no place is a boundary of a level-1 run.
TEST_F(CaretGeometryFrameTest, BidiRunBoundaries) {
  ShowTextPage("<div id=p>ab<span id=r style='unicode-bidi:bidi-override;direction:rtl'>cd</span></div><div id=l>abc</div>");
  CaretBoxLocation ltr_end = CaretBoxLocation::Compute(Position::Make(TextOf("p"), 2),
                                                       Affinity::kUpstream);
  // The start of the right-to-left text shows at that box's left edge, beside "ab".
  CaretBoxLocation rtl_left = CaretBoxLocation::Compute(Position::Make(TextOf("r"), 0),
                                                        Affinity::kDownstream);
  ASSERT_NE(ltr_end.inline_box(), nullptr);
  ASSERT_NE(rtl_left.inline_box(), nullptr);
  EXPECT_EQ(ltr_end.Level(), 0);
  EXPECT_EQ(rtl_left.Level(), 1);
  EXPECT_TRUE(CaretBoxLocation::IsSameVisualPlace(ltr_end, rtl_left));
  EXPECT_TRUE(CaretBoxLocation::IsSameVisualPlace(rtl_left, ltr_end));
  EXPECT_EQ(ltr_end.LevelOnRight(), 1);
  EXPECT_TRUE(rtl_left.IsAtLeftBoundaryOfRun(0, 1));
  EXPECT_EQ(ltr_end.LeftBoundaryOfRun(0).caret_offset(), 0);

  for (int32_t offset = 0; offset <= 3; ++offset) {
    SCOPED_TRACE(offset);
    CaretBoxLocation at = CaretBoxLocation::Compute(Position::Make(TextOf("l"), offset),
                                                    Affinity::kDownstream);
    EXPECT_FALSE(at.IsAtLeftBoundaryOfRun(0, 1));
    EXPECT_FALSE(at.IsAtRightBoundaryOfRun(0, 1));
    EXPECT_EQ(at.LevelOnLeft(), 0);
  }
}

// A line break is never a neighbour, so runs stop before it; a position in an element without
// children belongs to the element's own box.
TEST_F(CaretGeometryFrameTest, LineBreaksAndEmptyElements) {
  ShowTextPage("<div id=p>ab<br>cd</div><div id=e style='height:10px'></div>");
  CaretBoxLocation at = CaretBoxLocation::Compute(Position::Make(TextOf("p"), 2),
                                                  Affinity::kUpstream);
  ASSERT_NE(at.inline_box(), nullptr);
  EXPECT_EQ(at.RightNeighbour(), nullptr);
  EXPECT_EQ(at.RightBoundaryOfRun(0).inline_box(), at.inline_box());
  EXPECT_EQ(LayoutObjectForPosition(Position::Make(ById("e"), 0)), ById("e")->GetLayoutNode());
  EXPECT_TRUE(LayoutObjectContainsPosition(ById("p")->GetLayoutNode(),
                                           Position::Make(TextOf("p"), 1)));
}

// The caret is snapped to the nearest pixel, halves up: 10.5px paints at 11, 671/64 px at 10.
TEST_F(CaretGeometryFrameTest, CaretSnapsToTheNearestPixel) {
  ShowTextPage("<div id=p contenteditable style='caret-color:#ff0000'>ab</div>");
  CaretPaintClient client;
  client.Update(At(TextOf("p"), 0));
  ASSERT_NE(client.painter(), nullptr);
  const int32_t local_x = client.local_caret_rect().x().Raw();
  for (int32_t raw : {672, 671}) {
    SCOPED_TRACE(raw);
    gfx2d::Bitmap bitmap;
    ASSERT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(20, 20)));
    gfx2d::RasterCanvas canvas(&bitmap);
    canvas.Clear(0xFFFFFFFF);
    client.PaintCaret(&canvas, {SubpixelLength::FromRaw(raw - local_x), SubpixelLength()});
    const int32_t expected = raw == 672 ? 11 : 10;
    EXPECT_EQ(bitmap.GetRow32(5)[expected], 0xFFFF0000u);
    EXPECT_EQ(bitmap.GetRow32(5)[expected - 1], 0xFFFFFFFFu);
  }
}

// Moving the caret to another block invalidates the old rectangle in the old block and the new
// one in the new block, each once; an update that moves nothing invalidates nothing; a flipped
// rectangle saturates.
TEST_F(CaretGeometryFrameTest, MovingBetweenBlocksInvalidatesEachRectOnce) {
  ShowTextPage("<div id=a>ab</div><div id=b>cd</div>"
               "<div id=v style='writing-mode:vertical-rl;width:20px;height:20px'>x</div>");
  CaretPaintClient client;
  client.Update(At(TextOf("a"), 1));
  CaretInvalidationContext first;
  client.RepaintNewBlock(first);
  ASSERT_EQ(first.invalidated.size(), 1u);
  const SubpixelRect in_a = first.invalidated[0].first;
  EXPECT_EQ(first.invalidated[0].second, kCaretPaintInvalidationReason);

  client.Update(At(TextOf("a"), 1));
  CaretInvalidationContext same;
  client.RepaintNewBlock(same);
  EXPECT_TRUE(same.invalidated.empty());

  client.Update(At(TextOf("b"), 1));
  EXPECT_EQ(client.previous_painter(), ById("a")->GetLayoutNode());
  CaretInvalidationContext old_block;
  client.RepaintOldBlock(old_block);
  CaretInvalidationContext new_block;
  new_block.painter_offset = SubpixelPair::FromInt(0, 10);
  client.RepaintNewBlock(new_block);
  ASSERT_EQ(old_block.invalidated.size(), 1u);
  EXPECT_EQ(old_block.invalidated[0].first, in_a);
  ASSERT_EQ(new_block.invalidated.size(), 1u);
  EXPECT_EQ(new_block.invalidated[0].first.y(), in_a.y() + SubpixelLength::FromInt(10));
  EXPECT_EQ(client.paint_invalidation_reason(), kCaretPaintInvalidationReason);
  EXPECT_EQ(client.previous_painter(), nullptr);

  const LayoutNode& vertical = *ById("v")->GetLayoutNode();
  SubpixelRect huge{{SubpixelLength::FromRaw(kMax - 10), SubpixelLength()},
                    {SubpixelLength::FromRaw(100), SubpixelLength::FromRaw(64)}};
  EXPECT_EQ(FlipRectForWritingMode(vertical, huge).x().Raw(),
            SubpixelLength::FromInt(20).Raw() - kMax);
  const LayoutNode& horizontal = *ById("a")->GetLayoutNode();
  EXPECT_EQ(FlipRectForWritingMode(horizontal, huge), huge);
}

// The directional policy grows by words, keeps the snapped word while the pointer moves back
// inside it (the 8px it snapped by still count), then shrinks by characters; neither policy
// collapses the selection on its base (4px plus those 8 fall on it).
TEST_F(CaretGeometryFrameTest, DirectionalDragGrowsByWordsAndShrinksByCharacters) {
  ShowTextPage("<div id=p>abc def ghi</div>");
  Node* text = TextOf("p");
  Select(text, 1, text, 2);
  DirectionalDragPolicy policy;
  struct Step {
    int x;
    int32_t extent;
  } steps[] = {{62, 7}, {58, 7}, {42, 5}, {4, 5}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.x);
    SelectionEndpoints moved = policy.UpdateExtent({step.x, 5}, *frame_);
    Owner().SetSelection(moved, SelectionOptions::ExtentMove, 0, 0);
    EXPECT_EQ(ExtentOffset(), step.extent);
  }
  EXPECT_EQ(policy.state(), DirectionalDragPolicy::kShrinking);

  Select(text, 1, text, 2);
  CharacterDragPolicy plain;
  EXPECT_EQ(plain.UpdateExtent({62, 5}, *frame_).extent.OffsetInContainer(), 6);
  EXPECT_EQ(plain.UpdateExtent({12, 5}, *frame_).extent.OffsetInContainer(), 2);
}

}  // namespace
}  // namespace engine
