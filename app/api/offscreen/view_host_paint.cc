// The view host's frames: submission, repaints, pasting popups and overlays into a delivered
// frame, and the begin-frame signals.

#include <math.h>
#include <string.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/api/offscreen/view_host.h"
#include "base/callback/bind.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_scope.h"
#include "runtime_base/page/page_messages.h"

namespace app {
namespace {

const base::TraceCategory* OffscreenTraceCategory() {
  static const base::TraceCategory* category = base::GetCategoryEnabled("offscreen");
  return category;
}

// One bitmap pasted over the frame, and the frame's pixels it covered.
struct Paste {
  gfx2d::IntRect rect;
  gfx2d::Bitmap pixels;
  gfx2d::Bitmap saved;
};

// A copy of `rect` of `frame` (clipped to it), to put back after the paint.
gfx2d::Bitmap SaveRegion(const gfx2d::Bitmap& frame, gfx2d::IntRect* rect) {
  *rect = ClipRectToSize(*rect, frame.width(), frame.height());
  gfx2d::Bitmap saved;
  if (rect->IsEmpty() || !saved.Allocate(gfx2d::ImageInfo::Make(
                             rect->width, rect->height, frame.color_type(), frame.alpha_type()))) {
    return gfx2d::Bitmap();
  }
  const size_t bytes_per_pixel = static_cast<size_t>(frame.info().bytes_per_pixel());
  for (int32_t row = 0; row < rect->height; ++row) {
    memcpy(saved.GetRow(row), frame.GetRow(rect->y + row) + rect->x * bytes_per_pixel,
           rect->width * bytes_per_pixel);
  }
  return saved;
}

}  // namespace

void ViewHost::SubmitCompositorFrame(uint64_t local_surface_id, PageSurfaceFrame frame,
                                     const std::vector<gfx2d::IntRect>& hit_test_regions) {
  (void)hit_test_regions;
  base::ScopedTraceEvent trace(OffscreenTraceCategory(), "ViewHost::SubmitCompositorFrame");
  // Note: NaN compares unequal, so a NaN offset is stored too.
  if (!(frame.scroll_x == last_scroll_x_) || !(frame.scroll_y == last_scroll_y_)) {
    last_scroll_x_ = frame.scroll_x;
    last_scroll_y_ = frame.scroll_y;
  }
  if (frame.frame.frame_passes.empty()) return;
  base::WeakLink<ViewHost> alive = weak_links_.GetWeakLink();
  if (software_paint_target_ != nullptr) {
    if ((frame_pacer_ == nullptr || IsPopup()) && software_paint_target_->active() != painting_) {
      software_paint_target_->SetActive(painting_);
    }
    frame_sink_host_->SubmitCompositorFrame(local_surface_id, std::move(frame));
  } else {
    const base::Duration interval = base::Duration::FromMicroseconds(frame_interval_);
    if (frame_readback_ == nullptr) {
      frame_readback_ = std::make_unique<FrameReadback>(this, interval);
    }
    const FramePass& root = *frame.frame.frame_passes.back();
    gfx2d::IntRect damage = root.damage_rect;
    damage.width = std::max(damage.width, 0);
    damage.height = std::max(damage.height, 0);
    damage = ClipRectToSize(damage, root.output_rect.width, root.output_rect.height);
    frame_sink_host_->SubmitCompositorFrame(local_surface_id, std::move(frame));
    if (alive) frame_readback_->CopyFrame(damage);
  }
  if (alive && frame_swapped_callback_) frame_swapped_callback_.RunOnce();
}

void ViewHost::SubmitPageFrame(const gfx2d::Bitmap& pixels, const gfx2d::IntRect& damage) {
  PageSurfaceFrame frame;
  std::unique_ptr<FramePass> pass = FramePass::Create();
  pass->SetNew(1, {0, 0, pixels.width(), pixels.height()}, damage, gfx2d::Matrix44());
  frame.frame.frame_passes.push_back(std::move(pass));
  frame.contents = pixels;
  SubmitCompositorFrame(next_surface_id_++, std::move(frame), {});
}

bool ViewHost::OnPageFrameMessage(const runtime_base::HostMessage& message,
                                  gfx2d::ISize view_size) {
  if (page_frames_ == nullptr) {
    page_frames_ =
        std::make_unique<PageFrameReceiver>("page " + std::to_string(widget_host_->process_id()) +
                                            "/" + std::to_string(widget_host_->routing_id()));
  }
  if (message.type() == runtime_base::PagePixelBufferMessage::kType) {
    (void)page_frames_->AddBuffer(message);  // a refusal is logged; its frames are refused too
    return false;
  }
  std::optional<PageSurfaceFrame> frame = page_frames_->ReadFrame(message, view_size);
  if (!frame.has_value()) return false;
  if (frame->frame.frame_passes.empty()) {
    // The page scrolled without changing a pixel: the offset is kept, and nothing is shown.
    SubmitCompositorFrame(next_surface_id_++, std::move(*frame), {});
    return false;
  }
  // Captures and frame subscriptions read the page's pixels from its view.
  if (widget_host_ != nullptr && widget_host_->page() != nullptr) {
    widget_host_->page()->SetPaintedFrame(frame->contents);
  }
  SubmitCompositorFrame(next_surface_id_++, std::move(*frame), {});
  return true;
}

void ViewHost::InvalidateBounds(const gfx2d::IntRect& rect) {
  if (software_paint_target_ != nullptr) {
    if (painting_) software_paint_target_->DeliverRect(rect);
  } else if (frame_readback_ != nullptr) {
    frame_readback_->CopyFrame(rect);
  }
}

void ViewHost::OnPaint(const gfx2d::IntRect& damage_rect, const gfx2d::Bitmap& bitmap) {
  base::ScopedTraceEvent trace(OffscreenTraceCategory(), "ViewHost::OnPaint");
  hold_resize_ = true;
  base::WeakLink<ViewHost> alive = weak_links_.GetWeakLink();
  if (parent_paint_callback_) {
    parent_paint_callback_.Run(damage_rect, bitmap);
  } else {
    gfx2d::Bitmap frame = bitmap;  // shares the pixels: pastes show in the callback's bitmap
    gfx2d::IntRect damage = damage_rect;
    std::vector<Paste> pastes;
    // Guests show their last frames at their bounds in this view (in pixels), under the popup
    // and the overlays.
    for (ViewHost* guest : guest_views_) {
      const gfx2d::Bitmap& pixels = guest->last_frame();
      if (pixels.IsNull()) continue;
      const gfx2d::IntRect bounds = guest->GetViewBounds();
      const gfx2d::IntRect at = {
          TruncateToInt32(static_cast<double>(bounds.x) * scale_factor_),
          TruncateToInt32(static_cast<double>(bounds.y) * scale_factor_), pixels.width(),
          pixels.height()};
      damage.Union(at);
      pastes.push_back({at, pixels, {}});
    }
    if (popup_view_ != nullptr && popup_bitmap_ != nullptr) {
      damage.Union(popup_view_->popup_rect_);
      pastes.push_back({popup_view_->popup_rect_, *popup_bitmap_, {}});
    }
    for (OverlayProxy* proxy : overlay_proxies_) {
      pastes.push_back({proxy->bounds(), proxy->bitmap(), {}});
    }
    for (Paste& paste : pastes) {
      gfx2d::IntRect saved_rect = paste.rect;
      paste.saved = SaveRegion(frame, &saved_rect);
      paste.rect.width = std::min(paste.rect.width, paste.pixels.width());
      paste.rect.height = std::min(paste.rect.height, paste.pixels.height());
      // Pixels of another colour type are converted so both bitmaps step alike.
      if (!paste.pixels.IsNull() && paste.pixels.color_type() != frame.color_type()) {
        gfx2d::Bitmap converted;
        if (!paste.pixels.CopyTo(frame.color_type(), &converted)) converted.Reset();
        paste.pixels = converted;
      }
      (void)CopyBitmapRect(&frame, paste.pixels, paste.rect);
      paste.rect = saved_rect;
    }
    damage = ClipRectToSize(damage, GetViewBounds().width, GetViewBounds().height);
    paint_callback_running_ = true;
    if (paint_callback_) paint_callback_.Run(damage, frame);
    if (!alive) return;
    paint_callback_running_ = false;
    // Taken out in the reverse order, so that overlapping pastes leave the page's own pixels.
    for (auto paste = pastes.rbegin(); paste != pastes.rend(); ++paste) {
      (void)CopyBitmapRect(&frame, paste->saved, paste->rect);
    }
    if (frame_subscriber_ != nullptr) (void)frame_subscriber_->ShouldCaptureFrame(damage, Now());
    if (!alive) return;
  }
  ReleaseResize();
}

const gfx2d::Bitmap& ViewHost::last_frame() const {
  if (software_paint_target_ != nullptr) return software_paint_target_->bitmap();
  return compositor_->last_frame();
}

void ViewHost::CopyFromSurface(const gfx2d::IntRect& rect, gfx2d::ColorType type,
                               SurfaceCopyCallback callback) {
  const gfx2d::Bitmap& source = last_frame();
  gfx2d::Bitmap native;
  int32_t response = 1;
  if (!source.IsNull() && !rect.IsEmpty() &&
      native.Allocate(gfx2d::ImageInfo::Make(rect.width, rect.height, gfx2d::kN32ColorType,
                                             source.alpha_type()))) {
    (void)CopyBitmapRect(&native, source, {-rect.x, -rect.y, source.width(), source.height()});
    gfx2d::Bitmap converted;
    if (type == gfx2d::kN32ColorType) {
      converted = native;
      response = 0;
    } else if (native.CopyTo(type, &converted)) {
      response = 0;
    }
    native = converted;
  }
  if (response != 0) native.Reset();
  task_runner_->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](base::WeakLink<ViewHost> view, SurfaceCopyCallback callback, gfx2d::Bitmap bitmap,
             int32_t response) {
            if (view) callback.Run(bitmap, response);
          },
          weak_links_.GetWeakLink(), std::move(callback), std::move(native), response));
}

void ViewHost::OnPopupPaint(const gfx2d::IntRect& damage, const gfx2d::Bitmap& bitmap) {
  (void)damage;
  if (popup_view_ == nullptr) return;
  if (popup_bitmap_ != nullptr) *popup_bitmap_ = bitmap;
  InvalidateBounds(popup_view_->popup_rect_);
}

void ViewHost::OnGuestFrameSwapped(ViewHost* guest) {
  const gfx2d::IntRect bounds = guest->GetViewBounds();
  auto scaled = [&](int32_t value) {
    return TruncateToInt32(static_cast<double>(value) * scale_factor_);
  };
  InvalidateBounds(
      {scaled(bounds.x), scaled(bounds.y), scaled(bounds.width), scaled(bounds.height)});
  if (guest_views_.count(guest) != 0) {
    guest->frame_swapped_callback_ =
        base::BindOnce(&ViewHost::OnGuestFrameSwapped, weak_links_.GetWeakLink(), guest);
  }
}

void ViewHost::OnOverlayPainted(const gfx2d::IntRect& rect) { InvalidateBounds(rect); }

void ViewHost::OnOverlayDestroyed(OverlayProxy* proxy) {
  overlay_proxies_.erase(proxy);
  InvalidateBounds(GetViewBounds());
}

std::unique_ptr<CompositorPaintTarget> ViewHost::CreateSoftwareOutput(ViewCompositor* compositor) {
  (void)compositor;
  if (!software_output_) return nullptr;
  ResizeRootLayer();
  auto target = std::make_unique<OffscreenPaintTarget>(
      transparent_, base::BindRepeating(&ViewHost::OnPaint, weak_links_.GetWeakLink()));
  target->SetActive(painting_);
  software_paint_target_ = target.get();
  return target;
}

void ViewHost::OnPacerTick() {
  SendBeginFrame(Now(), base::Duration::FromMicroseconds(frame_interval_));
}

void ViewHost::SendBeginFrame(base::MonotonicTime frame_time, base::Duration interval) {
  runtime_base::BeginFrameRecord args;
  args.frame_time = frame_time;
  args.deadline = frame_time + interval - kDeadlineMargin;
  args.interval = interval;
  args.sequence_number = begin_frame_sequence_number_++;
  args.source_id = begin_frame_source_id_;
  // The page may answer with a frame at once, and a listener of that frame may end the view.
  if (widget_host_ != nullptr) widget_host_->SendBeginFrame(args);
}

}  // namespace app
