#include "runtime_base/style/style_clip_path.h"

#include <algorithm>
#include <iterator>

namespace runtime_base {

bool ComputedBasicShape::operator==(const ComputedBasicShape& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case kCircle:
      return center_x == other.center_x && center_y == other.center_y && radius_x == other.radius_x;
    case kEllipse:
      return center_x == other.center_x && center_y == other.center_y &&
             radius_x == other.radius_x && radius_y == other.radius_y;
    case kPolygon:
      return fill_rule == other.fill_rule && coordinates == other.coordinates;
    case kInset:
      return std::equal(std::begin(sides), std::end(sides), std::begin(other.sides)) &&
             std::equal(std::begin(corners), std::end(corners), std::begin(other.corners));
  }
  return false;
}

bool ClipPathData::operator==(const ClipPathData& other) const {
  if (kind != other.kind || box != other.box || url != other.url) return false;
  if (shape == nullptr || other.shape == nullptr) return shape == other.shape;
  return *shape == *other.shape;
}

bool ShapeSpec::operator==(const ShapeSpec& other) const {
  if (kind != other.kind || box != other.box || image != other.image) return false;
  if (shape == nullptr || other.shape == nullptr) return shape == other.shape;
  return *shape == *other.shape;
}

}  // namespace runtime_base
