// The small box queries on hand-made trees: a child's quirk margins seen from its block across
// writing modes, and the side records inspection tools keep for layout nodes.

#include "engine/layout/size_change_repaint.h"

#include <gtest/gtest.h>

#include "engine/css/computed/style_flags.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/layout/layout_block_flow.h"
#include "runtime_base/layout/layout_node_side_table.h"

namespace engine {
namespace {

using runtime_base::kHorizontalWritingMode;
using runtime_base::kVerticalLeftToRightWritingMode;
using runtime_base::kVerticalRightToLeftWritingMode;

BlockFlowBox* Block(uint32_t writing_mode) {
  ComputedStyle* style = CreateInitialStyle();
  SetDisplayKind(style, kDisplayBlock);
  style->SetBits(2, 27, 2, writing_mode);
  auto* box = new BlockFlowBox(nullptr);
  box->SetStyle(style);
  ComputedStyle::Release(style);
  return box;
}

TEST(ChildQuirkMarginsTest, TheChildsMarginsAreReadInTheBlocksTerms) {
  struct Case {
    const char* name;
    uint32_t parent_mode;
    uint32_t child_mode;
    bool before_quirk;  // the child's own bits
    bool after_quirk;
    bool seen_before;  // what the parent sees
    bool seen_after;
  } cases[] = {
      {"same mode", kHorizontalWritingMode, kHorizontalWritingMode, true, false, true, false},
      {"same mode, after", kHorizontalWritingMode, kHorizontalWritingMode, false, true, false,
       true},
      // Flipped along the same orientation: the child's after side faces the block's before.
      {"flipped", kVerticalRightToLeftWritingMode, kVerticalLeftToRightWritingMode, false, true,
       true, false},
      {"flipped, before", kVerticalLeftToRightWritingMode, kVerticalRightToLeftWritingMode, true,
       false, false, true},
      // Across orientations no margin is a quirk.
      {"across", kHorizontalWritingMode, kVerticalRightToLeftWritingMode, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlockFlowBox* parent = Block(c.parent_mode);
    BlockFlowBox* child = Block(c.child_mode);
    parent->AddChild(child);
    child->SetHasMarginBeforeQuirk(c.before_quirk);
    child->SetHasMarginAfterQuirk(c.after_quirk);
    EXPECT_EQ(parent->ChildHasQuirkyBeforeMargin(*child), c.seen_before);
    EXPECT_EQ(parent->ChildHasQuirkyAfterMargin(*child), c.seen_after);
    LayoutNode::Destroy(parent);
  }
  // A box without a parent has no block to be seen from.
  BlockFlowBox* alone = Block(kHorizontalWritingMode);
  alone->SetHasMarginBeforeQuirk(true);
  EXPECT_FALSE(alone->ChildHasQuirkyBeforeMargin(*alone));
  LayoutNode::Destroy(alone);
}

TEST(LayoutNodeSideTableTest, ATrackedNodeFindsItsRecordUntilItGoes) {
  const size_t before = runtime_base::TrackedLayoutNodeCount();
  BlockFlowBox* box = Block(kHorizontalWritingMode);
  BlockFlowBox* other = Block(kHorizontalWritingMode);
  int agent_record = 0;
  int second_record = 0;
  EXPECT_EQ(box->TrackedSideRecord(), nullptr);
  runtime_base::TrackLayoutNode(*box, &agent_record);
  EXPECT_EQ(box->TrackedSideRecord(), &agent_record);
  EXPECT_EQ(other->TrackedSideRecord(), nullptr);
  // Tracking again gives the entry a new owner.
  runtime_base::TrackLayoutNode(*box, &second_record);
  EXPECT_EQ(box->TrackedSideRecord(), &second_record);
  EXPECT_EQ(runtime_base::TrackedLayoutNodeCount(), before + 1);
  runtime_base::UntrackLayoutNode(*box);
  runtime_base::UntrackLayoutNode(*box);  // a second removal finds nothing
  EXPECT_EQ(box->TrackedSideRecord(), nullptr);
  // A node that dies takes its entry with it.
  runtime_base::TrackLayoutNode(*other, &agent_record);
  LayoutNode::Destroy(other);
  EXPECT_EQ(runtime_base::TrackedLayoutNodeCount(), before);
  LayoutNode::Destroy(box);
}

TEST(StyleImageTraitsTest, AnEmptySlotRendersNothing) {
  const StyleImageTraits traits = TraitsOfStyleImage(nullptr);
  EXPECT_FALSE(traits.can_render || traits.generated || traits.uses_container_size ||
               traits.loaded);
  // A layer without an image never needs a repaint, however its geometry is given.
  runtime_base::LayerRecord layer;
  layer.x_position = runtime_base::Length::Percent(50);
  layer.bits = (layer.bits & ~(3u << 16)) | (1u << 16);  // cover
  EXPECT_FALSE(FillLayersNeedRepaintOnWidthChange(layer));
  EXPECT_FALSE(FillLayersNeedRepaintOnHeightChange(layer));
  // Two layers always do.
  layer.AppendLayer();
  EXPECT_TRUE(FillLayersNeedRepaintOnWidthChange(layer));
  EXPECT_TRUE(FillLayersNeedRepaintOnHeightChange(layer));
}

}  // namespace
}  // namespace engine
