/*
 * Turns filter steps into colour matrices and chains them into a single image filter. The
 * factories record parameters as given; limits are applied later, when the matrix is worked out.
 * Matrices are 4 rows of 5, one row per output channel in the order red, green, blue, alpha, with
 * the fifth column an offset where 1 is full intensity. The builder walks the list in order,
 * feeding the filter made so far into the next as its input.
 */
#include "gfx2d/filter_operation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gfx2d {

// Stores the amount unclamped, so an out-of-range value is still visible in the record.
FilterOperation FilterOperation::MakeAmount(FilterOperationType type, float amount) {
  FilterOperation op;
  op.type = type;
  op.amount = amount;
  return op;
}

FilterOperation FilterOperation::MakeBlur(float deviation) {
  return MakeAmount(FilterOperationType::kBlur, deviation);
}

// The shadow's deviation shares the amount field with blur; the builder uses it for both axes.
FilterOperation FilterOperation::MakeDropShadow(Point offset, float deviation, Color color) {
  FilterOperation op = MakeAmount(FilterOperationType::kDropShadow, deviation);
  op.drop_shadow_offset = offset;
  op.drop_shadow_color = color;
  return op;
}

FilterOperation FilterOperation::MakeColorMatrix(const std::array<float, 20>& matrix) {
  FilterOperation op;
  op.type = FilterOperationType::kColorMatrix;
  op.matrix = matrix;
  return op;
}

// Leaves reference_filter null, and the builder skips the step for as long as it is.
FilterOperation FilterOperation::MakeReference() {
  FilterOperation op;
  op.type = FilterOperationType::kReference;
  return op;
}

namespace {

using M = std::array<float, 20>;

// With rows of 5, the diagonal falls on indices 0, 6, 12 and 18.
M Identity() { return {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}; }

// Blends between luminance and the unchanged colour. At s = 1 the first row is 0.213 + 0.787 = 1,
// 0, 0, the identity; at s = 0 all three colour rows are 0.213, 0.715, 0.072, which gives grey.
// Each colour row sums to 1 for every s, so greys are kept; an edited coefficient must preserve
// that.
M Saturation(float s) {
  return {0.213f + 0.787f * s,
          0.715f - 0.715f * s,
          0.072f - 0.072f * s,
          0,
          0,
          0.213f - 0.213f * s,
          0.715f + 0.285f * s,
          0.072f - 0.072f * s,
          0,
          0,
          0.213f - 0.213f * s,
          0.715f - 0.715f * s,
          0.072f + 0.928f * s,
          0,
          0,
          0,
          0,
          0,
          1,
          0};
}

// At 0 degrees (c = 1, s = 0) this is the identity. The cosine terms of each row cancel out, as do
// the sine terms (-0.213 - 0.715 + 0.928 = 0), so the rows sum to 1 and greys do not shift at any
// angle.
M HueRotation(float degrees) {
  double r = degrees * std::numbers::pi / 180;
  float c = static_cast<float>(std::cos(r)), s = static_cast<float>(std::sin(r));
  return {0.213f + c * 0.787f - s * 0.213f,
          0.715f - c * 0.715f - s * 0.715f,
          0.072f - c * 0.072f + s * 0.928f,
          0,
          0,
          0.213f - c * 0.213f + s * 0.143f,
          0.715f + c * 0.285f + s * 0.140f,
          0.072f - c * 0.072f - s * 0.283f,
          0,
          0,
          0.213f - c * 0.213f - s * 0.787f,
          0.715f - c * 0.715f + s * 0.715f,
          0.072f + c * 0.928f + s * 0.072f,
          0,
          0,
          0,
          0,
          0,
          1,
          0};
}

}  // namespace

std::array<float, 20> FilterOperationColorMatrix(const FilterOperation& op) {
  float a = op.amount;
  switch (op.type) {
    case FilterOperationType::kGrayscale:
      // Grayscale is desaturation in reverse: an amount of 0.25 becomes a saturation of 0.75, and
      // anything from 1 up is fully grey.
      return Saturation(1 - std::clamp(a, 0.0f, 1.0f));
    case FilterOperationType::kSepia: {
      // k is the share of the original colour kept: amount 0 gives k = 1 and the identity, amount
      // 1 gives the plain sepia weights.
      float k = 1 - std::clamp(a, 0.0f, 1.0f);
      return {0.393f + 0.607f * k,
              0.769f - 0.769f * k,
              0.189f - 0.189f * k,
              0,
              0,
              0.349f - 0.349f * k,
              0.686f + 0.314f * k,
              0.168f - 0.168f * k,
              0,
              0,
              0.272f - 0.272f * k,
              0.534f - 0.534f * k,
              0.131f + 0.869f * k,
              0,
              0,
              0,
              0,
              0,
              1,
              0};
    }
    case FilterOperationType::kSaturate:
      // There is no upper limit, since values above 1 oversaturate: s = 2 makes the first row
      // 1.787, -0.715, -0.072.
      return Saturation(std::max(a, 0.0f));
    case FilterOperationType::kHueRotate:
      return HueRotation(a);
    case FilterOperationType::kInvert: {
      // Maps the range 0 to 1 onto a to 1 - a. With an amount of 0.25, k = 0.5 and o = 0.25, so 0
      // becomes 0.25 and 1 becomes 0.75.
      float k = 1 - 2 * std::clamp(a, 0.0f, 1.0f);
      float o = std::clamp(a, 0.0f, 1.0f);
      return {k, 0, 0, 0, o, 0, k, 0, 0, o, 0, 0, k, 0, o, 0, 0, 0, 1, 0};
    }
    case FilterOperationType::kBrightness: {
      float k = std::max(a, 0.0f);
      return {k, 0, 0, 0, 0, 0, k, 0, 0, 0, 0, 0, k, 0, 0, 0, 0, 0, 1, 0};
    }
    case FilterOperationType::kContrast: {
      // The offset keeps mid grey fixed: k = 2 gives o = -0.5, so 0.5 stays 0.5 while 0.75 becomes
      // 1.
      float k = std::max(a, 0.0f), o = (1 - k) / 2;
      return {k, 0, 0, 0, o, 0, k, 0, 0, o, 0, 0, k, 0, o, 0, 0, 0, 1, 0};
    }
    case FilterOperationType::kOpacity: {
      // Scales alpha alone, and the clamp stops it from raising alpha.
      float k = std::clamp(a, 0.0f, 1.0f);
      return {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, k, 0};
    }
    case FilterOperationType::kColorMatrix:
      return op.matrix;
    case FilterOperationType::kReference:
    case FilterOperationType::kBlur:
    case FilterOperationType::kDropShadow:
    case FilterOperationType::kNone:
      return Identity();
  }
  // Reached when the type holds a number outside the enumerators; such a step leaves colours
  // alone.
  return Identity();
}

base::RefPtr<ImageFilter> BuildFilterLayerImageFilter(const std::vector<FilterOperation>& ops,
                                                      Point layer_size, Point offset) {
  base::RefPtr<ImageFilter> current;
  // current holds the chain so far and is null for the first step. Swapping two steps changes the
  // result, as each works on the output of the one before.
  for (const FilterOperation& op : ops) {
    switch (op.type) {
      case FilterOperationType::kGrayscale:
      case FilterOperationType::kSepia:
      case FilterOperationType::kSaturate:
      case FilterOperationType::kHueRotate:
      case FilterOperationType::kInvert:
      case FilterOperationType::kBrightness:
      case FilterOperationType::kContrast:
      case FilterOperationType::kOpacity:
      case FilterOperationType::kColorMatrix: {
        M m = FilterOperationColorMatrix(op);
        base::RefPtr<ColorFilter> cf = ColorFilter::MakeMatrix(m.data());
        // If no colour filter could be made, the step is skipped and the earlier chain survives.
        if (cf) current = ImageFilter::MakeColorFilter(cf, current);
        break;
      }
      case FilterOperationType::kBlur:
        // The same deviation serves both axes. A null result must not overwrite current, or every
        // earlier step would be lost.
        if (auto f = ImageFilter::MakeBlur(op.amount, op.amount, current)) current = f;
        break;
      case FilterOperationType::kDropShadow:
        if (auto f = ImageFilter::MakeDropShadow(op.drop_shadow_offset.x, op.drop_shadow_offset.y,
                                                 op.amount, op.amount, op.drop_shadow_color, false,
                                                 current)) {
          current = f;
        }
        break;
      case FilterOperationType::kReference:
        // FIXME: reference filters resolve to the document's filter effects, which are not built
        // yet; a resolved one is used as it stands.
        if (op.reference_filter) current = ImageFilter::MakeCompose(op.reference_filter, current);
        break;
      case FilterOperationType::kNone:
        break;
    }
  }
  return current;
}

}  // namespace gfx2d
