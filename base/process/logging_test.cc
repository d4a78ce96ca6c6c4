#include "base/process/logging.h"

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/process/command_line.h"
#include "base/text/utf_conversion.h"
#include "win/diagnostics/debug_output.h"

namespace base {
namespace {

struct Captured {
  int32_t severity;
  std::string file;
  int32_t line;
  size_t message_start;
  std::string text;
};

std::vector<Captured>* g_captured = nullptr;
bool g_swallow = true;

bool CapturingHandler(int32_t severity, const char* file, int32_t line, size_t message_start,
                      const std::string& text) {
  g_captured->push_back({severity, file, line, message_start, text});
  return g_swallow;
}

std::string* g_debug_output = nullptr;
void CaptureDebugOutput(const char* text) { g_debug_output->append(text); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// Puts every process-wide logging setting back after each test.
class LoggingTest : public testing::Test {
 protected:
  void SetUp() override {
    CommandLine::InitProcessInstance();
    g_captured = &captured_;
    g_swallow = true;
    char pattern[] = "/tmp/kiln-logging-XXXXXX";
    directory_ = mkdtemp(pattern);
  }
  void TearDown() override {
    InstallLogHandler(nullptr);
    InstallFatalLogHook(nullptr);
    InstallFatalMessageRecorder(nullptr);
    InitLogging(LogSettings());
    CloseLogFile();
    LogSeverityThreshold = 0;
    HeaderShowsProcessId = HeaderShowsThreadId = HeaderShowsTime = HeaderShowsTicks = false;
    g_captured = nullptr;
    std::string command = "rm -rf " + directory_;
    ASSERT_EQ(system(command.c_str()), 0);
  }
  std::u16string PathIn(const char* name) const {
    return ConvertUtf8ToWide(directory_ + "/" + name);
  }

  std::vector<Captured> captured_;
  std::string directory_;
};

TEST_F(LoggingTest, MinimumLevelAndDestinationsGateMessages) {
  EXPECT_FALSE(IsSeverityLogged(kLogWarning));  // No destination, no handler.
  EXPECT_TRUE(IsSeverityLogged(kLogError));     // Errors always reach standard error.
  LogSeverityThreshold = kLogFatal;
  EXPECT_FALSE(IsSeverityLogged(kLogError));
  LogSeverityThreshold = 0;
  InstallLogHandler(CapturingHandler);
  EXPECT_TRUE(IsSeverityLogged(kLogInfo));
  EXPECT_FALSE(IsSeverityLogged(-1));
  bool evaluated = false;
  LogSeverityThreshold = kLogError;
  KILN_LOG(kLogWarning) << (evaluated = true);
  EXPECT_FALSE(evaluated);  // Below the minimum level the message is not even built.
  EXPECT_TRUE(captured_.empty());
}

// With logging switched off (no destination, only fatal messages made), a lost-data error still
// reaches standard error as one line; the ordinary form stays silent.
TEST_F(LoggingTest, AlwaysFormReachesStandardErrorWithLoggingOff) {
  LogSeverityThreshold = kLogFatal;
  testing::internal::CaptureStderr();
  KILN_LOG(kLogError) << "quiet";
  KILN_LOG_ALWAYS(kLogError) << "settings not written";
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(written.find("quiet"), std::string::npos) << written;
  EXPECT_NE(written.find("ERROR:logging_test.cc("), std::string::npos) << written;
  EXPECT_TRUE(written.ends_with("] settings not written\n")) << written;
}

TEST_F(LoggingTest, HeaderLayout) {
  InstallLogHandler(CapturingHandler);
  { LogMessage("some/dir\\name.cc", 12, kLogWarning).stream() << "text"; }
  { LogMessage("plain.cc", 3, -2).stream() << "v"; }
  { LogMessage("plain.cc", 4, 7).stream() << "odd"; }
  ASSERT_EQ(captured_.size(), 3u);
  EXPECT_EQ(captured_[0].text, "[WARNING:name.cc(12)] text\n");
  EXPECT_EQ(captured_[0].message_start, strlen("[WARNING:name.cc(12)] "));
  EXPECT_EQ(captured_[0].severity, kLogWarning);
  EXPECT_EQ(captured_[0].line, 12);
  EXPECT_EQ(captured_[1].text, "[VERBOSE2:plain.cc(3)] v\n");
  EXPECT_EQ(captured_[2].text, "[UNKNOWN:plain.cc(4)] odd\n");

  HeaderShowsProcessId = HeaderShowsThreadId = HeaderShowsTime = HeaderShowsTicks = true;
  { LogMessage("x.cc", 1, kLogInfo).stream() << "all"; }
  ASSERT_EQ(captured_.size(), 4u);
  EXPECT_TRUE(testing::internal::RE::FullMatch(
      captured_[3].text,
      "\\[[0-9]+:[0-9]+:[0-9]{4}/[0-9]{6}\\.[0-9]{3}:[0-9]+:INFO:x\\.cc\\(1\\)\\] all\n"))
      << captured_[3].text;
}

TEST_F(LoggingTest, SwallowingHandlerStopsEverythingEvenFatal) {
  LogSettings settings;
  settings.destinations = kLogToFile | kLogToSystemDebugLog;
  std::u16string path = PathIn("swallow.log");
  settings.log_file = path.c_str();
  ASSERT_TRUE(InitLogging(settings));
  std::string debug_output;
  g_debug_output = &debug_output;
  win::DebugOutputSink previous = win::SetDebugOutputSink(CaptureDebugOutput);
  InstallLogHandler(CapturingHandler);
  KILN_LOG(kLogFatal) << "handled";  // The process goes on.
  win::SetDebugOutputSink(previous);
  ASSERT_EQ(captured_.size(), 1u);
  EXPECT_EQ(captured_[0].severity, kLogFatal);
  EXPECT_EQ(debug_output, "");
  EXPECT_EQ(ReadFile(ConvertWideToUtf8(path)), "");
}

TEST_F(LoggingTest, WritesToDebugOutputAndFile) {
  LogSettings settings;
  settings.destinations = kLogToFile | kLogToSystemDebugLog;
  std::u16string path = PathIn("both.log");
  settings.log_file = path.c_str();
  ASSERT_TRUE(InitLogging(settings));
  EXPECT_TRUE(IsLoggingToFile());
  EXPECT_EQ(GetLogFilePath(), path);
  std::string debug_output;
  g_debug_output = &debug_output;
  win::DebugOutputSink previous = win::SetDebugOutputSink(CaptureDebugOutput);
  // A handler that answers false lets the message go on to the destinations.
  g_swallow = false;
  InstallLogHandler(CapturingHandler);
  KILN_LOG(kLogInfo) << "one";
  win::SetDebugOutputSink(previous);
  EXPECT_EQ(captured_.size(), 1u);
  EXPECT_NE(debug_output.find("one\n"), std::string::npos);
  EXPECT_NE(ReadFile(ConvertWideToUtf8(path)).find("] one\n"), std::string::npos);
}

TEST_F(LoggingTest, AppendKeepsOldLinesAndZeroDeletesThem) {
  std::u16string path = PathIn("append.log");
  std::string narrow = ConvertWideToUtf8(path);
  LogSettings settings;
  settings.destinations = kLogToFile;
  settings.log_file = path.c_str();
  settings.append = 1;
  ASSERT_TRUE(InitLogging(settings));
  KILN_LOG(kLogInfo) << "first";
  ASSERT_TRUE(InitLogging(settings));
  KILN_LOG(kLogInfo) << "second";
  std::string contents = ReadFile(narrow);
  EXPECT_LT(contents.find("first"), contents.find("second"));
  settings.append = 0;
  ASSERT_TRUE(InitLogging(settings));
  KILN_LOG(kLogInfo) << "third";
  contents = ReadFile(narrow);
  EXPECT_EQ(contents.find("first"), std::string::npos);
  EXPECT_NE(contents.find("third"), std::string::npos);
}

TEST_F(LoggingTest, LogFileBesideTheExecutableOrInTheCurrentDirectory) {
  char executable[4096];
  ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
  ASSERT_GT(length, 0);
  std::string directory(executable, static_cast<size_t>(length));
  directory.resize(directory.rfind('/') + 1);
  EXPECT_EQ(ConvertWideToUtf8(DefaultLogFilePath()), directory + "debug.log");

  // A path that cannot be opened falls back to the current directory.
  char previous_directory[4096];
  ASSERT_NE(getcwd(previous_directory, sizeof(previous_directory)), nullptr);
  ASSERT_EQ(chdir(directory_.c_str()), 0);
  char real_directory[4096];
  ASSERT_NE(getcwd(real_directory, sizeof(real_directory)), nullptr);
  LogSettings settings;
  settings.destinations = kLogToFile;
  std::u16string unusable = u"/nonexistent-directory-for-kiln/x.log";
  settings.log_file = unusable.c_str();
  bool opened = InitLogging(settings);
  KILN_LOG(kLogInfo) << "fallback";
  ASSERT_EQ(chdir(previous_directory), 0);
  ASSERT_TRUE(opened);
  std::string fallback = std::string(real_directory) + "/debug.log";
  EXPECT_EQ(ConvertWideToUtf8(GetLogFilePath()), fallback);
  EXPECT_NE(ReadFile(fallback).find("fallback"), std::string::npos);
}

TEST_F(LoggingTest, ErrnoIsPreserved) {
  LogSettings settings;
  settings.destinations = kLogToFile;
  std::u16string path = PathIn("errno.log");
  settings.log_file = path.c_str();
  ASSERT_TRUE(InitLogging(settings));
  errno = EAGAIN;
  KILN_LOG(kLogInfo) << "to the file";
  EXPECT_EQ(errno, EAGAIN);
  // Also when the file write fails: every write to /dev/full fails with ENOSPC.
  std::u16string full = u"/dev/full";
  settings.log_file = full.c_str();
  ASSERT_TRUE(InitLogging(settings));
  errno = EDOM;
  KILN_LOG(kLogInfo) << "cannot be written";
  EXPECT_EQ(errno, EDOM);
}

TEST_F(LoggingTest, SystemErrors) {
  EXPECT_EQ(SystemErrorToString(ENOENT), "No such file or directory (0x2)");
  std::string unknown = SystemErrorToString(987654);
  EXPECT_NE(unknown.find("(0xF1206)"), std::string::npos) << unknown;
  EXPECT_EQ(unknown.rfind("Error (0x", 0), 0u) << unknown;
  InstallLogHandler(CapturingHandler);
  errno = EACCES;
  KILN_PLOG(kLogError) << "open";
  ASSERT_EQ(captured_.size(), 1u);
  EXPECT_NE(captured_[0].text.find("] open: Permission denied (0xD)\n"), std::string::npos);
}

TEST_F(LoggingTest, CheckFailureFormAndWideText) {
  InstallLogHandler(CapturingHandler);
  { LogMessage("c.cc", 9, std::make_unique<std::string>("size > 4")); }
  {
    LogMessage message("w.cc", 1, kLogInfo);
    WriteWideStringToStream(message.stream(), u"caf\u00e9");
    WriteWideStringToStream(message.stream(), nullptr);
  }
  ASSERT_EQ(captured_.size(), 2u);
  EXPECT_EQ(captured_[0].severity, kLogFatal);
  EXPECT_EQ(captured_[0].text, "[FATAL:c.cc(9)] Check failed: size > 4\n");
  EXPECT_EQ(captured_[1].text, "[INFO:w.cc(1)] caf\xC3\xA9\n");
}

void RecordToStandardError(StringSpan text) {
  std::string line = "stored: " + text.ToString();
  ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}

TEST_F(LoggingTest, FatalHookLetsTheProcessGoOn) {
  static std::string* hooked = new std::string();
  InstallFatalLogHook([](const std::string& text) { *hooked = text; });
  KILN_LOG(kLogFatal) << "survived";
  EXPECT_NE(hooked->find("] survived\n"), std::string::npos);
}

TEST_F(LoggingTest, FatalMessageIsStoredThenStopsTheProcess) {
  EXPECT_DEATH(
      {
        InstallFatalMessageRecorder(RecordToStandardError);
        KILN_LOG(kLogFatal) << "boom";
      },
      "stored: \\[FATAL:logging_test.cc\\([0-9]+\\)\\] boom");
  EXPECT_EXIT(
      {
        ExitOnFatal = true;
        KILN_LOG(kLogFatal) << "exit";
      },
      testing::ExitedWithCode(1), "FATAL.*exit");
}

}  // namespace
}  // namespace base
