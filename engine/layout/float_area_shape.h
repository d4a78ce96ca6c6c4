// FloatAreaShape: the area that a float with a shape-outside takes from the lines beside it,
// in the space of the float's margin box (the origin at its top left). A basic shape or a box
// keyword resolves in its reference box to a rounded rectangle (a box keyword's box rounded by
// the border radii as they reach that box; a circle and an ellipse are rectangles rounded all
// round) or to a polygon; the shape margin grows it, and the margin box clips it.
//
//   std::shared_ptr<const FloatAreaShape> shape = FloatAreaShape::ForFloat(box);
//   float left, right;
//   if (shape != nullptr && shape->ExtentInBand(line_top, line_bottom, &left, &right)) ...
//
// Only lines flow around the shape: other floats and the blocks that keep clear of floats go by
// the margin box. Immutable once built, and shared by the float records of every block the float
// reaches into. Main thread.

#ifndef ENGINE_LAYOUT_FLOAT_AREA_SHAPE_H_
#define ENGINE_LAYOUT_FLOAT_AREA_SHAPE_H_

#include <memory>
#include <vector>

#include "gfx2d/path.h"
#include "gfx2d/rounded_rectangle.h"

namespace gfx2d {
class Bitmap;
}

namespace engine {

class BoxLayoutNode;

class FloatAreaShape {
 public:
  struct Point {
    float x = 0;
    float y = 0;
  };

  // The area of the laid-out float `box` as its style's shape-outside gives it; null without a
  // shape-outside value, for a box without a style, and for an image that has not arrived (or
  // gave nothing): such a float excludes its margin box. An image still loading is watched, and
  // its arrival lays the lines beside the float out again.
  static std::shared_ptr<const FloatAreaShape> ForFloat(const BoxLayoutNode& box);

  // Shapes in a margin box of `width` by `height`, grown by `margin` (0 or more). The rounded
  // rectangle is `rect` with the corner radii `radii` (in RoundedRectangle::Corner order, from the
  // top left clockwise); radii that do not fit along a side shrink together, as border radii do.
  // A rectangle with no area (sides that meet or cross) leaves an empty shape, which takes
  // nothing from the lines.
  static FloatAreaShape FromRoundedRect(const gfx2d::Rect& rect, const gfx2d::Point radii[4],
                                        float margin, float width, float height);
  // Note: the margin around a polygon grows its extent at each height by the margin on both
  // sides and over a band widened by the margin, which covers the rounded margin and a little
  // more beside sharp corners.
  static FloatAreaShape FromPolygon(std::vector<Point> points, float margin, float width,
                                    float height);

  // The part of `pixels`, drawn over the box from (`left`, `top`) to (`right`, `bottom`), whose
  // alpha is above `threshold` (0 to 1 of full opacity), grown by `margin` like a polygon. An
  // image with no such pixel, or a box with no area, leaves an empty shape.
  static FloatAreaShape FromImagePixels(const gfx2d::Bitmap& pixels, float threshold, float left,
                                        float top, float right, float bottom, float margin,
                                        float width, float height);

  // The horizontal extent `[*left, *right]` of the area over the band of heights
  // `[top, bottom)` (a band of no height is its top line); false when the area does not reach
  // the band, so lines there pass the float as if it were not there.
  [[nodiscard]] bool ExtentInBand(float top, float bottom, float* left, float* right) const;

  // The outlines that show the area, in the margin box's space and not clipped by it: `shape` the
  // shape as resolved, `margin_shape` the shape grown by the shape margin (left empty without a
  // margin). Rounded corners are cubic curves; a polygon's margin and an image's rows are traced
  // band by band as the lines beside the float meet them.
  void BuildDisplayPaths(gfx2d::Path* shape, gfx2d::Path* margin_shape) const;
  // The bounds of what the display paths cover (the margin shape where there is one); an empty
  // rectangle at the origin for an empty shape.
  gfx2d::Rect Bounds() const;

 private:
  enum class Kind { kEmpty, kRoundedRect, kPolygon, kRows };
  // One pixel row of an image shape: the extent of its opaque part (left above right: none).
  struct Row {
    float left;
    float right;
  };
  FloatAreaShape(Kind kind, float margin, float width, float height)
      : kind_(kind), margin_(margin), width_(width), height_(height) {}

  static bool RoundedRectExtent(const gfx2d::RoundedRectangle& rect, float top, float bottom,
                                float* left, float* right);
  bool PolygonExtent(float margin, float top, float bottom, float* left, float* right) const;
  bool RowsExtent(float margin, float top, float bottom, float* left, float* right) const;
  // The extent at [top, bottom) before the margin box clips it, grown by `margin` (the shape's
  // own margin, or 0 for the shape as resolved).
  bool UnclippedExtent(float top, float bottom, float margin, float* left, float* right) const;
  // The vertical reach of the shape grown by `margin`.
  void VerticalReach(float margin, float* top, float* bottom) const;
  void TraceBands(float margin, gfx2d::Path* path) const;

  Kind kind_;
  float margin_;
  float width_;
  float height_;
  // The rectangle as grown by the margin, and as resolved.
  gfx2d::RoundedRectangle rect_;
  gfx2d::RoundedRectangle shape_rect_;
  std::vector<Point> points_;
  // Image shapes: the rows, each `row_height_` tall, from `rows_top_` down.
  std::vector<Row> rows_;
  float rows_top_ = 0;
  float row_height_ = 1;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_FLOAT_AREA_SHAPE_H_
