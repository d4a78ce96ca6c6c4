/*
 * Hands chunks out of numbered slots and takes them back, appending a slot each time in the
 * growing buffer and rotating through a queue of free indexes in the cyclic one. A chunk's
 * sequence number ties it to the handles made for it, so lookup can refuse a slot whose content
 * has changed. Each buffer keeps a drain position that moves forward over returned chunks; a
 * cyclic take resets it to the oldest one left.
 */
#include "base/trace/chunk_buffer.h"

#include "base/threads/thread_context_tracker.h"

namespace base {

ChunkBuffer::~ChunkBuffer() = default;

std::unique_ptr<EventChunk> ChunkBuffer::NewChunk(uint32_t sequence) {
  // Read once, so that the begin and end calls go to the same tracker or are both skipped.
  ThreadContextTracker* tracker =
      GetContextTrackingMode() != ContextTrackingMode::kOff ? GetThreadContextTracker() : nullptr;
  if (tracker != nullptr) tracker->BeginIgnoredWork();
  auto chunk = std::make_unique<EventChunk>(sequence);
  if (tracker != nullptr) tracker->EndIgnoredWork();
  return chunk;
}

TraceEvent* ChunkBuffer::FindEventInSlots(RecordedEventHandle handle) {
  const uint64_t index = handle.chunk_index();
  if (index >= slots_.size()) return nullptr;
  EventChunk* chunk = slots_[index].get();
  if (chunk == nullptr || chunk->sequence() != handle.sequence()) return nullptr;
  return chunk->EventAt(handle.event_index());
}

GrowingChunkBuffer::GrowingChunkBuffer(uint64_t chunk_limit) : chunk_limit_(chunk_limit) {
  slots_.reserve(chunk_limit);
}

std::unique_ptr<EventChunk> GrowingChunkBuffer::TakeChunk(uint64_t* index) {
  *index = slots_.size();
  // The empty slot holds the index until PutChunk, and lookups in between find null.
  slots_.emplace_back();
  ++in_flight_;
  return NewChunk(static_cast<uint32_t>(*index + 1));
}

void GrowingChunkBuffer::PutChunk(uint64_t index, std::unique_ptr<EventChunk> chunk) {
  --in_flight_;
  slots_[index] = std::move(chunk);
}

const EventChunk* GrowingChunkBuffer::NextChunkToDrain() {
  while (drain_position_ < slots_.size()) {
    const EventChunk* chunk = slots_[drain_position_++].get();
    if (chunk != nullptr) return chunk;
  }
  return nullptr;
}

void GrowingChunkBuffer::AddOverhead(OverheadTally* tally) {
  const uint64_t slot_size = sizeof(std::unique_ptr<EventChunk>);
  tally->Add(kOverheadKindVectorBuffer, 1, sizeof(*this) + chunk_limit_ * slot_size,
             sizeof(*this) + slots_.size() * slot_size);
  for (const auto& chunk : slots_) {
    if (chunk != nullptr) chunk->AddOverhead(tally);
  }
}

CyclicChunkBuffer::CyclicChunkBuffer(uint64_t chunk_limit)
    : chunk_limit_(chunk_limit), free_queue_(chunk_limit + 1), free_tail_(chunk_limit) {
  slots_.reserve(chunk_limit);
  // With a limit of 3 the queue has 4 positions: 0, 1, 2 are filled and the tail is 3. The spare
  // position keeps a full queue from looking empty, which is head equal to tail.
  for (uint64_t i = 0; i < chunk_limit; ++i) free_queue_[i] = i;
}

std::unique_ptr<EventChunk> CyclicChunkBuffer::TakeChunk(uint64_t* index) {
  // Note: with every slot handed out at once (more holders than slots) the queue is empty; giving
  // out the index at the head again would let two holders share one slot, so there is no chunk.
  if (free_head_ == free_tail_) return nullptr;
  *index = free_queue_[free_head_];
  free_head_ = Next(free_head_);
  // The entry just taken is no longer free, so draining has to begin at the new head.
  drain_position_ = free_head_;
  if (slots_.size() < *index + 1) slots_.resize(*index + 1);
  std::unique_ptr<EventChunk> chunk = std::move(slots_[*index]);
  if (chunk != nullptr) {
    // The old events go and the new number makes their handles miss.
    chunk->Reset(next_sequence_);
  } else {
    chunk = NewChunk(next_sequence_);
  }
  ++next_sequence_;
  return chunk;
}

void CyclicChunkBuffer::PutChunk(uint64_t index, std::unique_ptr<EventChunk> chunk) {
  slots_[index] = std::move(chunk);
  // Joining at the tail makes this chunk the last to be reused.
  free_queue_[free_tail_] = index;
  free_tail_ = Next(free_tail_);
}

const EventChunk* CyclicChunkBuffer::NextChunkToDrain() {
  if (slots_.empty()) return nullptr;
  while (drain_position_ != free_tail_) {
    const uint64_t index = free_queue_[drain_position_];
    drain_position_ = Next(drain_position_);
    if (index < slots_.size() && slots_[index] != nullptr) return slots_[index].get();
  }
  return nullptr;
}

void CyclicChunkBuffer::AddOverhead(OverheadTally* tally) {
  tally->Add(kOverheadKindRingBuffer, 1, sizeof(*this), sizeof(*this));
  for (uint64_t position = free_head_; position != free_tail_; position = Next(position)) {
    const uint64_t index = free_queue_[position];
    if (index < slots_.size() && slots_[index] != nullptr) slots_[index]->AddOverhead(tally);
  }
}

}  // namespace base
