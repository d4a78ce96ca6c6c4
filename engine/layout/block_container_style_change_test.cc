/*
 * These tests pin down what a block records when it is given a new style. The first one calls the
 * axis comparison directly on pairs of styles. The others share a fixture with a child block under
 * a parent, restyle the child with a chosen style difference, and then read back its flags, its
 * recorded width change and its scroll offset. Each restyle starts from a plain block style, so
 * the steps inside a test depend on the one before only through what the box itself remembers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/css/computed/style_flags.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/layout_block_flow.h"
#include "runtime_base/style/style_difference.h"

namespace engine {
namespace {

using runtime_base::kBottomSide;
using runtime_base::kLeftSide;
using runtime_base::kRightSide;
using runtime_base::kTopSide;
using runtime_base::Length;

// The caller owns the returned style and must hand it back with ComputedStyle::Release, even after
// passing it to a box.
ComputedStyle* BlockStyle() {
  ComputedStyle* style = CreateInitialStyle();
  SetDisplayKind(style, kDisplayBlock);
  return style;
}

// Width and line style are separate arguments so that a case can put a real width under a style
// that draws nothing.
void Border(ComputedStyle* style, int side, uint32_t units, uint32_t line_style) {
  runtime_base::EdgeRecord& edge = style->MutableBox()->edges.edges[side];
  edge.SetWidthUnits(units);
  edge.SetLineStyle(line_style);
}

// Right padding of zero percent is expected to count as a difference, so paddings are compared as
// lengths, not as the space they resolve to.
TEST(AxisBordersOrPaddingDifferTest, ComparesTheUsedWidthsAndPaddingsOfOneAxis) {
  struct Case {
    const char* what;
    void (*edit)(ComputedStyle*);
    bool vertical;  // the styles are vertical-rl
    // Expected answers per logical axis: the same top padding belongs to the height axis in a
    // horizontal mode and to the width axis in a vertical one.
    bool width_axis, height_axis;
  } cases[] = {
      {"nothing", [](ComputedStyle*) {}, false, false, false},
      {"a solid left border",
       [](ComputedStyle* s) { Border(s, kLeftSide, 3 * 64, runtime_base::kEdgeStyleSolid); }, false,
       true, false},
      // Hidden and none draw nothing: a width under them compares as 0.
      {"a hidden left border",
       [](ComputedStyle* s) { Border(s, kLeftSide, 3 * 64, runtime_base::kEdgeStyleHidden); },
       false, false, false},
      {"a none bottom border",
       [](ComputedStyle* s) { Border(s, kBottomSide, 64, runtime_base::kEdgeStyleNone); }, false,
       false, false},
      {"a dotted bottom border",
       [](ComputedStyle* s) { Border(s, kBottomSide, 1, runtime_base::kEdgeStyleDotted); }, false,
       false, true},
      {"right padding",
       [](ComputedStyle* s) { s->MutableBox()->paddings[kRightSide] = Length::Percent(0); }, false,
       true, false},
      {"top padding",
       [](ComputedStyle* s) { s->MutableBox()->paddings[kTopSide] = Length::Fixed(2); }, false,
       false, true},
      // In a vertical writing mode the logical width runs from top to bottom.
      {"top padding, vertical",
       [](ComputedStyle* s) { s->MutableBox()->paddings[kTopSide] = Length::Fixed(2); }, true, true,
       false},
      {"a left border, vertical",
       [](ComputedStyle* s) { Border(s, kLeftSide, 64, runtime_base::kEdgeStyleSolid); }, true,
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComputedStyle* before = BlockStyle();
    if (c.vertical) before->SetWritingMode(runtime_base::kVerticalRightToLeftWritingMode);
    // Copied after the writing mode is set, so both styles share it and the edit is the only
    // difference.
    ComputedStyle* after = ComputedStyle::CreateCopy(*before);
    c.edit(after);
    EXPECT_EQ(AxisBordersOrPaddingDiffer(*before, *after, kLogicalWidthAxis), c.width_axis);
    EXPECT_EQ(AxisBordersOrPaddingDiffer(*before, *after, kLogicalHeightAxis), c.height_axis);
    ComputedStyle::Release(before);
    ComputedStyle::Release(after);
  }
}

class BlockStyleChangeTest : public testing::Test {
 protected:
  void SetUp() override {
    parent_ = new BlockFlowBox(nullptr);
    ComputedStyle* style = BlockStyle();
    parent_->SetStyle(style);
    ComputedStyle::Release(style);
    // The child joins the parent before it gets its first style, so every style change in these
    // tests happens inside a tree.
    box_ = new BlockFlowBox(nullptr);
    parent_->AddChild(box_);
    Restyle([](ComputedStyle*) {}, runtime_base::kStyleDifferenceEverything);
  }
  // Only the parent is destroyed here; the child was handed to it by AddChild.
  void TearDown() override { LayoutNode::Destroy(parent_); }

  template <typename Edit>
  void Restyle(Edit edit, uint32_t difference) {
    // Edits do not add up: an empty edit therefore undoes whatever the previous restyle set.
    ComputedStyle* style = BlockStyle();
    edit(style);
    box_->SetStyleWithDifference(style, difference);
    ComputedStyle::Release(style);
  }

  BlockFlowBox* parent_ = nullptr;
  BlockFlowBox* box_ = nullptr;
};

TEST_F(BlockStyleChangeTest, ARepaintChangesTheRoomForChildrenOnlyWhenBordersOrPaddingsDo) {
  // Taking the change also clears it, which discards what the restyle in SetUp recorded.
  box_->TakeWidthAvailabilityChange();
  // Needing layout for another reason, a repaint-only change of colour leaves the width the
  // children have alone; one that also moves the left padding does not.
  box_->SetFlagA(LayoutNode::kNeedsSelfLayout);
  Restyle([](ComputedStyle*) {}, runtime_base::kStyleDifferenceRepaint);
  EXPECT_FALSE(box_->TakeWidthAvailabilityChange());
  Restyle([](ComputedStyle* s) { s->MutableBox()->paddings[kLeftSide] = Length::Fixed(4); },
          runtime_base::kStyleDifferenceRepaint);
  EXPECT_TRUE(box_->TakeWidthAvailabilityChange());
  // A full layout always changes it.
  Restyle([](ComputedStyle* s) { s->MutableBox()->paddings[kLeftSide] = Length::Fixed(4); },
          runtime_base::kStyleDifferenceFullLayout);
  // The padding is the same as in the restyle before, so only the full-layout difference can
  // account for this change.
  EXPECT_TRUE(box_->TakeWidthAvailabilityChange());
  // A box that does not need layout records nothing.
  box_->ClearNeedsLayout();
  // This drops the left padding of 4, a change that would count if the box still needed layout.
  Restyle([](ComputedStyle*) {}, runtime_base::kStyleDifferenceRepaint);
  EXPECT_FALSE(box_->TakeWidthAvailabilityChange());
}

// The flag answers without asking; with it clear, the box's style is asked.
TEST_F(BlockStyleChangeTest, ClipsOverflowOrAsksTakesTheFlagFirstThenTheStyle) {
  EXPECT_FALSE(box_->ClipsOverflowOrAsks());
  box_->SetFlagA(LayoutNode::kClipsOverflow, true);  // the style still says visible
  EXPECT_TRUE(box_->ClipsOverflowOrAsks());
  // ClipsOverflowUnder goes by the style it is given and ignores the flag.
  EXPECT_FALSE(box_->ClipsOverflowUnder(box_->style()));
  // Word 1 bits 25-27 hold overflow-x, where 0 is visible; 1 is thus a value that clips.
  Restyle([](ComputedStyle* s) { s->SetBits(1, 25, 3, 1); },
          runtime_base::kStyleDifferenceEverything);
  box_->SetFlagA(LayoutNode::kClipsOverflow, false);  // as if the flag had not caught up
  EXPECT_TRUE(box_->ClipsOverflowOrAsks());
}

TEST_F(BlockStyleChangeTest, OverflowOtherThanVisibleClipsAndStoppingDropsTheScrollOffset) {
  Restyle([](ComputedStyle* s) { s->SetBits(1, 25, 3, 1); },
          runtime_base::kStyleDifferenceEverything);
  EXPECT_TRUE(box_->HasFlagA(LayoutNode::kClipsOverflow));
  EXPECT_TRUE(box_->paint_properties_need_update());
  // A non-zero offset is planted so that its reset by the next restyle can be seen.
  box_->EnsureRareData().scroll_offset = {SubpixelLength::FromInt(5), SubpixelLength::FromInt(6)};
  Restyle([](ComputedStyle*) {}, runtime_base::kStyleDifferenceEverything);
  EXPECT_FALSE(box_->ClipsOverflow());
  EXPECT_EQ(box_->ScrollOffset(), runtime_base::SubpixelPoint());
}

TEST_F(BlockStyleChangeTest, ATransformMakesABlockContainFixedPositionBoxes) {
  EXPECT_FALSE(box_->HasFlagA(LayoutNode::kCanContainFixedPosition));
  Restyle(
      [](ComputedStyle* s) {
        // A default translate is enough, as the test needs one to be present and not to move
        // anything.
        runtime_base::TransformData::MutableAccess(&s->MutableExtra()->transform)->translate =
            runtime_base::TranslateRecord{};
      },
      runtime_base::kStyleDifferenceEverything);
  EXPECT_TRUE(box_->HasFlagA(LayoutNode::kHasTransformRelated));
  EXPECT_TRUE(box_->HasFlagA(LayoutNode::kCanContainFixedPosition));
  Restyle([](ComputedStyle*) {}, runtime_base::kStyleDifferenceEverything);
  EXPECT_FALSE(box_->HasFlagA(LayoutNode::kCanContainFixedPosition));
}

}  // namespace
}  // namespace engine
