/*
 * Checks the interval tree against plain lists: random inserts, removals and queries are compared
 * with a linear search, and further tests cover equal starts, inclusive ends, inverted cues and
 * the reuse of node memory. Most entries carry made-up cue pointers, because the tree compares
 * cues without reading them. The tests with many removals run CheckInvariants along the way, so a
 * wrong link, colour or maximum shows close to the step that caused it.
 */
#include "engine/media/tracks/cue_time_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/media/tracks/text_track_cue.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// Cue identities for the tree, which only compares them.
TextTrackCue* FakeCue(int index) {
  // Index 1 gives 0x10010. No object lies there, so these pointers must not reach
  // CueTimeEntry::ForCue, which reads the cue's times.
  return reinterpret_cast<TextTrackCue*>(static_cast<uintptr_t>(0x10000 + 16 * index));
}

std::vector<CueTimeEntry> Overlaps(const CueTimeTree& tree, double low, double high) {
  BufferVector<CueTimeEntry> found;
  CueTimeTree::CollectOverlaps(tree.root(), low, high, &found);
  return std::vector<CueTimeEntry>(found.begin(), found.end());
}

auto Key(const CueTimeEntry& entry) { return std::make_tuple(entry.start, entry.end, entry.cue); }

void ExpectSameEntries(std::vector<CueTimeEntry> got, std::vector<CueTimeEntry> want) {
  // The tree gives ascending starts.
  for (size_t i = 1; i < got.size(); ++i) EXPECT_LE(got[i - 1].start, got[i].start);
  auto by_key = [](const CueTimeEntry& a, const CueTimeEntry& b) { return Key(a) < Key(b); };
  // The order among equal starts is not fixed, so both lists are sorted by the full key. The check
  // above has to come first, because sorted input would pass it whatever the tree gave.
  std::sort(got.begin(), got.end(), by_key);
  std::sort(want.begin(), want.end(), by_key);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == want[i]) << i;
}

// Counts the chunks the pool takes.
class CountingAllocator final : public CueTimeChunkAllocator {
 public:
  void* Allocate(size_t size) override {
    ++chunks;
    return CueTimeChunkAllocator::Allocate(size);
  }
  int chunks = 0;
};

TEST(CueTimeTreeTest, MatchesALinearListThroughRandomInsertsRemovalsAndQueries) {
  CueTimeTree tree(CueTimeNodePool::Create());
  std::vector<CueTimeEntry> model;
  // The fixed seed repeats the same sequence in each run, so the step number of a failure can be
  // reached again.
  std::mt19937 random(20270103);
  int next_cue = 0;
  for (int step = 0; step < 3000; ++step) {
    int action = static_cast<int>(random() % 10);
    // Five of ten actions insert and three remove, so the tree tends to grow. An empty list forces
    // an insert, which keeps the modulo by model.size() below from dividing by zero.
    if (action < 5 || model.empty()) {
      // Starts on a coarse grid so that equal starts are common.
      double start = static_cast<double>(random() % 60) / 2;
      double end = start + static_cast<double>(random() % 12) / 2;
      CueTimeEntry entry{start, end, FakeCue(next_cue++)};
      tree.InsertNode(tree.MakeNode(entry));
      model.push_back(entry);
    } else if (action < 8) {
      size_t index = random() % model.size();
      CueTimeTreeNode* node = CueTimeTree::FindNode(tree.root(), model[index]);
      ASSERT_NE(node, nullptr) << "step " << step;
      tree.RemoveNode(node);
      model.erase(model.begin() + static_cast<long>(index));
    } else {
      double low = static_cast<double>(random() % 70) / 2;
      double high = low + static_cast<double>(random() % 8) / 2;
      std::vector<CueTimeEntry> want;
      for (const CueTimeEntry& entry : model) {
        if (entry.start <= high && low <= entry.end) want.push_back(entry);
      }
      ExpectSameEntries(Overlaps(tree, low, high), want);
    }
    ASSERT_TRUE(tree.CheckInvariants()) << "step " << step;
    ASSERT_EQ(tree.size(), model.size());
  }
  for (const CueTimeEntry& entry : model) {
    EXPECT_NE(CueTimeTree::FindNode(tree.root(), entry), nullptr);
  }
}

TEST(CueTimeTreeTest, EntriesWithEqualStartsAreFoundAndRemovedOneByOne) {
  CueTimeTree tree(CueTimeNodePool::Create());
  std::vector<CueTimeEntry> entries;
  for (int i = 0; i < 40; ++i) {
    // The ends run from 5 to 11 over one shared start, so FindNode has to tell entries apart by
    // end and cue, on both sides of a node.
    entries.push_back({5.0, 5.0 + i % 7, FakeCue(i)});
    tree.InsertNode(tree.MakeNode(entries.back()));
  }
  ASSERT_TRUE(tree.CheckInvariants());
  EXPECT_EQ(Overlaps(tree, 5, 5).size(), 40u);
  // A node that is not there (same times, another cue) is not found.
  EXPECT_EQ(CueTimeTree::FindNode(tree.root(), {5.0, 5.0, FakeCue(99)}), nullptr);
  std::mt19937 random(7);
  std::shuffle(entries.begin(), entries.end(), random);
  for (size_t i = 0; i < entries.size(); ++i) {
    CueTimeTreeNode* node = CueTimeTree::FindNode(tree.root(), entries[i]);
    ASSERT_NE(node, nullptr) << i;
    tree.RemoveNode(node);
    ASSERT_TRUE(tree.CheckInvariants()) << i;
    EXPECT_EQ(CueTimeTree::FindNode(tree.root(), entries[i]), nullptr);
    EXPECT_EQ(Overlaps(tree, 5, 5).size(), entries.size() - i - 1);
  }
  EXPECT_TRUE(tree.empty());
}

TEST(CueTimeTreeTest, QueriesIncludeBothEnds) {
  CueTimeTree tree(CueTimeNodePool::Create());
  CueTimeEntry after{3, 4, FakeCue(1)};
  CueTimeEntry before{2, 3, FakeCue(2)};
  CueTimeEntry apart{3.5, 6, FakeCue(3)};
  for (const CueTimeEntry& entry : {after, before, apart}) tree.InsertNode(tree.MakeNode(entry));
  ExpectSameEntries(Overlaps(tree, 3, 3), {after, before});
  ExpectSameEntries(Overlaps(tree, 6, 9), {apart});
  // The largest end is 6, so a low just past it leaves no hit.
  ExpectSameEntries(Overlaps(tree, 6.01, 9), {});
}

TEST(CueTimeTreeTest, AnInvertedCueIsStoredWithItsEndAtItsStart) {
  runtime_base::SetUpEngineHeap();
  // ForCue reads the times, so this test needs a real cue and sets up the heap for it first.
  auto* cue = MakeGarbageCollected<TextTrackCue>(5.0, 3.0);
  CueTimeEntry entry = CueTimeEntry::ForCue(cue);
  EXPECT_EQ(entry.start, 5.0);
  EXPECT_EQ(entry.end, 5.0);
  CueTimeTree tree(CueTimeNodePool::Create());
  tree.InsertNode(tree.MakeNode(entry));
  EXPECT_TRUE(Overlaps(tree, 4, 4.9).empty());
  EXPECT_EQ(Overlaps(tree, 5, 5).size(), 1u);
  // The tree doesn't keep its cues alive, so the entry goes before the collection that may free
  // the cue.
  tree.Clear();
  CollectGarbageNow();
}

TEST(CueTimeTreeTest, FreedNodesAreReusedBeforeANewChunkIsTaken) {
  // Declared before the tree so that it is destroyed after it: the pool gives its chunks back
  // through this allocator.
  CountingAllocator allocator;
  CueTimeTree tree(CueTimeNodePool::Create(&allocator));
  size_t per_chunk = CueTimeNodePool::kDefaultChunkSize / CueTimeNodePool::kNodeSize;
  std::vector<CueTimeEntry> entries;
  for (size_t i = 0; i < per_chunk; ++i) {
    entries.push_back({static_cast<double>(i), static_cast<double>(i) + 1,
                       FakeCue(static_cast<int>(i))});
    tree.InsertNode(tree.MakeNode(entries.back()));
  }
  EXPECT_EQ(allocator.chunks, 1);
  // Churn: every removal frees a node that the next insertion takes again.
  for (size_t i = 0; i < 3 * per_chunk; ++i) {
    CueTimeEntry old = entries[i % per_chunk];
    tree.RemoveNode(CueTimeTree::FindNode(tree.root(), old));
    CueTimeEntry moved{old.start + 0.5, old.end + 0.5, old.cue};
    tree.InsertNode(tree.MakeNode(moved));
    // The next pass looks the entry up by its moved times; with the old ones FindNode would return
    // null, which RemoveNode can't take.
    entries[i % per_chunk] = moved;
  }
  EXPECT_EQ(allocator.chunks, 1);
  EXPECT_TRUE(tree.CheckInvariants());
  // The chunk is full: one more node takes the second.
  tree.InsertNode(tree.MakeNode({1000, 1001, FakeCue(100000)}));
  EXPECT_EQ(allocator.chunks, 2);
}

}  // namespace
}  // namespace engine
