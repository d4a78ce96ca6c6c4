/*
 * Builds raster canvases over DIB sections and hands out the memory device contexts selected onto
 * them. CreatePlatformCanvasWith allocates the base pixels through CreateDibBackedPixels and gives
 * the canvas a GdiPixelAllocator, which makes the pixels of saved layers the same way and loads
 * matrix and clip into their contexts. ReleaseGdiPixels undoes one such allocation. The Wrap
 * functions go the other way, from a device context to a library object over its pixels, and take
 * no ownership of them.
 */
#include "app/graphics/device_context_canvas.h"

#include <cstring>

#include "app/graphics/failed_dib_reporter.h"
#include "app/graphics/graphics_host_hooks.h"
#include "base/process/logging.h"
#include "base/windows/desktop_queries.h"
#include "gfx2d/raster_canvas.h"
#include "win/kernel/file_mapping.h"

namespace app {

namespace {

// A 0 side makes the DIB 1 x 1; the rest of its life uses this size.
void AdjustDibSize(int32_t* width, int32_t* height) {
  // Both sides change together: 0 x 5 becomes 1 x 1, not 1 x 5. Applying this to an adjusted size
  // changes nothing, so the functions below can each call it on the way down.
  if (*width == 0 || *height == 0) *width = *height = 1;
}

// Widened before multiplying: 32768 x 32768 pixels take 4294967296 bytes, which no longer fits in
// 32 bits.
uint64_t DibBytes(int32_t width, int32_t height) {
  return uint64_t{4} * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
}

void StopForCanvas(int32_t width, int32_t height) {
  gfx2d::HostDebugLog(__FILE__, __LINE__, /*fatal=*/true, "platform canvas %d x %d failed", width,
                      height);
  gfx2d::HostAbort();  // in case the installed log hook returns
}

// Release callback for pixels installed from a mapped view. The pixel address is the view's base
// address, which is what unmapping needs, so no context is required.
void UnmapView(void* pixels, void* /*context*/) { win::UnmapViewOfFile(pixels); }

}  // namespace

// Advanced graphics mode is what lets the context accept a world transform later. The brush origin
// is set after the halftone mode because that mode requires it to be set again, or brushes may be
// misaligned.
void InitializeDeviceContext(win::HDC dc) {
  win::SetGraphicsMode(dc, win::kGmAdvanced);
  win::SetStretchBltMode(dc, win::kHalftone);
  win::SetBrushOrgEx(dc, 0, 0, nullptr);
  win::SetArcDirection(dc, win::kAdClockwise);
  win::SetBkColor(dc, 0xFFFFFF);
  win::SetTextColor(dc, 0);
  win::SetDCBrushColor(dc, 0xFFFFFF);
  win::SetDCPenColor(dc, 0);
  win::SetBkMode(dc, win::kOpaque);
  win::SetROP2(dc, win::kR2CopyPen);
}

// XFORM lists its members by column of the usual matrix form, so skew_y comes before skew_x;
// swapping them would mirror rotations. Perspective terms have no place in it and are dropped. The
// context must be in advanced graphics mode for the transform to be accepted.
void LoadTransformToDeviceContext(win::HDC dc, const gfx2d::Matrix& matrix) {
  const win::XFORM transform = {matrix.scale_x(), matrix.skew_y(),  matrix.skew_x(),
                                matrix.scale_y(), matrix.trans_x(), matrix.trans_y()};
  win::SetWorldTransform(dc, &transform);
}

void CopyDeviceContextRect(win::HDC source, win::HDC destination, int32_t x, int32_t y, bool opaque,
                           const win::RECT& source_rect, const gfx2d::Matrix& source_matrix) {
  // With the identity loaded, source_rect is read as plain pixel positions of the source. The
  // destination keeps its own transform, so x, y and the size are in its logical coordinates.
  LoadTransformToDeviceContext(source, gfx2d::Matrix());
  const int32_t width = win::RectWidth(source_rect);
  const int32_t height = win::RectHeight(source_rect);
  if (opaque) {
    win::BitBlt(destination, x, y, width, height, source, source_rect.left, source_rect.top,
                win::kSrcCopy);
  } else {
    // The constant alpha of 255 leaves the per-pixel alpha as the sole weight, and the source
    // colours must already be multiplied by it.
    const win::BLENDFUNCTION blend = {win::kAcSrcOver, 0, 255, win::kAcSrcAlpha};
    win::AlphaBlend(destination, x, y, width, height, source, source_rect.left, source_rect.top,
                    width, height, blend);
  }
  LoadTransformToDeviceContext(source, source_matrix);
}

// The negative height puts the top row first in memory. Rows of 32-bit pixels need no padding, so
// a row takes exactly 4 x width bytes, which CreateDibBackedPixels relies on for its row size.
int CreateTopDownBitmapInfo(int32_t width, int32_t height, win::BITMAPINFOHEADER* header) {
  *header = {40, width, -height, 1, 32, win::kBiRgb, 0, 1, 1, 0, 0};
  return 0;
}

// The caller owns the returned bitmap. With a section, the pixels start at its offset 0 and the
// section handle stays the caller's to close.
win::HBITMAP CreateDibSection(int32_t width, int32_t height, win::HANDLE section, void** pixels) {
  AdjustDibSize(&width, &height);
  win::BITMAPINFO info = {};
  CreateTopDownBitmapInfo(width, height, &info.bmiHeader);
  win::HBITMAP bitmap =
      win::CreateDIBSection(nullptr, &info, win::kDibRgbColors, pixels, section, 0);
  if (bitmap == nullptr) ReportFailedDib(info.bmiHeader, section);
  return bitmap;
}

bool CreateDibBackedPixels(int32_t width, int32_t height, bool /*opaque*/, win::HANDLE section,
                           bool clear, GdiPixelAllocation* out) {
  // Adjusted here as well as in CreateDibSection, so that the clearing and the row size below
  // match the DIB really made.
  AdjustDibSize(&width, &height);
  void* pixels = nullptr;
  win::HBITMAP bitmap = CreateDibSection(width, height, section, &pixels);
  if (bitmap == nullptr) {
    KILN_LOG(base::kLogError) << "no DIB section for a " << width << " x " << height << " canvas";
    return false;
  }
  if (clear) std::memset(pixels, 0, DibBytes(width, height));
  win::HDC dc = win::CreateCompatibleDC(nullptr);
  if (dc == nullptr) {
    // Nothing owns the DIB yet at this point, so it has to be deleted by hand.
    win::DeleteObject(bitmap);
    return false;
  }
  win::SetGraphicsMode(dc, win::kGmAdvanced);
  // SelectObject returns the context's initial bitmap, kept so that ReleaseGdiPixels can put it
  // back. The record is freed there too, so the release callback must run exactly once.
  auto* release = new GdiPixelRelease{dc, win::SelectObject(dc, bitmap)};
  *out = {&ReleaseGdiPixels, release, pixels, uint64_t{4} * static_cast<uint64_t>(width), dc};
  return true;
}

void ReleaseGdiPixels(void* /*pixels*/, void* context) {
  auto* release = static_cast<GdiPixelRelease*>(context);
  // Selecting the previous object back returns the DIB, which is why the record does not store it.
  // This must come before the delete, since a bitmap still selected into a context cannot be
  // deleted.
  win::DeleteObject(win::SelectObject(release->dc, release->previous));
  win::DeleteDC(release->dc);
  delete release;
}

bool GdiPixelAllocator::AllocateHandle(const gfx2d::ImageInfo& info, GdiPixelAllocation* out) {
  const bool opaque = info.alpha_type == gfx2d::AlphaType::kOpaque;
  // Layers with alpha start out transparent; opaque ones skip the clearing, so their first
  // contents should not be relied on.
  return CreateDibBackedPixels(info.width, info.height, opaque, win::kNullHandle,
                               /*clear=*/!opaque, out);
}

void GdiPixelAllocator::UpdateHandle(Handle handle, const gfx2d::Matrix& matrix,
                                     const gfx2d::IRect& clip_bounds) {
  auto* dc = static_cast<win::HDC>(handle);
  LoadTransformToDeviceContext(dc, matrix);
  win::HRGN region =
      win::CreateRectRgn(clip_bounds.left, clip_bounds.top, clip_bounds.right, clip_bounds.bottom);
  // The clip region is in device units, so the matrix just loaded does not move it. It replaces
  // the former clip, and the context keeps a copy, which allows the delete below. A clip that is
  // not a rectangle arrives here as its bounds.
  win::SelectClipRgn(dc, region);
  win::DeleteObject(region);
}

namespace internal {

std::unique_ptr<gfx2d::Canvas> CreatePlatformCanvasWith(bool gdi_available, int32_t width,
                                                        int32_t height, bool opaque,
                                                        win::HANDLE section,
                                                        CanvasFailure failure) {
  // Done first so that the image info, the DIB and the mapped view agree on one size. A size still
  // negative afterwards skips both branches and ends as a failure.
  AdjustDibSize(&width, &height);
  const gfx2d::ImageInfo info =
      gfx2d::ImageInfo::Make(width, height, gfx2d::kN32ColorType,
                             opaque ? gfx2d::AlphaType::kOpaque : gfx2d::AlphaType::kPremul);
  std::unique_ptr<gfx2d::Canvas> canvas;
  if (width >= 0 && height >= 0) {
    if (gdi_available) {
      GdiPixelAllocation pixels;
      // Left uncleared so that pixels already in a shared section survive.
      if (CreateDibBackedPixels(width, height, opaque, section, /*clear=*/false, &pixels)) {
        canvas = gfx2d::RasterCanvas::MakeWithAllocator(std::make_unique<GdiPixelAllocator>(), info,
                                                        &pixels);
      }
    } else if (section != win::kNullHandle) {
      void* view = win::MapViewOfFile(section, win::kFileMapWrite, 0, 0, DibBytes(width, height));
      gfx2d::Bitmap bitmap;
      // UnmapView is installed as the release callback, tying the view's life to the bitmap's
      // pixels, which move into the canvas.
      if (view != nullptr &&
          bitmap.InstallPixels(info, view, uint64_t{4} * width, &UnmapView, nullptr)) {
        canvas = gfx2d::RasterCanvas::MakeOwning(std::move(bitmap));
      }
    }
  }
  if (canvas == nullptr && failure == CanvasFailure::kStopProcess) StopForCanvas(width, height);
  return canvas;
}

}  // namespace internal

std::unique_ptr<gfx2d::Canvas> CreatePlatformCanvas(int32_t width, int32_t height, bool opaque,
                                                    win::HANDLE section, CanvasFailure failure) {
  return internal::CreatePlatformCanvasWith(base::IsGdiAvailable(), width, height, opaque, section,
                                            failure);
}

win::HDC GetCanvasDeviceContext(gfx2d::Canvas* canvas) {
  // A null canvas gives a null raster here and takes the same early return as a canvas of another
  // kind. The allocator's type is checked because it is what proves that the raster handle is an
  // HDC.
  auto* raster = dynamic_cast<gfx2d::RasterCanvas*>(canvas);
  if (raster == nullptr ||
      dynamic_cast<GdiPixelAllocator*>(raster->raster_handle_allocator()) == nullptr) {
    return nullptr;
  }
  return static_cast<win::HDC>(raster->AccessTopRasterHandle());
}

std::unique_ptr<gfx2d::Canvas> CreateCanvasForBitmap(gfx2d::Bitmap* bitmap) {
  return std::make_unique<gfx2d::RasterCanvas>(bitmap);
}

gfx2d::ImageInfo GetDeviceContextBitmapInfo(win::HDC dc, win::BITMAP* out) {
  *out = {};
  win::HGDIOBJ bitmap = win::GetCurrentObject(dc, win::kObjBitmap);
  // GetObjectW returns the number of bytes written, so anything but a full record gives an empty
  // info, which the callers reject by its zero size.
  if (win::GetObjectW(bitmap, sizeof(win::BITMAP), out) != sizeof(win::BITMAP)) return {};
  return gfx2d::ImageInfo::MakeN32Premul(out->bmWidth, out->bmHeight);
}

base::RefPtr<gfx2d::RasterSurface> WrapDeviceContextSurface(win::HDC dc) {
  win::BITMAP record;
  const gfx2d::ImageInfo info = GetDeviceContextBitmapInfo(dc, &record);
  // A bitmap that is not a DIB section, such as the one a new memory context starts with, has a
  // size but no bmBits.
  if (info.width <= 0 || info.height <= 0 || record.bmBits == nullptr) return nullptr;
  gfx2d::Bitmap bitmap;
  // No release callback is given: the DIB keeps its pixels, so it must outlive the surface.
  if (!bitmap.InstallPixels(info, record.bmBits, static_cast<uint64_t>(record.bmWidthBytes),
                            nullptr, nullptr)) {
    return nullptr;
  }
  return gfx2d::RasterSurface::MakeOverBitmap(std::move(bitmap));
}

gfx2d::Bitmap WrapDeviceContextBitmap(win::HDC dc) {
  win::BITMAP record;
  const gfx2d::ImageInfo info = GetDeviceContextBitmapInfo(dc, &record);
  gfx2d::Bitmap bitmap;
  if (info.width <= 0 || info.height <= 0) return bitmap;
  // Multiplied in 64 bits so that the limit check below sees the true value; a width of 3 gives 12
  // bytes.
  const uint64_t row_bytes =
      static_cast<uint64_t>(info.width) * static_cast<uint64_t>(info.bytes_per_pixel());
  if (row_bytes > UINT32_MAX) return bitmap;
  // A refused install leaves the bitmap null (empty).
  bitmap.InstallPixels(info, record.bmBits, row_bytes, nullptr, nullptr);
  return bitmap;
}

}  // namespace app
