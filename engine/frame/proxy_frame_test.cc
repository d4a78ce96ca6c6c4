#include "engine/frame/proxy_frame.h"
#include "engine/frame/out_of_process_window.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame/in_process_frame.h"
#include "engine/frame/out_of_process_window.h"
#include "engine/frame/page.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/frame/user_activation_scope.h"
#include "engine/heap/gc_collection.h"

namespace engine {
namespace {

// An owner that is not an element: it only remembers its content frame.
class RecordingOwner : public FrameOwner {
 public:
  bool IsElement() const override { return false; }
  Frame* ContentFrame() const override { return frame_; }
  bool SetContentFrame(Frame* frame) override {
    frame_ = frame;
    return true;
  }
  void ClearContentFrame() override { frame_ = nullptr; }

 private:
  Frame* frame_ = nullptr;
};

// Logs what the proxy frame tells it, in order.
class RecordingProxyClient : public OutOfProcessFrameClient {
 public:
  void WillDetach() override { log.push_back("will detach"); }
  void Detached(FrameDetachType type) override {
    log.push_back("detached " + std::to_string(static_cast<int32_t>(type)));
  }
  void Navigate(const FrameLoadRequest& request, bool replace) override {
    requests.push_back(request);
    log.push_back("navigate " + request.url + (replace ? " replacing" : ""));
  }
  void ForwardPostMessage(Event*, const std::string& target_origin, Frame* source) override {
    log.push_back("post to " + target_origin + (source != nullptr ? " from a frame" : ""));
  }
  void VisibilityChanged(bool visible) override { log.push_back(visible ? "visible" : "hidden"); }
  void FrameRectsChanged(const gfx2d::IntRect& rect) override {
    log.push_back("rect " + std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
                  std::to_string(rect.width) + "x" + std::to_string(rect.height));
  }
  void UpdateViewportIntersection(const gfx2d::IntRect& rect) override {
    log.push_back("intersection " + std::to_string(rect.width) + "x" + std::to_string(rect.height));
  }
  void ProxyFrameDetached() override { log.push_back("proxy detached"); }

  std::vector<std::string> log;
  std::vector<FrameLoadRequest> requests;
};

// A layer that says when its last reference went.
class CountedLayer : public CompositedLayerHandle {
 public:
  explicit CountedLayer(bool* released) : released_(released) {}
  ~CountedLayer() override { *released_ = true; }

 private:
  bool* released_;
};

class ProxyFrameTest : public FrameTest {};

// A proxy frame without a client still finishes detaching: it lets its owner and page go and
// reaches the detached state (it used to stop half way, with both still set).
TEST_F(ProxyFrameTest, DetachWithoutClientReachesDetached) {
  InProcessFrame* main = NewFrame("https", "a.example");
  RecordingOwner owner;
  GcRootHandle<ProxyFrame> proxy(ProxyFrame::Create(nullptr, main->page(), &owner));
  ASSERT_EQ(owner.ContentFrame(), proxy.Get());
  bool released = false;
  proxy->SetLayer(base::MakeRefCounted<CountedLayer>(&released));

  proxy->Detach(FrameDetachType::kRemoval);
  EXPECT_EQ(proxy->detach_state(), FrameDetachState::kDetached);
  EXPECT_EQ(proxy->owner(), nullptr);
  EXPECT_EQ(proxy->page(), nullptr);
  EXPECT_EQ(owner.ContentFrame(), nullptr);
  EXPECT_EQ(proxy->frame_record().frame, nullptr);
  EXPECT_TRUE(released);
}

// Navigation reaches the client as a request with the navigation's modes, the asking document's
// origin and the gesture state at the time; after detaching, the client hears nothing more.
TEST_F(ProxyFrameTest, NavigationGoesToTheClientUntilDetached) {
  InProcessFrame* main = NewFrame("https", "a.example");
  RecordingOwner owner;
  RecordingProxyClient client;
  GcRootHandle<ProxyFrame> proxy(ProxyFrame::Create(&client, main->page(), &owner));

  proxy->Navigate(main->document(), "https://b.example/x", true, false);
  ASSERT_EQ(client.requests.size(), 1u);
  const FrameLoadRequest& first = client.requests[0];
  EXPECT_EQ(first.request_mode, 4);
  EXPECT_EQ(first.credentials_mode, 2);
  EXPECT_EQ(first.redirect_mode, 2);
  EXPECT_EQ(first.requestor_origin, "https://a.example");
  EXPECT_TRUE(first.replace_current_item);
  EXPECT_FALSE(first.has_user_gesture);

  FrameLoadRequest posted;
  posted.url = "https://b.example/form";
  posted.method = "POST";
  posted.body = "a=1";
  {
    UserActivationScope gesture(main);
    proxy->NavigateWithRequest(posted);
  }
  ASSERT_EQ(client.requests.size(), 2u);
  EXPECT_EQ(client.requests[1].body, "a=1");
  EXPECT_TRUE(client.requests[1].has_user_gesture);
  proxy->ForwardPostMessage(nullptr, "https://b.example", main);

  proxy->Detach(FrameDetachType::kSwap);
  EXPECT_EQ(proxy->detach_state(), FrameDetachState::kDetached);
  proxy->Navigate(nullptr, "https://c.example/", false, false);
  EXPECT_EQ(client.log, (std::vector<std::string>{"navigate https://b.example/x replacing",
                                                  "navigate https://b.example/form",
                                                  "post to https://b.example from a frame",
                                                  "proxy detached", "will detach", "detached 1"}));
  EXPECT_EQ(proxy->requested_navigations(), std::vector<std::string>{"https://c.example/"});
}

// The children of a proxy frame are detached with it, each once.
TEST_F(ProxyFrameTest, DetachTakesTheChildrenAlong) {
  InProcessFrame* main = NewFrame("https", "a.example");
  GcRootHandle<ProxyFrame> proxy(MakeGarbageCollected<ProxyFrame>(main, main->page(), nullptr));
  GcRootHandle<InProcessFrame> first(MakeGarbageCollected<InProcessFrame>(isolate(), proxy.Get()));
  GcRootHandle<InProcessFrame> second(MakeGarbageCollected<InProcessFrame>(isolate(), proxy.Get()));
  ASSERT_EQ(proxy->FirstChild(), first.Get());
  EXPECT_TRUE(proxy->DetachChildrenAndCheckPage());
  EXPECT_EQ(first->detach_state(), FrameDetachState::kDetached);
  EXPECT_EQ(second->detach_state(), FrameDetachState::kDetached);
  EXPECT_EQ(proxy->FirstChild(), nullptr);
  proxy->Detach(FrameDetachType::kRemoval);
  EXPECT_EQ(proxy->detach_state(), FrameDetachState::kDetached);
}

// The view tells its client of a new frame rectangle once (the same one again changes nothing);
// without a parent view the rectangle is reported as it is.
TEST_F(ProxyFrameTest, TheViewReportsItsRectangleOncePerChange) {
  RecordingProxyClient client;
  ProxyFrame* proxy = ProxyFrame::Create(&client, nullptr, nullptr);
  OutOfProcessFrameView* view = OutOfProcessFrameView::Create(proxy);
  EXPECT_TRUE(view->self_visible());
  view->SetFrameRect({10, 20, 300, 150});
  view->SetFrameRect({10, 20, 300, 150});
  view->SetFrameRect({10, 25, 300, 150});
  EXPECT_EQ(client.log,
            (std::vector<std::string>{"visible", "rect 10,20 300x150", "rect 10,25 300x150"}));
  // Without an owner box there is no intersection to tell.
  view->UpdateViewportIntersection();
  EXPECT_EQ(client.log.size(), 3u);
}

// Hiding the parent of a hidden view tells nobody; showing the view afterwards reports it
// visible, and the parent's visibility is heard again only while the view is shown.
TEST_F(ProxyFrameTest, TheViewsVisibilityFollowsItselfAndItsParent) {
  RecordingProxyClient client;
  ProxyFrame* proxy = ProxyFrame::Create(&client, nullptr, nullptr);
  OutOfProcessFrameView* view = OutOfProcessFrameView::Create(proxy);
  view->Hide();
  view->SetParentVisible(false);
  view->SetParentVisible(false);
  view->Show();
  view->SetParentVisible(true);
  view->SetParentVisible(true);
  EXPECT_EQ(client.log, (std::vector<std::string>{"visible", "hidden", "visible", "visible"}));
  EXPECT_TRUE(view->parent_visible());
}

// A message posted to the window of a frame in another process goes to the frame's client with
// its recipient origin and the poster's frame; a detached frame's window forwards nothing.
TEST_F(ProxyFrameTest, AnOutOfProcessWindowForwardsItsMessagesToTheClient) {
  RecordingProxyClient client;
  ProxyFrame* proxy = ProxyFrame::Create(&client, nullptr, nullptr);
  auto* window = MakeGarbageCollected<OutOfProcessWindow>(proxy);
  EXPECT_FALSE(window->IsLocalWindow());
  InProcessFrame* poster = NewFrame("https", "a.example");
  window->SchedulePostMessage(nullptr, "https://b.example", poster->document());
  window->SchedulePostMessage(nullptr, "", nullptr);
  EXPECT_EQ(client.log,
            (std::vector<std::string>{"post to https://b.example from a frame", "post to "}));
  proxy->Detach(FrameDetachType::kRemoval);
  client.log.clear();
  window->SchedulePostMessage(nullptr, "*", nullptr);
  EXPECT_TRUE(client.log.empty());
}

}  // namespace
}  // namespace engine
