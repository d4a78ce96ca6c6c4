/*
 * Implements value comparison for shapes, clip paths and float shapes, along with the setup of
 * centres and inset shapes. The two record comparisons check their plain fields first and then
 * compare shapes by content, so separately built but equal shapes match.
 */
#include "runtime_base/style/style_clip_path.h"

#include <algorithm>
#include <iterator>

namespace runtime_base {

void ShapeCenter::Init(ShapeCenter* center, int32_t edge, const Length& offset) {
  center->from_far_edge = edge != 0;
  center->offset = offset;
}

// An offset of 10 from the right edge becomes 100% minus 10 from the left.
Length ShapeCenter::Computed() const { return from_far_edge ? LengthFromFarEdge(offset) : offset; }

base::RefPtr<InsetShape> InsetShape::Create() {
  auto shape = base::MakeRefCounted<InsetShape>();
  // Only the corners need filling: the sides already start at fixed 0 through their member
  // initializer.
  for (LengthPair& corner : shape->corners) corner = {Length::Fixed(0), Length::Fixed(0)};
  return shape;
}

bool BasicShape::operator==(const BasicShape& other) const {
  // Fields that the kind does not use are left out below, such as a circle's radius_y.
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
  if (kind != other.kind || box != other.box || reference != other.reference) return false;
  // With a null on either side, the pointers are equal only if both are null; this also guards the
  // dereference below.
  if (shape == nullptr || other.shape == nullptr) return shape == other.shape;
  return *shape == *other.shape;
}

bool ShapeSpec::operator==(const ShapeSpec& other) const {
  // Images compare by pointer, not by content.
  if (kind != other.kind || box != other.box || image != other.image) return false;
  if (shape == nullptr || other.shape == nullptr) return shape == other.shape;
  return *shape == *other.shape;
}

}  // namespace runtime_base
