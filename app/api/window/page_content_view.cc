#include "app/api/window/page_content_view.h"

#include <stdint.h>

#include <vector>

#include "gfx2d/bitmap.h"
#include "gfx2d/canvas.h"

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

}  // namespace app
