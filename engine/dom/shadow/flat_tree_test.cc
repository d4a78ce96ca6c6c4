#include "engine/dom/shadow/flat_tree.h"

#include <gtest/gtest.h>

#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

class FlatTreeTest : public DomTest {
 protected:
  // document > div > (a, b > c), with a shadow root of div holding s.
  void SetUp() override {
    DomTest::SetUp();
    div_ = NewElement("div");
    a_ = NewElement("a");
    b_ = NewElement("b");
    c_ = NewElement("c");
    document()->AppendChild(div_, &errors_);
    div_->AppendChild(a_, &errors_);
    div_->AppendChild(b_, &errors_);
    b_->AppendChild(c_, &errors_);
    root_ = ShadowRoot::Create(div_, kShadowRootOpen);
    s_ = NewElement("s");
    root_->AppendChild(s_, &errors_);
    ASSERT_FALSE(errors_.HadError());
  }

  Element* div_ = nullptr;
  Element* a_ = nullptr;
  Element* b_ = nullptr;
  Element* c_ = nullptr;
  Element* s_ = nullptr;
  ShadowRoot* root_ = nullptr;
};

TEST_F(FlatTreeTest, ParentsSiblingsAndHosts) {
  EXPECT_EQ(FlatTreeParent(c_), b_);
  EXPECT_EQ(FlatTreeParent(a_), div_);
  // A shadow root has no flat-tree parent; its children have the host.
  EXPECT_EQ(FlatTreeParent(root_), nullptr);
  EXPECT_EQ(FlatTreeParent(s_), div_);
  EXPECT_EQ(FlatTreeParentOrHost(s_), div_);
  EXPECT_EQ(FlatTreeParentOrHost(root_), nullptr);
  EXPECT_EQ(FlatTreeParent(document()), nullptr);
  EXPECT_EQ(FlatTreeSibling(a_, kFlatTreeNext), b_);
  EXPECT_EQ(FlatTreeSibling(b_, kFlatTreePrevious), a_);
  EXPECT_EQ(FlatTreeSibling(root_, kFlatTreeNext), nullptr);
}

TEST_F(FlatTreeTest, IndexesAndWalks) {
  EXPECT_EQ(FlatTreeIndex(a_), 0u);
  EXPECT_EQ(FlatTreeIndex(b_), 1u);
  EXPECT_EQ(FlatTreeChildAt(div_, 1), b_);
  EXPECT_EQ(FlatTreeChildAt(div_, 2), nullptr);
  EXPECT_EQ(FlatTreeNextSkippingChildren(a_), b_);
  EXPECT_EQ(FlatTreeNextAncestorSibling(c_), nullptr);
  Element* x = NewElement("x");
  a_->AppendChild(x, &errors_);
  EXPECT_EQ(FlatTreeNextAncestorSibling(x), b_);
  a_->RemoveChild(x, &errors_);
  // Post order backward: b's last child, then b's previous sibling once at a leaf.
  EXPECT_EQ(FlatTreePreviousPostOrder(b_, div_), c_);
  EXPECT_EQ(FlatTreePreviousPostOrder(c_, div_), a_);
  EXPECT_EQ(FlatTreePreviousPostOrder(a_, div_), nullptr);
  EXPECT_TRUE(IsFlatTreeDescendantOf(c_, div_));
  EXPECT_FALSE(IsFlatTreeDescendantOf(div_, div_));
  EXPECT_FALSE(IsFlatTreeDescendantOf(div_, c_));  // c has no children
  // A detached node is nobody's descendant in the document.
  Element* lone = NewElement("i");
  EXPECT_FALSE(IsFlatTreeDescendantOf(lone, document()));
  EXPECT_FALSE(IsActiveInsertionPoint(a_));
}

}  // namespace
}  // namespace engine
