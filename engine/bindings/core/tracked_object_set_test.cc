#include "engine/bindings/core/tracked_object_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// A tracked object off the collected heap whose liveness the test decides.
class Probe final : public TrackedObjectMixin {
 public:
  bool IsTrackedObjectAlive() const override { return alive; }
  bool HasPendingActivity() const override { return false; }
  WrappableObject* TrackedWrappable() override { return nullptr; }
  bool alive = true;
};

std::vector<std::unique_ptr<Probe>> MakeProbes(int count) {
  std::vector<std::unique_ptr<Probe>> probes;
  for (int i = 0; i < count; ++i) probes.push_back(std::make_unique<Probe>());
  return probes;
}

TEST(TrackedObjectSetTest, AddsOnceAndDropsDeadEntriesWithoutShrinking) {
  TrackedObjectSet set;
  std::vector<std::unique_ptr<Probe>> probes = MakeProbes(3);
  EXPECT_TRUE(set.Add(probes[0].get()).second);
  EXPECT_FALSE(set.Add(probes[0].get()).second);
  set.Add(probes[1].get());
  set.Add(probes[2].get());
  EXPECT_EQ(set.size(), 3u);
  probes[1]->alive = false;
  set.DropDeadEntries();
  EXPECT_EQ(set.size(), 2u);
  EXPECT_FALSE(set.Contains(probes[1].get()));
  EXPECT_TRUE(set.Contains(probes[2].get()));
  // The smallest table never halves.
  EXPECT_EQ(set.table_size(), 8u);
  probes[0]->alive = probes[2]->alive = false;
  set.DropDeadEntries();
  Probe late;
  set.Add(&late);
  EXPECT_EQ(set.table_size(), 8u);
  EXPECT_EQ(set.size(), 1u);
}

// A table grown by many objects and emptied by collections gives its memory back on later
// insertions, by halves, down to 8 buckets; never while the heap forbids backing changes.
TEST(TrackedObjectSetTest, AnEmptiedTableShrinksOnLaterInsertions) {
  TrackedObjectSet set;
  std::vector<std::unique_ptr<Probe>> many = MakeProbes(100);
  for (auto& probe : many) set.Add(probe.get());
  uint32_t grown = set.table_size();
  EXPECT_GE(grown, 256u);
  for (auto& probe : many) probe->alive = false;
  set.DropDeadEntries();
  EXPECT_EQ(set.size(), 0u);
  EXPECT_EQ(set.table_size(), grown);

  std::vector<std::unique_ptr<Probe>> later = MakeProbes(12);
  runtime_base::GcThreadData* data = CurrentGcThreadData();
  data->backing_changes_forbidden = 1;
  set.Add(later[0].get());
  data->backing_changes_forbidden = 0;
  EXPECT_EQ(set.table_size(), grown);

  // Halving while the keys are few, then ordinary growth as they fill the table.
  uint32_t previous = set.table_size();
  uint32_t smallest = previous;
  for (int i = 1; i < 12; ++i) {
    set.Add(later[i].get());
    uint32_t now = set.table_size();
    EXPECT_TRUE(now == previous || now == previous / 2 || now == previous * 2)
        << previous << " -> " << now;
    smallest = std::min(smallest, now);
    previous = now;
  }
  // Five keys in 16 buckets are more than a sixth: halving stops there.
  EXPECT_EQ(smallest, 16u);
  EXPECT_EQ(set.size(), 12u);
  EXPECT_EQ(set.table_size(), 32u);
  for (auto& probe : later) EXPECT_TRUE(set.Contains(probe.get()));
}

}  // namespace
}  // namespace engine
