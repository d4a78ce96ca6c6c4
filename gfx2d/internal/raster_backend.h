// RasterBackend: the small interface the raster canvas draws through. It fills and strokes
// paths, draws images, composites layers and narrows clips on premultiplied native bitmaps; the
// one implementation rasterises with Cairo and pixman (MakeCairoBackend). No rasteriser type
// shows here.
//
// A Target is the bitmap drawn into with the device position of its top-left pixel (layers sit
// at an offset). A Clip is the device clip: its bounds, and, when the clip is not a pixel-aligned
// rectangle, a coverage mask (kAlpha8, the size of the canvas's device) that scales every draw.
// Every draw is coverage-correct: a pixel covered by a fraction c of the shape and clip becomes
// lerp(destination, blend(source, destination), c), for every blend mode.
//
// One backend serves one canvas on one thread; it may keep rasteriser state for the bitmap it
// last drew into (never the pixels themselves) from one draw to the next.

#ifndef GFX2D_INTERNAL_RASTER_BACKEND_H_
#define GFX2D_INTERNAL_RASTER_BACKEND_H_

#include <memory>

#include "gfx2d/bitmap.h"
#include "gfx2d/canvas.h"
#include "gfx2d/geometry.h"
#include "gfx2d/image_filter.h"
#include "gfx2d/matrix.h"
#include "gfx2d/paint.h"
#include "gfx2d/path.h"

namespace gfx2d {

class RasterBackend {
 public:
  struct Target {
    Bitmap* bitmap;
    IPoint origin;
  };
  struct Clip {
    IRect bounds;
    const Bitmap* mask = nullptr;  // null: the bounds are the whole clip
  };

  virtual ~RasterBackend() = default;

  // Fills (or strokes, by the paint's style) `path` in local space under `matrix`. The paint's
  // image filter is not applied here (the canvas makes a layer for it).
  virtual void DrawPath(const Target& target, const Clip& clip, const Path& path,
                        const Matrix& matrix, const Paint& paint) = 0;
  // Fills or strokes `rect` in local space under `matrix`, exactly as DrawPath of a path that
  // holds only the rectangle would.
  virtual void DrawRect(const Target& target, const Clip& clip, const Rect& rect,
                        const Matrix& matrix, const Paint& paint) = 0;
  // Draws `src` of `image` into local `dst` under `matrix` (projective matrices included).
  virtual void DrawImageRect(const Target& target, const Clip& clip, const Bitmap& image,
                             const Rect& src, const Rect& dst, const Matrix& matrix,
                             const Paint& paint) = 0;
  // Fills the paint's colour or shader (its style is ignored) through `coverage` (kAlpha8),
  // whose top-left pixel sits at device `origin`, under the clip. `matrix` places the shader.
  virtual void DrawCoverage(const Target& target, const Clip& clip, const Bitmap& coverage,
                            IPoint origin, const Matrix& matrix, const Paint& paint) = 0;
  // Draws a device-space image (a finished layer) with `alpha` and `mode`.
  virtual void CompositeLayer(const Target& target, const Clip& clip, const DeviceImage& layer,
                              uint32_t alpha, BlendMode mode) = 0;
  // Narrows a clip over a device of `device` size by `path` under `matrix`: `bounds` shrinks,
  // and `mask` (null for none) is replaced by a new coverage mask when the result is not a
  // pixel-aligned rectangle. The old mask's pixels are never written (saved states share them).
  virtual void ClipPath(IRect* bounds, Bitmap* mask, const IRect& device, const Path& path,
                        const Matrix& matrix, ClipOp op, bool anti_alias) = 0;
};

std::unique_ptr<RasterBackend> MakeCairoBackend();

}  // namespace gfx2d

#endif  // GFX2D_INTERNAL_RASTER_BACKEND_H_
