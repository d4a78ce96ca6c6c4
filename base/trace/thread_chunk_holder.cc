/*
 * Lets a thread write events into a chunk it owns, taking the main lock just to swap chunks and to
 * register or leave. The generation copied at construction ties the holder to one buffer: once the
 * recorder's differs, no chunk is taken or put back, and the held one is freed instead. The loop's
 * teardown notice ends the holder's life.
 */
#include "base/trace/thread_chunk_holder.h"

#include "base/sync/held_lock.h"
#include "base/trace/trace_recorder.h"

namespace base {

ThreadChunkHolder::ThreadChunkHolder(TraceRecorder* recorder)
    : recorder_(recorder),
      generation_(static_cast<uint32_t>(recorder->generation())),
      loop_(GetCurrentTaskLoop()),
      dump_name_("tracing/thread_" + std::to_string(CurrentTraceThreadId())) {
  loop_->AddTeardownObserver(this);
  if (const TraceMemoryHooks* hooks = GetTraceMemoryHooks()) {
    hooks->add_reporter(this, kTraceRecorderProviderName, true);
  }
  HeldLock held(&recorder_->main_lock_);
  recorder_->loops_with_holders_.insert(loop_);
}

ThreadChunkHolder::~ThreadChunkHolder() {
  loop_->RemoveTeardownObserver(this);
  if (const TraceMemoryHooks* hooks = GetTraceMemoryHooks()) hooks->remove_reporter(this);
  {
    HeldLock held(&recorder_->main_lock_);
    HandBackChunk();
    recorder_->loops_with_holders_.erase(loop_);
    recorder_->chunk_holder_slot_.Set(nullptr);
  }
  // Frees a chunk that HandBackChunk left in place because its generation had passed.
  chunk_.reset();
}

void ThreadChunkHolder::HandBackChunk() {
  // Both sides are cut to 32 bits, since that is all `generation_` keeps.
  if (chunk_ != nullptr && generation_ == static_cast<uint32_t>(recorder_->generation_.load(
                                              std::memory_order_relaxed))) {
    recorder_->buffer_->PutChunk(chunk_index_, std::move(chunk_));
  }
}

TraceEvent* ThreadChunkHolder::TakeSlot(RecordedEventHandle* handle) {
  if (chunk_ != nullptr && chunk_->IsFull()) {
    HeldLock held(&recorder_->main_lock_);
    HandBackChunk();
    chunk_.reset();
  }
  if (chunk_ == nullptr) {
    HeldLock held(&recorder_->main_lock_);
    // A holder of an older buffer must not take chunks from the new one: its index would be
    // given back to a buffer that never handed it out.
    if (generation_ ==
        static_cast<uint32_t>(recorder_->generation_.load(std::memory_order_relaxed))) {
      chunk_ = recorder_->buffer_->TakeChunk(&chunk_index_);
      recorder_->StopIfBufferExhausted();
    }
  }
  // Null here means either that the buffer gave no chunk or that this holder belongs to an older
  // buffer.
  if (chunk_ == nullptr) return nullptr;
  // Read before NextSlot so that it names the slot about to be taken: with 5 used, the index is 5.
  const uint32_t event_index = static_cast<uint32_t>(chunk_->used());
  TraceEvent* slot = chunk_->NextSlot();
  *handle = RecordedEventHandle::Make(chunk_->sequence(), chunk_index_, event_index);
  return slot;
}

// Needs a holder made with new, and nothing may touch the holder after this call.
void ThreadChunkHolder::WillDestroyCurrentLoop() { delete this; }

void ThreadChunkHolder::AddOverhead(OverheadTally* tally) {
  if (chunk_ != nullptr) chunk_->AddOverhead(tally);
}

}  // namespace base
