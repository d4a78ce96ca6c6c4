/*
 * Builds small trees by hand and checks how nodes relate to one another: relative position,
 * ancestry with and without crossing a shadow root, part in the flat tree, text content, equality,
 * namespace lookup and normalisation. The fixture adds a helper for attribute nodes to the shared
 * DOM support, and the tests share its errors_. Where many nodes follow one rule, a table of cases
 * holds the expected values and a single loop checks them.
 */
#include <gtest/gtest.h>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/shadow/element_shadow.h"

namespace engine {
namespace {

class NodeRelationsTest : public DomTest {
 protected:
  // Sets the attribute before looking it up, so the index refers to an existing entry and the Attr
  // is made with the name as the element stores it. The value is v for each attribute made here,
  // which the text content test reads back.
  Attr* AttrOf(Element* element, const char* name) {
    element->SetAttributeByName(Str(name), Str("v"), &errors_);
    int32_t index = element->FindAttributeIndexByName(Str(name));
    return Attr::CreateForElement(element,
                                  element->AttributeAt(static_cast<uint32_t>(index)).name.get());
  }
};

// The positions are the DOM standard's bit sums: 2 preceding, 4 following, 8 contains, 16
// contained by, 32 implementation specific. So parent to deep is 16 + 4 = 20 and the way back 8 +
// 2 = 10. An attribute counts as inside its element and ahead of the element's children, and two
// attributes of one element add the 32: a to b is 32 + 4 = 36.
TEST_F(NodeRelationsTest, PositionsOfSiblingsAncestorsAndAttributes) {
  Element* parent = NewElement("div");
  Element* first = NewElement("p");
  Element* second = NewElement("p");
  Text* deep = NewText("t");
  parent->AppendChild(first, &errors_);
  parent->AppendChild(second, &errors_);
  second->AppendChild(deep, &errors_);
  Attr* a = AttrOf(parent, "a");
  Attr* b = AttrOf(parent, "b");
  struct Case {
    Node* from;
    Node* to;
    uint16_t position;
  } cases[] = {
      {first, first, 0},  {first, second, 4}, {second, first, 2}, {parent, deep, 20},
      {deep, parent, 10}, {first, deep, 4},   {deep, first, 2},   {parent, a, 20},
      {a, parent, 10},    {a, b, 36},         {b, a, 34},         {a, first, 4},
      {first, a, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.from->CompareDocumentPosition(c.to), c.position)
        << NodeLabel(c.from) << " to " << NodeLabel(c.to);
  }
}

// Nodes without a common root give 1 for disconnected plus 32, plus either 2 or 4, hence 35 or 37.
// Which of the two comes out is left open, but the reverse must carry the other: 35 ^ 37 is 6.
TEST_F(NodeRelationsTest, NodesOfDifferentTreesOrScopesAreDisconnectedConsistently) {
  Element* host = NewElement("div");
  document()->AppendChild(host, &errors_);
  ShadowRoot* root = host->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(root, nullptr);
  Element* inner = NewElement("span");
  root->AppendChild(inner, &errors_);
  Element* detached = NewElement("p");
  GcRootHandle<Document> other(HtmlDocument::Create(DocumentInit::Create("", nullptr)));
  Element* foreign = other->CreateElement(Str("p"), &errors_);
  for (auto [a, b] : {std::pair<Node*, Node*>{host, inner}, {host, detached}, {host, foreign}}) {
    uint16_t forward = a->CompareDocumentPosition(b);
    uint16_t backward = b->CompareDocumentPosition(a);
    EXPECT_TRUE(forward == 35 || forward == 37) << forward;
    EXPECT_EQ(forward ^ backward, 6) << "the two directions disagree";
  }
  // Plain ancestry ends at the shadow root, while the shadow-including kind goes on through the
  // host. GetRootNode shows the same split: false stops at root, true reaches the document because
  // host is connected.
  EXPECT_FALSE(inner->IsDescendantOf(host));
  EXPECT_TRUE(host->IsShadowIncludingInclusiveAncestorOf(inner));
  EXPECT_EQ(inner->GetRootNode(false), root);
  EXPECT_EQ(inner->GetRootNode(true), document());
  EXPECT_EQ(inner->OwnerShadowHost(), host);
  EXPECT_EQ(inner->ParentElementOrShadowHost(), host);
  EXPECT_EQ(root->firstChild()->ParentOrShadowHostNode(), root);
  EXPECT_TRUE(inner->IsInOpenOrClosedShadowTree());
  EXPECT_FALSE(inner->IsClosedShadowHiddenFrom(host));
}

// Attached and built-in roots are told apart from the child's side, and a closed root still makes
// its host's children author children. In the flat tree the root itself and a slot inside it take
// no part, while a slot in an ordinary tree does.
TEST_F(NodeRelationsTest, HostChildrenSlotsAndLinksByTheirShadowTrees) {
  Element* author_host = NewElement("div");
  Element* built_in_host = NewElement("div");
  Element* plain = NewElement("div");
  Element* author_child = NewElement("p");
  Element* built_in_child = NewElement("p");
  Element* plain_child = NewElement("p");
  author_host->AppendChild(author_child, &errors_);
  built_in_host->AppendChild(built_in_child, &errors_);
  plain->AppendChild(plain_child, &errors_);
  ShadowRoot* root = author_host->AttachShadow(Str("closed"), false, false, &errors_);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(built_in_host->EnsureBuiltInShadowRoot(), nullptr);
  Element* shadow_slot = NewElement("slot");
  root->AppendChild(shadow_slot, &errors_);
  Element* light_slot = NewElement("slot");
  plain->AppendChild(light_slot, &errors_);
  struct Case {
    Node* node;
    bool author_child;
    bool built_in_child;
    bool takes_part;
  } cases[] = {
      {author_child, true, false, true},  {built_in_child, false, true, true},
      {plain_child, false, false, true},  {root, false, false, false},
      {shadow_slot, false, false, false}, {light_slot, false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.node->IsChildOfAuthorShadowHost(), c.author_child) << NodeLabel(c.node);
    EXPECT_EQ(c.node->IsChildOfLegacyShadowHost(), c.built_in_child) << NodeLabel(c.node);
    EXPECT_EQ(c.node->CanParticipateInFlatTree(), c.takes_part) << NodeLabel(c.node);
  }

  // The nearest link up the flat tree, passing over a head `link`.
  Element* anchor = NewElement("a");
  Element* span = NewElement("span");
  Text* text = NewText("go");
  anchor->AppendChild(span, &errors_);
  span->AppendChild(text, &errors_);
  anchor->SetIsLink(true);
  EXPECT_EQ(text->EnclosingLinkEventParentOrSelf(), anchor);
  EXPECT_EQ(anchor->EnclosingLinkEventParentOrSelf(), anchor);
  EXPECT_EQ(plain_child->EnclosingLinkEventParentOrSelf(), nullptr);
  Element* link = NewElement("link");
  link->SetIsLink(true);
  EXPECT_EQ(link->EnclosingLinkEventParentOrSelf(), nullptr);
}

TEST_F(NodeRelationsTest, TextContentReadsAndWrites) {
  EXPECT_TRUE(document()->TextContent().IsNull());
  Element* div = NewElement("div");
  div->AppendChild(NewComment("c"), &errors_);
  EXPECT_TRUE(div->TextContent().IsEmpty());
  EXPECT_FALSE(div->TextContent().IsNull());
  Element* span = NewElement("span");
  span->AppendChild(NewText("b"), &errors_);
  div->AppendChild(NewText("a"), &errors_);
  div->AppendChild(span, &errors_);
  div->AppendChild(NewElement("br"), &errors_);
  div->AppendChild(NewText("c"), &errors_);
  EXPECT_EQ(Utf8(div->TextContent()), "abc");
  EXPECT_EQ(Utf8(div->TextContent(true)), "ab\nc");
  EXPECT_EQ(Utf8(AttrOf(div, "x")->TextContent()), "v");

  div->SetTextContent(Str("new"));
  ASSERT_EQ(div->CountChildren(), 1u);
  Node* only = div->firstChild();
  DomLog log;
  RecordEvents(document(), &log, {"DOMSubtreeModified"});
  document()->AppendChild(div, &errors_);
  // Inserting div is itself a mutation the document's listener can see, so the log is emptied
  // before the writes under test.
  log.clear();
  div->SetTextContent(Str("new"));
  EXPECT_EQ(div->firstChild(), only);  // the same single text: nothing happens
  div->SetTextContent(Str(""));
  EXPECT_EQ(div->CountChildren(), 0u);
  // One event for both writes: emptying div raised it, the identical text before raised none.
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(NodeRelationsTest, EqualNodesNamespacesAndNormalisation) {
  auto make = [&](const char* text) {
    Element* div = NewElement("div");
    div->SetAttributeByName(Str("a"), Str("1"), &errors_);
    div->AppendChild(NewText(text), &errors_);
    return div;
  };
  EXPECT_TRUE(make("x")->IsEqualNode(make("x")));
  EXPECT_FALSE(make("x")->IsEqualNode(make("y")));
  EXPECT_FALSE(make("x")->IsEqualNode(nullptr));

  // The prefix o is known from the outer element's own name, with no xmlns:o attribute, while q
  // needs the declaration set below.
  Element* outer = document()->CreateElementNS(Str("urn:o"), Str("o:outer"), &errors_);
  outer->SetAttributeNS(Str("http://www.w3.org/2000/xmlns/"), Str("xmlns:q"), Str("urn:q"),
                        &errors_);
  Element* inner = NewElement("span");
  outer->AppendChild(inner, &errors_);
  EXPECT_EQ(Utf8(inner->LookupNamespaceUri(Str("q"))), "urn:q");
  EXPECT_EQ(Utf8(inner->LookupNamespaceUri(Str("o"))), "urn:o");
  EXPECT_TRUE(inner->LookupNamespaceUri(Str("z")).IsNull());
  // A null prefix asks for the default namespace, and the inner span answers with its own before
  // the outer element's urn:o comes into play.
  EXPECT_EQ(Utf8(inner->LookupNamespaceUri(RefString())),
            Utf8(GetDomNames().html_namespace.string()));

  Element* div = NewElement("div");
  div->AppendChild(NewText("a"), &errors_);
  div->AppendChild(NewText(""), &errors_);
  div->AppendChild(NewText("b"), &errors_);
  Element* p = NewElement("p");
  p->AppendChild(NewText(""), &errors_);
  div->AppendChild(p, &errors_);
  // Four children become two: a, the empty text and b merge into ab, and p stays. The empty text
  // inside p goes as well, so the call works on the whole subtree.
  div->Normalize();
  EXPECT_EQ(div->CountChildren(), 2u);
  EXPECT_EQ(Utf8(div->TextContent()), "ab");
  EXPECT_EQ(p->CountChildren(), 0u);
}

}  // namespace
}  // namespace engine
