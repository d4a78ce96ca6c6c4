// ChunkBuffer: where recorded trace chunks live between their holders, in two kinds.
//
//   std::unique_ptr<base::ChunkBuffer> buffer = std::make_unique<base::GrowingChunkBuffer>(4000);
//   uint64_t index;
//   std::unique_ptr<base::EventChunk> chunk = buffer->TakeChunk(&index);
//   ... fill it on one thread ...
//   buffer->PutChunk(index, std::move(chunk));
//   while (const base::EventChunk* c = buffer->NextChunkToDrain()) { ... }
//
// GrowingChunkBuffer only grows: it never refuses a chunk and reports itself exhausted once it
// has handed out its maximum, so that the recorder stops recording. CyclicChunkBuffer has a fixed
// number of slots and reuses the oldest returned chunk (losing its events), so the newest events
// survive; it is never exhausted. Both find an event again by its handle and give their chunks
// for draining in order. Buffers take no lock of their own: the recorder calls them under its
// main lock.

#ifndef BASE_TRACE_CHUNK_BUFFER_H_
#define BASE_TRACE_CHUNK_BUFFER_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "base/trace/event_chunk.h"
#include "base/trace/recorded_event_handle.h"

namespace base {

class ChunkBuffer {
 public:
  virtual ~ChunkBuffer();

  // Hands out a chunk with a fresh sequence number and its slot index.
  virtual std::unique_ptr<EventChunk> TakeChunk(uint64_t* index) = 0;
  // Puts a chunk back into its slot (a chunk already there is destroyed).
  virtual void PutChunk(uint64_t index, std::unique_ptr<EventChunk> chunk) = 0;
  virtual bool IsExhausted() const = 0;
  // Slot count x 64.
  virtual uint64_t EventCount() const = 0;
  // Maximum chunks x 64.
  virtual uint64_t EventCapacity() const = 0;
  // The event of the handle, or null when its chunk is not in the buffer (handed out, reused or
  // never there).
  virtual TraceEvent* FindEvent(RecordedEventHandle handle) = 0;
  // The next chunk to drain; null at the end.
  virtual const EventChunk* NextChunkToDrain() = 0;
  virtual void AddOverhead(OverheadTally* tally) = 0;

 protected:
  TraceEvent* FindEventInSlots(RecordedEventHandle handle);
  // Makes a chunk with tracing's own allocations kept out of the thread's context.
  static std::unique_ptr<EventChunk> NewChunk(uint32_t sequence);

  std::vector<std::unique_ptr<EventChunk>> slots_;
};

class GrowingChunkBuffer : public ChunkBuffer {
 public:
  explicit GrowingChunkBuffer(uint64_t chunk_limit);

  std::unique_ptr<EventChunk> TakeChunk(uint64_t* index) override;
  void PutChunk(uint64_t index, std::unique_ptr<EventChunk> chunk) override;
  bool IsExhausted() const override { return slots_.size() >= chunk_limit_; }
  uint64_t EventCount() const override { return slots_.size() * EventChunk::kEventCount; }
  uint64_t EventCapacity() const override { return chunk_limit_ * EventChunk::kEventCount; }
  TraceEvent* FindEvent(RecordedEventHandle handle) override { return FindEventInSlots(handle); }
  const EventChunk* NextChunkToDrain() override;
  void AddOverhead(OverheadTally* tally) override;

  uint64_t in_flight() const { return in_flight_; }

 private:
  uint64_t in_flight_ = 0;
  uint64_t drain_position_ = 0;
  uint64_t chunk_limit_;
};

class CyclicChunkBuffer : public ChunkBuffer {
 public:
  explicit CyclicChunkBuffer(uint64_t chunk_limit);

  std::unique_ptr<EventChunk> TakeChunk(uint64_t* index) override;
  void PutChunk(uint64_t index, std::unique_ptr<EventChunk> chunk) override;
  bool IsExhausted() const override { return false; }
  uint64_t EventCount() const override { return slots_.size() * EventChunk::kEventCount; }
  uint64_t EventCapacity() const override { return chunk_limit_ * EventChunk::kEventCount; }
  TraceEvent* FindEvent(RecordedEventHandle handle) override { return FindEventInSlots(handle); }
  const EventChunk* NextChunkToDrain() override;
  void AddOverhead(OverheadTally* tally) override;

 private:
  uint64_t Next(uint64_t position) const {
    return position + 1 == free_queue_.size() ? 0 : position + 1;
  }

  uint64_t chunk_limit_;
  // A circular queue of N + 1 positions holding the free slot indexes.
  std::vector<uint64_t> free_queue_;
  uint64_t free_head_ = 0;
  uint64_t free_tail_;
  uint64_t drain_position_ = 0;
  uint32_t next_sequence_ = 1;
};

}  // namespace base

#endif  // BASE_TRACE_CHUNK_BUFFER_H_
