// Marking layout nodes for layout on hand-made trees: the first marking is traced and leads the
// next layout down the containing chain, every marking asks for a paint check and dirties the
// preferred widths of the containers an in-flow node sizes; and the box size setters, the layout
// predicates the frame view asks and the two length operations it shares with layout.

#include "engine/layout/layout_node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/css/computed/style_flags.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/layout/layout_block_flow.h"
#include "engine/layout/subpixel_division.h"
#include "engine/layout/text_layout_node.h"

namespace engine {
namespace {

// A block that remembers the paint checks it is asked for.
class PaintCountingBox final : public BlockFlowBox {
 public:
  PaintCountingBox() : BlockFlowBox(nullptr) {}
  void InvalidatePaint(uint32_t reason) override {
    reasons.push_back(reason);
    BlockFlowBox::InvalidatePaint(reason);
  }
  std::vector<uint32_t> reasons;
};

struct TracedMark {
  const LayoutNode* node;
  std::string reason;
};
std::vector<TracedMark>* g_traced = nullptr;
void RecordMark(const LayoutNode& node, const char* reason) {
  g_traced->push_back({&node, reason});
}

class LayoutNodeMarkingTest : public testing::Test {
 protected:
  void SetUp() override {
    g_traced = &traced_;
    previous_tracer_ = SetLayoutInvalidationTracer(&RecordMark);
    root_ = Styled(new BlockFlowBox(nullptr));
    middle_ = Styled(new BlockFlowBox(nullptr));
    leaf_ = Styled(new PaintCountingBox());
    root_->AddChild(middle_);
    middle_->AddChild(leaf_);
    Clean();
  }
  void TearDown() override {
    LayoutNode::Destroy(root_);
    (void)SetLayoutInvalidationTracer(previous_tracer_);
    g_traced = nullptr;
  }

  template <typename Node>
  static Node* Styled(Node* node, uint32_t display = kDisplayBlock, uint32_t position = 0) {
    ComputedStyle* style = CreateInitialStyle();
    SetDisplayKind(style, display);
    style->SetBits(2, 0, 3, position);
    node->SetStyle(style);
    ComputedStyle::Release(style);
    return node;
  }
  // Every node of the tree as a finished layout leaves it: no layout or paint marks, preferred
  // widths known.
  void Clean() {
    for (LayoutNode* node = root_; node != nullptr; node = node->NextInPreOrder(root_)) {
      node->SetFlagA(LayoutNode::kNeedsLayoutMask | LayoutNode::kPreferredWidthsDirty, false);
      node->ClearPaintMarks();
    }
    leaf_->reasons.clear();
    traced_.clear();
  }

  std::vector<TracedMark> traced_;
  LayoutInvalidationTracer previous_tracer_ = nullptr;
  BlockFlowBox* root_ = nullptr;
  BlockFlowBox* middle_ = nullptr;
  PaintCountingBox* leaf_ = nullptr;
};

TEST_F(LayoutNodeMarkingTest, MarkingTwiceTracesAndMarksTheChainOnceButAsksForPaintTwice) {
  leaf_->MarkNeedsLayout(layout_reason::kTextChanged);
  ASSERT_EQ(traced_.size(), 1u);
  EXPECT_EQ(traced_[0].node, leaf_);
  EXPECT_EQ(traced_[0].reason, layout_reason::kTextChanged);
  EXPECT_TRUE(leaf_->SelfNeedsLayout());
  EXPECT_TRUE(middle_->HasFlagA(LayoutNode::kNormalChildNeedsLayout));
  EXPECT_TRUE(root_->HasFlagA(LayoutNode::kNormalChildNeedsLayout));

  // A chain cleared behind the mark's back shows whether the second marking walks it again.
  middle_->SetFlagA(LayoutNode::kNormalChildNeedsLayout, false);
  leaf_->MarkNeedsLayout(layout_reason::kStyleChange);
  EXPECT_EQ(traced_.size(), 1u);
  EXPECT_FALSE(middle_->HasFlagA(LayoutNode::kNormalChildNeedsLayout));
  EXPECT_EQ(leaf_->reasons, (std::vector<uint32_t>{kPaintCheckForLayout, kPaintCheckForLayout}));
  // The base's paint check: the node and the path of the paint walk to it.
  EXPECT_TRUE(leaf_->may_need_paint_invalidation());
  EXPECT_TRUE(middle_->descendant_needs_paint_check());
  EXPECT_EQ(leaf_->full_paint_invalidation_reason(), 0u);
}

TEST_F(LayoutNodeMarkingTest, ANodeMarkedBeforeItsMoveMarksItsNewChain) {
  // Fresh nodes start marked: adding one must still lead the next layout to it.
  BlockFlowBox* fresh = Styled(new BlockFlowBox(nullptr));
  ASSERT_TRUE(fresh->SelfNeedsLayout());
  middle_->AddChild(fresh);
  EXPECT_TRUE(middle_->HasFlagA(LayoutNode::kNormalChildNeedsLayout));
  EXPECT_TRUE(root_->HasFlagA(LayoutNode::kNormalChildNeedsLayout));
  EXPECT_TRUE(traced_.empty());  // it was marked already, so not for the first time
  Clean();
  leaf_->MarkNeedsLayout(layout_reason::kChildRemoved);
  Clean();
  leaf_->SetFlagA(LayoutNode::kNeedsSelfLayout);
  leaf_->MarkNeedsLayoutInNewPlace(layout_reason::kChildrenMoved);
  EXPECT_TRUE(middle_->HasFlagA(LayoutNode::kNormalChildNeedsLayout));
}

TEST_F(LayoutNodeMarkingTest, OnlyAnInFlowNodeDirtiesItsContainersPreferredWidths) {
  struct Case {
    const char* name;
    bool text;
    uint32_t position;
    bool containers_dirty;
  };
  const Case cases[] = {
      {"static box", false, kPositionStatic, true},
      {"relative box", false, kPositionRelative, true},
      {"absolute box", false, kPositionAbsolute, false},
      {"fixed box", false, kPositionFixed, false},
      // Text is never out of flow, whatever the style it was given says.
      {"text with an absolute style", true, kPositionAbsolute, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutNode* node = c.text ? static_cast<LayoutNode*>(Styled(new TextLayoutNode(nullptr, u"a"),
                                                                kDisplayInline, c.position))
                              : Styled(new BlockFlowBox(nullptr), kDisplayBlock, c.position);
    // The node may land in an anonymous wrapper under the leaf; its containers are the chain up.
    leaf_->AddChild(node);
    LayoutNode* container = node->Parent();
    Clean();
    node->MarkNeedsLayout(layout_reason::kStyleChange);
    EXPECT_TRUE(node->HasFlagA(LayoutNode::kPreferredWidthsDirty));
    EXPECT_EQ(container->HasFlagA(LayoutNode::kPreferredWidthsDirty), c.containers_dirty);
    EXPECT_EQ(root_->HasFlagA(LayoutNode::kPreferredWidthsDirty), c.containers_dirty);
    LayoutNode::Destroy(container->RemoveChild(node));
  }
}

TEST_F(LayoutNodeMarkingTest, BoxSizeSettersStoreOnlyChangesAndMarkPaintOutsideLayout) {
  const SubpixelLength ten = SubpixelLength::FromInt(10);
  leaf_->SetWidth(ten);
  leaf_->SetHeight(ten);
  Clean();
  // Unchanged values do nothing.
  leaf_->SetWidth(ten);
  leaf_->SetHeight(ten);
  leaf_->SetLogicalWidth(ten);
  EXPECT_FALSE(leaf_->HasPaintMarks());
  // A change outside layout records the geometry change for paint.
  leaf_->SetWidth(SubpixelLength::FromInt(20));
  EXPECT_EQ(leaf_->FrameRect().width(), SubpixelLength::FromInt(20));
  EXPECT_TRUE(leaf_->geometry_changed_for_paint());
  Clean();
  // During layout (the node needs it) only the value changes.
  leaf_->SetFlagA(LayoutNode::kNeedsSelfLayout);
  leaf_->SetHeight(SubpixelLength::FromInt(30));
  EXPECT_EQ(leaf_->FrameRect().height(), SubpixelLength::FromInt(30));
  EXPECT_FALSE(leaf_->geometry_changed_for_paint());
  // The logical width is the height across vertical lines.
  leaf_->SetFlagA(LayoutNode::kHorizontalWritingMode, false);
  leaf_->SetLogicalWidth(SubpixelLength::FromInt(40));
  EXPECT_EQ(leaf_->FrameRect().height(), SubpixelLength::FromInt(40));
  EXPECT_EQ(leaf_->FrameRect().width(), SubpixelLength::FromInt(20));
}

TEST_F(LayoutNodeMarkingTest, LayoutRootCandidatesAndGridContainers) {
  EXPECT_TRUE(middle_->IsLayoutRootCandidate());
  EXPECT_FALSE(root_->IsLayoutRootCandidate());  // a block outside any tree
  TextLayoutNode* text = Styled(new TextLayoutNode(nullptr, u"a"), kDisplayInline);
  BlockFlowBox* inline_block = Styled(new BlockFlowBox(nullptr), kDisplayInlineBlock);
  middle_->AddChild(text);
  middle_->AddChild(inline_block);
  EXPECT_FALSE(text->IsLayoutRootCandidate());
  EXPECT_FALSE(inline_block->IsLayoutRootCandidate());
  EXPECT_FALSE(IsKind22(nullptr));
  EXPECT_FALSE(IsKind22(middle_));
  EXPECT_EQ(middle_->GetFrame(), nullptr);  // no document
}

TEST(SubpixelDivisionTest, DividingIntoWholeParts) {
  constexpr int32_t kMax = SubpixelLength::kMax;
  constexpr int32_t kMin = SubpixelLength::kMin;
  struct Case {
    int32_t raw;
    int32_t parts;
    int32_t expected_raw;
  };
  const Case cases[] = {
      {640, 1, 640},
      {-77, 1, -77},
      {kMax, 1, kMax},
      {kMin, 1, kMin},
      {640, 2, 320},
      {-65, 2, -32},
      {1, 3, 0},
      {100, -2, -50},
      // The only quotient past the range: the smallest length by -1.
      {kMin, -1, kMax},
      // The count saturates at 2^25 pixels, where the divisor is the largest raw length.
      {kMax, 1 << 25, 64},
      {kMax, INT32_MAX, 64},
      {640, 1 << 25, 0},
      // No parts: the largest length of the dividend's sign.
      {640, 0, kMax},
      {-640, 0, kMin},
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.raw << " / " << c.parts);
    EXPECT_EQ(DivideSubpixelLength(SubpixelLength::FromRaw(c.raw), c.parts).Raw(), c.expected_raw);
  }
}

TEST(SubpixelDivisionTest, TheLargeRectangleLeavesRoomAtBothEnds) {
  const SubpixelRect large = LargeSubpixelRect();
  EXPECT_EQ(large.x().Raw(), (SubpixelLength::kMin + 32) / 2);
  EXPECT_EQ(large.y().Raw(), large.x().Raw());
  EXPECT_EQ(large.width().Raw(), SubpixelLength::kMax - 32);
  EXPECT_EQ(large.height().Raw(), large.width().Raw());
  // Its far edge and its centre are in range.
  const int64_t right = int64_t{large.x().Raw()} + large.width().Raw();
  EXPECT_LE(right, SubpixelLength::kMax);
  EXPECT_EQ(LargeSubpixelRect().location, large.location);
}

}  // namespace
}  // namespace engine
