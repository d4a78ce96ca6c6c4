/*
 * Gathers what length units depend on into one record, then turns a number in a given unit into
 * pixels from it. Init copies the font sizes and the viewport size but keeps pointers to the style
 * and its font description, so both must stay alive while the record is used, and a font size
 * changed later is not picked up. ToPixels changes nothing in the record, yet it marks the style
 * through the stored pointer when a viewport or root-font unit is converted.
 */
#include "engine/css/values/length_conversion.h"

#include <algorithm>
#include <limits>

#include "engine/css/values/numeric_style_value.h"

namespace engine {

LengthConversionData LengthConversionData::Init(runtime_base::ComputedStyle* style,
                                                const runtime_base::ComputedStyle* root_style,
                                                const ViewportSizeForUnits* viewport, float zoom) {
  LengthConversionData data;
  if (viewport != nullptr) {
    data.viewport_width = viewport->width;
    data.viewport_height = viewport->height;
  }
  data.root_font_size =
      root_style != nullptr ? root_style->FontSize() : runtime_base::kDefaultFontSize;
  data.style = style;
  data.font_size = style->FontSize();
  data.font = &style->FontDescription();
  // Note: the comparisons are false for NaN, which is kept as given.
  constexpr float kLargest = std::numeric_limits<float>::max();
  // Infinity becomes the largest float, and 0 or a negative zoom such as -3 becomes kMinimumZoom.
  if (zoom >= kLargest) {
    zoom = kLargest;
  } else if (zoom < kMinimumZoom) {
    zoom = kMinimumZoom;
  }
  data.zoom = zoom;
  return data;
}

double LengthConversionData::ToPixels(double number, uint32_t unit) const {
  switch (unit) {
    case kUnitEms:
    case kUnitQuirkyEms:
      return font_size * number;
    case kUnitExs: {
      const runtime_base::PrimaryFaceMetrics* metrics =
          font != nullptr ? font->PrimaryFontMetrics() : nullptr;
      // A reported x-height of 0 or less also takes the fallback: at font size 16, 2ex is then 16
      // * 0.5 * 2 = 16.
      if (metrics != nullptr && metrics->has_x_height && metrics->x_height > 0)
        return metrics->x_height * font_metrics_scale * number;
      return font_size * kFallbackXHeightFraction * number;
    }
    case kUnitPixels:
    case kUnitUserUnits:
      return zoom * number;
    case kUnitCentimeters:
    case kUnitMillimeters:
    case kUnitInches:
    case kUnitPoints:
    case kUnitPicas:
      // The factor first gives unzoomed pixels: 1in is 96, so zoom 2 yields 192.
      return zoom * (number * ConversionFactorToCanonicalUnit(static_cast<int32_t>(unit)));
    case kUnitViewportWidth:
      // Marked even when the viewport is 0 by 0, because a later resize can still change the
      // result.
      if (style != nullptr) style->SetUsesViewportUnits();
      return viewport_width / kViewportUnitDivisor * number * zoom;
    case kUnitViewportHeight:
      if (style != nullptr) style->SetUsesViewportUnits();
      return viewport_height / kViewportUnitDivisor * number * zoom;
    case kUnitViewportMin:
      if (style != nullptr) style->SetUsesViewportUnits();
      return std::min(viewport_height, viewport_width) / kViewportUnitDivisor * number * zoom;
    case kUnitViewportMax:
      if (style != nullptr) style->SetUsesViewportUnits();
      return std::max(viewport_height, viewport_width) / kViewportUnitDivisor * number * zoom;
    case kUnitRems:
      if (style != nullptr) style->SetUsesRootFontUnits();
      return root_font_size * number;
    case kUnitChs: {
      const runtime_base::PrimaryFaceMetrics* metrics =
          font != nullptr ? font->PrimaryFontMetrics() : nullptr;
      return metrics != nullptr ? metrics->zero_width * font_metrics_scale * number : 0;
    }
    default:
      return 0;
  }
}

}  // namespace engine
