/*
 * Converts lengths from the environment's public fields as they stand at each call, so a field set
 * after construction counts in the next conversion; unlike ComputeMediaLength, it neither clamps
 * the result nor turns NaN into 0.
 */
#include "engine/css/media/media_environment.h"

#include "engine/css/values/numeric_style_value.h"

namespace engine {

FixedMediaEnvironment::FixedMediaEnvironment() { MakeRefString(&media_type, "screen"); }

bool FixedMediaEnvironment::ComputeLength(double number, int32_t unit, double* pixels) const {
  switch (unit) {
    case kUnitEms:
    case kUnitRems:
    case kUnitQuirkyEms:
      *pixels = number * font_size;
      return true;
    case kUnitExs:
    case kUnitChs:
      // Half an em: the fixed environment has no font to measure.
      *pixels = number * font_size / 2;
      return true;
    case kUnitViewportWidth:
      *pixels = number * viewport_width / 100;
      return true;
    case kUnitViewportHeight:
      *pixels = number * viewport_height / 100;
      return true;
    case kUnitViewportMin:
    case kUnitViewportMax: {
      bool min = unit == kUnitViewportMin;
      // One comparison serves both units: at 1024 x 768 the width is not the smaller side, so vmin
      // takes the height, 768, and vmax the width, 1024.
      double side = (viewport_width < viewport_height) == min ? viewport_width : viewport_height;
      *pixels = number * side / 100;
      return true;
    }
    case kUnitPixels:
    case kUnitCentimeters:
    case kUnitMillimeters:
    case kUnitInches:
    case kUnitPoints:
    case kUnitPicas:
    case kUnitUserUnits:
      *pixels = number * ConversionFactorToCanonicalUnit(unit);
      return true;
    default:
      return false;
  }
}

}  // namespace engine
