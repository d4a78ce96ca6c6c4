#include "base/tasks/posted_task_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/test/counted_task.h"

namespace base {
namespace {

constexpr uint64_t kReady = PostedTaskChain::kReady;
constexpr uint64_t kScheduled = PostedTaskChain::kScheduled;

QueuedTask Counted(std::atomic<int>* destroyed, bool high_resolution = false) {
  QueuedTask task(KILN_FROM_HERE, CountedTask([] {}, destroyed), MonotonicTime(), true);
  task.high_resolution = high_resolution;
  return task;
}

// Claims a place, numbers the task with the claim's number and fills it; the claim is returned.
PostedTaskChain::Claim Post(PostedTaskChain* chain, std::atomic<int>* destroyed,
                            bool high_resolution = false) {
  PostedTaskChain::Claim claim = chain->ClaimBack(high_resolution);
  if (claim.accepted) {
    QueuedTask task = Counted(destroyed, high_resolution);
    task.sequence_number = claim.sequence_number;
    PostedTaskChain::Fill(claim.place, std::move(task));
  }
  return claim;
}

// Reads everything the reader holds, giving the tasks' numbers.
std::vector<int32_t> Drain(PostedTaskReader* reader) {
  std::vector<int32_t> numbers;
  while (!reader->empty()) {
    reader->PrefetchAhead();
    numbers.push_back(reader->front().sequence_number);
    reader->pop_seen_front();
  }
  return numbers;
}

std::vector<int32_t> Range(int32_t first, int32_t end) {
  std::vector<int32_t> numbers;
  for (int32_t n = first; n < end; ++n) numbers.push_back(n);
  return numbers;
}

TEST(PostedTaskChainTest, ReadsInClaimOrderAcrossChunksAndReloads) {
  constexpr int32_t kChunk = static_cast<int32_t>(PostedTaskChain::kChunkTasks);
  std::atomic<int> destroyed{0};
  PostedTaskChain chain;
  PostedTaskReader reader;

  // Places filled out of claim order are read in claim order; the reader sees only what was
  // claimed up to its reload.
  std::vector<PostedTaskChain::Claim> claims;
  for (int i = 0; i < 3; ++i) claims.push_back(chain.ClaimBack(false));
  for (int i : {2, 0, 1}) {
    QueuedTask task = Counted(&destroyed);
    task.sequence_number = claims[i].sequence_number;
    PostedTaskChain::Fill(claims[i].place, std::move(task));
  }
  EXPECT_EQ(chain.Reload(&reader), 0);
  Post(&chain, &destroyed);  // After the reload: not in this batch.
  EXPECT_EQ(Drain(&reader), Range(0, 3));
  EXPECT_EQ(chain.Reload(&reader), 0);
  EXPECT_EQ(Drain(&reader), Range(3, 4));

  // A batch that ends exactly at a chunk's end, then batches spanning several chunks. The owner's
  // own numbers come from the same counter and leave no place.
  int32_t next = 4;
  while (next < kChunk) {
    Post(&chain, &destroyed);
    ++next;
  }
  chain.Reload(&reader);
  EXPECT_EQ(Drain(&reader), Range(4, kChunk));
  EXPECT_EQ(PostedTaskChain::NumberOf(chain.TakeNumber()), kChunk);
  for (int i = 0; i < 3 * kChunk + 5; ++i) Post(&chain, &destroyed);
  chain.Reload(&reader);
  EXPECT_EQ(Drain(&reader), Range(kChunk + 1, 4 * kChunk + 6));
  EXPECT_EQ(destroyed.load(), 4 * kChunk + 5);

  // What is left unread is released with the reader and the chain: read up to a reload, claimed
  // after it, and an owner's task appended behind the reload.
  for (int i = 0; i < kChunk; ++i) Post(&chain, &destroyed);
  chain.Reload(&reader);
  reader.pop_front();
  for (int i = 0; i < kChunk; ++i) Post(&chain, &destroyed);
  reader.push_back(Counted(&destroyed));
  EXPECT_EQ(destroyed.load(), 4 * kChunk + 5 + 1);
}

TEST(PostedTaskChainTest, LeftoversAreReleasedWithTheChain) {
  std::atomic<int> destroyed{0};
  {
    PostedTaskChain chain;
    for (size_t i = 0; i < 2 * PostedTaskChain::kChunkTasks + 3; ++i) Post(&chain, &destroyed);
    {
      PostedTaskReader reader;
      chain.Reload(&reader);
      reader.pop_front();
      for (int i = 0; i < 5; ++i) Post(&chain, &destroyed);
    }
    EXPECT_EQ(destroyed.load(), 2 * PostedTaskChain::kChunkTasks + 3);
  }
  EXPECT_EQ(destroyed.load(), 2 * PostedTaskChain::kChunkTasks + 3 + 5);
}

TEST(PostedTaskChainTest, WakesOnlyWhenReadyAndNoWakeUpIsOutstanding) {
  std::atomic<int> destroyed{0};
  PostedTaskChain chain;
  PostedTaskReader reader;

  // Not ready: nobody wakes, and nothing counts as outstanding.
  EXPECT_FALSE(Post(&chain, &destroyed).schedule);
  EXPECT_FALSE(Post(&chain, &destroyed).schedule);
  EXPECT_EQ(chain.TakeNumber() & (kReady | kScheduled), 0u);
  // Becoming ready with tasks claimed: one wake-up, counted as outstanding.
  EXPECT_TRUE(chain.StartScheduling());
  EXPECT_EQ(chain.TakeNumber() & (kReady | kScheduled), kReady | kScheduled);
  EXPECT_FALSE(Post(&chain, &destroyed).schedule);
  // A reload that finds tasks keeps it outstanding; one that finds none clears it.
  chain.Reload(&reader);
  Drain(&reader);
  EXPECT_FALSE(Post(&chain, &destroyed).schedule);
  chain.Reload(&reader);
  Drain(&reader);
  chain.Reload(&reader);
  EXPECT_EQ(chain.TakeNumber() & kScheduled, 0u);
  // The owner's numbers leave no place: the chain is still empty, and the next claim wakes.
  EXPECT_TRUE(Post(&chain, &destroyed).schedule);
  EXPECT_FALSE(Post(&chain, &destroyed).schedule);
  // Becoming ready again with tasks claimed wakes again; with none claimed it does not, and
  // leaves what is outstanding as it is.
  EXPECT_TRUE(chain.StartScheduling());
  chain.Reload(&reader);
  Drain(&reader);
  EXPECT_FALSE(chain.StartScheduling());
  EXPECT_EQ(chain.TakeNumber() & kScheduled, kScheduled);
  chain.Reload(&reader);
  EXPECT_FALSE(chain.StartScheduling());
  EXPECT_EQ(chain.TakeNumber() & kScheduled, 0u);

  // Always scheduling: every claim wakes, and counts as outstanding once it is unset.
  chain.SetAlwaysScheduleWork(true);
  EXPECT_TRUE(Post(&chain, &destroyed).schedule);
  EXPECT_TRUE(Post(&chain, &destroyed).schedule);
  chain.SetAlwaysScheduleWork(false);
  EXPECT_FALSE(Post(&chain, &destroyed).schedule);
  chain.Detach(&reader);
}

TEST(PostedTaskChainTest, CountsHighResolutionTasksPerReloadAndRefusesOnceDetached) {
  std::atomic<int> destroyed{0};
  PostedTaskChain chain;
  PostedTaskReader reader;
  for (bool high_resolution : {true, false, true, true}) Post(&chain, &destroyed, high_resolution);
  EXPECT_EQ(chain.Reload(&reader), 3);
  Post(&chain, &destroyed, true);
  EXPECT_EQ(chain.Reload(&reader), 1);
  EXPECT_EQ(chain.Reload(&reader), 0);
  Post(&chain, &destroyed, true);
  // Detaching releases what was not read, whether reloaded or not; later claims are refused
  // and the count restarts.
  chain.Detach(&reader);
  EXPECT_EQ(destroyed.load(), 6);
  EXPECT_TRUE(reader.empty());
  EXPECT_FALSE(chain.ClaimBack(true).accepted);
  // The reader may attach again, to find nothing.
  EXPECT_EQ(chain.Reload(&reader), 0);
  EXPECT_TRUE(reader.empty());
}

// The detaching thread waits for a place claimed before the detach until it is filled.
TEST(PostedTaskChainTest, DetachWaitsForPlacesClaimedBeforeIt) {
  std::atomic<int> destroyed{0};
  PostedTaskChain chain;
  PostedTaskReader reader;
  // The held place is the first of a new chunk.
  for (size_t i = 0; i < PostedTaskChain::kChunkTasks; ++i) Post(&chain, &destroyed);
  const PostedTaskChain::Claim held = chain.ClaimBack(false);
  ASSERT_TRUE(held.accepted);
  std::thread detacher([&] { chain.Detach(&reader); });
  // Claims go on until the detach refuses them; the held place is still unfilled then.
  int accepted_after = 0;
  while (Post(&chain, &destroyed).accepted) ++accepted_after;
  EXPECT_LE(destroyed.load(), static_cast<int>(PostedTaskChain::kChunkTasks));
  QueuedTask task = Counted(&destroyed);
  task.sequence_number = held.sequence_number;
  PostedTaskChain::Fill(held.place, std::move(task));
  detacher.join();
  EXPECT_EQ(destroyed.load(), static_cast<int>(PostedTaskChain::kChunkTasks) + 1 + accepted_after);
}

// Posters on real threads, the reader reloading while they post: every task arrives once, the
// numbers of claims and of the owner's TakeNumber interleave into one gapless sequence, and each
// poster's tasks come in its own posting order.
TEST(PostedTaskChainTest, ThreadsPostingWhileTheReaderReads) {
  constexpr int kPosters = 4;
  constexpr int kPerPoster = 3000;
  constexpr int kOwnNumbers = 500;
  std::atomic<int> destroyed{0};
  PostedTaskChain chain;
  PostedTaskReader reader;
  std::atomic<int> started{0};
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      started.fetch_add(1);
      while (started.load() != kPosters + 1) {
      }
      for (int i = 0; i < kPerPoster; ++i) {
        PostedTaskChain::Claim claim = chain.ClaimBack(false);
        ASSERT_TRUE(claim.accepted);
        QueuedTask task = Counted(&destroyed);
        task.sequence_number = claim.sequence_number;
        // The poster and its index ride in the task's program counters.
        task.backtrace[0] = reinterpret_cast<const void*>(static_cast<uintptr_t>(p + 1));
        task.backtrace[1] = reinterpret_cast<const void*>(static_cast<uintptr_t>(i + 1));
        PostedTaskChain::Fill(claim.place, std::move(task));
      }
    });
  }
  while (started.load() != kPosters) {
  }
  started.store(kPosters + 1);

  std::vector<int32_t> numbers;
  std::vector<int> next_of(kPosters, 1);
  int32_t last_claimed = -1;
  int own = 0;
  while (numbers.size() < static_cast<size_t>(kPosters * kPerPoster + kOwnNumbers)) {
    if (own < kOwnNumbers) {
      numbers.push_back(PostedTaskChain::NumberOf(chain.TakeNumber()));
      ++own;
    }
    chain.Reload(&reader);
    while (!reader.empty()) {
      const QueuedTask& task = reader.front();
      numbers.push_back(task.sequence_number);
      EXPECT_GT(task.sequence_number, last_claimed);
      last_claimed = task.sequence_number;
      const int poster = static_cast<int>(reinterpret_cast<uintptr_t>(task.backtrace[0])) - 1;
      const int index = static_cast<int>(reinterpret_cast<uintptr_t>(task.backtrace[1]));
      ASSERT_GE(poster, 0);
      ASSERT_LT(poster, kPosters);
      EXPECT_EQ(index, next_of[poster]++);
      reader.pop_seen_front();
    }
  }
  for (std::thread& poster : posters) poster.join();
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, Range(0, kPosters * kPerPoster + kOwnNumbers));
  EXPECT_EQ(destroyed.load(), kPosters * kPerPoster);
  chain.Detach(&reader);
}

}  // namespace
}  // namespace base
