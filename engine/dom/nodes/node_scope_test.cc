#include "engine/dom/nodes/node_scope.h"

#include <gtest/gtest.h>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/child_node_list.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/user_action_state_map.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

using NodeScopeTest = DomTest;

TEST_F(NodeScopeTest, IdsAnswerTheFirstElementInTreeOrder) {
  Element* html = NewElement("html");
  document()->AppendChild(html, &errors_);
  Element* later = NewElement("p");
  Element* earlier = NewElement("p");
  for (Element* element : {later, earlier}) element->SetAttribute(GetDomNames().id_attr, Str("x"));
  html->AppendChild(later, &errors_);
  html->InsertBefore(earlier, later, &errors_);
  EXPECT_EQ(document()->GetElementById(InternedString("x")), earlier);
  EXPECT_EQ(document()->GetAllElementsById(InternedString("x")).size(), 2u);
  EXPECT_EQ(document()->GetElementById(InternedString("")), nullptr);
  // Anchors by name; a quirks-mode document ignores ASCII case.
  Element* anchor = NewElement("a");
  anchor->SetAttribute(GetDomNames().name_attr, Str("Top"));
  html->AppendChild(anchor, &errors_);
  EXPECT_EQ(document()->FindAnchor(Str("top")), nullptr);
  document()->SetCompatibilityMode(kQuirksMode);
  EXPECT_EQ(document()->FindAnchor(Str("top")), anchor);
  EXPECT_EQ(document()->FindAnchor(Str("x")), earlier);  // an id comes first
}

TEST_F(NodeScopeTest, ScopesMeetInTheirNearestCommonScope) {
  Element* host_a = NewElement("div");
  Element* host_b = NewElement("div");
  ShadowRoot* a = ShadowRoot::Create(host_a, kShadowRootOpen);
  ShadowRoot* b = ShadowRoot::Create(host_b, kShadowRootOpen);
  NodeScope* document_scope = ScopeOf(document());
  EXPECT_EQ(NodeScope::CommonAncestorScope(a, b), document_scope);
  EXPECT_EQ(NodeScope::CommonAncestorScope(a, a), a);
  GcRootHandle<Document> other(Document::Create(DocumentInit::Create("", nullptr)));
  EXPECT_EQ(NodeScope::CommonAncestorScope(a, ScopeOf(other.Get())), nullptr);
  // Moving into the scope it is in changes nothing; into a shadow tree moves the subtree.
  Element* moved = NewElement("p");
  moved->AppendChild(NewText("t"), &errors_);
  MoveNodeToNodeScope(document_scope, moved);
  EXPECT_EQ(moved->scope(), document_scope);
  MoveNodeToNodeScope(a, moved);
  EXPECT_EQ(moved->scope(), static_cast<NodeScope*>(a));
  EXPECT_EQ(moved->firstChild()->scope(), static_cast<NodeScope*>(a));
  EXPECT_EQ(ParentElementOrShadowRoot(a), nullptr);
}

TEST_F(NodeScopeTest, ImageMapsAreFoundByTheNameAfterTheFirstHash) {
  Element* html = NewElement("html");
  document()->AppendChild(html, &errors_);
  Element* later = NewElement("map");
  Element* earlier = NewElement("map");
  html->AppendChild(later, &errors_);
  html->InsertBefore(earlier, later, &errors_);
  NodeScope* scope = ScopeOf(document());
  EXPECT_EQ(scope->GetImageMap(Str("#nav")), nullptr);  // no map registered yet
  scope->AddImageMap(InternedString("nav"), later);
  scope->AddImageMap(InternedString("nav"), earlier);
  scope->AddImageMap(InternedString("a#b"), later);
  struct Case {
    const char* reference;
    Element* expected;
  } cases[] = {
      {"#nav", earlier},                    // the first in tree order, not the first registered
      {"nav", earlier},                     // without a '#' the whole text is the name
      {"x#nav", earlier}, {"#", nullptr},   // the empty name
      {"##nav", nullptr}, {"#a#b", later},  // only the first '#' separates
      {"#NAV", nullptr},                    // names match exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(scope->GetImageMap(Str(c.reference)), c.expected);
  }
  EXPECT_EQ(scope->GetImageMap(RefString()), nullptr);
  scope->RemoveImageMap(InternedString("nav"), earlier);
  EXPECT_EQ(scope->GetImageMap(Str("#nav")), later);
  scope->RemoveImageMap(InternedString("nav"), later);
  EXPECT_EQ(scope->GetImageMap(Str("#nav")), nullptr);
}

// The elements a hit test lists, as the document and a shadow tree see them.
TEST_F(NodeScopeTest, HitListsAreRetargetedIntoTheScopeWithoutRepeats) {
  Element* html = NewElement("html");
  document()->AppendChild(html, &errors_);
  Element* body = NewElement("body");
  html->AppendChild(body, &errors_);
  Element* host = NewElement("div");
  body->AppendChild(host, &errors_);
  ShadowRoot* root = ShadowRoot::Create(host, kShadowRootOpen);
  Element* inner = NewElement("p");
  root->AppendChild(inner, &errors_);
  Text* shadow_text = NewText("t");
  inner->AppendChild(shadow_text, &errors_);
  Element* outside = NewElement("span");
  body->AppendChild(outside, &errors_);
  NodeScope* scope = ScopeOf(document());
  EXPECT_EQ(scope->RetargetIntoScope(shadow_text), host);    // the tree's host stands for it
  EXPECT_EQ(root->RetargetIntoScope(shadow_text), nullptr);  // in its own tree, no element
  EXPECT_EQ(scope->RetargetIntoScope(inner), host);
  EXPECT_EQ(root->RetargetIntoScope(inner), inner);
  EXPECT_EQ(root->RetargetIntoScope(outside), nullptr);  // outside the tree

  std::vector<Element*> out;
  scope->ElementsFromHitTestResult({inner, root, host, body, html}, &out);
  // The inner element and its host are the same element for the document: listed once; the
  // document element ends the list once.
  EXPECT_EQ(out, (std::vector<Element*>{host, body, html}));
  out.clear();
  // A text node stands for the element it sits in, here inside the host's tree.
  scope->ElementsFromHitTestResult({shadow_text, outside, document()}, &out);
  EXPECT_EQ(out, (std::vector<Element*>{host, outside, html}));
  // A shadow tree's list skips what lies outside it and does not end with the document element.
  out.clear();
  root->ElementsFromHitTestResult({inner, host, body, html}, &out);
  EXPECT_EQ(out, (std::vector<Element*>{inner}));
}

TEST_F(NodeScopeTest, RetargetingThroughHostsStopsAtTheLastAuthorTreeHost) {
  Element* html = NewElement("html");
  document()->AppendChild(html, &errors_);
  Element* outer_host = NewElement("div");
  html->AppendChild(outer_host, &errors_);
  ShadowRoot* outer_root = outer_host->AttachShadow(Str("open"), false, false, &errors_);
  Element* inner_host = NewElement("div");
  outer_root->AppendChild(inner_host, &errors_);
  ShadowRoot* inner_root = inner_host->AttachShadow(Str("closed"), false, false, &errors_);
  ASSERT_NE(inner_root, nullptr);
  Element* leaf = NewElement("span");
  inner_root->AppendChild(leaf, &errors_);
  NodeScope* scope = ScopeOf(document());
  // Both hosts carry author trees; the outer one is the last on the way to the document.
  EXPECT_EQ(scope->RetargetThroughShadowHosts(leaf), outer_host);
  EXPECT_EQ(outer_root->RetargetThroughShadowHosts(leaf), inner_host);
  // A plain element of the scope is its own answer; an element of another tree has none.
  Element* plain = NewElement("p");
  html->AppendChild(plain, &errors_);
  EXPECT_EQ(scope->RetargetThroughShadowHosts(plain), plain);
  EXPECT_EQ(inner_root->RetargetThroughShadowHosts(plain), nullptr);
}

TEST_F(NodeScopeTest, TheUserActionStateMapKeepsTheFlagInStepWithItsEntries) {
  UserActionStateMap& map = document()->user_action_state_map();
  Element* element = NewElement("button");
  map.SetFlags(element, kElementStateHovered | kElementStateActive);
  EXPECT_TRUE(element->HasFlag(kNodeHasStateMapEntry));
  map.ClearFlags(element, kElementStateFocused);  // a bit it does not have
  EXPECT_EQ(map.Flags(element), kElementStateHovered | kElementStateActive);
  map.ClearFlags(element, kElementStateHovered | kElementStateActive);
  EXPECT_FALSE(element->HasFlag(kNodeHasStateMapEntry));
  EXPECT_EQ(map.table().size(), 0u);
  element->SetFlag(kNodeHasStateMapEntry);  // a flag without an entry is cleared
  map.ClearFlags(element, kElementStateHovered);
  EXPECT_FALSE(element->HasFlag(kNodeHasStateMapEntry));
  element->SetStateMapFlag2(true);
  EXPECT_TRUE(element->StateMapFlag2());
  element->SetStateMapFlag2(false);
  EXPECT_FALSE(element->HasFlag(kNodeHasStateMapEntry));
}

TEST_F(NodeScopeTest, TheChildListCacheWalksFromTheNearestEnd) {
  Element* list = NewElement("ol");
  for (int i = 0; i < 10; ++i) list->AppendChild(NewElement("li"), &errors_);
  ChildrenNodeList* children = MakeGarbageCollected<ChildrenNodeList>(list);
  EXPECT_EQ(children->Length(), 10u);
  EXPECT_EQ(children->Item(0), list->first_child());
  // With the count known, index 9 after index 0 is reached back from the last child.
  EXPECT_EQ(children->Item(9), list->last_child());
  EXPECT_EQ(children->cache().current_index(), 9u);
  EXPECT_EQ(children->Item(4)->nextSibling(), children->Item(5));
  Element* short_list = NewElement("ul");
  for (int i = 0; i < 3; ++i) short_list->AppendChild(NewElement("li"), &errors_);
  ChildrenNodeList* three = MakeGarbageCollected<ChildrenNodeList>(short_list);
  EXPECT_EQ(three->Item(5), nullptr);
  EXPECT_TRUE(three->cache().count_valid());
  EXPECT_EQ(three->cache().count(), 3u);
  EXPECT_EQ(three->Item(7), nullptr);
}

}  // namespace
}  // namespace engine
