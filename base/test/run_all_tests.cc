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
//
// The tests that are only entry points of child processes (base/check/test/child_process_tests.h)
// are neither listed nor run unless a filter names them.
//
// The program runs with a home of its own: HOME and the XDG folders point into a fresh temporary
// folder, so that what code under test keeps in the user's folders (application data, partitions,
// caches) never lands in the real home and never carries over from an earlier run. The children a
// test starts (this program again, as a page or service process or for a death test) inherit it
// through KILN_TEST_HOME and keep it; the program that made it removes it when the tests end.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "base/check/test/child_process_tests.h"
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

// Gives the program its own home unless a parent test program already did; answers the folder to
// remove at the end (empty when this process did not make it).
std::string UseTemporaryHome() {
  if (const char* inherited = getenv("KILN_TEST_HOME"); inherited != nullptr && inherited[0] != 0) {
    return std::string();
  }
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) base = "/tmp";
  std::string pattern = (base / "kiln-test-home-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return std::string();
  const std::filesystem::path home(pattern);
  setenv("KILN_TEST_HOME", pattern.c_str(), 1);
  setenv("HOME", pattern.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  base::OpenMissingStandardStreams();
  const std::string own_home = UseTemporaryHome();
  testing::InitGoogleTest(&argc, argv);
  base::test::LeaveOutChildProcessTests();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  base::HistogramRegistry::Instance();
  testing::UnitTest::GetInstance()->listeners().Append(new ProcessSettingsRestorer);
  const int result = RUN_ALL_TESTS();
  if (!own_home.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(own_home, ignored);
  }
  return result;
}
