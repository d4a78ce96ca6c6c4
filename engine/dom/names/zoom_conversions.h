// Zoom conversions of element geometry: layout lengths (1/64 px of a zoomed box) turned into the
// whole CSS pixels and sizes that scripts read.
//
//   int32_t width = engine::LayoutToScriptPixels(box_width, zoom);    // client and offset values
//   int32_t height = engine::AdjustIntForZoom(scroll_height, zoom);   // scroll sizes
//
// Every step saturates at the integer range. Pure functions; any thread.

#ifndef ENGINE_DOM_NAMES_ZOOM_CONVERSIONS_H_
#define ENGINE_DOM_NAMES_ZOOM_CONVERSIONS_H_

#include <math.h>
#include <stdint.h>

#include "engine/dom/names/geometry_conversions.h"
#include "runtime_base/layout/subpixel_length.h"

namespace engine {

// How far a size is moved away from zero before it is divided by a zoom above 1, so that a
// zoomed size rounds back to the size the page asked for.
inline constexpr float kZoomRoundingBias = 0.95f;

// A layout length as whole CSS pixels: rounded to a whole layout pixel, divided by the zoom,
// back in layout units and rounded to the nearest pixel (halves up).
inline int32_t LayoutToScriptPixels(runtime_base::SubpixelLength value, float zoom) {
  using runtime_base::SubpixelLength;
  int32_t rounded = value.Raw() >= SubpixelLength::kMax - 31 ? SubpixelLength::kMax & ~63
                                                             : (value.Raw() + 32) & ~63;
  float pixels = SubpixelLength::FromRaw(rounded).ToFloat() / zoom;
  return SubpixelLength::FromRaw(ClampFloatToInt(pixels * SubpixelLength::kPerPixel)).Round();
}

// A whole-pixel layout size unzoomed: unchanged at zoom 1; above it first moved away from zero
// by the bias; then divided and rounded half away from zero.
inline int32_t AdjustIntForZoom(int32_t value, float zoom) {
  if (zoom == 1.0f) return value;
  float biased = static_cast<float>(value);
  if (zoom > 1.0f) biased += value > 0 ? kZoomRoundingBias : -kZoomRoundingBias;
  return ClampFloatToInt(roundf(biased / zoom));
}

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_ZOOM_CONVERSIONS_H_
