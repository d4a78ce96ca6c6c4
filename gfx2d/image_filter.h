// Image filters: graphs of operations on the pixels a layer or a draw produced. Nodes: Gaussian
// blur, drop shadow, offset, colour filter, merge (inputs drawn over each other in order),
// compose (outer applied to inner's output) and matrix (the input transformed). A null input
// stands for the source pixels. Shared through counted references; immutable.
//
//   auto shadow = gfx2d::ImageFilter::MakeDropShadow(2, 2, 3, 3, 0x80000000, false, nullptr);
//   gfx2d::Rect out = shadow->ComputeFastBounds(gfx2d::Rect::MakeWH(10, 10));
//
// Filter parameters are in the local space of the draw; Apply maps them through the canvas
// matrix. ComputeFastBounds answers the local area the output can cover for a source area;
// CanComputeFastBounds is false when the output has no bounds (a colour filter that colours
// transparent black).

#ifndef GFX2D_IMAGE_FILTER_H_
#define GFX2D_IMAGE_FILTER_H_

#include <stdint.h>

#include <vector>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/color.h"
#include "gfx2d/color_filter.h"
#include "gfx2d/geometry.h"
#include "gfx2d/matrix.h"

namespace gfx2d {

enum class FilterQuality : int32_t { kNone = 0, kLow = 1, kMedium = 2, kHigh = 3 };

// Pixels in device space: a premultiplied native bitmap whose top-left pixel sits at `origin`.
struct DeviceImage {
  Bitmap bitmap;
  IPoint origin;
};

class ImageFilter : public base::RefCountedObject {
 public:
  enum class Kind : int32_t {
    kBlur = 0,
    kDropShadow = 1,
    kOffset = 2,
    kColorFilter = 3,
    kMerge = 4,
    kCompose = 5,
    kMatrix = 6,
  };
  using Ref = base::RefPtr<ImageFilter>;

  // Null for a negative or non-finite sigma.
  static Ref MakeBlur(float sigma_x, float sigma_y, Ref input);
  // The input's alpha, blurred, tinted with `color` and moved by (dx, dy), drawn under the input
  // (or alone when shadow_only).
  static Ref MakeDropShadow(float dx, float dy, float sigma_x, float sigma_y, Color color,
                            bool shadow_only, Ref input);
  static Ref MakeOffset(float dx, float dy, Ref input);
  // Null for a null colour filter.
  static Ref MakeColorFilter(base::RefPtr<ColorFilter> filter, Ref input);
  static Ref MakeMerge(std::vector<Ref> inputs);
  // outer(inner); either may be null, in which case the other is returned.
  static Ref MakeCompose(Ref outer, Ref inner);
  // Null for a matrix that is not invertible.
  static Ref MakeMatrix(const Matrix& matrix, FilterQuality quality, Ref input);

  Kind kind() const { return kind_; }
  const std::vector<Ref>& inputs() const { return inputs_; }
  float dx() const { return dx_; }
  float dy() const { return dy_; }
  float sigma_x() const { return sigma_x_; }
  float sigma_y() const { return sigma_y_; }
  Color color() const { return color_; }
  bool shadow_only() const { return shadow_only_; }
  const base::RefPtr<ColorFilter>& color_filter() const { return color_filter_; }
  const Matrix& matrix() const { return matrix_; }
  FilterQuality quality() const { return quality_; }

  bool CanComputeFastBounds() const;
  Rect ComputeFastBounds(const Rect& source) const;

  // Runs the graph over `source` under the canvas matrix `ctm`. The result may be larger than the
  // source (blurs grow it) and is never null: an empty result is a 0 x 0 bitmap.
  DeviceImage Apply(const DeviceImage& source, const Matrix& ctm) const;
  // The same, producing only what falls inside `need` (device pixels; the result is cut to it).
  // Each stage is asked only for the area its output must cover and reads only the pixels that
  // can reach it, so a chain of stages that each grow their input costs what each alone does.
  DeviceImage Apply(const DeviceImage& source, const Matrix& ctm, const Rect& need) const;

 private:
  explicit ImageFilter(Kind kind) : kind_(kind) {}
  DeviceImage ApplyInput(size_t index, const DeviceImage& source, const Matrix& ctm,
                         const Rect& need) const;
  // Input `index` made to cover `input_need` (the source itself, cut to it, for a null input).
  DeviceImage InputFor(size_t index, const DeviceImage& source, const Matrix& ctm,
                       const Rect& input_need) const;
  // The device area input `index` must cover for the output to cover `need`.
  Rect InputNeed(size_t index, const Rect& need, const Matrix& ctm) const;
  // The device area of the source pixels (the graph's null inputs) that can reach `need`.
  Rect SourceNeed(const Rect& need, const Matrix& ctm) const;

  Kind kind_;
  std::vector<Ref> inputs_;
  float dx_ = 0, dy_ = 0, sigma_x_ = 0, sigma_y_ = 0;
  Color color_ = 0;
  bool shadow_only_ = false;
  base::RefPtr<ColorFilter> color_filter_;
  Matrix matrix_;
  FilterQuality quality_ = FilterQuality::kNone;
};

// A Gaussian blur of a premultiplied native bitmap, grown by three sigmas on each side; the sum
// of every channel is kept up to rounding. Exposed for the rasteriser and its tests.
DeviceImage GaussianBlur(const DeviceImage& source, float sigma_x, float sigma_y);
// The same, keeping only the output inside `need` (device pixels; null keeps it all): the pixels
// kept are those the whole blur gives there, at the cost of blurring only their columns.
DeviceImage GaussianBlur(const DeviceImage& source, float sigma_x, float sigma_y,
                         const IRect* need);

}  // namespace gfx2d

#endif  // GFX2D_IMAGE_FILTER_H_
