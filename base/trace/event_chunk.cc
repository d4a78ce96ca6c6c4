/*
 * Empties a chunk for reuse and estimates its memory, keeping a running tally so that each call
 * counts just the events added since the last.
 */
#include "base/trace/event_chunk.h"

namespace base {

void EventChunk::Reset(uint32_t new_sequence) {
  for (uint64_t i = 0; i < used_; ++i) events_[i].Destroy();
  used_ = 0;
  sequence_ = new_sequence;
  // The tally describes the destroyed events.
  overhead_cache_.reset();
}

void EventChunk::AddOverhead(OverheadTally* tally) {
  if (overhead_cache_ == nullptr) {
    overhead_cache_ = std::make_unique<OverheadTally>();
    const uint64_t own_size = sizeof(EventChunk) - sizeof(events_);
    overhead_cache_->Add(kOverheadKindChunk, 1, own_size, own_size);
  }
  const uint64_t counted = overhead_cache_->EventCount();
  // Once all 64 events are counted the tally is final and is only merged.
  if (!(IsFull() && counted == kEventCount)) {
    for (uint64_t i = counted; i < used_; ++i)
      events_[i].EstimateMemoryOverhead(overhead_cache_.get());
    if (IsFull()) {
      uint64_t cache_size = sizeof(OverheadTally);
      if (overhead_cache_->in_map_mode()) {
        cache_size += OverheadTally::kMapElementSize * overhead_cache_->KindCount();
      }
      overhead_cache_->Add(kOverheadKindTally, 1, cache_size, cache_size);
    } else {
      const uint64_t empty = (kEventCount - used_) * sizeof(TraceEvent);
      // Goes to the caller, not the stored tally, because the number shrinks as the chunk fills.
      tally->Add(kOverheadKindEmptySlots, 1, empty, empty);
    }
  }
  tally->AddAll(*overhead_cache_);
}

}  // namespace base
