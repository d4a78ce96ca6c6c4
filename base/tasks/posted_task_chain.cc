/*
 * Queues tasks from many posting threads for one reader without a lock. ClaimBack reserves a slot
 * and a number by swapping the back position and state together; Fill then builds the task there
 * and marks the slot filled. Reload hands the reader the positions claimed so far, and the reader
 * waits for slots whose poster is still between the two steps. `head_` and `reload_end_` are plain
 * fields of the reading side, so reading calls must not overlap.
 */
#include "base/tasks/posted_task_chain.h"

#include "base/threads/os_thread.h"

namespace base {

namespace {

template <typename Flag>
void SpinUntilSet(const Flag& ready) {
  // Waits without limit, so every accepted claim must be followed by Fill. It pauses for 64
  // rounds, then yields so that a preempted poster can finish.
  for (int spin = 0; !ready(); ++spin) {
    if (spin < 64) {
      __builtin_ia32_pause();
    } else {
      OsThread::Yield();
    }
  }
}

}  // namespace

PostedTaskChain::PostedTaskChain() {
  Chunk* first = new Chunk;
  // A position is a chunk's address with the slot index in its low bits. Three equal positions
  // mean an empty chain.
  word_.back = reinterpret_cast<uintptr_t>(first);
  word_.state = 0;
  reload_end_ = word_.back;
  head_ = word_.back;
}

PostedTaskChain::~PostedTaskChain() {
  const uintptr_t back = word_.back;
  uintptr_t at = head_;
  // A back at the end of a full chunk stops the loop before that chunk's link, still null, is
  // followed.
  while (at != back) {
    Chunk* chunk = ChunkOf(at);
    const size_t index = at & kIndexMask;
    if (index == kChunkTasks) {
      at = reinterpret_cast<uintptr_t>(chunk->next.load(std::memory_order_acquire));
      delete chunk;
      continue;
    }
    SpinUntilSet([&] { return chunk->slots[index].filled.load(std::memory_order_acquire); });
    chunk->task(index).~QueuedTask();
    ++at;
  }
  delete ChunkOf(back);
  delete spare_.load(std::memory_order_relaxed);
}

PostedTaskChain::Chunk* PostedTaskChain::TakeSpare() {
  Chunk* chunk = spare_.exchange(nullptr, std::memory_order_acquire);
  return chunk != nullptr ? chunk : new Chunk;
}

void PostedTaskChain::Recycle(Chunk* chunk) {
  // Cleared before the chunk can be reused, because Advance takes a non-null link as the next
  // chunk.
  chunk->next.store(nullptr, std::memory_order_relaxed);
  delete spare_.exchange(chunk, std::memory_order_acq_rel);
}

KILN_SWAPS_WORD PostedTaskChain::Claim PostedTaskChain::ClaimBack(bool high_resolution) {
  Word seen = LoadRelaxed();
  // A chunk prepared for a full back chunk; kept across failed swaps.
  Chunk* fresh = nullptr;
  for (;;) {
    if (seen.state & kDetached) {
      if (fresh != nullptr) Recycle(fresh);
      return Claim();
    }
    Place place;
    Word desired;
    const size_t index = seen.back & kIndexMask;
    if (index == kChunkTasks) {
      if (fresh == nullptr) fresh = TakeSpare();
      place = Place{fresh, 0};
      // The new back is index 1, since slot 0 is claimed by this same swap. In a chunk with room,
      // a back at index 3 claims slot 3 and becomes 4.
      desired.back = reinterpret_cast<uintptr_t>(fresh) | 1;
    } else {
      place = Place{ChunkOf(seen.back), index};
      desired.back = seen.back + 1;
    }
    // Ready, and always scheduling or no wake-up outstanding.
    const bool schedule =
        (seen.state & kReady) && (seen.state & (kAlwaysSchedule | kScheduled)) != kScheduled;
    desired.state = seen.state + kOneNumber;
    if (high_resolution) {
      // One more would carry out of the counter into other bits of the state.
      KILN_CHECK((seen.state & kHighResolutionMask) != kHighResolutionMask,
                 "too many high-resolution tasks between two reloads");
      desired.state += kOneHighResolution;
    }
    // With only kReady set, the first claim schedules and sets this flag, and the next does not.
    // With kAlwaysSchedule also set, both do.
    if (schedule) desired.state |= kScheduled;
    if (CompareExchange(&word_, &seen, desired)) {
      if (place.chunk == fresh && fresh != nullptr) {
        // The full chunk stays until the reader has passed its end, which needs this link.
        ChunkOf(seen.back)->next.store(fresh, std::memory_order_release);
      } else if (fresh != nullptr) {
        // Another poster added a chunk first and our retry got a slot in it, so the prepared one
        // is not needed.
        Recycle(fresh);
      }
      return Claim{true, schedule, NumberOf(seen.state), place};
    }
  }
}

void PostedTaskChain::Fill(Place place, QueuedTask&& task) {
  Chunk* chunk = static_cast<Chunk*>(place.chunk);
  new (chunk->slots[place.index].bytes) QueuedTask(std::move(task));
  // Release order makes the finished task visible to the reader that sees the flag.
  chunk->slots[place.index].filled.store(true, std::memory_order_release);
}

void PostedTaskChain::Attach(PostedTaskReader* reader) {
  if (reader->chain_ == this) return;
  KILN_CHECK(reader->chain_ == nullptr, "a task reader attached to another chain");
  reader->chain_ = this;
  reader->at_ = head_;
  reader->end_ = head_;
}

void PostedTaskChain::Extend(PostedTaskReader* reader, uintptr_t back) {
  if (back == reload_end_) return;
  reload_end_ = back;
  reader->end_ = back;
  // A reader that emptied a full chunk stays at its end until more is claimed; going on sooner
  // would spin on a link nobody is about to set.
  if ((reader->at_ & kIndexMask) == kChunkTasks && reader->at_ != back) reader->Advance();
}

KILN_SWAPS_WORD int32_t PostedTaskChain::Reload(PostedTaskReader* reader) {
  Attach(reader);
  Word seen = LoadRelaxed();
  for (;;) {
    Word desired{seen.back, seen.state & ~kHighResolutionMask};
    // Cleared only when nothing was claimed since the last reload. While reloads bring tasks,
    // posters ask for no wake-up; after an empty one the next claim does. A claim racing with this
    // makes the swap fail, and the test is repeated.
    if (seen.back == reload_end_) desired.state &= ~kScheduled;
    if (CompareExchange(&word_, &seen, desired)) break;
  }
  Extend(reader, seen.back);
  return static_cast<int32_t>((seen.state & kHighResolutionMask) / kOneHighResolution);
}

KILN_SWAPS_WORD bool PostedTaskChain::StartScheduling() {
  Word seen = LoadRelaxed();
  for (;;) {
    // Tasks claimed before kReady asked for no wake-up, so the caller is told to schedule for
    // them.
    const bool schedule = seen.back != reload_end_;
    Word desired{seen.back, seen.state | kReady | (schedule ? kScheduled : 0)};
    if (CompareExchange(&word_, &seen, desired)) return schedule;
  }
}

KILN_SWAPS_WORD void PostedTaskChain::SetAlwaysScheduleWork(bool always) {
  Word seen = LoadRelaxed();
  for (;;) {
    Word desired{seen.back, always ? seen.state | kAlwaysSchedule : seen.state & ~kAlwaysSchedule};
    if (CompareExchange(&word_, &seen, desired)) return;
  }
}

KILN_SWAPS_WORD void PostedTaskChain::Detach(PostedTaskReader* reader) {
  Attach(reader);
  Word seen = LoadRelaxed();
  for (;;) {
    // One swap both refuses later claims and fixes the end, so a racing claim is either released
    // below or refused.
    Word desired{seen.back, (seen.state | kDetached) & ~kHighResolutionMask};
    if (CompareExchange(&word_, &seen, desired)) break;
  }
  Extend(reader, seen.back);
  // Released one at a time outside any swap: a destruction that posts here is refused.
  while (reader->at_ != reader->end_) {
    QueuedTask task = std::move(reader->front());
    reader->pop_seen_front();
  }
  head_ = reader->at_;
  reader->chain_ = nullptr;
  reader->at_ = 0;
  reader->end_ = 0;
}

PostedTaskReader::~PostedTaskReader() {
  if (chain_ == nullptr) return;
  while (at_ != end_) pop_front();
  // The tasks left were dropped without running; the next reader starts here.
  chain_->head_ = at_;
}

void PostedTaskReader::Advance() {
  Chunk* chunk = PostedTaskChain::ChunkOf(at_);
  // The poster links the new chunk only after its swap, so the link can lag behind the back. It is
  // read before Recycle, which clears it.
  SpinUntilSet([chunk] { return chunk->next.load(std::memory_order_acquire) != nullptr; });
  at_ = reinterpret_cast<uintptr_t>(chunk->next.load(std::memory_order_acquire));
  chain_->Recycle(chunk);
}

void PostedTaskReader::WaitUntilFilled(const std::atomic<bool>* filled) {
  SpinUntilSet([filled] { return filled->load(std::memory_order_acquire); });
}

#undef KILN_SWAPS_WORD

}  // namespace base
