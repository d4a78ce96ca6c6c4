// The area a shaped float takes from its lines: the shape resolved in its reference box and the
// extent of that area at the heights of a line.

#include "engine/layout/float_area_shape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/css/values/computed_image.h"
#include "engine/css/values/style_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/layout/block_container_box.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_block_flow.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/image.h"
#include "runtime_base/layout/clip_path_geometry.h"
#include "runtime_base/layout/layout_lengths.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_clip_path.h"

namespace engine {
namespace {

using runtime_base::BasicShape;
using runtime_base::LengthToFloat;

struct Box {
  float left, top, width, height;
};

using Corner = gfx2d::RoundedRectangle::Corner;

// A rectangle rounded all round by (rx, ry) about (cx, cy): a circle or an ellipse.
FloatAreaShape EllipseArea(float cx, float cy, float rx, float ry, float margin, float width,
                           float height) {
  const gfx2d::Point radii[4] = {{rx, ry}, {rx, ry}, {rx, ry}, {rx, ry}};
  return FloatAreaShape::FromRoundedRect({cx - rx, cy - ry, cx + rx, cy + ry}, radii, margin, width,
                                         height);
}

FloatAreaShape BasicShapeArea(const BasicShape& shape, const Box& box, float margin,
                              float width, float height) {
  const float w = box.width;
  const float h = box.height;
  switch (shape.kind()) {
    case BasicShape::kCircle:
    case BasicShape::kEllipse: {
      const runtime_base::BasicShapeEllipse e = runtime_base::ResolveBasicShapeEllipse(shape, w, h);
      return EllipseArea(box.left + e.center_x, box.top + e.center_y, e.radius_x, e.radius_y,
                         margin, width, height);
    }
    case BasicShape::kPolygon: {
      std::vector<FloatAreaShape::Point> points;
      for (size_t i = 0; i + 1 < shape.coordinates.size(); i += 2) {
        points.push_back({box.left + LengthToFloat(shape.coordinates[i], w),
                          box.top + LengthToFloat(shape.coordinates[i + 1], h)});
      }
      return FloatAreaShape::FromPolygon(std::move(points), margin, width, height);
    }
    case BasicShape::kInset: {
      const gfx2d::Rect rect{box.left + LengthToFloat(shape.sides[3], w),
                             box.top + LengthToFloat(shape.sides[0], h),
                             box.left + w - LengthToFloat(shape.sides[1], w),
                             box.top + h - LengthToFloat(shape.sides[2], h)};
      // Corner percentages are of the reference box, as a border radius's are of its box.
      gfx2d::Point radii[4];
      for (int i = 0; i < 4; ++i) {
        radii[i] = {std::max(0.0f, LengthToFloat(shape.corners[i].first, w)),
                    std::max(0.0f, LengthToFloat(shape.corners[i].second, h))};
      }
      return FloatAreaShape::FromRoundedRect(rect, radii, margin, width, height);
    }
  }
  const gfx2d::Point no_radii[4];
  return FloatAreaShape::FromRoundedRect({}, no_radii, 0, width, height);
}

// How far a corner's ellipse lies in from its side at `dy` above or below the corner's
// straight end (0 there, the whole radius at the rectangle's top or bottom).
float CornerInset(float radius_x, float radius_y, float dy) {
  if (radius_x <= 0 || radius_y <= 0) return 0;
  const float t = std::clamp(dy / radius_y, 0.0f, 1.0f);
  return radius_x - radius_x * std::sqrt(1 - t * t);
}

// How far in from the side, at height `y`, the side whose corners are `upper` and `lower` is.
float SideInsetAt(const gfx2d::RoundedRectangle& rect, Corner upper, Corner lower, float y) {
  const gfx2d::Point upper_radii = rect.radii(upper);
  const float upper_end = rect.rect().top + upper_radii.y;
  if (y < upper_end) return CornerInset(upper_radii.x, upper_radii.y, upper_end - y);
  const gfx2d::Point lower_radii = rect.radii(lower);
  const float lower_start = rect.rect().bottom - lower_radii.y;
  if (y > lower_start) return CornerInset(lower_radii.x, lower_radii.y, y - lower_start);
  return 0;
}

// The least inset of a side over [top, bottom]: its straight part when the band meets it, else
// the band's end nearer to it (the inset grows away from it through each corner).
float LeastSideInset(const gfx2d::RoundedRectangle& rect, Corner upper, Corner lower, float top,
                     float bottom) {
  const float straight_top = rect.rect().top + rect.radii(upper).y;
  const float straight_bottom = rect.rect().bottom - rect.radii(lower).y;
  if (top <= straight_bottom && bottom >= straight_top) return 0;
  return std::min(SideInsetAt(rect, upper, lower, top), SideInsetAt(rect, upper, lower, bottom));
}

// The radius of a corner of the margin box, `radius` being the border box's and `margin` the
// margin on that side: the two added, less so where the radius is small against the margin, so
// that a sharp corner stays sharp.
float MarginBoxRadius(float radius, float margin) {
  if (radius <= 0) return 0;
  if (margin <= 0 || radius >= margin) return std::max(0.0f, radius + margin);
  const float ratio = radius / margin - 1;
  return radius + margin * (1 + ratio * ratio * ratio);
}

// Rounds `rect`, the box `kind` names of `box`, by the box's border radii: as they are on the
// border box (shrunk together where they do not fit along a side), less the border (and for
// the content box the padding) inside it, grown by the margin outside it.
void RoundBoxCorners(const runtime_base::ComputedStyle& style, const BoxLayoutNode& box,
                     int32_t kind, gfx2d::Point radii[4]) {
  const runtime_base::EdgeSet& edges = style.box().edges;
  const float width = box.FrameRect().width().ToFloat();
  const float height = box.FrameRect().height().ToFloat();
  if (!(width > 0) || !(height > 0)) return;
  // The style keeps its corners top-left, top-right, bottom-left, bottom-right; the rectangle
  // goes clockwise.
  const int style_corner[4] = {0, 1, 3, 2};
  float rx[4];
  float ry[4];
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    const runtime_base::LengthPair& corner = edges.corners[style_corner[i]];
    rx[i] = std::max(0.0f, LengthToFloat(corner.first, width));
    ry[i] = std::max(0.0f, LengthToFloat(corner.second, height));
    if (rx[i] <= 0 || ry[i] <= 0) rx[i] = ry[i] = 0;
    any = any || rx[i] > 0;
  }
  if (!any) return;
  float scale = 1;
  auto fit = [&scale](float side, float a, float b) {
    if (a + b > side) scale = std::min(scale, side / (a + b));
  };
  fit(width, rx[0], rx[1]);
  fit(width, rx[3], rx[2]);
  fit(height, ry[0], ry[3]);
  fit(height, ry[1], ry[2]);
  // Per corner: the side its horizontal radius runs from, and its vertical one.
  const int x_side[4] = {runtime_base::kLeftSide, runtime_base::kRightSide,
                         runtime_base::kRightSide, runtime_base::kLeftSide};
  const int y_side[4] = {runtime_base::kTopSide, runtime_base::kTopSide,
                         runtime_base::kBottomSide, runtime_base::kBottomSide};
  const runtime_base::BoxOutsets& margins = box.geometry().margins;
  const runtime_base::BoxOutsets padding = box.UsedPaddings();
  auto outset = [](const runtime_base::BoxOutsets& outsets, int side) {
    switch (side) {
      case runtime_base::kLeftSide:
        return outsets.left.ToFloat();
      case runtime_base::kRightSide:
        return outsets.right.ToFloat();
      case runtime_base::kTopSide:
        return outsets.top.ToFloat();
      default:
        return outsets.bottom.ToFloat();
    }
  };
  for (int i = 0; i < 4; ++i) {
    float x = rx[i] * scale;
    float y = ry[i] * scale;
    if (kind == runtime_base::kShapeBoxMargin || kind == runtime_base::kShapeBoxNone) {
      x = MarginBoxRadius(x, outset(margins, x_side[i]));
      y = MarginBoxRadius(y, outset(margins, y_side[i]));
    } else if (kind == runtime_base::kShapeBoxPadding || kind == runtime_base::kShapeBoxContent) {
      x -= edges.edges[x_side[i]].UsedWidth();
      y -= edges.edges[y_side[i]].UsedWidth();
      if (kind == runtime_base::kShapeBoxContent) {
        x -= outset(padding, x_side[i]);
        y -= outset(padding, y_side[i]);
      }
    }
    if (x <= 0 || y <= 0) x = y = 0;
    radii[i] = {x, y};
  }
}

// Lays the lines beside a float out again when the image of its shape arrives: the blocks that
// list the float lay out, and place it with the image's shape. Both the float's node and the
// content are watched weakly; a watch that fired, or whose node or content is gone, is dropped
// at the next layout that looks for one (never while the content notifies).
class ShapeImageArrivalWatch final : public StyleImageObserver {
 public:
  ShapeImageArrivalWatch(Node* node, StyleImageContent* content) : node_(node), content_(content) {
    content->AddObserver(this);
  }
  ~ShapeImageArrivalWatch() {
    if (StyleImageContent* content = content_.Get()) content->RemoveObserver(this);
  }
  void StyleImageChanged() override {
    if (fired_) return;
    fired_ = true;
    Node* node = node_.Get();
    if (node == nullptr) return;
    LayoutNode* layout_node = node->GetLayoutBox();
    if (layout_node != nullptr && layout_node->IsBox() && layout_node->IsFloating()) {
      BlockFlowBox::RemoveFloatFromBlockLists(*static_cast<BoxLayoutNode*>(layout_node));
    }
    if (Document* document = node->document()) document->ScheduleFrameUpdate();
  }
  bool StyleImageWillRender() override { return node_.Get() != nullptr; }
  bool Watches(const Node* node, const StyleImageContent* content) const {
    return node_.Get() == node && content_.Get() == content;
  }
  bool Done() const { return fired_ || node_.Get() == nullptr || content_.Get() == nullptr; }

 private:
  GcWeakRootHandle<Node> node_;
  GcWeakRootHandle<StyleImageContent> content_;
  bool fired_ = false;
};

std::vector<std::unique_ptr<ShapeImageArrivalWatch>>& ShapeImageWatches() {
  static thread_local auto* const watches =
      new std::vector<std::unique_ptr<ShapeImageArrivalWatch>>();
  return *watches;
}

void WatchShapeImage(Node* node, StyleImageContent* content) {
  std::vector<std::unique_ptr<ShapeImageArrivalWatch>>& watches = ShapeImageWatches();
  std::erase_if(watches, [](const auto& watch) { return watch->Done(); });
  for (const auto& watch : watches) {
    if (watch->Watches(node, content)) return;
  }
  watches.push_back(std::make_unique<ShapeImageArrivalWatch>(node, content));
}

// The decoded image of a float's shape-outside image; null while it loads (the float's node is
// then watched for its arrival) and when its fetch or decoding failed.
base::RefPtr<gfx2d::Image> ShapeImageOf(const BoxLayoutNode& box,
                                        const runtime_base::ShapeSpec& spec) {
  if (spec.image == nullptr) return nullptr;
  const StyleImage* image = ComputedImageOfSlot(spec.image)->AsStyleImage();
  StyleImageContent* content = image != nullptr ? image->Content() : nullptr;
  if (content == nullptr) return nullptr;
  if (content->LoadingState() == StyleImageContent::kLoaded) {
    // The lines beside the float are measurable by scripts: the pixels of an image from another
    // origin that did not allow it shape nothing.
    if (content->IsOpaqueResponse()) return nullptr;
    return content->DecodedImage();
  }
  if (content->LoadingState() <= StyleImageContent::kLoading && box.GetNode() != nullptr) {
    WatchShapeImage(box.GetNode(), content);
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<const FloatAreaShape> FloatAreaShape::ForFloat(const BoxLayoutNode& box) {
  const runtime_base::ComputedStyle* style = box.style();
  if (style == nullptr) return nullptr;
  const runtime_base::ShapeSpec* spec = style->extra().shape_outside.get();
  if (spec == nullptr) return nullptr;
  base::RefPtr<gfx2d::Image> image;
  if (spec->kind == runtime_base::ShapeSpec::kImage) {
    image = ShapeImageOf(box, *spec);
    if (image == nullptr || image->GetPixels() == nullptr) return nullptr;
  }
  // The reference box in the margin box's space: the margin box unless the value names another.
  const runtime_base::BoxOutsets& margins = box.geometry().margins;
  const runtime_base::SubpixelRect& frame = box.FrameRect();
  const float width = (frame.width() + margins.left + margins.right).ToFloat();
  const float height = (frame.height() + margins.top + margins.bottom).ToFloat();
  Box reference{0, 0, width, height};
  const int32_t kind = spec->box;
  if (kind == runtime_base::kShapeBoxBorder || kind == runtime_base::kShapeBoxPadding ||
      kind == runtime_base::kShapeBoxContent) {
    reference = {margins.left.ToFloat(), margins.top.ToFloat(), frame.width().ToFloat(),
                 frame.height().ToFloat()};
    auto inset = [&reference](float left, float top, float right, float bottom) {
      reference = {reference.left + left, reference.top + top,
                   std::max(0.0f, reference.width - left - right),
                   std::max(0.0f, reference.height - top - bottom)};
    };
    if (kind != runtime_base::kShapeBoxBorder) {
      const runtime_base::EdgeSet& edges = style->box().edges;
      inset(edges.edges[runtime_base::kLeftSide].UsedWidth(),
            edges.edges[runtime_base::kTopSide].UsedWidth(),
            edges.edges[runtime_base::kRightSide].UsedWidth(),
            edges.edges[runtime_base::kBottomSide].UsedWidth());
    }
    if (kind == runtime_base::kShapeBoxContent) {
      const runtime_base::BoxOutsets padding = box.UsedPaddings();
      inset(padding.left.ToFloat(), padding.top.ToFloat(), padding.right.ToFloat(),
            padding.bottom.ToFloat());
    }
  }
  // The shape margin's percentages are of the containing block's width.
  const BlockContainerBox* container = box.ContainingBlock();
  const float base = container != nullptr ? container->ContentWidth().ToFloat() : 0;
  const float margin = std::max(0.0f, LengthToFloat(style->extra().shape_margin, base));
  if (image != nullptr) {
    return std::make_shared<const FloatAreaShape>(FromImagePixels(
        *image->GetPixels(), style->extra().shape_image_threshold, reference.left, reference.top,
        reference.left + reference.width, reference.top + reference.height, margin, width,
        height));
  }
  if (spec->kind == runtime_base::ShapeSpec::kBasicShape && spec->shape != nullptr) {
    return std::make_shared<const FloatAreaShape>(
        BasicShapeArea(*spec->shape, reference, margin, width, height));
  }
  // A box keyword alone: the box itself, rounded by the border radii as they reach that box.
  const gfx2d::Rect rect{reference.left, reference.top, reference.left + reference.width,
                         reference.top + reference.height};
  gfx2d::Point radii[4];
  RoundBoxCorners(*style, box, kind, radii);
  return std::make_shared<const FloatAreaShape>(
      FromRoundedRect(rect, radii, margin, width, height));
}

FloatAreaShape FloatAreaShape::FromRoundedRect(const gfx2d::Rect& rect, const gfx2d::Point radii[4],
                                               float margin, float width, float height) {
  if (!(rect.right > rect.left) || !(rect.bottom > rect.top)) {
    return FloatAreaShape(Kind::kEmpty, 0, width, height);
  }
  FloatAreaShape area(Kind::kRoundedRect, margin, width, height);
  // Radii too large for a side shrink together until they fit; a corner with no rounding in one
  // axis stays sharp in both.
  area.rect_ = gfx2d::RoundedRectangle::MakeRectRadii(rect, radii);
  area.shape_rect_ = area.rect_;
  // The margin grows the rectangle and rounds each corner (a sharp one too) by it more.
  if (margin > 0) {
    gfx2d::Rect grown = area.rect_.rect();
    grown.left -= margin;
    grown.top -= margin;
    grown.right += margin;
    grown.bottom += margin;
    gfx2d::Point grown_radii[4];
    for (int i = 0; i < 4; ++i) {
      const gfx2d::Point r = area.rect_.radii(static_cast<Corner>(i));
      grown_radii[i] = {r.x + margin, r.y + margin};
    }
    area.rect_ = gfx2d::RoundedRectangle::MakeRectRadii(grown, grown_radii);
  }
  return area;
}

FloatAreaShape FloatAreaShape::FromPolygon(std::vector<Point> points, float margin, float width,
                                           float height) {
  if (points.size() < 3) return FloatAreaShape(Kind::kEmpty, 0, width, height);
  FloatAreaShape area(Kind::kPolygon, margin, width, height);
  area.points_ = std::move(points);
  return area;
}

FloatAreaShape FloatAreaShape::FromImagePixels(const gfx2d::Bitmap& pixels, float threshold,
                                               float left, float top, float right, float bottom,
                                               float margin, float width, float height) {
  const int32_t columns = pixels.width();
  const int32_t rows = pixels.height();
  if (columns <= 0 || rows <= 0 || !(right > left) || !(bottom > top)) {
    return FloatAreaShape(Kind::kEmpty, 0, width, height);
  }
  // Alpha above the threshold counts (a threshold of 0 takes every pixel not fully transparent).
  const float limit = std::clamp(threshold, 0.0f, 1.0f) * 255;
  const float column_width = (right - left) / static_cast<float>(columns);
  FloatAreaShape area(Kind::kRows, margin, width, height);
  area.rows_top_ = top;
  area.row_height_ = (bottom - top) / static_cast<float>(rows);
  area.rows_.reserve(rows);
  bool any = false;
  for (int32_t y = 0; y < rows; ++y) {
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t x = 0; x < columns; ++x) {
      if (static_cast<float>(pixels.GetColor(x, y) >> 24) > limit) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first < 0) {
      area.rows_.push_back({1, 0});
      continue;
    }
    any = true;
    area.rows_.push_back({left + column_width * static_cast<float>(first),
                          left + column_width * static_cast<float>(last + 1)});
  }
  if (!any) return FloatAreaShape(Kind::kEmpty, 0, width, height);
  return area;
}

bool FloatAreaShape::ExtentInBand(float top, float bottom, float* left, float* right) const {
  bottom = std::max(bottom, top);
  // The margin box clips the area.
  if (top >= height_ || bottom < 0 || (bottom == top && top == height_)) return false;
  top = std::max(top, 0.0f);
  bottom = std::min(bottom, height_);
  bool reached = false;
  switch (kind_) {
    case Kind::kEmpty:
      return false;
    case Kind::kRoundedRect:
      reached = RoundedRectExtent(rect_, top, bottom, left, right);
      break;
    case Kind::kPolygon:
      reached = PolygonExtent(margin_, top, bottom, left, right);
      break;
    case Kind::kRows:
      reached = RowsExtent(margin_, top, bottom, left, right);
      break;
  }
  if (!reached) return false;
  *left = std::max(*left, 0.0f);
  *right = std::min(*right, width_);
  return *left <= *right;
}

bool FloatAreaShape::UnclippedExtent(float top, float bottom, float margin, float* left,
                                     float* right) const {
  switch (kind_) {
    case Kind::kEmpty:
      return false;
    case Kind::kRoundedRect:
      return RoundedRectExtent(margin > 0 ? rect_ : shape_rect_, top, bottom, left, right);
    case Kind::kPolygon:
      return PolygonExtent(margin, top, bottom, left, right);
    case Kind::kRows:
      return RowsExtent(margin, top, bottom, left, right);
  }
  return false;
}

void FloatAreaShape::VerticalReach(float margin, float* top, float* bottom) const {
  *top = 0;
  *bottom = 0;
  switch (kind_) {
    case Kind::kEmpty:
      return;
    case Kind::kRoundedRect: {
      const gfx2d::Rect& r = (margin > 0 ? rect_ : shape_rect_).rect();
      *top = r.top;
      *bottom = r.bottom;
      return;
    }
    case Kind::kPolygon: {
      *top = std::numeric_limits<float>::infinity();
      *bottom = -std::numeric_limits<float>::infinity();
      for (const Point& p : points_) {
        *top = std::min(*top, p.y);
        *bottom = std::max(*bottom, p.y);
      }
      break;
    }
    case Kind::kRows:
      *top = rows_top_;
      *bottom = rows_top_ + row_height_ * static_cast<float>(rows_.size());
      break;
  }
  *top -= margin;
  *bottom += margin;
}

void FloatAreaShape::TraceBands(float margin, gfx2d::Path* path) const {
  float top = 0;
  float bottom = 0;
  VerticalReach(margin, &top, &bottom);
  if (!(bottom > top)) return;
  // Image rows are traced a row at a time; other shapes in bands of a pixel, at most 512 of them
  // (a taller shape in proportionally taller bands).
  constexpr int kMostBands = 512;
  float step = kind_ == Kind::kRows ? row_height_ : 1.0f;
  if ((bottom - top) / step > kMostBands) step = (bottom - top) / kMostBands;
  // Each run of bands the area reaches is one contour: down the left side, back up the right.
  std::vector<gfx2d::Point> lefts;
  std::vector<gfx2d::Point> rights;
  auto flush = [&lefts, &rights, path]() {
    if (lefts.empty()) return;
    path->MoveTo(lefts.front().x, lefts.front().y);
    for (size_t i = 1; i < lefts.size(); ++i) path->LineTo(lefts[i].x, lefts[i].y);
    for (size_t i = rights.size(); i-- > 0;) path->LineTo(rights[i].x, rights[i].y);
    path->Close();
    lefts.clear();
    rights.clear();
  };
  for (int band = 0; top + step * static_cast<float>(band) < bottom; ++band) {
    const float band_top = top + step * static_cast<float>(band);
    const float band_bottom = std::min(bottom, band_top + step);
    float left = 0;
    float right = 0;
    // A band of rows meets the row it starts in only: its bottom is the next row's top.
    const float probe_bottom = kind_ == Kind::kRows && margin <= 0 ? band_top : band_bottom;
    if (!UnclippedExtent(band_top, probe_bottom, margin, &left, &right) || left > right) {
      flush();
      continue;
    }
    lefts.push_back({left, band_top});
    lefts.push_back({left, band_bottom});
    rights.push_back({right, band_top});
    rights.push_back({right, band_bottom});
  }
  flush();
}

namespace {

// A rounded rectangle as a closed path from the top left corner's end on the top side,
// clockwise, each rounded corner a cubic curve.
void AppendRoundedRectPath(const gfx2d::RoundedRectangle& rounded, gfx2d::Path* path) {
  // The control points' distance along each radius that makes a cubic follow a quarter ellipse.
  constexpr float kHandle = 0.5522848f;
  const gfx2d::Rect& r = rounded.rect();
  const gfx2d::Point ul = rounded.radii(Corner::kUpperLeft);
  const gfx2d::Point ur = rounded.radii(Corner::kUpperRight);
  const gfx2d::Point lr = rounded.radii(Corner::kLowerRight);
  const gfx2d::Point ll = rounded.radii(Corner::kLowerLeft);
  path->MoveTo(r.left + ul.x, r.top);
  path->LineTo(r.right - ur.x, r.top);
  if (ur.x > 0 && ur.y > 0) {
    path->CubicTo(r.right - ur.x * (1 - kHandle), r.top, r.right, r.top + ur.y * (1 - kHandle),
                  r.right, r.top + ur.y);
  }
  path->LineTo(r.right, r.bottom - lr.y);
  if (lr.x > 0 && lr.y > 0) {
    path->CubicTo(r.right, r.bottom - lr.y * (1 - kHandle), r.right - lr.x * (1 - kHandle),
                  r.bottom, r.right - lr.x, r.bottom);
  }
  path->LineTo(r.left + ll.x, r.bottom);
  if (ll.x > 0 && ll.y > 0) {
    path->CubicTo(r.left + ll.x * (1 - kHandle), r.bottom, r.left, r.bottom - ll.y * (1 - kHandle),
                  r.left, r.bottom - ll.y);
  }
  path->LineTo(r.left, r.top + ul.y);
  if (ul.x > 0 && ul.y > 0) {
    path->CubicTo(r.left, r.top + ul.y * (1 - kHandle), r.left + ul.x * (1 - kHandle), r.top,
                  r.left + ul.x, r.top);
  }
  path->Close();
}

}  // namespace

void FloatAreaShape::BuildDisplayPaths(gfx2d::Path* shape, gfx2d::Path* margin_shape) const {
  shape->Reset();
  margin_shape->Reset();
  switch (kind_) {
    case Kind::kEmpty:
      return;
    case Kind::kRoundedRect:
      AppendRoundedRectPath(shape_rect_, shape);
      if (margin_ > 0) AppendRoundedRectPath(rect_, margin_shape);
      return;
    case Kind::kPolygon:
      shape->MoveTo(points_[0].x, points_[0].y);
      for (size_t i = 1; i < points_.size(); ++i) shape->LineTo(points_[i].x, points_[i].y);
      shape->Close();
      if (margin_ > 0) TraceBands(margin_, margin_shape);
      return;
    case Kind::kRows:
      TraceBands(0, shape);
      if (margin_ > 0) TraceBands(margin_, margin_shape);
      return;
  }
}

gfx2d::Rect FloatAreaShape::Bounds() const {
  gfx2d::Path shape;
  gfx2d::Path margin_shape;
  BuildDisplayPaths(&shape, &margin_shape);
  if (!margin_shape.IsEmpty()) return margin_shape.GetBounds();
  if (!shape.IsEmpty()) return shape.GetBounds();
  return {};
}

bool FloatAreaShape::RoundedRectExtent(const gfx2d::RoundedRectangle& rect, float top,
                                       float bottom, float* left, float* right) {
  const gfx2d::Rect& r = rect.rect();
  // A band touching the rectangle only at its bottom edge does not meet it.
  if (top >= r.bottom || bottom < r.top || (bottom == r.top && top < bottom)) return false;
  top = std::max(top, r.top);
  bottom = std::min(bottom, r.bottom);
  *left = r.left + LeastSideInset(rect, Corner::kUpperLeft, Corner::kLowerLeft, top, bottom);
  *right = r.right - LeastSideInset(rect, Corner::kUpperRight, Corner::kLowerRight, top, bottom);
  return true;
}

bool FloatAreaShape::PolygonExtent(float margin, float top, float bottom, float* left,
                                   float* right) const {
  const float low = top - margin;
  const float high = bottom + margin;
  float min_x = std::numeric_limits<float>::infinity();
  float max_x = -std::numeric_limits<float>::infinity();
  // Each edge's part inside the widened band: its ends there, or where it crosses the band's
  // top and bottom.
  for (size_t i = 0; i < points_.size(); ++i) {
    Point a = points_[i];
    Point b = points_[(i + 1) % points_.size()];
    if (a.y > b.y) std::swap(a, b);
    if (b.y < low || a.y > high) continue;
    auto x_at = [&a, &b](float y) {
      if (b.y == a.y) return a.x;
      return a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
    };
    const float from = x_at(std::max(a.y, low));
    const float to = b.y == a.y ? b.x : x_at(std::min(b.y, high));
    min_x = std::min({min_x, from, to});
    max_x = std::max({max_x, from, to});
  }
  if (min_x > max_x) return false;
  *left = min_x - margin;
  *right = max_x + margin;
  return true;
}

bool FloatAreaShape::RowsExtent(float margin, float top, float bottom, float* left,
                                float* right) const {
  // The rows the band widened by the margin meets (a band of no height meets the row it is in),
  // their extents joined and grown by the margin.
  const float low = top - margin;
  const float high = bottom + margin;
  const auto count = static_cast<int64_t>(rows_.size());
  int64_t first = static_cast<int64_t>(std::floor((low - rows_top_) / row_height_));
  int64_t last = high > low ? static_cast<int64_t>(std::ceil((high - rows_top_) / row_height_)) - 1
                            : first;
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, count - 1);
  float min_x = std::numeric_limits<float>::infinity();
  float max_x = -std::numeric_limits<float>::infinity();
  for (int64_t i = first; i <= last; ++i) {
    const Row& row = rows_[static_cast<size_t>(i)];
    if (row.left > row.right) continue;
    min_x = std::min(min_x, row.left);
    max_x = std::max(max_x, row.right);
  }
  if (min_x > max_x) return false;
  *left = min_x - margin;
  *right = max_x + margin;
  return true;
}

}  // namespace engine
