/*
 * Runs the handlers through real fetches on a network test thread and compares error, body, status
 * and MIME type. The fixture installs a job factory on that thread before the test body and
 * removes it there afterwards. The second test goes below the fetch helper and checks that a start
 * still queued when its request is cancelled, or its job destroyed, reaches no delegate.
 */
#include "app/api/network/builtin_scheme_handlers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/services/partitions/empty_response_job.h"
#include "app/test/temp_file.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/loader/url_request.h"

namespace app {
namespace {

class BuiltinSchemeHandlersTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(file_.ok());
    file_path_ = file_.path();
    net_.RunOn([this] {
      auto factory = std::make_unique<RequestJobFactory>(net_.context());
      factory->SetSchemeHandler("plain", std::make_unique<PlainSchemeHandler>());
      // The name given here decides the outcome for this shared class: "data" yields a body,
      // "nothing" ends in kNetUnknownUrlScheme.
      factory->SetSchemeHandler("data", std::make_unique<NamedSchemeHandler>("data"));
      factory->SetSchemeHandler("nothing", std::make_unique<NamedSchemeHandler>("nothing"));
      factory->SetSchemeHandler("file",
                                std::make_unique<FileSchemeHandler>(net_.thread().Runner()));
      net_.context()->set_job_factory(std::move(factory));
    });
  }
  void TearDown() override {
    net_.RunOn([this] { net_.context()->set_job_factory(nullptr); });
  }

  runtime_base::NetworkTestThread net_;
  ScopedTempFile file_{"kiln-builtin", "on disk"};
  std::string file_path_;
};

TEST_F(BuiltinSchemeHandlersTest, EachHandlerServesItsScheme) {
  struct Case {
    std::string url;
    int error;
    std::string body;
    std::string mime;
  };
  const Case cases[] = {
      {"plain://anything/at/all", 0, "", "text/html"},
      {"data:text/plain,named", 0, "named", "text/plain"},
      {"nothing://x", runtime_base::kNetUnknownUrlScheme, "", ""},
      {"file://" + file_path_, 0, "on disk", ""},
      {"file://elsewhere" + file_path_, runtime_base::kNetFileNotFound, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    runtime_base::FetchResult result = net_.Fetch(c.url);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.body, c.body);
    // A failed fetch has its empty body checked above, but its headers are not looked at.
    if (c.error != 0) continue;
    EXPECT_EQ(result.headers.status_code(), 200);
    if (!c.mime.empty()) {
      EXPECT_EQ(result.headers.MimeType(), c.mime);
    }
  }
}

// Both callbacks feed one counter, so a total of 0 rules out either of them.
class SilentDelegate : public runtime_base::UrlRequest::Delegate {
 public:
  void OnResponseStarted(runtime_base::UrlRequest*, int) override { ++calls; }
  void OnReadCompleted(runtime_base::UrlRequest*, int) override { ++calls; }
  int calls = 0;
};

TEST_F(BuiltinSchemeHandlersTest, EmptyJobGoneBeforeItsStartTaskReportsNothing) {
  SilentDelegate delegate;
  std::unique_ptr<runtime_base::UrlRequest> request;
  net_.RunOn([&] {
    request = std::make_unique<runtime_base::UrlRequest>(
        net_.context(), runtime_base::ParsedUrl("plain://x"), &delegate);
    // Killed in the task that started it: the posted start finds a dead link.
    request->Start();
    request->Cancel();
    // A job destroyed right after Start: its posted start must not touch it.
    auto job = std::make_unique<EmptyResponseJob>(request.get());
    job->Start();
    job.reset();
    std::string mime;
    EmptyResponseJob probe(request.get());
    EXPECT_TRUE(probe.GetMimeType(&mime));
    EXPECT_EQ(mime, "text/html");
  });
  // A later task on the same thread destroys the request, after the one that posted the starts, so
  // those can run first.
  net_.RunOn([&] { request.reset(); });
  EXPECT_EQ(delegate.calls, 0);
}

}  // namespace
}  // namespace app
