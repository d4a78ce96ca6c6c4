// Page-view containers with a real engine instance, real page views (their pages in `kiln` page
// processes) and host windows on the headless desktop: the resize mask, a container shown in a
// window that follows its width, the backdrop colour of unreadable text, disposal while a window
// shows the container, a collected wrapper, and a page that goes before its container.

#include "app/api/window/page_view_container.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "app/api/binding/collection_for_testing.h"
#include "app/api/page/page_view_object.h"
#include "app/api/page/test/page_process_script_fixture.h"
#include "app/api/partition/partition_context.h"
#include "app/api/session/session_context.h"
#include "app/api/window/host_window.h"
#include "app/host/application_switches.h"
#include "app/host/window_options.h"
#include "app/test/host_threads_fixture.h"
#include "app/test/script_engine_fixture.h"
#include "base/files/path_keys.h"
#include "base/process/command_line.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/process/process_clients.h"
#include "win/desktop/window_surface.h"

namespace app {
namespace {

class PageViewContainerTest : public PageProcessScriptTest {
 public:
  PageViewContainerTest() : PageProcessScriptTest("container-test") {}

  void SetUp() override {
    PageProcessScriptTest::SetUp();
    SetGlobal("PageContent", PageViewObject::GetPageViewClassTemplate(isolate())
                                 ->GetFunction(context())
                                 .ToLocalChecked());
    // The page views' events are logged by name.
    Run("var log = [];"
        "PageContent.prototype._emitNativeEvent = function(name) { log.push(name); };");
  }
  void TearDown() override {
    {
      v8::HandleScope scope(isolate());
      for (v8::Local<v8::Object> wrapper :
           ListRegisteredWrappers<PageViewContainerObject>(isolate())) {
        delete UnwrapScriptObject<PageViewContainerObject>(isolate(), wrapper);
      }
    }
    PageProcessScriptTest::TearDown();
  }

  // Makes a container over a page of the test's partition and stores its wrapper in the global
  // `name`.
  PageViewContainerObject* MakeContainer(const std::string& name) {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Value> options = Run("({pageOptions: {session: partition}})");
    v8::Local<v8::Object> wrapper = PageViewContainerObject::GetClassTemplate(isolate())
                                        ->InstanceTemplate()
                                        ->NewInstance(context())
                                        .ToLocalChecked();
    PageViewContainerObject* container = PageViewContainerObject::Create(
        isolate(), wrapper, ScriptDictionary(isolate(), options.As<v8::Object>()));
    if (container != nullptr) SetGlobal(name, wrapper);
    return container;
  }

  std::unique_ptr<HostWindow> MakeWindow(const std::string& options_source) {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Value> value = Run("(" + options_source + ")");
    ScriptDictionary options(isolate(), value.As<v8::Object>());
    auto window = std::make_unique<HostWindow>(nullptr, options, nullptr);
    ApplyWindowOptions(window.get(), options);
    return window;
  }

  // Attaches the container in the global `name` to `window` as a window's member does.
  void Attach(const std::string& name, HostWindow* window) {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Value> value = Run(name);
    PageViewContainerObject::SetOwnerWindow(isolate(), value, window);
    window->SetAttachedView(PageViewContainerObject::FindViewHost(isolate(), value));
  }
};

TEST_F(PageViewContainerTest, TheResizeMaskTakesOnlyBooleanFollowFlags) {
  struct Case {
    const char* options;
    uint8_t mask;
  };
  const Case kCases[] = {
      {"{}", 0},
      {"{followWidth: true}", ContainerViewHost::kWidthFollowsWindow},
      {"{followHeight: true}", ContainerViewHost::kHeightFollowsWindow},
      {"{followWidth: true, followHeight: true}", 3},
      {"{followWidth: false, followHeight: true}", ContainerViewHost::kHeightFollowsWindow},
      {"{followWidth: 1, followHeight: 'true'}", 0},
      {"({get followWidth() { return true; }})", ContainerViewHost::kWidthFollowsWindow},
      {"Object.create({followHeight: true})", ContainerViewHost::kHeightFollowsWindow},
  };
  for (const Case& c : kCases) {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Value> value = Run(std::string("(") + c.options + ")");
    ASSERT_TRUE(value->IsObject()) << c.options;
    EXPECT_EQ(PageViewContainerObject::ReadResizeMask(
                  ScriptDictionary(isolate(), value.As<v8::Object>())),
              c.mask)
        << c.options;
  }
}

TEST_F(PageViewContainerTest, AContainerShownWithFollowWidthWidensWithItsWindow) {
  PageViewContainerObject* container = MakeContainer("c");
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(Text("c.pageView === c.pageView && c.pageView instanceof PageContent"), "true");
  EXPECT_EQ(Text("c.setPlacement({x: 5, y: 6, width: 200, height: 100});"
                 "c.setResizeBehaviour({followWidth: true});"
                 "c.setBackdropColor('x'); 'ok'"),
            "ok");
  ContainerViewHost* host = container->view_host();
  EXPECT_EQ(host->auto_resize_mask(), ContainerViewHost::kWidthFollowsWindow);
  // Text the colour reader cannot read gives opaque white.
  EXPECT_TRUE(host->view()->has_background());
  EXPECT_EQ(host->view()->background_color(), 0xFFFFFFFFu);

  std::unique_ptr<HostWindow> window = MakeWindow("{x: 0, y: 0, width: 400, height: 300}");
  window->SetBounds({0, 0, 400, 300}, false);
  Attach("c", window.get());
  EXPECT_EQ(window->attached_view(), host);
  ASSERT_NE(container->page_view(), nullptr);
  EXPECT_EQ(container->page_view()->host()->host_window(), static_cast<WindowBase*>(window.get()));

  window->SetBounds({0, 0, 520, 350}, false);
  const runtime_base::UiRect bounds = host->view()->bounds();
  EXPECT_EQ(bounds.x, 5);
  EXPECT_EQ(bounds.y, 6);
  EXPECT_EQ(bounds.width, 320);
  EXPECT_EQ(bounds.height, 100);

  // Detaching clears the page's link to the window.
  {
    v8::HandleScope scope(isolate());
    PageViewContainerObject::SetOwnerWindow(isolate(), Run("c"), nullptr);
  }
  window->SetAttachedView(nullptr);
  EXPECT_EQ(container->page_view()->host()->host_window(), nullptr);
  window->CloseWithoutAsking();
}

// A later frame of the page (here its view shown on another colour) is painted into the window
// it is shown in, at once while the window shows and when it shows again after a hidden frame.
TEST_F(PageViewContainerTest, APagesLaterFramesRepaintItsWindow) {
  PageViewContainerObject* container = MakeContainer("c");
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(Text("c.setPlacement({x: 0, y: 0, width: 200, height: 100}); 'ok'"), "ok");
  std::unique_ptr<HostWindow> window = MakeWindow("{x: 0, y: 0}");
  Attach("c", window.get());
  runtime_base::HostedPageContents* contents = container->view_host()->contents();
  ASSERT_NE(contents, nullptr);
  auto middle = [&] {
    win::SurfaceImage image;
    EXPECT_TRUE(win::GetWindowSurface(window->GetNativeWindowHandle(), &image));
    return image.width > 100 && image.height > 50 ? image.At(100, 50) : 0u;
  };
  EXPECT_TRUE(RunUntil([&] { return middle() == 0xFFFFFFFFu; })) << std::hex << middle();

  contents->view()->Show(0xFF00FF00u);
  EXPECT_TRUE(RunUntil([&] { return middle() == 0xFF00FF00u; })) << std::hex << middle();

  window->Hide();
  RunPosted();
  contents->view()->Show(0xFF0000FFu);
  window->Show();
  EXPECT_EQ(middle(), 0xFF0000FFu) << std::hex << middle();
  window->CloseWithoutAsking();
}

TEST_F(PageViewContainerTest, DisposingAShownContainerTakesItsViewOutOfTheWindow) {
  PageViewContainerObject* container = MakeContainer("c");
  ASSERT_NE(container, nullptr);
  PageViewObject* view = container->page_view();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->contents(), nullptr);
  std::unique_ptr<HostWindow> window = MakeWindow("{width: 400, height: 300}");
  Attach("c", window.get());
  ASSERT_NE(window->attached_view(), nullptr);

  EXPECT_EQ(Text("const page = c.pageView; c.dispose(); [c.isDisposed(), log.join()].join()"),
            "true,beforeRelease");
  // The window no longer shows a view that is gone, and resizing it touches nothing freed.
  EXPECT_EQ(window->attached_view(), nullptr);
  window->SetBounds({0, 0, 600, 400}, false);
  // The page is still there until a later task lets it go.
  EXPECT_EQ(Text("page.isDestroyed()"), "false");
  EXPECT_TRUE(RunUntil([&] { return Text("page.isDestroyed()") == "true"; }));
  EXPECT_EQ(Text("log.join()"), "beforeRelease,destroyed");
  window->CloseWithoutAsking();
}

TEST_F(PageViewContainerTest, AContainerShownInASecondWindowLeavesTheFirst) {
  PageViewContainerObject* container = MakeContainer("c");
  ASSERT_NE(container, nullptr);
  std::unique_ptr<HostWindow> first = MakeWindow("{width: 400, height: 300}");
  std::unique_ptr<HostWindow> second = MakeWindow("{width: 400, height: 300}");
  Attach("c", first.get());
  Attach("c", second.get());
  EXPECT_EQ(first->attached_view(), nullptr);
  EXPECT_EQ(second->attached_view(), container->view_host());
  EXPECT_EQ(container->page_view()->host()->host_window(), static_cast<WindowBase*>(second.get()));
  // Disposed, it leaves the window showing it, and the one it left stays without a view.
  EXPECT_EQ(Text("c.dispose(); c.isDisposed()"), "true");
  EXPECT_EQ(second->attached_view(), nullptr);
  first->SetBounds({0, 0, 500, 300}, false);
  second->SetBounds({0, 0, 500, 300}, false);
  first->CloseWithoutAsking();
  second->CloseWithoutAsking();
}

TEST_F(PageViewContainerTest, ACollectedContainerIsNoLongerFoundAndItsPageGoesLater) {
  int32_t id = 0;
  {
    v8::HandleScope scope(isolate());
    PageViewContainerObject* container = MakeContainer("c");
    ASSERT_NE(container, nullptr);
    id = container->id();
    EXPECT_EQ(FindRegisteredObject<PageViewContainerObject>(isolate(), id), container);
    Text("var page = c.pageView; c = null;");
  }
  CollectAllGarbageForTesting(isolate());
  EXPECT_EQ(FindRegisteredObject<PageViewContainerObject>(isolate(), id), nullptr);
  EXPECT_EQ(Text("log.join()"), "beforeRelease");
  EXPECT_TRUE(RunUntil([&] { return Text("page.isDestroyed()") == "true"; }));
}

TEST_F(PageViewContainerTest, TheHostsShutdownLeavesThePageToThePageViewsOwnDeletion) {
  PageViewContainerObject* container = MakeContainer("c");
  ASSERT_NE(container, nullptr);
  PageViewObject* view = container->page_view();
  ASSERT_NE(view, nullptr);
  std::unique_ptr<HostWindow> window = MakeWindow("{width: 400, height: 300}");
  Attach("c", window.get());
  Text("var page = c.pageView;");

  container->DeleteForOwner();
  EXPECT_EQ(Text("[c.isDisposed(), log.join()].join()"), "true,beforeRelease");
  EXPECT_EQ(window->attached_view(), nullptr);
  // No release was posted: the page stays until its own view is deleted at the shutdown.
  RunPosted(3);
  EXPECT_EQ(Text("page.isDestroyed()"), "false");
  ASSERT_NE(view->contents(), nullptr);
  view->DeleteForOwner();
  EXPECT_EQ(Text("page.isDestroyed()"), "true");
  window->CloseWithoutAsking();
}

TEST_F(PageViewContainerTest, APageThatGoesFirstLeavesTheContainerPaintingItsBackdropOnly) {
  PageViewContainerObject* container = MakeContainer("c");
  ASSERT_NE(container, nullptr);
  ASSERT_NE(container->view_host()->contents(), nullptr);
  std::unique_ptr<HostWindow> window = MakeWindow("{width: 400, height: 300}");
  Attach("c", window.get());

  EXPECT_EQ(Text("c.pageView.destroy(); c.pageView.isDestroyed()"), "true");
  EXPECT_TRUE(RunUntil([&] { return container->view_host()->contents() == nullptr; }));
  EXPECT_EQ(container->page_view(), nullptr);
  // The container stays usable, and disposing it emits nothing on the page that is gone.
  EXPECT_EQ(Text("c.setBackdropColor('#00ff00'); c.dispose(); c.isDisposed()"), "true");
  EXPECT_EQ(window->attached_view(), nullptr);
  window->CloseWithoutAsking();
}

}  // namespace
}  // namespace app
