// EventChunk: 64 trace-event slots filled by one holder at a time, with a sequence number that
// tells its reuses apart and a cached memory estimate.
//
//   std::unique_ptr<base::EventChunk> chunk = buffer->TakeChunk(&index);
//   base::TraceEvent* slot = chunk->NextSlot();      // null once full
//   ...
//   buffer->PutChunk(index, std::move(chunk));
//
// A chunk is owned by exactly one holder: a buffer slot, a thread's chunk holder or the
// recorder's shared chunk. Only its holder's thread writes it; it moves between holders under the
// recorder's main lock. Event slots are built once and reused in place.

#ifndef BASE_TRACE_EVENT_CHUNK_H_
#define BASE_TRACE_EVENT_CHUNK_H_

#include <stdint.h>

#include <memory>

#include "base/trace/overhead_tally.h"
#include "base/trace/trace_event.h"

namespace base {

class EventChunk {
 public:
  static constexpr uint64_t kEventCount = 64;

  explicit EventChunk(uint32_t sequence) : sequence_(sequence) {}
  EventChunk(const EventChunk&) = delete;
  EventChunk& operator=(const EventChunk&) = delete;

  // Empties the used slots (duration -1, copied texts and argument objects released), takes a
  // new sequence number and drops the cached estimate.
  void Reset(uint32_t new_sequence);

  bool IsFull() const { return used_ == kEventCount; }
  uint64_t used() const { return used_; }
  uint32_t sequence() const { return sequence_; }

  // The next free slot, counted as used; null when full.
  TraceEvent* NextSlot() { return IsFull() ? nullptr : &events_[used_++]; }
  TraceEvent* EventAt(uint64_t index) { return &events_[index]; }
  const TraceEvent* EventAt(uint64_t index) const { return &events_[index]; }

  // Adds the chunk's estimate. A full chunk's estimate is computed once and reused; a partly
  // filled one caches its events and adds its empty slots without caching them.
  void AddOverhead(OverheadTally* tally);

 private:
  uint64_t used_ = 0;
  std::unique_ptr<OverheadTally> overhead_cache_;
  TraceEvent events_[kEventCount];
  uint32_t sequence_;
};

}  // namespace base

#endif  // BASE_TRACE_EVENT_CHUNK_H_
