// TraceReader: records the trace events of some categories between Start and Finish, for engine
// tests that check what a piece of work traced.
//
//   engine::TraceReader trace;
//   trace.Start("kiln.engine");
//   ...;
//   std::string events = trace.Finish();   // one JSON text per line
//
// Main thread only; the process-wide recorder is left as it was found.

#ifndef ENGINE_BINDINGS_SUPPORT_TEST_TRACE_READER_H_
#define ENGINE_BINDINGS_SUPPORT_TEST_TRACE_READER_H_

#include <string>

#include "base/trace/test/trace_test_support.h"
#include "base/trace/thread_chunk_holder.h"

namespace engine {

class TraceReader final : public base::TraceRecorderTest {
 public:
  void TestBody() override {}
  void Start(const char* categories) {
    SetUp();
    EnableRecording(categories);
  }
  std::string Finish() {
    // A task-loop thread records into a chunk of its own; it goes back to the buffer with its
    // holder.
    delete recorder()->CurrentThreadChunkHolder();
    std::string all;
    for (const std::string& event : TakeEventsAsJson()) all += event + "\n";
    TearDown();
    return all;
  }
};

}  // namespace engine

#endif  // ENGINE_BINDINGS_SUPPORT_TEST_TRACE_READER_H_
