/*
 * Drives TreeWalker, NodeIterator and the Traverser base over one small tree that is built anew
 * for each test. A test makes a filter from a lambda or from lists of nodes, places the walker or
 * steps the iterator, and compares the nodes that come back. Walker tests also check the current
 * node, which a move that finds nothing must leave in place. Iterator tests change the tree or its
 * document between steps and look at where the reference node went. The last test feeds chosen
 * node type numbers straight to the mask and filter check.
 */
#include "engine/dom/collections/tree_walker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/dom/collections/node_iterator.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

// A native filter answering through a function of the node's label; answers 99 to throw.
class FunctionFilter final : public NodeFilter {
 public:
  explicit FunctionFilter(std::function<uint32_t(Node*)> answer) : answer_(std::move(answer)) {}
  // The call is counted before the answer is worked out, so one that throws is counted too. The
  // answer is returned unchanged, which lets a test hand the traversal a value such as 0 that is
  // none of the filter constants.
  uint32_t AcceptNode(Node* node, BindingErrorState* errors) override {
    ++calls;
    uint32_t result = answer_(node);
    if (result == 99) errors->ThrowTypeError("filter failed");
    return result;
  }
  int calls = 0;

 private:
  std::function<uint32_t(Node*)> answer_;
};

// Tree order is root, a, b, c, the text, d, e, and the expected values below rest on it. root_
// hangs under the document, so a walk that did not stop at its root would have somewhere to go.
class TraversalTest : public DomTest {
 protected:
  // root: <div id=root><a><b/><c/></a>"t"<d><e/></d></div>
  void SetUp() override {
    DomTest::SetUp();
    root_ = NewElement("root");
    document()->AppendChild(root_, &errors_);
    a_ = Add(root_, "a");
    b_ = Add(a_, "b");
    c_ = Add(a_, "c");
    text_ = NewText("t");
    root_->AppendChild(text_, &errors_);
    d_ = Add(root_, "d");
    e_ = Add(d_, "e");
  }

  Element* Add(Element* parent, const char* tag) {
    Element* element = NewElement(tag);
    parent->AppendChild(element, &errors_);
    return element;
  }

  FunctionFilter* Filter(std::function<uint32_t(Node*)> answer) {
    return MakeGarbageCollected<FunctionFilter>(std::move(answer));
  }
  // Answers by label: accept unless listed as rejected or skipped.
  FunctionFilter* Filter(std::vector<Node*> rejected, std::vector<Node*> skipped) {
    // The lists are captured by value because the filter is asked long after this call has
    // returned. A node in both lists counts as rejected, and a null entry matches no node.
    return Filter([=](Node* node) {
      for (Node* r : rejected)
        if (r == node) return kFilterReject;
      for (Node* s : skipped)
        if (s == node) return kFilterSkip;
      return kFilterAccept;
    });
  }

  static std::string Label(Node* node) { return NodeLabel(node); }
  // The fixture's node of a label ("root", "a" ... "e", "t"), or null.
  Node* Named(const std::string& label) const {
    // Matching goes by NodeLabel, so the text node is found under its quoted label, as the
    // expected values write it. An empty string matches none of these nodes and gives null, which
    // is how a case says that nothing is rejected or skipped.
    for (Node* node : {static_cast<Node*>(root_), static_cast<Node*>(a_), static_cast<Node*>(b_),
                       static_cast<Node*>(c_), static_cast<Node*>(d_), static_cast<Node*>(e_),
                       static_cast<Node*>(text_)}) {
      if (NodeLabel(node) == label) return node;
    }
    return nullptr;
  }

  Element* root_ = nullptr;
  Element *a_ = nullptr, *b_ = nullptr, *c_ = nullptr, *d_ = nullptr, *e_ = nullptr;
  Text* text_ = nullptr;
};

TEST_F(TraversalTest, WalkerMovesFollowTheStandard) {
  using Move = Node* (TreeWalker::*)(BindingErrorState*);
  struct Case {
    const char* name;
    uint32_t what_to_show;  // 1: elements only
    std::string rejected, skipped, start;
    Move move;
    // The label of the node found. "null" means the move finds none, and then the current node is
    // expected to stay at `start`.
    std::string expected;
  };
  // Reject and skip differ in what happens below the node. From c with mask 1, a rejected d hides
  // e as well and the move gives null, while a skipped d still lets the walk enter it and return
  // e. Going back from d, a rejected a hides b and c, so the next candidate is the root.
  const Case cases[] = {
      {"first child", kShowAll, "", "", "root", &TreeWalker::FirstChild, "a"},
      {"first child through a skipped node", kShowAll, "", "a", "root", &TreeWalker::FirstChild,
       "b"},
      {"first child past a rejected node", kShowAll, "a", "", "root", &TreeWalker::FirstChild,
       "'t'"},
      {"last child", 1, "", "", "root", &TreeWalker::LastChild, "d"},
      {"next sibling leaves text out by the mask", 1, "", "", "a", &TreeWalker::NextSibling, "d"},
      {"next sibling into a skipped sibling", 1, "", "d", "a", &TreeWalker::NextSibling, "e"},
      {"an accepted parent ends the sibling search", kShowAll, "", "", "c",
       &TreeWalker::NextSibling, "null"},
      {"a skipped parent lets the search go on", 1, "", "a", "c", &TreeWalker::NextSibling, "d"},
      {"previous sibling", 1, "", "", "d", &TreeWalker::PreviousSibling, "a"},
      {"parent", kShowAll, "", "", "b", &TreeWalker::ParentNode, "a"},
      {"parent reaches the root", kShowAll, "", "", "a", &TreeWalker::ParentNode, "root"},
      {"parent never leaves the root", kShowAll, "", "", "root", &TreeWalker::ParentNode, "null"},
      {"next node descends", kShowAll, "", "", "a", &TreeWalker::NextNode, "b"},
      {"next node climbs", 1, "", "", "c", &TreeWalker::NextNode, "d"},
      {"next node passes a rejected subtree", 1, "d", "", "c", &TreeWalker::NextNode, "null"},
      {"next node enters a skipped subtree", 1, "", "d", "c", &TreeWalker::NextNode, "e"},
      {"previous node to the last descendant", 1, "", "", "d", &TreeWalker::PreviousNode, "c"},
      {"previous node past a rejected subtree", 1, "a", "", "d", &TreeWalker::PreviousNode, "root"},
      {"whatToShow 0: first child finds nothing", 0, "", "", "root", &TreeWalker::FirstChild,
       "null"},
      {"whatToShow 0: next node finds nothing", 0, "", "", "root", &TreeWalker::NextNode, "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* walker = MakeGarbageCollected<TreeWalker>(
        root_, c.what_to_show, Filter({Named(c.rejected)}, {Named(c.skipped)}));
    // The walker starts at its root, so each case has to move it to its own start before the move
    // under test.
    walker->set_current_node(Named(c.start));
    BindingErrorState errors;
    EXPECT_EQ(Label((walker->*c.move)(&errors)), c.expected);
    // Checks both outcomes of a move: a node that was found has become the current one, and a null
    // result has changed nothing.
    EXPECT_EQ(Label(walker->current_node()), c.expected == "null" ? c.start : c.expected);
  }
}

// Mask 1 leaves the text out, so only elements reach the filter and the answer 0 is the one
// unusual thing in each walk.
TEST_F(TraversalTest, FilterAnswersOutsideTheRangeByPhase) {
  // Answer 0 for a: in NextNode's child phase it descends, in its sibling phase the subtree is
  // passed over, and in FirstChild the children are passed over.
  auto* walker = MakeGarbageCollected<TreeWalker>(
      root_, 1, Filter([&](Node* node) { return node == a_ ? 0u : kFilterAccept; }));
  // From the root the walk asks a first. The answer 0 is not a reject, so it goes on into a's
  // children and accepts b.
  EXPECT_EQ(walker->NextNode(&errors_), b_);
  walker->set_current_node(root_);
  // Here 0 is not a skip, so b and c are not looked at. The search moves on past the text to d.
  EXPECT_EQ(walker->FirstChild(&errors_), d_);
  walker->set_current_node(e_);
  // e has no previous sibling, so the move goes up to its parent d, which the filter accepts.
  EXPECT_EQ(walker->PreviousNode(&errors_), d_);
  auto* siblings = MakeGarbageCollected<TreeWalker>(
      root_, 1, Filter([&](Node* node) { return node == d_ ? 0u : kFilterAccept; }));
  siblings->set_current_node(c_);
  // c has no next sibling, so the walk climbs to a and tries what follows it. The text is masked
  // out and d answers 0, which in this phase passes over d together with e, and nothing is left.
  EXPECT_EQ(siblings->NextNode(&errors_), nullptr);
}

TEST_F(TraversalTest, AThrowingFilterEndsTheMoveAndKeepsTheCurrentNode) {
  // Skipping a sends the walk down into it, so b is the second node asked. The root is the
  // starting point and is not asked.
  FunctionFilter* filter = Filter([&](Node* node) { return node == b_ ? 99u : kFilterSkip; });
  auto* walker = MakeGarbageCollected<TreeWalker>(root_, kShowAll, filter);
  BindingErrorState errors;
  EXPECT_EQ(walker->NextNode(&errors), nullptr);
  EXPECT_TRUE(errors.HadError());
  EXPECT_EQ(walker->current_node(), root_);
  EXPECT_EQ(filter->calls, 2);  // a skipped, then b threw: nothing after it was asked
}

// The host sits under e, inside the walker's root, so only the missing parent link of the shadow
// root keeps these walks from reaching the rest of the document.
TEST_F(TraversalTest, WalksNeverClimbOutOfAShadowTree) {
  Element* host = Add(e_, "div");
  ShadowRoot* shadow = host->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(shadow, nullptr);
  Element* inner = NewElement("inner");
  shadow->AppendChild(inner, &errors_);
  Element* leaf = Add(inner, "leaf");
  auto* walker = MakeGarbageCollected<TreeWalker>(document(), kShowAll, nullptr);
  // The document is the walker's root, but its own child lists do not lead to this node. Setting
  // the current node is what puts the walker inside the shadow tree.
  walker->set_current_node(leaf);
  EXPECT_EQ(walker->ParentNode(&errors_), inner);
  EXPECT_EQ(walker->ParentNode(&errors_), shadow);
  EXPECT_EQ(walker->ParentNode(&errors_), nullptr);
  walker->set_current_node(inner);
  EXPECT_EQ(walker->NextNode(&errors_), leaf);
  EXPECT_EQ(walker->NextNode(&errors_), nullptr);
  // The failed NextNode left the current node at leaf. It has no sibling, and its accepted parent
  // ends the search.
  EXPECT_EQ(walker->NextSibling(&errors_), nullptr);
}

TEST_F(TraversalTest, AChildlessRootGivesNothing) {
  Element* lonely = NewElement("lonely");
  auto* walker = MakeGarbageCollected<TreeWalker>(lonely, kShowAll, nullptr);
  using Move = Node* (TreeWalker::*)(BindingErrorState*);
  // One walker serves all seven moves, because a move that returns null leaves the current node at
  // the root for the next one.
  for (Move move : {&TreeWalker::ParentNode, &TreeWalker::FirstChild, &TreeWalker::LastChild,
                    &TreeWalker::PreviousSibling, &TreeWalker::NextSibling,
                    &TreeWalker::PreviousNode, &TreeWalker::NextNode}) {
    EXPECT_EQ((walker->*move)(&errors_), nullptr);
    EXPECT_EQ(walker->current_node(), lonely);
  }
}

TEST_F(TraversalTest, IteratorWalksInclusiveDescendantsBothWays) {
  // Unlike the walker, whose first NextNode looks beyond the root, the iterator returns its root
  // first.
  NodeIterator* iterator = CreateNodeIterator(root_, kShowAll, nullptr);
  std::vector<std::string> forward;
  for (Node* n = iterator->NextNode(&errors_); n != nullptr; n = iterator->NextNode(&errors_)) {
    forward.push_back(Label(n));
  }
  EXPECT_EQ(forward, (std::vector<std::string>{"root", "a", "b", "c", "'t'", "d", "e"}));
  // The pointer flips: the last node comes back once more.
  EXPECT_EQ(iterator->PreviousNode(&errors_), e_);
  // Going back put the pointer before e and then before d. Turning round from there returns d
  // again rather than e.
  EXPECT_EQ(iterator->PreviousNode(&errors_), d_);
  EXPECT_EQ(iterator->NextNode(&errors_), d_);
}

TEST_F(TraversalTest, IteratorReferenceMovesOffRemovedSubtrees) {
  struct Case {
    const char* name;
    // 3 steps return root, a and b, so the reference is b with the pointer after it. -3 adds a
    // previousNode that returns b again and leaves the pointer before it. -7 reaches e the same
    // way, at the end of the tree.
    int steps;  // nextNode calls before the removal; negative: then one previousNode
    const char* removed;
    std::string reference;
    bool before;
  };
  const Case cases[] = {
      // The pointer after the reference (b): the last node before the removed subtree.
      {"reference inside, pointer after", 3, "a", "root", false},
      // The pointer before it (after a previousNode): the first node after the subtree.
      {"reference inside, pointer before", -3, "a", "'t'", true},
      // Nothing follows d: the last node before it, with the pointer after it.
      {"nothing follows", -7, "d", "'t'", false},
      {"elsewhere", 3, "d", "b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The removal below changes the tree, so each case rebuilds the fixture. The framework has
    // already called SetUp once and calls TearDown at the end, so the calls stay paired.
    TearDown();
    SetUp();
    NodeIterator* iterator = CreateNodeIterator(root_, kShowAll, nullptr);
    int steps = c.steps < 0 ? -c.steps : c.steps;
    for (int i = 0; i < steps; ++i) iterator->NextNode(&errors_);
    if (c.steps < 0) iterator->PreviousNode(&errors_);
    Node* removed = Named(c.removed);
    removed->parentNode()->RemoveChild(removed, &errors_);
    EXPECT_EQ(Label(iterator->reference().node), c.reference);
    EXPECT_EQ(iterator->pointer_before_reference_node(), c.before);
  }
}

// The two steps put the reference on a. Taking out the root's whole subtree removes nothing from
// within the iterated tree, so the reference stays there.
TEST_F(TraversalTest, IteratorIgnoresTheRootsRemovalAndAttributeRoots) {
  NodeIterator* iterator = CreateNodeIterator(root_, kShowAll, nullptr);
  iterator->NextNode(&errors_);
  iterator->NextNode(&errors_);
  document()->RemoveChild(root_, &errors_);
  EXPECT_EQ(iterator->reference().node, a_);
  // Taken after the first iterator was created, so a difference later could come only from the one
  // rooted in the attribute.
  uint32_t attached = document()->attached_node_iterator_count();
  Attr* attr = document()->CreateAttribute(Str("x"), &errors_);
  NodeIterator* on_attr = CreateNodeIterator(attr, kShowAll, nullptr);
  EXPECT_EQ(document()->attached_node_iterator_count(), attached);
  // An attribute root still iterates: it is returned once as the root and has no descendants to
  // follow.
  EXPECT_EQ(on_attr->NextNode(&errors_), attr);
  EXPECT_EQ(on_attr->NextNode(&errors_), nullptr);
}

TEST_F(TraversalTest, IteratorsRootedInAnAdoptedSubtreeFollowItToTheNewDocument) {
  GcRootHandle<Document> other(Document::Create(DocumentInit::Create("", nullptr)));
  NodeIterator* at_root = CreateNodeIterator(root_, kShowAll, nullptr);
  NodeIterator* inside = CreateNodeIterator(a_, kShowAll, nullptr);
  NodeIterator* outside = CreateNodeIterator(document(), kShowAll, nullptr);
  // Counts all three iterators. Only the two rooted at root_ and a_ lie in the adopted subtree,
  // which is why the old document's count must fall by exactly 2.
  uint32_t attached = document()->attached_node_iterator_count();
  ASSERT_GE(attached, 3u);
  for (int i = 0; i < 3; ++i) at_root->NextNode(&errors_);
  // inside begins at a_, so two steps bring it to b_, the same reference that at_root reaches in
  // three.
  for (int i = 0; i < 2; ++i) inside->NextNode(&errors_);
  ASSERT_EQ(at_root->reference().node, b_);
  other->AdoptNode(root_, &errors_);
  ASSERT_FALSE(errors_.HadError());
  EXPECT_EQ(document()->attached_node_iterator_count(), attached - 2);
  EXPECT_EQ(other->attached_node_iterator_count(), 2u);
  // A removal in the new document moves both references off the removed subtree.
  a_->RemoveChild(b_, &errors_);
  // Both pointers stood after b_, so each reference falls back to the node before it in tree
  // order, a_. This works only if the new document tells the moved iterators about removals.
  EXPECT_EQ(at_root->reference().node, a_);
  EXPECT_EQ(inside->reference().node, a_);
  // The document's own iterator stays with it.
  (void)outside;
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A node that answers a chosen node type, for the types no node of the tree has.
class TypedNode final : public CharacterData {
 public:
  // Takes any number as the type, including ones such as 0 or 33 that are not node types. The node
  // is only handed to FilterNode and is never put in a tree.
  TypedNode(Document* document, int32_t type)
      : CharacterData(document, RefString(), kLeafConstructionFlags), type_(type) {}
  const WrapperTypeRecord* GetWrapperTypeRecord() const override {
    return &Comment::kWrapperTypeRecord;
  }
  RefString nodeName() const override { return RefString(); }
  NodeType nodeType() const override { return static_cast<NodeType>(type_); }
  Node* Clone(bool) override { return nullptr; }

 private:
  int32_t type_;
};

// The bit tested is (type - 1) modulo 32. Type 3 uses bit 2, mask 0x4. Type 0 wraps to bit 31, as
// does type 32, and type 33 comes back to bit 0.
TEST_F(TraversalTest, TheMaskBitOfANodeTypeWrapsModuloThirtyTwo) {
  struct Case {
    int32_t type;
    uint32_t mask;
    uint32_t expected;
  };
  const Case cases[] = {
      {1, 0x1, kFilterReject},       {1, 0x2, kFilterSkip},
      {3, 0x4, kFilterReject},       {0, 0x80000000u, kFilterReject},
      {0, 0x7FFFFFFFu, kFilterSkip}, {32, 0x80000000u, kFilterReject},
      {33, 0x1, kFilterReject},      {12, kShowAll, kFilterReject},
      {12, 0, kFilterSkip},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " mask " << c.mask);
    // A filter that rejects everything tells the two stages apart: reject means the mask let the
    // node through to the filter, skip means the mask stopped it.
    FunctionFilter* filter = Filter([](Node*) { return kFilterReject; });
    Traverser traverser(root_, c.mask, filter);
    Node* node = MakeGarbageCollected<TypedNode>(document(), c.type);
    EXPECT_EQ(traverser.FilterNode(node, &errors_), c.expected);
    // A skip by the mask never asks the filter.
    EXPECT_EQ(filter->calls, c.expected == kFilterSkip ? 0 : 1);
  }
  // Without a filter a shown node is accepted.
  Traverser unfiltered(root_, 0x80000000u, nullptr);
  EXPECT_EQ(unfiltered.FilterNode(MakeGarbageCollected<TypedNode>(document(), 0), &errors_),
            kFilterAccept);
  // The root is an element, type 1, so it needs bit 0. The mask has only bit 31, and the node is
  // skipped even with no filter set.
  EXPECT_EQ(unfiltered.FilterNode(root_, &errors_), kFilterSkip);
}

}  // namespace
}  // namespace engine
