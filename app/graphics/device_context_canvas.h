// Canvases whose pixels live in 32-bit top-down DIB sections, so the windowing system's device
// contexts and the 2D library draw the same pixels; the set-up of such device contexts; copies
// between them; and wrapping a device context's pixels as library surfaces and bitmaps.
//
//   std::unique_ptr<gfx2d::Canvas> canvas =
//       app::CreatePlatformCanvas(200, 100, /*opaque=*/true, win::kNullHandle,
//                                 app::CanvasFailure::kReturnNull);
//   canvas->DrawRect(...);
//   win::HDC dc = app::GetCanvasDeviceContext(canvas.get());   // current matrix and clip loaded
//   app::CopyDeviceContextRect(dc, screen_dc, 0, 0, true, {0, 0, 200, 100}, gfx2d::Matrix());
//
// A DIB of width or height 0 is made 1 x 1, and everything about it (row bytes, clearing, the
// view of a shared section) follows that size. A shared section must hold the whole DIB. DIB
// failures go to the failed-DIB reporter (app/graphics/failed_dib_reporter.h) and the log.
//
// Device contexts and DIBs belong to the thread that draws into the canvas; nothing is shared.
// The canvas owns its device contexts and DIBs: a layer's go when it is restored, the base's when
// the canvas goes.

#ifndef APP_GRAPHICS_DEVICE_CONTEXT_CANVAS_H_
#define APP_GRAPHICS_DEVICE_CONTEXT_CANVAS_H_

#include <stdint.h>

#include <memory>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/canvas.h"
#include "gfx2d/matrix.h"
#include "gfx2d/raster_handle_allocator.h"
#include "gfx2d/raster_surface.h"
#include "win/desktop/gdi.h"

namespace app {

// The drawing state a device context needs before the library and the system share it.
void InitializeDeviceContext(win::HDC dc);
// The affine part of `matrix` as the context's world transform.
void LoadTransformToDeviceContext(win::HDC dc, const gfx2d::Matrix& matrix);
// Copies `source_rect` of `source` to (x, y) of `destination`: a plain copy when opaque, else a
// premultiplied blend. The source's transform is identity during the copy and `source_matrix`
// afterwards.
void CopyDeviceContextRect(win::HDC source, win::HDC destination, int32_t x, int32_t y, bool opaque,
                           const win::RECT& source_rect, const gfx2d::Matrix& source_matrix);

// Fills a header for a 32-bit top-down DIB; returns 0.
int CreateTopDownBitmapInfo(int32_t width, int32_t height, win::BITMAPINFOHEADER* header);
// A DIB section in fresh memory or over `section` (0 or 0 sizes become 1 x 1). Null on failure,
// after reporting the header and section.
win::HBITMAP CreateDibSection(int32_t width, int32_t height, win::HANDLE section, void** pixels);

// What CreateDibBackedPixels hands the library's allocator: the pixels, their release and, as the
// raster handle, the memory device context selected onto the DIB. The release context is a
// GdiPixelRelease, owned until the release runs.
struct GdiPixelRelease {
  win::HDC dc = nullptr;
  win::HGDIOBJ previous = nullptr;
};
using GdiPixelAllocation = gfx2d::RasterHandleAllocator::Allocation;

// A DIB and a memory context selected onto it; the pixels are zeroed when `clear` is set.
bool CreateDibBackedPixels(int32_t width, int32_t height, bool opaque, win::HANDLE section,
                           bool clear, GdiPixelAllocation* out);
// Selects the previous object back, deletes the DIB and the context, frees the context record.
void ReleaseGdiPixels(void* pixels, void* context);

// Makes the DIB-backed pixels of platform canvases and of every layer saved on them (cleared
// unless opaque), and keeps their device contexts in step with the canvas. Handles are HDCs.
class GdiPixelAllocator final : public gfx2d::RasterHandleAllocator {
 public:
  bool AllocateHandle(const gfx2d::ImageInfo& info, GdiPixelAllocation* out) override;
  void UpdateHandle(Handle dc, const gfx2d::Matrix& matrix,
                    const gfx2d::IRect& clip_bounds) override;
};

enum class CanvasFailure { kStopProcess = 0, kReturnNull = 1 };

// A canvas over a DIB (or, without the windowing system, over a writable view of `section`).
std::unique_ptr<gfx2d::Canvas> CreatePlatformCanvas(int32_t width, int32_t height, bool opaque,
                                                    win::HANDLE section, CanvasFailure failure);
// The device context of the canvas's top layer (each saved layer has a DIB and context of its
// own) with the current matrix and clip loaded, relative to that layer; null for no canvas or a
// canvas without one.
win::HDC GetCanvasDeviceContext(gfx2d::Canvas* canvas);
// A plain library canvas drawing into `bitmap` (which must outlive it).
std::unique_ptr<gfx2d::Canvas> CreateCanvasForBitmap(gfx2d::Bitmap* bitmap);

// The info of the bitmap selected in `dc` (native 32-bit, premultiplied); empty unless a whole
// BITMAP record comes back.
gfx2d::ImageInfo GetDeviceContextBitmapInfo(win::HDC dc, win::BITMAP* out);
// A surface drawing straight into the DIB's pixels; null when there are none to draw into.
base::RefPtr<gfx2d::RasterSurface> WrapDeviceContextSurface(win::HDC dc);
// A bitmap over the DIB's pixels (the context keeps them); empty when there are none.
gfx2d::Bitmap WrapDeviceContextBitmap(win::HDC dc);

namespace internal {
// CreatePlatformCanvas with the answer to "may the process use device contexts" given.
std::unique_ptr<gfx2d::Canvas> CreatePlatformCanvasWith(bool gdi_available, int32_t width,
                                                        int32_t height, bool opaque,
                                                        win::HANDLE section, CanvasFailure failure);
}  // namespace internal

}  // namespace app

#endif  // APP_GRAPHICS_DEVICE_CONTEXT_CANVAS_H_
