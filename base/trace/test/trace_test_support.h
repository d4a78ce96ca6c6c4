// Helpers for tests of the trace recorder: a fixture that leaves the process-wide recorder as it
// found it (nothing enabled, an empty buffer), and readers of what the buffer holds.
//
//   class MyTest : public base::TraceRecorderTest {};
//   TEST_F(MyTest, Records) {
//     EnableRecording("kiln.test");
//     ...
//     std::vector<const base::TraceEvent*> events = TakeEvents();   // stopping recording first
//   }
//
// Only for tests that run on one thread while they inspect the buffer.

#ifndef BASE_TRACE_TEST_TRACE_TEST_SUPPORT_H_
#define BASE_TRACE_TEST_TRACE_TEST_SUPPORT_H_

#include <memory>
#include <string>
#include <vector>

#include "base/trace/chunk_buffer.h"
#include "base/trace/trace_event.h"
#include "base/trace/trace_recorder.h"
#include "gtest/gtest.h"

namespace base {

// Switches every mode off and puts an empty buffer in place.
void ResetTraceRecorderForTesting();
// For fixtures of their own: starts recording `categories`; then stops recording and gives the
// recorded events (metadata left out) as one JSON text each, emptying the buffer.
void StartTraceRecordingForTesting(const char* categories);
std::vector<std::string> StopTraceRecordingForTesting();

class TraceRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  TraceRecorder* recorder() { return GetTraceRecorder(); }
  void EnableRecording(const char* categories, int32_t mode = FillUntilFull);

  // Stops recording, takes the buffer (with the shared chunk) and gives its events in drain order.
  // The events stay valid until the next call or the end of the test.
  std::vector<const TraceEvent*> TakeEvents();
  // The same, as one JSON text each.
  std::vector<std::string> TakeEventsAsJson();

 private:
  std::unique_ptr<ChunkBuffer> taken_;
};

}  // namespace base

#endif  // BASE_TRACE_TEST_TRACE_TEST_SUPPORT_H_
