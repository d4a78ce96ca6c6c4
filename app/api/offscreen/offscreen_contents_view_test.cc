/*
 * Checks the contents view on both sides of its turning point, the arrival of the main widget, and
 * then how hosts are shared and parented between two pages. The first test stores settings with no
 * host, adopts a widget and watches the answers move over to the host. The second embeds one page
 * in another and destroys the outer one first, to see its popup end with it.
 */
#include "app/api/offscreen/offscreen_contents_view.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/api/offscreen/test/offscreen_view_fixture.h"
#include "runtime_base/ui/views/display_provider.h"

namespace app {
namespace {

class OffscreenContentsViewTest : public test::OffscreenViewTest {
 protected:
  std::unique_ptr<OffscreenContentsView> MakeContentsView() {
    return std::make_unique<OffscreenContentsView>(/*transparent=*/false, RecordingCallback(),
                                                   Environment());
  }
  std::unique_ptr<runtime_base::WidgetHost> Widget(int32_t routing_id) {
    // The widget draws from the fixture's page, so the fixture has to outlive each widget made
    // here.
    return std::make_unique<runtime_base::WidgetHost>(9, routing_id, &page(), /*hidden=*/true);
  }
};

TEST_F(OffscreenContentsViewTest, BeforeAnyWidgetTheViewAnswersWithItsOwnSettings) {
  std::unique_ptr<OffscreenContentsView> view = MakeContentsView();
  EXPECT_TRUE(view->IsPainting());
  EXPECT_EQ(view->GetFrameRate(), 60);
  EXPECT_EQ(view->GetViewBounds(), gfx2d::IntRect());
  EXPECT_EQ(view->GetNativeView(), 0u);
  OffscreenScreenInfo screen;
  view->GetScreenInfo(&screen);
  const runtime_base::Display primary = runtime_base::DisplayProvider::Get()->GetPrimaryDisplay();
  EXPECT_EQ(screen.rect, (gfx2d::IntRect{primary.bounds.x, primary.bounds.y, primary.bounds.width,
                                         primary.bounds.height}));
  EXPECT_EQ(screen.available_rect.height, primary.work_area.height);
  EXPECT_EQ(screen.depth, 24);
  EXPECT_EQ(screen.orientation_type, 3);

  // Both settings are made while there is no host, so they can reach it only through the stored
  // fields.
  view->SetPainting(false);
  view->SetFrameRate(1000);
  EXPECT_FALSE(view->IsPainting());
  view->AdoptMainWidget(Widget(1), &page());
  ViewHost* main = view->main_view();
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(main->painting()) << "the host takes the stored settings";
  EXPECT_EQ(view->GetFrameRate(), 240) << "held to 240 once a host has it";
  EXPECT_EQ(main->size(), (gfx2d::ISize{page().width(), page().height()}));
  view->GetScreenInfo(&screen);
  EXPECT_EQ(screen.rect, (gfx2d::IntRect{0, 0, page().width(), page().height()}));
  // With a host present the rate goes straight to it, and 30 is below the 240 limit, so it arrives
  // unchanged.
  view->SetFrameRate(30);
  EXPECT_EQ(main->frame_rate(), 30);
  // No call is made on the contents view here: the new size arrives through its frame observer.
  page().Resize(320, 200);
  EXPECT_EQ(main->size(), (gfx2d::ISize{320, 200})) << "the page view's size is the view's";
}

TEST_F(OffscreenContentsViewTest, OneHostPerWidgetAndPopupsOfAnEmbeddedPageHangOffTheOuterPage) {
  std::unique_ptr<OffscreenContentsView> outer = MakeContentsView();
  outer->AdoptMainWidget(Widget(1), &page());
  // 24 differs from the inner page's default of 60, so the popup's rate below shows which page it
  // came from.
  outer->SetFrameRate(24);
  std::unique_ptr<OffscreenContentsView> inner = MakeContentsView();
  // A null page is allowed: the inner view gets its host, but no size is copied and no frames are
  // observed.
  inner->AdoptMainWidget(Widget(2), nullptr);
  inner->set_outer_view(outer.get());

  runtime_base::WidgetHost* widget = MakeWidget();
  ViewHost* first = outer->CreateViewForWidget(widget);
  EXPECT_EQ(outer->CreateViewForWidget(widget), first) << "a second request makes nothing";

  std::unique_ptr<runtime_base::WidgetHost> popup_widget = Widget(3);
  ViewHost* popup = inner->CreateViewForPopupWidget(popup_widget.get());
  EXPECT_EQ(popup->parent(), outer->main_view());
  EXPECT_EQ(popup->frame_rate(), 24);
  EXPECT_TRUE(popup->painting());
  popup->InitAsPopup(popup->parent(), {1, 1, 5, 5});
  EXPECT_EQ(outer->main_view()->popup_view(), popup);
  // The outer page's view ends its popup when it goes.
  outer.reset();
  // The test owns the popup's widget, which therefore outlives the outer page and can show that
  // its view is gone after exactly one shutdown.
  EXPECT_EQ(popup_widget->view(), nullptr);
  EXPECT_EQ(popup_widget->shutdown_count(), 1);

  // The inner view still holds its plain pointer to the destroyed outer one, so only calls that do
  // not read it may follow; StartDragging just counts.
  inner->StartDragging();
  EXPECT_EQ(inner->ended_drag_count(), 1);
}

}  // namespace
}  // namespace app
