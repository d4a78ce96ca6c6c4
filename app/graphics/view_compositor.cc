/*
 * Composites a view's frames in software and answers requests for copies of them. A submitted
 * frame passes from the sink to the attached compositor, which paints the root colour and the
 * page's pixels within the same call, into the delegate's target or else into its own bitmap.
 * Copies are read from that bitmap, never from the target. The layer and the compositor point at
 * each other, and SetRootLayer and the compositor's destructor keep the two pointers in step.
 */
#include "app/graphics/view_compositor.h"

#include <atomic>
#include <utility>

#include "gfx2d/raster_surface.h"

namespace app {

FrameTargetId AllocateFrameTargetId() {
  static std::atomic<int32_t> next{1};
  // Relaxed order is enough: the ids need only be distinct and publish no other data.
  return {0, next.fetch_add(1, std::memory_order_relaxed)};
}

void ViewRootLayer::RequestCopyOfOutput(std::unique_ptr<OutputCopyRequest> request) {
  copy_requests_.push_back(std::move(request));
  // A compositor answers with what it last drew; without one the request waits for it.
  if (compositor_ != nullptr) compositor_->ServeCopyRequests();
}

std::vector<std::unique_ptr<OutputCopyRequest>> ViewRootLayer::TakeCopyRequests() {
  // Leaves an empty list behind, so a request added while these are being answered is kept for a
  // later round.
  return std::exchange(copy_requests_, {});
}

ViewCompositor::~ViewCompositor() {
  // Otherwise the layer would call a destroyed compositor on its next copy request.
  if (root_layer_ != nullptr) root_layer_->set_compositor(nullptr);
}

void ViewCompositor::SetRootLayer(ViewRootLayer* layer) {
  if (root_layer_ != nullptr) root_layer_->set_compositor(nullptr);
  root_layer_ = layer;
  if (root_layer_ != nullptr) root_layer_->set_compositor(this);
}

void ViewCompositor::SetScaleAndSize(float scale, gfx2d::ISize pixel_size) {
  scale_ = scale;
  pixel_size_ = pixel_size;
}

void ViewCompositor::CreateOutput() {
  if (output_created_) return;
  // Set before the delegate is asked, so a nested call does not ask again, and a null answer is
  // final too.
  output_created_ = true;
  if (delegate_ != nullptr) paint_target_ = delegate_->CreateSoftwareOutput(this);
}

void ViewCompositor::Draw(const gfx2d::Bitmap& contents, const gfx2d::IntRect& damage) {
  CreateOutput();
  const uint32_t root_color = root_layer_ != nullptr ? root_layer_->color() : 0;
  auto paint = [&](gfx2d::Canvas* canvas) {
    canvas->Save();
    // The clip comes before the scale because the damage is in output pixels; only the contents
    // are scaled.
    canvas->ClipRect(damage.ToRect());
    canvas->DrawColor(root_color);
    if (!contents.IsNull()) {
      if (scale_ != 1.0f && scale_ > 0) canvas->Scale(scale_, scale_);
      canvas->DrawBitmap(contents, 0, 0);
    }
    canvas->Restore();
  };
  if (paint_target_ != nullptr) {
    paint_target_->ResizeSurface(pixel_size_.width, pixel_size_.height);
    if (gfx2d::Canvas* canvas = paint_target_->StartFrame(damage)) {
      paint(canvas);
      paint_target_->FinishFrame();
    }
    return;
  }
  if (pixel_size_.width <= 0 || pixel_size_.height <= 0) {
    last_frame_.Reset();
  } else {
    // An unchanged size keeps the bitmap, so pixels outside the damage carry over from the
    // previous frame.
    if (last_frame_.width() != pixel_size_.width || last_frame_.height() != pixel_size_.height) {
      gfx2d::Bitmap fresh;
      if (!fresh.Allocate(gfx2d::ImageInfo::MakeN32Premul(pixel_size_.width, pixel_size_.height))) {
        last_frame_.Reset();
        // Waiting requests still get an answer here, an empty one, since the bitmap was just
        // reset.
        ServeCopyRequests();
        return;
      }
      last_frame_ = fresh;
    }
    base::RefPtr<gfx2d::RasterSurface> surface = gfx2d::RasterSurface::MakeOverBitmap(last_frame_);
    if (surface) {
      surface->canvas()->Save();
      surface->canvas()->ClipRect(damage.ToRect());
      // Zeroes the damaged area first, so the previous frame cannot show through a translucent
      // root colour.
      surface->canvas()->Clear(0);
      surface->canvas()->Restore();
      paint(surface->canvas());
    }
  }
  ServeCopyRequests();
}

void ViewCompositor::ServeCopyRequests() {
  if (root_layer_ == nullptr) return;
  for (std::unique_ptr<OutputCopyRequest>& request : root_layer_->TakeCopyRequests()) {
    auto copy = std::make_unique<gfx2d::Bitmap>();
    gfx2d::IntRect area =
        request->area.value_or(gfx2d::IntRect{0, 0, last_frame_.width(), last_frame_.height()});
    if (last_frame_.IsNull() || area.IsEmpty() ||
        !copy->Allocate(gfx2d::ImageInfo::MakeN32Premul(area.width, area.height))) {
      request->SendResult(OutputCopyResult::CreateEmpty());
      continue;
    }
    for (int32_t y = 0; y < area.height; ++y) {
      uint32_t* row = copy->GetRow32(y);
      const int64_t source_y = int64_t{area.y} + y;
      for (int32_t x = 0; x < area.width; ++x) {
        const int64_t source_x = int64_t{area.x} + x;
        // Pixels outside the frame become 0. With area x -2 and width 5 over a frame 3 wide,
        // columns 0 and 1 are 0 and columns 2 to 4 copy source columns 0 to 2.
        const bool inside = source_x >= 0 && source_y >= 0 && source_x < last_frame_.width() &&
                            source_y < last_frame_.height();
        row[x] = inside ? last_frame_.GetRow32(static_cast<int32_t>(source_y))[source_x] : 0;
      }
    }
    request->SendBitmapResult(std::move(copy));
  }
}

void FrameSinkHost::WasShown() {
  if (compositor_ != nullptr) compositor_->SetVisible(true);
}

void FrameSinkHost::WasHidden() {
  if (compositor_ != nullptr) compositor_->SetVisible(false);
}

void FrameSinkHost::WasResized() {
  ++resized_count_;
  // A held lock is kept, and before the first frame there is no size to compare. If the last frame
  // was 800 by 600 and the view wants 900 by 600, a lock is taken.
  if (resize_lock_ != nullptr || client_ == nullptr || submitted_count_ == 0) return;
  if (last_frame_size_ == client_->DesiredFrameSize()) return;
  resize_lock_ = client_->CreateResizeLock();
}

void FrameSinkHost::SubmitCompositorFrame(uint64_t local_surface_id, PageSurfaceFrame frame) {
  // Dropped before any state changes; this also guarantees the back() below a pass to return.
  if (frame.frame.frame_passes.empty()) return;
  last_surface_id_ = local_surface_id;
  ++submitted_count_;
  last_frame_size_ = {frame.contents.width(), frame.contents.height()};
  // A frame of the wanted size ends the wait; the lock goes before the drawing, whose paint
  // callback may end the view and this sink with it.
  if (resize_lock_ != nullptr && client_ != nullptr &&
      last_frame_size_ == client_->DesiredFrameSize()) {
    resize_lock_.reset();
  }
  // The surface id, count, size and lock are already up to date, even with no compositor to draw.
  if (compositor_ == nullptr) return;
  const FramePass& root = *frame.frame.frame_passes.back();
  compositor_->Draw(frame.contents, root.damage_rect);
}

bool FrameSinkHost::TransformPointToLocalSpace(float* x, float* y) const {
  (void)x;
  (void)y;
  return compositor_ != nullptr;
}

}  // namespace app
