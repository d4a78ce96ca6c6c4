// RasterHandleAllocator: lets the host make the pixels of a raster canvas's base layer and of
// every layer saved on it, each with a handle of the host's own (a native drawing context, say),
// so other drawing code can paint the same pixels as the canvas.
//
//   class MyAllocator : public gfx2d::RasterHandleAllocator {
//     bool AllocateHandle(const gfx2d::ImageInfo& info, Allocation* rec) override { ... }
//     void UpdateHandle(Handle handle, const gfx2d::Matrix& m, const gfx2d::IRect& clip) override;
//   };
//   std::unique_ptr<gfx2d::RasterCanvas> canvas = gfx2d::RasterCanvas::MakeWithAllocator(
//       std::make_unique<MyAllocator>(), gfx2d::ImageInfo::MakeN32Premul(200, 100), nullptr);
//   canvas->SaveLayer(nullptr, nullptr);
//   void* handle = canvas->AccessTopRasterHandle();  // the layer's, with its matrix and clip
//
// The canvas owns its allocator and calls it on the thread that draws into the canvas. Each
// allocation's pixels belong to the canvas from then on: it runs the record's release once when
// the layer is restored (or when the canvas goes, for the base and open layers).

#ifndef GFX2D_RASTER_HANDLE_ALLOCATOR_H_
#define GFX2D_RASTER_HANDLE_ALLOCATOR_H_

#include <stdint.h>

#include "gfx2d/bitmap.h"
#include "gfx2d/geometry.h"
#include "gfx2d/matrix.h"

namespace gfx2d {

class RasterHandleAllocator {
 public:
  using Handle = void*;

  // One allocation: the pixels, how to give them back, and the handle that draws into them.
  struct Allocation {
    Bitmap::ReleaseProc release = nullptr;  // runs once with (pixels, release_context)
    void* release_context = nullptr;
    void* pixels = nullptr;
    uint64_t row_bytes = 0;
    Handle raster_handle = nullptr;
  };

  virtual ~RasterHandleAllocator() = default;

  // Fills `rec` with pixels for `info` (native 32-bit, at least 1 x 1). Pixels for an info that
  // is not opaque must start transparent. False when none can be made; the canvas then keeps the
  // layer in plain memory, without a handle.
  virtual bool AllocateHandle(const ImageInfo& info, Allocation* rec) = 0;
  // Brings `handle` in step with the canvas before it is handed out: the current matrix and the
  // device clip bounds, both relative to the top-left pixel of the handle's layer.
  virtual void UpdateHandle(Handle handle, const Matrix& matrix, const IRect& clip_bounds) = 0;
};

}  // namespace gfx2d

#endif  // GFX2D_RASTER_HANDLE_ALLOCATOR_H_
