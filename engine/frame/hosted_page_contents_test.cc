// A page contents in this process with a real page process (this test program started again as
// the page): documents from a loopback server with inline scripts, scripts by URL and nested
// frames, the title, a second document in a fresh context with the first one released, a failed
// load, going back, and the navigator, site and view records.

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
#include "engine/frame/page_document_engine.h"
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

// A script's report to the test: its text, routed from its frame.
KILN_HOST_MESSAGE(HostedPageTestReportMessage, MakeMessageType(0x5b, 1), std::string);

namespace {

using TestReportMessage = HostedPageTestReportMessage;
constexpr char kChildVariable[] = "KILN_HOSTED_PAGE_CHILD";

// --- The page side. ---

// consoleOfLevel(n): a console message of level n, as no console would send it.
void ConsoleOfLevel(const v8::FunctionCallbackInfo<v8::Value>& info) {
  DocumentFrame* frame = DocumentFrame::Current(info.GetIsolate());
  if (frame == nullptr) return;
  const int32_t level = info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  frame->Send(
      std::make_unique<ConsoleMessageReport>(frame->routing_id(), level, u"odd", 1, u"x", u""));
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
  frame->Send(std::make_unique<TestReportMessage>(frame->routing_id(), text));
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
  }
  void WillReleaseScriptContext(DocumentFrame* frame, v8::Local<v8::Context>) override {
    frame->Send(std::make_unique<TestReportMessage>(frame->routing_id(),
                                                    "released " + frame->url().text()));
  }

 private:
  std::unique_ptr<engine::PageDocumentEngine> engine_;
  std::unique_ptr<DocumentPages> pages_;
};

TEST(HostedPageChild, RunsAsThePage) {
  if (getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs as a child of HostedPageContents";
  RunAsPageChild<PageClient>();
}

// --- The main side. ---

class TestMainClient final : public ChildTestMainClient {
 public:
  TestMainClient() : ChildTestMainClient("HostedPageChild.RunsAsThePage") {}
};

// A request context on thread 6, made there on first use (and given to `setup` then).
class TestGetter final : public RequestContextGetter {
 public:
  TestGetter() = default;
  explicit TestGetter(std::function<void(RequestContext*)> setup) : setup_(std::move(setup)) {}
  RequestContext* GetContext() override {
    if (!context_) {
      context_ = std::make_unique<RequestContext>();
      if (setup_) setup_(context_.get());
    }
    return context_.get();
  }
  base::RefPtr<base::TaskRunner> GetNetworkTaskRunner() const override {
    return GetHostThreadRunner(kHostThreadIo);
  }
  // Drops the context on thread 6 and returns once it is gone.
  void DropContext() {
    std::mutex mutex;
    std::condition_variable done;
    bool dropped = false;
    GetNetworkTaskRunner()->PostTask(KILN_FROM_HERE, base::BindOnce([&] {
                                       context_.reset();
                                       std::lock_guard<std::mutex> lock(mutex);
                                       dropped = true;
                                       done.notify_one();
                                     }));
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return dropped; });
  }

 private:
  std::function<void(RequestContext*)> setup_;
  std::unique_ptr<RequestContext> context_;
};

// Records what the contents tells, in order, and ends the loop run once `until` holds.
class Recorder final : public PageLoadObserver,
                       public PageContentsDelegate,
                       public PageContentsRequests,
                       public ChildProcessObserver {
 public:
  explicit Recorder(HostedPageContents* contents) : contents_(contents) {}

  // Console messages, when asked to answer the page's requests.
  PageContentsRequests* GetRequests() override { return answer_requests ? this : nullptr; }
  bool OnPageMessageReport(HostedPageContents* source, int32_t level, const std::u16string& text,
                           int32_t line, const std::u16string& source_name,
                           const std::u16string* stack) override {
    // A long text is noted by its length, and whether it ends in the cut's ellipsis.
    const std::string shown = text.size() <= 80 ? base::ConvertWideToUtf8(text)
                                                : std::to_string(text.size()) + " units" +
                                                      (text.back() == u'\u2026' ? " cut" : "");
    Note("console " + std::to_string(level) + " " + shown + " @" +
         base::ConvertWideToUtf8(source_name).substr(source_name.rfind(u'/') + 1) + ":" +
         std::to_string(line) + (source == contents_ ? "" : " of another page"));
    return true;
  }
  bool answer_requests = false;
  void RequestFullScreen(HostedPageContents* source, int32_t frame_routing_id) override {
    Note(std::string("full screen asked by ") +
         (frame_routing_id == contents_->routing_id() ? "main" : "frame"));
  }
  void LeaveFullScreen(HostedPageContents* source) override { Note("full screen left"); }

  void DidStartLoading(const ParsedUrl& url) override { Note("start " + url.path()); }
  void DidCommitNavigation(const ParsedUrl& url) override { Note("commit " + url.path()); }
  void DidFinishLoad(const ParsedUrl& url) override { Note("finish " + url.path()); }
  void DidFailLoad(const ParsedUrl& url, int error) override {
    Note("fail " + std::to_string(error));
  }
  void TitleChanged(const std::u16string& title) override {
    Note("title " + base::ConvertWideToUtf8(title));
  }
  void PageProcessGone(int code) override { Note("gone " + std::to_string(code)); }
  void OnOutsideSchemeRequest(HostedPageContents*, const ParsedUrl& url) override {
    Note("outside " + url.text());
  }
  void OnContentsDestroyed() override { Note("destroyed"); }
  // Heard only while registered as a child-process observer.
  void OnChildProcessExited(const ChildProcessData& child) override {
    Note("ended child " + std::to_string(child.child_id));
  }
  bool OnPageMessage(HostedPageContents*, const HostMessage& message) override {
    TestReportMessage::Params fields;
    if (message.type() != TestReportMessage::kType || !TestReportMessage::Read(message, &fields)) {
      return false;
    }
    const int32_t id = message.routing_id();
    routes.push_back(id);
    Note(std::string(id == contents_->routing_id() ? "main " : "frame ") + std::get<0>(fields));
    return true;
  }

  void OnCertificateError(HostedPageContents*, const ParsedUrl& url, int net_error,
                          const base::RefPtr<X509Certificate>& certificate,
                          base::Callback<void(bool)> decide) override {
    certificate_decision = std::move(decide);
    Note("certificate " + url.path() + " " + std::to_string(net_error) +
         (certificate ? " shown" : " unknown"));
  }

  // Runs the loop until an event equal to `event` was noted since the last wait.
  void RunUntil(const std::string& event) {
    until_ = event;
    if (Seen(event)) return;
    base::LoopRun run;
    run_ = &run;
    run.Run();
    run_ = nullptr;
  }
  // The events since the last Take.
  std::vector<std::string> Take() {
    std::vector<std::string> taken = std::move(events_);
    events_.clear();
    routes.clear();
    return taken;
  }

  // Where `event` is among the events since the last Take; -1 when it is not there.
  int IndexOf(const std::string& event) const {
    auto found = std::find(events_.begin(), events_.end(), event);
    return found == events_.end() ? -1 : static_cast<int>(found - events_.begin());
  }

  std::vector<int32_t> routes;
  // The last certificate question's answer.
  base::Callback<void(bool)> certificate_decision;

 private:
  bool Seen(const std::string& event) const {
    return std::find(events_.begin(), events_.end(), event) != events_.end();
  }
  void Note(std::string event) {
    events_.push_back(std::move(event));
    // A page process that ends early ends the wait too, so the test fails instead of hanging.
    if (run_ != nullptr && (Seen(until_) || events_.back().starts_with("gone"))) run_->Quit();
  }

  HostedPageContents* contents_;
  std::vector<std::string> events_;
  std::string until_;
  base::LoopRun* run_ = nullptr;
};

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

void Serve(LoopbackHttpServer* server, const std::string& path, const std::string& type,
           const std::string& body, int status = 200) {
  server->Route(path, [=](const TestHttpRequest&, TestHttpConnection& c) {
    c.Write("HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + type +
            "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  });
}

TEST(HostedPageContentsTest, LoadsDocumentsIntoARealPageProcess) {
  setenv(kChildVariable, "1", 1);
  TestMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer server;
  Serve(&server, "/page", "text/html", kFirstPage);
  Serve(&server, "/lib.js", "text/javascript", "report('url script')");
  Serve(&server, "/second", "text/html", kSecondPage);
  Serve(&server, "/missing.js", "text/javascript", "report('not found body')", 404);
  ASSERT_TRUE(server.Start());
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<TestGetter>();
    {
      auto contents = std::make_unique<HostedPageContents>(getter);
      Recorder recorder(contents.get());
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
  unsetenv(kChildVariable);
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
  setenv(kChildVariable, "1", 1);
  TestMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer server;
  Serve(&server, "/remote", "text/html",
        "<script src='file:///srv/lib.js'></script><iframe src='file:///srv/frame.html'></iframe>"
        "<script>report('remote done')</script>");
  std::string many;
  for (size_t i = 0; i < HostedPageContents::kMaxKeptResources + 4; ++i) {
    many += "<script src='/s.js'></script>";
  }
  Serve(&server, "/many", "text/html", many + "<script>report('ran ' + globalThis.runs)</script>");
  Serve(&server, "/s.js", "text/javascript", "globalThis.runs = (globalThis.runs || 0) + 1");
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
    auto getter = base::MakeRefCounted<TestGetter>([files](RequestContext* context) {
      context->SetProtocolHandler("file", std::unique_ptr<ProtocolHandler>(files));
    });
    {
      auto owned = std::make_unique<HostedPageContents>(getter);
      HostedPageContents* contents = owned.get();
      Recorder recorder(contents);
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
  unsetenv(kChildVariable);
}

// A child frame is judged by its own document: a server's frame inside a file's document cannot
// have the file its parent loaded read for it. A path granted to one page's process is read for
// that process's server document, and for no other page's process.
TEST(HostedPageContentsTest, AChildFrameIsJudgedByItsOwnDocumentAndAGrantByItsProcess) {
  setenv(kChildVariable, "1", 1);
  TestMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer server;
  Serve(&server, "/child", "text/html",
        "<script src='file:///srv/lib.js'></script><script>report('child done')</script>");
  Serve(&server, "/granted", "text/html",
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
    auto getter = base::MakeRefCounted<TestGetter>([files](RequestContext* context) {
      context->SetProtocolHandler("file", std::unique_ptr<ProtocolHandler>(files));
    });
    {
      auto owned = std::make_unique<HostedPageContents>(getter);
      HostedPageContents* contents = owned.get();
      Recorder recorder(contents);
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
      Recorder other_recorder(other);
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
  unsetenv(kChildVariable);
}

// Another origin's script is checked against its integrity metadata when its element asks for
// CORS and the server lets the page read it; without CORS (or without the server's leave) the
// page cannot vouch for its bytes. A CORS request names the page's origin; a CORS-mode script
// whose server does not allow the page fails to load.
TEST(HostedPageContentsTest, IntegrityIsCheckedOnAnotherOriginsScriptThatCorsLetsThePageRead) {
  setenv(kChildVariable, "1", 1);
  TestMainClient client;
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
  Serve(&pages, "/sri", "text/html",
        "<script src='" + scripts.Url("/good.js") + "' crossorigin integrity='" + good_integrity +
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
    auto getter = base::MakeRefCounted<TestGetter>();
    {
      auto owned = std::make_unique<HostedPageContents>(getter);
      HostedPageContents* contents = owned.get();
      Recorder recorder(contents);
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
  unsetenv(kChildVariable);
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
  setenv(kChildVariable, "1", 1);
  TestMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer server;
  Serve(&server, "/page", "text/html", "<title>Removed</title>");
  ASSERT_TRUE(server.Start());
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<TestGetter>();
    {
      auto contents = std::make_unique<HostedPageContents>(getter);
      Recorder removed(contents.get());
      Recorder kept(contents.get());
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
  unsetenv(kChildVariable);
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
  setenv(kChildVariable, "1", 1);
  TestMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer server;
  Serve(&server, "/page", "text/html", kFirstPage);
  Serve(&server, "/lib.js", "text/javascript", "report('url script')");
  Serve(&server, "/second", "text/html", kSecondPage);
  Serve(&server, "/missing.js", "text/javascript", "", 404);
  ASSERT_TRUE(server.Start());
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<TestGetter>();
    {
      auto contents = std::make_unique<HostedPageContents>(getter);
      Recorder recorder(contents.get());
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
  unsetenv(kChildVariable);
}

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
  Recorder recorder;
};

// Tests whose main process's client moves navigations to another site, with the host threads
// running and a request context.
class MovingPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv(kChildVariable, "1", 1);
    SetMainProcessClient(&client_);
    ASSERT_TRUE(threads_.Start());
  }
  void TearDown() override {
    getter_->DropContext();
    SetMainProcessClient(nullptr);
    unsetenv(kChildVariable);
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
  base::RefPtr<TestGetter> getter_ = base::MakeRefCounted<TestGetter>();
};

// A navigation the client gives a new instance starts that instance's page process and commits
// there; the old process is asked to end only after the commit, and the page, its identity and
// its site are the new process's from then on. A load that fails on the way ends the new process
// and leaves the page in its old one. The first document and same-site loads stay put, and
// history moves are asked too.
TEST_F(MovingPageTest, AnotherSitesDocumentMovesThePageToANewProcess) {
  MovingMainClient& client = client_;
  LoopbackHttpServer server;
  Serve(&server, "/a", "text/html", "<title>A</title><script>report('a')</script>");
  Serve(&server, "/b", "text/html", "<title>B</title><script>report('b')</script>");
  Serve(&server, "/c", "text/html",
        "<title>C</title><script src='/c.js'></script><script>report('c')</script>");
  Serve(&server, "/c.js", "text/javascript", "report('c script')");
  ASSERT_TRUE(server.Start());
  const std::string elsewhere = OnOtherHost(server, "/c");
  std::unique_ptr<ObservedPage> page = OpenPage(server.Url("/a"));
  std::unique_ptr<HostedPageContents>& contents = page->contents;
  Recorder& recorder = page->recorder;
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
  Serve(&server, "/a", "text/html", "<title>A</title>");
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
  Recorder& recorder = page->recorder;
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

// A main document whose server fails the certificate check waits for the delegate: refused, the
// load fails; accepted, it loads and the host is not asked about again; a load stopped (or
// replaced) meanwhile makes a late answer do nothing.
TEST(HostedPageContentsTest, ACertificateErrorWaitsForTheDelegatesAnswer) {
  setenv(kChildVariable, "1", 1);
  TestMainClient client;
  SetMainProcessClient(&client);
  char folder[] = "/tmp/kiln-tls-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string root = std::string(folder) + "/root.pem";
  LoopbackHttpServer server;
  Serve(&server, "/page", "text/html", "<title>Secure</title>");
  Serve(&server, "/other", "text/html", "<title>Other</title>");
  ASSERT_TRUE(server.EnableTls(root));
  ASSERT_TRUE(server.Start());
  const std::string fail_certificate = "fail " + std::to_string(kNetCertAuthorityInvalid);
  const std::string asked =
      "certificate /page " + std::to_string(kNetCertAuthorityInvalid) + " shown";
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<TestGetter>();
    {
      auto contents = std::make_unique<HostedPageContents>(getter);
      Recorder recorder(contents.get());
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
  unsetenv(kChildVariable);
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
  setenv(kChildVariable, "1", 1);
  TestMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer server;
  Serve(&server, "/console", "text/html",
        "<title>Console</title>\n<script>\nconsole.log('one', 2, {three: [3]});\n"
        "console.error(new Error('four'))</script>\n<script src=\"lib.js\"></script>\n"
        "<iframe srcdoc=\"<script>console.info('in the child')</script>\"></iframe>\n"
        "<script>consoleOfLevel(4); consoleOfLevel(-1); consoleOfLevel(0);\n"
        "console.log('x'.repeat(70000)); console.log('y'.repeat(65536));\n"
        "undefinedName()</script>");
  Serve(&server, "/lib.js", "text/javascript",
        "// lib\nconsole.assert(true, 'holds');\nconsole.assert(false, 'fails', 5);\n"
        "console.warn()");
  ASSERT_TRUE(server.Start());
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<TestGetter>();
    {
      auto contents = std::make_unique<HostedPageContents>(getter);
      Recorder recorder(contents.get());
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
  unsetenv(kChildVariable);
}

// A click's listener asks for full screen: the request reaches the owner, whose grant shows the
// element in the page, whose own exit reaches the owner, and whose leaving makes the page leave;
// a refusal gives the element its error event.
TEST(HostedPageContentsTest, FullScreenRequestsReachTheOwnerAndItsAnswersThePage) {
  setenv(kChildVariable, "1", 1);
  TestMainClient client;
  SetMainProcessClient(&client);
  LoopbackHttpServer server;
  Serve(&server, "/full", "text/html",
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
    auto getter = base::MakeRefCounted<TestGetter>();
    {
      auto contents = std::make_unique<HostedPageContents>(getter);
      Recorder recorder(contents.get());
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
  unsetenv(kChildVariable);
}

TEST(HostedPageContentsTest, ReportsTheEndOfItsPageProcessAndDropsItsAttachments) {
  setenv(kChildVariable, "1", 1);
  TestMainClient client;
  SetMainProcessClient(&client);
  {
    HostThreads threads;
    ASSERT_TRUE(threads.Start());
    auto getter = base::MakeRefCounted<TestGetter>();
    auto contents = std::make_unique<HostedPageContents>(getter);
    Recorder recorder(contents.get());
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
  unsetenv(kChildVariable);
}

}  // namespace
}  // namespace runtime_base
