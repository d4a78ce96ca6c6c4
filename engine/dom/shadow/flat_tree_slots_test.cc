#include <gtest/gtest.h>

#include <vector>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/dom/shadow/element_shadow_v0.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/dom/shadow/shadow_slot_table.h"

namespace engine {
namespace {

// Hosts with shadow roots in their host records, so that the flat tree shows the roots.
class FlatTreeSlotsTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    host_ = NewElement("div");
    document()->AppendChild(host_, &errors_);
    first_ = Append(host_, NewElement("a"));
    second_ = Append(host_, NewElement("b"));
  }

  template <typename T>
  T* Append(ParentNode* parent, T* child) {
    parent->AppendChild(child, &errors_);
    return child;
  }

  ShadowRoot* OpenRoot() { return host_->AttachShadow(Str("open"), false, false, &errors_); }

  Element* Slot(ParentNode* parent, const char* name = nullptr) {
    Element* slot = NewElement("slot");
    if (name != nullptr) slot->SetAttribute(GetDomNames().name_attr, Str(name));
    return Append(parent, slot);
  }

  // The host's distribution: slot assignment, then what each slot shows.
  void Reassign(ShadowRoot* root) {
    root->EnsureSlotTable()->GatherSlots();
    DistributeShadowContent(root->host()->Shadow());
  }

  static std::vector<Node*> FlatChildren(const Node* node) {
    std::vector<Node*> children;
    for (Node* child = FlatTreeFirstChild(node); child != nullptr;
         child = FlatTreeSibling(child, kFlatTreeNext)) {
      children.push_back(child);
    }
    return children;
  }
  static std::vector<Node*> FlatChildrenBackwards(const Node* node) {
    std::vector<Node*> children;
    for (Node* child = FlatTreeLastChild(node); child != nullptr;
         child = FlatTreeSibling(child, kFlatTreePrevious)) {
      children.insert(children.begin(), child);
    }
    return children;
  }

  Element* host_ = nullptr;
  Element* first_ = nullptr;
  Element* second_ = nullptr;
};

TEST_F(FlatTreeSlotsTest, HostShowsItsShownRootEvenWhenEmpty) {
  OpenRoot();
  EXPECT_EQ(FlatTreeFirstChild(host_), nullptr);
  EXPECT_EQ(FlatTreeLastChild(host_), nullptr);
  // The host's own children take no part: no parent, no siblings.
  EXPECT_EQ(FlatTreeParent(first_), nullptr);
  EXPECT_EQ(FlatTreeSibling(first_, kFlatTreeNext), nullptr);
  EXPECT_EQ(FlatTreeFirstChild(NewText("leaf")), nullptr);
}

// A slot stands for its assigned nodes; the walk goes on after the slot at the list's end.
TEST_F(FlatTreeSlotsTest, SlotsAreReplacedByTheirAssignedNodes) {
  ShadowRoot* root = OpenRoot();
  Element* before = Append(root, NewElement("i"));
  Element* slot = Slot(root);
  Element* after = Append(root, NewElement("u"));
  Reassign(root);
  std::vector<Node*> expected = {before, first_, second_, after};
  EXPECT_EQ(FlatChildren(host_), expected);
  EXPECT_EQ(FlatChildrenBackwards(host_), expected);
  EXPECT_EQ(FlatTreeParent(first_), host_);
  EXPECT_EQ(FlatTreeParent(before), host_);
  EXPECT_EQ(AssignedSlotOf(second_), slot);

  // Only the second child asks for a named slot that does not exist: it leaves the flat tree.
  second_->SetAttribute(GetDomNames().slot_attr, Str("none"));
  Reassign(root);
  EXPECT_EQ(FlatChildren(host_), std::vector<Node*>({before, first_, after}));
  EXPECT_EQ(FlatTreeParent(second_), nullptr);
}

TEST_F(FlatTreeSlotsTest, EmptySlotsAreSkippedAndFallbackShowsWithoutAssignedNodes) {
  ShadowRoot* root = OpenRoot();
  Text* left = Append(root, NewText("l"));
  Slot(root, "nobody");
  Text* right = Append(root, NewText("r"));
  Reassign(root);
  EXPECT_EQ(FlatChildren(host_), std::vector<Node*>({left, right}));
  root->RemoveChild(left, &errors_);
  root->RemoveChild(right, &errors_);
  EXPECT_EQ(FlatTreeFirstChild(host_), nullptr);

  Element* fallback_slot = Slot(root, "other");
  Element* fallback = Append(fallback_slot, NewElement("em"));
  Reassign(root);
  EXPECT_EQ(FlatChildren(host_), std::vector<Node*>({fallback}));
  EXPECT_EQ(FlatTreeParent(fallback), host_);

  // Once a node is assigned, the fallback leaves the flat tree.
  first_->SetAttribute(GetDomNames().slot_attr, Str("other"));
  Reassign(root);
  EXPECT_EQ(FlatChildren(host_), std::vector<Node*>({first_}));
  EXPECT_EQ(FlatTreeParent(fallback), nullptr);
}

TEST_F(FlatTreeSlotsTest, SlotsOutsideOpenAndClosedTreesAreElements) {
  Element* plain = Slot(first_);
  EXPECT_EQ(FlatTreeFirstChild(first_), plain);
  Element* legacy_host = Append(first_, NewElement("p"));
  ShadowRoot* older = legacy_host->CreateLegacyShadowRoot(&errors_);
  ShadowRoot* younger = legacy_host->CreateLegacyShadowRoot(&errors_);
  Element* old_child = Append(older, NewElement("s"));
  Element* legacy_slot = Slot(younger);
  EXPECT_EQ(FlatChildren(legacy_host), std::vector<Node*>({legacy_slot}));
  EXPECT_EQ(FlatTreeParent(old_child), nullptr);  // the older root is not shown
}

// In a legacy tree an inactive insertion point is an element, an active one without
// distributed nodes is skipped, and one with them stands for them. The points are plain elements
// marked as insertion points: a content element's own class, which pages register, keeps its
// distributed nodes itself.
TEST_F(FlatTreeSlotsTest, InsertionPointsStandForTheirDistributedNodes) {
  ShadowRoot* root = host_->CreateLegacyShadowRoot(&errors_);
  Element* point = Append(root, NewElement("x-point"));
  point->SetFlag(kNodeIsInsertionPoint);
  Element* tail = Append(root, NewElement("i"));
  Append(tail, NewElement("x-point"))->SetFlag(kNodeIsInsertionPoint);
  Element* inner = Append(point, NewElement("q"));
  inner->SetFlag(kNodeIsInsertionPoint);
  EXPECT_EQ(FlatChildren(host_), std::vector<Node*>({tail}));
  EXPECT_EQ(FlatTreeFirstChild(tail), nullptr);  // active, shows nothing
  EXPECT_EQ(FlatTreeFirstChild(point), inner);   // below another point: not active

  host_->Shadow()->ClearNeedsDistributionRecalc();
  host_->Shadow()->legacy()->DidDistributeNode(second_, point);
  EXPECT_EQ(FlatChildren(host_), std::vector<Node*>({second_, tail}));
  Element* found = nullptr;
  EXPECT_EQ(FlatTreeParent(second_, &found), host_);
  EXPECT_EQ(found, point);
}

}  // namespace
}  // namespace engine
