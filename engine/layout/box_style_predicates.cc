// Style predicates layout uses to decide what a style change costs (box_style_predicates.h).

#include "engine/layout/box_style_predicates.h"

#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/style_ids.h"
#include "runtime_base/layout/layout_lengths.h"
#include "runtime_base/style/style_groups.h"

namespace engine {

using runtime_base::EdgeImageData;
using runtime_base::ExtraData;
using runtime_base::Length;

namespace {

// Any non-zero value counts here, negative ones included, so -2 passes this test while
// IsPositiveOrCalculated refuses it. Value() is read only for a length that is not calculated and
// has a value; a length without one answers false.
bool IsNonZeroLength(const Length& length) {
  return length.IsCalculated() || (length.HasValue() && length.Value() != 0);
}

bool NonEmptyFilter(const runtime_base::FilterOperationList* list) {
  return list != nullptr && !list->operations.empty();
}

// Compares each announced property with each one asked for and stops at the first match, so an
// empty hint list answers false. The caller's list decides what counts: opacity for
// HasGroupingEffect, the transform-like ids for HasTransformEffect.
bool WillChangeNames(const ExtraData& extra, std::initializer_list<int32_t> properties) {
  for (int32_t named : extra.change_hints.properties) {
    for (int32_t property : properties) {
      if (named == property) return true;
    }
  }
  return false;
}

// preserve-3d: extra word A bit 20.
bool AsksPreserve3D(const ComputedStyle& style) { return ((style.extra().bits_a >> 20) & 1u) != 0; }

}  // namespace

bool IsPositiveOrCalculated(const Length& length) {
  if (length.IsNone()) return false;
  if (length.IsCalculated()) return true;
  return length.Value() > 0;
}

bool IsNonZero(const runtime_base::ImageSideQuad& outsets) {
  for (const runtime_base::ImageSide& side : outsets) {
    // Kind 1 selects the number and leaves the length unread: a side of kind 1 with number 0 and
    // length 4 counts as zero. For other kinds the number is ignored.
    if (side.kind == 1 ? side.number != 0 : IsNonZeroLength(side.length)) return true;
  }
  return false;
}

bool HasBorderRadius(const ComputedStyle& style) {
  for (const runtime_base::LengthPair& corner : style.box().edges.corners) {
    if (IsNonZeroLength(corner.first)) return true;
  }
  return false;
}

bool DrawnWidthsEqual(const ComputedStyle& a, const ComputedStyle& b) {
  const runtime_base::EdgeRecord* x = a.box().edges.edges;
  const runtime_base::EdgeRecord* y = b.box().edges.edges;
  // Sides are stored left, right, top, bottom; compared left, top, right, bottom.
  for (int side : {runtime_base::kLeftSide, runtime_base::kTopSide, runtime_base::kRightSide,
                   runtime_base::kBottomSide}) {
    // Line styles matter only through the used width: a 4-pixel solid side equals a 4-pixel double
    // one, while 4 against 5 pixels ends the loop with false.
    if (x[side].UsedWidth() != y[side].UsedWidth()) return false;
  }
  return true;
}

bool HasOutline(const ComputedStyle& style) {
  const runtime_base::OutlineRecord& outline = style.extra().outline;
  if (outline.LineStyleKind() < runtime_base::kEdgeStyleInset) return false;
  // Widths are held in 64ths of a pixel and the division drops the fraction: 40 units give 0 and
  // draw no outline, 128 units give 2.
  const uint32_t whole_pixels = outline.edge.WidthUnits() / 64;
  return (whole_pixels & 0xFFFF) != 0;
}

bool HasBorderImageOutsets(const ComputedStyle& style) {
  const EdgeImageData* image = style.box().edges.image.get();
  // The outsets are read last, because without an image there is nothing for them to push
  // outwards.
  return image != nullptr && image->image() != nullptr && IsNonZero(image->outsets);
}

bool HasVisualOverflowEffect(const ComputedStyle& style) {
  const runtime_base::ShadowRecordList* shadows = style.extra().box_shadows.get();
  return (shadows != nullptr && !shadows->shadows.empty()) || HasBorderImageOutsets(style) ||
         HasOutline(style);
}

bool HasPercentageInlinePadding(const ComputedStyle& style) {
  const Length& start = runtime_base::LengthQuadStart(style.box().paddings, style.GetWritingMode(),
                                                      !style.IsRightToLeft());
  const Length& end = runtime_base::LengthQuadEnd(style.box().paddings, style.GetWritingMode(),
                                                  !style.IsRightToLeft());
  // Percentages are recognised by the kind of length, not by its number, and one inline side is
  // enough. Block-side paddings are not looked at.
  return start.IsPercent() || start.IsCalculated() || end.IsPercent() || end.IsCalculated();
}

bool HasGroupingEffect(const ComputedStyle& style) {
  const ExtraData& extra = style.extra();
  // overflow-x: word 1 bits 25-27, visible 0.
  if (style.Bits(1, 25, 3) != 0) return true;
  if (NonEmptyFilter(extra.filter.get())) return true;
  if (extra.box_reflect.get() != nullptr) return true;
  // The negated comparison also answers true for a NaN, which a plain "less than 1" would not. An
  // opacity of 0.9 groups, exactly 1 does not.
  if (!(extra.opacity >= 1)) return true;
  if (WillChangeNames(extra, {kPropertyOpacity})) return true;
  // A running opacity animation (animation flags bit 20).
  return (extra.animation_flags & (1u << 20)) != 0;
}

bool UsedPreserves3D(const ComputedStyle& style) {
  // Grouping flattens the children, so a style with the preserve-3d bit and opacity 0.9 answers
  // false. HasTransformEffect asks this function rather than the raw bit, and so follows the same
  // rule.
  return AsksPreserve3D(style) && !HasGroupingEffect(style);
}

bool HasTransformEffect(const ComputedStyle& style) {
  const ExtraData& extra = style.extra();
  // The transform group is dereferenced without a null test, unlike the filter, shadow and image
  // references, so a style needs one even when it transforms nothing.
  const runtime_base::TransformData& transform = *extra.transform;
  if (!transform.operations.empty()) return true;
  // A running transform-like animation (animation flags bit 21).
  if ((extra.animation_flags & (1u << 21)) != 0) return true;
  if (transform.translate.has_value() || transform.rotate.has_value() ||
      transform.scale.has_value()) {
    return true;
  }
  if (UsedPreserves3D(style)) return true;
  if (extra.perspective > 0) return true;
  return WillChangeNames(
      extra, {kPropertyOffsetPath, kPropertyOffsetPosition, kPropertyPerspective, kPropertyRotate,
              kPropertyScale, kPropertyTransform, kPropertyTranslate});
}

bool HasMask(const ComputedStyle& style) {
  const ExtraData& extra = style.extra();
  if (extra.mask_layers.image != nullptr) return true;
  const EdgeImageData* mask_box = extra.mask_image.get();
  return mask_box != nullptr && mask_box->image() != nullptr;
}

bool HasBoxDecorations(const ComputedStyle& style) {
  for (const runtime_base::EdgeRecord& edge : style.box().edges.edges) {
    // This reads the stored width, not the used width that DrawnWidthsEqual compares: a hidden
    // border 3 pixels wide counts as a decoration although its used width is 0.
    if (edge.WidthUnits() != 0 && edge.LineStyle() != runtime_base::kEdgeStyleNone) return true;
  }
  const EdgeImageData* image = style.box().edges.image.get();
  if (image != nullptr && image->image() != nullptr && (image->flags & 1u) != 0) return true;
  if (HasBorderRadius(style) || HasOutline(style)) return true;
  if (AppearanceKind(style) != 0) return true;
  const ExtraData& extra = style.extra();
  const runtime_base::ShadowRecordList* shadows = extra.box_shadows.get();
  // Shadows are tested directly instead of through HasVisualOverflowEffect, which would also let
  // border-image outsets count as a decoration.
  if (shadows != nullptr && !shadows->shadows.empty()) return true;
  if (NonEmptyFilter(extra.filter.get())) return true;
  if (extra.box_reflect.get() != nullptr) return true;
  if (NonEmptyFilter(extra.backdrop_filter.get())) return true;
  // resize: extra word B bits 25-26, none 0.
  return ((extra.bits_b >> 25) & 3u) != 0;
}

}  // namespace engine
