#include "runtime_base/layout/nine_part_image.h"

#include <math.h>

#include <algorithm>

#include "gfx2d/paint.h"
#include "runtime_base/style/style_groups.h"

namespace runtime_base {
namespace {

// A side's width or outset in pixels: a number of border widths, a fixed length, a percentage
// of `percent_base`, or `automatic` for auto.
float ImageLengthPixels(const ImageSide& length, float border_width, float percent_base,
                        float automatic) {
  if (length.kind == 1) {
    // Numbers come from style text and may be of any size: clamped before they become floats.
    const double pixels = length.number * border_width;
    return pixels > 0 ? static_cast<float>(std::min(pixels, 1e18)) : 0;
  }
  if (length.length.IsFixed()) return std::max(0.0f, length.length.Value());
  if (length.length.IsPercent()) return std::max(0.0f, length.length.Value() * percent_base / 100);
  return automatic;
}

// A slice in the image's pixels, no larger than the image.
float SlicePixels(const Length& slice, float image_extent) {
  float pixels = slice.IsPercent() ? slice.Value() * image_extent / 100 : slice.Value();
  return std::clamp(pixels, 0.0f, image_extent);
}

// The scale that takes `from` (a slice) to `to` (a width); 0 where either is empty.
float ScaleOf(float to, float from) { return to > 0 && from > 0 ? to / from : 0; }

}  // namespace

gfx2d::Rect BorderImageArea(const EdgeImageData& record, const gfx2d::Rect& border_box,
                            const float (&border_widths)[4]) {
  float outsets[4];
  for (int side = 0; side < 4; ++side) {
    outsets[side] = ImageLengthPixels(record.outsets[side], border_widths[side], 0, 0);
  }
  return gfx2d::Rect::MakeLTRB(
      border_box.left - outsets[kLeftSide], border_box.top - outsets[kTopSide],
      border_box.right + outsets[kRightSide], border_box.bottom + outsets[kBottomSide]);
}

void NinePartWidths(const EdgeImageData& record, const gfx2d::Rect& area,
                    const float (&border_widths)[4], float image_width, float image_height,
                    float (&widths)[4]) {
  for (int side = 0; side < 4; ++side) {
    const bool horizontal = side == kLeftSide || side == kRightSide;
    const float extent = horizontal ? image_width : image_height;
    widths[side] = ImageLengthPixels(record.widths[side], border_widths[side],
                                     horizontal ? area.width() : area.height(),
                                     SlicePixels(record.slices[side], extent));
  }
  // Widths that meet are scaled down together, keeping their proportions.
  float factor = 1;
  const float across = widths[kLeftSide] + widths[kRightSide];
  const float down = widths[kTopSide] + widths[kBottomSide];
  if (across > area.width()) factor = std::min(factor, std::max(0.0f, area.width()) / across);
  if (down > area.height()) factor = std::min(factor, std::max(0.0f, area.height()) / down);
  if (factor < 1) {
    for (float& width : widths) width *= factor;
  }
}

std::vector<TileSpan> PlaceTiles(float start, float length, float tile, uint32_t rule) {
  std::vector<TileSpan> tiles;
  if (!(length > 0)) return tiles;
  if (rule == 0 || !(tile > 0) || !std::isfinite(tile)) {
    tiles.push_back({start, length});
    return tiles;
  }
  switch (rule) {
    case 1: {
      // Round: as many whole tiles as fit best, stretched to fill the part.
      const double count = std::max(1.0, std::round(static_cast<double>(length) / tile));
      if (count > kMaxTilesPerAxis) break;
      const float size = static_cast<float>(length / count);
      for (int i = 0; i < static_cast<int>(count); ++i) tiles.push_back({start + i * size, size});
      return tiles;
    }
    case 2: {
      // Space: the tiles that fit whole, with equal gaps before, between and after them.
      const double count = std::floor(static_cast<double>(length) / tile);
      if (count > kMaxTilesPerAxis) break;
      const float gap = static_cast<float>((length - count * tile) / (count + 1));
      for (int i = 0; i < static_cast<int>(count); ++i) {
        tiles.push_back({start + gap + i * (tile + gap), tile});
      }
      return tiles;
    }
    default: {
      // Repeat: one tile centred in the part, the others beside it out to both ends.
      const double before = std::ceil((static_cast<double>(length) - tile) / 2 / tile);
      if (2 * before + 1 > kMaxTilesPerAxis) break;
      const float first = start + (length - tile) / 2 - static_cast<float>(before) * tile;
      for (int i = 0; i < static_cast<int>(2 * before + 1); ++i) {
        tiles.push_back({first + i * tile, tile});
      }
      return tiles;
    }
  }
  tiles.push_back({start, length});
  return tiles;
}

void DrawNinePartImage(const EdgeImageData& record, const gfx2d::Image& image,
                       const gfx2d::Rect& area, const float (&border_widths)[4],
                       gfx2d::Canvas* canvas) {
  const float image_width = static_cast<float>(image.width());
  const float image_height = static_cast<float>(image.height());
  if (area.IsEmpty() || !(image_width > 0) || !(image_height > 0)) return;
  float slices[4];
  for (int side = 0; side < 4; ++side) {
    const bool horizontal = side == kLeftSide || side == kRightSide;
    slices[side] = SlicePixels(record.slices[side], horizontal ? image_width : image_height);
  }
  float widths[4];
  NinePartWidths(record, area, border_widths, image_width, image_height, widths);

  // Columns and rows of the image and of the area: before, middle, after.
  const float source_x[4] = {0, slices[kLeftSide], image_width - slices[kRightSide], image_width};
  const float source_y[4] = {0, slices[kTopSide], image_height - slices[kBottomSide], image_height};
  const float target_x[4] = {area.left, area.left + widths[kLeftSide],
                             area.right - widths[kRightSide], area.right};
  const float target_y[4] = {area.top, area.top + widths[kTopSide],
                             area.bottom - widths[kBottomSide], area.bottom};
  const uint32_t horizontal_rule = (record.flags >> 1) & 3;
  const uint32_t vertical_rule = (record.flags >> 3) & 3;
  // How the edges scale their slices: the top and bottom by their heights, the sides by their
  // widths. The middle takes the top's (else the bottom's) across and the left's (else the
  // right's) down, unscaled without either.
  const float top_scale = ScaleOf(widths[kTopSide], slices[kTopSide]);
  const float bottom_scale = ScaleOf(widths[kBottomSide], slices[kBottomSide]);
  const float left_scale = ScaleOf(widths[kLeftSide], slices[kLeftSide]);
  const float right_scale = ScaleOf(widths[kRightSide], slices[kRightSide]);
  const float middle_across = top_scale > 0 ? top_scale : bottom_scale > 0 ? bottom_scale : 1;
  const float middle_down = left_scale > 0 ? left_scale : right_scale > 0 ? right_scale : 1;

  gfx2d::Paint paint;
  paint.SetFilterQuality(gfx2d::FilterQuality::kLow);
  // Draws part (column, row) of the nine, its tiles `across` by `down` wide and tall before the
  // rules (0 for a stretched axis).
  auto draw_part = [&](int column, int row, float across, float down) {
    const gfx2d::Rect source = gfx2d::Rect::MakeLTRB(source_x[column], source_y[row],
                                                     source_x[column + 1], source_y[row + 1]);
    const gfx2d::Rect target = gfx2d::Rect::MakeLTRB(target_x[column], target_y[row],
                                                     target_x[column + 1], target_y[row + 1]);
    if (source.IsEmpty() || target.IsEmpty()) return;
    std::vector<TileSpan> xs = PlaceTiles(target.left, target.width(), source.width() * across,
                                          across > 0 ? horizontal_rule : 0);
    std::vector<TileSpan> ys = PlaceTiles(target.top, target.height(), source.height() * down,
                                          down > 0 ? vertical_rule : 0);
    while (xs.size() * ys.size() > kMaxTilesPerPart) {
      std::vector<TileSpan>& longer = xs.size() >= ys.size() ? xs : ys;
      const bool across_axis = &longer == &xs;
      longer = {across_axis ? TileSpan{target.left, target.width()}
                            : TileSpan{target.top, target.height()}};
    }
    canvas->Save();
    canvas->ClipRect(target);
    for (const TileSpan& y : ys) {
      for (const TileSpan& x : xs) {
        canvas->DrawImageRect(&image, &source,
                              gfx2d::Rect::MakeXYWH(x.start, y.start, x.size, y.size), &paint);
      }
    }
    canvas->Restore();
  };
  // The corners stretch into their corners.
  draw_part(0, 0, 0, 0);
  draw_part(2, 0, 0, 0);
  draw_part(0, 2, 0, 0);
  draw_part(2, 2, 0, 0);
  // The top and bottom tile across, the sides down.
  draw_part(1, 0, top_scale, 0);
  draw_part(1, 2, bottom_scale, 0);
  draw_part(0, 1, 0, left_scale);
  draw_part(2, 1, 0, right_scale);
  if ((record.flags & 1) != 0) draw_part(1, 1, middle_across, middle_down);
}

}  // namespace runtime_base
