// LengthConversionData: what the units of a length may depend on (the style's font size and
// font, the root element's font size, the viewport size and the zoom), gathered once per style
// being resolved, and ToPixels, the one routine that turns a number in a unit into pixels.
//
//   ViewportSizeForUnits viewport{800, 600};   // the frame view's size for viewport units
//   LengthConversionData data = LengthConversionData::Init(style, root_style, &viewport, 1);
//   double pixels = data.ToPixels(50, kUnitViewportWidth);   // 400; marks the style
//
// Converting from a viewport unit or from the root-font-size unit sets the matching flag on the
// style (UsesViewportUnits, UsesRootFontUnits), so that a later viewport or root font change finds
// the styles to recompute. The record is a plain value built on the stack; it holds no references.
// Main thread only.

#ifndef ENGINE_CSS_VALUES_LENGTH_CONVERSION_H_
#define ENGINE_CSS_VALUES_LENGTH_CONVERSION_H_

#include <stdint.h>

#include "runtime_base/style/computed_style.h"

namespace engine {

// The viewport size a frame's view gives for viewport-percentage units.
struct ViewportSizeForUnits {
  float width = 0;
  float height = 0;
};

// Viewport-percentage units are hundredths of the viewport.
inline constexpr double kViewportUnitDivisor = 100;
// The x-height of a font that reports none, as a fraction of the font size.
inline constexpr double kFallbackXHeightFraction = 0.5;
// Zooms below this are raised to it.
inline constexpr float kMinimumZoom = 1e-6f;

// A record made without Init (no style, no font) converts too: with no style to mark, and with
// the fallback x-height and no ch width.
struct LengthConversionData {
  runtime_base::ComputedStyle* style = nullptr;
  float font_size = 0;
  float root_font_size = 0;
  const runtime_base::FontSelectionSpec* font = nullptr;
  double viewport_width = 0;
  double viewport_height = 0;
  float zoom = 1;
  // Scales lengths read from the primary face's metrics (ex, ch). The face is chosen at the
  // zoomed font size; a calculation that sums unzoomed lengths and zooms the sum once reads
  // the metrics at 1 / zoom so that they are not zoomed twice.
  float font_metrics_scale = 1;

  // `root_style` may be null (the default font size is used then); `viewport` is null without a
  // frame or without a view (viewport units then give 0). The zoom is clamped to
  // [kMinimumZoom, the largest finite float]; a NaN zoom is kept.
  static LengthConversionData Init(runtime_base::ComputedStyle* style,
                                   const runtime_base::ComputedStyle* root_style,
                                   const ViewportSizeForUnits* viewport, float zoom);

  // `number` in `unit` as pixels; 0 for units that are not lengths. Font-relative units are not
  // zoomed. Not clamped: callers that store floats clamp.
  double ToPixels(double number, uint32_t unit) const;
};

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_LENGTH_CONVERSION_H_
