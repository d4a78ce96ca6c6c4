// The document viewer in a page contents over a real `kiln` page process: a PDF from the loopback
// server is shown by the viewer page, whose files come from the resource pack; the viewer fetches
// the document itself and its named messages are answered through the page's script; malformed
// ones are ignored and the page goes on; its reload makes a new viewer. The engine does not run the
// viewer's plugin element yet, so the viewer's own start (which needs it) fails in the page and a
// small script appended to the viewer's page drives the messages through the viewer's messages.js.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/api/plugins/document_viewer_resources.h"
#include "app/api/plugins/document_viewer_support.h"
#include "app/api/plugins/pdf_viewer_page.h"
#include "app/host/application_switches.h"
#include "app/host/request_context_provider.h"
#include "app/messages/host_message_kinds.h"
#include "base/files/path_keys.h"
#include "base/process/command_line.h"
#include "base/tasks/task_loop.h"
#include "base/text/utf_conversion.h"
#include "base/values/json_writer.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/page/hosted_page_contents.h"
#include "runtime_base/page/internal_page_support.h"
#include "runtime_base/page/page_zoom_controller.h"
#include "runtime_base/process/process_clients.h"
#include "runtime_base/resources/resource_store.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

using runtime_base::HostedPageContents;
using runtime_base::HostMessage;
using runtime_base::ParsedUrl;

std::string KilnProgram() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  const std::string self = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
  return self.substr(0, self.rfind('/') + 1) + "kiln";
}

class RuntimePages final : public runtime_base::MainProcessClientInterface {
 public:
  std::unique_ptr<runtime_base::MainProcessHost> CreateApplicationHost(
      const runtime_base::ApplicationMainParams&) override {
    return nullptr;
  }
  void AppendChildSwitches(base::CommandLine* line, int32_t) override {
    line->AddBareSwitch(kRuntimePageSwitch);
  }
};

// Drives the viewer's messages from the page, through the viewer's own messages.js, and reports
// on the "viewer-test" channel.
constexpr char kDriver[] = R"(<script>
const report = (...values) => pageChannel.post('viewer-test', ...values);
globalThis.viewer = {dispatchZoomEvent: (event, factor) => report('zoom event', event, factor)};
const round = (x) => Math.round(x * 100) / 100;
(async () => {
  try {
    const info = await kiln.sendWithAnswer('initialize');
    report('initialize', info.originalUrl, info.responseHeaders['X-Part'],
           info.streamUrl.startsWith('kilnui://doc-viewer/'));
    const strings = await kiln.sendWithAnswer('getStrings');
    report('strings', typeof strings.tooltipZoomIn, strings.textdirection);
    report('initial zoom', await kiln.sendWithAnswer('getInitialZoom'));
    report('set zoom', await kiln.sendWithAnswer('setZoom', 2));
    kiln.send('initialize');
    kiln.send('setZoom', 'viewer-x', 'large');
    pageChannel.post('document-viewer', 'getInitialZoom');
    kiln.send('noSuchMessage');
    report('zoom after', round(await kiln.sendWithAnswer('getInitialZoom')));
    if (info.responseHeaders['X-Reload'] === 'yes') kiln.send('reload');
  } catch (error) {
    report('error', String(error));
  }
})();
</script>
)";

// The viewer's files, with the driver appended to its page.
class DrivenViewerFiles final : public runtime_base::InternalResourceSource {
 public:
  std::string SourceName() const override { return files_.SourceName(); }
  void StartDataRequest(const std::string& path, DataCallback done) override {
    if (NormalizeResourcePath(path) != "index.html") return files_.StartDataRequest(path, done);
    files_.StartDataRequest(path, [done](std::string bytes) {
      const size_t end = bytes.rfind("</body>");
      if (end != std::string::npos) bytes.insert(end, kDriver);
      done(std::move(bytes));
    });
  }
  std::string MimeTypeForPath(const std::string& path) const override {
    return files_.MimeTypeForPath(path);
  }

 private:
  DocumentViewerResources files_;
};

// The application's support, with the driven files in place of the viewer's own once the
// viewer page has registered them.
class DrivenViewerSupport final : public runtime_base::InternalPageSupport {
 public:
  bool IsInternalAddress(const ParsedUrl& url) const override {
    return real_->IsInternalAddress(url);
  }
  ParsedUrl InternalPageFor(const ParsedUrl& document, const std::string& type) const override {
    return real_->InternalPageFor(document, type);
  }
  std::unique_ptr<runtime_base::InternalPageController> CreateController(
      const runtime_base::InternalPageProfile& profile, runtime_base::PageMessageRouter* router,
      const ParsedUrl& page_address) override {
    auto page = real_->CreateController(profile, router, page_address);
    if (page != nullptr) profile.resource_sources->Add(std::make_unique<DrivenViewerFiles>());
    return page;
  }
  bool ReadNamedMessage(const HostMessage& message, std::string* name,
                        base::ValueList* arguments) const override {
    return real_->ReadNamedMessage(message, name, arguments);
  }
  std::unique_ptr<HostMessage> MakeScriptCall(int32_t routing_id, const std::string& name,
                                              const base::ValueList& arguments) const override {
    return real_->MakeScriptCall(routing_id, name, arguments);
  }

 private:
  DocumentViewerSupport* real_ = GetDocumentViewerSupport();
};

// Records loads and the channel messages the page leaves to the view; ends a loop run once the
// awaited event came (or the page process ended).
class ViewRecorder final : public runtime_base::PageLoadObserver,
                           public runtime_base::PageContentsDelegate {
 public:
  void DidFinishLoad(const ParsedUrl& url) override { Note("finish " + url.text()); }
  void DidFailLoad(const ParsedUrl& url, int error) override {
    Note("fail " + url.text() + " " + std::to_string(error));
  }
  void PageProcessGone(int code) override { Note("gone " + std::to_string(code)); }
  bool OnPageMessage(HostedPageContents* contents, const HostMessage& message) override {
    ChannelMessage::Params fields;
    if (message.type() != ChannelMessage::kType || !ChannelMessage::Read(message, &fields)) {
      return false;
    }
    std::string json;
    base::JsonWriter::WriteDefault(std::get<1>(fields), &json);
    Note(base::ConvertWideToUtf8(std::get<0>(fields)) + " " + json);
    return true;
  }

  // Runs until an event starting with `prefix` came and `also` (when given) holds as well, or
  // until the page process ended or a load failed.
  void RunUntil(const std::string& prefix, std::function<bool()> also = nullptr) {
    until_ = prefix;
    also_ = std::move(also);
    if (!Seen()) {
      base::LoopRun run;
      run_ = &run;
      run.Run();
      run_ = nullptr;
    }
    also_ = nullptr;
  }
  std::vector<std::string> Take() { return std::exchange(events_, {}); }

 private:
  bool Seen() const {
    const auto has = [this](auto&& test) { return std::ranges::any_of(events_, test); };
    if (has([](const std::string& e) { return e.starts_with("gone") || e.starts_with("fail"); })) {
      return true;
    }
    return has([this](const std::string& e) { return e.starts_with(until_); }) &&
           (also_ == nullptr || also_());
  }
  void Note(std::string event) {
    events_.push_back(std::move(event));
    if (run_ != nullptr && Seen()) run_->Quit();
  }

  std::vector<std::string> events_;
  std::string until_;
  std::function<bool()> also_;
  base::LoopRun* run_ = nullptr;
};

// The page's finished loads apart from its channel messages. The page's load ends once its own
// files are in, while its script goes on with answers that wait for the viewer's fetch of the
// document: the two come in either order, and the end of a load that a reload replaced before
// it ended is never told.
struct LoadsAndMessages {
  std::vector<std::string> finished;
  std::vector<std::string> messages;
};
LoadsAndMessages SplitLoads(const std::vector<std::string>& events) {
  LoadsAndMessages split;
  for (const std::string& event : events) {
    (event.starts_with("finish ") ? split.finished : split.messages).push_back(event);
  }
  return split;
}

class DocumentViewerViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(KilnProgram().c_str(), X_OK), 0) << "kiln is built beside the tests";
    ASSERT_TRUE(base::GetPathForKey(base::kPathExecutableFile, &saved_program_));
    ASSERT_TRUE(base::OverridePathForKey(base::kPathExecutableFile,
                                         base::FilePath(base::ConvertUtf8ToWide(KilnProgram())),
                                         true, false));
    runtime_base::ResourceStore* store = runtime_base::InitializeSharedResourceStore(
        "en-US", nullptr, runtime_base::kLoadNoLocaleResources);
    base::FilePath directory;
    ASSERT_TRUE(base::GetPathForKey(base::kPathModuleDirectory, &directory));
    ASSERT_TRUE(store->AddResourcePack(directory.AddAsciiComponent("kiln_resource.pak"),
                                       runtime_base::GetSupportedResourceScales()[0]));
    saved_support_ = runtime_base::SetInternalPageSupport(&support_);
    runtime_base::SetMainProcessClient(&pages_);
    server_.Route("/doc.pdf",
                  [](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
                    runtime_base::WriteTestAnswer(c, 200, "%PDF-1.4 small",
                                                  "Content-Type: application/pdf\r\nX-Part: one\r\n"
                                                  "X-Part: two\r\n");
                  });
    server_.Route("/reload.pdf", [this](const runtime_base::TestHttpRequest&,
                                        runtime_base::TestHttpConnection& c) {
      // The first load's two fetches (the page's and its viewer's) ask for the reload.
      const bool first = reload_answers_.fetch_add(1) < 2;
      runtime_base::WriteTestAnswer(c, 200, "%PDF-1.4 small",
                                    std::string("Content-Type: application/pdf\r\nX-Part: one\r\n"
                                                "X-Reload: ") +
                                        (first ? "yes" : "no") + "\r\n");
    });
    server_.Route("/page", [](const runtime_base::TestHttpRequest&,
                              runtime_base::TestHttpConnection& c) {
      runtime_base::WriteTestAnswer(c, 200,
                                    "<script src=\"kilnui://doc-viewer/messages.js\"></script>"
                                    "<script>pageChannel.post('viewer-test', typeof kiln)</script>",
                                    "Content-Type: text/html\r\n");
    });
    ASSERT_TRUE(server_.Start());
    ASSERT_TRUE(threads_.Start());
    provider_ = base::MakeRefCounted<RequestContextProvider>();
  }
  void TearDown() override {
    provider_ = nullptr;
    runtime_base::SetMainProcessClient(nullptr);
    runtime_base::SetInternalPageSupport(saved_support_);
    runtime_base::InitializeSharedResourceStore("en-US", nullptr,
                                                runtime_base::kLoadNoLocaleResources);
    base::OverridePathForKey(base::kPathExecutableFile, saved_program_, true, false);
  }

  std::unique_ptr<HostedPageContents> MakeContents() {
    auto contents = std::make_unique<HostedPageContents>(provider_->holder());
    contents->set_delegate(&recorder_);
    contents->AddLoadObserver(&recorder_);
    return contents;
  }

  base::FilePath saved_program_;
  DrivenViewerSupport support_;
  runtime_base::InternalPageSupport* saved_support_ = nullptr;
  RuntimePages pages_;
  runtime_base::LoopbackHttpServer server_;
  runtime_base::HostThreads threads_;
  base::RefPtr<RequestContextProvider> provider_;
  ViewRecorder recorder_;
  std::atomic<int> reload_answers_{0};
};

TEST_F(DocumentViewerViewTest, APdfIsShownByTheViewerWhoseMessagesAreAnswered) {
  std::unique_ptr<HostedPageContents> contents = MakeContents();
  const std::string pdf = server_.Url("/doc.pdf");
  ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(pdf), {}));
  HostedPageContents* shown = contents.get();
  recorder_.RunUntil("viewer-test [\"zoom after\"", [shown] { return !shown->is_loading(); });

  // The history and the page's address stay the document's; the viewer page fetched it itself.
  EXPECT_EQ(contents->url().text(), pdf);
  auto* page = dynamic_cast<DocumentViewerPage*>(contents->internal_page());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->source_address(), pdf);
  ASSERT_NE(page->stream(), nullptr);
  EXPECT_EQ(page->stream()->mime_type, "application/pdf");
  EXPECT_DOUBLE_EQ(contents->GetZoomController()->GetZoomLevel(), 2.0);

  const LoadsAndMessages events = SplitLoads(recorder_.Take());
  EXPECT_EQ(events.finished, std::vector<std::string>{"finish " + pdf});
  const std::vector<std::string> expected = {
      "viewer-test [\"initialize\",\"" + pdf + "\",\"one, two\",true]",
      R"(viewer-test ["strings","string","ltr"])",
      R"(viewer-test ["initial zoom",1])",
      R"(viewer-test ["zoom event","zoomLevelDidChange",1.44])",
      R"(viewer-test ["set zoom",2])",
      // Malformed: logged and ignored; those that are no named message go to the view.
      R"(document-viewer ["getInitialZoom"])",
      R"(document-viewer ["noSuchMessage",[]])",
      R"(viewer-test ["zoom after",1.44])",
  };
  // The viewer's own start fails in the page (no plugin element there): nothing else arrives.
  EXPECT_EQ(events.messages, expected);
}

TEST_F(DocumentViewerViewTest, InternalFilesAreForInternalPagesAndAnUnknownPageFails) {
  std::unique_ptr<HostedPageContents> contents = MakeContents();
  const std::string page = server_.Url("/page");
  ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(page), {}));
  recorder_.RunUntil("finish");
  EXPECT_EQ(recorder_.Take(),
            (std::vector<std::string>{R"(viewer-test ["undefined"])", "finish " + page}));
  EXPECT_EQ(contents->internal_page(), nullptr);

  // An address of the internal scheme that no internal page answers, or the viewer without a
  // document, fails to load; the page shown stays.
  for (const char* address : {"kilnui://nothing/", "kilnui://doc-viewer/"}) {
    ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(address), {}));
    recorder_.RunUntil("fail");
    EXPECT_EQ(recorder_.Take(),
              (std::vector<std::string>{std::string("fail ") + address + " " +
                                        std::to_string(runtime_base::kNetInvalidUrl)}));
    EXPECT_EQ(contents->url().text(), page);
    EXPECT_EQ(contents->message_router(), nullptr);
  }

  // The viewer's own address loads the viewer directly.
  const std::string pdf = server_.Url("/doc.pdf");
  const ParsedUrl viewer = DocumentViewerAddressFor(ParsedUrl(pdf + "#page=2"));
  ASSERT_TRUE(contents->navigator()->LoadUrl(viewer, {}));
  recorder_.RunUntil("viewer-test [\"zoom after\"");
  auto* shown = dynamic_cast<DocumentViewerPage*>(contents->internal_page());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->source_address(), pdf + "#page=2");
  EXPECT_EQ(contents->url().text(), viewer.text());
}

// The viewer's reload, asked for from inside one of its own messages, loads the document again
// into a new viewer page, which answers as the first did; the first page and its router are gone
// by then.
TEST_F(DocumentViewerViewTest, TheViewersReloadMakesANewViewerThatAnswersAgain) {
  std::unique_ptr<HostedPageContents> contents = MakeContents();
  const std::string pdf = server_.Url("/reload.pdf");
  ASSERT_TRUE(contents->navigator()->LoadUrl(ParsedUrl(pdf), {}));
  // The first viewer asks for the reload right after its last report, so the first load may end
  // before it, after it or not at all (replaced by the reload); the second is waited for.
  recorder_.RunUntil("viewer-test [\"zoom after\"");
  const LoadsAndMessages first = SplitLoads(recorder_.Take());
  ASSERT_FALSE(first.messages.empty());
  EXPECT_EQ(first.messages.back(), R"(viewer-test ["zoom after",1.44])");
  HostedPageContents* shown = contents.get();
  recorder_.RunUntil("viewer-test [\"zoom after\"", [shown] { return !shown->is_loading(); });
  const LoadsAndMessages second = SplitLoads(recorder_.Take());
  // The page keeps its zoom across documents: the new viewer's initialise brings it back to 1.
  std::vector<std::string> expected = first.messages;
  ASSERT_GE(expected.size(), 1u);
  EXPECT_TRUE(expected.front().starts_with(R"(viewer-test ["initialize")")) << expected.front();
  expected.insert(expected.begin() + 1, R"(viewer-test ["zoom event","zoomLevelDidChange",1])");
  EXPECT_EQ(second.messages, expected);
  std::vector<std::string> finished = first.finished;
  finished.insert(finished.end(), second.finished.begin(), second.finished.end());
  EXPECT_FALSE(second.finished.empty());
  EXPECT_LE(finished.size(), 2u);
  for (const std::string& load : finished) EXPECT_EQ(load, "finish " + pdf);
  EXPECT_EQ(reload_answers_.load(), 4);  // each viewer fetched the document after its load
  auto* page = dynamic_cast<DocumentViewerPage*>(contents->internal_page());
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->stream(), nullptr);
  EXPECT_EQ(contents->navigator()->GetCurrentEntry()->url.text(), pdf);
}

}  // namespace
}  // namespace app
