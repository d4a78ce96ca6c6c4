// ViewportDescription: the layout viewport size and zoom limits a document asks for (from style
// rules or markup), and its resolution against the initial viewport size into the page's scale
// constraints.
//
//   engine::ViewportDescription d;
//   d.max_width = runtime_base::Length(100.0f, runtime_base::LengthType::kDeviceWidth);
//   engine::PageScaleConstraints c = d.Resolve({400, 300}, runtime_base::Length::Fixed(980));
//   // c.layout_width == 400, c.initial_scale == engine::kViewportAuto
//
// A pure value type: Resolve reads the description and its arguments only. Calculated lengths
// are counted (see runtime_base/style/style_length.h), so descriptions belong to the thread that
// made their lengths (the main thread).

#ifndef ENGINE_DOM_NAMES_VIEWPORT_DESCRIPTION_H_
#define ENGINE_DOM_NAMES_VIEWPORT_DESCRIPTION_H_

#include <stdint.h>

#include "runtime_base/style/style_length.h"

namespace engine {

// Sentinels: an unset length or scale, and a length that extends to the zoomed viewport. Both are
// negative, so neither equals a resolved length or scale; comparisons with them are exact.
inline constexpr float kViewportAuto = -1.0f;
inline constexpr float kViewportExtendToZoom = -2.0f;

// The target densities a description may name by keyword, kept in its target_density beside a
// plain number of dots per inch.
inline constexpr float kTargetDensityDevice = -2.0f;
inline constexpr float kTargetDensityLow = -3.0f;
inline constexpr float kTargetDensityMedium = -4.0f;
inline constexpr float kTargetDensityHigh = -5.0f;

// The viewport size a description is resolved against.
struct ViewportSize {
  float width = 0;
  float height = 0;
};

// The resolved constraints: the layout size and the initial, minimum and maximum scale (each may
// be kViewportAuto where nothing fixes it).
struct PageScaleConstraints {
  float layout_width = kViewportAuto;
  float layout_height = kViewportAuto;
  float initial_scale = kViewportAuto;
  float minimum_scale = kViewportAuto;
  float maximum_scale = kViewportAuto;
};

// The kinds of description markup gives: the handheld-friendly and mobile-optimised meta
// elements (each a fixed declaration) and the viewport meta element. A higher kind is a stronger
// source: a weaker one never replaces it.
inline constexpr int32_t kViewportKindHandheldFriendlyMeta = 1;
inline constexpr int32_t kViewportKindMobileOptimizedMeta = 2;
inline constexpr int32_t kViewportKindViewportMeta = 3;

struct ViewportDescription {
  // Where the description came from; the legacy kinds get the fallback-width rule.
  int32_t kind = 0;
  runtime_base::Length min_width;
  runtime_base::Length max_width;
  runtime_base::Length min_height;
  runtime_base::Length max_height;
  float zoom = kViewportAuto;
  float min_zoom = kViewportAuto;
  float max_zoom = kViewportAuto;
  // 0: the user may not zoom.
  uint8_t user_zoom = 1;
  // The screen density the page was made for, in dots per inch, or a negative keyword marker
  // (the frame layer's scale limits tell them apart); kViewportAuto when the page names none.
  float target_density = kViewportAuto;
  // The orientation the page asks for (kViewportAuto: none).
  float orientation = kViewportAuto;
  // Whether the page's own text set the zoom, its limits and the user-zoom switch (a keyword or a
  // clamped number leaves the zoom and its limits unset as explicit values).
  uint8_t zoom_is_explicit = 0;
  uint8_t min_zoom_is_explicit = 0;
  uint8_t max_zoom_is_explicit = 0;
  uint8_t user_zoom_is_explicit = 0;

  bool operator==(const ViewportDescription& other) const = default;

  static bool IsLegacyKind(int32_t kind) { return kind >= 1 && kind <= 3; }

  // The constraints for an initial viewport of `initial`. A legacy description without a maximum
  // width and without a zoom lays out at `fallback_width` (the legacy layout width).
  PageScaleConstraints Resolve(ViewportSize initial,
                               const runtime_base::Length& fallback_width) const;
};

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_VIEWPORT_DESCRIPTION_H_
