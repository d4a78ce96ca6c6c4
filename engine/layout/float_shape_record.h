// FloatShapeRecord: what layout keeps of a laid-out float's shape-outside for tools that show
// it. Placing a float with a shape records it here, in a table of this thread's boxes; placing
// it without one, or destroying the box, drops the record.
//
//   if (const FloatShapeRecord* record = FloatShapeRecord::ForBox(box)) {
//     gfx2d::Path shape, margin_shape;
//     record->BuildDisplayPaths(&shape, &margin_shape);        // the shape's space
//     gfx2d::Point p = record->ToLayoutNodePoint(shape.points()[0]);  // the box's own space
//   }
//
// The shape's space has its origin at the float's margin box's top left; the box's own space at
// its border box's. Main thread.

#ifndef ENGINE_LAYOUT_FLOAT_SHAPE_RECORD_H_
#define ENGINE_LAYOUT_FLOAT_SHAPE_RECORD_H_

#include <memory>

#include "engine/layout/float_area_shape.h"
#include "gfx2d/geometry.h"
#include "gfx2d/path.h"

namespace engine {

class BoxLayoutNode;

class FloatShapeRecord {
 public:
  FloatShapeRecord(std::shared_ptr<const FloatAreaShape> shape, float margin_left,
                   float margin_top)
      : shape_(std::move(shape)), margin_left_(margin_left), margin_top_(margin_top) {}

  // The record of `box` as its last placement left it; null when the box is not a float whose
  // style gives it a shape-outside, or when no shape was placed for it.
  static const FloatShapeRecord* ForBox(const BoxLayoutNode& box);
  // Whether `box` is laid out as a float with a shape-outside value.
  static bool UsesShape(const BoxLayoutNode& box);
  // Records `shape` for the float `box` as just placed (null drops its record).
  static void Update(const BoxLayoutNode& box, std::shared_ptr<const FloatAreaShape> shape);
  static void Forget(const BoxLayoutNode* box);

  const FloatAreaShape& shape() const { return *shape_; }
  // The shape and the shape grown by its margin, in the shape's space.
  void BuildDisplayPaths(gfx2d::Path* shape, gfx2d::Path* margin_shape) const {
    shape_->BuildDisplayPaths(shape, margin_shape);
  }
  // What the display paths cover, in the box's own space.
  gfx2d::Rect PhysicalBoundingBox() const;
  gfx2d::Point ToLayoutNodePoint(gfx2d::Point point) const {
    return {point.x - margin_left_, point.y - margin_top_};
  }

 private:
  std::shared_ptr<const FloatAreaShape> shape_;
  float margin_left_;
  float margin_top_;
};

}  // namespace engine

#endif  // ENGINE_LAYOUT_FLOAT_SHAPE_RECORD_H_
