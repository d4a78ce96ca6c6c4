#include "app/startup/crash_report_service.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/startup/crash_service_switches.h"
#include "app/startup/dump_annotations.h"
#include "base/check/test/child_process_tests.h"
#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/process/test/child_launcher.h"
#include "base/tasks/random_id_text.h"
#include "base/text/utf_conversion.h"
#include "crashlib/crash_dump_client.h"
#include "crashlib/test/crash_test_child.h"
#include "crashlib/test/loopback_http_server.h"
#include "win/test/scoped_runtime_directory.h"

namespace app {
namespace {

constexpr char kChildPipeSwitch[] = "service-test-pipe";

std::string ReadText(const base::FilePath& path) {
  std::string text;
  base::ReadWholeFile(path, &text);
  return text;
}

TEST(CrashReportServiceTest, ReportLimitsReadAsTheRuntimeReadsThem) {
  struct Case {
    std::u16string_view text;
    int32_t value;
  } cases[] = {
      {u"12", 12},
      {u"12abc", 12},
      {u"abc", 0},
      {u"", 0},
      {u"  \t7", 7},
      {u"+3", 3},
      {u"-4", -4},
      {u"- 4", 0},
      {u"0012", 12},
      {u"\u0663", 0},
      {u"99999999999", INT32_MAX},
      {u"-99999999999", INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::ConvertWideToUtf8(std::u16string(c.text)));
    EXPECT_EQ(ReadLeadingInteger(c.text), c.value);
  }
}

// A service on a pipe and runtime directory of its own, with waits the test controls.
class ServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime_.Create());
    ASSERT_TRUE(crash_directory_.CreateUnique());
    application_ = u"service-test-" + base::ConvertUtf8ToWide(base::GenerateRandomIdText());
    pipe_ = u"\\\\.\\pipe\\" + application_;
  }
  void TearDown() override { service_.reset(); }

  // Makes and initialises the service with the switches, a hidden window and the test's pipe.
  bool StartService(const std::vector<std::pair<std::string, std::u16string>>& switches) {
    switches_ = base::CommandLine(base::FilePath(u"kiln"));
    switches_.AddBareSwitch(kNoWindowSwitch);
    switches_.AddSwitch(kPipeNameSwitch, pipe_);
    for (const auto& [name, value] : switches) switches_.AddSwitch(name, value);
    service_ = std::make_unique<CrashReportService>(&switches_);
    service_->SetWaitFunctionForTesting(&ServiceTest::RecordWait, this);
    service_->SetUploadDoneFunctionForTesting(&ServiceTest::NoteUploadDone, this);
    return service_->Initialize(application_, crash_directory_.path(), crash_directory_.path());
  }

  static void RecordWait(void* self, int64_t milliseconds) {
    auto* test = static_cast<ServiceTest*>(self);
    std::unique_lock<std::mutex> lock(test->mutex_);
    test->waits_.push_back(milliseconds);
    test->changed_.notify_all();
    // The closing decision's wait lasts until the test lets it go, when it holds it.
    test->changed_.wait(lock, [test] { return !test->hold_close_wait_ || test->close_released_; });
    test->close_released_ = false;
  }
  static void NoteUploadDone(void* self) {
    auto* test = static_cast<ServiceTest*>(self);
    std::lock_guard<std::mutex> lock(test->mutex_);
    ++test->uploads_done_;
    test->changed_.notify_all();
  }
  bool AwaitUploadsDone(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60),
                             [&] { return uploads_done_ >= count; });
  }
  bool AwaitWaits(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60),
                             [&] { return waits_.size() >= count; });
  }
  void ReleaseCloseWait() {
    std::lock_guard<std::mutex> lock(mutex_);
    close_released_ = true;
    changed_.notify_all();
  }
  std::vector<int64_t> Waits() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waits_;
  }

  // A dump file (its contents do not matter here) in the crash directory.
  std::u16string MakeDump(const std::string& name = "0f0e0d0c-0b0a-4908-8706-050403020100") {
    const base::FilePath path =
        crash_directory_.path().AddComponent(base::ConvertUtf8ToWide(name + ".dmp"));
    EXPECT_EQ(base::WriteWholeFile(path, "DUMP", 4), 4);
    return path.value();
  }

  win::test::ScopedRuntimeDirectory runtime_;
  base::TemporaryDirectory crash_directory_;
  std::u16string application_;
  std::u16string pipe_;
  base::CommandLine switches_;
  std::unique_ptr<CrashReportService> service_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int64_t> waits_;
  int uploads_done_ = 0;
  bool hold_close_wait_ = false;
  bool close_released_ = false;
};

TEST_F(ServiceTest, SwitchesChooseUploadsTagAndCollector) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::u16string>> switches;
    int32_t limit;  // 0: uploading off
    std::u16string_view tag;
    std::u16string_view address;
  } cases[] = {
      {"defaults", {}, 0, kDefaultReporterTag, u""},
      {"a limit", {{"daily-limit", u"5"}}, 5, kDefaultReporterTag, u""},
      {"digits then letters", {{"daily-limit", u"12abc"}}, 12, kDefaultReporterTag, u""},
      {"no digits", {{"daily-limit", u"abc"}}, 0, kDefaultReporterTag, u""},
      {"zero", {{"daily-limit", u"0"}}, 0, kDefaultReporterTag, u""},
      {"negative", {{"daily-limit", u"-3"}}, 0, kDefaultReporterTag, u""},
      {"a tag", {{"reporter", u"nightly"}}, 0, u"nightly", u""},
      {"an https collector",
       {{"collect-addr", u"https://collector.example/upload"}},
       0,
       kDefaultReporterTag,
       u"https://collector.example/upload"},
      {"a loopback collector",
       {{"collect-addr", u"http://127.0.0.1:9/upload"}},
       0,
       kDefaultReporterTag,
       u"http://127.0.0.1:9/upload"},
      {"plain http elsewhere is refused",
       {{"collect-addr", u"http://collector.example/upload"}},
       0,
       kDefaultReporterTag,
       u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(StartService(c.switches));
    EXPECT_EQ(service_->report_uploader() != nullptr, c.limit > 0);
    if (service_->report_uploader() != nullptr) {
      EXPECT_EQ(service_->report_uploader()->max_reports_per_day(), c.limit);
    }
    EXPECT_EQ(service_->reporter_tag(), c.tag);
    EXPECT_EQ(service_->upload_address(), c.address);
    EXPECT_EQ(service_->pipe_name(), pipe_);
    service_.reset();
  }
}

TEST_F(ServiceTest, ASecondServiceOnThePipeFailsToStart) {
  ASSERT_TRUE(StartService({}));
  base::CommandLine same = switches_;
  CrashReportService second(&same);
  EXPECT_FALSE(second.Initialize(application_, crash_directory_.path(), crash_directory_.path()));
}

// A client that registers with the service of its pipe, waits for the test, and ends.
KILN_CHILD_PROCESS_TEST(ServiceClientChild, RegistersAndEnds) {
  if (!base::IsChildTestRun()) GTEST_SKIP() << "runs as a child only";
  crashlib::CrashDumpClient client(base::FilePath(), nullptr, nullptr, nullptr,
                                   crashlib::test::ChildSwitch(kChildPipeSwitch), nullptr);
  ASSERT_TRUE(client.IsConnected());
  crashlib::test::SignalReady();
  crashlib::test::AwaitRelease();
  base::FinishChildTest();
}

TEST_F(ServiceTest, TheLastClientsEndClosesTheServiceUnlessAnotherRegisters) {
  hold_close_wait_ = true;
  ASSERT_TRUE(StartService({{"daily-limit", u"5"}}));
  int32_t exit_code = -1;
  std::thread orchestrator([&] {
    auto start = [&](crashlib::test::TestChild* child) {
      EXPECT_TRUE(child->Start("ServiceClientChild.RegistersAndEnds", {{kChildPipeSwitch, pipe_}}));
      EXPECT_TRUE(child->AwaitReady());
    };
    crashlib::test::TestChild first, second, third;
    start(&first);
    start(&second);
    EXPECT_EQ(service_->clients_started(), 2);
    first.Release();
    second.Release();
    EXPECT_EQ(first.AwaitExitCode(), base::kChildTestPassed);
    EXPECT_EQ(second.AwaitExitCode(), base::kChildTestPassed);
    // The second end finds no client left and waits its second; a third registers meanwhile.
    EXPECT_TRUE(AwaitWaits(1));
    start(&third);
    EXPECT_EQ(service_->clients_started(), 3);
    ReleaseCloseWait();
    // The service stays; the third's end closes it.
    third.Release();
    EXPECT_EQ(third.AwaitExitCode(), base::kChildTestPassed);
    EXPECT_TRUE(AwaitWaits(2));
    ReleaseCloseWait();
  });
  exit_code = service_->RunMessageLoop();
  orchestrator.join();
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(service_->clients_started(), 3);
  EXPECT_EQ(service_->clients_ended(), 3);
  EXPECT_EQ(Waits(),
            (std::vector<int64_t>{kLastClientWaitMilliseconds, kLastClientWaitMilliseconds}));
}

TEST_F(ServiceTest, AnnotationFiles) {
  ASSERT_TRUE(StartService({{"reporter", u"svc"}}));
  const std::vector<crashlib::CustomInfoEntry> entries = {
      crashlib::MakeCustomInfoEntry(u"b", u"2"),
      crashlib::MakeCustomInfoEntry(u"a", u"1"),
      crashlib::MakeCustomInfoEntry(u"a", u"3"),             // the later entry wins
      crashlib::MakeCustomInfoEntry(u"rtag", u"client's"),   // the service's tag wins
      crashlib::MakeCustomInfoEntry(u"x:y\r\n", u"v\r\nw"),  // no line breaks, no ':' in keys
      crashlib::MakeCustomInfoEntry(u"wide", u"\u00e9\u20ac"),
  };
  crashlib::ClientRecord client(4242, entries, crashlib::BootClockMilliseconds());
  client.NoteDumpRequested();
  const std::u16string dump = MakeDump();
  CrashReportService::HandleDumpWritten(service_.get(), &client, &dump);
  const std::string expected =
      "a:3\nb:2\nrtag:svc\nrunning-time-ms:" + std::to_string(client.RunningTimeMilliseconds()) +
      "\nwide:\xE9\\u20AC\nxy:vw\n";
  EXPECT_EQ(ReadText(base::FilePath(dump.substr(0, dump.size() - 4) + u".txt")), expected);

  // Without registered entries: the running time and the tag.
  crashlib::ClientRecord bare(4243, {}, crashlib::BootClockMilliseconds());
  const std::u16string second = MakeDump("second");
  CrashReportService::HandleDumpWritten(service_.get(), &bare, &second);
  const std::string text = ReadText(crash_directory_.path().AddComponent(u"second.txt"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  EXPECT_EQ(text.rfind("rtag:svc\nrunning-time-ms:", 0), 0u) << text;

  // The file reads back as the table it was written from, cleaned as written.
  DumpAnnotations read;
  ASSERT_TRUE(ReadAnnotationFile(dump, &read));
  EXPECT_EQ(read, (DumpAnnotations{{u"a", u"3"},
                                   {u"b", u"2"},
                                   {u"rtag", u"svc"},
                                   {u"running-time-ms", base::ConvertUtf8ToWide(std::to_string(
                                                            client.RunningTimeMilliseconds()))},
                                   {u"wide", u"\u00e9\u20ac"},
                                   {u"xy", u"vw"}}));
  EXPECT_FALSE(
      ReadAnnotationFile(crash_directory_.path().AddComponent(u"none.dmp").value(), &read));

  // Missing arguments are logged, and nothing happens.
  CrashReportService::HandleDumpWritten(service_.get(), &bare, nullptr);
  CrashReportService::HandleDumpWritten(service_.get(), nullptr, &second);
  CrashReportService::HandleDumpWritten(nullptr, &bare, &second);
  EXPECT_EQ(ReadText(crash_directory_.path().AddComponent(u"second.txt")), text);
}

TEST_F(ServiceTest, TheDumpMovesOnlyToAnAbsoluteLocationWithoutParents) {
  ASSERT_TRUE(StartService({}));
  const std::u16string root = crash_directory_.path().value();
  // A regular file where a directory would have to be made.
  ASSERT_EQ(base::WriteWholeFile(crash_directory_.path().AddComponent(u"blocker"), "x", 1), 1);
  struct Case {
    const char* name;
    std::u16string location;  // empty: no location annotation
    bool moved;
  } cases[] = {
      {"no location", u"", false},
      {"a new absolute directory", root + u"/moved/deeper", true},
      {"a relative directory", u"relative/dir", false},
      {"a parent reference", root + u"/moved/../elsewhere", false},
      {"a directory that cannot be made", root + u"/blocker/inside", false},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<crashlib::CustomInfoEntry> entries;
    if (!c.location.empty()) {
      entries.push_back(crashlib::MakeCustomInfoEntry(kDumpLocationKey, c.location));
    }
    crashlib::ClientRecord client(1, entries, crashlib::BootClockMilliseconds());
    const std::string name = "dump-" + std::to_string(++round);
    const std::u16string dump = MakeDump(name);
    CrashReportService::HandleDumpWritten(service_.get(), &client, &dump);
    const base::FilePath directory(c.moved ? c.location : root);
    const std::u16string stem = base::ConvertUtf8ToWide(name);
    EXPECT_TRUE(base::IsExistingPath(directory.AddComponent(stem + u".dmp")));
    EXPECT_TRUE(base::IsExistingPath(directory.AddComponent(stem + u".txt")));
    EXPECT_EQ(base::IsExistingPath(base::FilePath(dump)), !c.moved);
  }
  EXPECT_FALSE(base::IsExistingPath(base::FilePath(root + u"/elsewhere")));
}

class UploadTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    ASSERT_TRUE(collector_.Start());
  }
  bool StartUploadingService(const char* limit = "5") {
    return StartService({{"daily-limit", base::ConvertUtf8ToWide(limit)},
                         {"collect-addr", base::ConvertUtf8ToWide(collector_.Url("/upload"))}});
  }
  std::string UploadRecord() {
    return ReadText(crash_directory_.path().AddComponent(u"uploads.log"));
  }
  crashlib::test::LoopbackHttpServer collector_;
};

TEST_F(UploadTest, ResultsDecideRetriesRecordsAndDeletion) {
  const std::vector<int64_t> once = {0};
  const std::vector<int64_t> all(std::begin(kUploadRetryWaits), std::end(kUploadRetryWaits));
  struct Case {
    const char* name;
    std::vector<int> statuses;  // the collector's answers, in order
    bool throttled;             // the day's limit is reached before the upload
    std::vector<int64_t> waits;
    int handled, uploaded;
    bool recorded;
  } cases[] = {
      {"accepted at once", {200}, false, once, 1, 1, true},
      {"accepted on the third attempt", {500, 503, 200}, false, {0, 900000, 3600000}, 1, 1, true},
      {"rejected: no retry", {404}, false, once, 1, 0, false},
      {"failing six times", {500, 500, 500, 500, 500, 500}, false, all, 0, 0, false},
      {"over the day's limit", {}, true, all, 0, 0, false},
  };
  int done = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(StartUploadingService());
    if (c.throttled) {
      const std::string today =
          crashlib::ReportSender::UtcDayText(static_cast<int64_t>(time(nullptr))) + " 5\n";
      ASSERT_GT(base::WriteWholeFile(crash_directory_.path().AddComponent(kCheckpointFileName),
                                     today.data(), static_cast<int>(today.size())),
                0);
    }
    for (int status : c.statuses) collector_.AddAnswer(status, "id-" + std::to_string(status));
    const size_t requests_before = collector_.requests().size();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waits_.clear();
    }
    crashlib::ClientRecord client(77, {crashlib::MakeCustomInfoEntry(u"ver", u"1.0")},
                                  crashlib::BootClockMilliseconds());
    const std::u16string dump = MakeDump();
    CrashReportService::HandleDumpWritten(service_.get(), &client, &dump);
    ASSERT_TRUE(AwaitUploadsDone(++done));
    EXPECT_EQ(Waits(), c.waits);
    EXPECT_EQ(collector_.requests().size() - requests_before, c.statuses.size());
    EXPECT_EQ(service_->dumps_handled(), c.handled);
    EXPECT_EQ(service_->dumps_uploaded(), c.uploaded);
    // The dump goes in every case; its annotations stay.
    EXPECT_FALSE(base::IsExistingPath(base::FilePath(dump)));
    EXPECT_TRUE(base::IsExistingPath(base::FilePath(dump.substr(0, dump.size() - 4) + u".txt")));
    const std::string record = UploadRecord();
    if (c.recorded) {
      // "seconds,report id"
      EXPECT_EQ(record.find(','), record.find_first_not_of("0123456789")) << record;
      EXPECT_EQ(record.substr(record.find(',')), ",id-200\n");
    } else {
      EXPECT_EQ(record, "");
    }
    if (c.uploaded > 0) {
      const std::string body = collector_.requests().back().body;
      for (const char* piece :
           {"name=\"ver\"", "name=\"rtag\"", "kiln-core", "name=\"running-time-ms\"",
            "name=\"kiln_crash_dump_file\"", "DUMP"}) {
        EXPECT_NE(body.find(piece), std::string::npos) << piece;
      }
    }
    service_.reset();
    base::DeletePath(crash_directory_.path().AddComponent(u"uploads.log"), false);
    base::DeletePath(crash_directory_.path().AddComponent(kCheckpointFileName), false);
  }
}

// The end of the uploads aborts one that waits for a collector that never answers; that dump and
// one written later stay, and nothing more is sent.
TEST_F(UploadTest, TheEndOfTheUploadsEndsOneThatWaitsAndKeepsTheDumps) {
  ASSERT_TRUE(StartUploadingService());
  collector_.AddSilence();
  crashlib::ClientRecord client(9, {}, crashlib::BootClockMilliseconds());
  const std::u16string dump = MakeDump("waiting");
  CrashReportService::HandleDumpWritten(service_.get(), &client, &dump);
  ASSERT_TRUE(collector_.AwaitRequests(1));
  service_->EndUploads();
  ASSERT_TRUE(AwaitUploadsDone(1));
  EXPECT_EQ(service_->dumps_handled(), 0);
  EXPECT_TRUE(base::IsExistingPath(base::FilePath(dump)));
  const std::u16string later = MakeDump("later");
  CrashReportService::HandleDumpWritten(service_.get(), &client, &later);
  service_.reset();
  EXPECT_TRUE(base::IsExistingPath(base::FilePath(later)));
  EXPECT_EQ(collector_.requests().size(), 1u);
  EXPECT_EQ(Waits(), std::vector<int64_t>{0});
  std::lock_guard<std::mutex> lock(mutex_);
  EXPECT_EQ(uploads_done_, 1);
}

// A collector that takes uploads and never answers does not hold the service: at its last
// client's end the send in progress is aborted and the queued ones never start, so the service
// ends within seconds and every dump stays for another run.
TEST_F(UploadTest, TheLastClientsEndEndsTheServiceWhileTheCollectorNeverAnswers) {
  ASSERT_TRUE(StartUploadingService());
  std::vector<std::u16string> dumps;
  crashlib::ClientRecord crashed(9, {}, crashlib::BootClockMilliseconds());
  for (const char* name : {"first", "second", "third"}) {
    collector_.AddSilence();
    dumps.push_back(MakeDump(name));
    CrashReportService::HandleDumpWritten(service_.get(), &crashed, &dumps.back());
  }
  ASSERT_TRUE(collector_.AwaitRequests(1));
  std::chrono::steady_clock::time_point client_gone;
  std::thread orchestrator([&] {
    crashlib::test::TestChild client;
    EXPECT_TRUE(client.Start("ServiceClientChild.RegistersAndEnds", {{kChildPipeSwitch, pipe_}}));
    EXPECT_TRUE(client.AwaitReady());
    client.Release();
    EXPECT_EQ(client.AwaitExitCode(), base::kChildTestPassed);
    client_gone = std::chrono::steady_clock::now();
  });
  EXPECT_EQ(service_->RunMessageLoop(), 0);
  orchestrator.join();
  service_.reset();
  const auto took = std::chrono::steady_clock::now() - client_gone;
  EXPECT_LT(took, std::chrono::seconds(5))
      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  for (const std::u16string& dump : dumps) {
    EXPECT_TRUE(base::IsExistingPath(base::FilePath(dump))) << base::ConvertWideToUtf8(dump);
  }
  EXPECT_EQ(collector_.requests().size(), 1u);
}

// Sets the file's modification time to `seconds` after the Unix epoch.
void SetModificationTime(const std::u16string& path, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, base::FilePath(path).ToUtf8Text().c_str(), times, 0), 0);
}

// An earlier run kept its dumps (uploading was off); the next run lists them, oldest first and
// only plain "*.dmp" files, and offers them as it offers new dumps: with their annotations and
// its own tag, never one that asked to skip, and at most the day's limit of them. What the
// collector took is listed by the crash reporter's report list.
TEST_F(UploadTest, DumpsKeptByAnEarlierRunAreListedAndOfferedAsNewOnesAre) {
  ASSERT_TRUE(StartService({{"reporter", u"earlier-run"}}));
  crashlib::ClientRecord client(21, {crashlib::MakeCustomInfoEntry(u"ver", u"3.0")},
                                crashlib::BootClockMilliseconds());
  crashlib::ClientRecord skipping(22, {crashlib::MakeCustomInfoEntry(kSkipUploadKey, u"")},
                                  crashlib::BootClockMilliseconds());
  const std::u16string newer = MakeDump("newer");
  const std::u16string skipped = MakeDump("skipped");
  const std::u16string older = MakeDump("older");
  CrashReportService::HandleDumpWritten(service_.get(), &client, &newer);
  CrashReportService::HandleDumpWritten(service_.get(), &skipping, &skipped);
  CrashReportService::HandleDumpWritten(service_.get(), &client, &older);
  service_.reset();
  SetModificationTime(older, 1000000000);
  SetModificationTime(skipped, 1000000100);
  SetModificationTime(newer, 1000000200);
  // Neither a link nor a file of another name is a kept dump.
  const std::u16string link = crash_directory_.path().AddComponent(u"link.dmp").value();
  ASSERT_EQ(symlink(base::FilePath(older).ToUtf8Text().c_str(),
                    base::FilePath(link).ToUtf8Text().c_str()),
            0);
  ASSERT_EQ(base::WriteWholeFile(crash_directory_.path().AddComponent(u"older.dmp.bak"), "DUMP", 4),
            4);

  collector_.AddAnswer(200, "kept-1");
  ASSERT_TRUE(StartUploadingService("1"));
  EXPECT_EQ(service_->kept_dumps(), (std::vector<std::u16string>{older, skipped, newer}));
  // The day's limit of one: the oldest goes now, the newer one waits for a later start.
  ASSERT_TRUE(AwaitUploadsDone(1));
  ASSERT_EQ(collector_.requests().size(), 1u);
  const std::string body = collector_.requests()[0].body;
  for (const char* piece :
       {"name=\"ver\"", "3.0", "kiln-core", "name=\"kiln_crash_dump_file\"", "DUMP"}) {
    EXPECT_NE(body.find(piece), std::string::npos) << piece;
  }
  EXPECT_EQ(body.find("earlier-run"), std::string::npos);
  EXPECT_FALSE(base::IsExistingPath(base::FilePath(older)));
  EXPECT_TRUE(base::IsExistingPath(base::FilePath(skipped)));
  EXPECT_TRUE(base::IsExistingPath(base::FilePath(newer)));
  EXPECT_TRUE(base::IsExistingPath(base::FilePath(link)));
  const std::vector<CrashReportRecord> listed =
      GetCrashReportClient()->ListReports(crash_directory_.path());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].text, "kept-1");
  EXPECT_GE(listed[0].number, static_cast<int32_t>(time(nullptr)) - 600);
  service_.reset();

  // The next start finds what stayed and offers the newer one.
  collector_.AddAnswer(200, "kept-2");
  ASSERT_TRUE(StartUploadingService("5"));
  EXPECT_EQ(service_->kept_dumps(), (std::vector<std::u16string>{skipped, newer}));
  ASSERT_TRUE(AwaitUploadsDone(2));
  EXPECT_EQ(collector_.requests().size(), 2u);
  EXPECT_FALSE(base::IsExistingPath(base::FilePath(newer)));
  EXPECT_EQ(GetCrashReportClient()->ListReports(crash_directory_.path()).size(), 2u);
}

TEST_F(UploadTest, NothingIsSentWhenSkippedOrWithoutCollectorOrLimit) {
  struct Case {
    const char* name;
    bool skip;
    const char* limit;
    bool collector;
  } cases[] = {
      {"the client asked to skip", true, "5", true},
      {"no collector", false, "5", false},
      {"uploading off", false, "0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.collector) {
      ASSERT_TRUE(StartUploadingService(c.limit));
    } else {
      ASSERT_TRUE(StartService({{"daily-limit", base::ConvertUtf8ToWide(c.limit)}}));
    }
    std::vector<crashlib::CustomInfoEntry> entries;
    if (c.skip) entries.push_back(crashlib::MakeCustomInfoEntry(kSkipUploadKey, u""));
    crashlib::ClientRecord client(5, entries, crashlib::BootClockMilliseconds());
    const std::u16string dump = MakeDump();
    CrashReportService::HandleDumpWritten(service_.get(), &client, &dump);
    // Nothing was queued: the dump and its annotations are in place at once, and stay.
    EXPECT_TRUE(base::IsExistingPath(base::FilePath(dump)));
    EXPECT_TRUE(base::IsExistingPath(base::FilePath(dump.substr(0, dump.size() - 4) + u".txt")));
    service_.reset();
    EXPECT_TRUE(base::IsExistingPath(base::FilePath(dump)));
    EXPECT_TRUE(collector_.requests().empty());
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(uploads_done_, 0);
  }
}

}  // namespace
}  // namespace app
