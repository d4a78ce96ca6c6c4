// FilterOperation: one step of a filter layer's list (a 144-byte record), numbered as the
// document's filter values are: 0 reference, 1 grayscale, 2 sepia, 3 saturate, 4 hue rotation,
// 5 invert, 6 brightness, 7 contrast, 8 opacity, 9 blur, 10 drop shadow, 11 a colour matrix
// given outright, 12 none. BuildFilterLayerImageFilter chains a list into one image filter.
//
//   std::vector<gfx2d::FilterOperation> ops = {gfx2d::FilterOperation::MakeBlur(3),
//                                             gfx2d::FilterOperation::MakeAmount(
//                                                 gfx2d::FilterOperationType::kGrayscale, 1)};
//   auto filter = gfx2d::BuildFilterLayerImageFilter(ops, {100, 50}, {0, 0});
//
// Plain values.

#ifndef GFX2D_FILTER_OPERATION_H_
#define GFX2D_FILTER_OPERATION_H_

#include <stdint.h>

#include <array>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/color.h"
#include "gfx2d/geometry.h"
#include "gfx2d/image_filter.h"

namespace gfx2d {

enum class FilterOperationType : int32_t {
  kReference = 0,
  kGrayscale = 1,
  kSepia = 2,
  kSaturate = 3,
  kHueRotate = 4,
  kInvert = 5,
  kBrightness = 6,
  kContrast = 7,
  kOpacity = 8,
  kBlur = 9,
  kDropShadow = 10,
  kColorMatrix = 11,
  kNone = 12,
};

struct FilterOperation {
  FilterOperationType type = FilterOperationType::kNone;
  float amount = 0;  // the amount, the hue angle in degrees, or the blur or shadow deviation
  Point drop_shadow_offset;
  Color drop_shadow_color = 0;
  int32_t reserved0 = 0;
  std::array<float, 20> matrix{};  // kColorMatrix
  float zoom_inset = 0;
  int32_t reserved1 = 0;
  // A reference filter's resolved image filter; none until the document's filter work resolves
  // references.
  base::RefPtr<ImageFilter> reference_filter;
  std::array<uint8_t, 24> reserved2{};

  static FilterOperation MakeAmount(FilterOperationType type, float amount);
  static FilterOperation MakeBlur(float deviation);
  static FilterOperation MakeDropShadow(Point offset, float deviation, Color color);
  static FilterOperation MakeColorMatrix(const std::array<float, 20>& matrix);
  static FilterOperation MakeReference();
};

static_assert(sizeof(FilterOperation) == 144, "filter operations are 144-byte records");

// The 4x5 colour matrix of a colour-matrix kind (types 1 to 8 and 11) with its amount.
std::array<float, 20> FilterOperationColorMatrix(const FilterOperation& op);

// The image filter of a filter layer: each operation in order applied to the output of the one
// before. Reference and none operations add nothing; an empty or all-reference list gives null.
// `layer_size` is the layer's size and `offset` an origin for filters that need one (zero here).
base::RefPtr<ImageFilter> BuildFilterLayerImageFilter(const std::vector<FilterOperation>& ops,
                                                      Point layer_size, Point offset);

}  // namespace gfx2d

#endif  // GFX2D_FILTER_OPERATION_H_
