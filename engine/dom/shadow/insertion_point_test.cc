#include "engine/dom/shadow/insertion_point.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/static_node_list.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/shadow/distributed_node_list.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/dom/shadow/element_shadow_v0.h"

namespace engine {
namespace {

class InsertionPointTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    html_ = NewElement("html");
    document()->AppendChild(html_, &errors_);
  }
  ContentElement* NewContent() { return ContentElement::Create(*document(), content_tag_.get()); }

  Element* html_ = nullptr;
  QualifiedNameRef content_tag_ = QualifiedNameRef::Adopt(HtmlTagName("content"));
};

// The old and new lists are compared in step: what joined, left or moved is marked for a
// reattach, what kept its place is not.
TEST_F(InsertionPointTest, ReplacingTheDistributedNodesMarksEveryNodeThatChangedPlace) {
  std::vector<Element*> nodes;
  for (const char* tag : {"a", "b", "c"}) {
    nodes.push_back(NewElement(tag));
    html_->AppendChild(nodes.back(), &errors_);
  }
  ASSERT_FALSE(errors_.HadError());
  // Layout is marked while the document is active.
  const int32_t state = document()->lifecycle_state();
  document()->SetLifecycleState(kLifecycleUpdatePending);
  auto list_of = [&](const std::string& letters) {
    auto* list = new DistributedNodeList();
    for (char letter : letters) list->Append(nodes[letter - 'a']);
    return list;
  };
  struct Case {
    const char* before;
    const char* after;
    const char* marked;
  } cases[] = {
      {"abc", "ac", "b"}, {"ab", "ba", "ab"}, {"a", "ab", "b"},
      {"ab", "ab", ""},   {"", "ca", "ac"},   {"bc", "", "bc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
    ContentElement* point = NewContent();
    DistributedNodeList* first = list_of(c.before);
    point->SetDistributedNodes(*first);
    for (Element* node : nodes) node->ClearFlag(kNodeStyleChangeMask);
    DistributedNodeList* second = list_of(c.after);
    point->SetDistributedNodes(*second);
    std::string marked;
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i]->StyleChangeType() == kNodeReattachStyleChange) marked += char('a' + i);
    }
    EXPECT_EQ(marked, c.marked);
    EXPECT_EQ(point->distributed_nodes().size(), std::string(c.after).size());
    point->ClearDistribution();
    delete first;
    delete second;
  }
  document()->SetLifecycleState(state);
}

// Fallback content added to a content point that takes nothing is shown once distribution runs
// again, and getDistributedNodes() runs it.
TEST_F(InsertionPointTest, AddedFallbackContentIsDistributedOnTheNextQuery) {
  Element* host = NewElement("div");
  html_->AppendChild(host, &errors_);
  ShadowRoot* root = host->CreateLegacyShadowRoot(&errors_);
  ContentElement* point = NewContent();
  root->AppendChild(point, &errors_);
  ASSERT_FALSE(errors_.HadError());
  EXPECT_EQ(point->GetDistributedNodes()->Length(), 0u);
  Element* fallback = NewElement("i");
  point->AppendChild(fallback, &errors_);
  StaticNodeList* shown = point->GetDistributedNodes();
  ASSERT_EQ(shown->Length(), 1u);
  EXPECT_EQ(shown->Item(0), fallback);
  EXPECT_EQ(shown->Item(1), nullptr);
}

// A child added to a host is shown at the host's insertion point once distribution runs again.
TEST_F(InsertionPointTest, ANewHostChildJoinsTheDistribution) {
  Element* host = NewElement("div");
  html_->AppendChild(host, &errors_);
  ShadowRoot* root = host->CreateLegacyShadowRoot(&errors_);
  ContentElement* point = NewContent();
  root->AppendChild(point, &errors_);
  Element* first = NewElement("a");
  host->AppendChild(first, &errors_);
  ASSERT_EQ(point->GetDistributedNodes()->Length(), 1u);
  Element* second = NewElement("b");
  host->AppendChild(second, &errors_);
  ASSERT_FALSE(errors_.HadError());
  StaticNodeList* shown = point->GetDistributedNodes();
  ASSERT_EQ(shown->Length(), 2u);
  EXPECT_EQ(shown->Item(1), second);
  host->RemoveChild(first, &errors_);
  EXPECT_EQ(point->GetDistributedNodes()->Length(), 1u);
}

// The point's layout carries the nodes it shows: its detach takes theirs down (marked for a
// reattach), its attach brings the marked ones back; a style change handed to the point marks
// them by its strength.
TEST_F(InsertionPointTest, LayoutAndStyleChangesReachTheDistributedNodes) {
  Element* host = NewElement("div");
  html_->AppendChild(host, &errors_);
  ShadowRoot* root = host->CreateLegacyShadowRoot(&errors_);
  ContentElement* point = NewContent();
  root->AppendChild(point, &errors_);
  Element* shown = NewElement("a");
  host->AppendChild(shown, &errors_);
  ASSERT_FALSE(errors_.HadError());
  ASSERT_EQ(point->GetDistributedNodes()->Length(), 1u);
  const int32_t state = document()->lifecycle_state();
  document()->SetLifecycleState(kLifecycleUpdatePending);

  shown->ClearFlag(kNodeStyleChangeMask);
  point->ClearFlag(kNodeStyleChangeMask);
  LayoutAttachContext context;
  point->DetachLayoutTree(context);
  EXPECT_EQ(shown->StyleChangeType(), kNodeReattachStyleChange);
  point->AttachLayoutTree(context);
  EXPECT_EQ(shown->StyleChangeType(), 0u);

  struct Case {
    int32_t change;
    uint32_t point_mark;
    uint32_t expected;
  } cases[] = {
      {1, 0, 0},
      {2, 0, kNodeLocalStyleChange},
      {4, kNodeLocalStyleChange, kNodeLocalStyleChange},
      {4, kNodeSubtreeStyleChange, kNodeSubtreeStyleChange},
      {5, 0, kNodeSubtreeStyleChange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    shown->ClearFlag(kNodeStyleChangeMask);
    point->ClearFlag(kNodeStyleChangeMask);
    point->SetFlag(c.point_mark);
    point->PropagateStyleChange(c.change);
    EXPECT_EQ(shown->StyleChangeType(), c.expected);
  }
  document()->SetLifecycleState(state);
}

// A node redistributed through a host inside a legacy tree lists the points of each host in
// turn, those of the host it is a child of first.
TEST_F(InsertionPointTest, DestinationInsertionPointsFollowNestedHosts) {
  Element* host = NewElement("div");
  html_->AppendChild(host, &errors_);
  ShadowRoot* root = host->CreateLegacyShadowRoot(&errors_);
  Element* inner_host = NewElement("div");
  root->AppendChild(inner_host, &errors_);
  ContentElement* outer_point = NewContent();
  inner_host->AppendChild(outer_point, &errors_);
  ShadowRoot* inner_root = inner_host->CreateLegacyShadowRoot(&errors_);
  ContentElement* inner_point = NewContent();
  inner_root->AppendChild(inner_point, &errors_);
  Text* shown = NewText("shown");
  host->AppendChild(shown, &errors_);
  ASSERT_FALSE(errors_.HadError());

  StaticNodeList* points = shown->GetDestinationInsertionPoints();
  ASSERT_EQ(points->Length(), 2u);
  EXPECT_EQ(points->Item(0), outer_point);
  EXPECT_EQ(points->Item(1), inner_point);
  std::vector<Element*> walked;
  DestinationInsertionPoints(shown, &walked);
  EXPECT_EQ(walked, (std::vector<Element*>{outer_point, inner_point}));
  // The outer point is no host child of its own: it is shown nowhere.
  EXPECT_EQ(outer_point->GetDestinationInsertionPoints()->Length(), 0u);
}

}  // namespace
}  // namespace engine
