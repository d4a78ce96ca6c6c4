// The style predicates layout decides its work with, and the side records a box keeps in step
// with its style and its place in the tree.

#include "engine/layout/box_style_predicates.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/layout/grid_layout_box.h"
#include "engine/layout/layout_block_flow.h"
#include "runtime_base/style/style_difference.h"
#include "runtime_base/style/style_groups.h"

namespace engine {
namespace {

using runtime_base::kLeftSide;
using runtime_base::kTopSide;
using runtime_base::Length;

// A copy of the initial style that `edit` changes; the caller releases it.
ComputedStyle* StyleWith(const std::function<void(ComputedStyle*)>& edit) {
  // The edit runs last, on a style already set to block, so it can replace the display kind as
  // well; SetUp relies on this to get a grid. Each call starts again from the initial style, so
  // nothing carries over from an earlier edit.
  ComputedStyle* style = CreateInitialStyle();
  SetDisplayKind(style, kDisplayBlock);
  edit(style);
  return style;
}

void Border(ComputedStyle* style, int side, int pixels, uint32_t line_style) {
  runtime_base::EdgeRecord& edge = style->MutableBox()->edges.edges[side];
  // Widths are stored in 64ths of a pixel: 4 pixels become 256 units.
  edge.SetWidthUnits(pixels * 64);
  edge.SetLineStyle(line_style);
}

TEST(BoxStylePredicatesTest, LengthsAndOutsets) {
  EXPECT_FALSE(IsPositiveOrCalculated(Length::None()));
  EXPECT_FALSE(IsPositiveOrCalculated(Length::Fixed(0)));
  EXPECT_FALSE(IsPositiveOrCalculated(Length::Fixed(-2)));
  EXPECT_TRUE(IsPositiveOrCalculated(Length::Fixed(0.5f)));
  // A calculated length passes even when built from -5, because its kind is tested before any
  // value is read.
  EXPECT_TRUE(IsPositiveOrCalculated(Length::Calculated(-5, 0, false)));

  runtime_base::ImageSideQuad outsets;
  EXPECT_FALSE(IsNonZero(outsets));
  // A number side counts by its number, whatever its length says.
  outsets[2].kind = 1;
  outsets[2].length = Length::Fixed(4);
  EXPECT_FALSE(IsNonZero(outsets));
  outsets[2].number = 0.5;
  EXPECT_TRUE(IsNonZero(outsets));
  runtime_base::ImageSideQuad lengths;
  // The kind of this side is left at its default, which makes the predicate read the length;
  // setting the length alone is therefore enough.
  lengths[3].length = Length::Fixed(1);
  EXPECT_TRUE(IsNonZero(lengths));
}

// One row of the table: an edit to the block style and the six answers expected after it. Rows are
// filled by position and the answers are all bool, so reordering these fields without reordering
// the rows still compiles but checks the wrong predicates.
struct PredicateCase {
  const char* name;
  std::function<void(ComputedStyle*)> edit;
  bool radius;
  bool outline;
  bool visual_overflow;
  bool grouping;
  bool transform;
  bool decorations;
};

// Most rows change one property, so a failure points at one branch of a predicate. The answers are
// not independent: an outline that draws also counts as visual overflow and as a decoration, and a
// grouping effect takes away the transform that preserve-3d alone would give.
TEST(BoxStylePredicatesTest, TableOfStyles) {
  const PredicateCase cases[] = {
      {"initial", [](ComputedStyle*) {}, false, false, false, false, false, false},
      {"only a vertical radius",
       [](ComputedStyle* s) { s->MutableBox()->edges.corners[1].second = Length::Fixed(6); }, false,
       false, false, false, false, false},
      {"a horizontal radius",
       [](ComputedStyle* s) { s->MutableBox()->edges.corners[3].first = Length::Percent(10); },
       true, false, false, false, false, true},
      {"an outline under one pixel",
       [](ComputedStyle* s) {
         // 40 units are less than the 64 of one pixel, so the whole-pixel count is 0 and the
         // outline does not count despite its solid line.
         s->MutableExtra()->outline.edge.SetWidthUnits(40);
         s->MutableExtra()->outline.edge.SetLineStyle(runtime_base::kEdgeStyleSolid);
       },
       false, false, false, false, false, false},
      {"a hidden outline",
       [](ComputedStyle* s) {
         // Three full pixels would be wide enough, which leaves the hidden line style as the sole
         // reason for the false answers.
         s->MutableExtra()->outline.edge.SetWidthUnits(3 * 64);
         s->MutableExtra()->outline.edge.SetLineStyle(runtime_base::kEdgeStyleHidden);
       },
       false, false, false, false, false, false},
      {"a two-pixel outline",
       [](ComputedStyle* s) {
         s->MutableExtra()->outline.edge.SetWidthUnits(2 * 64);
         s->MutableExtra()->outline.edge.SetLineStyle(runtime_base::kEdgeStyleDashed);
       },
       false, true, true, false, false, true},
      {"a box shadow",
       [](ComputedStyle* s) {
         auto list = runtime_base::StyleGroupRef<runtime_base::ShadowRecordList>::Create();
         // One default-made shadow is enough: the predicates ask whether the list is empty and do
         // not look at offsets or blur.
         runtime_base::ShadowRecordList::MutableAccess(&list)->shadows.push_back({});
         s->MutableExtra()->box_shadows = list;
       },
       false, false, true, false, false, true},
      {"half opacity", [](ComputedStyle* s) { s->MutableExtra()->opacity = 0.5f; }, false, false,
       false, true, false, false},
      {"overflow-x hidden", [](ComputedStyle* s) { s->SetBits(1, 25, 3, 1); }, false, false, false,
       true, false, false},
      {"will-change opacity",
       [](ComputedStyle* s) { s->MutableExtra()->change_hints.properties = {kPropertyOpacity}; },
       false, false, false, true, false, false},
      {"will-change offset-position",
       [](ComputedStyle* s) {
         s->MutableExtra()->change_hints.properties = {kPropertyOffsetPosition};
       },
       false, false, false, false, true, false},
      {"a perspective", [](ComputedStyle* s) { s->MutableExtra()->perspective = 100; }, false,
       false, false, false, true, false},
      {"preserve-3d", [](ComputedStyle* s) { s->MutableExtra()->bits_a |= 1u << 20; }, false, false,
       false, false, true, false},
      {"preserve-3d flattened by opacity",
       [](ComputedStyle* s) {
         // The same bit alone gives a transform effect in the row above. With opacity 0.9 added,
         // the style groups instead, and UsedPreserves3D turns false.
         s->MutableExtra()->bits_a |= 1u << 20;
         s->MutableExtra()->opacity = 0.9f;
       },
       false, false, false, true, false, false},
      {"a resizer", [](ComputedStyle* s) { s->MutableExtra()->bits_b |= 1u << 25; }, false, false,
       false, false, false, true},
      {"a hidden border with width",
       [](ComputedStyle* s) { Border(s, kLeftSide, 3, runtime_base::kEdgeStyleHidden); }, false,
       false, false, false, false, true},
  };
  for (const PredicateCase& c : cases) {
    // Adds the row's name to failure messages, since the expectations below are shared by all
    // rows.
    SCOPED_TRACE(c.name);
    ComputedStyle* style = StyleWith(c.edit);
    EXPECT_EQ(HasBorderRadius(*style), c.radius);
    EXPECT_EQ(HasOutline(*style), c.outline);
    EXPECT_EQ(HasVisualOverflowEffect(*style), c.visual_overflow);
    EXPECT_EQ(HasGroupingEffect(*style), c.grouping);
    EXPECT_EQ(HasTransformEffect(*style), c.transform);
    EXPECT_EQ(HasBoxDecorations(*style), c.decorations);
    // The expectations above do not leave the loop body when they fail, so the release is reached
    // for failing rows too.
    ComputedStyle::Release(style);
  }
}

// Checks that the comparison follows used widths rather than line styles, and that the inline
// sides are chosen by writing mode instead of being fixed to left and right.
TEST(BoxStylePredicatesTest, DrawnWidthsAndInlinePadding) {
  ComputedStyle* a =
      StyleWith([](ComputedStyle* s) { Border(s, kTopSide, 4, runtime_base::kEdgeStyleSolid); });
  // A hidden border draws nothing: its width is not compared.
  ComputedStyle* b = StyleWith([](ComputedStyle* s) {
    // Double against the solid border of the first style, at the same 4 pixels: the line style
    // differs but the used width does not.
    Border(s, kTopSide, 4, runtime_base::kEdgeStyleDouble);
    Border(s, kLeftSide, 9, runtime_base::kEdgeStyleHidden);
  });
  ComputedStyle* c =
      StyleWith([](ComputedStyle* s) { Border(s, kTopSide, 5, runtime_base::kEdgeStyleSolid); });
  EXPECT_TRUE(DrawnWidthsEqual(*a, *b));
  EXPECT_FALSE(DrawnWidthsEqual(*a, *c));

  // In vertical writing the inline paddings are the top and bottom ones.
  ComputedStyle* vertical = StyleWith([](ComputedStyle* s) {
    s->SetWritingMode(runtime_base::kVerticalRightToLeftWritingMode);
    // Left is a block side in vertical writing, so this percentage must not be reported. The next
    // style puts the same 5% on the top side, where it must be.
    s->MutableBox()->paddings[runtime_base::kLeftSide] = Length::Percent(5);
  });
  EXPECT_FALSE(HasPercentageInlinePadding(*vertical));
  ComputedStyle* vertical_top = StyleWith([](ComputedStyle* s) {
    s->SetWritingMode(runtime_base::kVerticalRightToLeftWritingMode);
    s->MutableBox()->paddings[runtime_base::kTopSide] = Length::Percent(5);
  });
  EXPECT_TRUE(HasPercentageInlinePadding(*vertical_top));
  for (ComputedStyle* s : {a, b, c, vertical, vertical_top}) ComputedStyle::Release(s);
}

// --- Side records kept in step with the box ---

class BoxSideRecordsTest : public testing::Test {
 protected:
  // Builds a grid box with one block item inside it. Both boxes get their style before they are
  // joined, and each local style reference is released straight after SetStyle, so the fixture
  // relies on the box keeping its style alive by itself.
  void SetUp() override {
    grid_ = new GridLayoutBox(nullptr);
    ComputedStyle* style = StyleWith([](ComputedStyle* s) { SetDisplayKind(s, kDisplayGrid); });
    grid_->SetStyle(style);
    ComputedStyle::Release(style);
    item_ = new BlockFlowBox(nullptr);
    ComputedStyle* item_style = StyleWith([](ComputedStyle*) {});
    item_->SetStyle(item_style);
    ComputedStyle::Release(item_style);
    grid_->AddChild(item_);
  }
  // Only the grid is destroyed here; the item is its child and is expected to go with it, so a
  // test must not destroy the item itself.
  void TearDown() override { LayoutNode::Destroy(grid_); }

  // Gives the item a new style that differs by a repaint only, and answers whether the grid was
  // marked for layout by it.
  bool GridRelaidAfter(const std::function<void(ComputedStyle*)>& edit) {
    // Both boxes start without layout marks, so a mark found on the grid afterwards comes from
    // this style change and not from SetUp or an earlier call.
    grid_->ClearNeedsLayout();
    item_->ClearNeedsLayout();
    ComputedStyle* style = StyleWith(edit);
    // The difference is handed in as repaint, which by itself asks for no layout. A mark on the
    // grid must then come from comparing the item's old and new styles.
    item_->SetStyleWithDifference(style, runtime_base::kStyleDifferenceRepaint);
    ComputedStyle::Release(style);
    return grid_->SelfNeedsLayout();
  }

  GridLayoutBox* grid_ = nullptr;
  BlockFlowBox* item_ = nullptr;
};

// The calls form a chain: the item keeps the style of each call, and the next one is compared with
// it. Moving or removing a line changes what the following lines test.
TEST_F(BoxSideRecordsTest, GridPlacementChangesRelayTheGridUnlessOutOfFlowInBoth) {
  auto row = [](ComputedStyle* s) {
    runtime_base::GridData* grid = runtime_base::GridData::MutableAccess(&s->MutableExtra()->grid);
    grid->row_start.kind = runtime_base::GridLinePlacement::kLine;
    grid->row_start.integer = 2;
  };
  EXPECT_FALSE(GridRelaidAfter([](ComputedStyle*) {}));
  EXPECT_TRUE(GridRelaidAfter(row));
  EXPECT_FALSE(GridRelaidAfter(row));
  // This style is built afresh, so besides setting order to 3 it also drops the row placement of
  // the call before.
  EXPECT_TRUE(GridRelaidAfter([](ComputedStyle* s) { s->MutableExtra()->order = 3; }));
  // Leaving the flow takes the item out of the grid's placement.
  auto absolute = [](ComputedStyle* s) { SetPositionKind(s, kPositionAbsolute); };
  // The item was in flow before this call and is absolute after it; being out of flow on one side
  // only still marks the grid.
  EXPECT_TRUE(GridRelaidAfter(absolute));
  // Absolute before and after: the row placement changes, but the item takes no part in the grid's
  // placement either way, so no layout is asked for.
  EXPECT_FALSE(GridRelaidAfter([&](ComputedStyle* s) {
    absolute(s);
    row(s);
  }));
}

TEST_F(BoxSideRecordsTest, OffsetAdjustmentsStayUntilClearedOrTheBoxGoes) {
  item_->SetInlineOffsetAdjustment(SubpixelLength::FromInt(7));
  item_->SetBlockOffsetAdjustment(SubpixelLength::FromInt(-3));
  EXPECT_EQ(item_->InlineOffsetAdjustment(), SubpixelLength::FromInt(7));
  EXPECT_EQ(item_->BlockOffsetAdjustment(), SubpixelLength::FromInt(-3));
  // The adjustments belong to one box: setting them on the item leaves its parent reading zero.
  EXPECT_EQ(grid_->InlineOffsetAdjustment(), SubpixelLength());
  item_->ClearOffsetAdjustments();
  EXPECT_EQ(item_->InlineOffsetAdjustment(), SubpixelLength());
  EXPECT_EQ(item_->BlockOffsetAdjustment(), SubpixelLength());
  // A box deleted with an adjustment leaves none behind for a box made at its address.
  auto* other = new BlockFlowBox(nullptr);
  other->SetBlockOffsetAdjustment(SubpixelLength::FromInt(5));
  // Kept as a plain address to compare with later; it is not dereferenced once the box is gone.
  const void* address = other;
  LayoutNode::Destroy(other);
  auto* next = new BlockFlowBox(nullptr);
  // The allocator need not reuse the address. When it does not, this check is skipped and the test
  // passes without having tried the case.
  if (static_cast<const void*>(next) == address) {
    EXPECT_EQ(next->BlockOffsetAdjustment(), SubpixelLength());
  }
  LayoutNode::Destroy(next);
}

// Shows that the two answers are separate: opacity makes the item a group without letting it
// contain fixed-position boxes, and a perspective does the reverse.
TEST_F(BoxSideRecordsTest, CreatesGroupAndContainsFixed) {
  EXPECT_FALSE(item_->CreatesGroup());
  ComputedStyle* faded = StyleWith([](ComputedStyle* s) { s->MutableExtra()->opacity = 0.25f; });
  item_->SetStyle(faded);
  ComputedStyle::Release(faded);
  EXPECT_TRUE(item_->CreatesGroup());
  EXPECT_FALSE(item_->CanContainFixedPosition());
  // Starts from the initial style again, so the opacity of 0.25 is gone; that is why the item
  // stops being a group below.
  ComputedStyle* perspective =
      StyleWith([](ComputedStyle* s) { s->MutableExtra()->perspective = 50; });
  item_->SetStyle(perspective);
  ComputedStyle::Release(perspective);
  EXPECT_FALSE(item_->CreatesGroup());
  EXPECT_TRUE(item_->CanContainFixedPosition());
}

TEST_F(BoxSideRecordsTest, ALayoutRequestMarksTheBoxOnce) {
  grid_->ClearNeedsLayout();
  item_->ClearNeedsLayout();
  // With false the call must leave the item unmarked; this comes first, while the flags are still
  // clear from the two lines above.
  item_->SetNeedsLayoutWithFlag27(false);
  EXPECT_FALSE(item_->NeedsLayout());
  item_->SetNeedsLayoutWithFlag27(true);
  EXPECT_TRUE(item_->SelfNeedsLayout());
  EXPECT_TRUE(item_->HasFlagA(LayoutNode::kLayoutRequestFlag));
  // The request also reaches the parent, which is told that a child in normal flow needs layout.
  EXPECT_TRUE(grid_->HasFlagA(LayoutNode::kNormalChildNeedsLayout));
  // Any reason other than 0 will do: the test asks that a full repaint is recorded, not which
  // reason is given.
  EXPECT_NE(item_->full_paint_invalidation_reason(), 0u);
}

}  // namespace
}  // namespace engine
