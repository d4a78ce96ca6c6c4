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

}  // namespace
}  // namespace base::internal
