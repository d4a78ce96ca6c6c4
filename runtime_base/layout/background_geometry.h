// PlaceLayerImage: where a background layer's image goes in its box. The layer's size (contain,
// cover, or a width and height in pixels, percentages of the positioning area or auto) gives the
// tile; its position (a percentage places the tile's point at the area's same point) gives the
// first tile; its repeat values say whether the tile repeats along each axis. Round scales the
// tile so a whole number of them fits the area; space spreads the whole tiles that fit, the
// first and last touching the area's edges. A pure function of its arguments; any thread.
//
//   runtime_base::LayerTile tile = runtime_base::PlaceLayerImage(layer, padding_box, 16, 16);
//   if (!tile.IsEmpty()) DrawTiles(tile, paint_area);

#ifndef RUNTIME_BASE_LAYOUT_BACKGROUND_GEOMETRY_H_
#define RUNTIME_BASE_LAYOUT_BACKGROUND_GEOMETRY_H_

#include "gfx2d/geometry.h"
#include "runtime_base/style/style_layers.h"

namespace runtime_base {

// The layer's repeat values as the style stores them (bits 6-8 and 9-11 of the layer's bits).
enum class LayerRepeat { kRepeat = 0, kNoRepeat = 1, kRound = 2, kSpace = 3 };

LayerRepeat LayerRepeatX(const LayerRecord& layer);
LayerRepeat LayerRepeatY(const LayerRecord& layer);

struct LayerTile {
  // One tile in place, in the coordinates of the positioning area passed in.
  gfx2d::Rect tile;
  // Whether the tile repeats along each axis, and the gap between repeated tiles (space only).
  bool repeat_x = false;
  bool repeat_y = false;
  float gap_x = 0;
  float gap_y = 0;

  bool IsEmpty() const { return !(tile.width() > 0) || !(tile.height() > 0); }
};

// An empty tile when the image or the area has no size, or the layer's size comes to nothing.
LayerTile PlaceLayerImage(const LayerRecord& layer, const gfx2d::Rect& positioning_area,
                          float image_width, float image_height);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_BACKGROUND_GEOMETRY_H_
