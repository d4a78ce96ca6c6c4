// ReaderThrottling: at most 100 FileReaders of one execution context load at once; the others
// wait in arrival order and start as running ones finish. One controller per context, made on
// first use and kept as the context's supplement.
//
//   ReaderThrottling* throttling = ReaderThrottling::From(context);
//   throttling->PushReader(reader);                       // starts it, or queues it
//   if (throttling->RemoveReader(reader)) throttling->ExecuteReaders();
//
// A reader enters the running set before it starts, since a start can fail at once and remove
// it again from inside the start. Collected; the thread of the context.

#ifndef ENGINE_HTML_FILEAPI_READER_THROTTLING_H_
#define ENGINE_HTML_FILEAPI_READER_THROTTLING_H_

#include <stdint.h>

#include "engine/dom/nodes/execution_context.h"
#include "engine/heap/pointer_hash_set.h"
#include "engine/heap/pointer_ring.h"

namespace engine {

class FileReader;

class ReaderThrottling final : public ContextAttachment {
  KILN_GC_MIXIN(ReaderThrottling)

 public:
  static constexpr int32_t kMaximumRunningReaders = 100;

  // The context's controller, made on first use; null only for a null context.
  static ReaderThrottling* From(ExecutionContext* context);

  void PushReader(FileReader* reader);
  // Starts waiting readers while fewer than the maximum run.
  void ExecuteReaders();
  // True when the reader was running; a waiting reader leaves the queue (false), and one that is
  // neither changes nothing (false).
  [[nodiscard]] bool RemoveReader(FileReader* reader);

  int32_t running_count() const { return static_cast<int32_t>(running_.size()); }
  uint32_t pending_count() const { return pending_.size(); }

  void Trace(GcTracer* tracer) const;

 private:
  // Adds to the running set, then starts.
  void StartReader(FileReader* reader);

  int32_t maximum_running_ = kMaximumRunningReaders;
  bool executing_ = false;
  PointerRing pending_;
  PointerSet<FileReader> running_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FILEAPI_READER_THROTTLING_H_
