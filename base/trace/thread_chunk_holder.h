// ThreadChunkHolder: the chunk of trace events that a thread with a task loop fills without
// taking the recorder's main lock.
//
//   base::ThreadChunkHolder* holder = recorder->EnsureThreadChunkHolder();  // null without a loop
//   base::RecordedEventHandle handle;
//   if (base::TraceEvent* slot = holder->TakeSlot(&handle)) slot->Initialize(...);
//
// One per thread that has a TaskLoop and records while recording is on, reached through the
// recorder's chunk-holder slot. Its chunk is written only by its own thread and goes back to the
// buffer under the main lock once full, when the thread's loop is destroyed, or when the holder is
// replaced; a holder made for an earlier buffer (an older generation) drops its chunk instead.
// Created, used and destroyed on its own thread.

#ifndef BASE_TRACE_THREAD_CHUNK_HOLDER_H_
#define BASE_TRACE_THREAD_CHUNK_HOLDER_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "base/tasks/task_loop.h"
#include "base/trace/event_chunk.h"
#include "base/trace/recorded_event_handle.h"
#include "base/trace/trace_service_hooks.h"

namespace base {

class TraceRecorder;

class ThreadChunkHolder : public TaskLoop::TeardownObserver, public TraceMemorySource {
 public:
  // Registers with the thread's loop and the memory-dump registry, and adds the loop to the
  // recorder's set.
  explicit ThreadChunkHolder(TraceRecorder* recorder);
  ThreadChunkHolder(const ThreadChunkHolder&) = delete;
  ThreadChunkHolder& operator=(const ThreadChunkHolder&) = delete;
  // Leaves the loop and the registry, gives the chunk back when the generation matches, removes
  // the loop from the recorder's set and clears the thread's slot.
  ~ThreadChunkHolder() override;

  // The next event slot of the thread's chunk and its handle; exchanges a full chunk for a new one
  // under the main lock. Null when the buffer gives no chunk.
  TraceEvent* TakeSlot(RecordedEventHandle* handle);

  // Main lock held: gives the chunk back when the generation still matches; the buffer no longer
  // holds it in any case.
  void HandBackChunk();

  EventChunk* chunk() const { return chunk_.get(); }
  uint64_t chunk_index() const { return chunk_index_; }
  uint32_t generation() const { return generation_; }

  // TaskLoop::TeardownObserver: destroys the holder.
  void WillDestroyCurrentLoop() override;

  // TraceMemorySource: the held chunk's estimate.
  void AddOverhead(OverheadTally* tally) override;
  const char* dump_name() const override { return dump_name_.c_str(); }

 private:
  TraceRecorder* const recorder_;
  std::unique_ptr<EventChunk> chunk_;
  uint64_t chunk_index_ = 0;
  uint32_t generation_;
  TaskLoop* const loop_;
  std::string dump_name_;
};

}  // namespace base

#endif  // BASE_TRACE_THREAD_CHUNK_HOLDER_H_
