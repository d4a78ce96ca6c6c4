/*
 * Decodes a layer's packed bits and turns its lengths into the rectangles a painter fills. The
 * small decoders shift and mask one field at a time, and the blend, mask and attachment ones give
 * a default for codes they don't know. LayerAreasOf chooses between boxes the caller has already
 * built, and its positioning area is what PlaceLayerImage takes. PlaceLayerImage works in a fixed
 * order (size, round, position, space), because the later steps use the size the earlier ones
 * leave.
 */
#include "runtime_base/layout/background_geometry.h"

#include <math.h>

#include <algorithm>
#include <optional>

namespace runtime_base {
namespace {

// As TileSize returns it, an extent may be zero, negative or not finite; PlaceLayerImage turns
// those away before it rounds or divides by it.
struct TileExtent {
  float width;
  float height;
};

// Bit positions within the layer's bits. The test's SetBits writes the same positions as plain
// numbers, so the two must change together.
constexpr uint32_t kRepeatXShift = 6;
constexpr uint32_t kRepeatYShift = 9;
constexpr uint32_t kSizeKindShift = 16;

// The pixels of `length` against `base`; nothing for auto (and the other kinds a layer never
// holds).
std::optional<float> Resolve(const Length& length, float base) {
  // The caller's base decides what 100% means: TileSize passes the area's side, while
  // PlaceLayerImage passes the space the tile leaves free.
  if (length.IsFixed()) return length.Value();
  if (length.IsPercent()) return length.Value() * base / 100;
  if (length.IsCalculated()) return length.Calculation().Evaluate(base);
  return std::nullopt;
}

// The tile's size before any rounding to the area.
TileExtent TileSize(const LayerRecord& layer, float area_width, float area_height,
                    float image_width, float image_height) {
  const uint32_t kind = (layer.bits >> kSizeKindShift) & 3;
  // These two kinds ignore the layer's width and height. An 8 x 8 image in a 100 x 50 area has
  // scales 12.5 and 6.25: kind 0 takes 6.25 and gives 50 x 50, kind 1 takes 12.5 and gives 100 x
  // 100.
  if (kind == 0 || kind == 1) {
    const float scale_x = area_width / image_width;
    const float scale_y = area_height / image_height;
    const float scale = kind == 0 ? std::min(scale_x, scale_y) : std::max(scale_x, scale_y);
    return {image_width * scale, image_height * scale};
  }
  const std::optional<float> width = Resolve(layer.width, area_width);
  const std::optional<float> height = Resolve(layer.height, area_height);
  if (width && height) return {*width, *height};
  // The missing side follows the image's proportions: a width of 40 for a 20 x 10 image gives a
  // height of 40 * 10 / 20 = 20.
  if (width) return {*width, *width * image_height / image_width};
  if (height) return {*height * image_width / image_height, *height};
  return {image_width, image_height};
}

// The whole number of tiles of `tile` nearest to filling `area` (at least one).
float RoundedTile(float tile, float area) {
  // A tile of 30 in an area of 100 gives 3.33, rounded to 3 tiles of 33.33. A tile of 300 would
  // round to 0 tiles, and the floor of one keeps the division below finite.
  const float count = std::max(1.0f, std::round(area / tile));
  return area / count;
}

}  // namespace

LayerRepeat LayerRepeatX(const LayerRecord& layer) {
  return static_cast<LayerRepeat>((layer.bits >> kRepeatXShift) & 3);
}

LayerRepeat LayerRepeatY(const LayerRecord& layer) {
  return static_cast<LayerRepeat>((layer.bits >> kRepeatYShift) & 3);
}

namespace {

// The blend modes in the order their keywords are stored: normal, multiply, screen, overlay,
// darken .. luminosity. A code past them is normal.
gfx2d::BlendMode BlendModeOfCode(uint32_t code) {
  using gfx2d::BlendMode;
  // Indexed directly by the stored code, so the order of the entries must not change.
  static constexpr BlendMode kModes[16] = {
      BlendMode::kSrcOver,    BlendMode::kMultiply,   BlendMode::kScreen,
      BlendMode::kOverlay,    BlendMode::kDarken,     BlendMode::kLighten,
      BlendMode::kColorDodge, BlendMode::kColorBurn,  BlendMode::kHardLight,
      BlendMode::kSoftLight,  BlendMode::kDifference, BlendMode::kExclusion,
      BlendMode::kHue,        BlendMode::kSaturation, BlendMode::kColor,
      BlendMode::kLuminosity};
  return code < 16 ? kModes[code] : BlendMode::kSrcOver;
}

}  // namespace

gfx2d::BlendMode LayerBlendModeOf(const LayerRecord& layer) {
  return BlendModeOfCode((layer.bits >> 12) & 15u);
}

gfx2d::BlendMode BoxBlendModeOf(const ComputedStyle& style) {
  // Five bits can hold 16 to 31, which become source-over; the layer's four-bit field can't reach
  // that fallback.
  return BlendModeOfCode(style.extra().bits_b & 31u);
}

gfx2d::BlendMode LayerCompositeOf(const LayerRecord& layer) {
  using gfx2d::BlendMode;
  static constexpr BlendMode kOperators[12] = {
      BlendMode::kClear,  BlendMode::kSrc,     BlendMode::kSrcOver, BlendMode::kSrcIn,
      BlendMode::kSrcOut, BlendMode::kSrcATop, BlendMode::kDstOver, BlendMode::kDstIn,
      BlendMode::kDstOut, BlendMode::kDstATop, BlendMode::kXor,     BlendMode::kPlus};
  const uint32_t code = (layer.bits >> 18) & 31u;
  return code < 12 ? kOperators[code] : BlendMode::kClear;
}

MaskSource LayerMaskSourceOf(const LayerRecord& layer) {
  // Codes 0, 1 and 3 all read as alpha.
  return ((layer.bits >> 28) & 3u) == 2 ? MaskSource::kLuminance : MaskSource::kAlpha;
}

LayerAttachment LayerAttachmentOf(const LayerRecord& layer) {
  const uint32_t code = layer.bits & 3u;
  // Code 3 is never stored; it reads as the initial attachment.
  return code == 1   ? LayerAttachment::kLocal
         : code == 2 ? LayerAttachment::kFixed
                     : LayerAttachment::kScroll;
}

BackgroundBoxes BackgroundBoxes::Of(const gfx2d::Rect& border_box, const float (&borders)[4],
                                    const float (&paddings)[4]) {
  // Each inner box is the outer one inset, its far edges kept at or past its near ones.
  auto inset = [](const gfx2d::Rect& outer, const float(&by)[4]) {
    // The array runs top, right, bottom, left, so index 3 is the left side and index 0 the top.
    const float left = outer.left + by[3];
    const float top = outer.top + by[0];
    return gfx2d::Rect::MakeLTRB(left, top, std::max(left, outer.right - by[1]),
                                 std::max(top, outer.bottom - by[2]));
  };
  BackgroundBoxes boxes;
  boxes.border_box = border_box;
  boxes.padding_box = inset(border_box, borders);
  // Inset from the padding box, not the border box, so the borders are already taken off and the
  // paddings alone remain.
  boxes.content_box = inset(boxes.padding_box, paddings);
  return boxes;
}

LayerAreas LayerAreasOf(const LayerRecord& layer, const BackgroundFrame& frame) {
  LayerAreas areas;
  const uint32_t clip = LayerClipOf(layer);
  areas.clips_to_text = clip == kLayerClipText;
  const uint32_t origin = LayerOriginOf(layer);
  switch (LayerAttachmentOf(layer)) {
    case LayerAttachment::kFixed:
      areas.positioning_area = frame.viewport;
      areas.paint_area = frame.boxes.For(clip);
      return areas;
    case LayerAttachment::kLocal:
      if (frame.scrolls_contents) {
        areas.positioning_area = frame.scrolled.For(origin);
        // The scrolled contents show through the scrollport; a border-box clip also draws them
        // under the borders.
        areas.paint_area = frame.scrolled.For(clip);
        // The clip picks the port as well as the scrolled box. A content-box clip still uses the
        // padding box as its port, so contents scrolled into the padding stay visible.
        const gfx2d::Rect& port =
            clip == 0 || clip == kLayerClipText ? frame.boxes.border_box : frame.boxes.padding_box;
        // With no overlap the paint area becomes an empty rectangle, so nothing of the layer is
        // drawn.
        if (!areas.paint_area.Intersect(port)) areas.paint_area = gfx2d::Rect();
        return areas;
      }
      // A local layer of a box that doesn't scroll leaves the switch here and takes the unscrolled
      // boxes below.
      break;
    case LayerAttachment::kScroll:
      break;
  }
  areas.positioning_area = frame.boxes.For(origin);
  areas.paint_area = frame.boxes.For(clip);
  return areas;
}

LayerTile PlaceLayerImage(const LayerRecord& layer, const gfx2d::Rect& positioning_area,
                          float image_width, float image_height) {
  LayerTile placed;
  const float area_width = positioning_area.width();
  const float area_height = positioning_area.height();
  // Written as negated comparisons so that NaN is turned away along with zero and negative sizes;
  // TileSize divides by the image's sides.
  if (!(image_width > 0) || !(image_height > 0) || !(area_width > 0) || !(area_height > 0)) {
    return placed;
  }
  TileExtent size = TileSize(layer, area_width, area_height, image_width, image_height);
  if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width) ||
      !std::isfinite(size.height)) {
    return placed;
  }
  const LayerRepeat repeat_x = LayerRepeatX(layer);
  const LayerRepeat repeat_y = LayerRepeatY(layer);
  // Round fits whole tiles; an axis whose size is auto follows the other's scaling, keeping the
  // image's proportions.
  const bool width_auto = ((layer.bits >> kSizeKindShift) & 3) == 2 && layer.width.IsAuto();
  const bool height_auto = ((layer.bits >> kSizeKindShift) & 3) == 2 && layer.height.IsAuto();
  // With both axes rounded each is fitted on its own, so the image's proportions may change.
  if (repeat_x == LayerRepeat::kRound && repeat_y == LayerRepeat::kRound) {
    size = {RoundedTile(size.width, area_width), RoundedTile(size.height, area_height)};
  } else if (repeat_x == LayerRepeat::kRound) {
    const float width = RoundedTile(size.width, area_width);
    // This must come before size.width is overwritten, as the ratio needs the old width. A 30 x 15
    // tile in an area 100 wide becomes 33.33 wide, and an auto height grows to 15 * 33.33 / 30 =
    // 16.67.
    if (height_auto) size.height *= width / size.width;
    size.width = width;
  } else if (repeat_y == LayerRepeat::kRound) {
    const float height = RoundedTile(size.height, area_height);
    if (width_auto) size.width *= height / size.height;
    size.height = height;
  }
  // The free space is measured with the rounded size. For a tile of 20 in an area of 100, 100%
  // gives an offset of 80 and the far edges meet; a tile larger than the area makes the space
  // negative, and 50% then centres the overflow. A position that resolves to nothing counts as 0.
  float x = positioning_area.left + Resolve(layer.x_position, area_width - size.width).value_or(0);
  float y = positioning_area.top + Resolve(layer.y_position, area_height - size.height).value_or(0);
  placed.repeat_x = repeat_x != LayerRepeat::kNoRepeat;
  placed.repeat_y = repeat_y != LayerRepeat::kNoRepeat;
  // Space: the whole tiles that fit, spread edge to edge; fewer than two is one tile at the
  // layer's position.
  if (repeat_x == LayerRepeat::kSpace) {
    // Three tiles of 30 fit in 100, leaving 10 to share between two gaps of 5. Needing at least
    // two tiles also keeps count - 1 from being zero.
    const float count = std::floor(area_width / size.width);
    placed.repeat_x = count >= 2;
    if (placed.repeat_x) {
      placed.gap_x = (area_width - count * size.width) / (count - 1);
      // The first tile starts at the area's edge, so the layer's position on this axis is dropped.
      x = positioning_area.left;
    }
  }
  if (repeat_y == LayerRepeat::kSpace) {
    const float count = std::floor(area_height / size.height);
    placed.repeat_y = count >= 2;
    if (placed.repeat_y) {
      placed.gap_y = (area_height - count * size.height) / (count - 1);
      y = positioning_area.top;
    }
  }
  placed.tile = gfx2d::Rect::MakeXYWH(x, y, size.width, size.height);
  return placed;
}

}  // namespace runtime_base
