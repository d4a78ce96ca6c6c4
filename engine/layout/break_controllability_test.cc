// Which break values a box honours, by the fragmentation flows above it.

#include <gtest/gtest.h>

#include "engine/css/computed/style_flags.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/layout/fragmentation_breaks.h"
#include "engine/layout/layout_block_flow.h"

namespace engine {
namespace {

// A block flow that stands for a fragmentation flow of pages or of columns.
class TestFragmentationFlow : public BlockFlowBox {
 public:
  explicit TestFragmentationFlow(bool paged) : BlockFlowBox(nullptr), paged_(paged) {}
  bool IsFragmentationFlow() const override { return true; }
  bool IsPagedFlow() const override { return paged_; }

 private:
  bool paged_;
};

enum class Flow { kNone, kColumns, kPages, kColumnsInPages };

// root > [pages >] [columns >] middle > box, every box a block; the box and the middle block
// are marked as inside a flow when there is one.
class BreakControllabilityTest : public testing::Test {
 protected:
  void Build(Flow flow, bool floating_middle = false) {
    root_ = Block(new BlockFlowBox(nullptr));
    LayoutNode* parent = root_;
    if (flow == Flow::kPages || flow == Flow::kColumnsInPages) {
      parent = Append(parent, Block(new TestFragmentationFlow(true)));
    }
    if (flow == Flow::kColumns || flow == Flow::kColumnsInPages) {
      parent = Append(parent, Block(new TestFragmentationFlow(false)));
    }
    BlockFlowBox* middle =
        static_cast<BlockFlowBox*>(Append(parent, Block(new BlockFlowBox(nullptr))));
    box_ = static_cast<BlockFlowBox*>(Append(middle, Block(new BlockFlowBox(nullptr))));
    if (floating_middle) middle->SetFlagA(LayoutNode::kFloating);
    if (flow != Flow::kNone) {
      middle->SetFlagA(LayoutNode::kInsideFragmentationFlow);
      box_->SetFlagA(LayoutNode::kInsideFragmentationFlow);
    }
  }
  void TearDown() override {
    if (root_ != nullptr) LayoutNode::Destroy(root_);
  }

  static BlockFlowBox* Block(BlockFlowBox* box) {
    ComputedStyle* style = CreateInitialStyle();
    SetDisplayKind(style, kDisplayBlock);
    box->SetStyle(style);
    ComputedStyle::Release(style);
    return box;
  }
  static LayoutNode* Append(LayoutNode* parent, LayoutNode* child) {
    parent->AddChild(child);
    return child;
  }

  BlockFlowBox* root_ = nullptr;
  BlockFlowBox* box_ = nullptr;
};

TEST_F(BreakControllabilityTest, BreakBetweenFollowsTheNearestFragmentationContext) {
  struct Case {
    Flow flow;
    bool floating_middle;
    uint8_t value;
    bool honoured;
  } cases[] = {
      {Flow::kNone, false, kBreakAuto, true},
      // Outside every flow in a document that is not paginated nothing else is honoured.
      {Flow::kNone, false, kBreakPage, false},
      {Flow::kNone, false, kBreakAvoid, false},
      {Flow::kColumns, false, kBreakColumn, true},
      {Flow::kColumns, false, kBreakAvoidColumn, true},
      {Flow::kColumns, false, kBreakAvoid, true},
      // A page value passes a column flow by and finds no pages above it.
      {Flow::kColumns, false, kBreakPage, false},
      {Flow::kColumns, false, kBreakAvoidPage, false},
      {Flow::kPages, false, kBreakPage, true},
      {Flow::kPages, false, kBreakLeft, true},
      {Flow::kPages, false, kBreakColumn, false},
      {Flow::kColumnsInPages, false, kBreakPage, true},
      {Flow::kColumnsInPages, false, kBreakColumn, true},
      // A float between the box and the flow keeps its content in one piece.
      {Flow::kColumns, true, kBreakColumn, false},
      {Flow::kPages, true, kBreakPage, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flow " << static_cast<int>(c.flow) << " floating "
                                    << c.floating_middle << " value " << int{c.value});
    Build(c.flow, c.floating_middle);
    EXPECT_EQ(box_->BreakBetweenIsControllable(c.value), c.honoured);
    LayoutNode::Destroy(root_);
    root_ = nullptr;
  }
}

TEST_F(BreakControllabilityTest, AFloatNeverHonoursABreakAfter) {
  Build(Flow::kColumns);
  box_->SetFlagA(LayoutNode::kFloating);
  EXPECT_FALSE(box_->BreakBetweenIsControllable(kBreakAvoid));
  EXPECT_FALSE(box_->BreakBetweenIsControllable(kBreakColumn));
}

// A break value handed up to a block is stored only where the block honours it, and each
// setter replaces its own value alone.
TEST_F(BreakControllabilityTest, PropagatedBreakValuesKeepOnlyHonouredValues) {
  Build(Flow::kColumns);
  box_->SetBreakBefore(kBreakAuto);
  box_->SetBreakAfter(kBreakAuto);
  EXPECT_EQ(box_->extra_data(), nullptr);
  // A page break inside columns is not honoured: stored as auto, no record made for it.
  box_->SetBreakBefore(kBreakPage);
  EXPECT_EQ(box_->extra_data(), nullptr);
  box_->SetBreakAfter(kBreakColumn);
  ASSERT_NE(box_->extra_data(), nullptr);
  EXPECT_EQ(box_->extra_data()->break_after, kBreakColumn);
  box_->SetBreakBefore(kBreakColumn);
  box_->SetBreakBefore(kBreakPage);
  EXPECT_EQ(box_->extra_data()->break_before, kBreakAuto);
  EXPECT_EQ(box_->extra_data()->break_after, kBreakColumn);
  box_->SetBreakAfter(kBreakAuto);
  EXPECT_EQ(box_->extra_data()->break_after, kBreakAuto);
  EXPECT_EQ(box_->BreakAfter(), kBreakAuto);
}

TEST_F(BreakControllabilityTest, BreakInsideFollowsTheEnclosingFlow) {
  struct Case {
    Flow flow;
    uint8_t value;
    bool honoured;
  } cases[] = {
      {Flow::kNone, kBreakInsideAuto, true},
      {Flow::kNone, kBreakInsideAvoid, false},
      {Flow::kColumns, kBreakInsideAvoidColumn, true},
      {Flow::kPages, kBreakInsideAvoidColumn, false},
      {Flow::kColumns, kBreakInsideAvoid, true},
      {Flow::kPages, kBreakInsideAvoid, true},
      // avoid-page needs pages: the document's, or a paged flow at or above the enclosing flow.
      {Flow::kColumns, kBreakInsideAvoidPage, false},
      {Flow::kPages, kBreakInsideAvoidPage, true},
      {Flow::kColumnsInPages, kBreakInsideAvoidPage, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "flow " << static_cast<int>(c.flow) << " value " << int{c.value});
    Build(c.flow);
    EXPECT_EQ(box_->BreakInsideIsControllable(c.value), c.honoured);
    LayoutNode::Destroy(root_);
    root_ = nullptr;
  }
}

}  // namespace
}  // namespace engine
