// Nine-part drawing of an edge image: the image cut by its slices into four corners, four edges
// and a middle, drawn into the border image area (the border box grown by the outsets), the
// corners scaled into the corners of the widths, the edges and the middle sized and tiled by the
// repeat rules (stretch, repeat, round, space).
//
//   const gfx2d::Rect area = BorderImageArea(record, border_box, border_widths);
//   DrawNinePartImage(record, *image, area, border_widths, canvas);
//
// Widths given as numbers are multiples of `border_widths` (left, right, top, bottom, in pixels),
// automatic widths are the slices' own sizes, and widths that overlap are scaled down together.
// Slices given as numbers are in the image's pixels. Pure drawing: any thread.

#ifndef RUNTIME_BASE_LAYOUT_NINE_PART_IMAGE_H_
#define RUNTIME_BASE_LAYOUT_NINE_PART_IMAGE_H_

#include <stdint.h>

#include <vector>

#include "gfx2d/canvas.h"
#include "gfx2d/geometry.h"
#include "gfx2d/image.h"
#include "runtime_base/style/style_edges.h"

namespace runtime_base {

// The border box grown on each side by that side's outset (numbers are multiples of the side's
// border width).
gfx2d::Rect BorderImageArea(const EdgeImageData& record, const gfx2d::Rect& border_box,
                            const float (&border_widths)[4]);

// The widths of the nine-part frame in `area`, side by side (left, right, top, bottom), for an
// image of `image_width` by `image_height` pixels.
void NinePartWidths(const EdgeImageData& record, const gfx2d::Rect& area,
                    const float (&border_widths)[4], float image_width, float image_height,
                    float (&widths)[4]);

// A tile along one axis: where it starts and how long it is.
struct TileSpan {
  float start = 0;
  float size = 0;
  bool operator==(const TileSpan& other) const = default;
};

// One axis of a tiled part: the tiles of natural size `tile` along a part that starts at `start`
// and is `length` long, under `rule` (0 stretch, 1 round, 2 space, 3 repeat). Repeated tiles are
// centred and may reach past the part (the caller clips); space leaves equal gaps and draws
// nothing where not one tile fits. Past kMaxTilesPerAxis tiles the part is stretched instead.
inline constexpr size_t kMaxTilesPerAxis = 4096;
// Past this many tiles in a part (the middle tiles both ways) its longer axis is stretched.
inline constexpr size_t kMaxTilesPerPart = 65536;
std::vector<TileSpan> PlaceTiles(float start, float length, float tile, uint32_t rule);

// Draws `image` cut by the record's slices into `area` (from BorderImageArea).
void DrawNinePartImage(const EdgeImageData& record, const gfx2d::Image& image,
                       const gfx2d::Rect& area, const float (&border_widths)[4],
                       gfx2d::Canvas* canvas);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_NINE_PART_IMAGE_H_
