// Box effects: corner radii, transforms, shadows and filters read from a computed style and
// bounded for painting.

#include "runtime_base/layout/box_effects.h"

#include <math.h>

#include <algorithm>

#include "gfx2d/image_filter.h"
#include "gfx2d/paint.h"
#include "gfx2d/path.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/layout_lengths.h"
#include "runtime_base/style/style_shadow_data.h"
#include "runtime_base/style/style_transform_data.h"

namespace runtime_base {
namespace {

// Sides in the order of the reach and inset arrays.
constexpr int kTop = 0;
constexpr int kRight = 1;
constexpr int kBottom = 2;
constexpr int kLeft = 3;

// A page's number held to what painting can use: NaN as `fallback`, the rest within ±limit.
float Bounded(double value, float limit, float fallback = 0) {
  if (std::isnan(value)) return fallback;
  return static_cast<float>(
      std::clamp(value, -static_cast<double>(limit), static_cast<double>(limit)));
}

// A blur radius as the standard deviation the blur draws with (half the radius), bounded.
float SigmaOfBlurRadius(float radius) {
  return std::clamp(Bounded(radius, kMaxShadowBlur), 0.0f, kMaxShadowBlur) / 2;
}

}  // namespace

bool HasRoundedCorners(const ComputedStyle& style) {
  // A calculated radius may round; a fixed or percentage one rounds when positive.
  auto rounds = [](const Length& length) {
    return length.IsCalculated() || (length.HasValue() && length.Value() > 0);
  };
  for (const LengthPair& corner : style.box().edges.corners) {
    if (rounds(corner.first) && rounds(corner.second)) return true;
  }
  return false;
}

gfx2d::RoundedRectangle BorderBoxRounding(const ComputedStyle& style, const gfx2d::Rect& rect) {
  if (!HasRoundedCorners(style)) return gfx2d::RoundedRectangle::MakeRect(rect);
  // The style keeps top-left, top-right, bottom-left, bottom-right; the shape goes clockwise.
  const LengthPair* corners = style.box().edges.corners;
  const int order[4] = {0, 1, 3, 2};
  gfx2d::Point radii[4];
  for (int i = 0; i < 4; ++i) {
    const LengthPair& corner = corners[order[i]];
    const float x = LengthToFloat(corner.first, rect.width());
    const float y = LengthToFloat(corner.second, rect.height());
    // A radius that is not finite rounds nothing; the shape scales the rest down together.
    radii[i] = {std::isfinite(x) ? std::max(0.0f, x) : 0, std::isfinite(y) ? std::max(0.0f, y) : 0};
  }
  return gfx2d::RoundedRectangle::MakeRectRadii(rect, radii);
}

gfx2d::RoundedRectangle InsetRounding(const gfx2d::RoundedRectangle& outer,
                                      const float (&insets)[4]) {
  const gfx2d::Rect& r = outer.rect();
  const gfx2d::Rect rect =
      gfx2d::Rect::MakeLTRB(r.left + insets[kLeft], r.top + insets[kTop], r.right - insets[kRight],
                            r.bottom - insets[kBottom]);
  if (rect.IsEmpty()) return gfx2d::RoundedRectangle();
  // Each corner's horizontal radius shrinks by the inset of its vertical side, its vertical
  // radius by that of its horizontal side (upper-left, upper-right, lower-right, lower-left).
  const int x_side[4] = {kLeft, kRight, kRight, kLeft};
  const int y_side[4] = {kTop, kTop, kBottom, kBottom};
  gfx2d::Point radii[4];
  for (int i = 0; i < 4; ++i) {
    const gfx2d::Point given = outer.radii(static_cast<gfx2d::RoundedRectangle::Corner>(i));
    // A square corner stays square when the shape grows.
    if (given.x <= 0 || given.y <= 0) continue;
    radii[i] = {std::max(0.0f, given.x - insets[x_side[i]]),
                std::max(0.0f, given.y - insets[y_side[i]])};
  }
  return gfx2d::RoundedRectangle::MakeRectRadii(rect, radii);
}

bool HasBoxTransform(const ComputedStyle& style) {
  const TransformData& transform = *style.extra().transform;
  return !transform.operations.empty() || transform.translate.has_value() ||
         transform.rotate.has_value() || transform.scale.has_value();
}

namespace {

// The 4x4 matrix of a style with a transform, for a box whose border box is `border_box`: about
// the transform origin, the translate, rotate and scale properties then the transform list,
// seen through `perspective` when given.
TransformMatrix TransformMatrixOf(const ComputedStyle& style, const gfx2d::Rect& border_box,
                                  const BoxPerspective* perspective) {
  const TransformData& data = *style.extra().transform;
  const float width = border_box.width();
  const float height = border_box.height();
  const double origin_x = border_box.left + LengthToFloat(data.origin_x, width);
  const double origin_y = border_box.top + LengthToFloat(data.origin_y, height);
  // About the origin: the translate, rotate and scale properties, then the list.
  TransformMatrix m;
  m.Translate3d(origin_x, origin_y, data.origin_z);
  if (data.translate.has_value()) {
    m.Translate3d(LengthToFloat(data.translate->x, width), LengthToFloat(data.translate->y, height),
                  data.translate->z);
  }
  if (data.rotate.has_value()) {
    m.RotateAxisAngle(data.rotate->axis_x, data.rotate->axis_y, data.rotate->axis_z,
                      data.rotate->angle);
  }
  if (data.scale.has_value()) m.Scale3d(data.scale->x, data.scale->y, data.scale->z);
  ApplyTransformOperations(data.operations, width, height, &m);
  m.Translate3d(-origin_x, -origin_y, -data.origin_z);
  if (perspective != nullptr && perspective->distance > 0) {
    // The parent's perspective about its vanishing point, before the box's own transform.
    TransformMatrix seen;
    seen.Translate3d(perspective->origin.x, perspective->origin.y, 0);
    TransformMatrix depth;
    depth.m[2][3] = -1.0 / perspective->distance;
    seen.Multiply(depth);
    seen.Translate3d(-perspective->origin.x, -perspective->origin.y, 0);
    seen.Multiply(m);
    m = seen;
  }
  return m;
}

bool HidesBackFace(const ComputedStyle& style) { return (style.extra().bits_a & (1u << 3)) != 0; }

// What a layer paints through for the 4x4 matrix `m`: nothing when its back faces the viewer
// and `hide_back` is set, or when it is not finite or not invertible once flattened; else the
// 2D matrix of `m` flattened onto the plane.
TransformUse FlattenedTransform(const TransformMatrix& m, bool hide_back, gfx2d::Matrix* matrix) {
  // The back faces the viewer where the inverse turns the plane's normal away (its z-z entry is
  // negative). Mirroring in the plane alone keeps the front.
  TransformMatrix inverse_3d;
  if (hide_back && m.Invert(&inverse_3d) && inverse_3d.m[2][2] < 0) return TransformUse::kHides;
  // Flattened onto the plane: z in and out is dropped, the perspective row kept.
  const double entries[9] = {m.m[0][0], m.m[1][0], m.m[3][0], m.m[0][1], m.m[1][1],
                             m.m[3][1], m.m[0][3], m.m[1][3], m.m[3][3]};
  for (double entry : entries) {
    if (!std::isfinite(entry) || std::fabs(entry) > 1e12) return TransformUse::kHides;
  }
  *matrix = gfx2d::Matrix::MakeAll(static_cast<float>(entries[0]), static_cast<float>(entries[1]),
                                   static_cast<float>(entries[2]), static_cast<float>(entries[3]),
                                   static_cast<float>(entries[4]), static_cast<float>(entries[5]),
                                   static_cast<float>(entries[6]), static_cast<float>(entries[7]),
                                   static_cast<float>(entries[8]));
  gfx2d::Matrix inverse;
  if (!matrix->IsFinite() || !matrix->Invert(&inverse)) return TransformUse::kHides;
  return TransformUse::kApplies;
}

// The parent's border box, in the coordinates `border_box` (the box's) is given in: the box's
// place in it taken back off, and the parent's scroll put back, as its contents are painted
// scrolled.
bool ParentBorderBoxOf(const LayoutNodeBase& box, const gfx2d::Rect& border_box, gfx2d::Rect* out) {
  const LayoutNodeBase* parent = box.parent();
  const LayoutBoxGeometry* geometry = box.box_geometry();
  if (parent == nullptr || geometry == nullptr || parent->box_geometry() == nullptr) return false;
  const LayoutBoxGeometry& parent_geometry = *parent->box_geometry();
  const SubpixelPoint scroll = parent->ContentsScrollOffset();
  const float left =
      border_box.left - PhysicalFrameLocation(box).first.ToFloat() + scroll.x().ToFloat();
  const float top =
      border_box.top - PhysicalFrameLocation(box).second.ToFloat() + scroll.y().ToFloat();
  *out = gfx2d::Rect::MakeXYWH(left, top, parent_geometry.frame_rect.size.first.ToFloat(),
                               parent_geometry.frame_rect.size.second.ToFloat());
  return true;
}

// How many boxes up a shared 3D space reaches; past them the boxes are flattened as if their
// parent did not preserve 3D, so a deep tree costs a bounded walk per box.
constexpr int kMaxSharedSpaceDepth = 32;

TransformMatrix SharedSpaceTransform(const LayoutNodeBase& box, const gfx2d::Rect& border_box,
                                     int depth);

}  // namespace

TransformUse BoxTransformOf(const ComputedStyle& style, const gfx2d::Rect& border_box,
                            gfx2d::Matrix* matrix, const BoxPerspective* perspective) {
  if (!HasBoxTransform(style)) return TransformUse::kNone;
  return FlattenedTransform(TransformMatrixOf(style, border_box, perspective), HidesBackFace(style),
                            matrix);
}

bool UsedPreserves3D(const LayoutNodeBase& box) {
  const ComputedStyle* style = box.style();
  if (style == nullptr || ((style->extra().bits_a >> 20) & 1u) == 0) return false;
  // A box that groups what it holds (to fade, filter, cut, mask, blend, isolate, reflect or clip
  // it) flattens it first.
  const ExtraData& extra = style->extra();
  const EdgeImageData* mask_box_image = extra.mask_image.get();
  const bool groups = !(extra.opacity >= 1) ||
                      (extra.filter.get() != nullptr && !extra.filter->operations.empty()) ||
                      extra.clip_path.get() != nullptr || extra.mask_layers.image != nullptr ||
                      (mask_box_image != nullptr && mask_box_image->image() != nullptr) ||
                      (extra.bits_b & 31u) != 0 || BoxIsolates(*style) ||
                      extra.box_reflect.get() != nullptr ||
                      box.HasFlagA(LayoutNodeBase::kClipsOverflow);
  return !groups;
}

namespace {

// The box's transform in the 3D space it shares with its parents that preserve 3D: their
// accumulated matrix times its own (the identity without a transform), at most `depth` of them.
TransformMatrix SharedSpaceTransform(const LayoutNodeBase& box, const gfx2d::Rect& border_box,
                                     int depth) {
  TransformMatrix own;
  if (box.style() != nullptr && HasBoxTransform(*box.style())) {
    BoxPerspective perspective;
    const bool seen = ParentPerspectiveOf(box, border_box, &perspective);
    own = TransformMatrixOf(*box.style(), border_box, seen ? &perspective : nullptr);
  }
  const LayoutNodeBase* parent = box.parent();
  gfx2d::Rect parent_box;
  if (depth <= 0 || parent == nullptr || !UsedPreserves3D(*parent) ||
      !ParentBorderBoxOf(box, border_box, &parent_box)) {
    return own;
  }
  TransformMatrix shared = SharedSpaceTransform(*parent, parent_box, depth - 1);
  shared.Multiply(own);
  return shared;
}

}  // namespace

bool ParentPerspectiveOf(const LayoutNodeBase& box, const gfx2d::Rect& border_box,
                         BoxPerspective* out) {
  const LayoutNodeBase* parent = box.parent();
  const LayoutBoxGeometry* geometry = box.box_geometry();
  if (parent == nullptr || parent->style() == nullptr || geometry == nullptr) return false;
  const LayoutBoxGeometry* parent_geometry = parent->box_geometry();
  const ExtraData& extra = parent->style()->extra();
  if (parent_geometry == nullptr || !(extra.perspective > 0) || !std::isfinite(extra.perspective)) {
    return false;
  }
  // The parent's border box: the box's place in it taken back off, and the parent's scroll put
  // back, as its contents are painted scrolled.
  const SubpixelPoint scroll = parent->ContentsScrollOffset();
  const float left =
      border_box.left - PhysicalFrameLocation(box).first.ToFloat() + scroll.x().ToFloat();
  const float top =
      border_box.top - PhysicalFrameLocation(box).second.ToFloat() + scroll.y().ToFloat();
  const float width = parent_geometry->frame_rect.size.first.ToFloat();
  const float height = parent_geometry->frame_rect.size.second.ToFloat();
  out->distance = std::max(1.0f, Bounded(extra.perspective, 1e7f));
  out->origin = {left + Bounded(LengthToFloat(extra.perspective_origin.first, width), 1e7f),
                 top + Bounded(LengthToFloat(extra.perspective_origin.second, height), 1e7f)};
  return true;
}

TransformUse BoxTransformOf(const LayoutNodeBase& box, const gfx2d::Rect& border_box,
                            gfx2d::Matrix* matrix) {
  if (box.style() == nullptr || !HasBoxTransform(*box.style())) return TransformUse::kNone;
  const LayoutNodeBase* parent = box.parent();
  gfx2d::Rect parent_box;
  if (parent == nullptr || !UsedPreserves3D(*parent) ||
      !ParentBorderBoxOf(box, border_box, &parent_box)) {
    BoxPerspective perspective;
    const bool seen = ParentPerspectiveOf(box, border_box, &perspective);
    return BoxTransformOf(*box.style(), border_box, matrix, seen ? &perspective : nullptr);
  }
  // In a shared 3D space the box is placed by the whole space's matrix, flattened once; its
  // parent's layer already paints through its own flattened matrix, which is taken back off.
  gfx2d::Matrix whole;
  const TransformUse use =
      FlattenedTransform(SharedSpaceTransform(box, border_box, kMaxSharedSpaceDepth),
                         HidesBackFace(*box.style()), &whole);
  if (use != TransformUse::kApplies) return use;
  gfx2d::Matrix context;
  gfx2d::Matrix undo_context;
  if (FlattenedTransform(SharedSpaceTransform(*parent, parent_box, kMaxSharedSpaceDepth - 1), false,
                         &context) != TransformUse::kApplies ||
      !context.Invert(&undo_context)) {
    return TransformUse::kHides;
  }
  *matrix = gfx2d::Matrix::Concat(undo_context, whole);
  if (!matrix->IsFinite()) return TransformUse::kHides;
  return TransformUse::kApplies;
}

bool BoxDepthOf(const LayoutNodeBase& box, const gfx2d::Rect& border_box, double* depth) {
  const TransformMatrix m = SharedSpaceTransform(box, border_box, kMaxSharedSpaceDepth);
  const double x = (border_box.left + border_box.right) / 2.0;
  const double y = (border_box.top + border_box.bottom) / 2.0;
  const double z = m.m[0][2] * x + m.m[1][2] * y + m.m[3][2];
  const double w = m.m[0][3] * x + m.m[1][3] * y + m.m[3][3];
  if (!std::isfinite(z) || !std::isfinite(w) || !(w > 0)) return false;
  *depth = z / w;
  return true;
}

float BoxOpacityOf(const ComputedStyle& style) {
  const float opacity = style.extra().opacity;
  if (std::isnan(opacity)) return 1;
  return std::clamp(opacity, 0.0f, 1.0f);
}

namespace {

std::vector<gfx2d::FilterOperation> FilterOperationsOf(const ComputedStyle& style,
                                                       const FilterOperationList* list) {
  std::vector<gfx2d::FilterOperation> out;
  if (list == nullptr) return out;
  using Type = gfx2d::FilterOperationType;
  for (const FilterOperation& op : list->operations) {
    // Amounts of 0..1 operations saturate at 1; the others may grow, within reason.
    const float amount = Bounded(op.amount, 1e4f);
    const float unit = std::clamp(amount, 0.0f, 1.0f);
    const float positive = std::max(0.0f, amount);
    switch (op.kind) {
      case FilterOperation::kReference:
        // A url() names a filter element, and the document has none to name: a list that
        // refers to a missing one is ignored whole, so the box paints unfiltered.
        return {};
      case FilterOperation::kGrayscale:
        out.push_back(gfx2d::FilterOperation::MakeAmount(Type::kGrayscale, unit));
        break;
      case FilterOperation::kSepia:
        out.push_back(gfx2d::FilterOperation::MakeAmount(Type::kSepia, unit));
        break;
      case FilterOperation::kSaturate:
        out.push_back(gfx2d::FilterOperation::MakeAmount(Type::kSaturate, positive));
        break;
      case FilterOperation::kHueRotate:
        out.push_back(gfx2d::FilterOperation::MakeAmount(
            Type::kHueRotate,
            std::isfinite(op.amount) ? static_cast<float>(fmod(op.amount, 360)) : 0));
        break;
      case FilterOperation::kInvert:
        out.push_back(gfx2d::FilterOperation::MakeAmount(Type::kInvert, unit));
        break;
      case FilterOperation::kOpacity:
        out.push_back(gfx2d::FilterOperation::MakeAmount(Type::kOpacity, unit));
        break;
      case FilterOperation::kBrightness:
        out.push_back(gfx2d::FilterOperation::MakeAmount(Type::kBrightness, positive));
        break;
      case FilterOperation::kContrast:
        out.push_back(gfx2d::FilterOperation::MakeAmount(Type::kContrast, positive));
        break;
      case FilterOperation::kBlur: {
        // The blur's length is its standard deviation.
        const float sigma = std::clamp(Bounded(op.amount, kMaxShadowBlur), 0.0f, kMaxShadowBlur);
        if (sigma > 0) out.push_back(gfx2d::FilterOperation::MakeBlur(sigma));
        break;
      }
      case FilterOperation::kDropShadow: {
        const ShadowRecord& shadow = op.shadow;
        const uint32_t color = shadow.color.Resolve(style.font().color);
        out.push_back(gfx2d::FilterOperation::MakeDropShadow(
            {Bounded(shadow.x, kMaxEffectReach), Bounded(shadow.y, kMaxEffectReach)},
            SigmaOfBlurRadius(shadow.blur), color));
        break;
      }
      case FilterOperation::kNone:
        break;
    }
  }
  return out;
}

}  // namespace

std::vector<gfx2d::FilterOperation> BoxFilterOperations(const ComputedStyle& style) {
  return FilterOperationsOf(style, style.extra().filter.get());
}

std::vector<gfx2d::FilterOperation> BoxBackdropFilterOperations(const ComputedStyle& style) {
  return FilterOperationsOf(style, style.extra().backdrop_filter.get());
}

float FilterReach(const std::vector<gfx2d::FilterOperation>& operations) {
  float reach = 0;
  for (const gfx2d::FilterOperation& op : operations) {
    if (op.type == gfx2d::FilterOperationType::kBlur) {
      reach += 3 * op.amount;
    } else if (op.type == gfx2d::FilterOperationType::kDropShadow) {
      reach += 3 * op.amount +
               std::max(std::fabs(op.drop_shadow_offset.x), std::fabs(op.drop_shadow_offset.y));
    }
  }
  return std::min(reach + 1, 2 * kMaxEffectReach);
}

namespace {

// One box shadow's numbers, bounded; false for one that draws nothing.
struct ShadowGeometry {
  float dx;
  float dy;
  float spread;
  float sigma;
  uint32_t color;
};
bool ShadowGeometryOf(const ShadowRecord& shadow, uint32_t current_color, ShadowGeometry* out) {
  out->color = shadow.color.Resolve(current_color);
  if ((out->color >> 24) == 0) return false;
  if (!std::isfinite(shadow.x) || !std::isfinite(shadow.y) || !std::isfinite(shadow.spread) ||
      !std::isfinite(shadow.blur)) {
    return false;
  }
  out->dx = Bounded(shadow.x, kMaxEffectReach);
  out->dy = Bounded(shadow.y, kMaxEffectReach);
  out->spread = Bounded(shadow.spread, kMaxEffectReach);
  out->sigma = SigmaOfBlurRadius(shadow.blur);
  return true;
}

gfx2d::Paint ShadowPaint(const ShadowGeometry& shadow) {
  gfx2d::Paint paint(shadow.color);
  paint.SetAntiAlias(true);
  if (shadow.sigma > 0) {
    paint.SetImageFilter(gfx2d::ImageFilter::MakeBlur(shadow.sigma, shadow.sigma, nullptr));
  }
  return paint;
}

gfx2d::Rect Outset(const gfx2d::Rect& rect, float by) {
  return gfx2d::Rect::MakeLTRB(rect.left - by, rect.top - by, rect.right + by, rect.bottom + by);
}

}  // namespace

void OuterShadowReach(const ComputedStyle& style, float (&reach)[4]) {
  for (float& side : reach) side = 0;
  const ShadowRecordList* shadows = style.extra().box_shadows.get();
  if (shadows == nullptr) return;
  for (const ShadowRecord& data : shadows->shadows) {
    ShadowGeometry shadow;
    if (data.inset || !ShadowGeometryOf(data, style.font().color, &shadow)) continue;
    const float grown = std::max(0.0f, shadow.spread + 3 * shadow.sigma + 1);
    reach[kTop] = std::max(reach[kTop], grown - shadow.dy);
    reach[kRight] = std::max(reach[kRight], grown + shadow.dx);
    reach[kBottom] = std::max(reach[kBottom], grown + shadow.dy);
    reach[kLeft] = std::max(reach[kLeft], grown - shadow.dx);
  }
}

void DrawOuterBoxShadows(const ComputedStyle& style, const gfx2d::RoundedRectangle& outer,
                         gfx2d::Canvas* canvas, uint8_t alpha) {
  const ShadowRecordList* shadows = style.extra().box_shadows.get();
  if (shadows == nullptr || outer.IsEmpty()) return;
  for (auto it = shadows->shadows.rbegin(); it != shadows->shadows.rend(); ++it) {
    ShadowGeometry shadow;
    if (it->inset || !ShadowGeometryOf(*it, style.font().color, &shadow)) continue;
    if (alpha != 255) {
      const uint32_t a = ((shadow.color >> 24) * alpha + 127) / 255;
      if (a == 0) continue;
      shadow.color = (shadow.color & 0xFFFFFFu) | (a << 24);
    }
    const float grow[4] = {-shadow.spread, -shadow.spread, -shadow.spread, -shadow.spread};
    const gfx2d::RoundedRectangle shape =
        InsetRounding(outer, grow).MakeOffset(shadow.dx, shadow.dy);
    if (shape.IsEmpty()) continue;
    // Blurred whole, then taken away under the box by a layer of the box's shape that meets
    // the shadow's layer out of it: the blur must not see the hole. Note: drawing the shape
    // straight out of the shadow's layer, with no layer of its own, measures slower.
    const gfx2d::Rect area = Outset(shape.rect(), 3 * shadow.sigma + 1);
    canvas->SaveLayer(&area, nullptr);
    canvas->DrawRRect(shape, ShadowPaint(shadow));
    gfx2d::Paint erase;
    erase.SetBlendMode(gfx2d::BlendMode::kDstOut);
    canvas->SaveLayer(&area, &erase);
    gfx2d::Paint box(0xFF000000u);
    box.SetAntiAlias(true);
    canvas->DrawRRect(outer, box);
    canvas->Restore();
    canvas->Restore();
  }
}

void DrawInsetBoxShadows(const ComputedStyle& style, const gfx2d::RoundedRectangle& padding_box,
                         gfx2d::Canvas* canvas) {
  const ShadowRecordList* shadows = style.extra().box_shadows.get();
  if (shadows == nullptr || padding_box.IsEmpty()) return;
  for (auto it = shadows->shadows.rbegin(); it != shadows->shadows.rend(); ++it) {
    ShadowGeometry shadow;
    if (!it->inset || !ShadowGeometryOf(*it, style.font().color, &shadow)) continue;
    // The hole the shadow leaves: the padding box moved and shrunk by the spread.
    const float shrink[4] = {shadow.spread, shadow.spread, shadow.spread, shadow.spread};
    const gfx2d::RoundedRectangle hole =
        InsetRounding(padding_box, shrink).MakeOffset(shadow.dx, shadow.dy);
    const float reach = 3 * shadow.sigma + 1;
    const gfx2d::Rect area = Outset(padding_box.rect(), reach);
    // The area around the hole, as far out as the blur reads, drawn whole then kept inside the
    // padding box.
    gfx2d::Path frame;
    frame.SetFillType(gfx2d::Path::FillType::kEvenOdd);
    frame.AddRect(Outset(area, std::fabs(shadow.dx) + std::fabs(shadow.dy) + reach));
    if (!hole.IsEmpty()) frame.AddRRect(hole);
    // The padding box's shape first, then the shadow's layer meeting it, so only the shadow
    // inside the shape stays.
    canvas->SaveLayer(&area, nullptr);
    gfx2d::Paint shape(0xFF000000u);
    shape.SetAntiAlias(true);
    canvas->DrawRRect(padding_box, shape);
    gfx2d::Paint within;
    within.SetBlendMode(gfx2d::BlendMode::kSrcIn);
    canvas->SaveLayer(&area, &within);
    canvas->DrawPath(frame, ShadowPaint(shadow));
    canvas->Restore();
    canvas->Restore();
  }
}

bool TextShadowLayer(const ShadowRecord& shadow, uint32_t current_color, gfx2d::Rect* bounds,
                     gfx2d::Paint* paint, float* dx, float* dy) {
  ShadowGeometry geometry;
  if (!ShadowGeometryOf(shadow, current_color, &geometry)) return false;
  *dx = geometry.dx;
  *dy = geometry.dy;
  const float reach = 3 * geometry.sigma + 1;
  *bounds = Outset(bounds->MakeOffset(geometry.dx, geometry.dy), reach);
  // What the glyphs draw takes the shadow's colour (their alpha kept), then blurs.
  paint->SetColorFilter(gfx2d::ColorFilter::MakeMode(geometry.color, gfx2d::BlendMode::kSrcIn));
  if (geometry.sigma > 0) {
    paint->SetImageFilter(gfx2d::ImageFilter::MakeBlur(geometry.sigma, geometry.sigma, nullptr));
  }
  return true;
}

gfx2d::Rect TextShadowBounds(const ComputedStyle& style, const gfx2d::Rect& bounds) {
  const ShadowRecordList* shadows = style.inherited_extra().text_shadows.get();
  if (shadows == nullptr) return bounds;
  gfx2d::Rect all = bounds;
  for (const ShadowRecord& shadow : shadows->shadows) {
    gfx2d::Rect area = bounds;
    gfx2d::Paint paint;
    float dx = 0;
    float dy = 0;
    if (!TextShadowLayer(shadow, style.font().color, &area, &paint, &dx, &dy)) continue;
    all = gfx2d::Rect::MakeLTRB(std::min(all.left, area.left), std::min(all.top, area.top),
                                std::max(all.right, area.right), std::max(all.bottom, area.bottom));
  }
  return all;
}

}  // namespace runtime_base
