#include "app/api/window/page_content_view.h"

#include <stdint.h>

#include <vector>

#include "gfx2d/bitmap.h"
#include "gfx2d/canvas.h"
#include "runtime_base/ui/input_event_records.h"

namespace app {

PageContentView::PageContentView(runtime_base::HostedPageContents* contents) : contents_(contents) {
  set_owned_by_client();
  if (contents_ != nullptr) contents_->view()->AddFrameObserver(this);
}

PageContentView::~PageContentView() { ForgetContents(); }

void PageContentView::ForgetContents() {
  if (contents_ == nullptr) return;
  contents_->view()->RemoveFrameObserver(this);
  contents_ = nullptr;
}

// Note: a frame made while the window is hidden only marks the widget for painting; it paints
// when it shows.
void PageContentView::OnPageFrame() { SchedulePaint(); }

void PageContentView::Layout() {
  if (contents_ == nullptr) return;
  contents_->view()->Resize(width(), height());
}

void PageContentView::OnPaint(gfx2d::Canvas* canvas) {
  if (contents_ == nullptr) return;
  runtime_base::SizedPageView* page = contents_->view();
  std::vector<uint32_t> pixels = page->CopyBitmap();
  const int32_t page_width = page->width();
  const int32_t page_height = page->height();
  if (page_width <= 0 || page_height <= 0 ||
      pixels.size() != static_cast<size_t>(page_width) * static_cast<size_t>(page_height)) {
    return;
  }
  gfx2d::Bitmap bitmap;
  if (!bitmap.InstallPixels(gfx2d::ImageInfo::MakeN32Premul(page_width, page_height), pixels.data(),
                            static_cast<uint64_t>(page_width) * 4, nullptr, nullptr)) {
    return;
  }
  canvas->DrawBitmap(bitmap, 0, 0);
}

bool PageContentView::OnMousePressed(const runtime_base::UiPoint& point) {
  if (contents_ == nullptr) return false;
  pressed_ = true;
  RouteMouse(runtime_base::kInputButtonDown, point, runtime_base::kMouseButtonLeft,
             runtime_base::kModifierLeftButton, /*click_count=*/1);
  return true;
}

void PageContentView::OnMouseMoved(const runtime_base::UiPoint& point) {
  RouteMouse(runtime_base::kInputPointerMove, point, runtime_base::kMouseButtonNone,
             pressed_ ? runtime_base::kModifierLeftButton : 0, /*click_count=*/0);
}

void PageContentView::OnMouseReleased(const runtime_base::UiPoint& point, int32_t button_flags) {
  int32_t button = runtime_base::kMouseButtonLeft;
  if ((button_flags & kMiddleMouseButton) != 0) button = runtime_base::kMouseButtonMiddle;
  if ((button_flags & kRightMouseButton) != 0) button = runtime_base::kMouseButtonRight;
  pressed_ = false;
  RouteMouse(runtime_base::kInputButtonUp, point, button, 0, /*click_count=*/1);
}

void PageContentView::RouteMouse(int32_t kind, const runtime_base::UiPoint& point, int32_t button,
                                 int32_t modifiers, int32_t click_count) {
  if (contents_ == nullptr) return;
  runtime_base::UiRect screen = GetBoundsInScreen();
  runtime_base::MouseEventRecord record = runtime_base::MakeNativeMouseInput(
      kind, static_cast<float>(point.x), static_cast<float>(point.y),
      static_cast<float>(screen.x + point.x), static_cast<float>(screen.y + point.y), button,
      click_count, modifiers, runtime_base::CurrentInputTimeStamp());
  contents_->view()->RouteMouseEvent(record, runtime_base::InputLatencyRecord());
}

}  // namespace app
