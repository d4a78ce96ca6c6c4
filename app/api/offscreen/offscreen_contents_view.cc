/*
 * Holds the off-screen settings of a page and makes the ViewHosts that use them. AdoptMainWidget
 * is the centre: it takes the main widget, makes its host, gives it the page's size when there is
 * no window, and starts observing the page's frames. From then on OnPageFrame keeps the size in
 * step, and the painting, rate and bounds queries go to the main host instead of the stored
 * fields. Popup and guest hosts differ from the main one in their parent, in where their rate
 * comes from and in starting out painting.
 */
#include "app/api/offscreen/offscreen_contents_view.h"

#include <stdint.h>

#include <utility>

#include "app/host/window_base.h"
#include "runtime_base/ui/views/display_provider.h"

namespace app {
namespace {

gfx2d::IntRect FromUiRect(const runtime_base::UiRect& rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

uint64_t HandleValue(win::HWND handle) {
  // Going through the unsigned uintptr_t zero-extends the handle where pointers are 32 bits wide.
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
}

}  // namespace

OffscreenContentsView::OffscreenContentsView(bool transparent, PaintCallback paint_callback,
                                             ViewHostEnvironment environment)
    : transparent_(transparent),
      paint_callback_(std::move(paint_callback)),
      environment_(std::move(environment)) {}

OffscreenContentsView::~OffscreenContentsView() {
  // The page holds a plain pointer to this observer, so it is removed before anything is torn
  // down; otherwise a later frame would call into a destroyed object.
  if (page_ != nullptr) page_->RemoveFrameObserver(this);
  // The widget's shutdown ends its view (and the view's popups and children).
  if (main_widget_ != nullptr) main_widget_->ShutdownAndDestroyWidget();
}

void OffscreenContentsView::SetPageContents(runtime_base::HostedPageContents* contents) {
  // The first contents stay for good; null or a second call changes nothing.
  if (contents_ != nullptr || contents == nullptr) return;
  contents_ = contents;
  AdoptMainWidget(std::make_unique<runtime_base::WidgetHost>(contents), contents->view());
}

void OffscreenContentsView::AdoptMainWidget(std::unique_ptr<runtime_base::WidgetHost> widget,
                                            runtime_base::SizedPageView* page) {
  // A second widget is refused, and since the parameter owns it, it is destroyed with the
  // parameter.
  if (main_widget_ != nullptr) return;
  main_widget_ = std::move(widget);
  page_ = page;
  // The widget has to be in main_widget_ by now, because main_view() reads the host back through
  // it.
  ViewHost* view = CreateViewForWidget(main_widget_.get());
  // Without a window the page view's own size is the view's.
  if (view->owner_window() == nullptr && page_ != nullptr) {
    // Observing starts only after this, so the first size is copied by hand.
    view->SetSize({page_->width(), page_->height()});
  }
  if (page_ != nullptr) page_->AddFrameObserver(this);
  view->Show();
  RenderViewReady();
  // The page asks for its first frame.
  view->SetNeedsBeginFrames(true);
}

void OffscreenContentsView::RenderViewReady() {
  // Does nothing before the main host exists; the result of the installation is dropped on
  // purpose.
  if (ViewHost* view = main_view()) (void)view->InstallTransparency();
}

ViewHost* OffscreenContentsView::main_view() const {
  if (main_widget_ == nullptr) return nullptr;
  // An unchecked downcast: the main widget's view must be a ViewHost, as those made here are.
  return static_cast<ViewHost*>(main_widget_->view());
}

WindowBase* OffscreenContentsView::OwnerWindow() const {
  return owner_window_getter_ ? owner_window_getter_.Run() : nullptr;
}

ViewHost* OffscreenContentsView::CreateViewForWidget(runtime_base::WidgetHost* widget) {
  if (widget->view() != nullptr) return static_cast<ViewHost*>(widget->view());
  ViewHost* main = main_view();
  // While the main widget's own host is being made, main_view() is still null and the stored rate
  // applies. Widgets that come later copy the main host's current rate.
  const int32_t rate = main != nullptr ? main->frame_rate() : frame_rate_;
  return new ViewHost(transparent_, painting_, rate, paint_callback_, widget, nullptr,
                      OwnerWindow(), environment_);
}

ViewHost* OffscreenContentsView::CreateViewForPopupWidget(runtime_base::WidgetHost* widget) {
  // If the outer page is set but has no main host yet, the parent is null and the rate falls back
  // to this view's own, not to the outer page's.
  ViewHost* parent = outer_ != nullptr ? outer_->main_view() : main_view();
  const int32_t rate = parent != nullptr ? parent->frame_rate() : frame_rate_;
  // Painting starts on even if SetPainting(false) was called on this view.
  return new ViewHost(transparent_, /*painting=*/true, rate, paint_callback_, widget, parent,
                      OwnerWindow(), environment_);
}

ViewHost* OffscreenContentsView::CreateViewForGuestWidget(runtime_base::WidgetHost* widget,
                                                          ViewHost* embedder) {
  // A guest that already has a view gets it back unchanged, so InitAsGuest runs once per host and
  // neither the embedder nor the rate is applied again.
  if (widget->view() != nullptr) return static_cast<ViewHost*>(widget->view());
  const int32_t rate = embedder != nullptr ? embedder->frame_rate() : frame_rate_;
  auto* view = new ViewHost(transparent_, /*painting=*/true, rate, paint_callback_, widget,
                            embedder, OwnerWindow(), environment_);
  view->InitAsGuest();
  return view;
}

bool OffscreenContentsView::IsPainting() const {
  ViewHost* view = main_view();
  return view != nullptr ? view->painting() : painting_;
}

void OffscreenContentsView::SetPainting(bool painting) {
  // Stored even when a host exists, since CreateViewForWidget reads painting_ for each new host.
  painting_ = painting;
  ViewHost* view = main_view();
  if (view == nullptr) return;
  if (painting) {
    view->StartPainting();
  } else {
    view->StopPainting();
  }
}

int32_t OffscreenContentsView::GetFrameRate() const {
  ViewHost* view = main_view();
  return view != nullptr ? view->frame_rate() : frame_rate_;
}

void OffscreenContentsView::SetFrameRate(int32_t rate) {
  ViewHost* view = main_view();
  if (view == nullptr) {
    // Kept without a limit: a rate of 1000 reads back as 1000 until the main host exists. After
    // that the field is left alone, because new hosts take their rate from a live one.
    frame_rate_ = rate;
    return;
  }
  view->SetFrameRate(rate);
}

gfx2d::IntRect OffscreenContentsView::GetViewBounds() const {
  ViewHost* view = main_view();
  return view != nullptr ? view->GetViewBounds() : gfx2d::IntRect();
}

uint64_t OffscreenContentsView::GetNativeView() const {
  WindowBase* window = OwnerWindow();
  return window != nullptr ? HandleValue(window->GetNativeView()) : 0;
}

uint64_t OffscreenContentsView::GetTopLevelNativeWindow() const {
  WindowBase* window = OwnerWindow();
  return window != nullptr ? HandleValue(window->GetNativeWindow()) : 0;
}

void OffscreenContentsView::GetScreenInfo(OffscreenScreenInfo* info) const {
  *info = OffscreenScreenInfo();
  if (ViewHost* view = main_view()) {
    // The view is its own screen, with nothing reserved: a 320 by 200 view reports {0, 0, 320,
    // 200} for both rectangles.
    info->rect = info->available_rect = {0, 0, view->size().width, view->size().height};
    return;
  }
  const runtime_base::Display primary = runtime_base::DisplayProvider::Get()->GetPrimaryDisplay();
  info->rect = FromUiRect(primary.bounds);
  info->available_rect = FromUiRect(primary.work_area);
}

void OffscreenContentsView::StartDragging() { ++ended_drag_count_; }

void OffscreenContentsView::OnPageFrame() {
  ViewHost* view = main_view();
  // With an owner window the page's size is not copied, matching the check in AdoptMainWidget.
  if (view == nullptr || view->owner_window() != nullptr || page_ == nullptr) return;
  const runtime_base::SizedPageView& page = *page_;
  // Comparing first keeps frames that leave the size alone from calling SetSize.
  if (view->size() != gfx2d::ISize{page.width(), page.height()}) {
    view->SetSize({page.width(), page.height()});
  }
}

}  // namespace app
