// A page contents with a real page process (this test program started again as the page, by the
// HostedPageChild test): navigations that move the page to another site's process, certificate
// errors, the sized page view, console messages, full-screen requests, the page's zoom and the end
// of the page's process.

#include "runtime_base/page/hosted_page_contents.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <v8.h>

#include "base/callback/bind.h"
#include "base/process/command_line.h"
#include "base/process/test/process_end_watch.h"
#include "base/tasks/task_loop.h"
#include "base/test/log_capture.h"
#include "base/text/base64.h"
#include "base/text/utf_conversion.h"
#include "engine/frame/page/page_document_engine.h"
#include "engine/frame/page/test/hosted_page_test_support.h"
#include "runtime_base/loader/data_request_job.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/resource_digest.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/page/document_page.h"
#include "runtime_base/page/page_contents_requests.h"
#include "runtime_base/page/page_messages.h"
#include "runtime_base/page/page_script_engine.h"
#include "runtime_base/page/zoom_service.h"
#include "runtime_base/plugins/plugin_host.h"
#include "runtime_base/process/child_process_observer.h"
#include "runtime_base/process/process_clients.h"
#include "runtime_base/process/test/page_child.h"
#include "runtime_base/threads/host_threads.h"

namespace runtime_base {
namespace {

// The main process's client of these tests, which moves a navigation to another site than the
// page's current one to a new process.
class MovingMainClient final : public ChildTestMainClient {
 public:
  MovingMainClient() : ChildTestMainClient("HostedPageChild.RunsAsThePage") {}
  void DecideNavigationInstance(HostedPage* page, RequestContextGetter* browsing_context,
                                SiteProcessGroup* current, const ParsedUrl& url,
                                base::RefPtr<SiteProcessGroup>* new_instance) override {
    ++asked;
    asked_page = page;
    asked_context = browsing_context;
    asked_child = current->child_id();
    if (current->IsSameSite(url)) return;
    *new_instance = SiteProcessGroup::CreateForNavigation(browsing_context, url);
    given_child = (*new_instance)->child_id();
  }

  int asked = 0;
  HostedPage* asked_page = nullptr;
  RequestContextGetter* asked_context = nullptr;
  int32_t asked_child = 0;
  int32_t given_child = 0;
};

// `path` on `server` under the host name localhost: another site than 127.0.0.1's.
std::string OnOtherHost(const LoopbackHttpServer& server, const std::string& path) {
  std::string url = server.Url(path);
  return url.replace(url.find("127.0.0.1"), 9, "localhost");
}

// A page contents whose loads, messages and ends of child processes its recorder notes.
struct ObservedPage {
  explicit ObservedPage(base::RefPtr<RequestContextGetter> getter)
      : contents(std::make_unique<HostedPageContents>(std::move(getter))),
        recorder(contents.get()) {
    contents->AddLoadObserver(&recorder);
    contents->set_delegate(&recorder);
    AddChildProcessObserver(&recorder);
  }
  ~ObservedPage() {
    RemoveChildProcessObserver(&recorder);
    contents->RemoveLoadObserver(&recorder);
    contents.reset();
  }

  std::unique_ptr<HostedPageContents> contents;
  HostedPageRecorder recorder;
};

// Tests whose main process's client moves navigations to another site, with the host threads
// running and a request context.
class MovingPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv(kHostedPageChildVariable, "1", 1);
    SetMainProcessClient(&client_);
    ASSERT_TRUE(threads_.Start());
  }
  void TearDown() override {
    getter_->DropContext();
    SetMainProcessClient(nullptr);
    unsetenv(kHostedPageChildVariable);
  }

  // A page that has loaded `url` (its events taken).
  std::unique_ptr<ObservedPage> OpenPage(const std::string& url) {
    auto page = std::make_unique<ObservedPage>(getter_);
    EXPECT_TRUE(page->contents->navigator()->LoadUrl(ParsedUrl(url), {}));
    page->recorder.RunUntil("finish " + ParsedUrl(url).path());
    page->recorder.Take();
    return page;
  }

  MovingMainClient client_;
  HostThreads threads_;
  base::RefPtr<HostedPageRequestGetter> getter_ = base::MakeRefCounted<HostedPageRequestGetter>();
};

// A navigation the client gives a new instance starts that instance's page process and commits
// there; the old process is asked to end only after the commit, and the page, its identity and
// its site are the new process's from then on. A load that fails on the way ends the new process
// and leaves the page in its old one. The first document and same-site loads stay put, and
// history moves are asked too.
TEST_F(MovingPageTest, AnotherSitesDocumentMovesThePageToANewProcess) {
  MovingMainClient& client = client_;
  LoopbackHttpServer server;
  ServeHostedPageAnswer(&server, "/a", "text/html", "<title>A</title><script>report('a')</script>");
  ServeHostedPageAnswer(&server, "/b", "text/html", "<title>B</title><script>report('b')</script>");
  ServeHostedPageAnswer(
      &server, "/c", "text/html",
      "<title>C</title><script src='/c.js'></script><script>report('c')</script>");
  ServeHostedPageAnswer(&server, "/c.js", "text/javascript", "report('c script')");
  ASSERT_TRUE(server.Start());
  const std::string elsewhere = OnOtherHost(server, "/c");
  std::unique_ptr<ObservedPage> page = OpenPage(server.Url("/a"));
  std::unique_ptr<HostedPageContents>& contents = page->contents;
  HostedPageRecorder& recorder = page->recorder;
  EXPECT_EQ(client.asked, 0) << "the first document loads where the page started";
  const int32_t first_child = contents->process()->child_id();
  const int32_t first_pid = contents->process()->process_id();
  base::ProcessEndWatch first_process(first_pid);
  ASSERT_NE(contents->site_process_group(), nullptr);
  EXPECT_EQ(contents->site_process_group()->child_id(), first_child);

  ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/b")), {}));
  EXPECT_EQ(contents->pending_process(), nullptr);
  recorder.RunUntil("finish /b");
  EXPECT_EQ(client.asked, 1);
  EXPECT_EQ(client.asked_page, contents.get());
  EXPECT_EQ(client.asked_context, getter_.get());
  EXPECT_EQ(client.asked_child, first_child);
  EXPECT_EQ(contents->process()->process_id(), first_pid) << "same site, same process";
  recorder.Take();

  ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(elsewhere), {}));
  ASSERT_NE(contents->pending_process(), nullptr);
  EXPECT_EQ(contents->pending_process()->child_id(), client.given_child);
  EXPECT_EQ(contents->process()->child_id(), first_child) << "until the commit";
  EXPECT_EQ(contents->GetProcessHost()->GetId(), first_child);
  recorder.RunUntil("finish /c");
  recorder.RunUntil("ended child " + std::to_string(first_child));
  const int commit = recorder.IndexOf("commit /c");
  ASSERT_GE(commit, 0);
  EXPECT_GT(recorder.IndexOf("ended child " + std::to_string(first_child)), commit);
  std::vector<std::string> moved = recorder.Take();
  moved.erase(std::remove(moved.begin(), moved.end(), "ended child " + std::to_string(first_child)),
              moved.end());
  EXPECT_EQ(moved, (std::vector<std::string>{"start /c", "commit /c", "title C", "main c script",
                                             "main c", "finish /c"}));
  EXPECT_TRUE(first_process.AwaitGone());
  const int32_t second_child = client.given_child;
  const int32_t second_pid = contents->process()->process_id();
  EXPECT_EQ(contents->pending_process(), nullptr);
  EXPECT_EQ(contents->process()->child_id(), second_child);
  EXPECT_NE(second_pid, first_pid);
  EXPECT_EQ(contents->GetProcessHost()->GetId(), second_child);
  EXPECT_EQ(contents->site_process_group()->child_id(), second_child);
  EXPECT_EQ(contents->site_process_group()->site_url().text(), "http://localhost/");
  EXPECT_EQ(contents->title(), u"C");
  EXPECT_EQ(contents->document_bytes().find("<title>C</title>"), 0u);
  ASSERT_EQ(contents->loaded_resources().size(), 1u);

  // Another site that cannot be reached: the new process ends, the page stays where it was.
  ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl("http://127.0.0.1:1/"), {}));
  ASSERT_NE(contents->pending_process(), nullptr);
  const int32_t failed_child = contents->pending_process()->child_id();
  recorder.RunUntil("fail " + std::to_string(kNetConnectionRefused));
  EXPECT_EQ(contents->pending_process(), nullptr);
  recorder.RunUntil("ended child " + std::to_string(failed_child));
  EXPECT_EQ(recorder.Take(),
            (std::vector<std::string>{"start /", "fail " + std::to_string(kNetConnectionRefused),
                                      "ended child " + std::to_string(failed_child)}));
  EXPECT_EQ(contents->process()->process_id(), second_pid);
  EXPECT_EQ(contents->GetProcessHost()->GetId(), second_child);
  EXPECT_EQ(contents->url().text(), elsewhere);

  // Back to the first site: a history move is asked too, and moves.
  ASSERT_TRUE(contents->navigator()->GoBack());
  ASSERT_NE(contents->pending_process(), nullptr);
  recorder.RunUntil("finish /b");
  recorder.RunUntil("ended child " + std::to_string(second_child));
  EXPECT_EQ(contents->process()->child_id(), client.given_child);
  EXPECT_EQ(contents->title(), u"B");
  EXPECT_EQ(recorder.IndexOf("gone 0"), -1) << "a retired process is no page process gone";
}

// Holds a server's answer until the test opens it (from another thread).
class Gate {
 public:
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// Opens a gate when it goes, so that a server's answer waiting there ends before the server does.
struct OpenAtExit {
  ~OpenAtExit() { gate->Open(); }
  Gate* gate;
};

// The new process of a moving navigation may end before the commit: the document then commits
// in the old process. A load stopped on its way ends its new process at once.
TEST_F(MovingPageTest, ANewProcessThatEndsBeforeTheCommitLeavesTheLoadToTheOldOne) {
  Gate slow_gate, stopped_gate;
  // The answers' body outlives the server, whose threads may still write it as the test ends.
  const std::string slow_body = "<title>Slow</title><script>report('slow')</script>";
  LoopbackHttpServer server;
  ServeHostedPageAnswer(&server, "/a", "text/html", "<title>A</title>");
  server.Route("/slow", [&](const TestHttpRequest&, TestHttpConnection& c) {
    slow_gate.Wait();
    WriteTestAnswer(c, 200, slow_body, "Content-Type: text/html\r\n");
  });
  server.Route("/stopped", [&](const TestHttpRequest&, TestHttpConnection& c) {
    stopped_gate.Wait();
    WriteTestAnswer(c, 200, slow_body, "Content-Type: text/html\r\n");
  });
  ASSERT_TRUE(server.Start());
  OpenAtExit open_slow{&slow_gate}, open_stopped{&stopped_gate};
  std::unique_ptr<ObservedPage> page = OpenPage(server.Url("/a"));
  std::unique_ptr<HostedPageContents>& contents = page->contents;
  HostedPageRecorder& recorder = page->recorder;
  const int32_t page_child = contents->process()->child_id();

  ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(OnOtherHost(server, "/slow")), {}));
  ASSERT_NE(contents->pending_process(), nullptr);
  const int32_t lost_child = contents->pending_process()->child_id();
  contents->pending_process()->Terminate();
  recorder.RunUntil("ended child " + std::to_string(lost_child));
  EXPECT_EQ(contents->pending_process(), nullptr);
  slow_gate.Open();
  recorder.RunUntil("finish /slow");
  EXPECT_EQ(recorder.Take(),
            (std::vector<std::string>{"start /slow", "ended child " + std::to_string(lost_child),
                                      "commit /slow", "main released " + server.Url("/a"),
                                      "title Slow", "main slow", "finish /slow"}));
  EXPECT_EQ(contents->process()->child_id(), page_child);
  EXPECT_EQ(contents->site_process_group()->child_id(), page_child);
  EXPECT_EQ(contents->site_process_group()->site_url().text(), "http://localhost/");

  ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/stopped")), {}));
  ASSERT_NE(contents->pending_process(), nullptr);
  const int32_t stopped_child = contents->pending_process()->child_id();
  contents->navigator()->Stop();
  EXPECT_EQ(contents->pending_process(), nullptr);
  recorder.RunUntil("ended child " + std::to_string(stopped_child));
  EXPECT_EQ(recorder.Take(),
            (std::vector<std::string>{"start /stopped", "fail " + std::to_string(kNetAborted),
                                      "ended child " + std::to_string(stopped_child)}));
  EXPECT_EQ(contents->process()->child_id(), page_child);
  EXPECT_EQ(contents->title(), u"Slow");
}

// The page's zoom reaches its process before each document: the first one, loaded after the level
// was set, one of the same site and one that moved the page to another site's process, each from
// its first script on. In the controller's manual mode the page shows the level itself, so its
// documents keep their natural size.
TEST_F(MovingPageTest, ThePagesZoomReachesEachDocumentInItsProcess) {
  LoopbackHttpServer server;
  const std::string report =
      "<script>report(String(matchMedia('(resolution: 2dppx)').matches))</script>";
  for (const char* path : {"/a", "/b", "/c"})
    ServeHostedPageAnswer(&server, path, "text/html", report);
  ASSERT_TRUE(server.Start());
  auto page = std::make_unique<ObservedPage>(getter_);
  PageZoomController* zoom = page->contents->GetZoomController();
  double level = ZoomLevelFromFactor(2);
  zoom->SetSiteLevel([&level] { return level; });
  zoom->SiteLevelChanged();
  EXPECT_NEAR(page->contents->ShownZoomFactor(), 2, 1e-9);
  HostedPageRecorder& recorder = page->recorder;
  const std::vector<std::string> urls = {server.Url("/a"), server.Url("/b"),
                                         OnOtherHost(server, "/c")};
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    ASSERT_TRUE(page->contents->navigator()->LoadUrl(ParsedUrl(url), {}));
    recorder.RunUntil("finish " + ParsedUrl(url).path());
    std::vector<std::string> seen = recorder.Take();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "main true"), seen.end())
        << ::testing::PrintToString(seen);
  }
  EXPECT_EQ(client_.asked, 2);
  EXPECT_NE(client_.given_child, 0) << "the last document moved the page";

  zoom->SetZoomMode(PageZoomController::kManual);
  EXPECT_EQ(page->contents->ShownZoomFactor(), 1);
  ASSERT_TRUE(page->contents->navigator()->LoadUrl(ParsedUrl(OnOtherHost(server, "/a")), {}));
  recorder.RunUntil("finish /a");
  std::vector<std::string> seen = recorder.Take();
  EXPECT_NE(std::find(seen.begin(), seen.end(), "main false"), seen.end())
      << ::testing::PrintToString(seen);
  zoom->SetSiteLevel(nullptr);
}

// A main document whose server fails the certificate check waits for the delegate: refused, the
// load fails; accepted, it loads and the host is not asked about again; a load stopped (or
// replaced) meanwhile makes a late answer do nothing.
TEST(HostedPageContentsTest, ACertificateErrorWaitsForTheDelegatesAnswer) {
  setenv(kHostedPageChildVariable, "1", 1);
  HostedPageMainClient client;
  SetMainProcessClient(&client);
  char folder[] = "/tmp/kiln-tls-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string root = std::string(folder) + "/root.pem";
  LoopbackHttpServer server;
  ServeHostedPageAnswer(&server, "/page", "text/html", "<title>Secure</title>");
  ServeHostedPageAnswer(&server, "/other", "text/html", "<title>Other</title>");
  ASSERT_TRUE(server.EnableTls(root));
  ASSERT_TRUE(server.Start());
  const std::string fail_certificate = "fail " + std::to_string(kNetCertAuthorityInvalid);
  const std::string asked =
      "certificate /page " + std::to_string(kNetCertAuthorityInvalid) + " shown";
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<HostedPageRequestGetter>();
    {
      auto contents = std::make_unique<HostedPageContents>(getter);
      HostedPageRecorder recorder(contents.get());
      contents->AddLoadObserver(&recorder);
      contents->set_delegate(&recorder);
      const ParsedUrl page(server.Url("/page"));

      // Stopped while the delegate decides: the load fails as stopped, the late answer is void.
      ASSERT_TRUE(contents->navigator()->LoadUrl(page, {}));
      recorder.RunUntil(asked);
      EXPECT_TRUE(contents->is_loading());
      contents->navigator()->Stop();
      EXPECT_FALSE(contents->is_loading());
      recorder.certificate_decision.RunOnce(true);
      EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"start /page", asked,
                                                           "fail " + std::to_string(kNetAborted)}));

      ASSERT_TRUE(contents->navigator()->LoadUrl(page, {}));
      recorder.RunUntil(asked);
      recorder.certificate_decision.RunOnce(false);
      EXPECT_EQ(recorder.Take(),
                (std::vector<std::string>{"start /page", asked, fail_certificate}));
      EXPECT_TRUE(server.requests().empty()) << "nothing is sent to a server that failed the check";

      ASSERT_TRUE(contents->navigator()->LoadUrl(page, {}));
      recorder.RunUntil(asked);
      recorder.certificate_decision.RunOnce(true);
      recorder.RunUntil("finish /page");
      EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"start /page", asked, "commit /page",
                                                           "title Secure", "finish /page"}));
      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/other")), {}));
      recorder.RunUntil("finish /other");
      EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"start /other", "commit /other",
                                                           "main released " + page.text(),
                                                           "title Other", "finish /other"}));
      EXPECT_EQ(server.requests().size(), 2u);

      contents->RemoveLoadObserver(&recorder);
      contents.reset();
    }
    getter->DropContext();
  }
  unlink(root.c_str());
  rmdir(folder);
  SetMainProcessClient(nullptr);
  unsetenv(kHostedPageChildVariable);
}

// Counts its destructions.
class CountedAttachment final : public PageAttachment {
 public:
  explicit CountedAttachment(int* destroyed) : destroyed_(destroyed) {}
  ~CountedAttachment() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

TEST(SizedPageViewTest, CopiesOutItsBackgroundAtItsSize) {
  SizedPageView view;
  view.Resize(3, 2);
  EXPECT_FALSE(view.visible());
  EXPECT_EQ(view.CopyBitmap(), std::vector<uint32_t>(6, 0xFFFFFFFF)) << "opaque white at first";
  view.Show(0x80112233);
  EXPECT_TRUE(view.visible());
  EXPECT_EQ(view.CopyBitmap(), std::vector<uint32_t>(6, 0x80112233));
  view.Resize(-4, 5);
  EXPECT_TRUE(view.CopyBitmap().empty());
}

// The frames' console calls and the uncaught errors of their scripts reach the owner's requests
// with their level, text, line and script, in order, and the log with the page's address; a
// message of a level no console has is refused.
TEST(HostedPageContentsTest, ConsoleMessagesReachTheOwnerAndTheLog) {
  setenv(kHostedPageChildVariable, "1", 1);
  HostedPageMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer server;
  ServeHostedPageAnswer(
      &server, "/console", "text/html",
      "<title>Console</title>\n<script>\nconsole.log('one', 2, {three: [3]});\n"
      "console.error(new Error('four'))</script>\n<script src=\"lib.js\"></script>\n"
      "<iframe srcdoc=\"<script>console.info('in the child')</script>\"></iframe>\n"
      "<script>consoleOfLevel(4); consoleOfLevel(-1); consoleOfLevel(0);\n"
      "console.log('x'.repeat(70000)); console.log('y'.repeat(65536));\n"
      "undefinedName()</script>");
  ServeHostedPageAnswer(
      &server, "/lib.js", "text/javascript",
      "// lib\nconsole.assert(true, 'holds');\nconsole.assert(false, 'fails', 5);\n"
      "console.warn()");
  ASSERT_TRUE(server.Start());
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<HostedPageRequestGetter>();
    {
      auto contents = std::make_unique<HostedPageContents>(getter);
      HostedPageRecorder recorder(contents.get());
      recorder.answer_requests = true;
      contents->AddLoadObserver(&recorder);
      contents->set_delegate(&recorder);
      base::test::LogCapture capture;
      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/console")), {}));
      recorder.RunUntil("finish /console");
      const std::vector<std::string> expected = {
          "start /console",
          "commit /console",
          "title Console",
          "console 1 one 2 {\"three\":[3]} @console:3",
          "console 3 Error: four @console:4",
          "console 3 Assertion failed: fails 5 @lib.js:3",
          "console 2  @lib.js:4",
          "console 1 in the child @about:srcdoc:1",
          "console 0 odd @x:1",
          "console 1 65536 units cut @console:8",
          "console 1 65536 units @console:8",
          "console 3 Uncaught ReferenceError: undefinedName is not defined @console:9",
          "finish /console"};
      EXPECT_EQ(recorder.Take(), expected);
      EXPECT_TRUE(capture.Contains(base::kLogInfo, "console of " + server.Url("/console") +
                                                       ": \"one 2 {\"three\":[3]}\", source: " +
                                                       server.Url("/console") + " (3)"));
      EXPECT_TRUE(capture.Contains(base::kLogError,
                                   "\"Uncaught ReferenceError: undefinedName "
                                   "is not defined\", source: "));
      EXPECT_TRUE(capture.Contains(base::kLogError, "sent an unreadable console message"));
      contents->RemoveLoadObserver(&recorder);
      contents.reset();
    }
    getter->DropContext();
  }
  SetMainProcessClient(nullptr);
  unsetenv(kHostedPageChildVariable);
}

// A click's listener asks for full screen: the request reaches the owner, whose grant shows the
// element in the page, whose own exit reaches the owner, and whose leaving makes the page leave;
// a refusal gives the element its error event.
TEST(HostedPageContentsTest, FullScreenRequestsReachTheOwnerAndItsAnswersThePage) {
  setenv(kHostedPageChildVariable, "1", 1);
  HostedPageMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer server;
  ServeHostedPageAnswer(
      &server, "/full", "text/html",
      "<style>html, body, div { display: block; margin: 0 } div { height: 40px }</style>"
      "<div id=d onclick='this.requestFullscreen()'></div><script>var shown = 0;"
      "document.addEventListener('fullscreenchange', () => {"
      "  report('change', document.fullscreenElement ? document.fullscreenElement.id : 'none');"
      // The second time it is shown the page leaves on its own.
      "  if (document.fullscreenElement && ++shown === 2) "
      "    setTimeout(() => document.exitFullscreen(), 0) });"
      "document.addEventListener('fullscreenerror', e => report('error', e.target.id,"
      "  String(document.fullscreenElement)));"
      "</script>");
  ASSERT_TRUE(server.Start());
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<HostedPageRequestGetter>();
    {
      auto contents = std::make_unique<HostedPageContents>(getter);
      HostedPageRecorder recorder(contents.get());
      recorder.answer_requests = true;
      contents->AddLoadObserver(&recorder);
      contents->set_delegate(&recorder);
      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/full")), {}));
      recorder.RunUntil("finish /full");
      recorder.Take();
      auto click = [&] {
        for (int32_t kind : {kInputButtonDown, kInputButtonUp}) {
          contents->view()->RouteMouseEvent(
              MakeNativeMouseInput(kind, 50, 20, 50, 20, kMouseButtonLeft, 1, kModifierLeftButton,
                                   CurrentInputTimeStamp()),
              InputLatencyRecord());
        }
      };

      click();
      recorder.RunUntil("full screen asked by main");
      EXPECT_EQ(contents->full_screen_frame(), contents->routing_id());
      contents->AnswerFullScreen(true);
      recorder.RunUntil("main change|d");
      EXPECT_EQ(recorder.Take(),
                (std::vector<std::string>{"full screen asked by main", "main change|d"}));

      // The owner leaves (the user pressed Escape): the page leaves too, without asking back.
      contents->ExitFullScreen();
      recorder.RunUntil("main change|none");
      EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"main change|none"}));
      EXPECT_EQ(contents->full_screen_frame(), 0);

      // Granted again, then the page leaves on its own: the owner hears it, and its answer
      // ends the page's mode.
      click();
      recorder.RunUntil("full screen asked by main");
      contents->AnswerFullScreen(true);
      recorder.RunUntil("main change|none");
      EXPECT_EQ(recorder.Take(),
                (std::vector<std::string>{"full screen asked by main", "main change|d",
                                          "full screen left", "main change|none"}));
      EXPECT_EQ(contents->full_screen_frame(), 0);

      // A refusal: the element hears the error and nothing stays full-screen; the owner hears no
      // leave for a mode it never entered.
      click();
      recorder.RunUntil("full screen asked by main");
      contents->AnswerFullScreen(false);
      recorder.RunUntil("main error|d|null");
      std::vector<std::string> refused = recorder.Take();
      EXPECT_EQ(refused.front(), "full screen asked by main");
      EXPECT_NE(std::find(refused.begin(), refused.end(), "main error|d|null"), refused.end());
      EXPECT_EQ(std::find(refused.begin(), refused.end(), "full screen left"), refused.end());
      EXPECT_EQ(contents->full_screen_frame(), 0);
      // A late second answer is dropped.
      contents->AnswerFullScreen(true);

      contents->RemoveLoadObserver(&recorder);
      contents.reset();
    }
    getter->DropContext();
  }
  SetMainProcessClient(nullptr);
  unsetenv(kHostedPageChildVariable);
}

TEST(HostedPageContentsTest, ReportsTheEndOfItsPageProcessAndDropsItsAttachments) {
  setenv(kHostedPageChildVariable, "1", 1);
  HostedPageMainClient client;
  SetMainProcessClient(&client);
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<HostedPageRequestGetter>();
    auto contents = std::make_unique<HostedPageContents>(getter);
    HostedPageRecorder recorder(contents.get());
    contents->AddLoadObserver(&recorder);
    int destroyed = 0;
    static const char kKey = 0;
    contents->SetAttachment(&kKey, std::make_unique<CountedAttachment>(&destroyed));
    contents->SetAttachment(&kKey, std::make_unique<CountedAttachment>(&destroyed));
    EXPECT_EQ(destroyed, 1) << "a replaced attachment is destroyed";
    EXPECT_NE(contents->GetAttachment(&kKey), nullptr);
    EXPECT_EQ(contents->GetAttachment(&destroyed), nullptr);
    contents->process()->Terminate();
    recorder.RunUntil("gone " + std::to_string(128 + SIGKILL));
    EXPECT_FALSE(contents->Send(std::make_unique<HostMessage>(kControlRoutingId, 1)));
    contents.reset();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(recorder.Take(),
              (std::vector<std::string>{"gone " + std::to_string(128 + SIGKILL), "destroyed"}));
  }
  SetMainProcessClient(nullptr);
  unsetenv(kHostedPageChildVariable);
}

}  // namespace
}  // namespace runtime_base
