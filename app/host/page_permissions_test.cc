/*
 * Runs outside links and permission requests through the real code, with a shell test environment
 * in place of the desktop. A test posts a request, lets the main loop drain with Settle, then
 * reads what reached the opener with Opened. The permission handler is process-wide, so the
 * fixture removes it after each test.
 */
#include "app/host/page_permissions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/host/test/shell_test_environment.h"
#include "base/callback/bind.h"
#include "base/tasks/task_loop.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/threads/host_threads.h"
#include "win/shell/shell_opener.h"

namespace app {
namespace {

class PagePermissionsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(environment_.Create());
    ASSERT_TRUE(threads_.Start());
  }
  // A test's handler may capture the test's locals by reference; left installed, it would be
  // called in a later test with those locals gone.
  void TearDown() override { SetPagePermissionHandler(nullptr); }

  // Runs the main loop until the tasks posted so far (and those they post at once) ran.
  void Settle() {
    // The quit task is queued behind the tasks already posted, so they run before the loop ends.
    // `run` is on the stack, which works because Run returns only after that task has used it.
    base::LoopRun run;
    runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                   base::BindOnce(&base::LoopRun::Quit, &run));
    run.Run();
  }

  // Reading also clears the recorded requests, so each call gives only what was opened since the
  // call before.
  std::vector<std::string> Opened() {
    std::vector<std::string> targets;
    for (const win::ShellOpenRequest& request : win::GetShellOpenRequests()) {
      targets.push_back(base::ConvertWideToUtf8(request.target));
    }
    win::ClearShellOpenRequests();
    return targets;
  }

  // Members are destroyed in reverse order, so the threads go before the environment they were
  // started in.
  test::ShellTestEnvironment environment_;
  runtime_base::HostThreads threads_;
};

TEST_F(PagePermissionsTest, OnlyAllowedUrlsReachTheOpenerAsOneArgument) {
  PageHostRecord record("https://app.test");
  struct Case {
    const char* url;
    bool opened;
  } cases[] = {
      {"https://example.test/a b?q=\"x\";rm -rf", true},
      {"http://example.test/", true},
      {"mailto:someone@example.test", true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"not a url", false},
      {"", false},
      {"ftp://example.test/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // True is expected for refused URLs as well, since the result says only that the request was
    // posted.
    EXPECT_TRUE(OnOutsideSchemeRequest(c.url, record.GetWeakLink()));
    Settle();
    const std::vector<std::string> opened = Opened();
    if (c.opened) {
      // An ASSERT, not an EXPECT: it leaves the test before opened[0] is read from an empty
      // vector.
      ASSERT_EQ(opened.size(), 1u);
      // The expected value is the parser's text rather than the literal, because that form is what
      // the opener is given.
      EXPECT_EQ(opened[0], runtime_base::ParsedUrl(c.url).text());
    } else {
      EXPECT_TRUE(opened.empty());
    }
  }
}

TEST_F(PagePermissionsTest, TheHandlerDecidesAndAGonePageOpensNothing) {
  std::vector<PermissionRequest> asked;
  int32_t status = 1;
  SetPagePermissionHandler(
      [&](const PermissionRequest& request, base::Callback<void(int32_t)> answer) {
        asked.push_back(request);
        answer.RunOnce(status);
      });
  auto record = std::make_unique<PageHostRecord>("https://app.test");
  OnOutsideSchemeRequest("https://example.test/", record->GetWeakLink());
  Settle();
  EXPECT_TRUE(Opened().empty()) << "status 1 refuses";
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, kPermissionOpenOutside);
  EXPECT_EQ(asked[0].origin, "https://app.test");
  EXPECT_EQ(asked[0].url, "https://example.test/");

  // The handler captured `status` by reference, so this changes the answer of the one already
  // installed.
  status = 0;
  OnOutsideSchemeRequest("https://example.test/", record->GetWeakLink());
  Settle();
  EXPECT_EQ(Opened(), std::vector<std::string>{"https://example.test/"});
  // Granted, but still not on the allow-list.
  OnOutsideSchemeRequest("javascript:alert(1)", record->GetWeakLink());
  Settle();
  EXPECT_TRUE(Opened().empty());

  // Three requests are recorded by now, the "javascript:" one included, because permission is
  // asked before the allow-list is checked. Clearing them lets the last check see only the request
  // that follows.
  asked.clear();
  OnOutsideSchemeRequest("https://example.test/", record->GetWeakLink());
  record.reset();  // the page goes before the posted task runs
  Settle();
  EXPECT_TRUE(Opened().empty());
  EXPECT_TRUE(asked.empty()) << "nothing is asked for a page that is gone";
}

// With no handler the answer comes inside RequestPagePermission itself, so no Settle is needed
// before the check. Three kinds give three entries, which also shows that each callback ran once.
TEST_F(PagePermissionsTest, WithoutAHandlerEveryRequestIsGranted) {
  PageHostRecord record("https://app.test");
  std::vector<bool> answers;
  for (int32_t kind : {kPermissionMediaAccess, kPermissionPageFeature, kPermissionOpenOutside}) {
    RequestPagePermission(
        &record, PermissionRequest{kind, record.origin(), ""},
        base::BindOnce([](std::vector<bool>* out, bool granted) { out->push_back(granted); },
                       &answers));
  }
  EXPECT_EQ(answers, (std::vector<bool>{true, true, true}));
}

}  // namespace
}  // namespace app
