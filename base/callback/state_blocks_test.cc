#include "base/callback/state_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "base/callback/bind.h"

namespace base::internal {
namespace {

// Records the slabs given back while a test watches (other threads' slabs are recorded too; the
// tests only look for their own).
class SlabReleaseWatch {
 public:
  SlabReleaseWatch() {
    Released().clear();
    SetStateSlabReleaseHook(&Record);
  }
  ~SlabReleaseWatch() { SetStateSlabReleaseHook(nullptr); }

  int TimesReleased(const void* slab) const {
    std::lock_guard<std::mutex> held(Lock());
    return static_cast<int>(std::count(Released().begin(), Released().end(), slab));
  }

 private:
  static void Record(const void* slab) {
    std::lock_guard<std::mutex> held(Lock());
    Released().push_back(slab);
  }
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static std::vector<const void*>& Released() {
    static std::vector<const void*> released;
    return released;
  }
};

// Whether bound states are given blocks in this build (sanitizer builds keep each state in its
// own heap block; the block functions themselves work in every build).
bool BlocksInUse() { return UsesStateBlocks(64, 8); }

TEST(StateBlocksTest, WhichSizesUseBlocks) {
  if (!BlocksInUse()) GTEST_SKIP() << "sanitizer builds give every state its own heap block";
  struct Case {
    size_t size;
    size_t alignment;
    bool blocks;
  };
  const Case cases[] = {
      {0, 1, false},   {1, 1, true},    {32, 8, true},   {48, 8, true},
      {128, 16, true}, {129, 8, false}, {64, 32, false}, {4096, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes aligned to " << c.alignment);
    EXPECT_EQ(UsesStateBlocks(c.size, c.alignment), c.blocks);
  }
}

// Blocks of every class are distinct, aligned, inside their slab after the header, and keep what
// is written into them while neighbours are written and freed.
TEST(StateBlocksTest, BlocksAreDistinctAlignedAndKeepTheirBytes) {
  struct Block {
    char* memory;
    size_t size;
    unsigned char fill;
  };
  std::vector<Block> blocks;
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    const size_t size = 1 + random() % kMaxStateBlockBytes;
    auto* memory = static_cast<char*>(AllocateStateBlock(size));
    const auto fill = static_cast<unsigned char>(i);
    memset(memory, fill, size);
    blocks.push_back({memory, size, fill});
  }
  std::set<char*> starts;
  for (const Block& block : blocks) {
    SCOPED_TRACE(block.size);
    EXPECT_TRUE(starts.insert(block.memory).second);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block.memory) % kStateBlockGranule, 0u);
    const char* slab = reinterpret_cast<const char*>(StateSlabOf(block.memory));
    EXPECT_GE(block.memory, slab + kStateSlabHeaderBytes);
    EXPECT_LE(block.memory + block.size, slab + kStateSlabBytes);
  }
  std::shuffle(blocks.begin(), blocks.end(), random);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i];
    for (size_t b = 0; b < block.size; ++b) {
      ASSERT_EQ(static_cast<unsigned char>(block.memory[b]), block.fill) << i;
    }
    FreeStateBlock(block.memory);
  }
}

// A slab goes back exactly once, when its last block does: blocks made on a thread that has
// ended, freed on this one, keep the slab until the last of them.
TEST(StateBlocksTest, SlabOfAnEndedThreadGoesBackWithItsLastBlock) {
  SlabReleaseWatch watch;
  std::vector<void*> blocks;
  std::thread maker([&blocks] {
    for (int i = 0; i < 10; ++i) blocks.push_back(AllocateStateBlock(40));
  });
  maker.join();  // its open slab's unused blocks are given up as it ends
  const void* slab = StateSlabOf(blocks.front());
  for (void* block : blocks) ASSERT_EQ(StateSlabOf(block), slab);
  for (size_t i = 0; i + 1 < blocks.size(); ++i) {
    FreeStateBlock(blocks[i]);
    EXPECT_EQ(watch.TimesReleased(slab), 0) << "released with " << blocks.size() - i - 1 << " live";
  }
  FreeStateBlock(blocks.back());
  EXPECT_EQ(watch.TimesReleased(slab), 1);
}

// The other way round: the slab of a live thread stays while the thread may still carve it, even
// with every block handed out so far freed (here by another thread), and a used-up slab goes back
// when its blocks do.
TEST(StateBlocksTest, OpenSlabStaysWhileItsThreadLives) {
  SlabReleaseWatch watch;
  // Fill up whatever slab of this class is open, so that the blocks below start a fresh one.
  constexpr size_t kSize = 96;
  const size_t per_slab = (kStateSlabBytes - kStateSlabHeaderBytes) / kSize;
  void* probe = AllocateStateBlock(kSize);
  std::vector<void*> leftovers = {probe};
  while (true) {
    void* block = AllocateStateBlock(kSize);
    if (StateSlabOf(block) != StateSlabOf(probe)) {
      leftovers.push_back(block);
      break;
    }
    leftovers.push_back(block);
  }
  void* first = leftovers.back();
  leftovers.pop_back();
  const void* slab = StateSlabOf(first);
  std::vector<void*> blocks = {first};
  while (blocks.size() < per_slab) blocks.push_back(AllocateStateBlock(kSize));
  for (void* block : blocks) ASSERT_EQ(StateSlabOf(block), slab);
  // Freed on another thread while this one's slab is used up: back with the last block.
  std::thread freer([&blocks, &watch, slab] {
    for (size_t i = 0; i + 1 < blocks.size(); ++i) FreeStateBlock(blocks[i]);
    EXPECT_EQ(watch.TimesReleased(slab), 0);
    FreeStateBlock(blocks.back());
  });
  freer.join();
  EXPECT_EQ(watch.TimesReleased(slab), 1);
  for (void* block : leftovers) FreeStateBlock(block);
  // An open slab whose handed-out blocks are all back stays for the blocks still to come.
  void* open = AllocateStateBlock(kSize);
  const void* open_slab = StateSlabOf(open);
  // The new slab may sit where one released above did: only releases from here on count.
  const int released_before = watch.TimesReleased(open_slab);
  FreeStateBlock(open);
  EXPECT_EQ(watch.TimesReleased(open_slab), released_before);
  void* next = AllocateStateBlock(kSize);
  EXPECT_EQ(StateSlabOf(next), open_slab);
  FreeStateBlock(next);
}

// Bound callbacks built, copied and run across threads release every state: the slabs of a
// thread that made a thousand tasks and ended all go back once the tasks have run elsewhere.
TEST(StateBlocksTest, TasksMadeOnOneThreadAndRunOnAnotherGiveTheirSlabsBack) {
  if (!BlocksInUse()) GTEST_SKIP() << "sanitizer builds give every state its own heap block";
  SlabReleaseWatch watch;
  std::vector<BoundCallback> tasks;
  int64_t ran = 0;
  std::thread maker([&tasks, &ran] {
    for (int i = 0; i < 1000; ++i) {
      tasks.push_back(BindOnce([](int64_t* count, int add) { *count += add; }, &ran, i));
    }
  });
  maker.join();
  std::set<const void*> slabs;
  for (const BoundCallback& task : tasks) slabs.insert(StateSlabOf(task.state()));
  ASSERT_GT(slabs.size(), 1u);
  std::thread runner([&tasks] {
    for (BoundCallback& task : tasks) task.RunOnce();
  });
  runner.join();
  EXPECT_EQ(ran, 999 * 1000 / 2);
  for (const void* slab : slabs) EXPECT_EQ(watch.TimesReleased(slab), 1);
}

// Takes `slabs` whole slabs of `size`-byte blocks on this thread, past whatever slab of that size
// is open now, and gives each slab's blocks (the open one's too).
std::vector<std::vector<void*>> TakeWholeSlabs(size_t size, size_t slabs) {
  std::vector<std::vector<void*>> taken(1);
  void* first = AllocateStateBlock(size);
  taken.back().push_back(first);
  while (taken.size() <= slabs) {
    void* block = AllocateStateBlock(size);
    if (StateSlabOf(block) != StateSlabOf(taken.back().back())) taken.emplace_back();
    taken.back().push_back(block);
  }
  // The last slab is the one now open: fill it too, so that every slab listed after the first
  // goes back with its blocks.
  const size_t per_slab = (kStateSlabBytes - kStateSlabHeaderBytes) / size;
  while (taken.back().size() < per_slab) taken.back().push_back(AllocateStateBlock(size));
  return taken;
}

void FreeAll(const std::vector<std::vector<void*>>& taken) {
  for (const std::vector<void*>& slab : taken) {
    for (void* block : slab) FreeStateBlock(block);
  }
}

// A slab given back on a thread is kept there and becomes that thread's next new slab; trimming
// keeps what the thread took since its last trim, then only the retained amount.
TEST(StateBlocksTest, SlabsGivenBackAreKeptForReuseAndTrimmedAfterAQuietRound) {
  constexpr size_t kSize = 112;
  TrimStateSlabCache();
  TrimStateSlabCache();  // nothing taken since the first: down to the retained amount
  ASSERT_LE(CachedStateSlabCount(), kRetainedStateSlabs);

  constexpr size_t kBurst = kRetainedStateSlabs + 40;
  std::vector<std::vector<void*>> taken = TakeWholeSlabs(kSize, kBurst);
  std::set<const void*> burst_slabs;
  for (size_t i = 1; i < taken.size(); ++i) burst_slabs.insert(StateSlabOf(taken[i].front()));
  ASSERT_EQ(burst_slabs.size(), kBurst);
  const size_t kept_before = CachedStateSlabCount();
  FreeAll(taken);
  // Every whole slab came back and is kept (the thread took more than that since its trim).
  EXPECT_GE(CachedStateSlabCount(), kept_before + kBurst - 1);

  // The next new slabs are the kept ones, not fresh memory.
  std::vector<std::vector<void*>> again = TakeWholeSlabs(kSize, 3);
  for (size_t i = 1; i < again.size(); ++i) {
    EXPECT_TRUE(burst_slabs.count(StateSlabOf(again[i].front())) == 1) << "slab " << i;
  }
  FreeAll(again);

  // The round that took the burst keeps it through its trim; a quiet round gives it back.
  TrimStateSlabCache();
  EXPECT_GE(CachedStateSlabCount(), kBurst);
  TrimStateSlabCache();
  EXPECT_LE(CachedStateSlabCount(), kRetainedStateSlabs);
}

// A thread that only gets slabs back (tasks made elsewhere) keeps no more than the retained
// amount, and gives what it kept back when it ends (a leak check sees the rest).
TEST(StateBlocksTest, AThreadThatOnlyFreesKeepsTheRetainedAmountAndGivesItBackAtItsEnd) {
  constexpr size_t kSize = 80;
  std::vector<std::vector<void*>> taken = TakeWholeSlabs(kSize, kRetainedStateSlabs + 30);
  size_t kept = 0;
  std::thread freer([&taken, &kept] {
    FreeAll(taken);
    kept = CachedStateSlabCount();
  });
  freer.join();
  EXPECT_GT(kept, 0u);
  EXPECT_LE(kept, kRetainedStateSlabs);
}

}  // namespace
}  // namespace base::internal
