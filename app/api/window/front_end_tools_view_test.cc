// The inspection tools over real pages in real page processes: the docked layout (a table of
// resizing rectangles, and a PNG of the tools beside the page, placed by the front end's own
// script), the relay of protocol messages to the page's inspection target, and the tools window:
// made at the stored bounds, its close button closing the tools and saving its bounds, and titles.

#include "app/api/window/front_end_tools_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/page/page_contents_holder.h"
#include "app/api/page/page_view_object.h"
#include "app/api/page/test/page_process_script_fixture.h"
#include "app/host/application_switches.h"
#include "app/messages/host_message_kinds.h"
#include "app/services/inspection/front_end_request_handler.h"
#include "app/services/inspection/page_inspection_relay.h"
#include "base/files/temporary_directory.h"
#include "runtime_base/loader/request_handler.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/page/inspection_target_host.h"
#include "runtime_base/process/process_clients.h"
#include "runtime_base/ui/views/widget.h"
#include "win/desktop/png_file.h"
#include "win/desktop/window_surface.h"

namespace app {
namespace {

// A plain top-level window whose contents are the tools' view.
class ToolsHostDelegate final : public runtime_base::WindowContentsDelegate {
 public:
  ToolsHostDelegate(runtime_base::Widget* widget, runtime_base::View* contents)
      : widget_(widget), contents_(contents) {}
  runtime_base::Widget* GetWidget() override { return widget_; }
  runtime_base::View* GetContentsView() override { return contents_; }

 private:
  runtime_base::Widget* widget_;
  runtime_base::View* contents_;
};

// Page processes that run the script runtime in their pages: the front end's script needs it.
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

class InspectionFrontEndViewTest : public PageProcessScriptTest {
 protected:
  InspectionFrontEndViewTest() : PageProcessScriptTest("tools-view-test") {}

  void SetUp() override {
    PageProcessScriptTest::SetUp();
    runtime_base::SetMainProcessClient(&runtime_pages_);
    previous_factory_ = GetInspectionFrontEndViewFactory();
    InstallInspectionToolsViews();
    runtime_base::RegisterRequestHandler(FrontEndRequestHandler::Instance());
  }
  void TearDown() override {
    if (host_widget_ != nullptr) host_widget_->CloseNow();
    host_widget_.reset();
    host_delegate_.reset();
    DestroyViews();
    RunPosted(3);
    runtime_base::UnregisterRequestHandler(FrontEndRequestHandler::Instance());
    SetInspectionFrontEndViewFactory(previous_factory_);
    PageProcessScriptTest::TearDown();
  }

  // The holder of a new inspectable page view, with its tools' view.
  PageContentsHolder* MakeHolder() {
    PageViewObject* view = MakeView("inspected", "({canDebug: true})");
    if (view == nullptr || view->host() == nullptr) return nullptr;
    PageContentsHolder* holder = view->host()->holder();
    tools_ = holder != nullptr ? dynamic_cast<InspectionFrontEndView*>(holder->view()) : nullptr;
    return tools_ != nullptr ? holder : nullptr;
  }
  // Shows the tools' view as the whole client area of a window of `width` x `height`.
  void ShowInWindow(int32_t width, int32_t height) {
    host_widget_ = std::make_unique<runtime_base::Widget>();
    host_delegate_ = std::make_unique<ToolsHostDelegate>(host_widget_.get(), tools_);
    runtime_base::WidgetInitParams params;
    params.delegate = host_delegate_.get();
    params.remove_standard_frame = true;
    params.bounds = {0, 0, width, height};
    host_widget_->Init(std::move(params));
    host_widget_->Show();
  }

  RuntimePages runtime_pages_;
  InspectionFrontEndViewFactory previous_factory_ = nullptr;
  InspectionFrontEndView* tools_ = nullptr;
  std::unique_ptr<runtime_base::Widget> host_widget_;
  std::unique_ptr<ToolsHostDelegate> host_delegate_;
};

TEST_F(InspectionFrontEndViewTest, DockedLayoutFitsTheInspectedPageIntoTheView) {
  ASSERT_NE(MakeHolder(), nullptr);
  tools_->SetBoundsRect({0, 0, 800, 600});
  tools_->Layout();
  EXPECT_EQ(tools_->inspected_view()->bounds(), (runtime_base::UiRect{0, 0, 800, 600}));
  EXPECT_FALSE(tools_->docked_view()->GetVisible());

  tools_->ShowTools();
  ASSERT_TRUE(tools_->IsShowing());
  EXPECT_TRUE(tools_->docked_view()->GetVisible());
  struct Case {
    FrontEndRect rect;
    bool hide;
    bool right_to_left;
    runtime_base::UiRect inspected;
  } cases[] = {
      {{0, 0, 0, 0}, false, false, {0, 0, 800, 600}},  // no size, not hidden: the whole view
      {{10, 10, 0, 300}, false, false, {0, 0, 800, 600}},
      {{0, 0, 0, 0}, true, false, {0, 0, 0, 0}},  // hidden: an empty rectangle
      {{0, 0, 500, 600}, false, false, {0, 0, 500, 600}},
      {{100, 50, 2000, 2000}, false, false, {100, 50, 700, 550}},  // cut at the view's edges
      {{900, 700, 10, 10}, false, false, {800, 600, 0, 0}},
      {{0, 0, 500, 600}, false, true, {300, 0, 500, 600}},  // mirrored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height
                 << (c.hide ? " hidden" : "") << (c.right_to_left ? " rtl" : ""));
    tools_->set_right_to_left(c.right_to_left);
    tools_->SetContentsResizing(c.rect, c.hide);
    EXPECT_EQ(tools_->inspected_view()->bounds(), c.inspected);
    EXPECT_EQ(tools_->docked_view()->bounds(), (runtime_base::UiRect{0, 0, 800, 600}));
  }
  tools_->CloseTools();
  EXPECT_FALSE(tools_->docked_view()->GetVisible());
  EXPECT_EQ(tools_->inspected_view()->bounds(), (runtime_base::UiRect{0, 0, 800, 600}));
}

// The front end's own page loads from the process, tells the holder it is ready, places the page
// from the view's size and relays a protocol command to the page's inspection target, whose
// answer comes back to it.
TEST_F(InspectionFrontEndViewTest, DockedToolsLoadTheFrontEndAndRelayToTheAgent) {
  PageContentsHolder* holder = MakeHolder();
  ASSERT_NE(holder, nullptr);
  ShowInWindow(600, 300);
  holder->ShowTools();
  runtime_base::HostedPageContents* front_end = holder->GetFrontEndContents();
  ASSERT_NE(front_end, nullptr);
  EXPECT_TRUE(holder->IsToolsViewShowing());
  ASSERT_TRUE(WaitFor([&] { return holder->front_end_loaded(); }));
  // The page keeps the left two thirds; the tools show on the right.
  ASSERT_TRUE(WaitFor([&] {
    return tools_->inspected_view()->bounds() == runtime_base::UiRect{0, 0, 400, 300};
  }));
  ASSERT_TRUE(WaitFor([&] {
    for (const std::string& event : holder->recorded_user_events()) {
      if (event.starts_with("protocol:") && event.find("Target.getTargets") != std::string::npos)
        return true;
    }
    return false;
  }));
  // The tools show their own document's background on the right, the page on the left, once
  // the front end's page sent a frame of its loaded document.
  win::SurfaceImage surface;
  ASSERT_TRUE(WaitFor([&] {
    host_widget_->PaintNow();
    return win::GetWindowSurface(host_widget_->GetNativeWindow(), &surface) &&
           surface.width == 600 && surface.height == 300 &&
           surface.At(500, 150) == PageContentsHolder::kToolsBackgroundColor;
  }));
  base::TemporaryDirectory folder;
  ASSERT_TRUE(folder.CreateUnique());
  const std::string png = folder.path().AddAsciiComponent("docked.png").ToUtf8Text();
  std::string error;
  ASSERT_TRUE(win::WritePngFile(png, surface, &error)) << error;
  win::SurfaceImage read;
  ASSERT_TRUE(win::ReadPngFile(png, &read, &error)) << error;
  ASSERT_EQ(read.width, 600);
  ASSERT_EQ(read.height, 300);
  EXPECT_EQ(read.At(500, 150), PageContentsHolder::kToolsBackgroundColor);
  EXPECT_NE(read.At(100, 150), PageContentsHolder::kToolsBackgroundColor);
  // Only the front end's own document speaks for it: once its page shows another address, a
  // message in its name changes nothing.
  auto message_from_page = [&](const char* text) {
    base::ValueList values;
    values.AddString(text);
    ChannelMessage message(front_end->routing_id(),
                           std::u16string(PageContentsHolder::kFrontEndMessageChannel),
                           std::move(values));
    return front_end->delegate()->OnPageMessage(front_end, message);
  };
  const double level = holder->settings()->GetZoomLevel();
  EXPECT_TRUE(message_from_page(R"({"method":"zoomIn"})"));
  const double zoomed = holder->settings()->GetZoomLevel();
  EXPECT_GT(zoomed, level);
  front_end->navigator()->LoadUrl(runtime_base::ParsedUrl("data:text/html,elsewhere"), {});
  ASSERT_TRUE(WaitFor([&] { return front_end->url().SchemeIs("data"); }));
  EXPECT_TRUE(message_from_page(R"({"method":"zoomIn"})"));
  EXPECT_EQ(holder->settings()->GetZoomLevel(), zoomed);

  // The front end's file requests reach the file services, whose answers come back as calls of
  // the front end's functions: a search below a folder never added finds nothing, at once.
  ASSERT_NE(holder->file_services(), nullptr);
  std::vector<std::string> scripts;
  holder->SetFrontEndScriptRunner([&](const std::string& script) { scripts.push_back(script); });
  EXPECT_TRUE(holder->HandleFrontEndMessage(
      R"({"method":"searchInTree","params":[7,"/not/added","main"],"id":0})"));
  ASSERT_FALSE(scripts.empty());
  EXPECT_EQ(scripts.front().rfind(std::string(FrontEndFileServices::kSearchCompleted) + "(7,", 0),
            0u)
      << scripts.front();

  // Network resources are fetched through the partition: the body on the stream, then the
  // answer; a scheme other than the web's is refused with 404 at once.
  runtime_base::LoopbackHttpServer server;
  server.Route("/app.js", [](const runtime_base::TestHttpRequest&,
                             runtime_base::TestHttpConnection& connection) {
    connection.Write(
        "HTTP/1.1 200 OK\r\nContent-Type: text/javascript\r\nContent-Length: 9\r\n\r\nrun(\"é\")");
  });
  ASSERT_TRUE(server.Start());
  scripts.clear();
  EXPECT_TRUE(holder->HandleFrontEndMessage(
      R"({"method":"fetchNetworkContent","params":["file:///etc/hostname","",2],"id":8})"));
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0], R"(kilnFrontEnd.answerRequestById(8, {"statusCode":404});)");
  scripts.clear();
  const std::string fetch = R"({"method":"fetchNetworkContent","params":[")" +
                            server.Url("/app.js") + R"(","",4],"id":9})";
  EXPECT_TRUE(holder->HandleFrontEndMessage(fetch));
  ASSERT_TRUE(WaitFor([&] { return scripts.size() == 2; }));
  EXPECT_EQ(scripts[0], R"js(kilnFrontEnd.receiveStreamData(4, "run(\"é\")");)js");
  EXPECT_EQ(scripts[1],
            R"(kilnFrontEnd.answerRequestById(9, {"headers":{"content-type":"text/javascript"},)"
            R"("statusCode":200});)");
  holder->SetFrontEndScriptRunner(nullptr);
  // Showing again shows the same tools.
  holder->ShowTools();
  EXPECT_EQ(holder->GetFrontEndContents(), front_end);

  holder->CloseTools();
  EXPECT_EQ(holder->GetFrontEndContents(), nullptr);
  EXPECT_FALSE(holder->front_end_loaded());
  EXPECT_FALSE(tools_->IsShowing());
}

// A title set while docked is dropped; undocked, the tools open in a window of their own at the
// stored bounds, and its close button closes the tools and stores where the window was.
TEST_F(InspectionFrontEndViewTest, TheToolsWindowClosesTheToolsAndKeepsItsBounds) {
  PageContentsHolder* holder = MakeHolder();
  ASSERT_NE(holder, nullptr);
  tools_->SetTitle(u"dropped while docked");
  holder->SetDockState(kUndockedState);
  holder->ShowTools();
  ASSERT_NE(holder->settings(), nullptr) << "the partition's store, taken on first show";
  runtime_base::Widget* window = tools_->tools_window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsVisible());
  EXPECT_FALSE(tools_->docked_view()->GetVisible());
  EXPECT_EQ(window->window_contents_delegate()->GetWindowTitle(),
            InspectionFrontEndView::kInitialTitle);
  const FrontEndRect stored = holder->StoredWindowBounds();
  EXPECT_EQ(window->GetWindowBoundsInScreen(),
            (runtime_base::UiRect{stored.x, stored.y, stored.width, stored.height}));
  tools_->SetTitle(u"Inspection - page");
  EXPECT_EQ(window->window_contents_delegate()->GetWindowTitle(), u"Inspection - page");

  window->SetBounds({100, 120, 900, 640});
  window->Close();  // the close button: refused, the tools close in a task
  ASSERT_TRUE(RunUntil([&] { return holder->GetFrontEndContents() == nullptr; }));
  EXPECT_EQ(tools_->tools_window(), nullptr);
  EXPECT_FALSE(holder->IsToolsViewShowing());
  EXPECT_EQ(holder->StoredWindowBounds(), (FrontEndRect{100, 120, 900, 640}));

  // Docking again (the front end's message) moves the shown tools into the view.
  holder->SetDockState("bottom");
  holder->ShowTools();
  EXPECT_TRUE(tools_->docked_view()->GetVisible());
  EXPECT_TRUE(holder->HandleFrontEndMessage(R"({"method":"setIsDocked","params":[false],"id":3})"));
  ASSERT_NE(tools_->tools_window(), nullptr);
  EXPECT_FALSE(tools_->docked_view()->GetVisible());
  EXPECT_EQ(tools_->tools_window()->GetWindowBoundsInScreen(),
            (runtime_base::UiRect{100, 120, 900, 640}));
}

// Inspecting an element at a point of the page asks the page for it through the tools' session:
// once the front end's node tree is on, it hears the element's reveal request. Without the tools
// nothing is asked.
TEST_F(InspectionFrontEndViewTest, InspectingAnElementRevealsItToTheFrontEnd) {
  // The tools' session is relayed to the page's inspection connection, as in the application.
  struct RelayScope {
    RelayScope() { runtime_base::SetInspectionTargetRelay(PageInspectionRelay::Get()); }
    ~RelayScope() { runtime_base::SetInspectionTargetRelay(nullptr); }
  } relay;
  PageContentsHolder* holder = MakeHolder();
  ASSERT_NE(holder, nullptr);
  runtime_base::HostedPageContents* page = holder->contents();
  page->navigator()->LoadUrl(
      runtime_base::ParsedUrl("data:text/html,<body style='margin:0'><div style='height:50px'>"),
      {});
  ASSERT_TRUE(WaitFor([&] { return !page->is_loading(); }));
  std::vector<std::string> heard;
  holder->SetFrontEndScriptRunner([&](const std::string& script) { heard.push_back(script); });
  holder->InspectElement(10, 10);
  EXPECT_EQ(holder->inspected_point(), (std::pair<uint32_t, uint32_t>{10, 10}));

  ShowInWindow(600, 300);
  holder->ShowTools();
  ASSERT_TRUE(WaitFor([&] { return holder->front_end_loaded(); }));
  auto heard_of = [&](const char* part) {
    for (const std::string& script : heard) {
      if (script.find(part) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(holder->HandleFrontEndMessage(
      R"({"method":"sendProtocolToInspected","params":["{\"id\":71,\"method\":\"NodeTree.enable\"}"]})"));
  ASSERT_TRUE(WaitFor([&] { return heard_of(R"("id":71)"); }));
  EXPECT_FALSE(heard_of("NodeTree.revealRequested"));
  holder->InspectElement(10, 10);
  EXPECT_TRUE(WaitFor([&] { return heard_of("NodeTree.revealRequested"); }));
  holder->CloseTools();
}

}  // namespace
}  // namespace app
