// PostedTaskChain: the chain of places through which threads hand one loop their tasks without a
// lock; PostedTaskReader: the loop's reading end of it.
//
//   base::PostedTaskChain chain;                       // owned by the loop's incoming queue
//   ...any thread:
//   base::PostedTaskChain::Claim claim = chain.ClaimBack(task.high_resolution);
//   if (claim.accepted) base::PostedTaskChain::Fill(claim.place, std::move(task));
//   ...the loop's thread:
//   base::PostedTaskReader reader;
//   chain.Reload(&reader);                             // everything claimed so far
//   while (!reader.empty()) { Run(reader.front()); reader.pop_front(); }
//
// One 16-byte control word, changed only by compare-and-swap, holds the back of the chain (the
// chunk being filled and its next free place) and the posting state: the next sequence number,
// the number of high-resolution tasks claimed since the last reload, and four flags (ready for
// scheduling, a wake-up outstanding, always schedule work, detached). A claim takes its number,
// its place and its wake-up decision in one swap of the word, so the three agree with each other
// in every interleaving; the task is then moved into the place, which is marked filled. The
// owner's own posts take their number from the same word (TakeNumber), so one counter numbers
// every post. The reader takes a snapshot of the back (Reload) and reads up to it, waiting at a
// place whose task is not stored yet (its poster is past its swap and about to store it).
//
// Wake-ups: a claim wakes the pump when the chain is ready for scheduling and either always
// schedule work is set or no wake-up is outstanding; it then counts one as outstanding. A reload
// that finds nothing claimed since the previous one clears it, in the same swap that sees the
// back unchanged. Since only such a reload clears it, once ready "no wake-up outstanding" means
// "nothing claimed past the last reload": the rule is that of a queue that wakes the pump when
// it goes from empty to non-empty and none is outstanding.
//
// Chunks: a claim that finds the back chunk full prepares a new one before its swap (from a
// one-chunk spare slot, or allocated) and, once its swap has made it the back, links it behind
// the full one. The reader waits at the end of a chunk until that link is there, and recycles a
// chunk once it has read past it. A poster dereferences only a chunk in which its swap gave it a
// place, and the reader gives up a chunk only after every place in it is filled and its successor
// is linked, so no poster ever touches a chunk that is gone.
//
// Detaching (Detach) sets the detached flag in the word: later claims are refused. The reader is
// brought up to the back as it was then and drained; since posters do everything that needs the
// loop before they fill their place, a drained chain has no poster left that could touch it.

#ifndef BASE_TASKS_POSTED_TASK_CHAIN_H_
#define BASE_TASKS_POSTED_TASK_CHAIN_H_

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <new>
#include <utility>

#include "base/check/check.h"
#include "base/tasks/queued_task.h"
#include "base/tasks/task_queue.h"

// Functions that swap the chain's word are compiled for the 16-byte compare-and-swap, so that the
// swap is inlined into them (and they into callers compiled the same way).
#define KILN_SWAPS_WORD __attribute__((target("cx16")))

namespace base {

class PostedTaskReader;

class PostedTaskChain {
 public:
  static constexpr size_t kChunkTasks = 128;

  // State flags.
  static constexpr uint64_t kReady = 1;
  static constexpr uint64_t kScheduled = 2;
  static constexpr uint64_t kAlwaysSchedule = 4;
  static constexpr uint64_t kDetached = 8;

  struct Place {
    void* chunk = nullptr;
    size_t index = 0;
  };
  struct Claim {
    bool accepted = false;
    bool schedule = false;  // The claimer wakes the pump.
    int32_t sequence_number = 0;
    Place place;
  };

  PostedTaskChain();
  PostedTaskChain(const PostedTaskChain&) = delete;
  PostedTaskChain& operator=(const PostedTaskChain&) = delete;
  // No poster may be using the chain any more; tasks still in it are released.
  ~PostedTaskChain();

  // Any thread: a number and a place at the back, and whether to wake the pump; refused once
  // detached.
  Claim ClaimBack(bool high_resolution);
  // Moves the task into the claimed place (once) and marks it filled.
  static void Fill(Place place, QueuedTask&& task);

  // The owner's thread: the next number without a place. Gives the state before it (the number
  // in its high half, the flags in its low bits).
  // Optimization: inline, for callers compiled with KILN_SWAPS_WORD (every post of the owner).
  KILN_SWAPS_WORD uint64_t TakeNumber();
  static int32_t NumberOf(uint64_t state) { return static_cast<int32_t>(state >> 32); }

  // The owner's thread: brings the reader up to the back (attaching it on first use), or, with
  // nothing claimed since the last reload, clears the outstanding wake-up. Gives the number of
  // high-resolution tasks claimed since the last reload.
  int32_t Reload(PostedTaskReader* reader);
  // Sets ready for scheduling; true when tasks were claimed past the last reload, which then
  // counts as a wake-up outstanding (the caller wakes the pump).
  bool StartScheduling();
  void SetAlwaysScheduleWork(bool always);
  // Any thread: the flag as SetAlwaysScheduleWork last left it.
  bool always_schedule_work() const {
    return (__atomic_load_n(&word_.state, __ATOMIC_RELAXED) & kAlwaysSchedule) != 0;
  }
  // Refuses later claims, then brings the reader up to the back and releases what it has not
  // taken yet (waiting for places still being filled). The reader is detached afterwards.
  void Detach(PostedTaskReader* reader);

 private:
  friend class PostedTaskReader;

  struct alignas(64) Slot {
    alignas(QueuedTask) unsigned char bytes[sizeof(QueuedTask)];
    // Set once the place's task is stored, cleared when it is taken out.
    std::atomic<bool> filled{false};
  };
  static_assert(sizeof(Slot) == 128);
  // Aligned so that a place's index fits in the low bits of its chunk's address.
  struct alignas(256) Chunk {
    QueuedTask& task(size_t index) {
      return *std::launder(reinterpret_cast<QueuedTask*>(slots[index].bytes));
    }
    std::atomic<Chunk*> next{nullptr};
    Slot slots[kChunkTasks];
  };
  static constexpr uintptr_t kIndexMask = 255;
  static_assert(kChunkTasks <= kIndexMask);

  // back: chunk address | index of the next free place (kChunkTasks when the chunk is full).
  // state: sequence number << 32 | high-resolution count << 4 | flags.
  struct alignas(16) Word {
    uintptr_t back;
    uint64_t state;
    bool operator==(const Word&) const = default;
  };
  static constexpr uint64_t kOneNumber = uint64_t{1} << 32;
  static constexpr uint64_t kOneHighResolution = uint64_t{1} << 4;
  static constexpr uint64_t kHighResolutionMask = 0xfffffff0u;

  static Chunk* ChunkOf(uintptr_t position) {
    return reinterpret_cast<Chunk*>(position & ~kIndexMask);
  }
  // The word as two relaxed halves, possibly torn: only a swap that expects it trusts it.
  Word LoadRelaxed() const;
  // On failure, *expected is the word as it is.
  static bool CompareExchange(Word* word, Word* expected, Word desired);
  Chunk* TakeSpare();
  void Recycle(Chunk* chunk);
  void Attach(PostedTaskReader* reader);
  // Sets the reader's end to `back` when tasks were claimed past the last reload.
  void Extend(PostedTaskReader* reader, uintptr_t back);

  Word word_;
  // A drained chunk kept for the next claim that needs one.
  alignas(64) std::atomic<Chunk*> spare_{nullptr};
  // The owner's thread only.
  alignas(64) uintptr_t reload_end_;  // The back at the last reload that found tasks.
  uintptr_t head_;                    // Where a reader attaches: the first place not taken.
};

// The loop's reading end of a PostedTaskChain: the claimed places up to its last reload, followed
// by tasks the owner appends itself (push_back, only while the loop is being destroyed). The
// loop's thread only.
class PostedTaskReader {
 public:
  PostedTaskReader() = default;
  PostedTaskReader(const PostedTaskReader&) = delete;
  PostedTaskReader& operator=(const PostedTaskReader&) = delete;
  // Releases what it has not taken; an attached reader's chain must still exist.
  ~PostedTaskReader();

  bool empty() const { return at_ == end_ && appended_.empty(); }

  QueuedTask& front() {
    KILN_DCHECK(!empty(), "front of an empty task reader");
    if (at_ == end_) return appended_.front();
    Slot& slot = CurrentSlot();
    if (!slot.filled.load(std::memory_order_acquire)) [[unlikely]] {
      WaitUntilFilled(&slot.filled);
    }
    return *std::launder(reinterpret_cast<QueuedTask*>(slot.bytes));
  }
  void pop_front() {
    front();
    pop_seen_front();
  }
  // Drops the front task, which the caller has read through front().
  void pop_seen_front() {
    KILN_DCHECK(!empty(), "pop_front of an empty task reader");
    if (at_ == end_) {
      appended_.pop_seen_front();
      return;
    }
    Slot& slot = CurrentSlot();
    std::launder(reinterpret_cast<QueuedTask*>(slot.bytes))->~QueuedTask();
    slot.filled.store(false, std::memory_order_relaxed);
    ++at_;
    if ((at_ & PostedTaskChain::kIndexMask) == PostedTaskChain::kChunkTasks && at_ != end_) {
      Advance();
    }
  }
  // Appended behind the places read from the chain.
  void push_back(QueuedTask&& task) { appended_.push_back(std::move(task)); }

  // A hint: starts loading the front task's callback state and the next place, so that they are
  // at hand when their turn comes. Changes nothing.
  void PrefetchAhead() const {
    if (at_ == end_) return;
    const Slot& slot = const_cast<PostedTaskReader*>(this)->CurrentSlot();
    if (slot.filled.load(std::memory_order_acquire)) {
      __builtin_prefetch(
          std::launder(reinterpret_cast<const QueuedTask*>(slot.bytes))->task.state(), 1);
    }
    if (at_ + 1 != end_ &&
        ((at_ + 1) & PostedTaskChain::kIndexMask) != PostedTaskChain::kChunkTasks) {
      const char* next = reinterpret_cast<const char*>(&slot + 1);
      __builtin_prefetch(next, 1);
      __builtin_prefetch(next + 64, 1);
    }
  }

 private:
  friend class PostedTaskChain;
  using Slot = PostedTaskChain::Slot;
  using Chunk = PostedTaskChain::Chunk;

  Slot& CurrentSlot() {
    return PostedTaskChain::ChunkOf(at_)->slots[at_ & PostedTaskChain::kIndexMask];
  }
  // At the end of a chunk with more claimed: moves to the next chunk once it is linked.
  void Advance();
  [[gnu::noinline, gnu::cold]] static void WaitUntilFilled(const std::atomic<bool>* filled);

  PostedTaskChain* chain_ = nullptr;
  uintptr_t at_ = 0;   // The front place.
  uintptr_t end_ = 0;  // The back at the last reload.
  TaskQueue appended_;
};

inline PostedTaskChain::Word PostedTaskChain::LoadRelaxed() const {
  return Word{__atomic_load_n(&word_.back, __ATOMIC_RELAXED),
              __atomic_load_n(&word_.state, __ATOMIC_RELAXED)};
}

// The 16-byte swap that every change of the word goes through (a full barrier).
KILN_SWAPS_WORD inline bool PostedTaskChain::CompareExchange(Word* word, Word* expected,
                                                             Word desired) {
  using Pair = unsigned __int128;
  const Pair expected_pair = static_cast<Pair>(expected->state) << 64 | expected->back;
  const Pair desired_pair = static_cast<Pair>(desired.state) << 64 | desired.back;
  const Pair seen =
      __sync_val_compare_and_swap(reinterpret_cast<Pair*>(word), expected_pair, desired_pair);
  if (seen == expected_pair) return true;
  expected->back = static_cast<uintptr_t>(seen);
  expected->state = static_cast<uint64_t>(seen >> 64);
  return false;
}

KILN_SWAPS_WORD inline uint64_t PostedTaskChain::TakeNumber() {
  Word seen = LoadRelaxed();
  while (!CompareExchange(&word_, &seen, Word{seen.back, seen.state + kOneNumber})) {
  }
  return seen.state;
}

}  // namespace base

#endif  // BASE_TASKS_POSTED_TASK_CHAIN_H_
