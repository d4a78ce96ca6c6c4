/*
 * Checks the bookkeeping around dispatching a host message to a handler: the trace event, the task
 * statistics and the error flag. TestReceiver switches on the message type and dispatches two
 * kinds through the macro. The statistics are found again by source position, which the receiver
 * stores in g_started_line and DeathsAt searches for. A message must therefore have passed through
 * that case before deaths can be counted.
 */
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "app/messages/host_message_kinds.h"
#include "base/tasks/task_stats.h"
#include "base/trace/test/trace_test_support.h"
#include "gtest/gtest.h"
#include "runtime_base/ipc/message_dispatch.h"

namespace app {
namespace {

using runtime_base::HostMessage;

// Written by TestReceiver when it handles a RequestStartedMessage and read by the test as the
// anchor for DeathsAt.
int32_t g_started_line = 0;

// A receiver of two kinds, as the page side's receivers are built.
class TestReceiver {
 public:
  bool OnMessageReceived(const HostMessage& message) {
    switch (message.type()) {
      case RequestStartedMessage::kType:
        // The macro call must stay directly below this assignment. DeathsAt accepts the two lines
        // after it, so a statement put in between could push the recorded location out of that
        // window.
        g_started_line = __LINE__;  // the case's location is on one of the next two lines
        return KILN_DISPATCH_HOST_MESSAGE(RequestStartedMessage, message, this,
                                          &TestReceiver::OnStarted);
      case PreferenceListMessage::kType:
        return KILN_DISPATCH_HOST_MESSAGE(PreferenceListMessage, message, this,
                                          &TestReceiver::OnPreferences);
      default:
        return false;
    }
  }

  std::vector<int32_t> started;
  size_t preference_count = 0;

 private:
  void OnStarted(int32_t id) { started.push_back(id); }
  void OnPreferences(const base::ValueList& list) { preference_count = list.size(); }
};

// Builds a message whose payload is cut short but whose header agrees with it, so the framing is
// sound and the field reader is what runs out of bytes. payload_size must not exceed the payload
// of whole.
std::unique_ptr<HostMessage> Truncated(const HostMessage& whole, size_t payload_size) {
  std::vector<char> bytes(whole.header(), whole.header() + HostMessage::kHeaderSize + payload_size);
  const uint32_t size = static_cast<uint32_t>(payload_size);
  // The payload size sits in the first four bytes of the header; left alone, it would still state
  // the original length.
  memcpy(bytes.data(), &size, 4);
  return HostMessage::FromBytes(bytes.data(), bytes.size());
}

// The deaths counted at the case that follows `line`.
int32_t DeathsAt(int32_t line) {
  base::ProcessTaskStatsSnapshot snapshot;
  base::SnapshotAllThreads(0, &snapshot);
  int32_t count = 0;
  for (const auto& [phase, rows] : snapshot.phased_snapshots) {
    for (const base::TaskStatsSnapshot& row : rows) {
      // Lines alone could match code in another source file, so the file name is compared too. If
      // line is 100, rows born at 101 and 102 count.
      if (row.birth_line > line && row.birth_line <= line + 2 && row.birth_file_name == __FILE__)
        count += row.count;
    }
  }
  return count;
}

class HostMessageDispatchTest : public base::TraceRecorderTest {
 protected:
  void SetUp() override {
    base::TraceRecorderTest::SetUp();
    base::InitializeTaskStats();
    base::InitializeThreadTaskStats("HostMessageDispatchTest");
  }
  void TearDown() override {
    // The test can end with statistics inactive, and the status outlives the fixture, so recording
    // is switched back on for whatever runs next.
    base::SetTaskStatsStatus(base::kTaskStatsRecording);
    base::TraceRecorderTest::TearDown();
  }

  int32_t CountEvents(const char* name) {
    int32_t count = 0;
    for (const base::TraceEvent* event : TakeEvents()) {
      if (strcmp(event->name(), name) == 0 &&
          strcmp(event->category_name(), runtime_base::kHostMessageTraceCategory) == 0) {
        ++count;
      }
    }
    return count;
  }
};

// Statistics on and off: the handler runs and its trace event is recorded either way; births and
// deaths are counted only while statistics record; a malformed payload is flagged, its handler
// does not run, and its event and death are still recorded.
TEST_F(HostMessageDispatchTest, BookkeepingWithStatisticsOnAndOff) {
  for (const bool statistics : {true, false}) {
    SCOPED_TRACE(statistics ? "statistics on" : "statistics off");
    base::SetTaskStatsStatus(statistics ? base::kTaskStatsRecording : base::kTaskStatsInactive);
    TestReceiver receiver;
    // Sent before tracing is enabled and before the deaths are read, so it appears in
    // receiver.started as 1 but adds neither to the two expected events nor to the difference in
    // deaths.
    receiver.OnMessageReceived(RequestStartedMessage(0, 1));  // fixes the case's line
    const int32_t deaths_before = DeathsAt(g_started_line);

    EnableRecording(runtime_base::kHostMessageTraceCategory);
    RequestStartedMessage good(runtime_base::kControlRoutingId, 7);
    EXPECT_TRUE(receiver.OnMessageReceived(good));
    EXPECT_FALSE(good.dispatch_error());
    // A RequestStartedMessage carries one 32-bit id, so three bytes of payload fall one short.
    std::unique_ptr<HostMessage> short_id = Truncated(good, 3);
    EXPECT_FALSE(receiver.OnMessageReceived(*short_id));
    EXPECT_TRUE(short_id->dispatch_error());
    EXPECT_EQ(receiver.started, (std::vector<int32_t>{1, 7}));
    EXPECT_EQ(CountEvents("RequestStartedMessage"), 2);

    // The snapshot accumulates over both passes, which is why a difference is compared. With
    // statistics on, the good and the truncated message add one death each.
    EXPECT_EQ(DeathsAt(g_started_line) - deaths_before, statistics ? 2 : 0);
  }
}

TEST_F(HostMessageDispatchTest, UnknownTypesAreLeftUntouchedAndOffCategoriesRecordNothing) {
  TestReceiver receiver;
  // This type matches neither case of the receiver, so the switch returns false before the macro
  // runs: no event, and no error flag, since the payload was never read.
  HostMessage unknown(runtime_base::kControlRoutingId, 0x3a00ff);
  unknown.WriteInt32(7);
  EnableRecording(runtime_base::kHostMessageTraceCategory);
  EXPECT_FALSE(receiver.OnMessageReceived(unknown));
  EXPECT_FALSE(unknown.dispatch_error());
  EXPECT_TRUE(TakeEvents().empty());

  base::ValueList list;
  list.AddInteger(1);
  list.AddString("two");
  // Recording is on, but for a category the dispatch does not use. The handler must still run and
  // see both list entries.
  EnableRecording("kiln.some.other.category");
  EXPECT_TRUE(
      receiver.OnMessageReceived(PreferenceListMessage(runtime_base::kControlRoutingId, list)));
  EXPECT_EQ(receiver.preference_count, 2u);
  EXPECT_EQ(CountEvents("PreferenceListMessage"), 0);
}

}  // namespace
}  // namespace app
