// Pages in real `kiln` page processes with the script-runtime page client: documents from the
// loopback server and from a file run their inline scripts, whose channel messages (asynchronous,
// and synchronous answered here) arrive with their arguments; the main process's channel messages
// reach the frame and, with all-frames, its direct children but never a grandchild; the title
// arrives; the main frame's context has a script-runtime environment whose process object names
// the process type, a child frame's has none; a second document gets a fresh context and the
// released one hears its release; a page from a scheme answered by the main process's script runs
// the same way; a page process ends when its main process is killed.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/api/main_process_client.h"
#include "app/api/network/archive_file_request_job.h"
#include "app/api/network/protocol_module.h"
#include "app/api/page/granted_file_reads.h"
#include "app/api/page/page_host.h"
#include "app/api/page/page_view_object.h"
#include "app/api/page_process_client.h"
#include "app/api/session/page_preferences.h"
#include "app/api/session/permission_manager.h"
#include "app/api/session/session_context.h"
#include "app/api/window/page_content_view.h"
#include "app/host/application_switches.h"
#include "app/host/page_permissions.h"
#include "app/host/request_context_provider.h"
#include "app/host/test/shell_test_environment.h"
#include "app/messages/host_message_kinds.h"
#include "app/test/host_threads_fixture.h"
#include "app/test/script_engine_fixture.h"
#include "base/callback/bind.h"
#include "base/check/test/child_process_tests.h"
#include "base/files/path_keys.h"
#include "base/process/command_line.h"
#include "base/process/test/process_end_watch.h"
#include "base/tasks/task_loop.h"
#include "base/text/utf_conversion.h"
#include "base/values/json_writer.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/page/hosted_page_contents.h"
#include "runtime_base/plugins/plugin_host.h"
#include "runtime_base/process/child_process_observer.h"
#include "runtime_base/process/process_clients.h"
#include "runtime_base/threads/host_threads.h"
#include "win/shell/shell_opener.h"

namespace app {
namespace {

using runtime_base::HostedPageContents;
using runtime_base::HostMessage;
using runtime_base::ParsedUrl;

std::string ThisProgram() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

std::string KilnProgram() {
  const std::string self = ThisProgram();
  return self.substr(0, self.rfind('/') + 1) + "kiln";
}

// The arguments of process `pid` that start with one of `prefixes`, in their order. (A sandboxed
// page has no runtime to ask for them.)
std::vector<std::string> ArgumentsOfProcess(int32_t pid, std::vector<std::string> prefixes) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::vector<std::string> found;
  std::string argument;
  while (std::getline(file, argument, '\0')) {
    for (const std::string& prefix : prefixes) {
      if (!argument.starts_with(prefix)) continue;
      found.push_back(argument);
      break;
    }
  }
  return found;
}

class PageSwitches final : public runtime_base::MainProcessClientInterface {
 public:
  std::unique_ptr<runtime_base::MainProcessHost> CreateApplicationHost(
      const runtime_base::ApplicationMainParams&) override {
    return nullptr;
  }
  void AppendChildSwitches(base::CommandLine* line, int32_t) override {
    line->AddBareSwitch(plain ? kPlainPageSwitch : kRuntimePageSwitch);
    if (isolated) line->AddBareSwitch(kIsolatedWorldSwitch);
  }
  bool plain = false;
  bool isolated = false;
};

std::string Json(const base::Value& value) {
  std::string json;
  base::JsonWriter::WriteDefault(value, &json);
  return json;
}

// Records loads and channel messages; answers synchronous ones with "answer:" and their
// arguments. Ends the loop run once the awaited event was noted.
class ChannelRecorder final : public runtime_base::PageLoadObserver,
                              public runtime_base::PageContentsDelegate {
 public:
  void DidFinishLoad(const ParsedUrl& url) override { Note("finish " + url.scheme()); }
  void DidFailLoad(const ParsedUrl&, int error) override { Note("fail " + std::to_string(error)); }
  void TitleChanged(const std::u16string& title) override {
    Note("title " + base::ConvertWideToUtf8(title));
  }
  void PageProcessGone(int code) override { Note("gone " + std::to_string(code)); }

  bool OnPageMessage(HostedPageContents* contents, const HostMessage& message) override {
    if (message.routing_id() != contents->routing_id()) return false;
    if (message.type() == ChannelMessage::kType) {
      ChannelMessage::Params fields;
      if (!ChannelMessage::Read(message, &fields)) return false;
      Note(base::ConvertWideToUtf8(std::get<0>(fields)) + " " + Json(std::get<1>(fields)));
      return true;
    }
    if (message.type() == ChannelSyncMessage::kType) {
      ChannelSyncMessage::Params fields;
      if (!ChannelSyncMessage::Read(message, &fields)) return false;
      const std::string arguments = Json(std::get<1>(fields));
      Note("sync " + base::ConvertWideToUtf8(std::get<0>(fields)) + " " + arguments);
      auto reply = runtime_base::MakeReply(message);
      ChannelSyncMessage::WriteReply(reply.get(), u"answer:" + base::ConvertUtf8ToWide(arguments));
      contents->Send(std::move(reply));
      return true;
    }
    return false;
  }

  // The requests of the page (null: the neutral ones).
  runtime_base::PageContentsRequests* GetRequests() override { return requests_; }
  void set_requests(runtime_base::PageContentsRequests* requests) { requests_ = requests; }

  void RunUntil(const std::string& event) {
    until_ = event;
    if (Seen(event)) return;
    base::LoopRun run;
    run_ = &run;
    run.Run();
    run_ = nullptr;
  }
  std::vector<std::string> Take() {
    std::vector<std::string> taken = std::move(events_);
    events_.clear();
    return taken;
  }

 private:
  bool Seen(const std::string& event) const {
    return std::find(events_.begin(), events_.end(), event) != events_.end();
  }
  void Note(std::string event) {
    events_.push_back(std::move(event));
    if (run_ != nullptr && (Seen(until_) || events_.back().starts_with("gone"))) run_->Quit();
  }

  std::vector<std::string> events_;
  std::string until_;
  base::LoopRun* run_ = nullptr;
  runtime_base::PageContentsRequests* requests_ = nullptr;
};

// The owner's side of a page's requests for the tests: the screen it is given, and each script
// dialog held open until the test answers it.
class HeldRequests final : public runtime_base::PageContentsRequests {
 public:
  bool GetHostScreen(HostedPageContents*, runtime_base::ScreenInfo* given) override {
    if (!has_screen) return false;
    *given = screen;
    return true;
  }
  void RunScriptDialog(HostedPageContents*, int32_t, const std::u16string& message,
                       const std::u16string&,
                       base::Callback<void(bool, std::u16string)> reply) override {
    dialog_text = base::ConvertWideToUtf8(message);
    held = std::move(reply);
    if (run_ != nullptr) run_->Quit();
  }
  void RunUntilDialog() {
    if (held) return;
    base::LoopRun run;
    run_ = &run;
    run.Run();
    run_ = nullptr;
  }

  runtime_base::ScreenInfo screen;
  bool has_screen = false;
  std::string dialog_text;
  base::Callback<void(bool, std::u16string)> held;

 private:
  base::LoopRun* run_ = nullptr;
};

constexpr char kChannelPage[] = R"(<title>Channel page</title>
<script>
pageChannel.on('to-page', (event, a, b) => pageChannel.post('echo', 'main', a, b,
                                                            event.sender !== undefined));
pageChannel.post('hello', 1, 'two', {three: [3]});
pageChannel.post('answered', pageChannel.postSync('ask', 'question', 2));
let threw = 'no';
try { pageChannel.post(42); } catch (error) { threw = error.constructor.name; }
pageChannel.post('bad channel', threw);
pageChannel.post('typeof', typeof document, typeof globalThis.pageChannel.post);
pageChannel.post('process', typeof process === 'object' ? process.type : 'none');
pageChannel.post('missing', ['fault', 'hang', 'put', 'getProcessMemoryInfo', 'getSystemMemoryInfo',
                             'getCPUUsage', 'getIOCounters', 'activateUvLoop']
                                .filter((name) => typeof process[name] !== 'function'));
pageChannel.post('preferences', process.readPagePreferencesFromMain());
process.on('drop', () => pageChannel.post('dropped', place));
var place = 'first';
</script>
<iframe srcdoc="<script>pageChannel.on('to-page', (e, a) => pageChannel.post('echo', 'child', a, typeof process))</script><iframe srcdoc='<script>pageChannel.on(&quot;to-page&quot;, (e, a) => pageChannel.post(&quot;echo&quot;, &quot;grandchild&quot;, a))</script>'></iframe>"></iframe>
<script>pageChannel.post('loaded')</script>
)";

// Loads `url` and checks what the channel page sends while it loads.
// With `replacing`, the page replaces one of its own, whose environment hears its release.
// `preferences`: what the page reads of the preference list the main side sent.
void LoadChannelPage(HostedPageContents* contents, ChannelRecorder* recorder,
                     const std::string& url, const std::string& scheme, bool replacing,
                     const std::string& preferences = "[null]") {
  ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(url), {}));
  recorder->RunUntil("finish " + scheme);
  std::vector<std::string> expected;
  if (replacing) expected.push_back(R"(dropped ["first"])");
  expected.insert(expected.end(), {
                                      "title Channel page",
                                      R"(hello [1,"two",{"three":[3]}])",
                                      R"(sync ask ["question",2])",
                                      R"(answered ["answer:[\"question\",2]"])",
                                      R"(bad channel ["TypeError"])",
                                      R"(typeof ["object","function"])",
                                      R"(process ["pageview"])",
                                      R"(missing [[]])",
                                      "preferences " + preferences,
                                      "loaded []",
                                      "finish " + scheme,
                                  });
  EXPECT_EQ(recorder->Take(), expected);
}

class PageRuntimeProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(KilnProgram().c_str(), X_OK), 0) << "kiln is built beside the tests";
    ASSERT_TRUE(base::GetPathForKey(base::kPathExecutableFile, &saved_program_));
    ASSERT_TRUE(base::OverridePathForKey(base::kPathExecutableFile,
                                         base::FilePath(base::ConvertUtf8ToWide(KilnProgram())),
                                         true, false));
    runtime_base::SetMainProcessClient(&switches_);
    ASSERT_TRUE(threads_.Start());
    provider_ = base::MakeRefCounted<RequestContextProvider>();
    holder_ = provider_->holder();
    // file: URLs through the application's file handler, as the application host installs it.
    base::RefPtr<base::TaskRunner> file_runner =
        runtime_base::GetHostThreadRunner(runtime_base::kHostThreadService);
    Wait(holder_->GetNetworkTaskRunner(), [this, file_runner] {
      holder_->GetContext()->SetProtocolHandler(
          "file", std::make_unique<FileUrlProtocolHandler>(file_runner));
    });
  }
  void TearDown() override {
    holder_ = nullptr;
    provider_ = nullptr;
    runtime_base::SetMainProcessClient(nullptr);
    base::OverridePathForKey(base::kPathExecutableFile, saved_program_, true, false);
  }

  // Runs `task` on `runner` and waits for it through the main loop.
  void Wait(base::RefPtr<base::TaskRunner> runner, std::function<void()> task) {
    base::LoopRun run;
    base::RefPtr<base::TaskRunner> main = base::GetCurrentTaskRunner();
    runner->PostTask(KILN_FROM_HERE,
                     base::BindOnce(
                         [](std::function<void()> task, base::RefPtr<base::TaskRunner> main,
                            base::LoopRun* run) {
                           task();
                           main->PostTask(KILN_FROM_HERE,
                                          base::BindOnce(&base::LoopRun::Quit, run));
                         },
                         std::move(task), main, &run));
    run.Run();
  }

  base::FilePath saved_program_;
  PageSwitches switches_;
  runtime_base::HostThreads threads_;
  base::RefPtr<RequestContextProvider> provider_;
  base::RefPtr<RequestContextHolder> holder_;
};

TEST_F(PageRuntimeProcessTest, ChannelMessagesTravelBothWays) {
  runtime_base::LoopbackHttpServer server;
  server.Route("/channel",
               [](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
                 const std::string body = kChannelPage;
                 c.Write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + body);
               });
  ASSERT_TRUE(server.Start());
  char folder[] = "/tmp/kiln-page-channel-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/channel.html";
  std::ofstream(file) << kChannelPage;

  auto contents = std::make_unique<HostedPageContents>(holder_);
  ChannelRecorder recorder;
  contents->AddLoadObserver(&recorder);
  contents->set_delegate(&recorder);
  LoadChannelPage(contents.get(), &recorder, server.Url("/channel"), "http", false);

  // To the frame only, then to the frame and its direct children: never the grandchild.
  base::ValueList arguments;
  arguments.AddInteger(7);
  arguments.AddString("x");
  const int32_t frame = contents->routing_id();
  ASSERT_TRUE(
      contents->Send(std::make_unique<ChannelDeliverMessage>(frame, false, u"to-page", arguments)));
  ASSERT_TRUE(
      contents->Send(std::make_unique<ChannelDeliverMessage>(frame, false, u"nobody", arguments)));
  ASSERT_TRUE(
      contents->Send(std::make_unique<ChannelDeliverMessage>(frame, true, u"to-page", arguments)));
  ASSERT_TRUE(contents->Send(std::make_unique<ChannelMessage>(frame, u"end", base::ValueList())));
  // The page answers every to-page with an echo; wait for the last one the child sends.
  recorder.RunUntil(R"(echo ["child",7,"undefined"])");
  EXPECT_EQ(recorder.Take(),
            (std::vector<std::string>{R"(echo ["main",7,"x",true])", R"(echo ["main",7,"x",true])",
                                      R"(echo ["child",7,"undefined"])"}));

  // The same page from a file, in the same page process: a fresh context runs it again.
  LoadChannelPage(contents.get(), &recorder, "file://" + file, "file", true);

  // Asked to end, the page process frees its pages; it checks that no environment outlived its
  // context (the first document's was freed when it was released), so it ends with 0.
  ASSERT_TRUE(contents->process()->RequestShutDown());
  recorder.RunUntil("gone 0");
  EXPECT_EQ(recorder.Take(), std::vector<std::string>{"gone 0"});

  contents->RemoveLoadObserver(&recorder);
  contents.reset();
  unlink(file.c_str());
  rmdir(folder);
}

// A sandboxed page process runs its bootstrap in every context: the page's scripts see its
// pageChannel and its module loader, and no script runtime.
TEST_F(PageRuntimeProcessTest, SandboxedPagesRunWithoutTheScriptRuntime) {
  switches_.plain = true;
  auto contents = std::make_unique<HostedPageContents>(holder_);
  ChannelRecorder recorder;
  contents->AddLoadObserver(&recorder);
  ASSERT_TRUE(contents->navigator()->LoadUrl(
      ParsedUrl(
          "data:text/html,<title>Sandboxed</title>"
          "<script>if (typeof process !== 'undefined') throw 1; pageChannel.loadModule('image')"
          "</script>"),
      {}));
  recorder.RunUntil("finish data");
  EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"title Sandboxed", "finish data"}));
  EXPECT_EQ(contents->process()->exited(), false);
  contents.reset();
}

// A page's request for a local file is judged on the main side, whatever the page process sends:
// only a path granted to the page's process is read (never a relative one, one with a ".." or a
// NUL, or one beside the granted folder whose name merely starts like it), and only for the
// page's own frames of its origin (a child frame of another origin reads nothing, a srcdoc child
// is its parent's). A granted file that is missing or too large is unreadable, not refused.
TEST_F(PageRuntimeProcessTest, TheMainSideReadsOnlyGrantedFilesForFramesOfThePagesOrigin) {
  switches_.plain = true;
  const auto html = [](std::string body) {
    return [body](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
      c.Write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
              std::to_string(body.size()) + "\r\n\r\n" + body);
    };
  };
  runtime_base::LoopbackHttpServer other;
  other.Route("/child", html("<p>another origin</p>"));
  ASSERT_TRUE(other.Start());
  runtime_base::LoopbackHttpServer server;
  server.Route("/page", html("<iframe src='" + other.Url("/child") +
                             "'></iframe><iframe srcdoc='<p>the page</p>'></iframe>"));
  ASSERT_TRUE(server.Start());
  char made[] = "/tmp/kiln-granted-reads-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string folder = made;
  const std::string granted = folder + "/granted";
  ASSERT_EQ(mkdir(granted.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((folder + "/granted-not").c_str(), 0700), 0);
  std::ofstream(granted + "/a.png") << "granted bytes";
  std::ofstream(folder + "/granted-not/b.png") << "beside";
  std::ofstream(folder + "/secret.png") << "secret";
  // Sparse: larger than a reply may carry, without filling the disk.
  std::ofstream(granted + "/big.png") << "";
  ASSERT_EQ(truncate((granted + "/big.png").c_str(), kMaxGrantedFileBytes + 1), 0);

  auto contents = std::make_unique<HostedPageContents>(holder_);
  ChannelRecorder recorder;
  contents->AddLoadObserver(&recorder);
  contents->set_delegate(&recorder);
  ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(server.Url("/page")), {}));
  recorder.RunUntil("finish http");
  runtime_base::ProcessGrants::Get()->GrantReadFile(contents->process()->child_id(),
                                                    base::FilePath::FromUtf8Text(granted));
  // The child frames, in the order the document made them.
  const int32_t page = contents->routing_id();
  std::vector<int32_t> children;
  for (int32_t id = page + 1; id <= page + 64; ++id) {
    if (contents->OwnsFrame(id)) children.push_back(id);
  }
  ASSERT_EQ(children.size(), 2u);
  const int32_t another_origin = children[0];
  const int32_t srcdoc = children[1];

  struct Case {
    const char* what;
    int32_t frame;
    std::u16string path;
    int32_t result;
    std::string bytes;
  } cases[] = {
      {"granted", page, base::ConvertUtf8ToWide(granted + "/a.png"), kGrantedFileRead,
       "granted bytes"},
      {"srcdoc child", srcdoc, base::ConvertUtf8ToWide(granted + "/a.png"), kGrantedFileRead,
       "granted bytes"},
      {"child of another origin", another_origin, base::ConvertUtf8ToWide(granted + "/a.png"),
       kGrantedFileRefused, ""},
      {"frame of no page", page + 1000, base::ConvertUtf8ToWide(granted + "/a.png"),
       kGrantedFileRefused, ""},
      {"outside", page, base::ConvertUtf8ToWide(folder + "/secret.png"), kGrantedFileRefused, ""},
      {"climbing out", page, base::ConvertUtf8ToWide(granted + "/../secret.png"),
       kGrantedFileRefused, ""},
      {"beside", page, base::ConvertUtf8ToWide(folder + "/granted-not/b.png"), kGrantedFileRefused,
       ""},
      {"relative", page, u"granted/a.png", kGrantedFileRefused, ""},
      {"NUL", page, base::ConvertUtf8ToWide(granted + "/a.png") + u'\0' + u"x", kGrantedFileRefused,
       ""},
      {"missing", page, base::ConvertUtf8ToWide(granted + "/none.png"), kGrantedFileUnreadable, ""},
      {"too large", page, base::ConvertUtf8ToWide(granted + "/big.png"), kGrantedFileUnreadable,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = "stale", why;
    EXPECT_EQ(ReadGrantedFile(contents.get(), c.frame, c.path, &bytes, &why), c.result) << why;
    EXPECT_EQ(bytes, c.bytes);
  }

  contents->RemoveLoadObserver(&recorder);
  contents.reset();
  for (const char* name :
       {"/granted/a.png", "/granted/big.png", "/granted-not/b.png", "/secret.png"}) {
    unlink((folder + name).c_str());
  }
  rmdir(granted.c_str());
  rmdir((folder + "/granted-not").c_str());
  rmdir(folder.c_str());
}

// A window's content view hands its press and release to the page as mouse records: the page's
// view keeps them and the page process's view answers each (the text page takes in no input).
TEST_F(PageRuntimeProcessTest, TheContentViewRoutesPressesAndReleasesToThePage) {
  auto contents = std::make_unique<HostedPageContents>(holder_);
  ChannelRecorder recorder;
  contents->AddLoadObserver(&recorder);
  ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl("data:text/html,<title>One</title>"), {}));
  recorder.RunUntil("finish data");
  {
    PageContentView view(contents.get());
    view.SetBoundsRect({0, 0, 200, 100});
    EXPECT_TRUE(view.OnMousePressed({30, 40}));
    view.OnMouseReleased({31, 41}, runtime_base::View::kLeftMouseButton);
  }
  const std::vector<runtime_base::RecordedPageInput::Event>& routed = contents->view()->events();
  ASSERT_EQ(routed.size(), 2u);
  EXPECT_EQ(routed[0].mouse.header.kind, runtime_base::kInputButtonDown);
  EXPECT_EQ(routed[0].mouse.header.modifiers, runtime_base::kModifierLeftButton);
  EXPECT_EQ(routed[0].mouse.x, 30.f);
  EXPECT_EQ(routed[0].mouse.y, 40.f);
  EXPECT_EQ(routed[0].mouse.click_count, 1);
  EXPECT_EQ(routed[1].mouse.header.kind, runtime_base::kInputButtonUp);
  EXPECT_EQ(routed[1].mouse.button, runtime_base::kMouseButtonLeft);
  EXPECT_EQ(routed[1].mouse.x, 31.f);

  // The answers come back in order, before the next document's load ends.
  recorder.Take();
  ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl("data:text/html,<title>Two</title>"), {}));
  recorder.RunUntil("finish data");
  ASSERT_EQ(contents->mouse_input_results().size(), 2u);
  EXPECT_EQ(contents->mouse_input_results()[0].kind, runtime_base::kInputButtonDown);
  EXPECT_EQ(contents->mouse_input_results()[1].kind, runtime_base::kInputButtonUp);
  EXPECT_EQ(contents->mouse_input_results()[1].result, 0);
  contents->RemoveLoadObserver(&recorder);
  contents.reset();
}

// Wheel turns become wheel records (a notch 100 pixels, positive away from the user), sideways
// tilts records across (a notch to the right scrolling right: negative), and touches touch records
// holding every finger down, the changed one with its new state and the others stationary; a finger
// the view does not hold neither moves nor lifts.
TEST_F(PageRuntimeProcessTest, TheContentViewRoutesWheelTurnsAndTouchesToThePage) {
  auto contents = std::make_unique<HostedPageContents>(holder_);
  ChannelRecorder recorder;
  contents->AddLoadObserver(&recorder);
  ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl("data:text/html,<title>One</title>"), {}));
  recorder.RunUntil("finish data");
  using Phase = runtime_base::View::TouchPhase;
  {
    PageContentView view(contents.get());
    view.SetBoundsRect({0, 0, 200, 100});
    EXPECT_TRUE(view.OnMouseWheel({30, 40}, -120, runtime_base::View::kWheelKeyControl));
    EXPECT_TRUE(view.OnTouch(Phase::kDown, 3, {10, 20}, true));
    EXPECT_TRUE(view.OnTouch(Phase::kDown, 4, {50, 60}, false));
    EXPECT_TRUE(view.OnTouch(Phase::kMove, 3, {12, 22}, true));
    EXPECT_TRUE(view.OnTouch(Phase::kUp, 3, {13, 23}, true));
    EXPECT_FALSE(view.OnTouch(Phase::kMove, 3, {14, 24}, true));
    EXPECT_FALSE(view.OnTouch(Phase::kUp, 9, {14, 24}, false));
    EXPECT_TRUE(view.OnMouseHorizontalWheel({31, 41}, 240, runtime_base::View::kWheelKeyShift));
    EXPECT_TRUE(view.OnMouseHorizontalWheel({32, 42}, -120, 0));
  }
  const std::vector<runtime_base::RecordedPageInput::Event>& routed = contents->view()->events();
  ASSERT_EQ(routed.size(), 7u);
  const runtime_base::WheelEventRecord& wheel = routed[0].wheel;
  EXPECT_EQ(routed[0].route, runtime_base::RecordedPageInput::kWheel);
  EXPECT_EQ(wheel.mouse.header.kind, runtime_base::kInputWheel);
  EXPECT_EQ(wheel.mouse.header.modifiers, runtime_base::kModifierControl);
  EXPECT_EQ(wheel.mouse.x, 30.f);
  EXPECT_EQ(wheel.mouse.y, 40.f);
  EXPECT_EQ(wheel.ticks_y, -1.f);
  EXPECT_EQ(wheel.delta_y, -100.f);
  EXPECT_EQ(wheel.delta_x, 0.f);

  // Each touch record: its kind, then (finger id, state, x) for each finger.
  struct Expected {
    int32_t kind;
    std::vector<std::tuple<int32_t, int32_t, float>> fingers;
  };
  const Expected expected[] = {
      {runtime_base::kInputTouchBegin, {{3, runtime_base::kTouchPointPressed, 10.f}}},
      {runtime_base::kInputTouchBegin,
       {{3, runtime_base::kTouchPointStationary, 10.f},
        {4, runtime_base::kTouchPointPressed, 50.f}}},
      {runtime_base::kInputTouchMove,
       {{3, runtime_base::kTouchPointMoved, 12.f}, {4, runtime_base::kTouchPointStationary, 50.f}}},
      {runtime_base::kInputTouchFinish,
       {{3, runtime_base::kTouchPointReleased, 13.f},
        {4, runtime_base::kTouchPointStationary, 50.f}}},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const runtime_base::RecordedPageInput::Event& event = routed[i + 1];
    ASSERT_EQ(event.route, runtime_base::RecordedPageInput::kTouch);
    EXPECT_EQ(event.touch.header.kind, expected[i].kind);
    EXPECT_EQ(event.touch.unique_touch_event_id, i + 1);
    ASSERT_EQ(event.touch.touch_point_count, expected[i].fingers.size());
    for (size_t f = 0; f < expected[i].fingers.size(); ++f) {
      const runtime_base::TouchPointRecord& finger = event.touch.touch_points[f];
      EXPECT_EQ(finger.id, std::get<0>(expected[i].fingers[f]));
      EXPECT_EQ(finger.state, std::get<1>(expected[i].fingers[f]));
      EXPECT_EQ(finger.x, std::get<2>(expected[i].fingers[f]));
    }
  }
  // The tilts: (modifiers, x, ticks across, pixels across).
  const std::tuple<int32_t, float, float, float> tilts[] = {
      {runtime_base::kModifierShift, 31.f, -2.f, -200.f}, {0, 32.f, 1.f, 100.f}};
  for (size_t i = 0; i < std::size(tilts); ++i) {
    SCOPED_TRACE(i);
    const runtime_base::RecordedPageInput::Event& event = routed[5 + i];
    ASSERT_EQ(event.route, runtime_base::RecordedPageInput::kWheel);
    EXPECT_EQ(event.wheel.mouse.header.kind, runtime_base::kInputWheel);
    EXPECT_EQ(event.wheel.mouse.header.modifiers, std::get<0>(tilts[i]));
    EXPECT_EQ(event.wheel.mouse.x, std::get<1>(tilts[i]));
    EXPECT_EQ(event.wheel.ticks_x, std::get<2>(tilts[i]));
    EXPECT_EQ(event.wheel.delta_x, std::get<3>(tilts[i]));
    EXPECT_EQ(event.wheel.ticks_y, 0.f);
    EXPECT_EQ(event.wheel.delta_y, 0.f);
  }
  contents->RemoveLoadObserver(&recorder);
  contents.reset();
}

// The process object of the page's environment hears each later document start and every
// document's finish: a child frame's start and finish while the main document still runs its
// scripts, then the main document's finish. A second document's new environment hears them the
// same way (the released one hears nothing more).
TEST_F(PageRuntimeProcessTest, DocumentsStartAndFinishOnTheFirstEnvironment) {
  auto contents = std::make_unique<HostedPageContents>(holder_);
  ChannelRecorder recorder;
  contents->AddLoadObserver(&recorder);
  contents->set_delegate(&recorder);
  const std::string page =
      "data:text/html,<script>"
      "process.on('document-start', () => pageChannel.post('start', place));"
      "process.on('document-end', () => pageChannel.post('end', place));"
      "process.on('drop', () => pageChannel.post('drop', place));"
      "var place = 'main'; pageChannel.post('first script');"
      "</script>"
      "<iframe srcdoc=\"<script>var place = 'child'; pageChannel.post('child script', "
      "typeof process)</script>\"></iframe>"
      "<script>pageChannel.post('last script')</script>";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(page), {}));
    recorder.RunUntil("finish data");
    std::vector<std::string> expected;
    if (round == 1) expected.push_back(R"(drop ["main"])");
    expected.insert(expected.end(), {
                                        "first script []",
                                        R"(start ["main"])",
                                        R"(child script ["undefined"])",
                                        R"(end ["main"])",
                                        "last script []",
                                        R"(end ["main"])",
                                        "finish data",
                                    });
    EXPECT_EQ(recorder.Take(), expected);
  }
  contents->RemoveLoadObserver(&recorder);
  contents.reset();
}

// Without the isolated-world switch the main frame's context gets the application's environment;
// with it world 999's context does, and the page's own scripts see neither the process object nor
// the channel. A child frame's context gets the bootstrap only, either way, before any of their
// scripts runs; a replaced document's environment hears its release.
TEST_F(PageRuntimeProcessTest, ContextsGetTheirEnvironmentWithAndWithoutAnIsolatedWorld) {
  // The main frame's scripts say what they see in the title, which the main side hears.
  const std::string page =
      "data:text/html,<script>"
      "var title = document.createElement('title');"
      "title.textContent = typeof process + ' ' + typeof pageChannel;"
      "document.documentElement.appendChild(title);"
      "if (typeof process === 'object') process.on('drop', () => pageChannel.post('drop'));"
      "if (typeof pageChannel === 'object') pageChannel.post('main');"
      "</script>"
      "<iframe srcdoc=\"<script>pageChannel.post('child', typeof process, typeof pageChannel)"
      "</script>\"></iframe>";
  for (const bool isolated : {false, true}) {
    SCOPED_TRACE(isolated);
    switches_.isolated = isolated;
    auto contents = std::make_unique<HostedPageContents>(holder_);
    ChannelRecorder recorder;
    contents->AddLoadObserver(&recorder);
    contents->set_delegate(&recorder);
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(page), {}));
      recorder.RunUntil("finish data");
      std::vector<std::string> expected;
      // The title is heard as the script inserts its element, before the script posts.
      if (isolated) {
        expected = {"title undefined undefined", R"(child ["undefined","object"])", "finish data"};
      } else {
        if (round == 1) expected.push_back("drop []");
        expected.insert(expected.end(), {"title object object", "main []",
                                         R"(child ["undefined","object"])", "finish data"});
      }
      EXPECT_EQ(recorder.Take(), expected);
    }
    contents->RemoveLoadObserver(&recorder);
    contents.reset();
  }
}

// A page's preferences are attached before its process starts: the main process's client finds
// the page by its child and keeps its flags, and the page process gets the preferences' switches.
TEST_F(PageRuntimeProcessTest, APagesPreferencesReachItsProcessAndTheMainProcessClient) {
  if (base::CommandLine::MutableProcessInstance() == nullptr) {
    ASSERT_TRUE(base::CommandLine::InitProcessInstance());
  }
  base::CommandLine* own = base::CommandLine::MutableProcessInstance();
  const base::CommandLine saved = *own;
  own->AddBareSwitch(kRuntimePageSwitch);  // copied to the page: it runs the script runtime
  MainProcessClient client;
  runtime_base::SetMainProcessClient(&client);
  auto contents = std::make_unique<HostedPageContents>(
      holder_, base::BindOnce([](HostedPageContents* page) {
        base::ValueDictionary options;
        options.StoreBooleanForKey(page_preference_keys::kSandbox, true);
        options.StoreBooleanForKey(kRefuseNewPagesKey, true);
        options.StoreStringForKey(page_preference_keys::kBackgroundColor, "#102030");
        PagePreferences::CreateFromValues(page, std::move(options));
      }));
  const int32_t child = contents->process()->child_id();
  EXPECT_EQ(client.GetPageForChild(child), contents.get());
  const ChildFlags flags = client.GetChildFlags(child);
  EXPECT_TRUE(flags.keep_navigations);
  EXPECT_FALSE(flags.guest);
  EXPECT_TRUE(flags.refuse_new_pages);

  ChannelRecorder recorder;
  contents->AddLoadObserver(&recorder);
  contents->set_delegate(&recorder);
  ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl("data:text/html,plain"), {}));
  recorder.RunUntil("finish data");
  EXPECT_EQ(recorder.Take(), std::vector<std::string>{"finish data"});
  EXPECT_EQ(ArgumentsOfProcess(contents->process()->process_id(),
                               {"--enable-sandbox", "--no-sandbox", "--background-color"}),
            (std::vector<std::string>{"--enable-sandbox", "--background-color=#102030"}));

  contents->RemoveLoadObserver(&recorder);
  contents.reset();
  EXPECT_EQ(FindPageByProcessId(child), nullptr) << "the page's records went with it";
  runtime_base::SetMainProcessClient(&switches_);
  *own = saved;
}

// A page from a scheme the application answers from script: the main process's script runtime
// hands the document to the session's request, and the page process runs it as it runs any other.
class ScriptSchemePageTest : public ScriptEngineTest, public HostThreadHops {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(KilnProgram().c_str(), X_OK), 0) << "kiln is built beside the tests";
    ScriptEngineTest::SetUp();
    ASSERT_TRUE(base::GetPathForKey(base::kPathExecutableFile, &saved_program_));
    ASSERT_TRUE(base::OverridePathForKey(base::kPathExecutableFile,
                                         base::FilePath(base::ConvertUtf8ToWide(KilnProgram())),
                                         true, false));
    runtime_base::SetMainProcessClient(&switches_);
    ASSERT_TRUE(threads_.Start());
    session_ = GetOrCreateSessionContext("script-scheme-pages", true, base::Value());
    auto [wrapper, object] = CreatePartitionHandlerObject(isolate(), session_.get());
    ASSERT_NE(object, nullptr);
    handlers_ = object;
    SetGlobal("handlers", wrapper);
  }
  void TearDown() override {
    delete handlers_;
    Settle();
    session_.reset();
    runtime_base::SetMainProcessClient(nullptr);
    base::OverridePathForKey(base::kPathExecutableFile, saved_program_, true, false);
    ScriptEngineTest::TearDown();
  }

  base::FilePath saved_program_;
  PageSwitches switches_;
  runtime_base::HostThreads threads_;
  BrowsingContextUse<SessionContext> session_;
  PartitionHandlerObject* handlers_ = nullptr;
};

TEST_F(ScriptSchemePageTest, APageFromASchemeAnsweredByScriptRunsItsScripts) {
  SetGlobal("channelPage", v8::String::NewFromUtf8(isolate(), kChannelPage).ToLocalChecked());
  ASSERT_FALSE(Run("var asked = [];"
                   "var registered = 'pending';"
                   "handlers.handleSchemeWithString('kilnpage', (request, answer) => {"
                   "  asked.push(request.url);"
                   "  answer({mimeType: 'text/html', data: channelPage});"
                   "}, (error) => { registered = error === null ? 'ok' : error.message; });")
                   .IsEmpty())
      << LastErrorMessage();
  Settle();
  v8::String::Utf8Value registered(isolate(), Run("registered"));
  ASSERT_STREQ(*registered, "ok");

  auto contents = std::make_unique<HostedPageContents>(session_->request_context_getter());
  ChannelRecorder recorder;
  contents->AddLoadObserver(&recorder);
  contents->set_delegate(&recorder);
  LoadChannelPage(contents.get(), &recorder, "kilnpage://app/channel.html", "kilnpage", false);
  v8::String::Utf8Value asked(isolate(), Run("asked.join(' ')"));
  EXPECT_STREQ(*asked, "kilnpage://app/channel.html");

  // A second load from the scheme replaces the document in a fresh context, which reads the
  // preference list sent since.
  base::ValueList preferences;
  preferences.AddString("zoom");
  preferences.AddInteger(2);
  ASSERT_TRUE(contents->Send(
      std::make_unique<PreferenceListMessage>(runtime_base::kControlRoutingId, preferences)));
  LoadChannelPage(contents.get(), &recorder, "kilnpage://app/again.html", "kilnpage", true,
                  R"([["zoom",2]])");

  ASSERT_TRUE(contents->process()->RequestShutDown());
  recorder.RunUntil("gone 0");
  EXPECT_EQ(recorder.Take(), std::vector<std::string>{"gone 0"});
  contents->RemoveLoadObserver(&recorder);
  contents.reset();
}

// A page shown through a page host gets its page record: the record asks about the committed
// document's origin, and the session's permission manager decides its requests, those the main
// process's client makes for the page's child among them.
TEST_F(ScriptSchemePageTest, APageHostsRecordAsksItsSessionsPermissionManager) {
  ASSERT_FALSE(Run("handlers.handleSchemeWithString('kilnpage', (request, answer) => {"
                   "  answer({mimeType: 'text/html', data: '<title>plain</title>'});"
                   "}, () => {});")
                   .IsEmpty())
      << LastErrorMessage();
  Settle();
  PageHost host(session_, nullptr);
  host.Attach(std::make_unique<HostedPageContents>(
      session_->request_context_getter(), base::BindOnce([](HostedPageContents* page) {
        PagePreferences::CreateFromValues(page, base::ValueDictionary());
      })));
  HostedPageContents* contents = host.contents();
  PageHostRecord* record = FindPageHostRecord(contents);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->origin(), "null") << "nothing committed yet";
  ChannelRecorder recorder;
  contents->AddLoadObserver(&recorder);
  ASSERT_TRUE(host.LoadUrlWithOptions(ParsedUrl("kilnpage://app/plain.html"), {}));
  recorder.RunUntil("finish kilnpage");
  EXPECT_EQ(record->origin(), "kilnpage://app");

  using Asked = std::vector<std::pair<runtime_base::HostedPage*, int32_t>>;
  Asked asked;
  session_->GetPermissionManager()->SetRequestHandler(base::BindRepeating(
      [](Asked* asked, runtime_base::HostedPage* page, int32_t kind, PermissionResponse respond) {
        asked->emplace_back(page, kind);
        respond.Run(kind == kPermissionOpenOutside ? kPermissionGranted : kPermissionDenied);
      },
      &asked));
  auto keep = [](std::optional<bool>* out, bool granted) { *out = granted; };
  MainProcessClient client;
  std::optional<bool> alert;
  client.RequestChildPermission(contents->process()->child_id(), base::BindOnce(keep, &alert));
  EXPECT_EQ(alert, false);
  std::optional<bool> outside;
  RequestPagePermission(record, PermissionRequest{kPermissionOpenOutside, record->origin(), ""},
                        base::BindOnce(keep, &outside));
  EXPECT_EQ(outside, true);
  EXPECT_EQ(asked,
            (Asked{{contents, kPermissionDesktopAlert}, {contents, kPermissionOpenOutside}}));
  session_->GetPermissionManager()->SetRequestHandler({});
  contents->RemoveLoadObserver(&recorder);
}

// A main-frame load of a scheme that no handler serves is offered to the desktop's opener through
// the page's record: an allowed URL reaches the opener as its one argument when the session grants
// it; a scheme outside the allow-list or a refusal opens nothing; the load fails either way.
TEST_F(ScriptSchemePageTest, AnUnservedSchemeOpensOutsideWhenAllowedAndGranted) {
  test::ShellTestEnvironment environment;
  ASSERT_TRUE(environment.Create());
  PageHost host(session_, nullptr);
  host.Attach(std::make_unique<HostedPageContents>(session_->request_context_getter()));
  ChannelRecorder recorder;
  host.contents()->AddLoadObserver(&recorder);
  auto open = [&](const char* url) {
    EXPECT_TRUE(host.LoadUrlWithOptions(ParsedUrl(url), {})) << url;
    recorder.RunUntil("fail -302");
    Settle();  // the posted request and its decision run
    std::vector<std::string> opened;
    for (const win::ShellOpenRequest& request : win::GetShellOpenRequests()) {
      opened.push_back(base::ConvertWideToUtf8(request.target));
    }
    win::ClearShellOpenRequests();
    recorder.Take();
    return opened;
  };
  EXPECT_EQ(open("mailto:someone@a.test?subject=two%20words"),
            std::vector<std::string>{"mailto:someone@a.test?subject=two%20words"});
  EXPECT_EQ(open("javascript:alert(1)"), std::vector<std::string>{});

  std::vector<int32_t> kinds;
  session_->GetPermissionManager()->SetRequestHandler(base::BindRepeating(
      [](std::vector<int32_t>* kinds, runtime_base::HostedPage*, int32_t kind,
         PermissionResponse respond) {
        kinds->push_back(kind);
        respond.Run(kPermissionDenied);
      },
      &kinds));
  EXPECT_EQ(open("mailto:other@a.test"), std::vector<std::string>{});
  EXPECT_EQ(kinds, std::vector<int32_t>{kPermissionOpenOutside});
  session_->GetPermissionManager()->SetRequestHandler({});
  host.contents()->RemoveLoadObserver(&recorder);
}

// A page view is found by the page process its page runs in (the permission handler names it).
TEST_F(ScriptSchemePageTest, AViewIsFoundByItsPageProcess) {
  auto contents = std::make_unique<HostedPageContents>(session_->request_context_getter());
  auto [wrapper, view] = PageViewObject::GetOrCreatePageViewObject(isolate(), contents.get());
  ASSERT_NE(view, nullptr);
  const int32_t child = contents->process()->child_id();
  v8::Local<v8::Object> found = PageViewObject::FindPageViewObjectByProcess(isolate(), child);
  ASSERT_FALSE(found.IsEmpty());
  EXPECT_TRUE(found->StrictEquals(wrapper));
  EXPECT_TRUE(PageViewObject::FindPageViewObjectByProcess(isolate(), child + 1000).IsEmpty());
  EXPECT_TRUE(PageViewObject::FindPageViewObjectByProcess(isolate(), 0).IsEmpty());
  contents.reset();
  Settle();
  EXPECT_TRUE(PageViewObject::FindPageViewObjectByProcess(isolate(), child).IsEmpty());
}

// Waits for the ends of child processes, as the process-wide child observers hear them.
class ChildEnds final : public runtime_base::ChildProcessObserver {
 public:
  ChildEnds() { runtime_base::AddChildProcessObserver(this); }
  ~ChildEnds() override { runtime_base::RemoveChildProcessObserver(this); }

  void OnChildProcessExited(const runtime_base::ChildProcessData& child) override {
    ended_.push_back(child.child_id);
    if (run_ != nullptr && child.child_id == awaited_) run_->Quit();
  }
  void WaitFor(int32_t child_id) {
    if (std::find(ended_.begin(), ended_.end(), child_id) != ended_.end()) return;
    awaited_ = child_id;
    base::LoopRun run;
    run_ = &run;
    run.Run();
    run_ = nullptr;
  }

 private:
  std::vector<int32_t> ended_;
  int32_t awaited_ = 0;
  base::LoopRun* run_ = nullptr;
};

// The main-process client decides each navigation's process for real `kiln` pages: a page whose
// child has neither the keep-navigations nor the guest flag moves on every navigation; with
// keep-navigations, or with the guest flag while the page is a live page view's, only another
// site moves; right after SetKeepProcessOnce nothing does. A page that moved shows the new
// document in a new process (another pid) that got the page's preference switches and flags, the
// old process ends after the commit, and the page view's process id is the new child's.
TEST_F(ScriptSchemePageTest, ANavigationMovesToANewPageProcessAsTheMainProcessClientDecides) {
  if (base::CommandLine::MutableProcessInstance() == nullptr) {
    ASSERT_TRUE(base::CommandLine::InitProcessInstance());
  }
  base::CommandLine* own = base::CommandLine::MutableProcessInstance();
  const base::CommandLine saved = *own;
  own->AddBareSwitch(kRuntimePageSwitch);
  MainProcessClient client;
  runtime_base::SetMainProcessClient(&client);
  runtime_base::LoopbackHttpServer server;
  auto serve = [&server](const std::string& path, const std::string& body) {
    server.Route(path,
                 [body](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
                   runtime_base::WriteTestAnswer(c, 200, body, "Content-Type: text/html\r\n");
                 });
  };
  serve("/one", "<title>one</title>");
  serve("/two", "<title>two</title>");
  ASSERT_TRUE(server.Start());
  const std::string first = server.Url("/one");
  const std::string same_site = server.Url("/two");
  std::string other_site = same_site;
  other_site.replace(other_site.find("127.0.0.1"), 9, "localhost");

  struct Case {
    const char* name;
    bool sandbox, guest;  // the keep-navigations and guest flags' preferences
    bool view;            // the page is a live page view's
    bool keep_once;
    bool cross_site;
    bool moves;
  } cases[] = {
      {"no flags, same site", false, false, false, false, false, true},
      {"no flags, a live view", false, false, true, false, false, true},
      {"no flags, kept once", false, false, true, true, false, false},
      {"keep-navigations, same site", true, false, false, false, false, false},
      {"keep-navigations, other site", true, false, false, false, true, true},
      {"keep-navigations, other site kept once", true, false, false, true, true, false},
      {"guest without a view, same site", false, true, false, false, false, true},
      {"guest with a view, same site", false, true, true, false, false, false},
      {"guest with a view, other site", false, true, true, false, true, true},
      {"both flags, same site", true, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto contents = std::make_unique<HostedPageContents>(
        session_->request_context_getter(),
        base::BindOnce(
            [](bool sandbox, bool guest, HostedPageContents* page) {
              base::ValueDictionary options;
              options.StoreBooleanForKey(page_preference_keys::kSandbox, sandbox);
              options.StoreBooleanForKey(page_preference_keys::kNativeWindowOpen, guest);
              PagePreferences::CreateFromValues(page, std::move(options));
            },
            c.sandbox, c.guest));
    PageViewObject* view = nullptr;
    if (c.view) view = PageViewObject::GetOrCreatePageViewObject(isolate(), contents.get()).second;
    ASSERT_EQ(view != nullptr, c.view);
    ChannelRecorder recorder;
    ChildEnds ends;
    contents->AddLoadObserver(&recorder);
    contents->set_delegate(&recorder);
    ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(first), {}));
    recorder.RunUntil("finish http");
    recorder.Take();
    const int32_t old_child = contents->process()->child_id();
    const int32_t old_pid = contents->process()->process_id();
    base::ProcessEndWatch old_process(old_pid);
    if (view != nullptr) {
      EXPECT_EQ(view->GetProcessId(), old_child);
    }

    if (c.keep_once) SetKeepProcessOnce();
    const std::string target = c.cross_site ? other_site : same_site;
    ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(target), {}));
    recorder.RunUntil("finish http");
    std::vector<std::string> switches;
    if (c.sandbox) switches.push_back("--enable-sandbox");
    if (c.guest) switches.push_back("--use-native-opener");
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"title two", "finish http"}));
    EXPECT_EQ(ArgumentsOfProcess(contents->process()->process_id(),
                                 {"--enable-sandbox", "--use-native-opener"}),
              switches);
    EXPECT_EQ(contents->url().text(), target);
    const int32_t new_child = contents->process()->child_id();
    EXPECT_EQ(new_child != old_child, c.moves);
    EXPECT_EQ(contents->process()->process_id() != old_pid, c.moves);
    EXPECT_EQ(client.GetPageForChild(new_child), contents.get());
    const ChildFlags flags = client.GetChildFlags(new_child);
    EXPECT_EQ(flags.keep_navigations, c.sandbox);
    EXPECT_EQ(flags.guest, c.guest);
    if (view != nullptr) {
      EXPECT_EQ(view->GetProcessId(), new_child);
      EXPECT_EQ(view->GetOsProcessId(), contents->process()->process_id());
    }
    if (c.moves) {
      ends.WaitFor(old_child);
      EXPECT_TRUE(old_process.AwaitGone()) << "the old page process has ended";
      EXPECT_EQ(FindPageByProcessId(new_child), contents.get());
    }

    contents->RemoveLoadObserver(&recorder);
    contents.reset();
    Settle();
    EXPECT_EQ(client.GetPageForChild(new_child), nullptr);
  }
  runtime_base::SetMainProcessClient(&switches_);
  *own = saved;
}

// The main side of the next test, run as a child: it starts a page, writes the page process's id
// to the descriptor it was given and waits to be killed.
KILN_CHILD_PROCESS_TEST(PageRuntimeProcessChild, StartsAPageAndWaits) {
  const char* report = getenv("KILN_PAGE_PARENT_REPORT");
  if (report == nullptr) GTEST_SKIP() << "runs as a child of PageRuntimeProcessKillTest";
  const int report_fd = atoi(report);
  PageSwitches switches;
  ASSERT_TRUE(base::OverridePathForKey(base::kPathExecutableFile,
                                       base::FilePath(base::ConvertUtf8ToWide(KilnProgram())), true,
                                       false));
  runtime_base::SetMainProcessClient(&switches);
  runtime_base::HostThreads threads;
  ASSERT_TRUE(threads.Start());
  auto provider = base::MakeRefCounted<RequestContextProvider>();
  HostedPageContents contents(provider->holder());
  ChannelRecorder recorder;
  contents.AddLoadObserver(&recorder);
  contents.set_delegate(&recorder);
  ASSERT_TRUE(contents.navigator()->LoadUrl(
      ParsedUrl("data:text/html,<script>pageChannel.post('up')</script>"), {}));
  recorder.RunUntil("up []");
  const std::string id = std::to_string(contents.process()->process_id()) + "\n";
  ASSERT_EQ(write(report_fd, id.data(), id.size()), static_cast<ssize_t>(id.size()));
  close(report_fd);
  pause();
}

TEST(PageRuntimeProcessKillTest, APageProcessEndsWhenItsMainProcessIsKilled) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t parent = fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    close(report[0]);
    setenv("KILN_PAGE_PARENT_REPORT", std::to_string(report[1]).c_str(), 1);
    const std::string self = ThisProgram();
    execl(self.c_str(), self.c_str(), "--gtest_filter=PageRuntimeProcessChild.StartsAPageAndWaits",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(report[1]);
  // The child writes the page process's id once the page ran its script (or ends without).
  std::string text;
  char buffer[32];
  ssize_t got;
  while (text.find('\n') == std::string::npos &&
         (got = read(report[0], buffer, sizeof(buffer))) > 0) {
    text.append(buffer, static_cast<size_t>(got));
  }
  close(report[0]);
  const pid_t page = atoi(text.c_str());
  ASSERT_GT(page, 0) << "the page never started";
  const int page_end = static_cast<int>(syscall(SYS_pidfd_open, page, 0));
  ASSERT_GE(page_end, 0);
  kill(parent, SIGKILL);
  int status = 0;
  waitpid(parent, &status, 0);
  // The page process is not ours to wait for: its descriptor becomes readable when it ends.
  pollfd watch = {page_end, POLLIN, 0};
  EXPECT_EQ(poll(&watch, 1, 60 * 1000), 1) << "page process " << page << " outlived its parent";
  close(page_end);
}

// While a page waits for the answer to its alert, the input its view takes is dropped: only the
// press made after the answer reaches the page process, which answers each record it got.
TEST_F(PageRuntimeProcessTest, InputWaitsWhileThePagesDialogIsOpen) {
  auto contents = std::make_unique<HostedPageContents>(holder_);
  ChannelRecorder recorder;
  HeldRequests requests;
  recorder.set_requests(&requests);
  contents->AddLoadObserver(&recorder);
  contents->set_delegate(&recorder);
  ASSERT_TRUE(contents->navigator()->LoadUrl(
      ParsedUrl("data:text/html,<title>Dialogs</title><script>"
                "pageChannel.on('ask', () => { alert('Wait'); pageChannel.post('answered'); });"
                "pageChannel.on('ping', () => pageChannel.post('pong'));</script>"),
      {}));
  recorder.RunUntil("finish data");
  recorder.Take();
  const int32_t frame = contents->routing_id();
  ASSERT_TRUE(contents->Send(
      std::make_unique<ChannelDeliverMessage>(frame, false, u"ask", base::ValueList())));
  requests.RunUntilDialog();
  EXPECT_EQ(requests.dialog_text, "Wait");
  EXPECT_TRUE(contents->script_dialog_open());

  const auto press = [&](int32_t kind, float x) {
    runtime_base::MouseEventRecord mouse = runtime_base::MakeMouseEventRecord();
    mouse.header.kind = kind;
    mouse.button = runtime_base::kMouseButtonLeft;
    mouse.click_count = 1;
    mouse.x = x;
    mouse.y = 10;
    contents->view()->RouteMouseEvent(mouse, runtime_base::InputLatencyRecord());
  };
  press(runtime_base::kInputButtonDown, 10);
  press(runtime_base::kInputButtonUp, 10);
  runtime_base::KeyEventRecord key = runtime_base::MakeKeyEventRecord();
  contents->view()->RouteKeyboardEvent(key);

  requests.held.RunOnce(true, std::u16string());
  recorder.RunUntil("answered []");
  EXPECT_FALSE(contents->script_dialog_open());
  press(runtime_base::kInputButtonDown, 20);
  // The page answers the press before the channel message sent after it.
  ASSERT_TRUE(contents->Send(
      std::make_unique<ChannelDeliverMessage>(frame, false, u"ping", base::ValueList())));
  recorder.RunUntil("pong []");
  EXPECT_EQ(contents->view()->events().size(), 4u);
  ASSERT_EQ(contents->mouse_input_results().size(), 1u);
  EXPECT_EQ(contents->mouse_input_results()[0].kind, runtime_base::kInputButtonDown);
  contents->RemoveLoadObserver(&recorder);
  contents.reset();
}

// The page reads the screen the owner describes (in CSS pixels, with its scale and turn), and a
// screen the owner changes reaches it with the next begin-frame signal's check.
TEST_F(PageRuntimeProcessTest, APageReadsTheScreenItsOwnerDescribes) {
  auto contents = std::make_unique<HostedPageContents>(holder_);
  ChannelRecorder recorder;
  HeldRequests requests;
  requests.has_screen = true;
  requests.screen.device_scale_factor = 1.5f;
  requests.screen.x = 0;
  requests.screen.width = 1280;
  requests.screen.height = 720;
  requests.screen.available_x = 0;
  requests.screen.available_y = 20;
  requests.screen.available_width = 1280;
  requests.screen.available_height = 700;
  requests.screen.orientation_angle = 180;
  recorder.set_requests(&requests);
  contents->AddLoadObserver(&recorder);
  contents->set_delegate(&recorder);
  constexpr char kRead[] =
      "[screen.width, screen.height, screen.availLeft, screen.availTop, screen.availWidth,"
      " screen.availHeight, screen.colorDepth, devicePixelRatio, screen.orientation.angle,"
      " screen.orientation.type, window.orientation].join()";
  ASSERT_TRUE(contents->navigator()->LoadUrl(
      ParsedUrl(std::string("data:text/html,<script>pageChannel.post('screen', ") + kRead +
                "); pageChannel.on('again', () => pageChannel.post('screen', " + kRead +
                "));</script>"),
      {}));
  recorder.RunUntil("finish data");
  EXPECT_EQ(recorder.Take(),
            (std::vector<std::string>{
                R"(screen ["1280,720,0,20,1280,700,24,1.5,180,landscape-secondary,180"])",
                "finish data"}));

  // Turned upright at the single scale: told with the next check, before the next message.
  requests.screen.device_scale_factor = 1;
  requests.screen.width = 720;
  requests.screen.height = 1280;
  requests.screen.orientation_angle = 270;
  contents->ScreenMayHaveChanged();
  ASSERT_TRUE(contents->Send(std::make_unique<ChannelDeliverMessage>(contents->routing_id(), false,
                                                                     u"again", base::ValueList())));
  recorder.RunUntil(R"(screen ["720,1280,0,20,1280,700,24,1,270,portrait-secondary,-90"])");
  contents->RemoveLoadObserver(&recorder);
  contents.reset();
}

}  // namespace
}  // namespace app
