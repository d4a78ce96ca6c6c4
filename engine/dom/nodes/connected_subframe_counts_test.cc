/*
 * Checks that frame counts follow nodes through ordinary tree operations and stay inside their
 * field. The fixture builds a small tree and adds one frame count at its lowest element by hand,
 * so no real frame is needed. The tests then read the counts back along the chain, after each of a
 * table of tree changes, and after deltas that push past either edge.
 */
#include "engine/dom/nodes/connected_subframe_counts.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

// document > root > (a > owner, b); `owner` stands for an element that took a content frame.
struct CountTree {
  Element* root;
  Element* a;
  Element* b;
  Element* owner;
};

class ConnectedSubframeCountsTest : public DomTest {
 protected:
  // The count is added last, when the owner is already linked, so this single call climbs through
  // a and root to the document. Each of these four then counts 1, and b, a sibling of a, stays at
  // 0.
  CountTree MakeTree() {
    CountTree tree{NewElement("div"), NewElement("div"), NewElement("div"), NewElement("span")};
    document()->AppendChild(tree.root, &errors_);
    tree.root->AppendChild(tree.a, &errors_);
    tree.root->AppendChild(tree.b, &errors_);
    tree.a->AppendChild(tree.owner, &errors_);
    EXPECT_TRUE(ChangeConnectedSubframeCounts(tree.owner, 1));
    return tree;
  }
};

TEST_F(ConnectedSubframeCountsTest, AFrameCountsInItsOwnerAndEveryNodeAbove) {
  CountTree tree = MakeTree();
  for (Node* node : {static_cast<Node*>(tree.owner), static_cast<Node*>(tree.a),
                     static_cast<Node*>(tree.root), static_cast<Node*>(document())}) {
    EXPECT_EQ(ConnectedSubframeCount(node), 1);
  }
  EXPECT_EQ(ConnectedSubframeCount(tree.b), 0);
  EXPECT_TRUE(ChangeConnectedSubframeCounts(tree.owner, -1));
  EXPECT_EQ(ConnectedSubframeCount(document()), 0);
}

// Each change of the tree starts from a fresh tree; the counts after it, by node name.
TEST_F(ConnectedSubframeCountsTest, SubtreesCarryTheirCountsInAndOutOfTheTree) {
  struct Case {
    const char* what;
    std::function<void(CountTree&, BindingErrorState*)> change;
    std::map<std::string, int32_t> counts;
  };
  // A detached subtree keeps its own counts, which is why a and owner still expect 1 after a has
  // left the tree. Only the nodes it hung from change.
  const Case cases[] = {
      {"removing the subtree lowers the nodes above it only",
       [](CountTree& t, BindingErrorState* e) { t.root->RemoveChild(t.a, e); },
       {{"document", 0}, {"root", 0}, {"a", 1}, {"b", 0}, {"owner", 1}}},
      {"inserting it elsewhere raises the new chain",
       [](CountTree& t, BindingErrorState* e) { t.b->AppendChild(t.a, e); },
       {{"document", 1}, {"root", 1}, {"a", 1}, {"b", 1}, {"owner", 1}}},
      {"a move within one parent keeps the parent's count",
       [](CountTree& t, BindingErrorState* e) { t.root->InsertBefore(t.b, t.a, e); },
       {{"document", 1}, {"root", 1}, {"a", 1}, {"b", 0}, {"owner", 1}}},
      {"replacing the subtree lowers the chain",
       [](CountTree& t, BindingErrorState* e) {
         // The fragment is empty, so the replacement puts nothing in a's place and the chain falls
         // from 1 to 0.
         t.root->ReplaceChild(t.root->document()->CreateDocumentFragment(), t.a, e);
       },
       {{"document", 0}, {"root", 0}, {"a", 1}, {"b", 0}, {"owner", 1}}},
      {"removing every child at once lowers the parent",
       [](CountTree& t, BindingErrorState*) { t.root->RemoveChildren(); },
       {{"document", 0}, {"root", 0}, {"a", 1}, {"b", 0}, {"owner", 1}}},
      {"a fragment carries the count in and hands it on",
       [](CountTree& t, BindingErrorState* e) {
         DocumentFragment* fragment = t.root->document()->CreateDocumentFragment();
         fragment->AppendChild(t.a, e);
         EXPECT_EQ(ConnectedSubframeCount(fragment), 1);
         // Inserting a fragment moves its children out of it, so the count of 1 passes to b's
         // chain and the fragment drops back to 0.
         t.b->AppendChild(fragment, e);
         EXPECT_EQ(ConnectedSubframeCount(fragment), 0);
       },
       {{"document", 1}, {"root", 1}, {"a", 1}, {"b", 1}, {"owner", 1}}},
      {"a shadow tree's frames count in its host and above",
       [](CountTree& t, BindingErrorState* e) {
         // The owner moves from a into b's shadow tree: a drops to 0, while b gains 1 because the
         // climb goes from the shadow root to its host. Root and document lose 1 and regain it.
         ShadowRoot* shadow = t.b->AttachShadow(DomTest::Str("open"), false, false, e);
         // On failure this returns from the lambda only; the loop still goes on to check the
         // counts.
         ASSERT_NE(shadow, nullptr);
         shadow->AppendChild(t.owner, e);
         EXPECT_EQ(ConnectedSubframeCount(shadow), 1);
       },
       {{"document", 1}, {"root", 1}, {"a", 0}, {"b", 1}, {"owner", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A document takes only one element child, so the previous case's root has to go before
    // MakeTree appends another. Cases that took a out of the tree leave that root in place too.
    if (Node* old_root = document()->firstChild()) document()->RemoveChild(old_root, &errors_);
    CountTree tree = MakeTree();
    c.change(tree, &errors_);
    ASSERT_FALSE(errors_.HadError());
    std::map<std::string, Node*> nodes = {{"document", document()},
                                          {"root", tree.root},
                                          {"a", tree.a},
                                          {"b", tree.b},
                                          {"owner", tree.owner}};
    for (const auto& [name, expected] : c.counts) {
      EXPECT_EQ(ConnectedSubframeCount(nodes[name]), expected) << name;
    }
  }
}

TEST_F(ConnectedSubframeCountsTest, ACountLeavingTheFieldIsHeldAtItsEdge) {
  Element* outer = NewElement("div");
  Element* inner = NewElement("div");
  outer->AppendChild(inner, &errors_);
  ASSERT_TRUE(ChangeConnectedSubframeCounts(inner, kConnectedSubframeCountCapacity - 1));
  // 1022 + 2 = 1024 is one past the capacity, so both nodes are held at 1023 and the call reports
  // it.
  EXPECT_FALSE(ChangeConnectedSubframeCounts(inner, 2));
  EXPECT_EQ(ConnectedSubframeCount(inner), kConnectedSubframeCountCapacity);
  EXPECT_EQ(ConnectedSubframeCount(outer), kConnectedSubframeCountCapacity);
  // 1023 - 2046 is below zero, so the count is held at 0 instead of wrapping.
  EXPECT_FALSE(ChangeConnectedSubframeCounts(inner, -2 * kConnectedSubframeCountCapacity));
  EXPECT_EQ(ConnectedSubframeCount(inner), 0);
  EXPECT_EQ(ConnectedSubframeCount(outer), 0);
  // Lowering a node that never counted leaves it without extra data.
  Element* bare = NewElement("div");
  // The result is false because -1 was held at 0, yet nothing is stored, since a node without
  // extra data already reads as 0.
  EXPECT_FALSE(ChangeConnectedSubframeCounts(bare, -1));
  EXPECT_EQ(bare->ExtraData(), nullptr);
}

}  // namespace
}  // namespace engine
