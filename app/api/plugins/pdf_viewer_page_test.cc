/*
 * Runs the viewer page against a loopback HTTP server and live host threads, and checks what
 * reaches the recorded page contents. The fixture starts the server and the threads, fills the
 * profile and makes the router; a test then makes its page, CreateFrame starts the fetch, and the
 * main loop must run before a result can arrive. Gates let a test hold the server's first answer
 * so that another fetch overtakes it, and Flush waits for work already queued on the I/O thread.
 * Further tests cover save messages, the factory's address rules and the packed resource files
 * without fetching a document.
 */
#include "app/api/plugins/pdf_viewer_page.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/api/plugins/document_viewer_resources.h"
#include "app/api/plugins/plugin_resource_messages.h"
#include "app/api/plugins/test/recording_page_contents.h"
#include "base/callback/bind.h"
#include "base/files/path_keys.h"
#include "base/process/logging.h"
#include "base/tasks/task_loop.h"
#include "base/threads/signal_event.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/page/internal_resource_sources.h"
#include "runtime_base/resources/resource_store.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

using runtime_base::HostMessage;
using runtime_base::ParsedUrl;

constexpr runtime_base::InternalPageFrame kFrame{3, 21, 20};

// Read by the log handler on whichever thread logs, so it is set before the handler is installed
// and cleared after the handler is removed.
base::SignalEvent* g_failed_fetch = nullptr;

bool WatchForFailedFetch(int32_t severity, const char*, int32_t, size_t start,
                         const std::string& text) {
  if (g_failed_fetch != nullptr && text.find("could not fetch", start) != std::string::npos) {
    g_failed_fetch->Raise();
  }
  return true;
}

base::ValueList ViewerId(const char* id) {
  base::ValueList list;
  list.AddString(id);
  return list;
}

// A viewer page on real host threads, fetching from a loopback server through a real request
// context.
class DocumentViewerPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Route("/doc.pdf", [this](const runtime_base::TestHttpRequest&,
                                     runtime_base::TestHttpConnection& c) {
      // Only the first request is held, and only with hold_first_ set. A second one gets 1 from
      // fetch_add and is answered at once with another body, so "old" and "%PDF-1.4 new" tell the
      // two fetches apart.
      if (hits_.fetch_add(1) == 0 && hold_first_) {
        first_arrived_.Open();
        release_first_.Wait();
        runtime_base::WriteTestAnswer(c, 200, "old", "Content-Type: application/pdf\r\n");
        return;
      }
      runtime_base::WriteTestAnswer(c, 200, "%PDF-1.4 new",
                                    "Content-Type: application/pdf\r\nX-Part: one\r\n"
                                    "X-Part: two\r\n");
    });
    server_.Route("/reset", [](const runtime_base::TestHttpRequest&,
                               runtime_base::TestHttpConnection& c) { c.Reset(); });
    ASSERT_TRUE(server_.Start());
    ASSERT_TRUE(threads_.Start());
    profile_.resource_sources = &sources_;
    profile_.request_context =
        runtime_base::MakeBorrowingRequestContextGetter(net_.thread().Runner(), net_.context());
    router_ = std::make_unique<runtime_base::PageMessageRouter>(&contents_);
  }
  void TearDown() override {
    // The gate opens first, since a server handler may still be waiting on it. The log handler
    // goes before the event pointer it reads, and the page before the router it was given.
    release_first_.Open();
    base::InstallLogHandler(nullptr);
    g_failed_fetch = nullptr;
    page_ = nullptr;
    router_ = nullptr;
    // The context getter borrows from net_, so it is dropped while net_ still exists.
    profile_.request_context = nullptr;
  }

  void MakePage(const std::string& path) {
    page_ = std::make_unique<DocumentViewerPage>(profile_, router_.get(), server_.Url(path));
  }
  // Runs the main loop until the page's script is called.
  void RunUntilScriptCall() {
    // on_call refers to the local run, so it is cleared before run goes away. A script call made
    // before this method is entered does not end the loop.
    base::LoopRun run;
    contents_.on_call = [&run] { run.Quit(); };
    run.Run();
    contents_.on_call = nullptr;
  }
  // Lets whatever the I/O thread has posted to the main thread run.
  void Flush() {
    // The quit travels from main to I/O and back. Completions that the I/O thread posted before
    // the quit's turn there run before the loop ends; an answer still on the network is not waited
    // for.
    base::LoopRun run;
    ASSERT_TRUE(runtime_base::PostTaskToThread(runtime_base::kHostThreadIo, KILN_FROM_HERE,
                                               base::BindOnce(
                                                   [](base::Callback<void()> quit) {
                                                     runtime_base::PostTaskToThread(
                                                         runtime_base::kHostThreadMain,
                                                         KILN_FROM_HERE, std::move(quit));
                                                   },
                                                   run.QuitCallback())));
    run.Run();
  }

  runtime_base::LoopbackHttpServer server_;
  runtime_base::NetworkTestThread net_;
  runtime_base::HostThreads threads_;
  runtime_base::TestGate first_arrived_;
  runtime_base::TestGate release_first_;
  std::atomic<int> hits_{0};
  bool hold_first_ = false;
  runtime_base::InternalResourceSources sources_;
  runtime_base::InternalPageProfile profile_;
  RecordingPageContents contents_;
  std::unique_ptr<runtime_base::PageMessageRouter> router_;
  std::unique_ptr<DocumentViewerPage> page_;
};

TEST_F(DocumentViewerPageTest, TheFrameFetchesTheDocumentAndAWaitingInitializeGetsItsStream) {
  MakePage("/doc.pdf");
  EXPECT_NE(sources_.Find(kDocumentViewerHost), nullptr);
  // Initialize comes before there is a stream, so the handler has to keep it pending; the stream's
  // arrival then makes the one script call.
  ASSERT_TRUE(router_->DispatchMessage(kViewerInitializeMessage, ViewerId("init")));
  contents_.CreateFrame(kFrame);
  // The completion needs the main loop, which has not run since CreateFrame, so the page still
  // counts as fetching however fast the server is.
  EXPECT_TRUE(page_->is_fetching());
  RunUntilScriptCall();

  EXPECT_FALSE(page_->is_fetching());
  const runtime_base::DocumentStream* stream = page_->stream();
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->mime_type, "application/pdf");
  EXPECT_EQ(stream->body, "%PDF-1.4 new");
  EXPECT_EQ(stream->address.text(), server_.Url("/doc.pdf"));
  EXPECT_EQ(stream->handle_url.text().rfind("kilnui://doc-viewer/stream/", 0), 0u);

  ASSERT_EQ(contents_.calls.size(), 1u);
  const base::Value* answer = nullptr;
  ASSERT_TRUE(contents_.calls[0].arguments->ElementAt(2, &answer));
  const base::ValueDictionary* info = nullptr;
  ASSERT_TRUE(answer->AsDictionary(&info));
  std::string text;
  EXPECT_TRUE(info->LookupStringForKey(kViewerStreamUrlKey, &text));
  EXPECT_EQ(text, stream->handle_url.text());
  const base::ValueDictionary* headers = nullptr;
  ASSERT_TRUE(info->LookupDictionaryForKey(kViewerResponseHeadersKey, &headers));
  EXPECT_TRUE(headers->LookupStringForKey("X-Part", &text));
  EXPECT_EQ(text, "one, two");
}

// A second frame while the first fetch runs, and a page closed during its fetch: the replaced
// or orphaned fetch never answers.
TEST_F(DocumentViewerPageTest, ReplacedAndOrphanedFetchesNeverAnswer) {
  hold_first_ = true;
  MakePage("/doc.pdf");
  ASSERT_TRUE(router_->DispatchMessage(kViewerInitializeMessage, ViewerId("init")));
  contents_.CreateFrame(kFrame);
  // Waiting here makes sure that the server has counted the first request, so the request of the
  // second frame is the one that is not held.
  first_arrived_.Wait();
  contents_.CreateFrame(kFrame);
  RunUntilScriptCall();
  // The old answer is let go only after the new one has arrived, the order in which a late
  // completion would overwrite the stream if the page accepted it.
  release_first_.Open();
  Flush();
  ASSERT_NE(page_->stream(), nullptr);
  EXPECT_EQ(page_->stream()->body, "%PDF-1.4 new");
  EXPECT_EQ(contents_.calls.size(), 1u);

  // The page goes while its fetch runs; the handler stays with the router and hears nothing.
  hits_ = 0;
  // With hits_ back at 0 and hold_first_ still set, the next request takes the held branch again;
  // the gate is opened ahead so that it need not wait.
  release_first_.Open();
  contents_.calls.clear();
  // Read while the page exists: the router owns the handler, so the pointer stays good after the
  // page goes.
  DocumentViewerPageHandler* handler = page_->handler();
  page_->OnFrameCreated(kFrame);
  page_ = nullptr;
  Flush();
  EXPECT_TRUE(contents_.calls.empty());
  // The page's destructor took the stream from the handler, so this initialize has nothing to
  // answer with and stays pending.
  ASSERT_TRUE(router_->DispatchMessage(kViewerInitializeMessage, ViewerId("again")));
  EXPECT_TRUE(contents_.calls.empty());
  EXPECT_TRUE(handler->has_pending_initialize());
}

TEST_F(DocumentViewerPageTest, AFailedFetchIsLoggedAndLeavesTheViewerWaiting) {
  base::SignalEvent failed(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
  g_failed_fetch = &failed;
  base::InstallLogHandler(&WatchForFailedFetch);
  MakePage("/reset");
  ASSERT_TRUE(router_->DispatchMessage(kViewerInitializeMessage, ViewerId("init")));
  contents_.CreateFrame(kFrame);
  // The event is raised by the log line, which OnFetched writes before it posts the null
  // completion. Flush then queues behind that post, so the checks below see the page after it was
  // told of the failure.
  failed.WaitForever();
  Flush();
  EXPECT_FALSE(page_->is_fetching());
  EXPECT_EQ(page_->stream(), nullptr);
  EXPECT_TRUE(contents_.calls.empty());
}

TEST_F(DocumentViewerPageTest, OnlyTheSaveRequestIsHandledAndABrokenOneSavesNothing) {
  MakePage("/doc.pdf");
  DocumentViewerSaveUrlMessage save(7, "https://example.test/a.pdf", "https://example.test/", 3);
  EXPECT_TRUE(page_->OnHostMessage(save, kFrame));
  ASSERT_EQ(contents_.saves.size(), 1u);
  EXPECT_EQ(contents_.saves[0].url, "https://example.test/a.pdf");
  EXPECT_EQ(contents_.saves[0].referrer.url, "https://example.test/");
  EXPECT_EQ(contents_.saves[0].referrer.policy, 3);
  EXPECT_FALSE(save.dispatch_error());

  // This message carries an address but no referrer or policy, so reading it fails; the one after
  // it has all its fields and fails at parsing the address instead.
  HostMessage truncated(7, DocumentViewerSaveUrlMessage::kType);
  truncated.WriteString8("https://example.test/a.pdf");
  EXPECT_TRUE(page_->OnHostMessage(truncated, kFrame));
  EXPECT_TRUE(truncated.dispatch_error());
  DocumentViewerSaveUrlMessage unparsable(7, "not an address", "", 0);
  EXPECT_TRUE(page_->OnHostMessage(unparsable, kFrame));
  EXPECT_TRUE(unparsable.dispatch_error());
  EXPECT_EQ(contents_.saves.size(), 1u);

  HostMessage other(7, DocumentViewerSaveUrlMessage::kType + 1);
  EXPECT_FALSE(page_->OnHostMessage(other, kFrame));
}

TEST_F(DocumentViewerPageTest, TheFactoryMakesAViewerOnlyForItsHostWithADocument) {
  struct Case {
    const char* address;
    const char* source;  // null: no page
  };
  // The rows cover, in order: escapes undone and the fragment kept; a key that follows another; a
  // longer key that is not "src"; an empty value; and another host.
  const Case cases[] = {
      {"kilnui://doc-viewer/?src=https%3A%2F%2Fexample.test%2Fa%20b.pdf#page=3",
       "https://example.test/a b.pdf#page=3"},
      {"kilnui://doc-viewer/index.html?x=1&src=file%3A%2F%2F%2Ftmp%2Fc.pdf", "file:///tmp/c.pdf"},
      {"kilnui://doc-viewer/?source=https%3A%2F%2Fexample.test%2F", nullptr},
      {"kilnui://doc-viewer/?src=", nullptr},
      {"kilnui://frontend/?src=https%3A%2F%2Fexample.test%2F", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // Declared before made, so that each page is destroyed before its router.
    runtime_base::PageMessageRouter router(&contents_);
    std::unique_ptr<runtime_base::InternalPageController> made =
        CreateInternalPageController(profile_, &router, ParsedUrl(c.address));
    if (c.source == nullptr) {
      EXPECT_EQ(made, nullptr);
      continue;
    }
    auto* page = dynamic_cast<DocumentViewerPage*>(made.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->source_address(), c.source);
    EXPECT_TRUE(router.HasMessage(kViewerSetZoomMessage));
  }
}

// The viewer's files come from the pack the build wrote beside this program.
TEST(DocumentViewerResourcesTest, EveryFileIsServedFromThePackAndAQueryDoesNotMatter) {
  runtime_base::ResourceStore* store = runtime_base::InitializeSharedResourceStore(
      "en-US", nullptr, runtime_base::kLoadNoLocaleResources);
  base::FilePath directory;
  ASSERT_TRUE(base::GetPathForKey(base::kPathModuleDirectory, &directory));
  ASSERT_TRUE(store->AddResourcePack(directory.AddAsciiComponent("kiln_resource.pak"),
                                     runtime_base::GetSupportedResourceScales()[0]));

  DocumentViewerResources resources;
  EXPECT_EQ(resources.size(), kDocumentViewerFileCount);
  auto serve = [&resources](const std::string& path) {
    // If the callback never ran, "unset" would remain, which differs from the empty answer for a
    // missing file. The callback writes to a local by reference, so it has to run before
    // StartDataRequest returns.
    std::string served = "unset";
    resources.StartDataRequest(path, [&served](std::string bytes) { served = std::move(bytes); });
    return served;
  };
  const std::string page = serve("index.html");
  EXPECT_NE(page.find("<script src=\"main.js\">"), std::string::npos);
  // The query and fragment are ignored and the dot segments resolved, so these spellings yield the
  // same bytes as the plain name.
  EXPECT_EQ(serve("index.html?v=2#top"), page);
  EXPECT_EQ(serve("./images/../index.html"), page);
  EXPECT_NE(serve("images/zoom_in.svg").find("<svg"), std::string::npos);
  EXPECT_EQ(serve("missing.js"), "");

  struct Case {
    const char* path;
    const char* type;
  };
  const Case types[] = {{"index.html?x", "text/html"},
                        {"viewer.css", "text/css"},
                        {"main.js#a", "text/javascript"},
                        {"images/close.svg", "image/svg+xml"},
                        {"images/", ""}};
  for (const Case& c : types) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(resources.MimeTypeForPath(c.path), c.type);
  }

  // Served through the partition's sources by address.
  runtime_base::InternalResourceSources sources;
  sources.Add(std::make_unique<DocumentViewerResources>());
  std::string type, bytes;
  sources.StartRequest(ParsedUrl("kilnui://doc-viewer/messages.js?t=1"),
                       [&](std::string t, std::string b) {
                         type = std::move(t);
                         bytes = std::move(b);
                       });
  EXPECT_EQ(type, "text/javascript");
  EXPECT_NE(bytes.find("resolveCallback"), std::string::npos);
  runtime_base::InitializeSharedResourceStore("en-US", nullptr,
                                              runtime_base::kLoadNoLocaleResources);
}

}  // namespace
}  // namespace app
