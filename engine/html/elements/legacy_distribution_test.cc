// Legacy content distribution: content and shadow insertion points of built-in and legacy shadow
// trees, with the style layer's selector matching for select lists.

#include <vector>

#include <gtest/gtest.h>

#include "engine/css/style_dom_hooks.h"
#include "engine/dom/events/event.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/event_path.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/shadow/distributed_node_list.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/dom/shadow/element_shadow_v0.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/dom/shadow/insertion_point.h"
#include "engine/html/elements/html_element_classes.h"

namespace engine {
namespace {

TEST(DistributedNodeListTest, NeighboursComeFromTheLastAppearance) {
  // Plain tokens stand in for nodes: the list never looks into them.
  Node* a = reinterpret_cast<Node*>(uintptr_t{0x10});
  Node* b = reinterpret_cast<Node*>(uintptr_t{0x20});
  Node* c = reinterpret_cast<Node*>(uintptr_t{0x30});
  Node* absent = reinterpret_cast<Node*>(uintptr_t{0x40});
  DistributedNodeList list;
  for (Node* node : {a, b, a, c}) list.Append(node);
  EXPECT_EQ(list.size(), 4u);
  // a's second appearance (index 2) counts.
  EXPECT_EQ(list.NextTo(a), c);
  EXPECT_EQ(list.PreviousTo(a), b);
  EXPECT_EQ(list.NextTo(c), nullptr);  // the last node
  EXPECT_EQ(list.PreviousTo(b), a);
  EXPECT_EQ(list.NextTo(absent), nullptr);  // not in the list
  EXPECT_EQ(list.PreviousTo(absent), nullptr);

  DistributedNodeList first;
  first.Append(b);
  EXPECT_EQ(first.PreviousTo(b), nullptr);  // the first node
  first.Swap(list);
  EXPECT_EQ(first.NextTo(a), c);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_TRUE(list.Contains(b));
  EXPECT_FALSE(list.Contains(a));
  list.Clear();
  EXPECT_FALSE(list.Contains(b));
}

class LegacyDistributionTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    host_ = Append(document(), NewElement("div"));
  }

  template <typename T>
  T* Append(ParentNode* parent, T* child) {
    parent->AppendChild(child, &errors_);
    return child;
  }
  Element* Child(const char* tag, const char* classes) {
    Element* element = NewElement(tag);
    if (classes != nullptr) element->SetAttribute(GetDomNames().class_attr, Str(classes));
    return Append(host_, element);
  }
  ContentElement* Content(ParentNode* parent, const char* select) {
    Element* point = NewElement("content");
    if (select != nullptr) point->SetAttribute(AttributeName("select"), Str(select));
    return static_cast<ContentElement*>(Append(parent, point));
  }
  std::vector<Node*> FlatChildren(const Node* node) {
    host_->UpdateDistribution();
    std::vector<Node*> children;
    for (Node* child = FlatTreeFirstChild(node); child != nullptr;
         child = FlatTreeSibling(child, kFlatTreeNext)) {
      children.push_back(child);
    }
    std::vector<Node*> backwards;
    for (Node* child = FlatTreeLastChild(node); child != nullptr;
         child = FlatTreeSibling(child, kFlatTreePrevious)) {
      backwards.insert(backwards.begin(), child);
    }
    EXPECT_EQ(children, backwards);
    return children;
  }

  ScopedDomServices services_{{.style = GetStyleDomHooks(), .html = GetHtmlElementFactoryHooks()}};
  Element* host_ = nullptr;
};

TEST_F(LegacyDistributionTest, TheElementsAreInsertionPointsOfTheirKind) {
  Element* content = NewElement("content");
  Element* shadow = NewElement("shadow");
  ASSERT_NE(InsertionPoint::From(content), nullptr);
  ASSERT_NE(InsertionPoint::From(shadow), nullptr);
  EXPECT_TRUE(InsertionPoint::From(content)->IsContentInsertionPoint());
  EXPECT_TRUE(InsertionPoint::From(shadow)->IsShadowInsertionPoint());
  EXPECT_EQ(InsertionPoint::From(NewElement("div")), nullptr);
  // Outside a shadow tree a point is an ordinary element.
  Append(host_, content);
  EXPECT_FALSE(InsertionPoint::From(content)->IsActive());
}

// Select lists take their nodes in point order; a point without one takes what remains; a point
// whose list is invalid takes nothing and shows its own children.
TEST_F(LegacyDistributionTest, SelectListsTakeTheirNodesAndTheRestGoesOn) {
  Element* one = Child("p", "a");
  Element* two = Child("p", "b");
  Element* three = Child("span", "a b");
  ShadowRoot* root = host_->CreateLegacyShadowRoot(&errors_);
  ContentElement* invalid = Content(root, "p > span");
  Element* fallback = Append(invalid, NewElement("i"));
  ContentElement* by_class = Content(root, ".a");
  Element* between = Append(root, NewElement("hr"));
  ContentElement* rest = Content(root, nullptr);

  EXPECT_EQ(FlatChildren(host_), std::vector<Node*>({fallback, one, three, between, two}));
  EXPECT_FALSE(invalid->has_valid_select());
  EXPECT_EQ(by_class->distributed_nodes().nodes(), std::vector<Node*>({one, three}));
  EXPECT_EQ(rest->distributed_nodes().nodes(), std::vector<Node*>({two}));
  EXPECT_EQ(FlatTreeParent(three), host_);
  EXPECT_EQ(FinalInsertionPoint(three), by_class);

  // A select change redistributes: now the b-classed nodes go first.
  by_class->SetAttribute(AttributeName("select"), Str(".b"));
  EXPECT_EQ(FlatChildren(host_), std::vector<Node*>({fallback, two, three, between, one}));
  // An empty select list takes everything.
  by_class->SetAttribute(AttributeName("select"), Str(""));
  EXPECT_EQ(FlatChildren(host_), std::vector<Node*>({fallback, one, two, three, between}));
}

// What a select list may hold: compound selectors without pseudo-classes, but for a negation
// whose list starts with no pseudo-class. Anything else (and white space only) selects nothing.
TEST_F(LegacyDistributionTest, SelectListsOfCompoundsWithoutPseudoClasses) {
  Element* a = Child("p", "a");
  Child("span", nullptr);
  ShadowRoot* root = host_->CreateLegacyShadowRoot(&errors_);
  ContentElement* point = Content(root, nullptr);
  struct Case {
    const char* select;
    bool valid;
    size_t taken;
  } cases[] = {
      {"p.a", true, 1},
      {"p, .a", true, 1},
      {":not(span)", true, 1},
      {":not(.x)", true, 2},
      {"p:first-child", false, 0},
      {":not(:first-child)", false, 0},
      {"div p", false, 0},
      {"div > p", false, 0},
      {"  ", false, 0},
      {"p !", false, 0},
      {"", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select);
    point->SetAttribute(AttributeName("select"), Str(c.select));
    host_->UpdateDistribution();
    point->ParseSelect();
    EXPECT_EQ(point->has_valid_select(), c.valid);
    EXPECT_EQ(point->distributed_nodes().size(), c.taken);
    if (c.taken == 1) {
      EXPECT_EQ(point->distributed_nodes().at(0), a);
    }
  }

  // In an open root the select text is kept but nothing is distributed again.
  Element* open_host = Append(host_, NewElement("div"));
  ShadowRoot* open = open_host->AttachShadow(Str("open"), false, false, &errors_);
  ContentElement* inert = Content(open, nullptr);
  open_host->Shadow()->ClearNeedsDistributionRecalc();
  inert->SetAttribute(AttributeName("select"), Str(".a"));
  EXPECT_FALSE(open_host->Shadow()->needs_distribution_recalc());
  EXPECT_EQ(inert->select_text().EqualsCString(".a"), true);
}

// A younger root's shadow point shows the older legacy root, whose own points distribute the
// host children the younger root's points left.
TEST_F(LegacyDistributionTest, AShadowPointShowsTheOlderRootWithWhatTheYoungerLeft) {
  Element* picked = Child("p", "a");
  Element* left = Child("p", nullptr);
  ShadowRoot* older = host_->CreateLegacyShadowRoot(&errors_);
  Element* older_head = Append(older, NewElement("h1"));
  ContentElement* older_content = Content(older, nullptr);
  ShadowRoot* younger = host_->CreateLegacyShadowRoot(&errors_);
  Content(younger, ".a");
  Element* shadow = Append(younger, NewElement("shadow"));

  EXPECT_EQ(FlatChildren(host_), std::vector<Node*>({picked, older_head, left}));
  EXPECT_EQ(older->assigned_insertion_point(), shadow);
  EXPECT_EQ(older_content->distributed_nodes().nodes(), std::vector<Node*>({left}));
  EXPECT_EQ(FlatTreeParent(older_head), host_);
  EXPECT_EQ(FlatTreeParent(left), host_);

  // Removing the younger root's content point hands the picked node to the older root.
  younger->RemoveChild(younger->firstChild(), &errors_);
  EXPECT_EQ(FlatChildren(host_), std::vector<Node*>({older_head, picked, left}));
  EXPECT_FALSE(errors_.HadError());
}

// Class changes of host children: from "a b" to "b c" matters exactly when a or c is tested by
// some select list; "b", on both sides, never matters.
TEST_F(LegacyDistributionTest, AClassChangeMattersOnlyThroughAClassItAddsOrRemoves) {
  struct Case {
    const char* select;
    bool affects;
  } cases[] = {{".a", true}, {".b", false}, {".c", true}, {".d", false}, {"p.c, .x", true}};
  for (const Case& c : cases) {
    Element* host = Append(host_, NewElement("div"));
    Element* child = Append(host, NewElement("p"));
    child->SetAttribute(GetDomNames().class_attr, Str("a b"));
    ShadowRoot* root = host->CreateLegacyShadowRoot(&errors_);
    Content(root, c.select);
    host->UpdateDistribution();
    ASSERT_FALSE(host->Shadow()->needs_distribution_recalc()) << c.select;
    child->SetAttribute(GetDomNames().class_attr, Str("b c"));
    EXPECT_EQ(host->Shadow()->needs_distribution_recalc(), c.affects) << c.select;
  }
  // Ids and other attributes: only those the lists test.
  Element* host = Append(host_, NewElement("div"));
  Element* child = Append(host, NewElement("p"));
  ShadowRoot* root = host->CreateLegacyShadowRoot(&errors_);
  Content(root, "#main, [data-x]");
  host->UpdateDistribution();
  child->SetAttribute(AttributeName("title"), Str("t"));
  EXPECT_FALSE(host->Shadow()->needs_distribution_recalc());
  child->SetAttribute(AttributeName("data-x"), Str("1"));
  EXPECT_TRUE(host->Shadow()->needs_distribution_recalc());
  host->UpdateDistribution();
  child->SetAttribute(GetDomNames().id_attr, Str("main"));
  EXPECT_TRUE(host->Shadow()->needs_distribution_recalc());
  EXPECT_FALSE(errors_.HadError());
}

// An event at a host child goes on at the insertion points that show it, each shadow point after
// the older root it shows, then up the last point's tree to the host. The younger root's tree is
// retargeted as part of the older root's, the tree its shadow point shows.
TEST_F(LegacyDistributionTest, AnEventPathGoesOnAtTheInsertionPointThatShowsTheNode) {
  Element* picked = Child("p", "a");
  Element* left = Child("p", nullptr);
  ShadowRoot* older = host_->CreateLegacyShadowRoot(&errors_);
  ContentElement* older_content = Content(older, nullptr);
  ShadowRoot* younger = host_->CreateLegacyShadowRoot(&errors_);
  Element* wrapper = Append(younger, NewElement("div"));
  ContentElement* younger_content = Content(wrapper, ".a");
  Element* shadow = Append(younger, NewElement("shadow"));
  ASSERT_FALSE(errors_.HadError());
  auto path_of = [](Node* node) {
    Event* event = Event::CreateCancelableNonBubbling(InternedString("x").string());
    EventPath* path = event->ResetEventPath(node);
    std::vector<Node*> nodes;
    for (uint32_t i = 0; i < path->size(); ++i) nodes.push_back(path->at(i).node);
    return std::make_pair(nodes, path);
  };
  auto [picked_nodes, picked_path] = path_of(picked);
  EXPECT_EQ(picked_nodes,
            std::vector<Node*>({picked, younger_content, wrapper, younger, host_, document()}));
  // The younger tree's context hangs under one for the older tree, not under the document's.
  EventScopeContext* younger_context = picked_path->at(1).scope_context;
  bool older_context_is_parent = false;
  for (EventScopeContext* context : picked_path->scope_contexts()) {
    if (context->scope() == static_cast<NodeScope*>(older)) {
      for (EventScopeContext* child : context->children()) {
        older_context_is_parent |= child == younger_context;
      }
    }
  }
  EXPECT_TRUE(older_context_is_parent);
  auto [left_nodes, left_path] = path_of(left);
  // A node the older root shows through the younger root's shadow point passes the older root
  // just before that point.
  std::vector<Element*> destinations;
  DestinationInsertionPoints(left, &destinations);
  EXPECT_EQ(destinations, std::vector<Element*>({older_content, shadow}));
  EXPECT_EQ(left_nodes,
            std::vector<Node*>({left, older_content, older, shadow, younger, host_, document()}));
}

}  // namespace
}  // namespace engine
