// A page contents in this process with a real page process (this test program started again as
// the page): documents from a loopback server with inline scripts, scripts by URL and nested
// frames, the title, a second document in a fresh context with the first one released, a failed
// load, going back, and the navigator, site and view records.

#include "runtime_base/page/hosted_page_contents.h"
#include "base/check/test/child_process_tests.h"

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
#include "runtime_base/ipc/page_process_thread.h"
#include "runtime_base/loader/cookie_store.h"
#include "runtime_base/loader/data_request_job.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/resource_digest.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/page/document_page.h"
#include "runtime_base/page/page_contents_requests.h"
#include "runtime_base/page/page_messages.h"
#include "runtime_base/page/page_script_engine.h"
#include "runtime_base/plugins/plugin_host.h"
#include "runtime_base/process/child_process_observer.h"
#include "runtime_base/process/process_clients.h"
#include "runtime_base/process/test/page_child.h"
#include "runtime_base/threads/host_threads.h"

namespace runtime_base {
namespace {

// --- The page side. ---

// consoleOfLevel(n): a console message of level n, as no console would send it.
void ConsoleOfLevel(const v8::FunctionCallbackInfo<v8::Value>& info) {
  DocumentFrame* frame = DocumentFrame::Current(info.GetIsolate());
  if (frame == nullptr) return;
  const int32_t level = info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  frame->Send(
      std::make_unique<ConsoleMessageReport>(frame->routing_id(), level, u"odd", 1, u"x", u""));
}

// releaseThisFrame(): the calling frame claims its own release, as a hostile page might.
void ReleaseThisFrame(const v8::FunctionCallbackInfo<v8::Value>& info) {
  DocumentFrame* frame = DocumentFrame::Current(info.GetIsolate());
  if (frame == nullptr) return;
  frame->Send(std::make_unique<ChildFrameReleasedMessage>(frame->routing_id()));
}

// askCookies(line?): the calling frame asks the main process for its document's cookies
// itself, past the document's own refusals, as a hostile page might; with a line it sets that
// cookie first. Returns the cookie line, with "stored|" or "refused|" before it after a set.
void AskCookies(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  DocumentFrame* frame = DocumentFrame::Current(isolate);
  if (frame == nullptr) return;
  std::string text;
  if (info.Length() > 0) {
    v8::String::Utf8Value line(isolate, info[0]);
    bool stored = false;
    frame->Send(std::make_unique<SetDocumentCookieMessage>(frame->routing_id(),
                                                           *line != nullptr ? *line : "", &stored));
    text = stored ? "stored|" : "refused|";
  }
  std::string cookies;
  frame->Send(std::make_unique<DocumentCookiesMessage>(frame->routing_id(), &cookies));
  text += cookies;
  info.GetReturnValue().Set(
      v8::String::NewFromUtf8(isolate, text.c_str(), v8::NewStringType::kNormal).ToLocalChecked());
}

// fetchIntoHiddenFrame(url): the calling frame has the main process make a child frame and fetch
// the document at `url` into it, past its own engine (which never learns of the frame, so never
// tells the main process anything about that document), as a hostile page might. Returns the new
// frame's routing id.
void FetchIntoHiddenFrame(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  DocumentFrame* frame = DocumentFrame::Current(isolate);
  if (frame == nullptr) return;
  int32_t child = 0;
  frame->Send(std::make_unique<CreateChildFrameMessage>(frame->routing_id(), &child));
  v8::String::Utf8Value url(isolate, info[0]);
  // Straight on the process's channel: a frame's own sending keeps to its own routing id.
  PageProcessThread::Get()->Send(
      std::make_unique<FetchFrameDocumentMessage>(child, 1, *url != nullptr ? *url : "", ""));
  info.GetReturnValue().Set(child);
}

// askCookiesOf(id, line): askCookies for the frame of that routing id.
void AskCookiesOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  DocumentFrame* frame = DocumentFrame::Current(isolate);
  if (frame == nullptr) return;
  const int32_t id = info[0]->Int32Value(isolate->GetCurrentContext()).FromMaybe(0);
  v8::String::Utf8Value line(isolate, info[1]);
  bool stored = false;
  PageProcessThread* thread = PageProcessThread::Get();
  thread->Send(
      std::make_unique<SetDocumentCookieMessage>(id, *line != nullptr ? *line : "", &stored));
  std::string cookies;
  thread->Send(std::make_unique<DocumentCookiesMessage>(id, &cookies));
  const std::string text = (stored ? "stored|" : "refused|") + cookies;
  info.GetReturnValue().Set(
      v8::String::NewFromUtf8(isolate, text.c_str(), v8::NewStringType::kNormal).ToLocalChecked());
}

void Report(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  DocumentFrame* frame = DocumentFrame::Current(isolate);
  if (frame == nullptr) return;
  std::string text;
  for (int i = 0; i < info.Length(); ++i) {
    v8::String::Utf8Value piece(isolate, info[i]);
    if (i > 0) text += "|";
    text += *piece != nullptr ? *piece : "?";
  }
  frame->Send(std::make_unique<HostedPageTestReportMessage>(frame->routing_id(), text));
}

class PageClient final : public PageProcessClientInterface, public DocumentObserver {
 public:
  void OnProcessStarted(PageProcessThread* thread) override {
    engine_ = std::make_unique<engine::PageDocumentEngine>();
    PageScriptEngine::AdoptInstance(engine_->isolate());
    pages_ = std::make_unique<DocumentPages>(thread);
    pages_->AddObserver(this);
  }
  void DidCreateScriptContext(DocumentFrame*, v8::Local<v8::Context> context) override {
    v8::Isolate* isolate = context->GetIsolate();
    v8::Local<v8::Function> report = v8::Function::New(context, &Report).ToLocalChecked();
    context->Global()
        ->Set(context, v8::String::NewFromUtf8Literal(isolate, "report"), report)
        .Check();
    context->Global()
        ->Set(context, v8::String::NewFromUtf8Literal(isolate, "consoleOfLevel"),
              v8::Function::New(context, &ConsoleOfLevel).ToLocalChecked())
        .Check();
    context->Global()
        ->Set(context, v8::String::NewFromUtf8Literal(isolate, "releaseThisFrame"),
              v8::Function::New(context, &ReleaseThisFrame).ToLocalChecked())
        .Check();
    context->Global()
        ->Set(context, v8::String::NewFromUtf8Literal(isolate, "askCookies"),
              v8::Function::New(context, &AskCookies).ToLocalChecked())
        .Check();
    context->Global()
        ->Set(context, v8::String::NewFromUtf8Literal(isolate, "fetchIntoHiddenFrame"),
              v8::Function::New(context, &FetchIntoHiddenFrame).ToLocalChecked())
        .Check();
    context->Global()
        ->Set(context, v8::String::NewFromUtf8Literal(isolate, "askCookiesOf"),
              v8::Function::New(context, &AskCookiesOf).ToLocalChecked())
        .Check();
  }
  void WillReleaseScriptContext(DocumentFrame* frame, v8::Local<v8::Context>) override {
    frame->Send(std::make_unique<HostedPageTestReportMessage>(frame->routing_id(),
                                                              "released " + frame->url().text()));
  }

 private:
  std::unique_ptr<engine::PageDocumentEngine> engine_;
  std::unique_ptr<DocumentPages> pages_;
};

KILN_CHILD_PROCESS_TEST(HostedPageChild, RunsAsThePage) {
  if (getenv(kHostedPageChildVariable) == nullptr) {
    GTEST_SKIP() << "runs as a child of HostedPageContents";
  }
  RunAsPageChild<PageClient>();
}

// --- The main side. ---

constexpr char kFirstPage[] =
    "<!doctype html><title> Hello\n  page </title>"
    "<script>globalThis.marker = 1; report('inline', typeof document)</script>"
    "<script src=\"lib.js\"></script>"
    "<iframe srcdoc=\"<script>report('child')</script>"
    "<iframe srcdoc='<script>report(&quot;grandchild&quot;)</script>'></iframe>\"></iframe>"
    "<script>report('after frames')</script>";
constexpr char kSecondPage[] =
    "<title>Second</title><script>report('second', typeof globalThis.marker)</script>"
    "<script src='/missing.js'></script><script>throw new Error('x')</script>"
    "<script>report('still runs')</script>";

TEST(HostedPageContentsTest, LoadsDocumentsIntoARealPageProcess) {
  setenv(kHostedPageChildVariable, "1", 1);
  HostedPageMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer server;
  ServeHostedPageAnswer(&server, "/page", "text/html", kFirstPage);
  ServeHostedPageAnswer(&server, "/lib.js", "text/javascript", "report('url script')");
  ServeHostedPageAnswer(&server, "/second", "text/html", kSecondPage);
  ServeHostedPageAnswer(&server, "/missing.js", "text/javascript", "report('not found body')", 404);
  ASSERT_TRUE(server.Start());
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<HostedPageRequestGetter>();
    {
      auto contents = std::make_unique<HostedPageContents>(getter);
      HostedPageRecorder recorder(contents.get());
      contents->AddLoadObserver(&recorder);
      contents->set_delegate(&recorder);

      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/page")), {}));
      EXPECT_TRUE(contents->is_loading());
      recorder.RunUntil("finish /page");
      std::vector<int32_t> routes = recorder.routes;
      const std::vector<std::string> first = {
          "start /page",        "commit /page",      "title Hello page",
          "main inline|object", "main url script",   "frame child",
          "frame grandchild",   "main after frames", "finish /page"};
      EXPECT_EQ(recorder.Take(), first);
      ASSERT_EQ(routes.size(), 5u);
      // The child and the grandchild have routing ids of their own, granted to this page.
      EXPECT_NE(routes[2], routes[3]);
      EXPECT_NE(routes[2], contents->routing_id());
      EXPECT_TRUE(contents->OwnsFrame(routes[2]));
      EXPECT_TRUE(contents->OwnsFrame(routes[3]));
      EXPECT_FALSE(contents->is_loading());
      EXPECT_EQ(contents->title(), u"Hello page");
      ASSERT_NE(contents->site_process_group(), nullptr);
      EXPECT_EQ(contents->site_process_group()->site_url().text(), "http://127.0.0.1/");

      // A press routed to the view reaches the page process, whose view answers it (the text
      // page takes in no input: 0). The answer comes back before the next document's load ends.
      contents->view()->RouteMouseEvent(
          MakeNativeMouseInput(kInputButtonDown, 5, 6, 5, 6, kMouseButtonLeft, 1,
                               kModifierLeftButton, CurrentInputTimeStamp()),
          InputLatencyRecord());

      // A second document: the old contexts are released (children first) and the new one sees
      // nothing of the old one's globals; a script that does not load or throws is skipped.
      const int32_t child_route = routes[2];
      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/second")), {}));
      recorder.RunUntil("finish /second");
      ASSERT_EQ(contents->mouse_input_results().size(), 1u);
      EXPECT_EQ(contents->mouse_input_results()[0].kind, kInputButtonDown);
      EXPECT_EQ(contents->mouse_input_results()[0].result, 0);
      const std::vector<std::string> second = {"start /second",
                                               "commit /second",
                                               "frame released about:srcdoc",
                                               "frame released about:srcdoc",
                                               "main released " + server.Url("/page"),
                                               "title Second",
                                               "main second|undefined",
                                               "main still runs",
                                               "finish /second"};
      EXPECT_EQ(recorder.Take(), second);
      EXPECT_FALSE(contents->OwnsFrame(child_route)) << "the old document's frames are revoked";

      // A load that fails keeps the history and the committed URL.
      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl("http://127.0.0.1:1/"), {}));
      recorder.RunUntil("fail " + std::to_string(kNetConnectionRefused));
      EXPECT_EQ(recorder.Take(), (std::vector<std::string>{
                                     "start /", "fail " + std::to_string(kNetConnectionRefused)}));
      EXPECT_EQ(contents->navigator()->entry_count(), 2);
      EXPECT_EQ(contents->url().path(), "/second");

      // Back to the first document.
      ASSERT_TRUE(contents->navigator()->GoBack());
      recorder.RunUntil("finish /page");
      std::vector<std::string> back = recorder.Take();
      ASSERT_FALSE(back.empty());
      EXPECT_EQ(back.front(), "start /page");
      EXPECT_EQ(back.back(), "finish /page");
      EXPECT_EQ(contents->navigator()->current_index(), 0);
      EXPECT_TRUE(contents->navigator()->CanGoForward());
      EXPECT_EQ(contents->navigator()->GetCurrentEntry()->title, u"Hello page");

      contents->RemoveLoadObserver(&recorder);
      contents.reset();
    }
    getter->DropContext();
  }
  SetMainProcessClient(nullptr);
  unsetenv(kHostedPageChildVariable);
}

// A frame whose element leaves the document goes with its own child frames: their contexts are
// released and the main process frees their routing ids, while a script that kept the frame's
// window reads it as a closed one. A moved element shows a fresh frame under a new routing id.
// A frame whose own script removes its element runs that script to its end. The page reports
// last from a posted message, queued after the frames' release. The main frame's claim to be
// released is refused.
constexpr char kRemovingPage[] =
    "<!doctype html><script>releaseThisFrame()</script><div id=box><iframe id=gone "
    "srcdoc=\"<script>report('child')</script>"
    "<iframe srcdoc='<script>report(&quot;grandchild&quot;)</script>'></iframe>\"></iframe>"
    "<iframe id=moved srcdoc=\"<script>report('moved')</script>\"></iframe></div>"
    "<iframe srcdoc=\"<script>frameElement.remove(); report('self removed', closed)</script>\">"
    "</iframe>"
    "<script>const gone = document.getElementById('gone'); const held = gone.contentWindow;"
    "gone.remove();"
    "report('removed', held.closed, held.parent, held.length, held.self === held);"
    "document.body.appendChild(document.getElementById('moved'));"
    "window.onmessage = () => report('later', held.closed, typeof held.document);"
    "window.postMessage('later', '*');</script>";

TEST(HostedPageContentsTest, ARemovedFrameAndItsChildrenAreReleasedAndAMovedOneMadeAfresh) {
  setenv(kHostedPageChildVariable, "1", 1);
  HostedPageMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer server;
  ServeHostedPageAnswer(&server, "/removing", "text/html", kRemovingPage);
  ASSERT_TRUE(server.Start());
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<HostedPageRequestGetter>();
    {
      auto contents = std::make_unique<HostedPageContents>(getter);
      HostedPageRecorder recorder(contents.get());
      contents->AddLoadObserver(&recorder);
      contents->set_delegate(&recorder);
      base::test::LogCapture log;

      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/removing")), {}));
      recorder.RunUntil("main later|true|object");
      const std::vector<int32_t> routes = recorder.routes;
      // The frames are released on tasks of their own, after the page's load.
      const std::vector<std::string> expected = {"start /removing",
                                                 "commit /removing",
                                                 "frame child",
                                                 "frame grandchild",
                                                 "frame moved",
                                                 "frame self removed|true",
                                                 "main removed|true|null|0|true",
                                                 "frame moved",
                                                 "finish /removing",
                                                 "frame released about:srcdoc",
                                                 "frame released about:srcdoc",
                                                 "frame released about:srcdoc",
                                                 "frame released about:srcdoc",
                                                 "main later|true|object"};
      EXPECT_EQ(recorder.Take(), expected);
      ASSERT_EQ(routes.size(), 11u);
      const int32_t child = routes[0];
      const int32_t grandchild = routes[1];
      const int32_t first_moved = routes[2];
      const int32_t self_removed = routes[3];
      const int32_t second_moved = routes[5];
      EXPECT_NE(second_moved, first_moved) << "a moved element shows a new frame";
      EXPECT_EQ((std::set<int32_t>{routes[6], routes[7], routes[8], routes[9]}),
                (std::set<int32_t>{child, grandchild, first_moved, self_removed}));
      for (int32_t gone : {child, grandchild, first_moved, self_removed}) {
        EXPECT_FALSE(contents->OwnsFrame(gone)) << "frame " << gone;
      }
      EXPECT_TRUE(contents->OwnsFrame(second_moved));
      EXPECT_TRUE(contents->OwnsFrame(contents->routing_id()));
      EXPECT_TRUE(
          log.Contains(base::kLogError, "released a frame that is no child frame of the page"));

      contents->RemoveLoadObserver(&recorder);
      contents.reset();
    }
    getter->DropContext();
  }
  SetMainProcessClient(nullptr);
  unsetenv(kHostedPageChildVariable);
}

// A page process that asks the main process itself for the cookies of a document with an opaque
// origin gets none and stores none, whether the frame fetched a document of the page's own origin
// or shows a srcdoc text; a frame below such a frame neither. The unsandboxed frame and the one
// the sandbox leaves its origin get them.
constexpr char kCookiePage[] =
    "<script>document.cookie = 'main=1'</script>"
    "<iframe sandbox='allow-scripts' src='/opaque-src'></iframe>"
    "<iframe sandbox='allow-scripts' srcdoc=\"<script>report(askCookies('srcdoc=1'))</script>"
    "<iframe srcdoc='<script>report(&quot;inner&quot;, askCookies())</script>'></iframe>\">"
    "</iframe>"
    "<iframe sandbox='allow-scripts allow-same-origin' src='/same-origin'></iframe>"
    "<iframe src='/control'></iframe>"
    "<script>onload = () => report('done', document.cookie)</script>";

TEST(HostedPageContentsTest, AnOpaqueOriginDocumentGetsNoCookiesFromTheMainProcess) {
  setenv(kHostedPageChildVariable, "1", 1);
  HostedPageMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer server;
  ServeHostedPageAnswer(&server, "/cookies", "text/html", kCookiePage);
  for (const char* name : {"opaque-src", "same-origin", "control"}) {
    ServeHostedPageAnswer(&server, std::string("/") + name, "text/html",
                          std::string("<script>report(askCookies('set-") + name + "=1'))</script>");
  }
  ASSERT_TRUE(server.Start());
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<HostedPageRequestGetter>([](RequestContext* context) {
      context->set_cookie_store(std::make_unique<CookieStore>());
    });
    {
      auto contents = std::make_unique<HostedPageContents>(getter);
      HostedPageRecorder recorder(contents.get());
      contents->AddLoadObserver(&recorder);
      contents->set_delegate(&recorder);

      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/cookies")), {}));
      recorder.RunUntil("finish /cookies");
      std::vector<std::string> events = recorder.Take();
      std::vector<std::string> reports;
      for (const std::string& event : events) {
        if (event.rfind("frame ", 0) == 0 || event.rfind("main done", 0) == 0) {
          reports.push_back(event);
        }
      }
      // The frames fetched by URL load side by side, so their reports come in any order; the
      // page reports last, at its load, which waits for every frame.
      ASSERT_EQ(reports.size(), 6u);
      EXPECT_EQ(std::count(reports.begin(), reports.end(), "frame refused|"), 2);
      EXPECT_EQ(std::count(reports.begin(), reports.end(), "frame inner|"), 1);
      int stored = 0;
      for (const std::string& report : reports) {
        if (report.rfind("frame stored|main=1", 0) == 0) ++stored;
        // No cookie an opaque-origin document asked to store reached the store.
        EXPECT_EQ(report.find("srcdoc=1"), std::string::npos) << report;
        EXPECT_EQ(report.find("set-opaque-src=1"), std::string::npos) << report;
      }
      EXPECT_EQ(stored, 2);
      const std::string& last = reports.back();
      EXPECT_EQ(last.rfind("main done|main=1; ", 0), 0u) << last;
      EXPECT_NE(last.find("set-same-origin=1"), std::string::npos) << last;
      EXPECT_NE(last.find("set-control=1"), std::string::npos) << last;

      contents->RemoveLoadObserver(&recorder);
      contents.reset();
    }
    getter->DropContext();
  }
  SetMainProcessClient(nullptr);
  unsetenv(kHostedPageChildVariable);
}

// The main process judges a frame's sandbox by the response it fetched itself: a page that
// fetches a document whose policy sandboxes it into a frame its engine never shows, so that
// nothing in the page says the document's origin is opaque, gets none of its cookies, neither
// while the document is on its way nor after; a frame fetched the same way without the sandbox,
// or with allow-same-origin, gets them once its document came.
constexpr char kHiddenFramePage[] =
    "<script>document.cookie = 'main=1';"
    "const frames = {};"
    "for (const name of ['sandboxed', 'kept-origin', 'plain']) {"
    "  const id = fetchIntoHiddenFrame(location.origin + '/' + name);"
    "  frames[name] = {id, answers: [askCookiesOf(id, 'early-' + name + '=1')]};"
    "}"
    "let rounds = 0, after = 0;"
    "const stored = (name) => frames[name].answers.some((a) => a.startsWith('stored|'));"
    "const poll = () => {"
    "  for (const name in frames) frames[name].answers.push(askCookiesOf(frames[name].id, name + "
    "'=1'));"
    // Until the two frames that may store have their documents (however slow the machine), then
    // ten rounds more for the sandboxed one.
    "  if (stored('kept-origin') && stored('plain')) ++after;"
    "  if (++rounds < 800 && after < 10) return setTimeout(poll, 25);"
    "  for (const name in frames) report(name, frames[name].answers.join(' '));"
    "  report('cookie', document.cookie);"
    "  report('done');"
    "};"
    "poll();</script>";

TEST(HostedPageContentsTest, AFrameSandboxedByItsResponseGetsNoCookiesWhateverThePageSays) {
  setenv(kHostedPageChildVariable, "1", 1);
  HostedPageMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer server;
  ServeHostedPageAnswer(&server, "/hidden", "text/html", kHiddenFramePage);
  struct Served {
    const char* path;
    const char* policy;
  };
  for (const Served& served : {Served{"/sandboxed", "default-src *, Sandbox  allow-scripts"},
                               Served{"/kept-origin", "sandbox allow-same-origin allow-scripts"},
                               Served{"/plain", "default-src *"}}) {
    const std::string body = "<p>framed";
    const std::string head = std::string("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n") +
                             "Content-Security-Policy: " + served.policy +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    server.Route(served.path,
                 [=](const TestHttpRequest&, TestHttpConnection& c) { c.Write(head + body); });
  }
  ASSERT_TRUE(server.Start());
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<HostedPageRequestGetter>([](RequestContext* context) {
      context->set_cookie_store(std::make_unique<CookieStore>());
    });
    {
      auto contents = std::make_unique<HostedPageContents>(getter);
      HostedPageRecorder recorder(contents.get());
      contents->AddLoadObserver(&recorder);
      contents->set_delegate(&recorder);

      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/hidden")), {}));
      recorder.RunUntil("main done");
      std::map<std::string, std::string> reports;
      for (const std::string& event : recorder.Take()) {
        const size_t bar = event.find('|');
        if (event.rfind("main ", 0) != 0 || bar == std::string::npos) continue;
        reports[event.substr(5, bar - 5)] = event.substr(bar + 1);
      }
      // Each answer of the sandboxed frame, from its first (before its document came) on.
      const std::string& sandboxed = reports["sandboxed"];
      EXPECT_EQ(sandboxed.find("stored"), std::string::npos) << sandboxed;
      EXPECT_EQ(sandboxed.find("main=1"), std::string::npos) << sandboxed;
      const std::string& last = reports["cookie"];
      EXPECT_EQ(last.find("sandboxed=1"), std::string::npos) << last;
      EXPECT_EQ(last.find("early-sandboxed"), std::string::npos) << last;
      EXPECT_NE(last.find("plain=1"), std::string::npos) << last;
      // The others are refused until their document came (the fetch may win the race with the
      // first read, on a loopback) and stored from then on; an early cookie is kept only when its
      // first answer stored it.
      for (const std::string name : {"kept-origin", "plain"}) {
        const std::string& answers = reports[name];
        const size_t first_stored = answers.find("stored|");
        ASSERT_NE(first_stored, std::string::npos) << name << ": " << answers;
        EXPECT_EQ(answers.find("refused|", first_stored), std::string::npos)
            << name << ": " << answers;
        EXPECT_NE(answers.find("main=1"), std::string::npos) << name << ": " << answers;
        EXPECT_EQ(last.find("early-" + name) != std::string::npos, first_stored == 0)
            << name << ": " << answers << " / " << last;
      }

      contents->RemoveLoadObserver(&recorder);
      contents.reset();
    }
    getter->DropContext();
  }
  SetMainProcessClient(nullptr);
  unsetenv(kHostedPageChildVariable);
}

// Which policies give a document an opaque origin: a sandbox without allow-same-origin, in any
// policy of any Content-Security-Policy field; its first occurrence in a policy counts.
TEST(ResponseSandboxesOriginTest, SandboxWithoutTheSameOrigin) {
  struct Case {
    std::vector<std::string> fields;
    bool sandboxes;
  };
  const Case cases[] = {
      {{}, false},
      {{"Content-Security-Policy", "sandbox"}, true},
      {{"content-security-policy", "  SANDBOX\tallow-scripts ; img-src *"}, true},
      {{"Content-Security-Policy", "sandbox allow-scripts allow-same-origin"}, false},
      {{"Content-Security-Policy", "sandbox ALLOW-SAME-ORIGIN"}, false},
      {{"Content-Security-Policy", "img-src *, sandbox"}, true},
      {{"Content-Security-Policy", "sandbox allow-same-origin; sandbox"}, false},
      {{"Content-Security-Policy-Report-Only", "sandbox"}, false},
      {{"X-Other", "sandbox"}, false},
      {{"Content-Security-Policy", "sandboxed"}, false},
      {{"Content-Security-Policy", "default-src *", "Content-Security-Policy", "sandbox"}, true},
      {{"Content-Security-Policy"}, false},
      {{"Content-Security-Policy", ";;, ,"}, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& field : c.fields) shown += "[" + field + "]";
    EXPECT_EQ(ResponseSandboxesOrigin(c.fields), c.sandboxes) << shown;
  }
}

// A page's warning or error goes to standard error on one line of bounded length, whatever its
// text holds: line breaks and other control characters are escaped, a long text is cut at a
// character.
TEST(ConsoleLineForStandardErrorTest, OneBoundedLinePerMessage) {
  const std::u16string long_text = u"\u00e9" + std::u16string(kMaxConsoleLineText, u'\u00e9');
  const std::string cut = [] {
    std::string text;
    for (size_t i = 0; i < kMaxConsoleLineText / 2; ++i) text += "\xc3\xa9";
    return text + "...";
  }();
  const struct {
    int32_t level;
    std::u16string text;
    std::string expected;
  } cases[] = {
      {kConsoleWarning, u"low", "console warning of http://a/p: \"low\", source: s.js (3)\n"},
      {kConsoleError, u"two\nlines\r\tand\x01",
       "console error of http://a/p: \"two\\nlines\\r\\tand\\x01\", source: s.js (3)\n"},
      {kConsoleError, long_text,
       "console error of http://a/p: \"" + cut + "\", source: s.js (3)\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConsoleLineForStandardError(c.level, "http://a/p", c.text, u"s.js", 3), c.expected);
  }
  // A long address (a data: URL page) is cut shorter.
  const std::string address = "data:text/html," + std::string(2 * kMaxConsoleLineAddress, 'x');
  EXPECT_EQ(ConsoleLineForStandardError(kConsoleWarning, address, u"w", u"", 0),
            "console warning of " + address.substr(0, kMaxConsoleLineAddress) +
                "...: \"w\", source:  (0)\n");
}

// file: URLs answered from a table of paths, each path asked for noted (on the network thread).
class TableFileHandler final : public ProtocolHandler {
 public:
  class Job final : public SimpleDataJob {
   public:
    Job(UrlRequest* request, const std::string* text) : SimpleDataJob(request), text_(text) {}
    int GetData(std::string* mime_type, std::string*, std::string* data) override {
      if (text_ == nullptr) return kNetFileNotFound;
      *mime_type = "text/html";
      *data = *text_;
      return kNetOk;
    }

   private:
    const std::string* text_;
  };

  explicit TableFileHandler(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  std::unique_ptr<RequestJob> CreateJob(UrlRequest* request) override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      asked_.push_back(request->url().path());
    }
    auto found = files_.find(request->url().path());
    return std::make_unique<Job>(request, found == files_.end() ? nullptr : &found->second);
  }
  std::vector<std::string> TakeAsked() {
    std::lock_guard<std::mutex> hold(lock_);
    return std::exchange(asked_, {});
  }

 private:
  const std::map<std::string, std::string> files_;
  std::mutex lock_;
  std::vector<std::string> asked_;
};

// A child frame's request sends the referrer its page names only when it is an address of the
// asking document's origin: a page cannot claim to come from elsewhere.
TEST(IsReferrerOfDocumentTest, OnlyAnAddressOfTheDocumentsOrigin) {
  const struct {
    const char* document;
    std::string referrer;
    bool sent;
  } kCases[] = {
      {"https://a.example/page", "https://a.example/page", true},
      {"https://a.example/page", "https://a.example/", true},
      {"https://a.example/page", "https://b.example/", false},
      {"https://a.example/page", "http://a.example/page", false},
      {"https://a.example:8443/page", "https://a.example/page", false},
      {"http://127.0.0.1:80/x", "javascript:alert(1)", false},
      {"http://127.0.0.1/x", "not an address", false},
      {"about:srcdoc", "about:srcdoc", false},
      {"https://a.example/", "https://a.example/" + std::string(kMaxPageRequestUrl, 'x'), false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsReferrerOfDocument(ParsedUrl(c.document), c.referrer), c.sent)
        << c.document << " " << c.referrer.substr(0, 40);
  }
}

TEST(MayFetchForDocumentTest, AFileOnlyForAFile) {
  const struct {
    const char* document;
    const char* resource;
    bool fetched;
  } kCases[] = {
      {"file:///srv/page.html", "file:///etc/passwd", true},
      {"file:///srv/page.html", "http://127.0.0.1/a.js", true},
      {"http://127.0.0.1/", "file:///etc/passwd", false},
      {"https://example.test/", "file:///etc/passwd", false},
      {"data:text/html,x", "file:///etc/passwd", false},
      {"about:blank", "file:///etc/passwd", false},
      {"http://127.0.0.1/", "http://127.0.0.1/a.js", true},
      {"data:text/html,x", "data:text/javascript,1", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.document) + " -> " + c.resource);
    EXPECT_EQ(MayFetchForDocument(ParsedUrl(c.document), ParsedUrl(c.resource)), c.fetched);
  }
}

// A page of a server or a data: text cannot have files read for it: its requests for file: URLs
// are answered as not loaded and reach no file; a file's document loads its files. The bodies the
// contents keeps for saving the page stop at their bound, while every resource still loads. A
// server answering in no HTTP/1.x fails the load as an invalid response, with no outside open.
TEST(HostedPageContentsTest, FilesAreFetchedOnlyForAFilesDocumentAndKeptBodiesAreBounded) {
  setenv(kHostedPageChildVariable, "1", 1);
  HostedPageMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer server;
  ServeHostedPageAnswer(
      &server, "/remote", "text/html",
      "<script src='file:///srv/lib.js'></script><iframe src='file:///srv/frame.html'></iframe>"
      "<script>report('remote done')</script>");
  std::string many;
  for (size_t i = 0; i < HostedPageContents::kMaxKeptResources + 4; ++i) {
    many += "<script src='/s.js'></script>";
  }
  ServeHostedPageAnswer(&server, "/many", "text/html",
                        many + "<script>report('ran ' + globalThis.runs)</script>");
  ServeHostedPageAnswer(&server, "/s.js", "text/javascript",
                        "globalThis.runs = (globalThis.runs || 0) + 1");
  // An answer without a status line (HTTP/0.9): a failed load, never one for another program.
  server.Route("/bare", [](const TestHttpRequest&, TestHttpConnection& c) {
    c.Write("mailto:someone@example.test\n");
    c.Close();
  });
  ASSERT_TRUE(server.Start());
  auto* files =
      new TableFileHandler({{"/srv/page.html",
                             "<script src='lib.js'></script>"
                             "<iframe src='frame.html'></iframe>"},
                            {"/srv/lib.js", "report('file script')"},
                            {"/srv/frame.html", "<script>report('file frame')</script>"}});
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<HostedPageRequestGetter>([files](RequestContext* context) {
      context->SetProtocolHandler("file", std::unique_ptr<ProtocolHandler>(files));
    });
    {
      auto owned = std::make_unique<HostedPageContents>(getter);
      HostedPageContents* contents = owned.get();
      HostedPageRecorder recorder(contents);
      contents->AddLoadObserver(&recorder);
      contents->set_delegate(&recorder);

      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/remote")), {}));
      recorder.RunUntil("finish /remote");
      EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"start /remote", "commit /remote",
                                                           "main remote done", "finish /remote"}));

      const std::string data =
          "data:text/html,<script "
          "src='file:///srv/lib.js'></script><script>report('data')</script>";
      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(data), {}));
      recorder.RunUntil("finish " + ParsedUrl(data).path());
      EXPECT_GE(recorder.IndexOf("main data"), 0);
      EXPECT_EQ(recorder.IndexOf("main file script"), -1);
      EXPECT_TRUE(files->TakeAsked().empty()) << "no file was read for a remote or data: page";

      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl("file:///srv/page.html"), {}));
      recorder.RunUntil("finish /srv/page.html");
      EXPECT_GE(recorder.IndexOf("main file script"), 0);
      EXPECT_GE(recorder.IndexOf("frame file frame"), 0);
      EXPECT_EQ(files->TakeAsked(),
                (std::vector<std::string>{"/srv/page.html", "/srv/lib.js", "/srv/frame.html"}));
      recorder.Take();

      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/many")), {}));
      recorder.RunUntil("finish /many");
      EXPECT_GE(
          recorder.IndexOf("main ran " + std::to_string(HostedPageContents::kMaxKeptResources + 4)),
          0);
      EXPECT_EQ(contents->loaded_resources().size(), HostedPageContents::kMaxKeptResources);
      recorder.Take();

      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/bare")), {}));
      recorder.RunUntil("fail " + std::to_string(kNetInvalidResponse));
      EXPECT_EQ(
          recorder.Take(),
          (std::vector<std::string>{"start /bare", "fail " + std::to_string(kNetInvalidResponse)}));
      contents->RemoveLoadObserver(&recorder);
      owned.reset();
    }
    getter->DropContext();
  }
  SetMainProcessClient(nullptr);
  unsetenv(kHostedPageChildVariable);
}

// A child frame is judged by its own document: a server's frame inside a file's document cannot
// have the file its parent loaded read for it. A path granted to one page's process is read for
// that process's server document, and for no other page's process.
TEST(HostedPageContentsTest, AChildFrameIsJudgedByItsOwnDocumentAndAGrantByItsProcess) {
  setenv(kHostedPageChildVariable, "1", 1);
  HostedPageMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer server;
  ServeHostedPageAnswer(
      &server, "/child", "text/html",
      "<script src='file:///srv/lib.js'></script><script>report('child done')</script>");
  ServeHostedPageAnswer(&server, "/granted", "text/html",
                        "<script src='file:///srv/granted/g.js'></script>"
                        "<script>report('granted ' + (globalThis.g || 0))</script>");
  ASSERT_TRUE(server.Start());
  auto* files = new TableFileHandler(
      {{"/srv/parent.html", "<script src='lib.js'></script><iframe src='" + server.Url("/child") +
                                "'></iframe><iframe srcdoc=\"<script src='file:///srv/lib.js'>"
                                "</script>\"></iframe><script>report('parent done')</script>"},
       {"/srv/lib.js", "report('file script')"},
       {"/srv/granted/g.js", "globalThis.g = 1"}});
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<HostedPageRequestGetter>([files](RequestContext* context) {
      context->SetProtocolHandler("file", std::unique_ptr<ProtocolHandler>(files));
    });
    {
      auto owned = std::make_unique<HostedPageContents>(getter);
      HostedPageContents* contents = owned.get();
      HostedPageRecorder recorder(contents);
      contents->AddLoadObserver(&recorder);
      contents->set_delegate(&recorder);

      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl("file:///srv/parent.html"), {}));
      recorder.RunUntil("finish /srv/parent.html");
      std::vector<std::string> events = recorder.Take();
      auto count = [&](const std::string& event) {
        return std::count(events.begin(), events.end(), event);
      };
      EXPECT_EQ(count("main file script"), 1);
      // The srcdoc frame is its parent's document; the server's frame is not.
      EXPECT_EQ(count("frame file script"), 1);
      EXPECT_EQ(count("frame child done"), 1);
      EXPECT_EQ(files->TakeAsked(),
                (std::vector<std::string>{"/srv/parent.html", "/srv/lib.js", "/srv/lib.js"}));

      // Granted to this page's process: its server document reads the granted folder's file.
      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/granted")), {}));
      recorder.RunUntil("finish /granted");
      EXPECT_GE(recorder.IndexOf("main granted 0"), 0);
      EXPECT_TRUE(files->TakeAsked().empty());
      ProcessGrants::Get()->GrantReadFile(contents->process()->child_id(),
                                          base::FilePath::FromUtf8Text("/srv/granted"));
      recorder.Take();
      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/granted")), {}));
      recorder.RunUntil("finish /granted");
      EXPECT_GE(recorder.IndexOf("main granted 1"), 0);
      EXPECT_EQ(files->TakeAsked(), (std::vector<std::string>{"/srv/granted/g.js"}));

      // Another page, in a process of its own, was granted nothing.
      auto other_owned = std::make_unique<HostedPageContents>(getter);
      HostedPageContents* other = other_owned.get();
      ASSERT_NE(other->process()->child_id(), contents->process()->child_id());
      HostedPageRecorder other_recorder(other);
      other->AddLoadObserver(&other_recorder);
      other->set_delegate(&other_recorder);
      ASSERT_TRUE(other->navigator()->LoadUrl(ParsedUrl(server.Url("/granted")), {}));
      other_recorder.RunUntil("finish /granted");
      EXPECT_GE(other_recorder.IndexOf("main granted 0"), 0);
      EXPECT_TRUE(files->TakeAsked().empty());
      other->RemoveLoadObserver(&other_recorder);
      other_owned.reset();
      contents->RemoveLoadObserver(&recorder);
      owned.reset();
    }
    getter->DropContext();
  }
  SetMainProcessClient(nullptr);
  unsetenv(kHostedPageChildVariable);
}

// Another origin's script is checked against its integrity metadata when its element asks for
// CORS and the server lets the page read it; without CORS (or without the server's leave) the
// page cannot vouch for its bytes. A CORS request names the page's origin; a CORS-mode script
// whose server does not allow the page fails to load.
TEST(HostedPageContentsTest, IntegrityIsCheckedOnAnotherOriginsScriptThatCorsLetsThePageRead) {
  setenv(kHostedPageChildVariable, "1", 1);
  HostedPageMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer scripts;
  const auto script = [&](const std::string& name, bool allowed) {
    const std::string body = "(globalThis.ran = globalThis.ran || []).push('" + name + "')";
    scripts.Route("/" + name + ".js", [=](const TestHttpRequest&, TestHttpConnection& c) {
      c.Write("HTTP/1.1 200 OK\r\nContent-Type: text/javascript\r\n" +
              std::string(allowed ? "Access-Control-Allow-Origin: *\r\n" : "") +
              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    });
    return body;
  };
  const std::string good = script("good", true);
  script("bad", true);
  script("closed", false);
  script("plain", false);
  ASSERT_TRUE(scripts.Start());
  std::vector<uint8_t> digest;
  ASSERT_TRUE(ComputeResourceDigest(kResourceDigestSha256, good.data(), good.size(), &digest));
  const std::string good_integrity =
      "sha256-" + base::EncodeBase64(reinterpret_cast<const char*>(digest.data()), digest.size());
  const std::string wrong_integrity =
      "sha256-" + base::EncodeBase64(std::string(32, 'x').data(), 32);
  LoopbackHttpServer pages;
  ServeHostedPageAnswer(&pages, "/sri", "text/html",
                        "<script src='" + scripts.Url("/good.js") + "' crossorigin integrity='" +
                            good_integrity +
                            "'></script>"
                            "<script src='" +
                            scripts.Url("/good.js") + "' integrity='" + good_integrity +
                            "'></script>"
                            "<script src='" +
                            scripts.Url("/bad.js") + "' crossorigin integrity='" + wrong_integrity +
                            "'></script>"
                            "<script src='" +
                            scripts.Url("/closed.js") +
                            "' crossorigin></script>"
                            "<script src='" +
                            scripts.Url("/plain.js") +
                            "'></script>"
                            "<script>report('ran ' + (globalThis.ran || []).join(','))</script>");
  ASSERT_TRUE(pages.Start());
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<HostedPageRequestGetter>();
    {
      auto owned = std::make_unique<HostedPageContents>(getter);
      HostedPageContents* contents = owned.get();
      HostedPageRecorder recorder(contents);
      contents->AddLoadObserver(&recorder);
      contents->set_delegate(&recorder);
      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(pages.Url("/sri")), {}));
      recorder.RunUntil("finish /sri");
      EXPECT_GE(recorder.IndexOf("main ran good,plain"), 0);
      contents->RemoveLoadObserver(&recorder);
      owned.reset();
    }
    getter->DropContext();
  }
  // The CORS requests named the page's origin; the others named none.
  const std::string page_origin = "http://127.0.0.1:" + std::to_string(pages.port());
  for (const TestHttpRequest& request : scripts.requests()) {
    SCOPED_TRACE(request.target);
    if (request.target == "/plain.js") {
      EXPECT_EQ(request.Header("origin"), "");
    } else if (request.target == "/bad.js" || request.target == "/closed.js") {
      EXPECT_EQ(request.Header("origin"), page_origin);
    }
  }
  SetMainProcessClient(nullptr);
  unsetenv(kHostedPageChildVariable);
}

// Link sheets and imports over HTTP: a sheet of another origin fetched with crossorigin, whose
// server lets the page read it, shows its rules to the page's scripts; one fetched without CORS
// applies but hides them; a sheet whose bytes fail its integrity metadata fires error; an import
// the server answers with 404 fires error.
TEST(HostedPageContentsTest, LinkSheetsFollowCorsAndIntegrityAndA404ImportFails) {
  setenv(kHostedPageChildVariable, "1", 1);
  HostedPageMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer sheets;
  const auto sheet = [&](const std::string& name, const std::string& body, bool allowed) {
    sheets.Route("/" + name + ".css", [=](const TestHttpRequest&, TestHttpConnection& c) {
      c.Write("HTTP/1.1 200 OK\r\nContent-Type: text/css\r\n" +
              std::string(allowed ? "Access-Control-Allow-Origin: *\r\n" : "") +
              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    });
  };
  sheet("open", "#d { width: 31px }", true);
  sheet("closed", "#d { height: 32px }", false);
  sheet("tampered", "#d { min-width: 33px }", true);
  ASSERT_TRUE(sheets.Start());
  const std::string wrong_integrity =
      "sha256-" + base::EncodeBase64(std::string(32, 'x').data(), 32);
  LoopbackHttpServer pages;
  ServeHostedPageAnswer(&pages, "/missing.html", "text/html", "<p>not here</p>", 404);
  ServeHostedPageAnswer(
      &pages, "/links", "text/html",
      "<script>function rules(href) {"
      "  for (let i = 0; i < document.styleSheets.length; ++i) {"
      "    const s = document.styleSheets[i];"
      "    if (s.href === href) return s.cssRules === null ? 'hidden' : s.cssRules.length;"
      "  }"
      "  return 'none';"
      "}"
      // Each link reports its outcome; the last of the four (or a late timer, should one never
      // answer) says the links are done.
      "let heard = 0, done = false;"
      "function note(text) {"
      "  report(text);"
      "  if (++heard === 4) finish();"
      "}"
      "function finish() { if (!done) { done = true; report('links done'); } }"
      "setTimeout(finish, 10000);"
      "</script>"
      "<link rel=stylesheet crossorigin href='" +
          sheets.Url("/open.css") +
          "' onload=\"note('open ' + rules(this.href))\">"
          "<link rel=stylesheet href='" +
          sheets.Url("/closed.css") +
          "' onload=\"note('closed ' + rules(this.href))\">"
          "<link rel=stylesheet crossorigin integrity='" +
          wrong_integrity + "' href='" + sheets.Url("/tampered.css") +
          "' onload=\"note('tampered load')\" onerror=\"note('tampered error')\">"
          "<link rel=import href=/missing.html onload=\"note('import load')\" "
          "onerror=\"note('import error')\">"
          "<div id=d></div>");
  ASSERT_TRUE(pages.Start());
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<HostedPageRequestGetter>();
    {
      auto owned = std::make_unique<HostedPageContents>(getter);
      HostedPageContents* contents = owned.get();
      HostedPageRecorder recorder(contents);
      contents->AddLoadObserver(&recorder);
      contents->set_delegate(&recorder);
      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(pages.Url("/links")), {}));
      recorder.RunUntil("main links done");
      EXPECT_GE(recorder.IndexOf("main open 1"), 0);
      EXPECT_GE(recorder.IndexOf("main closed hidden"), 0);
      EXPECT_GE(recorder.IndexOf("main tampered error"), 0);
      EXPECT_GE(recorder.IndexOf("main import error"), 0);
      EXPECT_EQ(recorder.IndexOf("main tampered load"), -1);
      EXPECT_EQ(recorder.IndexOf("main import load"), -1);
      contents->RemoveLoadObserver(&recorder);
      owned.reset();
    }
    getter->DropContext();
  }
  SetMainProcessClient(nullptr);
  unsetenv(kHostedPageChildVariable);
}

// A page's sheet served as windows-1252 is read as such (one served without a charset is read as
// its own @charset rule says), and the page's inline script after the sheets sees their styles:
// it waited for them.
TEST(HostedPageContentsTest, LinkSheetsAreReadInTheirResponsesCharsetBeforeTheScriptAfterThem) {
  setenv(kHostedPageChildVariable, "1", 1);
  HostedPageMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer pages;
  ServeHostedPageAnswer(&pages, "/latin.css", "text/css; charset=windows-1252",
                        "html { --latin: \"\xE9\"; color: rgb(1, 2, 3) }");
  ServeHostedPageAnswer(&pages, "/own.css", "text/css",
                        "@charset \"windows-1252\"; html { --own: \"\xFC\" }");
  ServeHostedPageAnswer(
      &pages, "/sheets", "text/html",
      "<link rel=stylesheet href=/latin.css><link rel=stylesheet href=/own.css>"
      "<script>"
      "const style = getComputedStyle(document.documentElement);"
      "const code = (name) => style.getPropertyValue(name).trim().charCodeAt(1).toString(16);"
      "report('seen ' + style.color + ' ' + code('--latin') + ' ' + code('--own'));"
      "report('done');"
      "</script>");
  ASSERT_TRUE(pages.Start());
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<HostedPageRequestGetter>();
    {
      auto owned = std::make_unique<HostedPageContents>(getter);
      HostedPageContents* contents = owned.get();
      HostedPageRecorder recorder(contents);
      contents->AddLoadObserver(&recorder);
      contents->set_delegate(&recorder);
      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(pages.Url("/sheets")), {}));
      recorder.RunUntil("main done");
      EXPECT_GE(recorder.IndexOf("main seen rgb(1, 2, 3) e9 fc"), 0);
      contents->RemoveLoadObserver(&recorder);
      owned.reset();
    }
    getter->DropContext();
  }
  SetMainProcessClient(nullptr);
  unsetenv(kHostedPageChildVariable);
}

// Takes another observer off the contents when a load starts.
class StartRemover final : public PageLoadObserver {
 public:
  StartRemover(HostedPageContents* contents, PageLoadObserver* other)
      : contents_(contents), other_(other) {}
  void DidStartLoading(const ParsedUrl&) override { contents_->RemoveLoadObserver(other_); }

 private:
  HostedPageContents* contents_;
  PageLoadObserver* other_;
};

// An observer that another takes off during a notification hears nothing from then on, that
// notification included; the ones after it hear everything.
TEST(HostedPageContentsTest, AnObserverRemovedDuringANotificationHearsNoMore) {
  setenv(kHostedPageChildVariable, "1", 1);
  HostedPageMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer server;
  ServeHostedPageAnswer(&server, "/page", "text/html", "<title>Removed</title>");
  ASSERT_TRUE(server.Start());
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<HostedPageRequestGetter>();
    {
      auto contents = std::make_unique<HostedPageContents>(getter);
      HostedPageRecorder removed(contents.get());
      HostedPageRecorder kept(contents.get());
      StartRemover remover(contents.get(), &removed);
      contents->AddLoadObserver(&remover);
      contents->AddLoadObserver(&removed);
      contents->AddLoadObserver(&kept);
      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/page")), {}));
      kept.RunUntil("finish /page");
      EXPECT_EQ(kept.Take(), (std::vector<std::string>{"start /page", "commit /page",
                                                       "title Removed", "finish /page"}));
      EXPECT_TRUE(removed.Take().empty());
      contents->RemoveLoadObserver(&kept);
      contents->RemoveLoadObserver(&remover);
    }
    getter->DropContext();
  }
  SetMainProcessClient(nullptr);
  unsetenv(kHostedPageChildVariable);
}

// Hears which frames' documents loaded and the main frame's finish, in order.
class FrameDoneRecorder final : public PageLoadObserver {
 public:
  void OnFrameDone(const ContentsFrame* frame, const ParsedUrl& url) override {
    events.push_back(std::string(frame->GetParent() == nullptr ? "main " : "child ") + url.path());
  }
  void DidFinishLoad(const ParsedUrl& url) override { events.push_back("finish " + url.path()); }
  std::vector<std::string> events;
};

TEST(HostedPageContentsTest, EachFrameWhoseDocumentLoadedIsReportedInnermostFirst) {
  setenv(kHostedPageChildVariable, "1", 1);
  HostedPageMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer server;
  ServeHostedPageAnswer(&server, "/page", "text/html", kFirstPage);
  ServeHostedPageAnswer(&server, "/lib.js", "text/javascript", "report('url script')");
  ServeHostedPageAnswer(&server, "/second", "text/html", kSecondPage);
  ServeHostedPageAnswer(&server, "/missing.js", "text/javascript", "", 404);
  ASSERT_TRUE(server.Start());
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<HostedPageRequestGetter>();
    {
      auto contents = std::make_unique<HostedPageContents>(getter);
      HostedPageRecorder recorder(contents.get());
      FrameDoneRecorder frames;
      contents->AddLoadObserver(&recorder);
      contents->AddLoadObserver(&frames);
      contents->set_delegate(&recorder);
      // The grandchild's document loads inside the child's, and the child's inside the main one.
      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/page")), {}));
      recorder.RunUntil("finish /page");
      EXPECT_EQ(frames.events, (std::vector<std::string>{"child srcdoc", "child srcdoc",
                                                         "main /page", "finish /page"}));
      // A document without frames reports only its main frame.
      frames.events.clear();
      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/second")), {}));
      recorder.RunUntil("finish /second");
      EXPECT_EQ(frames.events, (std::vector<std::string>{"main /second", "finish /second"}));
      contents->RemoveLoadObserver(&frames);
      contents->RemoveLoadObserver(&recorder);
      contents.reset();
    }
    getter->DropContext();
  }
  SetMainProcessClient(nullptr);
  unsetenv(kHostedPageChildVariable);
}

}  // namespace
}  // namespace runtime_base
