/*
 * Tests the tree steps by walking small trees and comparing the visited nodes with the expected
 * order. The fixture builds a fragment with a shadow tree hanging off one of its inner elements,
 * so that each walk can show that it neither enters nor leaves that tree. The last test uses the
 * plain DOM fixture and its own tree with pseudo-elements, and checks that the forward and
 * backward walks agree.
 */
#include "engine/dom/nodes/tree_traversal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

// Holds the shared tree and the nodes the tests start from or expect. The shadow tree hangs off
// span_, which has no ordinary children, so a step that wrongly entered it would show up as an
// extra "i" or 'y' label.
class TreeTraversalTest : public DomTest {
 protected:
  // fragment: [div: [p: ['x', span], em], tail]; span hosts a shadow root: [i: ['y']].
  void SetUp() override {
    DomTest::SetUp();
    fragment_ = document()->CreateDocumentFragment();
    root_ = Append(fragment_, NewElement("div"));
    Node* p = Append(root_, NewElement("p"));
    Append(p, NewText("x"));
    span_ = static_cast<Element*>(Append(p, NewElement("span")));
    Append(root_, NewElement("em"));
    Append(fragment_, NewElement("tail"));
    shadow_ = ShadowRoot::Create(span_, kShadowRootOpen);
    Node* i = Append(shadow_, NewElement("i"));
    shadow_text_ = Append(i, NewText("y"));
  }

  // Returns the child so that calls can be nested or kept, and fails the test if the insertion
  // reported an error.
  Node* Append(Node* parent, Node* child) {
    parent->AppendChild(child, &errors_);
    EXPECT_FALSE(errors_.HadError());
    return child;
  }

  // Collects the labels from `start` until `step` returns null. The start node is included, and
  // every label is followed by a space, which is why the expected strings end in one.
  template <typename Step>
  std::string Walk(Node* start, Step step) {
    std::string labels;
    for (Node* node = start; node != nullptr; node = step(node)) labels += NodeLabel(node) + " ";
    return labels;
  }

  DocumentFragment* fragment_ = nullptr;
  Node* root_ = nullptr;
  Element* span_ = nullptr;
  ShadowRoot* shadow_ = nullptr;
  Node* shadow_text_ = nullptr;
};

TEST_F(TreeTraversalTest, BoundedWalksStayBelowTheRootAndOutOfShadowTrees) {
  auto within = [this](Node* n) { return TreeTraversal::NextWithin(n, root_); };
  EXPECT_EQ(Walk(root_, within), "div p 'x' span em ");
  // The last descendant ends the walk although the root has a following sibling.
  EXPECT_EQ(TreeTraversal::NextWithin(root_->lastChild(), root_), nullptr);
  // A childless node that is its own root has nothing below it, so the walk ends at once.
  EXPECT_EQ(TreeTraversal::NextWithin(fragment_->lastChild(), fragment_->lastChild()), nullptr);
  // A root that is no ancestor bounds nothing: the walk goes on to the end of the tree.
  EXPECT_EQ(TreeTraversal::NextWithin(span_, fragment_->lastChild()), root_->lastChild());
  auto post_order = [this](Node* n) { return TreeTraversal::PreviousPostOrderWithin(n, root_); };
  // Children come last to first after their parent: em before p, then span before 'x'. From 'x'
  // the climb passes p, which has no previous sibling, and stops at the root.
  EXPECT_EQ(Walk(root_, post_order), "div em p span 'x' ");
}

TEST_F(TreeTraversalTest, AWalkInsideAShadowTreeEndsAtItsRoot) {
  // The shadow root's parent field holds the host, yet no step leaves the shadow tree.
  EXPECT_EQ(shadow_->ParentOrShadowHostNode(), span_);
  auto next = [](Node* n) { return TreeTraversal::Next(n); };
  EXPECT_EQ(Walk(shadow_, next), "#document-fragment i 'y' ");
  // 'y' and its parent have no next sibling, so the climb reaches the shadow root and stops there
  // instead of going on to the span's sibling em.
  EXPECT_EQ(TreeTraversal::Next(shadow_text_), nullptr);
  EXPECT_EQ(TreeTraversal::NextSkippingChildrenInScope(shadow_->firstChild()), nullptr);
  EXPECT_EQ(TreeTraversal::NextElement(shadow_text_), nullptr);
  // Stepping back from i reaches the shadow root, which is no element. The search ends there and
  // does not return the host.
  EXPECT_EQ(TreeTraversal::PreviousElement(shadow_->firstChild()), nullptr);
  auto whole = [](Node* n) { return TreeTraversal::Next(n); };
  // Seen from outside, span is followed directly by em: the shadow tree's i and 'y' are missing.
  EXPECT_EQ(Walk(fragment_, whole), "#document-fragment div p 'x' span em tail ");
}

TEST_F(TreeTraversalTest, ElementAndFixedTagMembers) {
  auto elements = [](Node* n) { return TreeTraversal::NextElement(n); };
  // The fragment appears only because Walk() records its start; of the nodes stepped to, the text
  // 'x' is passed over.
  EXPECT_EQ(Walk(fragment_, elements), "#document-fragment div p span em tail ");
  auto elements_within = [this](Node* n) { return TreeTraversal::NextElementWithin(n, root_); };
  EXPECT_EQ(Walk(root_, elements_within), "div p span em ");
  EXPECT_EQ(TreeTraversal::FirstElementWithin(root_), root_->firstChild());
  // The sibling before em is p, but p's last descendant lies closer in document order, so span is
  // the answer.
  EXPECT_EQ(NodeLabel(TreeTraversal::PreviousElement(root_->lastChild())), "span");
  // A matching element nested in a non-matching one is found; an element of the other kind
  // with the same local name is not.
  InternedString span_name("span");
  // The span lies inside p, so the search has to go down into elements that do not match.
  EXPECT_EQ(TreeTraversal::NextElementWithHtmlTag(fragment_, span_name), span_);
  QualifiedNameRef svg_span = QualifiedNameRef::Adopt(
      QualifiedName::Create(InternedString(), span_name, GetDomNames().svg_namespace));
  Element* other_kind = document()->CreateElement(svg_span.get());
  // Placed inside em, after span_ in document order, so that the bounded search below meets it and
  // must turn it down for its namespace.
  Append(root_->lastChild(), other_kind);
  EXPECT_EQ(TreeTraversal::NextElementWithHtmlTagWithin(span_, root_, span_name), nullptr);
  // A root without children gives null from the start.
  EXPECT_EQ(TreeTraversal::FirstElementWithHtmlTagWithin(NewElement("empty"), span_name), nullptr);
}

// div > (before, a > (x), b, after): pseudo-elements take their places around the children,
// forwards and backwards.
TEST_F(DomTest, WalksIncludingPseudoElementsVisitThemAroundTheChildren) {
  Element* div = NewElement("div");
  document()->AppendChild(div, &errors_);
  Element* a = NewElement("a");
  Element* x = NewElement("x");
  Element* b = NewElement("b");
  div->AppendChild(a, &errors_);
  a->AppendChild(x, &errors_);
  div->AppendChild(b, &errors_);
  PseudoElement* before = PseudoElement::Create(div, kPseudoKindBefore);
  PseudoElement* after = PseudoElement::Create(div, kPseudoKindAfter);
  // Attaches both to the div, which is where the walks ask for them.
  div->SetPseudoElement(kPseudoKindBefore, before);
  div->SetPseudoElement(kPseudoKindAfter, after);
  std::vector<Node*> forwards;
  // The walk starts at its own stop node: it still goes down into the div, and ends when the climb
  // from `after` arrives back there.
  for (Node* node = div; node != nullptr; node = TreeTraversal::SuccessorIncludingPseudo(node, div))
    forwards.push_back(node);
  std::vector<Node*> expected = {div, before, a, x, b, after};
  EXPECT_EQ(forwards, expected);
  std::vector<Node*> backwards;
  // PredecessorIncludingPseudo() takes no stop node, and the step back from the div gives the
  // document, so the loop has to end there itself.
  for (Node* node = after; node != nullptr && node != document();
       node = TreeTraversal::PredecessorIncludingPseudo(node)) {
    // Inserting at the front turns the backward visit into document order, so one expected list
    // serves both walks.
    backwards.insert(backwards.begin(), node);
  }
  EXPECT_EQ(backwards, expected);
  // Going past a's descendants leaves out x, which the full walk visits between a and b.
  EXPECT_EQ(TreeTraversal::SuccessorIncludingPseudoPastDescendants(a, div), b);
  EXPECT_EQ(TreeTraversal::NextSiblingOfAncestor(x), b);
  // The plain steps ignore pseudo-elements: the div's deepest last descendant is b, not `after`.
  EXPECT_EQ(TreeTraversal::DeepestLastDescendant(div), b);
  EXPECT_EQ(TreeTraversal::Predecessor(b, div), x);
  // a is the first child, so its parent is the answer even though that is the stop node; only
  // starting at the stop node gives null.
  EXPECT_EQ(TreeTraversal::Predecessor(a, div), div);
  EXPECT_EQ(TreeTraversal::Predecessor(div, div), nullptr);
  div->DisposePseudoElements();
}

}  // namespace
}  // namespace engine
