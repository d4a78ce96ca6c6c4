#include "app/api/window/page_content_view.h"

#include <stdint.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "gfx2d/canvas.h"
#include "runtime_base/page/page_messages.h"
#include "runtime_base/ui/input_event_records.h"

namespace app {

PageContentView::PageContentView(runtime_base::HostedPageContents* contents) : contents_(contents) {
  set_owned_by_client();
  if (contents_ == nullptr) return;
  contents_->view()->AddFrameObserver(this);
  if (contents_->frame_message_handler() == nullptr) {
    contents_->set_frame_message_handler(this);
    receiver_ =
        std::make_unique<PageFrameReceiver>("page " + std::to_string(contents_->routing_id()));
  }
}

PageContentView::~PageContentView() { ForgetContents(); }

void PageContentView::ForgetContents() {
  frame_timer_.Stop();
  if (contents_ == nullptr) return;
  contents_->view()->RemoveFrameObserver(this);
  if (contents_->frame_message_handler() == this) contents_->set_frame_message_handler(nullptr);
  contents_ = nullptr;
}

// Note: a frame made while the window is hidden only marks the widget for painting; it paints
// when it shows.
void PageContentView::OnPageFrame() {
  SchedulePaint();
  RequestPageFrame();
}

void PageContentView::Layout() {
  if (contents_ == nullptr) return;
  contents_->view()->Resize(width(), height());
  RequestPageFrame();
}

void PageContentView::RequestPageFrame() {
  if (contents_ == nullptr || receiver_ == nullptr) return;
  runtime_base::SizedPageView* page = contents_->view();
  if (page->width() <= 0 || page->height() <= 0) return;
  contents_->Send(std::make_unique<runtime_base::PageBeginFrameMessage>(
      contents_->routing_id(), ++begin_frame_sequence_,
      runtime_base::HostSize{page->width(), page->height()}));
}

void PageContentView::OnPageFrameMessage(const runtime_base::HostMessage& message) {
  if (contents_ == nullptr || receiver_ == nullptr) return;
  if (message.type() == runtime_base::PagePixelBufferMessage::kType) {
    (void)receiver_->AddBuffer(message);  // a refusal is logged; its frames are refused too
    return;
  }
  runtime_base::SizedPageView* page = contents_->view();
  std::optional<PageSurfaceFrame> frame =
      receiver_->ReadFrame(message, {page->width(), page->height()});
  if (!frame.has_value()) return;
  page_frame_ = std::move(frame->contents);
  SchedulePaint();
  // Only the page knows when it has something new: from its first frame on it is asked at the
  // frame rate.
  // FIXME: ask only while the page has work pending, once the page tells the main side so.
  if (!frame_timer_.IsRunning()) {
    frame_timer_.Start(
        KILN_FROM_HERE, kFrameInterval,
        base::BindRepeating(&PageContentView::RequestPageFrame, weak_links_.GetWeakLink()));
  }
}

void PageContentView::OnPaint(gfx2d::Canvas* canvas) {
  if (contents_ == nullptr) return;
  if (!page_frame_.IsNull()) {
    canvas->DrawBitmap(page_frame_, 0, 0);
    return;
  }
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
