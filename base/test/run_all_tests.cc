// The main routine of every test executable.
//
// Death tests use the thread-safe style: many tests start threads, and a forked child that only
// inherits the calling thread must re-execute itself to run a death test soundly. Like the
// application, a test program opens the standard streams it was started without: tests start
// this program again as a page or service process, and the script runtime a test initialised
// marks the streams close-on-exec.
//
// The tests of one program share its process, so what is process-wide is put back between them:
// - The histogram registry exists before the first test runs: a histogram made before it is never
//   registered, and the site that made it keeps using it, so a test that reads a histogram by
//   name would otherwise depend on whether an earlier test recorded into it first.
// - The process's command line, which tests (and the code they run) add switches to, is put back
//   after every test as it was before it: as read from the program's arguments when the test
//   made it. So are the logging settings (threshold, destinations, header fields), which start-up
//   code under test quiets.

#include <gtest/gtest.h>

#include <optional>

#include "base/metrics/histogram_registry.h"
#include "base/process/command_line.h"
#include "base/process/logging.h"
#include "base/process/standard_streams.h"

namespace {

struct LoggingSettings {
  int32_t threshold = base::LogSeverityThreshold;
  int32_t destinations = base::LogDestinations;
  bool process_id = base::HeaderShowsProcessId;
  bool thread_id = base::HeaderShowsThreadId;
  bool time = base::HeaderShowsTime;
  bool ticks = base::HeaderShowsTicks;
  bool exit_on_fatal = base::ExitOnFatal;

  void Restore() const {
    base::LogSeverityThreshold = threshold;
    base::LogDestinations = destinations;
    base::HeaderShowsProcessId = process_id;
    base::HeaderShowsThreadId = thread_id;
    base::HeaderShowsTime = time;
    base::HeaderShowsTicks = ticks;
    base::ExitOnFatal = exit_on_fatal;
  }
};

class ProcessSettingsRestorer : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override {
    command_line_.reset();
    if (const base::CommandLine* line = base::CommandLine::OfThisProcess()) command_line_ = *line;
    logging_ = LoggingSettings();
  }

  void OnTestEnd(const testing::TestInfo&) override {
    logging_.Restore();
    base::CommandLine* line = base::CommandLine::MutableProcessInstance();
    if (line == nullptr) return;
    if (command_line_) {
      *line = *command_line_;
    } else {
      line->LoadFromArgumentList(base::ReadProcessArguments());
    }
    command_line_.reset();
  }

 private:
  std::optional<base::CommandLine> command_line_;
  LoggingSettings logging_;
};

}  // namespace

int main(int argc, char** argv) {
  base::OpenMissingStandardStreams();
  testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  base::HistogramRegistry::Instance();
  testing::UnitTest::GetInstance()->listeners().Append(new ProcessSettingsRestorer);
  return RUN_ALL_TESTS();
}
