#include "crashlib/report_sender.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "base/files/file_system_queries.h"
#include "base/files/system_library.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/text/utf_conversion.h"
#include "base/time/time_values.h"
#include "crashlib/test/loopback_http_server.h"

namespace crashlib {
namespace {

class ReportSenderTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.CreateUnique());
    ASSERT_TRUE(collector_.Start());
    dump_ = scratch_.path().AddComponent(u"a.dmp");
    ASSERT_EQ(base::WriteWholeFile(dump_, "DUMPBYTES", 9), 9);
    checkpoint_ = scratch_.path().AddComponent(u"checkpoint.txt");
  }

  ReportResult Send(ReportSender* sender, std::u16string* id) {
    return sender->SendCrashReport(base::ConvertUtf8ToWide(collector_.Url("/upload")),
                                   {{u"rtag", u"kiln-test"}, {u"ver", u"1.0"}},
                                   {{u"kiln_crash_dump_file", dump_.value()}}, id);
  }

  std::string Checkpoint() {
    std::string text;
    base::ReadWholeFile(checkpoint_, &text);
    return text;
  }

  base::TemporaryDirectory scratch_;
  test::LoopbackHttpServer collector_;
  base::FilePath dump_;
  base::FilePath checkpoint_;
};

TEST_F(ReportSenderTest, UsageExample) {
  ReportSender sender(checkpoint_);
  sender.set_max_reports_per_day(100);
  collector_.AddAnswer(200, " report-42\r\n");
  std::u16string id;
  EXPECT_EQ(Send(&sender, &id), kReportSucceeded);
  EXPECT_EQ(id, u"report-42");  // line ends and blanks stripped
  ASSERT_TRUE(collector_.AwaitRequests(1));
  const test::LoopbackHttpServer::Request request = collector_.requests()[0];
  EXPECT_EQ(request.head.rfind("POST /upload ", 0), 0u) << request.head;
  EXPECT_NE(request.head.find("multipart/form-data"), std::string::npos);
  EXPECT_EQ(request.head.find("Expect:"), std::string::npos);
  for (const char* piece : {"name=\"rtag\"", "kiln-test", "name=\"ver\"", "1.0",
                            "name=\"kiln_crash_dump_file\"", "filename=\"a.dmp\"", "DUMPBYTES"}) {
    EXPECT_NE(request.body.find(piece), std::string::npos) << piece;
  }
  EXPECT_EQ(Checkpoint(), ReportSender::UtcDayText(time(nullptr)) + " 1\n");
}

TEST_F(ReportSenderTest, AnswersGiveTheResult) {
  struct Case {
    const char* name;
    int status;
    ReportResult result;
  } cases[] = {
      {"created", 201, kReportSucceeded},   {"bad request", 400, kReportRejected},
      {"not found", 404, kReportRejected},  {"edge of the client errors", 499, kReportRejected},
      {"server error", 500, kReportFailed}, {"redirect, not followed", 302, kReportFailed},
  };
  ReportSender sender(checkpoint_);
  sender.set_max_reports_per_day(100);
  size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    collector_.AddAnswer(c.status, "answer");
    std::u16string id = u"untouched";
    EXPECT_EQ(Send(&sender, &id), c.result);
    EXPECT_EQ(id, c.result == kReportSucceeded ? u"answer" : u"untouched");
    EXPECT_TRUE(collector_.AwaitRequests(++sent));
  }
  // Only successes count toward the limit.
  EXPECT_EQ(Checkpoint(), ReportSender::UtcDayText(time(nullptr)) + " 1\n");
}

TEST_F(ReportSenderTest, FailuresWithoutAnAnswer) {
  ReportSender sender(checkpoint_);
  sender.set_max_reports_per_day(100);
  std::u16string id;
  // A file that is not there.
  EXPECT_EQ(
      sender.SendCrashReport(base::ConvertUtf8ToWide(collector_.Url("/")), {},
                             {{u"f", scratch_.path().AddComponent(u"gone.dmp").value()}}, &id),
      kReportFailed);
  // Nobody listens.
  EXPECT_EQ(sender.SendCrashReport(u"http://127.0.0.1:1/upload", {}, {}, &id), kReportFailed);
  // Refused addresses are never connected to.
  EXPECT_EQ(sender.SendCrashReport(u"http://collector.example/upload", {}, {}, &id), kReportFailed);
  EXPECT_LE(collector_.requests().size(), 1u);  // at most the cut-off request of the missing file
  EXPECT_EQ(Checkpoint(), "");
}

// A collector that takes the report and never answers costs one attempt of the total time limit,
// a failure; an abort ends a send that waits on it at once, and every later send too.
TEST_F(ReportSenderTest, ASilentCollectorTimesOutAndAnAbortEndsTheWait) {
  EXPECT_EQ(ReportSender(checkpoint_).connect_time_limit(), kReportConnectTimeLimit);
  EXPECT_EQ(ReportSender(checkpoint_).total_time_limit(), kReportTotalTimeLimit);
  ReportSender timed(checkpoint_);
  timed.set_max_reports_per_day(100);
  timed.set_time_limits(base::Duration::FromSeconds(5), base::Duration::FromMilliseconds(300));
  collector_.AddSilence();
  std::u16string id = u"untouched";
  EXPECT_EQ(Send(&timed, &id), kReportFailed);
  EXPECT_EQ(id, u"untouched");
  ASSERT_TRUE(collector_.AwaitRequests(1));

  ReportSender waiting(checkpoint_);
  waiting.set_max_reports_per_day(100);
  collector_.AddSilence();
  ReportResult result = kReportSucceeded;
  std::thread sending([&] { result = Send(&waiting, &id); });
  // The report is with the collector and the send waits for an answer that never comes.
  ASSERT_TRUE(collector_.AwaitRequests(2));
  waiting.Abort();
  sending.join();
  EXPECT_EQ(result, kReportFailed);
  collector_.AddAnswer(200, "never sent");
  EXPECT_EQ(Send(&waiting, &id), kReportFailed);
  EXPECT_EQ(collector_.requests().size(), 2u);
  EXPECT_EQ(Checkpoint(), "");
}

// A loopback listener whose queue of connections waiting to be accepted is full, so that the
// system drops every further connection request: an address that never accepts.
class FullListener {
 public:
  FullListener() {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener_, 0) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    // Never accepted: it fills the queue of a listener with no room for more.
    waiting_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (waiting_ < 0 || connect(waiting_, reinterpret_cast<sockaddr*>(&address), size) != 0) {
      port_ = 0;
    }
  }
  ~FullListener() {
    if (waiting_ >= 0) close(waiting_);
    if (listener_ >= 0) close(listener_);
  }
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int waiting_ = -1;
  int port_ = 0;
};

// The connect limit ends a send whose collector never takes the connection, long before the
// total limit would.
TEST_F(ReportSenderTest, ACollectorThatNeverAcceptsFailsAtTheConnectLimit) {
  FullListener full;
  ASSERT_NE(full.port(), 0);
  ReportSender sender(checkpoint_);
  sender.set_max_reports_per_day(100);
  sender.set_time_limits(base::Duration::FromMilliseconds(200), base::Duration::FromSeconds(120));
  const std::u16string url =
      u"http://127.0.0.1:" + base::ConvertUtf8ToWide(std::to_string(full.port())) + u"/upload";
  std::u16string id = u"untouched";
  const base::MonotonicTime start = base::MonotonicTime::Now();
  EXPECT_EQ(sender.SendCrashReport(url, {}, {{u"kiln_crash_dump_file", dump_.value()}}, &id),
            kReportFailed);
  EXPECT_LT(base::MonotonicTime::Now() - start, base::Duration::FromSeconds(60));
  EXPECT_EQ(id, u"untouched");
  EXPECT_EQ(Checkpoint(), "");
}

// Without the transfer library no collector is allowed, with the reason, and a send fails
// without touching the dump. (In a child of its own: the library is loaded once per process.)
TEST_F(ReportSenderTest, AMissingTransferLibraryRefusesTheCollectorAndKeepsTheDump) {
  EXPECT_EXIT(
      {
        base::RefuseSystemLibraryForTesting("libcurl.so.4");
        std::string why;
        const bool allowed = ReportSender::IsAllowedCollectorAddress(u"https://c.example/", &why);
        ReportSender sender(checkpoint_);
        sender.set_max_reports_per_day(100);
        std::u16string id = u"untouched";
        const ReportResult result = Send(&sender, &id);
        fprintf(stderr, "allowed %d (%s), result %d, dump kept %d, requests %zu\n", allowed,
                why.c_str(), result, base::IsExistingPath(dump_), collector_.requests().size());
        _exit(0);
      },
      testing::ExitedWithCode(0),
      "allowed 0 \\(the transfer library cannot be loaded\\), result 0, dump kept 1, requests 0");
}

TEST_F(ReportSenderTest, TheDailyLimitHoldsAcrossSenders) {
  ReportSender sender(checkpoint_);
  sender.set_max_reports_per_day(2);
  collector_.AddAnswer(200, "one");
  collector_.AddAnswer(200, "two");
  std::u16string id;
  EXPECT_EQ(Send(&sender, &id), kReportSucceeded);
  EXPECT_EQ(Send(&sender, &id), kReportSucceeded);
  EXPECT_EQ(Send(&sender, &id), kReportThrottled);
  // The count is in the file: a new sender is throttled too, and nothing more was sent.
  ReportSender later(checkpoint_);
  later.set_max_reports_per_day(2);
  EXPECT_EQ(Send(&later, &id), kReportThrottled);
  EXPECT_EQ(collector_.requests().size(), 2u);

  // Another day's count, or a file that makes no sense, counts as no report today.
  for (const char* text : {"1999-12-31 2\n", "garbage", "2000-01-01 -5\n"}) {
    SCOPED_TRACE(text);
    ASSERT_GT(base::WriteWholeFile(checkpoint_, text, static_cast<int>(strlen(text))), 0);
    collector_.AddAnswer(200, "again");
    EXPECT_EQ(Send(&later, &id), kReportSucceeded);
  }
  // A limit of 0 sends nothing.
  ReportSender none(scratch_.path().AddComponent(u"other.txt"));
  EXPECT_EQ(Send(&none, &id), kReportThrottled);
}

TEST(ReportSenderAddressTest, OnlySafeCollectors) {
  struct Case {
    const char16_t* url;
    bool allowed;
  } cases[] = {
      {u"https://collector.example/upload", true},
      {u"HTTPS://collector.example/upload", true},
      {u"http://127.0.0.1:8080/upload", true},
      {u"http://127.5.6.7/upload", true},
      {u"http://localhost/upload", true},
      {u"http://LocalHost:99/upload", true},
      {u"http://[::1]:8080/upload", true},
      {u"http://collector.example/upload", false},
      {u"http://127.0.0.1.collector.example/upload", false},
      {u"http://10.0.0.1/upload", false},
      {u"ftp://127.0.0.1/upload", false},
      {u"file:///etc/passwd", false},
      {u"", false},
      {u"not an address", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::ConvertWideToUtf8(c.url));
    std::string why;
    EXPECT_EQ(ReportSender::IsAllowedCollectorAddress(c.url, &why), c.allowed) << why;
    EXPECT_EQ(why.empty(), c.allowed);
  }
}

TEST(ReportSenderAddressTest, UtcDays) {
  EXPECT_EQ(ReportSender::UtcDayText(0), "1970-01-01");
  EXPECT_EQ(ReportSender::UtcDayText(951782400), "2000-02-29");
  EXPECT_EQ(ReportSender::UtcDayText(951868799), "2000-02-29");
  EXPECT_EQ(ReportSender::UtcDayText(951868800), "2000-03-01");
}

}  // namespace
}  // namespace crashlib
