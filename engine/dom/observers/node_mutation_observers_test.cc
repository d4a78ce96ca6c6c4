/*
 * Checks which observers a mutation would reach, without delivering any records. The fixture
 * builds a document holding a parent and its child, and each test registers an observer somewhere
 * on that chain and then asks a node for the interested observers of one mutation type. The
 * answers pair an observer with its old-value flags, so most checks come down to the number of
 * pairs. The last test also goes through real node removal, which depends on the hooks installed
 * for the node tree.
 */
#include <gtest/gtest.h>

#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/observers/mutation_observer.h"
#include "engine/dom/observers/mutation_observer_registration.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

class NodeMutationObserversTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    parent_ = NewElement("div");
    child_ = NewElement("p");
    document()->AppendChild(parent_, &errors_);
    parent_->AppendChild(child_, &errors_);
    // The observer has no callback, which is enough here because registration and lookup never
    // call it.
    observer_ = GcRootHandle<MutationObserver>(MutationObserver::Create(nullptr));
  }
  void TearDown() override {
    // Nothing delivers here (no script instance): the records the tests queued would keep their
    // nodes, and so the document, alive in the delivery queue after the test.
    observer_->Disconnect();
    DomTest::TearDown();
  }

  // The name matters for attribute mutations with a filter; other types pass null. An empty result
  // means nobody would be told.
  MutationObserverInterests Interests(Node* node, uint32_t type,
                                      const QualifiedName* name = nullptr) {
    MutationObserverInterests interests;
    node->GetRegisteredMutationObserversOfType(&interests, type, name);
    return interests;
  }

  Element* parent_ = nullptr;
  Element* child_ = nullptr;
  // The observer isn't part of the tree, so the handle roots it for the length of the test.
  GcRootHandle<MutationObserver> observer_;
};

TEST_F(NodeMutationObserversTest, ObservingTwiceKeepsOneRegistrationWithTheLastOptions) {
  MutationObserverRegistration* first =
      parent_->RegisterMutationObserver(observer_.Get(), kObserveChildList, {});
  MutationObserverRegistration* second = parent_->RegisterMutationObserver(
      observer_.Get(), kObserveAttributes | kObserveSubtree | kObserveAttributeOldValue, {});
  // The same pointer must come back, as the second call resets the first registration in place.
  EXPECT_EQ(first, second);
  EXPECT_EQ(observer_->registrations().size(), 1u);
  EXPECT_EQ(second->options(), kObserveAttributes | kObserveSubtree | kObserveAttributeOldValue);
  // The document's byte keeps the child-list bit from the first call although no registration asks
  // for it any more. The next check shows that the lookup goes by the current options instead.
  EXPECT_EQ(document()->mutation_observer_types(), kObserveChildList | kObserveAttributes);
  EXPECT_TRUE(Interests(child_, kObserveChildList).empty());
  ASSERT_EQ(Interests(child_, kObserveAttributes).size(), 1u);
  // The second field holds old-value flags alone; the attribute and subtree bits are masked out.
  EXPECT_EQ(Interests(child_, kObserveAttributes)[0].second, kObserveAttributeOldValue);

  // Unregistering has to clear both sides: the observer's list of registrations and the node's.
  parent_->UnregisterMutationObserver(second);
  EXPECT_TRUE(observer_->registrations().empty());
  EXPECT_TRUE(Interests(child_, kObserveAttributes).empty());
}

// Who hears a mutation: the node's own registrations, and an ancestor's only with the subtree
// option; an attribute filter matches local names without a namespace only.
TEST_F(NodeMutationObserversTest, InterestFollowsSubtreeAndFilter) {
  QualifiedName* plain = QualifiedName::Create(nullptr, "a", nullptr);
  QualifiedName* spaced = QualifiedName::Create("x", "a", "urn:x");
  QualifiedName* other = QualifiedName::Create(nullptr, "b", nullptr);
  struct Case {
    const char* label;
    bool on_parent;
    uint32_t options;
    uint32_t type;
    const QualifiedName* name;
    bool heard;
  } cases[] = {
      {"own node", false, kObserveChildList, kObserveChildList, nullptr, true},
      {"ancestor without subtree", true, kObserveChildList, kObserveChildList, nullptr, false},
      {"ancestor with subtree", true, kObserveChildList | kObserveSubtree, kObserveChildList,
       nullptr, true},
      {"other type", true, kObserveChildList | kObserveSubtree, kObserveCharacterData, nullptr,
       false},
      {"filter hit", false, kObserveAttributes | kObserveAttributeFilter, kObserveAttributes, plain,
       true},
      {"filter, namespaced", false, kObserveAttributes | kObserveAttributeFilter,
       kObserveAttributes, spaced, false},
      {"filter miss", false, kObserveAttributes | kObserveAttributeFilter, kObserveAttributes,
       other, false},
      {"no filter, namespaced", false, kObserveAttributes, kObserveAttributes, spaced, true},
  };
  // Each case makes its own observer and unregisters it at the end, so an earlier case can't add
  // to a later count. The filter "a" is passed every time, yet it counts only with
  // kObserveAttributeFilter: the last case has no such option and hears the namespaced name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Node* observed = c.on_parent ? static_cast<Node*>(parent_) : child_;
    GcRootHandle<MutationObserver> observer(MutationObserver::Create(nullptr));
    MutationObserverRegistration* registration =
        observed->RegisterMutationObserver(observer.Get(), c.options, {InternedString("a")});
    EXPECT_EQ(Interests(child_, c.type, c.name).size(), c.heard ? 1u : 0u);
    observed->UnregisterMutationObserver(registration);
  }
  // The names are released by hand. A failed EXPECT doesn't leave the test, so these lines are
  // still reached.
  QualifiedName::Release(plain);
  QualifiedName::Release(spaced);
  QualifiedName::Release(other);
}

TEST_F(NodeMutationObserversTest, HostDoesNotHearItsShadowTree) {
  ShadowRoot* root = parent_->AttachShadow(Str("open"), false, false, &errors_);
  Element* inner = NewElement("b");
  root->AppendChild(inner, &errors_);
  parent_->RegisterMutationObserver(observer_.Get(), kObserveChildList | kObserveSubtree, {});
  EXPECT_TRUE(Interests(inner, kObserveChildList).empty());
  EXPECT_TRUE(Interests(root, kObserveChildList).empty());
  // The host is checked before this registration because results are merged by observer: a host
  // that heard the mutation would be hidden inside the same single entry.
  root->RegisterMutationObserver(observer_.Get(), kObserveChildList | kObserveSubtree, {});
  EXPECT_EQ(Interests(inner, kObserveChildList).size(), 1u);
}

// A node removed from an observed subtree stays observed until the transient registration ends.
TEST_F(NodeMutationObserversTest, RemovedNodeKeepsATransientRegistration) {
  Element* grandchild = NewElement("i");
  child_->AppendChild(grandchild, &errors_);
  MutationObserverRegistration* registration =
      parent_->RegisterMutationObserver(observer_.Get(), kObserveChildList | kObserveSubtree, {});
  parent_->RemoveChild(child_, &errors_);
  // Only the root of the removed subtree gets the transient registration. The grandchild is still
  // heard because its lookup climbs to child_, which no longer has a parent, and finds the
  // registration there.
  EXPECT_EQ(registration->transient_nodes(), std::vector<Node*>({child_}));
  EXPECT_EQ(Interests(grandchild, kObserveChildList).size(), 1u);
  registration->ClearTransientRegistrations();
  EXPECT_TRUE(Interests(grandchild, kObserveChildList).empty());
}

}  // namespace
}  // namespace engine
