// The frame view's list of layout roots: what it counts for a layout's trace, the root it picks,
// and how giving subtree layout up marks every root's containing chain.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/separate_layout_root_list.h"
#include "engine/layout/layout_node.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// A tree that only records the nodes whose containing chains it was asked to mark.
class MarkingTree final : public FrameLayoutTree {
 public:
  LayoutNode* Root() override { return nullptr; }
  bool RootNeedsLayout() override { return false; }
  bool MarkRootNeedsLayout() override { return false; }
  bool NodeNeedsLayout(LayoutNode*) override { return false; }
  int32_t DepthOf(LayoutNode*) override { return 0; }
  void MarkContainingChainForLayout(LayoutNode* node) override { marked.push_back(node); }
  void PrepareForLayout() override {}
  void LayoutRoot() override {}
  void LayoutSubtree(LayoutNode*) override {}
  void DidFinishLayout() override {}
  std::vector<LayoutNode*> marked;
};

class LayoutRootListTest : public RenderedFrameTest {
 protected:
  LayoutNode* NodeOf(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    return element != nullptr ? element->GetLayoutNode() : nullptr;
  }
};

TEST_F(LayoutRootListTest, CountsEveryNodeOfEachRootsSubtreeAndThoseNeedingLayout) {
  ShowPage("<div id=a><p id=p>x</p><p>y</p></div><div id=b></div><div id=c>z</div>");
  view_->RunFullLifecycle();
  LayoutNode* a = NodeOf("a");
  LayoutNode* b = NodeOf("b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The walk stays within its root: the div, its two paragraphs and their texts.
  int32_t needing = 0;
  int32_t total = 0;
  CountLayoutSubtree(a, &needing, &total);
  EXPECT_EQ(total, 5);
  EXPECT_EQ(needing, 0);
  NodeOf("p")->SetFlagA(LayoutNode::kNeedsSelfLayout);
  b->SetFlagA(LayoutNode::kNeedsSelfLayout);

  SeparateLayoutRootList list;
  list.AddRoot(a);
  list.AddRoot(b);
  list.AddRoot(a);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list.AnyRoot(), a);
  // The counts add to what the caller has: a childless root needing layout counts 1 and 1.
  needing = 1;
  total = 1;
  list.CountObjectsNeedingLayout(&needing, &total);
  EXPECT_EQ(total, 1 + 5 + 1);
  EXPECT_EQ(needing, 1 + 1 + 1);

  MarkingTree tree;
  list.ClearAndMarkContainingBlocksForLayout(tree);
  EXPECT_EQ(tree.marked, (std::vector<LayoutNode*>{a, b}));
  EXPECT_TRUE(list.IsEmpty());
  // The flags set by hand go with a layout.
  view_->RunFullLifecycle();
}

}  // namespace
}  // namespace engine
