// Lengths of computed styles as layout uses them: resolving a Length against a base in 1/64 px,
// and picking the logical side of a box of four Lengths (stored left, right, top, bottom) for a
// writing mode and an inline direction.
//
//   SubpixelLength padding = LengthMinimumValue(style.box().paddings[kTopSide], base);
//   const Length& start = LengthQuadStart(style.box().margins, style.GetWritingMode(), ltr);
//
// Plain functions over values; any thread.

#ifndef RUNTIME_BASE_LAYOUT_LAYOUT_LENGTHS_H_
#define RUNTIME_BASE_LAYOUT_LAYOUT_LENGTHS_H_

#include <stdint.h>

#include "runtime_base/layout/subpixel_geometry.h"
#include "runtime_base/layout/subpixel_length.h"
#include "runtime_base/style/style_groups.h"
#include "runtime_base/style/style_length.h"

namespace runtime_base {

// The used value of `length` where auto and the intrinsic keywords count as 0: fixed lengths as
// they are, percentages and calculations against `base` (truncated to 1/64 px).
inline SubpixelLength LengthMinimumValue(const Length& length, SubpixelLength base) {
  switch (length.type()) {
    case LengthType::kFixed:
      return SubpixelLength::FromFloat(length.Value());
    case LengthType::kPercent:
      return SubpixelLength::FromFloat(base.ToFloat() * length.Value() / 100.0f);
    case LengthType::kCalculated:
      return SubpixelLength::FromFloat(length.Calculation().Evaluate(base.ToFloat()));
    default:
      return SubpixelLength();
  }
}

// The same, but auto, fill-available and none take the whole base (the room a length may fill).
inline SubpixelLength ResolveLength(const Length& length, SubpixelLength base) {
  switch (length.type()) {
    case LengthType::kAuto:
    case LengthType::kFillAvailable:
    case LengthType::kNone:
      return base;
    default:
      return LengthMinimumValue(length, base);
  }
}

// The value of `length` in floating-point pixels, for uses that keep fractions finer than 1/64 px:
// fixed lengths as they are, percentages and calculations against `base`; auto and the
// keywords give 0.
inline float LengthToFloat(const Length& length, float base) {
  switch (length.type()) {
    case LengthType::kFixed:
      return length.Value();
    case LengthType::kPercent:
      return base * length.Value() / 100.0f;
    case LengthType::kCalculated:
      return length.Calculation().Evaluate(base);
    default:
      return 0.0f;
  }
}

inline bool IsPercentOrCalculated(const Length& length) {
  return length.IsPercent() || length.IsCalculated();
}

// The index into a box of four (left, right, top, bottom) of a physical side.
inline int QuadIndexOf(PhysicalSide side) {
  switch (side) {
    case PhysicalSide::kLeft:
      return kLeftSide;
    case PhysicalSide::kRight:
      return kRightSide;
    case PhysicalSide::kTop:
      return kTopSide;
    case PhysicalSide::kBottom:
      return kBottomSide;
  }
  return kTopSide;
}

inline const Length& LengthQuadBefore(const Length (&quad)[4], uint32_t writing_mode) {
  return quad[QuadIndexOf(BeforeSide(writing_mode))];
}
inline const Length& LengthQuadAfter(const Length (&quad)[4], uint32_t writing_mode) {
  return quad[QuadIndexOf(AfterSide(writing_mode))];
}
inline const Length& LengthQuadStart(const Length (&quad)[4], uint32_t writing_mode, bool ltr) {
  return quad[QuadIndexOf(StartSide(writing_mode, ltr))];
}
inline const Length& LengthQuadEnd(const Length (&quad)[4], uint32_t writing_mode, bool ltr) {
  return quad[QuadIndexOf(EndSide(writing_mode, ltr))];
}

// Whether any of the four is calculated or holds a non-zero value.
inline bool LengthQuadIsNonZero(const Length (&quad)[4]) {
  for (const Length& length : quad) {
    if (length.IsCalculated() || length.Value() != 0) return true;
  }
  return false;
}

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_LAYOUT_LENGTHS_H_
