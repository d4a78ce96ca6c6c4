/*
 * Tests feature decisions and mutation delivery against fake contexts and nodes. The fixture
 * installs hooks that read those fakes, and each test then calls the public functions. Hooks,
 * flags, the trial switch and the node map are all global, so teardown puts them back for the next
 * test.
 */
#include "engine/bindings/support/context_features.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace engine {
namespace {

// Stand-ins of the document layer: execution contexts with their trial records, and nodes.
struct FakeOwner {
  TrialContext* trials;
};
struct FakeNode {
  bool is_element;
  std::vector<uint8_t> applied;
};
// Global because the hooks are plain function pointers, whose lambdas cannot capture fixture
// state.
std::map<int32_t, FakeNode*> g_nodes;

// ExecutionContext is only declared here; the pointer is never read as one, because the
// `trial_context_of` hook casts it back to FakeOwner.
const ExecutionContext* AsOwner(const FakeOwner* owner) {
  return reinterpret_cast<const ExecutionContext*>(owner);
}

class ContextFeaturesTest : public testing::Test {
 protected:
  void SetUp() override {
    hooks_.trial_context_of = [](const ExecutionContext* owner) {
      return reinterpret_cast<const FakeOwner*>(owner)->trials;
    };
    hooks_.node_for_id = [](int32_t id) -> void* {
      auto it = g_nodes.find(id);
      return it == g_nodes.end() ? nullptr : it->second;
    };
    hooks_.is_element = [](const void* node) {
      return static_cast<const FakeNode*>(node)->is_element;
    };
    hooks_.apply_mutation = [](void* element, const ElementMutation& mutation) {
      static_cast<FakeNode*>(element)->applied.push_back(mutation.flags);
    };
    SetContextFeatureHooks(&hooks_);
  }
  void TearDown() override {
    // The installed pointer refers to a member of this fixture, so it must be cleared before the
    // fixture is destroyed.
    SetContextFeatureHooks(nullptr);
    SetTrialsEnabled(true);
    for (int32_t i = 0; i < kContextFeatureCount; ++i) {
      SetRuntimeFeatureFlag(static_cast<ContextFeature>(i), false);
    }
    g_nodes.clear();
  }
  ContextFeatureHooks hooks_;
};

TEST_F(ContextFeaturesTest, AFeatureIsOnByItsFlagOrByAGrantedTrial) {
  TrialContext granted;
  RefString trial;
  // The name comes from the code's own table, which gives kFileHandlingIcons the same one; that is
  // why the "shared trial" row expects true without a second grant.
  MakeRefString(&trial, TrialNameOf(ContextFeature::kFileHandling));
  granted.EnableTrial(trial);
  FakeOwner with_trial{&granted};
  FakeOwner without_record{nullptr};

  struct Case {
    const char* name;
    ContextFeature feature;
    const FakeOwner* owner;
    bool flag;
    bool trials_enabled;
    bool expected;
  };
  // The last two rows are a pair: with trials off, a granted trial no longer counts, yet a set
  // flag still does, even without an owner.
  const Case kCases[] = {
      {"no trial record", ContextFeature::kFileHandling, &without_record, false, true, false},
      {"no owner", ContextFeature::kFileHandling, nullptr, false, true, false},
      {"granted trial", ContextFeature::kFileHandling, &with_trial, false, true, true},
      {"shared trial", ContextFeature::kFileHandlingIcons, &with_trial, false, true, true},
      {"other trial", ContextFeature::kBadgeApi, &with_trial, false, true, false},
      {"trials off", ContextFeature::kFileHandling, &with_trial, false, false, false},
      {"flag", ContextFeature::kBadgeApi, nullptr, true, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SetRuntimeFeatureFlag(c.feature, c.flag);
    SetTrialsEnabled(c.trials_enabled);
    EXPECT_EQ(IsContextFeatureEnabled(c.feature, c.owner ? AsOwner(c.owner) : nullptr), c.expected);
    // Clears the row's flag so that it cannot decide a later row for the same feature.
    SetRuntimeFeatureFlag(c.feature, false);
  }
}

TEST_F(ContextFeaturesTest, MutationsReachElementsOnly) {
  FakeNode element{true, {}};
  FakeNode text{false, {}};
  g_nodes = {{1, &element}, {2, &text}};
  // Only id 1 passes both checks: id 2 names a node that is not an element, and id 3 has no node
  // in `g_nodes`.
  ElementMutationMap mutations;
  mutations.Add(1, ElementMutation{0x01});
  mutations.Add(2, ElementMutation{0x08});
  mutations.Add(3, ElementMutation{0x09});  // a removed node
  mutations.Add(4, ElementMutation{0x01});
  mutations.Remove(mutations.Find(4));
  ApplyElementMutations(mutations);
  EXPECT_EQ(element.applied, std::vector<uint8_t>{0x01});
  EXPECT_TRUE(text.applied.empty());
}

}  // namespace
}  // namespace engine
