/*
 * Turns the basic shape in a node's style into a path in the coordinates of the box passed in. The
 * two entry points at the end supply a border box, ClipPathInBorderBox moves its edges to the
 * reference box the style names, and BasicShapePath draws the shape there. Circles and ellipses
 * first go through ResolveBasicShapeEllipse, which works in a box at the origin, so the box's left
 * and top are added only while drawing. Nothing is kept between calls.
 */
#include "runtime_base/layout/clip_path_geometry.h"

#include <algorithm>
#include <cmath>

#include "runtime_base/layout/layout_lengths.h"
#include "runtime_base/style/computed_style.h"

namespace runtime_base {
namespace {

// An offset of 10 in a size of 200 gives 10, or 190 when it is measured from the far edge.
float CenterOf(const ShapeCenter& center, float size) {
  const float offset = LengthToFloat(center.offset, size);
  return center.from_far_edge ? size - offset : offset;
}

// A radius along one axis: from the centre `c` to the box's sides at 0 and `size`, or a length
// against `base`.
float RadiusOf(const ShapeRadius& radius, float c, float size, float base) {
  // The centre may lie outside the box, so the distances to the sides are taken as absolute
  // values: with c = -20 and size = 100 they are 20 and 120, the closest and the farthest side.
  switch (radius.kind) {
    case ShapeRadius::kClosestSide:
      return std::min(std::abs(c), std::abs(size - c));
    case ShapeRadius::kFarthestSide:
      return std::max(std::abs(c), std::abs(size - c));
    default:
      return std::max(0.0f, LengthToFloat(radius.length, base));
  }
}

}  // namespace

BasicShapeEllipse ResolveBasicShapeEllipse(const BasicShape& shape, float width,
                                           float height) {
  const float w = width;
  const float h = height;
  BasicShapeEllipse e;
  e.center_x = CenterOf(shape.center_x, w);
  e.center_y = CenterOf(shape.center_y, h);
  // An ellipse resolves each axis on its own; a circle below reads only radius_x and uses it for
  // both axes.
  if (shape.kind() == BasicShape::kEllipse) {
    e.radius_x = RadiusOf(shape.radius_x, e.center_x, w, w);
    e.radius_y = RadiusOf(shape.radius_y, e.center_y, h, h);
    return e;
  }
  float r = 0;
  // The closest side is sought over both axes. In a 200 by 100 box with the centre at (80, 30),
  // the x axis gives 80 and the y axis 30, so r is 30; the farthest side would give 120 from 120
  // and 70.
  if (shape.radius_x.kind == ShapeRadius::kClosestSide) {
    r = std::min(RadiusOf(shape.radius_x, e.center_x, w, w),
                 RadiusOf(shape.radius_x, e.center_y, h, h));
  } else if (shape.radius_x.kind == ShapeRadius::kFarthestSide) {
    r = std::max(RadiusOf(shape.radius_x, e.center_x, w, w),
                 RadiusOf(shape.radius_x, e.center_y, h, h));
  } else {
    // In a 300 by 400 box the diagonal is 500 and the base about 353.6, so 50% gives about 176.8.
    // In a square box the base equals the side.
    r = RadiusOf(shape.radius_x, e.center_x, w, std::sqrt(w * w + h * h) / std::sqrt(2.0f));
  }
  e.radius_x = r;
  e.radius_y = r;
  return e;
}

gfx2d::Path BasicShapePath(const BasicShape& shape, const gfx2d::Rect& box) {
  gfx2d::Path path;
  const float w = box.width();
  const float h = box.height();
  switch (shape.kind()) {
    case BasicShape::kCircle: {
      const BasicShapeEllipse e = ResolveBasicShapeEllipse(shape, w, h);
      // A zero radius adds nothing, and the empty path still counts as a clip that hides the whole
      // box.
      if (e.radius_x > 0) path.AddCircle(box.left + e.center_x, box.top + e.center_y, e.radius_x);
      break;
    }
    case BasicShape::kEllipse: {
      const BasicShapeEllipse e = ResolveBasicShapeEllipse(shape, w, h);
      if (e.radius_x > 0 && e.radius_y > 0) {
        path.AddOval(gfx2d::Rect::MakeLTRB(
            box.left + e.center_x - e.radius_x, box.top + e.center_y - e.radius_y,
            box.left + e.center_x + e.radius_x, box.top + e.center_y + e.radius_y));
      }
      break;
    }
    case BasicShape::kPolygon: {
      const auto& points = shape.coordinates;
      // Coordinates come in x, y pairs. Testing i + 1 skips an unpaired last value and also holds
      // for an empty list, where size() - 1 would wrap.
      for (size_t i = 0; i + 1 < points.size(); i += 2) {
        const float x = box.left + LengthToFloat(points[i], w);
        const float y = box.top + LengthToFloat(points[i + 1], h);
        if (i == 0) {
          path.MoveTo(x, y);
        } else {
          path.LineTo(x, y);
        }
      }
      if (!path.IsEmpty()) path.Close();
      path.SetFillType(shape.fill_rule == 1 ? gfx2d::Path::FillType::kEvenOdd
                                            : gfx2d::Path::FillType::kWinding);
      break;
    }
    case BasicShape::kInset: {
      const float top = LengthToFloat(shape.sides[0], h);
      const float right = LengthToFloat(shape.sides[1], w);
      const float bottom = LengthToFloat(shape.sides[2], h);
      const float left = LengthToFloat(shape.sides[3], w);
      // Sides that just meet count as crossed: 60 and 40 in a width of 100 leave no area. Leaving
      // here also keeps an inverted rectangle from being built below.
      if (left + right >= w || top + bottom >= h) break;
      const gfx2d::Rect rect = gfx2d::Rect::MakeLTRB(box.left + left, box.top + top,
                                                     box.right - right, box.bottom - bottom);
      gfx2d::Point radii[4];
      bool rounded = false;
      for (int i = 0; i < 4; ++i) {
        radii[i] = {std::max(0.0f, LengthToFloat(shape.corners[i].first, rect.width())),
                    std::max(0.0f, LengthToFloat(shape.corners[i].second, rect.height()))};
        // A corner is round only if both its radii are above zero; when no corner is, a plain
        // rectangle is enough.
        rounded |= radii[i].x > 0 && radii[i].y > 0;
      }
      if (rounded) {
        path.AddRRect(gfx2d::RoundedRectangle::MakeRectRadii(rect, radii));
      } else {
        path.AddRect(rect);
      }
      break;
    }
  }
  return path;
}

namespace {

// The clip path of `node`'s style with the border box at `border_box`, margins from the box's
// geometry where it has one.
bool ClipPathInBorderBox(const LayoutNodeBase& node, gfx2d::Rect box, gfx2d::Path* path) {
  // Returning false leaves `*path` untouched and means no clip. That differs from true with an
  // empty path, which lets nothing show.
  const ComputedStyle* style = node.style();
  if (style == nullptr) return false;
  const ClipPathData* clip = style->extra().clip_path.get();
  if (clip == nullptr || clip->kind != ClipPathData::kShape || clip->shape == nullptr) {
    return false;
  }
  if (clip->box == kShapeBoxMargin) {
    // The margin box reaches out from the border box by the margins layout used (a negative
    // margin pulls it in).
    if (const LayoutBoxGeometry* geometry = node.box_geometry()) {
      const BoxOutsets& margins = geometry->margins;
      box = gfx2d::Rect::MakeLTRB(
          box.left - margins.left.ToFloat(), box.top - margins.top.ToFloat(),
          box.right + margins.right.ToFloat(), box.bottom + margins.bottom.ToFloat());
    }
  } else if (clip->box == kShapeBoxPadding || clip->box == kShapeBoxContent) {
    // The content box is reached in two steps, borders first and then paddings. With a left border
    // of 2 and a left padding of 8, a border box at 0 gives a padding box at 2 and a content box
    // at 10.
    const EdgeSet& edges = style->box().edges;
    auto width = [&](int side) { return edges.edges[side].UsedWidth(); };
    box = gfx2d::Rect::MakeLTRB(box.left + width(kLeftSide), box.top + width(kTopSide),
                                box.right - width(kRightSide), box.bottom - width(kBottomSide));
    if (clip->box == kShapeBoxContent) {
      const BoxOutsets padding = node.UsedPaddings();
      box = gfx2d::Rect::MakeLTRB(
          box.left + padding.left.ToFloat(), box.top + padding.top.ToFloat(),
          box.right - padding.right.ToFloat(), box.bottom - padding.bottom.ToFloat());
    }
  }
  *path = BasicShapePath(*clip->shape, box);
  return true;
}

}  // namespace

bool ClipPathOfBox(const LayoutNodeBase& node, const SubpixelRect& border_box, gfx2d::Path* path) {
  if (!node.IsBox()) return false;
  return ClipPathInBorderBox(
      node,
      gfx2d::Rect::MakeXYWH(border_box.x().ToFloat(), border_box.y().ToFloat(),
                            border_box.width().ToFloat(), border_box.height().ToFloat()),
      path);
}

// The strip is used as it stands, without the IsBox() test that ClipPathOfBox makes first.
bool ClipPathOfInlineBox(const LayoutNodeBase& node, const gfx2d::Rect& strip, gfx2d::Path* path) {
  return ClipPathInBorderBox(node, strip, path);
}

}  // namespace runtime_base
