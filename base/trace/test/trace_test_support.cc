/*
 * Resets the process-wide recorder for tests and turns what it holds into events or JSON texts.
 * Both readers keep one order: switch recording off, then under the main lock return the shared
 * chunk and take the buffer, then drain it with the lock released. The free functions keep nothing
 * between calls, while the fixture holds the taken buffer in a member because it hands out
 * pointers into it.
 */
#include "base/trace/test/trace_test_support.h"

#include "base/sync/held_lock.h"

namespace base {

void ResetTraceRecorderForTesting() {
  TraceRecorder* recorder = GetTraceRecorder();
  recorder->DisableModes(kRecordingMode | kFilteringMode);
  HeldLock held(recorder->main_lock());
  // The taken buffer is not kept, so events left by an earlier test go with it.
  recorder->TakeBufferLocked();
}

void StartTraceRecordingForTesting(const char* categories) {
  ResetTraceRecorderForTesting();
  GetTraceRecorder()->EnableModes(TraceSettings(categories, FillUntilFull), kRecordingMode);
}

std::vector<std::string> StopTraceRecordingForTesting() {
  TraceRecorder* recorder = GetTraceRecorder();
  recorder->DisableModes(kRecordingMode);
  // Declared outside the locked block so that the buffer outlives it and is drained without the
  // main lock.
  std::unique_ptr<ChunkBuffer> taken;
  {
    HeldLock held(recorder->main_lock());
    // Has to come before the take, or events still in the shared chunk would be missing from the
    // result.
    recorder->ReturnSharedChunkLocked();
    taken = recorder->TakeBufferLocked();
  }
  std::vector<std::string> texts;
  while (const EventChunk* chunk = taken->NextChunkToDrain()) {
    for (uint64_t i = 0; i < chunk->used(); ++i) {
      if (chunk->EventAt(i)->phase() == 'M') continue;
      std::string json;
      chunk->EventAt(i)->AppendAsJson(&json, {});
      texts.push_back(std::move(json));
    }
  }
  return texts;
}

void TraceRecorderTest::SetUp() { ResetTraceRecorderForTesting(); }

void TraceRecorderTest::TearDown() { ResetTraceRecorderForTesting(); }

void TraceRecorderTest::EnableRecording(const char* categories, int32_t mode) {
  recorder()->EnableModes(TraceSettings(categories, mode), kRecordingMode);
}

std::vector<const TraceEvent*> TraceRecorderTest::TakeEvents() {
  recorder()->DisableModes(kRecordingMode);
  {
    HeldLock held(recorder()->main_lock());
    recorder()->ReturnSharedChunkLocked();
    // Replacing `taken_` destroys the buffer of the previous call, which ends the life of the
    // pointers that call returned.
    taken_ = recorder()->TakeBufferLocked();
  }
  std::vector<const TraceEvent*> events;
  while (const EventChunk* chunk = taken_->NextChunkToDrain()) {
    // The metadata events that the trace output writes when recording stops are left out.
    for (uint64_t i = 0; i < chunk->used(); ++i) {
      if (chunk->EventAt(i)->phase() != 'M') events.push_back(chunk->EventAt(i));
    }
  }
  return events;
}

std::vector<std::string> TraceRecorderTest::TakeEventsAsJson() {
  std::vector<std::string> texts;
  for (const TraceEvent* event : TakeEvents()) {
    std::string json;
    event->AppendAsJson(&json, {});
    texts.push_back(json);
  }
  return texts;
}

}  // namespace base
