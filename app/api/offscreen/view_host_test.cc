#include "app/api/offscreen/view_host.h"

#include <gtest/gtest.h>

#include <math.h>

#include <limits>
#include <memory>

#include "app/api/offscreen/test/offscreen_view_fixture.h"
#include "app/messages/host_message_kinds.h"

namespace app {
namespace {

using test::OffscreenViewTest;
using ViewHostTest = OffscreenViewTest;

TEST_F(ViewHostTest, RatesAreClampedAndPopupsAndGuestsTakeTheirParentsRate) {
  struct Case {
    int32_t rate;
    int32_t expected_rate;
    int32_t interval;
  };
  const Case kCases[] = {
      {0, 1, 1000000}, {-5, 1, 1000000}, {1, 1, 1000000},
      {60, 60, 16666}, {240, 240, 4166}, {1000, 240, 4166},
  };
  ViewHost* view = MakeView();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.rate);
    view->SetFrameRate(c.rate);
    EXPECT_EQ(view->frame_rate(), c.expected_rate);
    EXPECT_EQ(view->frame_interval(), c.interval);
    EXPECT_EQ(view->frame_pacer()->interval().ToMicroseconds(), c.interval);
  }
  view->SetFrameRate(30);
  ViewHost* popup = MakeView(view, 30);
  popup->InitAsPopup(view, {0, 0, 10, 10});
  ViewHost* guest = MakeView(view, 30);
  guest->InitAsGuest();
  popup->SetFrameRate(200);
  EXPECT_EQ(popup->frame_rate(), 30) << "the parent's rate wins";
  view->SetFrameRate(120);
  EXPECT_EQ(guest->frame_rate(), 120) << "guests follow the parent";
  EXPECT_EQ(guest->frame_interval(), 8333);
}

TEST_F(ViewHostTest, PopupsChildrenAndGuestsReplaceAndLeaveTheirParent) {
  ViewHost* view = MakeView();
  ViewHost* first = MakeView(view);
  first->InitAsPopup(view, {5, 5, 10, 10});
  runtime_base::WidgetHost* first_widget = first->widget_host();
  base::WeakLink<ViewHost> first_alive = first->GetWeakLink();
  EXPECT_EQ(view->popup_view(), first);
  EXPECT_TRUE(view->has_popup_bitmap());
  EXPECT_EQ(first->GetViewBounds(), (gfx2d::IntRect{5, 5, 10, 10}));

  ViewHost* second = MakeView(view);
  second->InitAsPopup(view, {1, 1, 4, 4});
  EXPECT_FALSE(first_alive) << "a second popup cancels the first";
  EXPECT_EQ(first_widget->shutdown_count(), 1);
  EXPECT_EQ(first_widget->lost_capture_count(), 1);
  EXPECT_EQ(view->popup_view(), second);

  ViewHost* child = MakeView(view);
  child->InitAsChild();
  EXPECT_FALSE(view->is_showing()) << "a child hides its parent";
  EXPECT_EQ(view->child_view(), child);
  child->CancelWidget();
  EXPECT_TRUE(view->is_showing()) << "cancelling the child shows the parent";
  EXPECT_EQ(view->child_view(), nullptr);

  // A second cancel after the destruction does not shut the widget down again.
  second->CancelWidget();
  EXPECT_EQ(view->popup_view(), nullptr);
  EXPECT_FALSE(view->has_popup_bitmap());
}

// Points move between a view and its open popup by the popup's rectangle, and between an
// embedder and its guest by the guest's bounds; a view of no such relation refuses them.
TEST_F(ViewHostTest, PointsMoveBetweenAViewItsPopupAndItsGuests) {
  ViewHost* view = MakeView();
  ViewHost* popup = MakeView(view);
  popup->InitAsPopup(view, {30, 20, 50, 40});
  ViewHost* guest = MakeView(view);
  guest->SetSize({10, 10});
  guest->InitAsGuest();
  ViewHost* other = MakeView();
  struct Case {
    const char* what;
    ViewHost* from;
    ViewHost* to;
    bool moved;
    float x, y;
  } cases[] = {
      {"itself", view, view, true, 35, 25},
      {"into the popup", view, popup, true, 5, 5},
      {"out of the popup", popup, view, true, 65, 45},
      {"into the guest", view, guest, true, 35, 25},
      {"from the popup to the guest", popup, guest, false, 35, 25},
      {"to another page's view", view, other, false, 35, 25},
      {"to no view", view, nullptr, false, 35, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float x = 35, y = 25;
    EXPECT_EQ(c.from->TransformPointToCoordSpaceForView(&x, &y, c.to), c.moved);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST_F(ViewHostTest, DestroyingAMainViewEndsEachRelationOnce) {
  ViewHost* view = MakeView();
  ViewHost* popup = MakeView(view);
  popup->InitAsPopup(view, {0, 0, 4, 4});
  ViewHost* child = MakeView(view);
  child->InitAsChild();
  ViewHost* guests[2] = {MakeView(view), MakeView(view)};
  for (ViewHost* guest : guests) guest->InitAsGuest();
  OverlayProxy overlay({0, 0, 2, 2});
  view->AddOverlayProxy(&overlay);
  runtime_base::WidgetHost* widgets[] = {view->widget_host(), popup->widget_host(),
                                         child->widget_host()};
  base::WeakLink<ViewHost> alive[] = {view->GetWeakLink(), popup->GetWeakLink(),
                                      child->GetWeakLink()};

  widgets[0]->ShutdownAndDestroyWidget();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(alive[i]);
    EXPECT_EQ(widgets[i]->shutdown_count(), 1);
    EXPECT_EQ(widgets[i]->view(), nullptr);
  }
  for (ViewHost* guest : guests) EXPECT_EQ(guest->parent(), nullptr) << "guests are detached";
  EXPECT_EQ(overlay.observer(), nullptr);
}

TEST_F(ViewHostTest, SizeBackgroundAndTransparency) {
  ViewHost* view = MakeView();
  EXPECT_EQ(view->size(), (gfx2d::ISize{0, 0})) << "no owner window";
  EXPECT_FALSE(view->InstallTransparency());
  view->SetScaleFactor(1.5f);
  view->SetSize({301, 200});
  EXPECT_EQ(view->GetCompositorViewportPixelSize(), (gfx2d::ISize{452, 300}));
  EXPECT_EQ(view->compositor()->pixel_size(), (gfx2d::ISize{452, 300}));
  EXPECT_EQ(view->root_layer()->bounds(), (gfx2d::IntRect{0, 0, 301, 200}));
  EXPECT_EQ(view->widget_host()->resized_count(), 1);

  view->SetBackgroundColor(0x80102030);
  EXPECT_FALSE(view->root_layer()->fills_bounds_opaquely());
  EXPECT_FALSE(view->widget_host()->background_opaque());
  view->SetBackgroundColor(0xFF102030);
  EXPECT_TRUE(view->root_layer()->fills_bounds_opaquely());
  EXPECT_EQ(view->root_layer()->color(), 0xFF102030u);
  view->widget_host()->SetBackgroundOpaque(false);
  view->SetBackgroundColor(0xFF102030);
  EXPECT_TRUE(view->widget_host()->background_opaque()) << "the widget is told every time";

  ViewHost* clear = MakeView(nullptr, 60, true, /*transparent=*/true);
  EXPECT_TRUE(clear->InstallTransparency());
  EXPECT_EQ(clear->background_color(), 0u);
  EXPECT_TRUE(clear->compositor()->host_has_transparent_background());
  // A translucent window reaches the view through the page's registered host.
  runtime_base::ViewHost* found = runtime_base::FindViewHost(view->widget_host()->process_id(),
                                                             view->widget_host()->routing_id());
  ASSERT_EQ(found, static_cast<runtime_base::ViewHost*>(view));
  found->SetBackgroundOpaque(false);
  EXPECT_EQ(view->background_color(), 0u);
}

TEST_F(ViewHostTest, TheBeginFrameRequestTurnsTicksOnAndAnUnreadableOneIsADispatchError) {
  ViewHost* view = MakeView();
  EXPECT_FALSE(view->frame_pacer()->active());
  BeginFrameRequestMessage request(1, true);
  EXPECT_TRUE(view->OnMessageReceived(request));
  EXPECT_FALSE(request.dispatch_error());
  EXPECT_TRUE(view->frame_pacer()->active());

  runtime_base::HostMessage broken(1, BeginFrameRequestMessage::kType);
  EXPECT_TRUE(view->OnMessageReceived(broken));
  EXPECT_TRUE(broken.dispatch_error());
  EXPECT_FALSE(view->OnMessageReceived(runtime_base::HostMessage(1, 0x30276)));
}

TEST_F(ViewHostTest, BeginFramesCarryTheDeadlineAndCountingSequenceNumbers) {
  ViewHost* view = MakeView();
  const base::MonotonicTime t = clock().NowTicks();
  const base::Duration interval = base::Duration::FromMicroseconds(16666);
  for (int i = 0; i < 3; ++i) view->SendBeginFrame(t, interval);
  const auto& sent = view->widget_host()->sent_begin_frames();
  ASSERT_EQ(sent.size(), 3u);
  for (uint64_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sent[i].sequence_number, i + 1);
    EXPECT_EQ((sent[i].deadline - t).ToMicroseconds(), 11111);
    EXPECT_EQ(sent[i].source_id, view->begin_frame_source_id());
    EXPECT_EQ(sent[i].kind, 1);
    EXPECT_EQ(sent[i].flag, 1);
  }
}

TEST_F(ViewHostTest, AWidgetThatOutlivesItsViewForgetsIt) {
  ViewHost* view = MakeView();
  runtime_base::WidgetHost* widget = view->widget_host();
  widget->ShutdownAndDestroyWidget();
  EXPECT_EQ(widget->view(), nullptr);
  EXPECT_EQ(widget->frame_sink(), nullptr);
  page().Resize(10, 10);  // the page's next frame reaches no view
  EXPECT_EQ(runtime_base::FindViewHost(widget->process_id(), widget->routing_id()), nullptr);
}

}  // namespace
}  // namespace app
