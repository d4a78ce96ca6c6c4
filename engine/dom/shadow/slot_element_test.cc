#include "engine/dom/shadow/slot_element.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/dom/shadow/flat_tree.h"

namespace engine {
namespace {

// Counts the slot changes signalled, per slot, without delivering them: a slot signals once
// until its event is delivered.
class SignalCounter final : public DomMutationHooks {
 public:
  void SignalSlotChange(Element* slot) override { signalled.push_back(slot); }
  std::vector<Element*> signalled;
};

class SlotElementTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    services_ = std::make_unique<ScopedDomServices>(DomServices{.mutations = &counter_});
    host_ = NewElement("div");
    document()->AppendChild(host_, &errors_);
  }
  void TearDown() override {
    services_.reset();
    DomTest::TearDown();
  }
  template <typename T>
  T* Append(ParentNode* parent, T* child) {
    parent->AppendChild(child, &errors_);
    return child;
  }
  SlotElement* Slot(ParentNode* parent, const char* name = nullptr) {
    auto* slot = SlotElement::From(NewElement("slot"));
    if (name != nullptr) slot->SetAttribute(GetDomNames().name_attr, Str(name));
    return Append(parent, slot);
  }
  Element* Child(ParentNode* parent, const char* tag, const char* slot_name = nullptr) {
    Element* child = NewElement(tag);
    if (slot_name != nullptr) child->SetAttribute(GetDomNames().slot_attr, Str(slot_name));
    return Append(parent, child);
  }
  static std::vector<Node*> Shown(const SlotElement* slot) {
    return slot->distributed_nodes().nodes();
  }

  SignalCounter counter_;
  std::unique_ptr<ScopedDomServices> services_;
  Element* host_ = nullptr;
};

// Fallback content shows only while nothing is assigned; a nested slot among it shows what it
// shows in its place.
TEST_F(SlotElementTest, FallbackContentOnlyWhileNothingIsAssigned) {
  ShadowRoot* root = host_->AttachShadow(Str("open"), false, false, &errors_);
  SlotElement* slot = Slot(root, "s");
  Element* fallback = Child(slot, "em");
  SlotElement* inner = Slot(slot, "t");
  Text* inner_fallback = Append(inner, NewText("f"));
  Append(slot, NewComment("no slottable"));
  document()->UpdateDistribution();
  EXPECT_TRUE(slot->assigned_nodes().empty());
  EXPECT_EQ(Shown(slot), std::vector<Node*>({fallback, inner_fallback}));
  EXPECT_EQ(slot->DistributedNodeNextTo(fallback), inner_fallback);
  EXPECT_EQ(slot->DistributedNodePreviousTo(fallback), nullptr);
  EXPECT_EQ(slot->DistributedNodeNextTo(inner_fallback), nullptr);
  EXPECT_EQ(slot->DistributedNodeNextTo(host_), nullptr);
  EXPECT_EQ(FlatTreeFirstChild(host_), fallback);

  Element* assigned = Child(host_, "b", "s");
  document()->UpdateDistribution();
  EXPECT_EQ(slot->assigned_nodes(), std::vector<Node*>({assigned}));
  EXPECT_EQ(Shown(slot), std::vector<Node*>({assigned}));
  EXPECT_EQ(slot->FlattenedAssignedNodes(), std::vector<Node*>({assigned}));
  EXPECT_EQ(FlatTreeParent(fallback), nullptr);
  // The second slot of a name gets nothing.
  SlotElement* second = Slot(root, "s");
  document()->UpdateDistribution();
  EXPECT_TRUE(second->assigned_nodes().empty());
}

// Outside an open or closed tree, flattening walks the slot's own slottable descendants and
// looks through nested slots.
TEST_F(SlotElementTest, FlattenedAssignedNodesOutsideAShadowTree) {
  SlotElement* slot = Slot(host_);
  Text* text = Append(slot, NewText("t"));
  Element* wrapper = Child(slot, "p");
  Child(wrapper, "i");  // inside an ordinary element: not looked into
  SlotElement* nested = Slot(slot);
  Element* deep = Child(nested, "b");
  Append(slot, NewComment("c"));
  EXPECT_EQ(slot->FlattenedAssignedNodes(), std::vector<Node*>({text, wrapper, deep}));
  EXPECT_TRUE(slot->assigned_nodes().empty());
  EXPECT_FALSE(slot->IsInActiveShadowTree());
}

// A slot change is signalled once until delivered, however many changes come; each signal also
// makes the host's distribution stale.
TEST_F(SlotElementTest, OneSignalUntilDelivered) {
  ShadowRoot* root = host_->AttachShadow(Str("open"), false, false, &errors_);
  SlotElement* slot = Slot(root);
  document()->UpdateDistribution();
  counter_.signalled.clear();
  Element* a = Child(host_, "a");
  Child(host_, "b");
  host_->RemoveChild(a, &errors_);
  EXPECT_EQ(counter_.signalled, std::vector<Element*>({slot}));
  EXPECT_TRUE(slot->slot_change_signalled());
  EXPECT_TRUE(host_->Shadow()->needs_distribution_recalc());
  slot->ClearSlotChangeSignalled();  // as the delivery does
  Child(slot, "i");  // fallback of a slot with assigned nodes: no signal
  EXPECT_EQ(counter_.signalled.size(), 1u);
  Child(host_, "c");
  EXPECT_EQ(counter_.signalled, std::vector<Element*>({slot, slot}));
}

// Redistribution that gives the same nodes in the same order reattaches nothing; a change
// reattaches the nodes of both lists.
TEST_F(SlotElementTest, OnlyAChangedDistributionReattaches) {
  const int32_t state = document()->lifecycle_state();
  document()->SetLifecycleState(kLifecycleUpdatePending);  // reattaching needs an active one
  ShadowRoot* root = host_->AttachShadow(Str("open"), false, false, &errors_);
  SlotElement* slot = Slot(root);
  Element* a = Child(host_, "a");
  Element* b = Child(host_, "b");
  document()->UpdateDistribution();
  for (Element* e : {a, b}) e->ClearFlag(kNodeStyleChangeMask);
  host_->Shadow()->MarkDirty();
  document()->UpdateDistribution();
  EXPECT_EQ(a->StyleChangeType(), 0u);
  EXPECT_EQ(Shown(slot), std::vector<Node*>({a, b}));
  host_->InsertBefore(b, a, &errors_);
  for (Element* e : {a, b}) e->ClearFlag(kNodeStyleChangeMask);
  document()->UpdateDistribution();
  EXPECT_EQ(Shown(slot), std::vector<Node*>({b, a}));
  EXPECT_EQ(a->StyleChangeType(), kNodeReattachStyleChange);
  EXPECT_EQ(b->StyleChangeType(), kNodeReattachStyleChange);
  document()->SetLifecycleState(state);
}

// A strong style change handed to the slot, or a subtree change of its own, marks what it shows.
TEST_F(SlotElementTest, StyleChangesReachTheDistributedNodes) {
  const int32_t state = document()->lifecycle_state();
  document()->SetLifecycleState(kLifecycleUpdatePending);  // marks need an active document
  ShadowRoot* root = host_->AttachShadow(Str("open"), false, false, &errors_);
  SlotElement* slot = Slot(root);
  Element* a = Child(host_, "a");
  document()->UpdateDistribution();
  struct Case {
    int32_t change;
    uint32_t own;
    bool marked;
  } cases[] = {{1, 0, false}, {2, kNodeLocalStyleChange, false}, {3, 0, true},
               {0, kNodeSubtreeStyleChange, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    a->ClearFlag(kNodeStyleChangeMask);
    slot->ClearFlag(kNodeStyleChangeMask);
    slot->SetFlag(c.own);
    slot->PropagateStyleChange(c.change);
    EXPECT_EQ(a->StyleChangeType() == kNodeLocalStyleChange, c.marked);
  }
  slot->ClearFlag(kNodeStyleChangeMask);
  document()->SetLifecycleState(state);
}

}  // namespace
}  // namespace engine
