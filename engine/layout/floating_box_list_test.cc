// The float lists blocks flow their content around, and the process-wide sets of out-of-flow
// boxes their containing blocks lay out.

#include "engine/layout/floating_box_list.h"

#include <gtest/gtest.h>

#include "engine/layout/layout_block_flow.h"

namespace engine {
namespace {

constexpr SubpixelLength Px(int32_t pixels) { return SubpixelLength::FromInt(pixels); }

TEST(FloatingBoxListTest, RoomClearanceAndStepsBelowFloats) {
  FloatingBoxList list;
  list.Add({nullptr, SubpixelRect::FromInt(0, 0, 30, 20), true});
  list.Add({nullptr, SubpixelRect::FromInt(0, 0, 30, 20), true});  // the same box: kept once
  list.Add({reinterpret_cast<BoxLayoutNode*>(8), SubpixelRect::FromInt(80, 0, 20, 40), false});
  // A float of zero height counts as one pixel.
  list.Add({reinterpret_cast<BoxLayoutNode*>(16), SubpixelRect::FromInt(30, 50, 10, 0), true});
  EXPECT_EQ(list.records().size(), 3u);
  struct Case {
    int32_t top, height;
    int32_t left, right;
  } cases[] = {
      {0, 10, 30, 80},  {15, 10, 30, 80}, {20, 10, 0, 80}, {40, 10, 0, 100},
      {50, 0, 40, 100}, {51, 10, 0, 100}, {45, 5, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "top " << c.top << " height " << c.height);
    FloatingBoxList::Room room = list.RoomAt(Px(c.top), Px(c.height), Px(0), Px(100));
    EXPECT_EQ(room.left, Px(c.left));
    EXPECT_EQ(room.right, Px(c.right));
  }
  // The right side never passes the left one.
  FloatingBoxList::Room narrow = list.RoomAt(Px(0), Px(10), Px(0), Px(20));
  EXPECT_EQ(narrow.right, narrow.left);

  EXPECT_EQ(list.LowestBottom(kClearLeft), Px(51));
  EXPECT_EQ(list.LowestBottom(kClearRight), Px(40));
  EXPECT_EQ(list.LowestBottom(kClearBoth), Px(51));
  EXPECT_TRUE(FloatingBoxList().LowestBottom(kClearBoth).IsIndefinite());
  // Each step moves down, and stops where no float lies below.
  EXPECT_EQ(list.NextFloatBottomBelow(Px(0)), Px(20));
  EXPECT_EQ(list.NextFloatBottomBelow(Px(20)), Px(40));
  EXPECT_EQ(list.NextFloatBottomBelow(Px(50)), Px(51));
  EXPECT_EQ(list.NextFloatBottomBelow(Px(51)), Px(51));
}

TEST(OutOfFlowSetsTest, ABoxSitsInAtMostOneSetAndLeavesItWithItsBlock) {
  auto* a = new BlockFlowBox(nullptr);
  auto* b = new BlockFlowBox(nullptr);
  auto* x = new BlockFlowBox(nullptr);
  auto* y = new BlockFlowBox(nullptr);
  a->AddOutOfFlowDescendant(x);
  a->AddOutOfFlowDescendant(y);
  a->AddOutOfFlowDescendant(x);  // already there: kept in its place
  ASSERT_NE(a->OutOfFlowDescendants(), nullptr);
  EXPECT_EQ(a->OutOfFlowDescendants()->ToVector(), (std::vector<BoxLayoutNode*>{x, y}));
  // Registering with another block takes the box out of the first set.
  b->AddOutOfFlowDescendant(x);
  EXPECT_EQ(a->OutOfFlowDescendants()->ToVector(), (std::vector<BoxLayoutNode*>{y}));
  EXPECT_EQ(BlockContainerBox::OutOfFlowContainerOf(x), b);
  // A box that goes leaves its set; an empty set goes with it.
  LayoutNode::Destroy(y);
  EXPECT_EQ(a->OutOfFlowDescendants(), nullptr);
  // A block that goes lets its boxes go.
  LayoutNode::Destroy(b);
  EXPECT_EQ(BlockContainerBox::OutOfFlowContainerOf(x), nullptr);
  LayoutNode::Destroy(x);
  LayoutNode::Destroy(a);
}

// A block taking over the boxes below a descendant gives up only those strictly below it, in
// their order; each is marked to lay out again and its block to place it again.
TEST(OutOfFlowSetsTest, RemovingTheBoxesBelowALimitKeepsTheLimitAndTheOthers) {
  auto* a = new BlockFlowBox(nullptr);
  auto* limit = new BlockFlowBox(nullptr);
  auto* inner = new BlockFlowBox(nullptr);
  auto* outside = new BlockFlowBox(nullptr);
  auto* deep = new BlockFlowBox(nullptr);
  a->AddChild(limit);
  a->AddChild(outside);
  limit->AddChild(inner);
  inner->AddChild(deep);
  for (LayoutNode* n = a; n != nullptr; n = n->NextInPreOrder(a)) n->ClearNeedsLayout();
  a->AddOutOfFlowDescendant(deep);
  a->AddOutOfFlowDescendant(limit);
  a->AddOutOfFlowDescendant(outside);
  a->AddOutOfFlowDescendant(inner);
  a->RemoveOutOfFlowDescendants(limit, BlockContainerBox::kNewContainingBlock);
  EXPECT_EQ(a->OutOfFlowDescendants()->ToVector(), (std::vector<BoxLayoutNode*>{limit, outside}));
  EXPECT_EQ(BlockContainerBox::OutOfFlowContainerOf(deep), nullptr);
  EXPECT_EQ(BlockContainerBox::OutOfFlowContainerOf(inner), nullptr);
  // The boxes lay out again, and the blocks they sit in (with the nodes above) place them.
  EXPECT_TRUE(deep->HasFlagA(LayoutNode::kNormalChildNeedsLayout));
  EXPECT_TRUE(inner->HasFlagA(LayoutNode::kNormalChildNeedsLayout));
  EXPECT_TRUE(limit->HasFlagA(LayoutNode::kNormalChildNeedsLayout));
  EXPECT_TRUE(a->HasFlagA(LayoutNode::kNormalChildNeedsLayout));
  EXPECT_FALSE(outside->NeedsLayout());
  EXPECT_FALSE(limit->SelfNeedsLayout());
  // Keeping their containing block, the boxes are not marked themselves.
  a->AddOutOfFlowDescendant(deep);
  deep->ClearNeedsLayout();
  a->RemoveOutOfFlowDescendants(nullptr, BlockContainerBox::kSameContainingBlock);
  EXPECT_EQ(a->OutOfFlowDescendants(), nullptr);
  EXPECT_FALSE(deep->NeedsLayout());
  EXPECT_EQ(BlockContainerBox::OutOfFlowContainerOf(limit), nullptr);
  LayoutNode::Destroy(a);
}

}  // namespace
}  // namespace engine
