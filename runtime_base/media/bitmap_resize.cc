#include "runtime_base/media/bitmap_resize.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

namespace runtime_base {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Weights are fixed point with this many fraction bits.
constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;

// The filter taps of one output pixel: the first source index and the weights from there.
struct Taps {
  int32_t first = 0;
  std::vector<int16_t> weights;
};

double FilterRadius(ResizeMethod method) {
  switch (method) {
    case ResizeMethod::kGood:
      return 0.5;
    case ResizeMethod::kBetter:
      return 1.0;
    case ResizeMethod::kBest:
      return 3.0;
  }
  return 3.0;
}

double FilterValue(ResizeMethod method, double x) {
  x = fabs(x);
  switch (method) {
    case ResizeMethod::kGood:
      return x < 0.5 ? 1.0 : (x == 0.5 ? 0.5 : 0.0);
    case ResizeMethod::kBetter:
      return x < 1.0 ? 1.0 - x : 0.0;
    case ResizeMethod::kBest: {
      if (x < 1e-8) return 1.0;
      if (x >= 3.0) return 0.0;
      double px = kPi * x;
      return 3.0 * sin(px) * sin(px / 3.0) / (px * px);
    }
  }
  return 0.0;
}

// The taps of every output pixel along one axis of `source_size` pixels scaled to `output_size`.
std::vector<Taps> ComputeTaps(ResizeMethod method, int32_t source_size, int32_t output_size) {
  double scale = static_cast<double>(output_size) / source_size;
  // Shrinking widens the filter so it covers every source pixel under the output pixel.
  double stretch = scale < 1.0 ? 1.0 / scale : 1.0;
  double radius = FilterRadius(method) * stretch;
  std::vector<Taps> all(static_cast<size_t>(output_size));
  std::vector<double> raw;
  for (int32_t i = 0; i < output_size; ++i) {
    double center = (i + 0.5) / scale;
    int32_t first = std::max<int32_t>(0, static_cast<int32_t>(floor(center - radius)));
    int32_t last = std::min<int32_t>(source_size - 1, static_cast<int32_t>(ceil(center + radius)));
    raw.clear();
    double sum = 0;
    for (int32_t s = first; s <= last; ++s) {
      double weight = FilterValue(method, (s + 0.5 - center) / stretch);
      raw.push_back(weight);
      sum += weight;
    }
    if (sum == 0) {
      // Nothing under the filter (rounding at the edges): take the nearest pixel.
      int32_t nearest = std::clamp<int32_t>(static_cast<int32_t>(center), 0, source_size - 1);
      all[i].first = nearest;
      all[i].weights.assign(1, static_cast<int16_t>(kWeightOne));
      continue;
    }
    // Leading and trailing zero weights are dropped; the rest are normalised so they add up to
    // exactly one in fixed point (the rounding error goes to the largest weight).
    size_t begin = 0, end = raw.size();
    while (begin < end && raw[begin] == 0) ++begin;
    while (end > begin && raw[end - 1] == 0) --end;
    Taps& taps = all[i];
    taps.first = first + static_cast<int32_t>(begin);
    int32_t total = 0;
    size_t largest = 0;
    for (size_t k = begin; k < end; ++k) {
      auto weight = static_cast<int16_t>(lround(raw[k] / sum * kWeightOne));
      taps.weights.push_back(weight);
      total += weight;
      if (taps.weights.back() > taps.weights[largest]) largest = taps.weights.size() - 1;
    }
    taps.weights[largest] = static_cast<int16_t>(taps.weights[largest] + (kWeightOne - total));
  }
  return all;
}

uint8_t ClampChannel(int32_t sum) {
  int32_t value = (sum + (1 << (kWeightBits - 1))) >> kWeightBits;
  return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// One filtered pixel from `count` pixels `stride` bytes apart. The colour channels are clamped
// to alpha so negative lobes cannot make an invalid premultiplied pixel.
void FilterPixel(const uint8_t* from, size_t stride, const Taps& taps, uint8_t* to) {
  int32_t b = 0, g = 0, r = 0, a = 0;
  const uint8_t* at = from + stride * static_cast<size_t>(taps.first);
  for (int16_t weight : taps.weights) {
    b += at[0] * weight;
    g += at[1] * weight;
    r += at[2] * weight;
    a += at[3] * weight;
    at += stride;
  }
  uint8_t alpha = ClampChannel(a);
  to[0] = std::min(ClampChannel(b), alpha);
  to[1] = std::min(ClampChannel(g), alpha);
  to[2] = std::min(ClampChannel(r), alpha);
  to[3] = alpha;
}

// Optimization: the row loops below are left to the compiler's vectoriser with its full cost
// model; at the project's optimisation level gcc vectorises only loops it deems very cheap, which
// widening ones are not (clang vectorises them as they are).
#if defined(__GNUC__) && !defined(__clang__)
#define KILN_VECTORIZED_LOOPS __attribute__((optimize("vect-cost-model=dynamic")))
#else
#define KILN_VECTORIZED_LOOPS
#endif

// sums[i] += row[i] × weight over a row.
KILN_VECTORIZED_LOOPS void AccumulateRow(const uint8_t* row, int32_t weight, size_t count,
                                         int32_t* sums) {
  for (size_t i = 0; i < count; ++i) sums[i] += row[i] * weight;
}

// Rounds the fixed-point sums of premultiplied pixels back to bytes, each colour at most alpha.
KILN_VECTORIZED_LOOPS void StoreRow(const int32_t* sums, size_t count, uint8_t* to) {
  for (size_t i = 0; i < count; i += 4) {
    uint8_t alpha = ClampChannel(sums[i + 3]);
    to[i] = std::min(ClampChannel(sums[i]), alpha);
    to[i + 1] = std::min(ClampChannel(sums[i + 1]), alpha);
    to[i + 2] = std::min(ClampChannel(sums[i + 2]), alpha);
    to[i + 3] = alpha;
  }
}

}  // namespace

ResizeMethod ResizeMethodFromCode(int32_t code) {
  if (code == 0) return ResizeMethod::kGood;
  if (code == 1) return ResizeMethod::kBetter;
  return ResizeMethod::kBest;
}

bool ResizeBitmap(const gfx2d::Bitmap& source, ResizeMethod method, int32_t width, int32_t height,
                  gfx2d::Bitmap* out) {
  if (source.IsNull() || source.IsEmpty() || width < 1 || height < 1) return false;
  gfx2d::Bitmap native = source;
  if (source.color_type() != gfx2d::kN32ColorType &&
      !source.CopyTo(gfx2d::kN32ColorType, &native)) {
    return false;
  }
  gfx2d::AlphaType alpha = native.alpha_type() == gfx2d::AlphaType::kOpaque
                               ? gfx2d::AlphaType::kOpaque
                               : gfx2d::AlphaType::kPremul;
  gfx2d::Bitmap result;
  if (!result.Allocate(gfx2d::ImageInfo::Make(width, height, gfx2d::kN32ColorType, alpha))) {
    return false;
  }
  if (width == native.width() && height == native.height()) {
    for (int32_t y = 0; y < height; ++y) memcpy(result.GetRow(y), native.GetRow(y), width * 4u);
    *out = std::move(result);
    return true;
  }
  // Columns first, into a buffer of the old width and the new height, then rows: the column pass
  // adds whole rows at a time, and the row pass then works on the fewer rows of the new height.
  std::vector<Taps> down = ComputeTaps(method, native.height(), height);
  std::vector<Taps> across = ComputeTaps(method, native.width(), width);
  size_t source_row = static_cast<size_t>(native.width()) * 4;
  std::vector<uint8_t> middle(source_row * static_cast<size_t>(height));
  std::vector<int32_t> sums(source_row);
  for (int32_t y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    const Taps& taps = down[y];
    for (size_t k = 0; k < taps.weights.size(); ++k) {
      const uint8_t* row = native.GetRow(taps.first + static_cast<int32_t>(k));
      int32_t weight = taps.weights[k];
      AccumulateRow(row, weight, source_row, sums.data());
    }
    StoreRow(sums.data(), source_row, middle.data() + source_row * static_cast<size_t>(y));
  }
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* from = middle.data() + source_row * static_cast<size_t>(y);
    uint8_t* to = result.GetRow(y);
    for (int32_t x = 0; x < width; ++x) FilterPixel(from, 4, across[x], to + x * 4);
  }
  *out = std::move(result);
  return true;
}

bool CropBitmap(const gfx2d::Bitmap& source, int32_t x, int32_t y, int32_t width, int32_t height,
                gfx2d::Bitmap* out) {
  if (source.IsNull() || width <= 0 || height <= 0) return false;
  int64_t left = std::max<int64_t>(x, 0);
  int64_t top = std::max<int64_t>(y, 0);
  int64_t right = std::min<int64_t>(int64_t{x} + width, source.width());
  int64_t bottom = std::min<int64_t>(int64_t{y} + height, source.height());
  if (left >= right || top >= bottom) return false;
  gfx2d::Bitmap result;
  gfx2d::ImageInfo info = source.info();
  info.width = static_cast<int32_t>(right - left);
  info.height = static_cast<int32_t>(bottom - top);
  if (!result.Allocate(info)) return false;
  size_t bpp = static_cast<size_t>(info.bytes_per_pixel());
  for (int32_t row = 0; row < info.height; ++row) {
    memcpy(result.GetRow(row), source.GetRow(static_cast<int32_t>(top) + row) + left * bpp,
           static_cast<size_t>(info.width) * bpp);
  }
  *out = std::move(result);
  return true;
}

}  // namespace runtime_base
