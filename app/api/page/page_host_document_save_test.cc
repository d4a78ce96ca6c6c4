// A page view showing a PDF in the document viewer, over a real page process, saves the document
// when the viewer asks: the user picks the path in the headless desktop's save dialog and the
// document's bytes as they were fetched are written there; a cancel writes nothing, and an
// address that is not the document the page shows is refused before anyone is asked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/api/page/page_host.h"
#include "app/api/page/page_view_object.h"
#include "app/api/page/test/page_process_script_fixture.h"
#include "app/api/plugins/document_viewer_support.h"
#include "app/api/plugins/plugin_resource_messages.h"
#include "base/files/path_keys.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/page/hosted_page_contents.h"
#include "runtime_base/page/internal_page_support.h"
#include "runtime_base/resources/resource_store.h"
#include "win/dialogs/dialog_responder.h"

namespace app {
namespace {

constexpr char kDocument[] = "%PDF-1.4 the viewer's document";

class ViewerDocumentSaveTest : public PageProcessScriptTest {
 protected:
  ViewerDocumentSaveTest() : PageProcessScriptTest("viewer-save-test") {}

  void SetUp() override {
    PageProcessScriptTest::SetUp();
    runtime_base::ResourceStore* store = runtime_base::InitializeSharedResourceStore(
        "en-US", nullptr, runtime_base::kLoadNoLocaleResources);
    base::FilePath directory;
    ASSERT_TRUE(base::GetPathForKey(base::kPathModuleDirectory, &directory));
    ASSERT_TRUE(store->AddResourcePack(directory.AddAsciiComponent("kiln_resource.pak"),
                                       runtime_base::GetSupportedResourceScales()[0]));
    saved_support_ = runtime_base::SetInternalPageSupport(GetDocumentViewerSupport());
    win::DialogResponder::Get().Reset();
    ASSERT_TRUE(folder_.CreateUnique());
    session()->SetItemsFolder(folder_.path());
    for (const char* path : {"/report.pdf", "/other.pdf"}) {
      server_.Route(
          path, [](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
            runtime_base::WriteTestAnswer(c, 200, kDocument, "Content-Type: application/pdf\r\n");
          });
    }
    ASSERT_TRUE(server_.Start());
  }
  void TearDown() override {
    DestroyViews();
    RunPosted(4);
    runtime_base::SetInternalPageSupport(saved_support_);
    runtime_base::InitializeSharedResourceStore("en-US", nullptr,
                                                runtime_base::kLoadNoLocaleResources);
    win::DialogResponder::Get().Reset();
    PageProcessScriptTest::TearDown();
  }

  runtime_base::InternalPageSupport* saved_support_ = nullptr;
  runtime_base::LoopbackHttpServer server_;
  base::TemporaryDirectory folder_;
};

TEST_F(ViewerDocumentSaveTest, TheViewersSaveRequestSavesTheShownDocumentWhereTheUserChose) {
  PageViewObject* view = MakeView("view");
  ASSERT_NE(view, nullptr);
  runtime_base::HostedPageContents* contents = view->contents();
  const std::string pdf = server_.Url("/report.pdf");
  Text("view.navigate('" + pdf + "')");
  ASSERT_TRUE(WaitFor([&] {
    return contents->internal_page() != nullptr && !contents->is_loading() &&
           contents->url().text() == pdf;
  }));
  // What the page keeps as its document (and so what saving it writes) is the PDF, not the
  // viewer's own page.
  EXPECT_EQ(contents->document_bytes(), kDocument);

  struct Case {
    const char* what;
    std::string address;
    bool cancel;
    bool asks_user;
    bool writes;
  };
  const Case kCases[] = {
      {"the document, with a fragment", pdf + "#page=2", false, true, true},
      {"a cancelled dialog", pdf, true, true, false},
      {"another document of the same server", server_.Url("/other.pdf"), false, false, false},
      {"a local file", "file:///etc/hostname", false, false, false},
  };
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const base::FilePath chosen =
        folder_.path().AddAsciiComponent("chosen-" + std::to_string(++number) + ".pdf");
    win::DialogResponder::Get().Reset();
    win::DialogAnswer answer;
    answer.kind = win::DialogKind::kSaveFile;
    answer.cancelled = c.cancel;
    answer.paths = {chosen.Text()};
    win::DialogResponder::Get().AddAnswer(answer);

    DocumentViewerSaveUrlMessage save(contents->routing_id(), c.address, pdf, 0);
    const runtime_base::InternalPageFrame frame{0, contents->routing_id(), contents->routing_id()};
    EXPECT_TRUE(contents->internal_page()->OnHostMessage(save, frame));
    EXPECT_FALSE(save.dispatch_error());
    if (c.asks_user) {
      ASSERT_TRUE(WaitFor([] { return !win::DialogResponder::Get().Asked().empty(); }));
    }
    RunPosted(4);
    const std::vector<win::DialogRecord> asked = win::DialogResponder::Get().Asked();
    ASSERT_EQ(asked.size(), c.asks_user ? 1u : 0u);
    if (c.asks_user) {
      EXPECT_EQ(asked[0].question.kind, win::DialogKind::kSaveFile);
    }
    if (c.writes) {
      std::string written;
      ASSERT_TRUE(WaitFor([&] { return base::ReadWholeFile(chosen, &written); }));
      EXPECT_EQ(written, kDocument);
    } else {
      std::string written;
      EXPECT_FALSE(base::ReadWholeFile(chosen, &written));
    }
  }
}

}  // namespace
}  // namespace app
