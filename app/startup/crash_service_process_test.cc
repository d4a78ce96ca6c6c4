// The crash-report service mode as it runs: the kiln executable beside this test program,
// started with the crash-service variable, with child processes of this program as its clients.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/api/process/crash_report_client.h"
#include "app/startup/crash_service_switches.h"
#include "base/check/test/child_process_tests.h"
#include "base/files/directory_walker.h"
#include "base/files/file_system_queries.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/process/test/child_launcher.h"
#include "base/tasks/random_id_text.h"
#include "base/text/numbered_placeholders.h"
#include "base/text/utf_conversion.h"
#include "crashlib/crash_dump_client.h"
#include "crashlib/service_names.h"
#include "crashlib/test/crash_test_child.h"
#include "crashlib/test/loopback_http_server.h"
#include "win/kernel/synch.h"
#include "win/test/scoped_runtime_directory.h"

extern char** environ;

namespace app {
namespace {

constexpr char kChildApplicationSwitch[] = "service-process-application";

std::string SiblingProgram(const std::string& name) {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return std::string();
  std::string self(path, static_cast<size_t>(length));
  return self.substr(0, self.rfind('/') + 1) + name;
}

int64_t NowMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// One run of `kiln` in the crash-service mode.
class ServiceProcess {
 public:
  ~ServiceProcess() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv_text = {SiblingProgram("kiln")};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argv_text) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"KILN_CRASH_SERVICE=1"};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (strncmp(*entry, "KILN_", 5) != 0) environment.push_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    return posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0;
  }

  // The exit status, 128 + the signal that ended it, or -1 when it is still running after
  // `milliseconds`.
  int AwaitExit(int milliseconds) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    pollfd end = {pidfd, POLLIN, 0};
    int polled;
    while ((polled = poll(&end, 1, milliseconds)) < 0 && errno == EINTR) {
    }
    close(pidfd);
    if (polled != 1) return -1;
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  void Signal(int signal_number) { kill(pid_, signal_number); }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
};

// A client of the service of the application named on its command line.
void RunServiceClient(bool crash) {
  const std::u16string pipe =
      base::ReplacePlaceholder(crashlib::kCrashServicePipeTemplate,
                               crashlib::test::ChildSwitch(kChildApplicationSwitch), nullptr);
  const std::vector<crashlib::CustomInfoEntry> entries = {
      crashlib::MakeCustomInfoEntry(u"ver", u"2.0")};
  const crashlib::CustomInfo info{entries.data(), entries.size()};
  crashlib::CrashDumpClient client(base::FilePath(), nullptr, nullptr, nullptr, pipe, &info);
  ASSERT_TRUE(client.IsConnected());
  crashlib::test::SignalReady();
  crashlib::test::AwaitRelease();
  if (crash) crashlib::test::CrashHereOnPurpose();
  base::FinishChildTest();
}

KILN_CHILD_PROCESS_TEST(ServiceProcessClientChild, Crashes) {
  if (!base::IsChildTestRun()) GTEST_SKIP() << "runs as a child only";
  RunServiceClient(true);
}

KILN_CHILD_PROCESS_TEST(ServiceProcessClientChild, Ends) {
  if (!base::IsChildTestRun()) GTEST_SKIP() << "runs as a child only";
  RunServiceClient(false);
}

class ServiceProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(base::IsExistingPath(base::FilePath::FromUtf8Text(SiblingProgram("kiln"))));
    // The service, its clients and this test meet in this runtime directory.
    ASSERT_TRUE(runtime_.Create());
    ASSERT_TRUE(scratch_.CreateUnique());
    application_ = "service-" + base::GenerateRandomIdText().substr(0, 8);
    crash_directory_ = scratch_.path().ToUtf8Text() + "/crashes/nested";
  }
  std::vector<std::string> ServiceArguments() const {
    return {"--application-name=" + application_, "--crash-data-folder=" + crash_directory_,
            "--v=1"};
  }

  // Waits for the service's ready event, as its clients do.
  bool AwaitReady() {
    const std::u16string name = base::ReplacePlaceholder(
        crashlib::kCrashServiceReadyEventTemplate, base::ConvertUtf8ToWide(application_), nullptr);
    win::HANDLE ready = win::CreateEventW(nullptr, 1, 0, name.c_str());
    if (ready <= 0) return false;
    const bool signalled = win::WaitForSingleObject(ready, 30000) == win::kWaitObject0;
    win::CloseHandle(ready);
    return signalled;
  }

  std::vector<std::string> CrashFiles(const std::u16string& extension) const {
    std::vector<std::string> files;
    base::DirectoryWalker walker(base::FilePath::FromUtf8Text(crash_directory_), false,
                                 base::DirectoryWalker::kFiles);
    for (base::FilePath path = walker.Next(); !path.value().empty(); path = walker.Next()) {
      if (path.value().ends_with(extension)) files.push_back(path.ToUtf8Text());
    }
    return files;
  }

  std::string Log() const {
    std::string text;
    base::ReadWholeFile(base::FilePath::FromUtf8Text(crash_directory_ + "/crash-service.log"),
                        &text);
    return text;
  }

  win::test::ScopedRuntimeDirectory runtime_;
  base::TemporaryDirectory scratch_;
  std::string application_;
  std::string crash_directory_;
};

TEST_F(ServiceProcessTest, ACrashIsDumpedAndTheServiceEndsAfterItsLastClient) {
  ServiceProcess service;
  std::vector<std::string> arguments = ServiceArguments();
  // The service mode puts its own values in place of these: a limit of 0 would keep it running
  // after its clients, a window would be shown, and another pipe or tag would be used.
  for (const char* given : {"--daily-limit=0", "--reporter=given-tag", "--pipe-name=elsewhere"}) {
    arguments.push_back(given);
  }
  ASSERT_TRUE(service.Start(arguments));
  ASSERT_TRUE(AwaitReady());

  const std::vector<std::pair<std::string, std::u16string>> switches = {
      {kChildApplicationSwitch, base::ConvertUtf8ToWide(application_)}};
  crashlib::test::TestChild crashing, ending;
  ASSERT_TRUE(crashing.Start("ServiceProcessClientChild.Crashes", switches));
  ASSERT_TRUE(ending.Start("ServiceProcessClientChild.Ends", switches));
  ASSERT_TRUE(crashing.AwaitReady());
  ASSERT_TRUE(ending.AwaitReady());
  crashing.Release();
  EXPECT_EQ(crashing.AwaitExitCode(), 128 + SIGSEGV);
  // Taken before the last client can end: the service may see it end before this thread does.
  const int64_t before_last_end = NowMilliseconds();
  ending.Release();
  EXPECT_EQ(ending.AwaitExitCode(), base::kChildTestPassed);
  EXPECT_EQ(service.AwaitExit(60000), 0);
  // The service waits a second after its last client before it closes.
  EXPECT_GE(NowMilliseconds() - before_last_end, 1000);

  const std::vector<std::string> dumps = CrashFiles(u".dmp");
  ASSERT_EQ(dumps.size(), 1u);
  const std::string name = dumps[0].substr(dumps[0].rfind('/') + 1);
  EXPECT_TRUE(base::IsValidRandomIdText(name.substr(0, 36))) << name;
  std::string annotations;
  ASSERT_TRUE(base::ReadWholeFile(
      base::FilePath::FromUtf8Text(dumps[0].substr(0, dumps[0].size() - 4) + ".txt"),
      &annotations));
  EXPECT_NE(annotations.find("rtag:kiln-crash-service-run\n"), std::string::npos) << annotations;
  EXPECT_NE(annotations.find("running-time-ms:"), std::string::npos) << annotations;
  EXPECT_NE(annotations.find("ver:2.0\n"), std::string::npos) << annotations;

  const std::string log = Log();
  EXPECT_NE(log.find("client " + std::to_string(crashing.pid()) + " registered"),
            std::string::npos);
  EXPECT_NE(log.find("no client is left"), std::string::npos);

  // kiln-dump names the function that crashed.
  const std::string command = SiblingProgram("kiln-dump") + " " + dumps[0];
  FILE* printer = popen(command.c_str(), "r");
  ASSERT_NE(printer, nullptr);
  std::string report;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof(buffer), printer)) > 0) report.append(buffer, got);
  EXPECT_EQ(pclose(printer), 0);
  const size_t crashed = report.find("(crashed)");
  ASSERT_NE(crashed, std::string::npos) << report;
  EXPECT_NE(report.find("#0 ", crashed), std::string::npos);
  EXPECT_NE(report.find("CrashHereOnPurpose", crashed), std::string::npos) << report;
  EXPECT_NE(report.find("got SIGSEGV"), std::string::npos) << report;
}

TEST_F(ServiceProcessTest, OneServicePerApplicationAndTheSessionsEnd) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    ServiceProcess first;
    std::vector<std::string> arguments = ServiceArguments();
    arguments.push_back("--collect-addr=http://collector.example/upload");
    ASSERT_TRUE(first.Start(arguments));
    ASSERT_TRUE(AwaitReady());
    // The second cannot listen on the application's pipe: its start fails.
    ServiceProcess second;
    ASSERT_TRUE(second.Start(ServiceArguments()));
    EXPECT_EQ(second.AwaitExit(60000), 2);
    EXPECT_EQ(first.AwaitExit(0), -1);  // still running
    first.Signal(signal_number);
    EXPECT_EQ(first.AwaitExit(60000), 0);
    const std::string log = Log();
    EXPECT_NE(log.find("the collector address is refused"), std::string::npos) << log;
    EXPECT_NE(log.find("must use https"), std::string::npos);
    EXPECT_NE(log.find("another dump server listens"), std::string::npos);
  }
}

// A collector that takes the report and never answers keeps the upload waiting; the end of the
// session ends the service all the same, at once, and the dump stays for another time.
TEST_F(ServiceProcessTest, TheSessionsEndEndsTheServiceWhileAnUploadWaits) {
  crashlib::test::LoopbackHttpServer collector;
  ASSERT_TRUE(collector.Start());
  collector.AddSilence();
  ServiceProcess service;
  std::vector<std::string> arguments = ServiceArguments();
  arguments.push_back("--collect-addr=" + collector.Url("/upload"));
  ASSERT_TRUE(service.Start(arguments));
  ASSERT_TRUE(AwaitReady());
  crashlib::test::TestChild crashing;
  ASSERT_TRUE(crashing.Start("ServiceProcessClientChild.Crashes",
                             {{kChildApplicationSwitch, base::ConvertUtf8ToWide(application_)}}));
  ASSERT_TRUE(crashing.AwaitReady());
  crashing.Release();
  EXPECT_EQ(crashing.AwaitExitCode(), 128 + SIGSEGV);
  // The report is with the collector, which will not answer within the upload's time limit.
  ASSERT_TRUE(collector.AwaitRequests(1));
  EXPECT_EQ(service.AwaitExit(0), -1);
  service.Signal(SIGTERM);
  EXPECT_EQ(service.AwaitExit(30000), 0);
  EXPECT_EQ(CrashFiles(u".dmp").size(), 1u);
  const std::string log = Log();
  EXPECT_NE(log.find("is kept, not uploaded"), std::string::npos) << log;
}

// A dump that one run of the service kept (it had no collector) is found by the next run, which
// uploads it; the crash reporter's report list then holds the collector's report id.
TEST_F(ServiceProcessTest, ADumpKeptByOneRunIsUploadedByTheNextAndListed) {
  {
    ServiceProcess first;
    ASSERT_TRUE(first.Start(ServiceArguments()));
    ASSERT_TRUE(AwaitReady());
    crashlib::test::TestChild crashing;
    ASSERT_TRUE(crashing.Start("ServiceProcessClientChild.Crashes",
                               {{kChildApplicationSwitch, base::ConvertUtf8ToWide(application_)}}));
    ASSERT_TRUE(crashing.AwaitReady());
    crashing.Release();
    EXPECT_EQ(crashing.AwaitExitCode(), 128 + SIGSEGV);
    EXPECT_EQ(first.AwaitExit(60000), 0);
  }
  ASSERT_EQ(CrashFiles(u".dmp").size(), 1u);
  const base::FilePath folder = base::FilePath::FromUtf8Text(crash_directory_);
  EXPECT_TRUE(GetCrashReportClient()->ListReports(folder).empty());

  crashlib::test::LoopbackHttpServer collector;
  ASSERT_TRUE(collector.Start());
  collector.AddAnswer(200, "report-9");
  ServiceProcess next;
  std::vector<std::string> arguments = ServiceArguments();
  arguments.push_back("--collect-addr=" + collector.Url("/upload"));
  ASSERT_TRUE(next.Start(arguments));
  ASSERT_TRUE(AwaitReady());
  ASSERT_TRUE(collector.AwaitRequests(1));
  EXPECT_NE(collector.requests()[0].body.find("ver"), std::string::npos);
  // The service records the upload once the collector's answer is in: the list shows it then.
  std::vector<CrashReportRecord> listed;
  for (const int64_t deadline = NowMilliseconds() + 30000;
       listed.empty() && NowMilliseconds() < deadline;) {
    listed = GetCrashReportClient()->ListReports(folder);
    if (listed.empty()) usleep(10000);
  }
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].text, "report-9");
  next.Signal(SIGTERM);
  EXPECT_EQ(next.AwaitExit(30000), 0);
  EXPECT_TRUE(CrashFiles(u".dmp").empty());
  EXPECT_NE(Log().find("1 dumps of earlier runs are kept"), std::string::npos) << Log();
}

}  // namespace
}  // namespace app
