// Colour filters: per-pixel colour transforms applied to what a paint draws or to a layer.
// Kinds: a 4x5 colour matrix on unpremultiplied channels in [0, 1], a blend of a fixed colour
// with a blend mode, per-channel lookup tables, and the composition of two filters (inner first).
// Shared through counted references; immutable, so any thread may use them.
//
//   float m[20] = {0, 0, 1, 0, 0,   0, 1, 0, 0, 0,   1, 0, 0, 0, 0,   0, 0, 0, 1, 0};
//   auto swap = gfx2d::ColorFilter::MakeMatrix(m);        // swaps red and blue
//   swap->FilterColor(0xff102030);                         // 0xff302010
//
// Matrix rows are red, green, blue, alpha; each row is (r, g, b, a, offset) with the offset in
// [0, 1] units.

#ifndef GFX2D_COLOR_FILTER_H_
#define GFX2D_COLOR_FILTER_H_

#include <stdint.h>

#include <array>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/blend_mode.h"
#include "gfx2d/color.h"

namespace gfx2d {

class ColorFilter : public base::RefCountedObject {
 public:
  enum class Kind : int32_t { kMatrix = 0, kMode = 1, kTable = 2, kCompose = 3 };

  // Null when a matrix entry is not finite.
  static base::RefPtr<ColorFilter> MakeMatrix(const float matrix[20]);
  static base::RefPtr<ColorFilter> MakeMode(Color color, BlendMode mode);
  // Tables for alpha, red, green and blue, each of 256 entries.
  static base::RefPtr<ColorFilter> MakeTable(const uint8_t a[256], const uint8_t r[256],
                                             const uint8_t g[256], const uint8_t b[256]);
  // outer(inner(colour)); either may be null, in which case the other is returned.
  static base::RefPtr<ColorFilter> MakeCompose(base::RefPtr<ColorFilter> outer,
                                               base::RefPtr<ColorFilter> inner);

  Kind kind() const { return kind_; }
  const std::array<float, 20>& matrix() const { return matrix_; }
  Color mode_color() const { return color_; }
  BlendMode mode() const { return mode_; }
  const std::array<uint8_t, 1024>& tables() const { return tables_; }  // A, R, G, B
  const base::RefPtr<ColorFilter>& outer() const { return outer_; }
  const base::RefPtr<ColorFilter>& inner() const { return inner_; }

  // The filtered premultiplied colour.
  FloatColor FilterPremul(const FloatColor& premul) const;
  // An unpremultiplied colour through the filter.
  Color FilterColor(Color color) const;
  // Every pixel of a premultiplied 32-bit native bitmap, in place.
  void FilterBitmap(Bitmap* bitmap) const;
  // True when transparent black does not stay transparent (such a filter paints outside any
  // shape, so its output has no bounds).
  bool AffectsTransparentBlack() const;

 private:
  explicit ColorFilter(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::array<float, 20> matrix_{};
  Color color_ = 0;
  BlendMode mode_ = BlendMode::kSrcOver;
  std::array<uint8_t, 1024> tables_{};
  base::RefPtr<ColorFilter> outer_, inner_;
};

}  // namespace gfx2d

#endif  // GFX2D_COLOR_FILTER_H_
