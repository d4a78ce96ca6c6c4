// Where a background layer goes in its box. LayerAreasOf picks the layer's two areas: the
// positioning area it is placed in (the box of its origin; the viewport when it is fixed; the box
// around the scrolled contents when it scrolls with them) and the paint area it is drawn within
// (the box of its clip, or the border box when it is clipped to the text, the glyphs narrowing it
// further). PlaceLayerImage places the image in the positioning area: the layer's size (contain,
// cover, or a width and height in pixels, percentages of the positioning area or auto) gives the
// tile; its position (a percentage places the tile's point at the area's same point) gives the
// first tile; its repeat values say whether the tile repeats along each axis. Round scales the
// tile so a whole number of them fits the area; space spreads the whole tiles that fit, the
// first and last touching the area's edges. Pure functions of their arguments; any thread.
//
//   runtime_base::LayerAreas areas = runtime_base::LayerAreasOf(layer, frame);
//   runtime_base::LayerTile tile =
//       runtime_base::PlaceLayerImage(layer, areas.positioning_area, 16, 16);
//   if (!tile.IsEmpty()) DrawTiles(tile, areas.paint_area);

#ifndef RUNTIME_BASE_LAYOUT_BACKGROUND_GEOMETRY_H_
#define RUNTIME_BASE_LAYOUT_BACKGROUND_GEOMETRY_H_

#include "gfx2d/blend_mode.h"
#include "gfx2d/geometry.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_layers.h"

namespace runtime_base {

// The layer's repeat values as the style stores them (bits 6-8 and 9-11 of the layer's bits).
enum class LayerRepeat { kRepeat = 0, kNoRepeat = 1, kRound = 2, kSpace = 3 };

LayerRepeat LayerRepeatX(const LayerRecord& layer);
LayerRepeat LayerRepeatY(const LayerRecord& layer);

// The layer's attachment as the style stores it (bits 0-1): scroll moves with the box, local with
// the box's scrolled contents, fixed stays with the viewport.
enum class LayerAttachment { kScroll = 0, kLocal = 1, kFixed = 2 };
LayerAttachment LayerAttachmentOf(const LayerRecord& layer);

// The layer's clip and origin codes (bits 2-3 and 4-5): 0 the border box, 1 the padding box, 2 the
// content box; a clip may also be the text (kLayerClipText).
inline constexpr uint32_t kLayerClipText = 3;
constexpr uint32_t LayerClipOf(const LayerRecord& layer) { return (layer.bits >> 2) & 3u; }
constexpr uint32_t LayerOriginOf(const LayerRecord& layer) { return (layer.bits >> 4) & 3u; }

// How a layer's image meets what lies beneath it. A background layer's blend mode (bits 12-15:
// normal, multiply, screen, overlay, then darken .. luminosity), normal as source-over; a mask
// layer's composite operator (bits 18-22: clear, copy, source-over .. plus-lighter), a code no
// operator has as clear.
gfx2d::BlendMode LayerBlendModeOf(const LayerRecord& layer);
gfx2d::BlendMode LayerCompositeOf(const LayerRecord& layer);
// How a whole box's painting meets what lies under it (mix-blend-mode, bits 0-4 of the extra
// group's second word, in the order of the background blend modes); normal as source-over.
gfx2d::BlendMode BoxBlendModeOf(const ComputedStyle& style);

// What of a mask layer's image masks (bits 28-29): its alpha, or its luminance times its alpha.
// Auto is the alpha for images.
enum class MaskSource { kAlpha, kLuminance };
MaskSource LayerMaskSourceOf(const LayerRecord& layer);

// A box's three background boxes, in the painter's coordinates.
struct BackgroundBoxes {
  gfx2d::Rect border_box;
  gfx2d::Rect padding_box;
  gfx2d::Rect content_box;

  // The box of an origin or clip code (the text and any other code: the border box).
  const gfx2d::Rect& For(uint32_t code) const {
    if (code == 1) return padding_box;
    if (code == 2) return content_box;
    return border_box;
  }
  // The boxes of `border_box` with the given border widths and paddings (top, right, bottom, left
  // in that order); an inner box never turns inside out.
  static BackgroundBoxes Of(const gfx2d::Rect& border_box, const float (&borders)[4],
                            const float (&paddings)[4]);
};

// What the layers of one box are placed against.
struct BackgroundFrame {
  // The box's boxes where it is painted.
  BackgroundBoxes boxes;
  // For a box that scrolls its overflow: the same boxes around all it scrolls over (the padding
  // box is the scrollable area), moved as its contents are scrolled.
  bool scrolls_contents = false;
  BackgroundBoxes scrolled;
  // The viewport, in the same coordinates.
  gfx2d::Rect viewport;
};

struct LayerAreas {
  gfx2d::Rect positioning_area;
  gfx2d::Rect paint_area;
  // Only the glyphs of the box's text show the layer within the paint area.
  bool clips_to_text = false;
};

// The areas of one of the box's layers. A fixed layer is placed in the viewport and drawn within
// the box of its clip; a local layer of a box that scrolls its contents is placed in the scrolled
// box of its origin and drawn within the scrolled box of its clip, seen through the padding box
// (through the border box for a border-box clip); a local layer of any other box is a scroll one.
LayerAreas LayerAreasOf(const LayerRecord& layer, const BackgroundFrame& frame);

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
