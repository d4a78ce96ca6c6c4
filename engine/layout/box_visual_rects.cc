// A box's rectangles in its own space and in the document: its padding and content boxes, its
// bounding and outline rectangles, what it paints, and how much of its content box that shows.

#include <limits.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

#include "engine/layout/box_layout_node.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {

using runtime_base::SubpixelPoint;

namespace {

// Whether the style hides the box (visibility other than visible: word 2 bits 25-26).
bool StyleHidesBox(const ComputedStyle* style) {
  return style != nullptr && style->Bits(2, 25, 2) != 0;
}

int32_t SaturatedAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

}  // namespace

SubpixelRect BoxLayoutNode::PaddingBoxRect() const {
  return SubpixelRect{{BorderLeft(), BorderTop()}, {ClientWidth(), ClientHeight()}};
}

SubpixelRect BoxLayoutNode::ContentBoxRect() const {
  return SubpixelRect{{BorderLeft() + PaddingLeft(), BorderTop() + PaddingTop()},
                      {ContentWidth(), ContentHeight()}};
}

gfx2d::FloatRect BoxLayoutNode::LocalBoundingBox() const {
  return gfx2d::FloatRect{0, 0, FrameRect().width().ToFloat(), FrameRect().height().ToFloat()};
}

void BoxLayoutNode::CollectOutlineRects(std::vector<SubpixelRect>* rects, SubpixelPoint offset,
                                        bool only_non_empty) const {
  const SubpixelRect rect{offset, FrameRect().size};
  if (only_non_empty && rect.IsEmpty()) return;
  rects->push_back(rect);
}

SubpixelRect BoxLayoutNode::OwnVisualRect() const {
  if (StyleHidesBox(style())) return SubpixelRect();
  return VisualOverflowArea();
}

gfx2d::IntRect BoxLayoutNode::ContentBoxInDocument() const {
  gfx2d::IntRect rect = runtime_base::PixelSnappedRect(ContentBoxRect());
  const SubpixelPoint origin = runtime_base::LocalToDocumentPoint(*this, {});
  rect.x = SaturatedAdd(rect.x, origin.x().ToInt());
  rect.y = SaturatedAdd(rect.y, origin.y().ToInt());
  return rect;
}

bool BoxLayoutNode::VisibleAreaInContentBox(int32_t* area) const {
  *area = 0;
  // What the box paints, placed in the document as its content box is.
  const SubpixelRect own = OwnVisualRect();
  const SubpixelRect visual{own.location + runtime_base::LocalToDocumentPoint(*this, {}), own.size};
  const SubpixelRect content = SubpixelRect::FromIntRect(ContentBoxInDocument());
  if (content.IsEmpty()) {
    return !visual.IsEmpty() && visual.x() <= content.x() && visual.y() <= content.y() &&
           content.MaxX() <= visual.MaxX() && content.MaxY() <= visual.MaxY();
  }
  const SubpixelLength left = std::max(visual.x(), content.x());
  const SubpixelLength top = std::max(visual.y(), content.y());
  const SubpixelLength width = std::min(visual.MaxX(), content.MaxX()) - left;
  const SubpixelLength height = std::min(visual.MaxY(), content.MaxY()) - top;
  if (visual.IsEmpty() || width <= SubpixelLength() || height <= SubpixelLength()) return false;
  // The area in square pixels: (w * h) in 1/64 px units of square pixels, then whole pixels.
  const int64_t units = int64_t{width.Raw()} * height.Raw() / 64;
  *area = static_cast<int32_t>(std::min<int64_t>(units, INT32_MAX) / 64);
  return true;
}

}  // namespace engine
