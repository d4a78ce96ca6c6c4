// Image resizing: a resampled copy of a native 32-bit bitmap through a separable windowed filter
// (box, Hamming, or Lanczos with a window of 3). Per axis a ConvolutionFilter holds one list of
// 14-bit fixed-point coefficients per destination pixel; ConvolveImage runs the horizontal pass
// into a ring of rows and the vertical pass from it into the destination, with SSE2 kernels that
// give exactly the scalar results.
//
//   gfx2d::Bitmap small = app::ResizeImage(photo, app::kResizeLanczos3, 512, 512);
//   if (small.IsNull()) ...   // bad size, no pixels or no memory
//
// Pure functions over their arguments; any thread.

#ifndef APP_GRAPHICS_IMAGE_RESIZE_H_
#define APP_GRAPHICS_IMAGE_RESIZE_H_

#include <stdint.h>

#include <vector>

#include "gfx2d/bitmap.h"
#include "gfx2d/geometry.h"

namespace app {

inline constexpr int32_t kResizeBox = 3;
inline constexpr int32_t kResizeHamming = 4;
inline constexpr int32_t kResizeLanczos3 = 5;

// 3, 4 and 5 stay; 0 and 1 become Hamming; anything else Lanczos.
int32_t ResizeMethodForQuality(int32_t quality);

struct FilterInstance {
  int32_t data_location;  // position of the first coefficient
  int32_t offset;         // the first source pixel read
  int32_t trimmed_length;
  int32_t length;
};

class ConvolutionFilter {
 public:
  static constexpr int32_t kOne = 1 << 14;

  // Drops leading and trailing zero coefficients (moving the offset) and appends the rest.
  void AddFilter(int32_t offset, const int16_t* values, int32_t count);
  // Appends zero coefficients (so that vector kernels may read past the last filter).
  void PadValues(int32_t count) { coefficients_.insert(coefficients_.end(), count, 0); }

  int32_t num_values() const { return static_cast<int32_t>(filters_.size()); }
  int32_t max_filter() const { return max_filter_; }
  const FilterInstance& filter(int32_t i) const { return filters_[i]; }
  // The coefficients of filter `i` (its trimmed length of them), or null when it has none.
  const int16_t* FilterValues(int32_t i) const;
  const std::vector<FilterInstance>& filters() const { return filters_; }

 private:
  std::vector<FilterInstance> filters_;
  std::vector<int16_t> coefficients_;
  int32_t max_filter_ = 0;
};

// The filters of one axis: destination pixels [subset_begin, subset_begin + subset_size) of a
// scale of `scale` from `source_size` pixels.
void ComputeFilters(int32_t method, int32_t source_size, int32_t subset_begin, int32_t subset_size,
                    float scale, ConvolutionFilter* out);

enum class ConvolveKernels { kScalar, kSse2 };

// Convolves `source` through both filters into `destination` (x filter count by y filter count
// pixels). Without alpha the destination's alpha is 255.
void ConvolveImage(const uint8_t* source, int32_t source_row_bytes, bool has_alpha,
                   const ConvolutionFilter& x_filter, const ConvolutionFilter& y_filter,
                   int32_t destination_row_bytes, uint8_t* destination,
                   ConvolveKernels kernels = ConvolveKernels::kSse2);

// The destination pixels of `subset` (destination coordinates, clipped to the destination) of a
// dest_width x dest_height resize. Empty (null) for sizes below 1, a source without native 32-bit
// pixels, an empty subset, or a destination that cannot be allocated.
gfx2d::Bitmap ResizeImage(const gfx2d::Bitmap& source, int32_t quality, int32_t dest_width,
                          int32_t dest_height, const gfx2d::IRect& subset,
                          ConvolveKernels kernels = ConvolveKernels::kSse2);
gfx2d::Bitmap ResizeImage(const gfx2d::Bitmap& source, int32_t quality, int32_t dest_width,
                          int32_t dest_height);

}  // namespace app

#endif  // APP_GRAPHICS_IMAGE_RESIZE_H_
