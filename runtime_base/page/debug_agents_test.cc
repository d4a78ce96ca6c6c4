/*
 * Registers entries and reads the process-wide list back, checking order, removal, kind matching
 * and use from several threads. The list is shared by the whole process, so the order test filters
 * it down to its own entries, and the thread test looks only for its own entry and kind.
 */
#include "runtime_base/page/debug_agents.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace runtime_base {
namespace {

// The entries of the list that are among `ours`, as indices into `ours`, in list order.
std::vector<int> OursInOrder(const std::vector<base::RefPtr<InspectableAgentEntry>>& ours) {
  std::vector<int> found;
  for (const auto& listed : ListInspectableAgents()) {
    for (size_t i = 0; i < ours.size(); ++i) {
      if (listed == ours[i]) found.push_back(static_cast<int>(i));
    }
  }
  return found;
}

TEST(InspectableAgentsTest, EntriesAreListedInRegistrationOrderWhileRegistered) {
  std::vector<base::RefPtr<InspectableAgentEntry>> ours = {
      base::MakeRefCounted<InspectableAgentEntry>(kPageAgentKind),
      base::MakeRefCounted<InspectableAgentEntry>(kServiceAgentKind),
      base::MakeRefCounted<InspectableAgentEntry>(kPageAgentKind)};
  // The first two registrations sit in holders so that the test can end them early, in the order
  // it chooses.
  std::optional<InspectableAgentRegistration> first(ours[0]);
  auto second = std::make_unique<InspectableAgentRegistration>(ours[1]);
  InspectableAgentRegistration third(ours[2]);
  EXPECT_EQ(OursInOrder(ours), (std::vector<int>{0, 1, 2}));

  // A list taken before a registration ends still holds its entry.
  const std::vector<base::RefPtr<InspectableAgentEntry>> taken = ListInspectableAgents();
  // A raw pointer, so that it adds no reference. Once the registration and ours[1] are gone, the
  // list in taken is what keeps the entry alive for the checks below.
  InspectableAgentEntry* service = ours[1].get();
  second.reset();
  ours[1] = nullptr;
  EXPECT_EQ(OursInOrder(ours), (std::vector<int>{0, 2}));
  bool still_held = false;
  for (const auto& entry : taken) still_held = still_held || entry.get() == service;
  EXPECT_TRUE(still_held);
  EXPECT_EQ(service->kind(), kServiceAgentKind);

  first.reset();
  EXPECT_EQ(OursInOrder(ours), (std::vector<int>{2}));
}

TEST(InspectableAgentsTest, KindsCompareByteForByte) {
  auto entry = base::MakeRefCounted<InspectableAgentEntry>(kServiceAgentKind);
  EXPECT_TRUE(entry->IsOfKind(kServiceAgentKind));
  EXPECT_FALSE(entry->IsOfKind("service"));         // a prefix of the kind
  EXPECT_FALSE(entry->IsOfKind("service-agents"));  // the kind as a prefix
  EXPECT_FALSE(entry->IsOfKind("Service-Agent"));
  EXPECT_FALSE(entry->IsOfKind(kPageAgentKind));
}

TEST(InspectableAgentsTest, ThreadsRegisterAndListTogether) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < kRounds; ++i) {
        auto entry = base::MakeRefCounted<InspectableAgentEntry>(kServiceAgentKind);
        // Lives for one round only, so each thread keeps adding and removing while the others copy
        // the list.
        InspectableAgentRegistration registration(entry);
        bool listed = false;
        // Other threads' entries come and go, but a thread's own must be in any list taken while
        // its registration lives.
        for (const auto& agent : ListInspectableAgents()) listed = listed || agent == entry;
        ASSERT_TRUE(listed);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // After the joins each registration has ended, so no entry of this kind may be left over.
  for (const auto& agent : ListInspectableAgents())
    EXPECT_FALSE(agent->IsOfKind(kServiceAgentKind));
}

}  // namespace
}  // namespace runtime_base
