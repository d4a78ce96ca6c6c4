#include "engine/dom/shadow/shadow_slot_table.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/dom/shadow/element_shadow_v0.h"
#include "engine/dom/shadow/slot_element.h"

namespace engine {
namespace {

// Each slot change signalled is logged as "changed <name>", and delivered at once (the slot may
// signal again).
class SlotChangeLog final : public DomMutationHooks {
 public:
  explicit SlotChangeLog(DomLog* log) : log_(log) {}
  void SignalSlotChange(Element* slot) override {
    RefString name = SlotNameOf(slot);
    log_->push_back("changed " + (name.IsNull() ? std::string("(default)") : Utf8(name)));
    SlotElement::From(slot)->ClearSlotChangeSignalled();
  }

 private:
  DomLog* log_;
};

class ShadowSlotTableTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // After the fixture's own services, which install mutation hooks of their own.
    services_ = std::make_unique<ScopedDomServices>(DomServices{.mutations = &hooks_});
    host_ = NewElement("div");
    document()->AppendChild(host_, &errors_);
    root_ = host_->AttachShadow(Str("open"), false, false, &errors_);
  }
  Element* Slot(const char* name) {
    Element* slot = NewElement("slot");
    if (name != nullptr) slot->SetAttributeByName(Str("name"), Str(name), &errors_);
    return slot;
  }
  Element* Child(const char* tag, const char* slot_name) {
    Element* child = NewElement(tag);
    if (slot_name != nullptr) child->SetAttributeByName(Str("slot"), Str(slot_name), &errors_);
    host_->AppendChild(child, &errors_);
    return child;
  }
  std::vector<Node*> Assigned(Element* slot) { return SlotElement::From(slot)->assigned_nodes(); }

  DomLog log_;
  void TearDown() override {
    services_.reset();
    DomTest::TearDown();
  }

  SlotChangeLog hooks_{&log_};
  std::unique_ptr<ScopedDomServices> services_;
  Element* host_ = nullptr;
  ShadowRoot* root_ = nullptr;
};

TEST_F(ShadowSlotTableTest, HostChildrenGoToTheFirstSlotOfTheirName) {
  Element* fallback = Slot(nullptr);
  Element* first_x = Slot("x");
  Element* second_x = Slot("x");
  Element* empty_named = Slot("");
  for (Element* slot : {fallback, first_x, second_x, empty_named}) {
    root_->AppendChild(slot, &errors_);
  }
  Text* text = NewText("t");
  host_->AppendChild(text, &errors_);
  Element* plain = Child("b", nullptr);
  Element* empty_slot_attr = Child("em", "");
  Element* to_x = Child("i", "x");
  Element* nowhere = Child("u", "y");
  Element* insertion_point = Child("span", nullptr);
  insertion_point->SetFlag(kNodeIsInsertionPoint);
  host_->AppendChild(NewComment("c"), &errors_);

  ASSERT_TRUE(host_->Shadow()->needs_distribution_recalc());
  document()->UpdateDistribution();
  EXPECT_FALSE(host_->Shadow()->needs_distribution_recalc());
  EXPECT_FALSE(document()->HasFlag(kNodeChildNeedsDistribution));
  ShadowSlotTable* table = root_->slot_table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->slots(), std::vector<Element*>({fallback, first_x, second_x, empty_named}));
  EXPECT_EQ(table->slot_count(), 4u);
  EXPECT_EQ(Assigned(fallback), std::vector<Node*>({text, plain, empty_slot_attr}));
  EXPECT_EQ(Assigned(first_x), std::vector<Node*>({to_x}));
  EXPECT_TRUE(Assigned(second_x).empty());
  EXPECT_TRUE(Assigned(empty_named).empty());
  EXPECT_EQ(FindSlotForNode(text), fallback);
  EXPECT_EQ(FindSlotForNode(to_x), first_x);
  EXPECT_EQ(FindSlotForNode(nowhere), nullptr);
  EXPECT_EQ(FindSlotForNode(insertion_point), nullptr);
  EXPECT_EQ(FindSlotForNode(host_->lastChild()), nullptr);
  // Each slottable child inserted signalled the slot it goes to (the span before it became an
  // insertion point); the others nothing.
  EXPECT_EQ(log_, DomLog({"changed (default)", "changed (default)", "changed (default)",
                          "changed x", "changed (default)"}));
}

TEST_F(ShadowSlotTableTest, SlotsComingAndGoingSignalTheSlotThatLosesOrGainsNodes) {
  Child("i", "x");
  Element* old_first = Slot("x");
  root_->AppendChild(old_first, &errors_);
  EXPECT_TRUE(log_.empty());

  // A new first slot of the name takes the nodes: the old first is signalled.
  Element* new_first = Slot("x");
  root_->InsertBefore(new_first, old_first, &errors_);
  EXPECT_EQ(log_, DomLog({"changed x"}));
  EXPECT_EQ(root_->slot_table()->FirstSlotForName(Str("x")), new_first);
  log_.clear();

  // Removing the first makes the second first, and it is signalled.
  root_->RemoveChild(new_first, &errors_);
  EXPECT_EQ(log_, DomLog({"changed x"}));
  EXPECT_EQ(root_->slot_table()->FirstSlotForName(Str("x")), old_first);
  log_.clear();

  // The only slot of a name leaves: the name is gone; no host child of a name: no signal.
  root_->RemoveChild(old_first, &errors_);
  EXPECT_EQ(root_->slot_table()->FirstSlotForName(Str("x")), nullptr);
  Element* z = Slot("z");
  root_->AppendChild(z, &errors_);
  root_->InsertBefore(Slot("z"), z, &errors_);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(root_->slot_table()->slot_count(), 2u);
  EXPECT_TRUE(root_->slot_table()->needs_collect());
}

TEST_F(ShadowSlotTableTest, RenamesSignalTheSlotsConcerned) {
  Element* child = Child("i", "x");
  Element* x = Slot("x");
  Element* y = Slot("y");
  root_->AppendChild(x, &errors_);
  root_->AppendChild(y, &errors_);
  document()->UpdateDistribution();

  // A slot that showed nodes is signalled even when no child carries its new name.
  x->SetAttributeByName(Str("name"), Str("w"), &errors_);
  EXPECT_EQ(log_, DomLog({"changed w"}));
  EXPECT_TRUE(host_->Shadow()->needs_distribution_recalc());
  document()->UpdateDistribution();
  log_.clear();

  // A host child moving from y to w signals both names' slots; between a missing and an empty
  // value nothing changes.
  child->SetAttributeByName(Str("slot"), Str("y"), &errors_);
  log_.clear();
  child->SetAttributeByName(Str("slot"), Str("w"), &errors_);
  EXPECT_EQ(log_, DomLog({"changed y", "changed w"}));
  log_.clear();
  Element* unnamed = Child("b", nullptr);
  unnamed->SetAttributeByName(Str("slot"), Str(""), &errors_);
  EXPECT_TRUE(log_.empty());
  document()->UpdateDistribution();
  EXPECT_EQ(Assigned(x), std::vector<Node*>({child}));
}

// A host child that no slot shows loses its box for a reattach, only while the document is
// active and only once.
TEST_F(ShadowSlotTableTest, ChildrenShownNowhereAreDetachedOnlyWhileTheDocumentIsActive) {
  FakeLayoutEngine layout(&log_);
  ScopedDomServices with_layout({.layout = &layout});
  Element* shown = Child("b", "s");
  Element* unshown = Child("u", nullptr);
  Element* marked = Child("i", "none");
  marked->DetachLayoutTree(LayoutAttachContext());
  ASSERT_EQ(marked->StyleChangeType(), kNodeReattachStyleChange);
  root_->AppendChild(Slot("s"), &errors_);
  ShadowSlotTable* table = root_->slot_table();
  FakeLayoutNode boxes[3];
  const int32_t state = document()->lifecycle_state();
  struct Case {
    int32_t state;
    bool detached;
  } cases[] = {{kLifecycleConstructed, false},
               {kLifecycleUpdatePending, true},
               {kLifecyclePaintClean, true},
               {kLifecycleTeardownRunning, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    shown->SetLayoutNode(boxes[0].handle());
    unshown->SetLayoutNode(boxes[1].handle());
    unshown->ClearFlag(kNodeStyleChangeMask);
    marked->SetLayoutNode(boxes[2].handle());
    document()->SetLifecycleState(c.state);
    log_.clear();
    table->Reassign();
    EXPECT_EQ(SlotElement::From(table->slots()[0])->assigned_nodes(), std::vector<Node*>({shown}));
    EXPECT_EQ(shown->GetLayoutNode(), boxes[0].handle());
    EXPECT_EQ(marked->GetLayoutNode(), boxes[2].handle());
    EXPECT_EQ(unshown->GetLayoutNode() == nullptr, c.detached);
    EXPECT_EQ(unshown->StyleChangeType() == kNodeReattachStyleChange, c.detached);
    EXPECT_EQ(log_, c.detached ? DomLog({"layout: destroy node"}) : DomLog());
  }
  for (Element* child : {shown, unshown, marked}) child->SetLayoutNode(nullptr);
  document()->SetLifecycleState(state);
}

TEST_F(ShadowSlotTableTest, LegacyBookkeepingBelongsToBuiltInAndLegacyHostsOnly) {
  EXPECT_EQ(host_->Shadow()->legacy(), nullptr);
  Element* legacy_host = NewElement("p");
  host_->AppendChild(legacy_host, &errors_);
  ShadowRoot* oldest = legacy_host->CreateLegacyShadowRoot(&errors_);
  ShadowRoot* younger = legacy_host->CreateLegacyShadowRoot(&errors_);
  ElementShadow* shadow = legacy_host->Shadow();
  ElementShadowV0* legacy = shadow->legacy();
  ASSERT_NE(legacy, nullptr);
  Element* point = NewElement("content");
  younger->AppendChild(point, &errors_);
  Text* shown = NewText("shown");
  legacy_host->AppendChild(shown, &errors_);
  legacy->DidDistributeNode(shown, point);
  oldest->set_assigned_insertion_point(point);
  EXPECT_EQ(*legacy->DestinationsOf(shown), std::vector<Element*>({point}));

  // A change in a root shown at an insertion point marks the showing host dirty, which empties
  // the map and the assigned insertion points.
  shadow->ClearNeedsDistributionRecalc();
  oldest->AppendChild(NewElement("b"), &errors_);
  EXPECT_TRUE(shadow->needs_distribution_recalc());
  EXPECT_EQ(legacy->destination_count(), 0u);
  EXPECT_EQ(oldest->assigned_insertion_point(), nullptr);

  // An open host's dirty mark touches no legacy record.
  legacy->DidDistributeNode(shown, point);
  host_->Shadow()->ClearNeedsDistributionRecalc();
  host_->Shadow()->MarkDirty();
  EXPECT_EQ(legacy->destination_count(), 1u);
}

}  // namespace
}  // namespace engine
