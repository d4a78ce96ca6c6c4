#include "engine/html/fileapi/reader_throttling.h"

#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/fileapi/file_reader.h"

namespace engine {
namespace {

const int kReaderThrottlingKey = 0;

}  // namespace

ReaderThrottling* ReaderThrottling::From(ExecutionContext* context) {
  if (context == nullptr) return nullptr;
  if (auto* existing = static_cast<ReaderThrottling*>(context->Supplement(&kReaderThrottlingKey))) {
    return existing;
  }
  auto* throttling = MakeGarbageCollected<ReaderThrottling>();
  context->ProvideSupplement(&kReaderThrottlingKey, throttling);
  return throttling;
}

void ReaderThrottling::PushReader(FileReader* reader) {
  if (pending_.empty() && running_count() < maximum_running_) {
    StartReader(reader);
    return;
  }
  pending_.PushBack(reader);
  HeapWriteBarrier(this, reader);
  ExecuteReaders();
}

void ReaderThrottling::ExecuteReaders() {
  // A start that fails at once finishes its reader, which asks for the next ones from inside
  // this loop; the loop below takes them, so a run of such failures does not nest.
  if (executing_) return;
  executing_ = true;
  while (running_count() < maximum_running_ && !pending_.empty()) {
    StartReader(static_cast<FileReader*>(pending_.PopFront()));
  }
  executing_ = false;
}

bool ReaderThrottling::RemoveReader(FileReader* reader) {
  if (PointerHashSetRemove(running_, reader)) return true;
  uint32_t index = 0;
  if (pending_.Find(reader, &index)) pending_.EraseAt(index);
  return false;
}

void ReaderThrottling::StartReader(FileReader* reader) {
  // Counted first: the start may fail at once and remove the reader again.
  PointerHashSetInsert(running_, reader);
  HeapWriteBarrier(this, reader);
  reader->ExecutePendingRead();
}

void ReaderThrottling::Trace(GcTracer* tracer) const {
  for (uint32_t i = 0; i < pending_.size(); ++i) {
    tracer->TraceMember(static_cast<FileReader*>(pending_.at(i)));
  }
  for (uint32_t i = 0; i < running_.table_size(); ++i) {
    const auto& bucket = running_.buckets()[i];
    if (PointerSet<FileReader>::IsLive(bucket)) tracer->TraceMember(bucket.key);
  }
}

}  // namespace engine
