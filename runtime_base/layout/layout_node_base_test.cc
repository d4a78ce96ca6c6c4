#include "runtime_base/layout/layout_node_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace runtime_base {
namespace {

class PlainNode final : public LayoutNodeBase {
 public:
  PlainNode() : LayoutNodeBase(nullptr) {}
};

TEST(LayoutNodeBaseTest, FlagBitsSitWhereTheBaseLayerReadsThem) {
  struct Case {
    uint32_t flag;
    int bit;
  };
  const Case word_a[] = {{LayoutNodeBase::kNeedsSelfLayout, 0},
                         {LayoutNodeBase::kNeedsSimplifiedNormalFlowLayout, 4},
                         {LayoutNodeBase::kSelfNeedsOverflowRecalc, 5},
                         {LayoutNodeBase::kChildNeedsOverflowRecalc, 6},
                         {LayoutNodeBase::kPreferredWidthsDirty, 7},
                         {LayoutNodeBase::kFloating, 13},
                         {LayoutNodeBase::kAnonymous, 14},
                         {LayoutNodeBase::kIsText, 15},
                         {LayoutNodeBase::kIsBox, 16},
                         {LayoutNodeBase::kInlineLevel, 17},
                         {LayoutNodeBase::kAtomicInlineLevel, 18},
                         {LayoutNodeBase::kHorizontalWritingMode, 19},
                         {LayoutNodeBase::kClipsOverflow, 21},
                         {LayoutNodeBase::kCanContainFixedPosition, 24},
                         {LayoutNodeBase::kInsideFragmentationFlow, 28}};
  for (const Case& c : word_a) EXPECT_EQ(c.flag, 1u << c.bit) << c.bit;

  PlainNode node;
  node.SetPositioning(LayoutNodeBase::kStickyPositioning);
  node.SetSelectionState(5);
  node.SetBackgroundObscuredState(2);
  node.SetFullPaintInvalidationReason(31);
  EXPECT_EQ(node.flags_b(), (3u << 20) | (5u << 22) | (2u << 25) | (31u << 27));
  node.SetSelectionState(0);
  EXPECT_EQ(node.positioning(), LayoutNodeBase::kStickyPositioning);
  EXPECT_EQ(node.full_paint_invalidation_reason(), 31u);
  EXPECT_EQ(node.selection_state(), 0u);
}

class LayoutNodeBaseTreeTest : public testing::Test {
 protected:
  // root(a(a1, a2), b)
  void SetUp() override {
    for (auto& node : nodes_) node = std::make_unique<PlainNode>();
    root()->ChildListInsert(b(), nullptr);
    root()->ChildListInsert(a(), b());
    a()->ChildListInsert(a2(), nullptr);
    a()->ChildListInsert(a1(), a2());
  }
  void TearDown() override {
    // Unlink deepest first so that every node is deleted unlinked.
    a()->ChildListRemove(a1());
    a()->ChildListRemove(a2());
    root()->ChildListRemove(a());
    root()->ChildListRemove(b());
  }
  LayoutNodeBase* root() { return nodes_[0].get(); }
  LayoutNodeBase* a() { return nodes_[1].get(); }
  LayoutNodeBase* a1() { return nodes_[2].get(); }
  LayoutNodeBase* a2() { return nodes_[3].get(); }
  LayoutNodeBase* b() { return nodes_[4].get(); }

  std::unique_ptr<PlainNode> nodes_[5];
};

TEST_F(LayoutNodeBaseTreeTest, PreOrderWalksStayWithinTheirSubtree) {
  std::vector<LayoutNodeBase*> order;
  for (LayoutNodeBase* n = root(); n != nullptr; n = n->NextInPreOrder(root())) order.push_back(n);
  EXPECT_EQ(order, (std::vector<LayoutNodeBase*>{root(), a(), a1(), a2(), b()}));
  EXPECT_EQ(a2()->NextInPreOrder(a()), nullptr);
  EXPECT_EQ(a()->NextInPreOrderAfterChildren(), b());
  EXPECT_EQ(b()->PreviousInPreOrder(), a2());
  EXPECT_EQ(a1()->PreviousInPreOrder(), a());
  EXPECT_TRUE(a2()->IsDescendantOf(root()));
  EXPECT_FALSE(b()->IsDescendantOf(a()));
  EXPECT_EQ(a1()->Root(), root());
  EXPECT_EQ(root()->ChildCount(), 2u);
}

TEST_F(LayoutNodeBaseTreeTest, RemovingRelinksNeighboursAndEnds) {
  a()->ChildListRemove(a1());
  EXPECT_EQ(a()->first_child(), a2());
  EXPECT_EQ(a2()->previous_sibling(), nullptr);
  EXPECT_EQ(a1()->parent(), nullptr);
  a()->ChildListInsert(a1(), nullptr);
  EXPECT_EQ(a()->last_child(), a1());
  EXPECT_EQ(a2()->next_sibling(), a1());
}

TEST_F(LayoutNodeBaseTreeTest, AncestorMarksStopAtTheFirstMarkedAncestor) {
  a1()->MarkAncestorsForLayout();
  EXPECT_TRUE(a()->HasFlagA(LayoutNodeBase::kNormalChildNeedsLayout));
  EXPECT_TRUE(root()->HasFlagA(LayoutNodeBase::kNormalChildNeedsLayout));
  root()->SetFlagA(LayoutNodeBase::kNormalChildNeedsLayout, false);
  a2()->MarkAncestorsForLayout();  // a is marked already: the walk ends there
  EXPECT_FALSE(root()->HasFlagA(LayoutNodeBase::kNormalChildNeedsLayout));
  // An out-of-flow node marks its parent's positioned-child bit.
  b()->SetPositioning(LayoutNodeBase::kOutOfFlowPositioning);
  PlainNode child;
  b()->ChildListInsert(&child, nullptr);
  child.MarkAncestorsForLayout();
  EXPECT_TRUE(b()->HasFlagA(LayoutNodeBase::kNormalChildNeedsLayout));
  EXPECT_TRUE(root()->HasFlagA(LayoutNodeBase::kPositionedChildNeedsLayout));
  b()->ChildListRemove(&child);
}

TEST_F(LayoutNodeBaseTreeTest, OverflowMarksLeadFromTheRootToTheMarkedNode) {
  constexpr uint32_t kSelf = LayoutNodeBase::kSelfNeedsOverflowRecalc;
  constexpr uint32_t kChild = LayoutNodeBase::kChildNeedsOverflowRecalc;
  a1()->MarkOverflowRecalcAfterStyleChange();
  EXPECT_EQ(a1()->flags_a() & (kSelf | kChild), kSelf);
  EXPECT_EQ(a()->flags_a() & (kSelf | kChild), kChild);
  EXPECT_EQ(root()->flags_a() & (kSelf | kChild), kChild);
  EXPECT_FALSE(b()->NeedsOverflowRecalc());
  // Moved under b, the marked node is still found from the root: b is marked on insertion.
  root()->SetFlagA(kChild, false);
  a()->SetFlagA(kChild, false);
  a()->ChildListRemove(a1());
  b()->ChildListInsert(a1(), nullptr);
  EXPECT_TRUE(b()->HasFlagA(kChild));
  EXPECT_TRUE(root()->HasFlagA(kChild));
  EXPECT_FALSE(a()->NeedsOverflowRecalc());
  b()->ChildListRemove(a1());
  a()->ChildListInsert(a1(), nullptr);
}

TEST(LayoutNodeBaseTest, HoldsOneStyleReference) {
  ComputedStyle* style = ComputedStyle::Create();
  {
    PlainNode node;
    node.SetStyleReference(style);
    node.SetStyleReference(style);
    ComputedStyle::Release(style);  // the node's reference keeps it alive
    EXPECT_EQ(node.style(), style);
    EXPECT_TRUE(node.HasFlagA(LayoutNodeBase::kHorizontalWritingMode));
  }
}

TEST(LayoutNodeBaseDeathTest, LinkedNodesAreNeverDeletedOrLinkedTwice) {
  EXPECT_DEATH(
      {
        auto* parent = new PlainNode();
        PlainNode child;
        parent->ChildListInsert(&child, nullptr);
        delete parent;
      },
      "still linked");
  EXPECT_DEATH(
      {
        PlainNode one;
        PlainNode two;
        PlainNode child;
        one.ChildListInsert(&child, nullptr);
        two.ChildListInsert(&child, nullptr);
      },
      "linked elsewhere");
}

}  // namespace
}  // namespace runtime_base
