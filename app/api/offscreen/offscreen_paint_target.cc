/*
 * Draws compositor frames into a bitmap that shares the surface's pixels and hands the damaged
 * part to the paint callback. ResizeSurface builds the bitmap and canvas, StartFrame remembers the
 * damage and clears it, and FinishFrame delivers that same damage. Clearing and delivery both pass
 * through ClipRectToSize, so rectangles from outside may reach past the edges.
 */
#include "app/api/offscreen/offscreen_paint_target.h"

#include <algorithm>
#include <utility>

namespace app {

gfx2d::IntRect ClipRectToSize(const gfx2d::IntRect& rect, int32_t width, int32_t height) {
  // The edges are compared in 64 bits and then narrowed. For {15, -5, 10, 10} in 20 by 10 they are
  // 15, 0, 20 and 5, giving {15, 0, 5, 5}.
  const int64_t left = std::max<int64_t>(rect.x, 0);
  const int64_t top = std::max<int64_t>(rect.y, 0);
  const int64_t right = std::min<int64_t>(rect.right(), width);
  const int64_t bottom = std::min<int64_t>(rect.bottom(), height);
  if (right <= left || bottom <= top || rect.IsEmpty()) return {};
  return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
          static_cast<int32_t>(bottom - top)};
}

OffscreenPaintTarget::OffscreenPaintTarget(bool transparent, PaintCallback paint_callback)
    : transparent_(transparent), paint_callback_(std::move(paint_callback)) {}

OffscreenPaintTarget::~OffscreenPaintTarget() = default;

void OffscreenPaintTarget::ResizeSurface(int32_t width, int32_t height) {
  if (size_ == gfx2d::ISize{width, height}) return;
  size_ = {width, height};
  // The canvas and bitmap refer to the old surface, so both are dropped before Resize replaces it.
  canvas_.reset();
  bitmap_.Reset();
  Resize(size_);
  if (surface() == nullptr) return;
  bitmap_ = surface()->bitmap();
  if (bitmap_.width() <= 0 || bitmap_.height() <= 0 || bitmap_.pixels() == nullptr) {
    bitmap_.Reset();
    return;
  }
  if (!transparent_) bitmap_.SetAlphaType(gfx2d::AlphaType::kOpaque);
  Fill({0, 0, width, height});
  canvas_ = std::make_unique<gfx2d::DirectDrawingCanvas>(surface()->canvas());
}

gfx2d::Canvas* OffscreenPaintTarget::StartFrame(const gfx2d::IntRect& damage) {
  damage_ = damage;
  if (bitmap_.IsNull() || canvas_ == nullptr) return nullptr;
  BeginPaint(damage);
  // Old pixels are wiped before drawing; otherwise they would show through wherever the new frame
  // is transparent.
  Fill(damage);
  return canvas_->canvas();
}

void OffscreenPaintTarget::FinishFrame() {
  // An inactive target still draws its frames and only skips the delivery. DeliverRect itself does
  // not look at active_.
  if (!bitmap_.IsNull() && active_) DeliverRect(damage_);
}

void OffscreenPaintTarget::DeliverRect(const gfx2d::IntRect& rect) {
  if (bitmap_.IsNull()) return;
  const gfx2d::IntRect clipped = ClipRectToSize(rect, size_.width, size_.height);
  if (clipped.IsEmpty() || !paint_callback_) return;
  paint_callback_.Run(clipped, bitmap_);
}

void OffscreenPaintTarget::Fill(const gfx2d::IntRect& rect) {
  const gfx2d::IntRect area = ClipRectToSize(rect, bitmap_.width(), bitmap_.height());
  const uint32_t color = background_color();
  // An empty clip has height 0, so the loop does not run.
  for (int32_t y = area.y; y < area.y + area.height; ++y) {
    uint32_t* row = bitmap_.GetRow32(y) + area.x;
    std::fill(row, row + area.width, color);
  }
}

}  // namespace app
