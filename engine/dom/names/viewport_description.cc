#include "engine/dom/names/viewport_description.h"

#include <algorithm>

namespace engine {

namespace {

using runtime_base::Length;
using runtime_base::LengthType;

enum class Pick { kMin, kMax };

// b when a is unset, a when b is unset, else the smaller or larger of the two.
float CompareIgnoringAuto(float a, float b, Pick pick) {
  if (a == kViewportAuto) return b;
  if (b == kViewportAuto) return a;
  return pick == Pick::kMin ? std::min(a, b) : std::max(a, b);
}

// One length against the viewport's extent in its direction (`extent`), with the other extent
// for the device lengths.
float ResolveViewportLength(const Length& length, ViewportSize initial, bool horizontal) {
  switch (length.type()) {
    case LengthType::kAuto:
      return kViewportAuto;
    case LengthType::kFixed:
      return length.Value();
    case LengthType::kExtendToZoom:
      return kViewportExtendToZoom;
    case LengthType::kPercent:
      return length.Value() * (horizontal ? initial.width : initial.height) / 100.0f;
    case LengthType::kDeviceWidth:
      return initial.width;
    case LengthType::kDeviceHeight:
      return initial.height;
    case LengthType::kMinContent:
    case LengthType::kMaxContent:
    case LengthType::kFillAvailable:
    case LengthType::kFitContent:
    case LengthType::kCalculated:
    case LengthType::kNone:
      return kViewportAuto;
  }
  return kViewportAuto;
}

}  // namespace

PageScaleConstraints ViewportDescription::Resolve(ViewportSize initial,
                                                  const Length& fallback_width) const {
  const float w = initial.width;
  const float h = initial.height;

  // Legacy descriptions without a maximum width lay out at the fallback width (no zoom given) or
  // extend to the zoomed viewport (a zoom but no maximum height).
  Length min_width_length = min_width;
  Length max_width_length = max_width;
  if (IsLegacyKind(kind) && max_width.IsAuto()) {
    if (zoom == kViewportAuto) {
      min_width_length = Length(LengthType::kExtendToZoom);
      max_width_length = fallback_width;
    } else if (max_height.IsAuto()) {
      min_width_length = Length(LengthType::kExtendToZoom);
      max_width_length = Length(LengthType::kExtendToZoom);
    }
  }

  float max_w = ResolveViewportLength(max_width_length, initial, true);
  float min_w = ResolveViewportLength(min_width_length, initial, true);
  float max_h = ResolveViewportLength(max_height, initial, false);
  float min_h = ResolveViewportLength(min_height, initial, false);

  // Zoom limits: a minimum above the maximum raises the maximum; the initial zoom is clamped.
  float result_zoom = zoom;
  float result_min_zoom = min_zoom;
  float result_max_zoom = max_zoom;
  if (result_min_zoom != kViewportAuto && result_max_zoom != kViewportAuto) {
    result_max_zoom = std::max(result_min_zoom, result_max_zoom);
  }
  if (result_zoom != kViewportAuto) {
    result_zoom = CompareIgnoringAuto(
        result_min_zoom, CompareIgnoringAuto(result_max_zoom, result_zoom, Pick::kMin), Pick::kMax);
  }

  // Lengths that extend to the zoomed viewport: without any zoom they fall back to the maximum.
  const float extend_zoom = CompareIgnoringAuto(result_zoom, result_max_zoom, Pick::kMin);
  if (extend_zoom == kViewportAuto) {
    if (max_w == kViewportExtendToZoom) max_w = kViewportAuto;
    if (max_h == kViewportExtendToZoom) max_h = kViewportAuto;
    if (min_w == kViewportExtendToZoom) min_w = max_w;
    if (min_h == kViewportExtendToZoom) min_h = max_h;
  } else {
    const float extend_w = w / extend_zoom;
    const float extend_h = h / extend_zoom;
    if (max_w == kViewportExtendToZoom) max_w = extend_w;
    if (max_h == kViewportExtendToZoom) max_h = extend_h;
    if (min_w == kViewportExtendToZoom) min_w = CompareIgnoringAuto(extend_w, max_w, Pick::kMax);
    if (min_h == kViewportExtendToZoom) min_h = CompareIgnoringAuto(extend_h, max_h, Pick::kMax);
  }

  // The layout size: the viewport clamped by the limits, the missing extent keeping its ratio.
  float width = kViewportAuto;
  if (min_w != kViewportAuto || max_w != kViewportAuto) {
    width = CompareIgnoringAuto(min_w, CompareIgnoringAuto(max_w, w, Pick::kMin), Pick::kMax);
  }
  float height = kViewportAuto;
  if (min_h != kViewportAuto || max_h != kViewportAuto) {
    height = CompareIgnoringAuto(min_h, CompareIgnoringAuto(max_h, h, Pick::kMin), Pick::kMax);
  }
  if (width == kViewportAuto) {
    width = (height == kViewportAuto || h == 0) ? w : w / h * height;
  }
  if (height == kViewportAuto) {
    height = (w == 0) ? h : width * h / w;
  }

  // Without an initial zoom, the zoom that fits the layout size into the viewport.
  if (result_zoom == kViewportAuto) {
    bool took_width = false;
    if (width != kViewportAuto && width > 0) {
      result_zoom = w / width;
      took_width = true;
    }
    if (height != kViewportAuto && height > 0) {
      const float height_zoom = h / height;
      result_zoom = took_width ? std::max(result_zoom, height_zoom) : height_zoom;
    }
    result_zoom = CompareIgnoringAuto(
        result_min_zoom, CompareIgnoringAuto(result_max_zoom, result_zoom, Pick::kMin), Pick::kMax);
  }

  if (user_zoom == 0) {
    result_min_zoom = result_zoom;
    result_max_zoom = result_zoom;
  }

  PageScaleConstraints result;
  result.layout_width = width;
  result.layout_height = height;
  result.initial_scale = zoom == kViewportAuto ? kViewportAuto : result_zoom;
  result.minimum_scale = result_min_zoom;
  result.maximum_scale = result_max_zoom;
  return result;
}

}  // namespace engine
