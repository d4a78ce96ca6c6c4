/*
 * Resamples 32-bit bitmaps with a separable filter in fixed-point arithmetic. ResizeImage checks
 * its input, has ComputeFilters build one coefficient list per destination column and one per row,
 * and passes both to ConvolveImage. That function filters source rows horizontally as the vertical
 * filters come to need them, keeps them in a small ring, and blends ring rows into each
 * destination row. The coefficients of a computed filter add up to exactly
 * ConvolutionFilter::kOne, and Clamp divides that factor out again after each pass, so a flat
 * colour keeps its value.
 */
#include "app/graphics/image_resize.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "base/metrics/histogram.h"
#include "base/time/time_values.h"
#include "base/trace/trace_scope.h"

namespace app {
namespace {

// Below this distance sin(x)/x nears 0/0, so Evaluate returns the limit, 1, instead.
constexpr float kEpsilon = 1e-6f;

// Half the filter's width, in source pixels, when the image is not being shrunk; ComputeFilters
// widens it for smaller scales.
float Support(int32_t method) {
  return method == kResizeBox ? 0.5f : method == kResizeHamming ? 1.0f : 3.0f;
}

// The weight of a source pixel at distance x from the centre. The box takes -0.5 but not 0.5, so a
// pixel on the border of two adjoining windows counts in one of them. Lanczos goes negative in
// places: at x = 1.5 it is about -0.212 * 0.637 = -0.135, which is why sums can leave the range 0
// to 255.
float Evaluate(int32_t method, float x) {
  const float pi = std::numbers::pi_v<float>;
  if (method == kResizeBox) return (x >= -0.5f && x < 0.5f) ? 1.0f : 0.0f;
  float window = Support(method);
  if (x <= -window || x >= window) return 0;
  if (std::fabs(x) < kEpsilon) return 1;
  float xpi = x * pi;
  float sinc = std::sin(xpi) / xpi;
  if (method == kResizeHamming) return sinc * (0.54f + 0.46f * std::cos(xpi));
  float third = xpi / 3;
  return sinc * std::sin(third) / third;
}

// Removes the 14 fraction bits, rounding down: 200 * 16384 gives 200, and one less gives 199. The
// clamp catches sums that negative weights pushed below 0 or above 255.
uint8_t Clamp(int32_t v) { return static_cast<uint8_t>(std::clamp(v >> 14, 0, 255)); }

// One row through the x filter, scalar.
void HorizontalScalar(const uint8_t* src, const ConvolutionFilter& filter, bool has_alpha,
                      uint8_t* out) {
  for (int32_t x = 0; x < filter.num_values(); ++x) {
    const FilterInstance& f = filter.filter(x);
    const int16_t* c = filter.FilterValues(x);
    const uint8_t* p = src + static_cast<size_t>(f.offset) * 4;
    int32_t sum[4] = {0, 0, 0, 0};
    for (int32_t j = 0; j < f.trimmed_length; ++j) {
      for (int ch = 0; ch < 4; ++ch) sum[ch] += c[j] * p[j * 4 + ch];
    }
    // For opaque images the alpha byte is left unwritten, since the vertical pass sets it to 255.
    int channels = has_alpha ? 4 : 3;
    for (int ch = 0; ch < channels; ++ch) out[x * 4 + ch] = Clamp(sum[ch]);
  }
}

// The same with SSE2: pixels are taken two at a time, their channels interleaved into 16-bit
// lanes, and multiplied by the coefficient pair with one multiply-add (exact 32-bit sums).
void HorizontalSse2(const uint8_t* src, const ConvolutionFilter& filter, bool has_alpha,
                    uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  for (int32_t x = 0; x < filter.num_values(); ++x) {
    const FilterInstance& f = filter.filter(x);
    const int16_t* c = filter.FilterValues(x);
    const uint8_t* p = src + static_cast<size_t>(f.offset) * 4;
    __m128i sum = zero;
    int32_t j = 0;
    // Stops while a whole pair remains, so an odd last pixel is left for the step below and no
    // pixel past the filter's end is read.
    for (; j + 1 < f.trimmed_length; j += 2) {
      uint32_t a, b;
      std::memcpy(&a, p + j * 4, 4);
      std::memcpy(&b, p + j * 4 + 4, 4);
      __m128i pair = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a)),
                                       _mm_cvtsi32_si128(static_cast<int>(b)));
      __m128i wide = _mm_unpacklo_epi8(pair, zero);  // c0 of a, c0 of b, c1 of a, ...
      // Casting to uint16_t first keeps a negative c[j] from spreading its sign into the upper
      // half: -1 must become 0x0000FFFF, or it would wipe out c[j + 1]. Each 32-bit lane of the
      // multiply-add is then c[j] * a + c[j + 1] * b for one channel.
      uint32_t coeffs = static_cast<uint16_t>(c[j]) |
                        static_cast<uint32_t>(static_cast<uint16_t>(c[j + 1])) << 16;
      sum = _mm_add_epi32(sum, _mm_madd_epi16(wide, _mm_set1_epi32(static_cast<int>(coeffs))));
    }
    if (j < f.trimmed_length) {
      uint32_t a;
      std::memcpy(&a, p + j * 4, 4);
      __m128i wide =
          _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a)), zero), zero);
      // A negative coefficient fills the upper half with sign bits, but those multiply the zero
      // half of each lane and add nothing.
      __m128i coeff = _mm_set1_epi32(c[j]);
      // 32-bit products of 8-bit values and 16-bit coefficients: madd with a zero high half.
      sum = _mm_add_epi32(sum, _mm_madd_epi16(wide, coeff));
    }
    // _mm_store_si128 needs a 16-byte aligned address.
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sum);
    int channels = has_alpha ? 4 : 3;
    for (int ch = 0; ch < channels; ++ch) out[x * 4 + ch] = Clamp(lanes[ch]);
  }
}

// One destination pixel from `rows` (one per coefficient).
void VerticalScalar(const int16_t* c, int32_t count, const uint8_t* const* rows, int32_t width,
                    bool has_alpha, uint8_t* out) {
  for (int32_t x = 0; x < width; ++x) {
    int32_t sum[4] = {0, 0, 0, 0};
    for (int32_t j = 0; j < count; ++j) {
      for (int ch = 0; ch < 4; ++ch) sum[ch] += c[j] * rows[j][x * 4 + ch];
    }
    uint8_t r[4] = {Clamp(sum[0]), Clamp(sum[1]), Clamp(sum[2]), Clamp(sum[3])};
    if (has_alpha) {
      // Premultiplied pixels need alpha to be no smaller than any colour. Each channel is rounded
      // and clamped by itself, which can break that, so alpha is raised: colours up to 120 with
      // alpha 118 give alpha 120.
      r[3] = std::max({r[3], r[0], r[1], r[2]});
    } else {
      r[3] = 255;
    }
    std::memcpy(out + x * 4, r, 4);
  }
}

// The same sums as VerticalScalar, but a pair here is one column taken from two successive rows
// rather than two neighbours in a row. An odd last row is added alone.
void VerticalSse2(const int16_t* c, int32_t count, const uint8_t* const* rows, int32_t width,
                  bool has_alpha, uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  for (int32_t x = 0; x < width; ++x) {
    __m128i sum = zero;
    int32_t j = 0;
    for (; j + 1 < count; j += 2) {
      uint32_t a, b;
      std::memcpy(&a, rows[j] + x * 4, 4);
      std::memcpy(&b, rows[j + 1] + x * 4, 4);
      __m128i wide = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a)),
                                                         _mm_cvtsi32_si128(static_cast<int>(b))),
                                       zero);
      uint32_t coeffs = static_cast<uint16_t>(c[j]) |
                        static_cast<uint32_t>(static_cast<uint16_t>(c[j + 1])) << 16;
      sum = _mm_add_epi32(sum, _mm_madd_epi16(wide, _mm_set1_epi32(static_cast<int>(coeffs))));
    }
    if (j < count) {
      uint32_t a;
      std::memcpy(&a, rows[j] + x * 4, 4);
      __m128i wide =
          _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a)), zero), zero);
      sum = _mm_add_epi32(sum, _mm_madd_epi16(wide, _mm_set1_epi32(c[j])));
    }
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sum);
    uint8_t r[4] = {Clamp(lanes[0]), Clamp(lanes[1]), Clamp(lanes[2]), Clamp(lanes[3])};
    if (has_alpha) {
      r[3] = std::max({r[3], r[0], r[1], r[2]});
    } else {
      r[3] = 255;
    }
    std::memcpy(out + x * 4, r, 4);
  }
}

}  // namespace

int32_t ResizeMethodForQuality(int32_t quality) {
  if (quality == kResizeBox || quality == kResizeHamming || quality == kResizeLanczos3) {
    return quality;
  }
  // Everything else lands on Lanczos, including 2 and negative numbers.
  return quality == 0 || quality == 1 ? kResizeHamming : kResizeLanczos3;
}

void ConvolutionFilter::AddFilter(int32_t offset, const int16_t* values, int32_t count) {
  // With offset 10 and values {0, 0, 5, 9, 0}, first becomes 2 and last 4: the stored filter
  // starts at source pixel 12 and has trimmed length 2 and length 5. Zeros between other
  // coefficients stay.
  int32_t first = 0, last = count;
  while (first < last && values[first] == 0) ++first;
  while (last > first && values[last - 1] == 0) --last;
  // The data location is the vector's size before the insert below, so this line must come first.
  FilterInstance f{static_cast<int32_t>(coefficients_.size()), offset + first, last - first, count};
  // When all values are zero, `first` has run to the end; the offset goes back to the caller's so
  // that it does not point past the window.
  if (f.trimmed_length == 0) f.offset = offset;
  coefficients_.insert(coefficients_.end(), values + first, values + last);
  filters_.push_back(f);
  max_filter_ = std::max(max_filter_, f.trimmed_length);
}

// The pointer leads into the coefficient vector, so a later AddFilter or PadValues may invalidate
// it.
const int16_t* ConvolutionFilter::FilterValues(int32_t i) const {
  const FilterInstance& f = filters_[i];
  return f.trimmed_length ? coefficients_.data() + f.data_location : nullptr;
}

void ComputeFilters(int32_t method, int32_t source_size, int32_t subset_begin, int32_t subset_size,
                    float scale, ConvolutionFilter* out) {
  // When shrinking, the window is stretched by 1 / scale so that the source pixels between two
  // centres still count; when enlarging, it keeps its own width.
  float clamped = std::min(scale, 1.0f);
  float support = Support(method) / clamped;
  std::vector<float> values;
  std::vector<int16_t> fixed;
  for (int32_t d = subset_begin; d < subset_begin + subset_size; ++d) {
    // Maps the middle of destination pixel d to source coordinates. For the box at scale 0.5 and d
    // = 0, the centre is 1 and the support 1, so pixels 0 to 2 are weighed as 1, 1 and 0. They
    // become 8192, 8192 and 0, and AddFilter trims the last.
    float centre = (static_cast<float>(d) + 0.5f) / scale;
    // At the image edges the window is cut off; dividing by the sum of the weights left keeps edge
    // pixels from turning darker.
    int32_t first = std::max(0, static_cast<int32_t>(std::floor(centre - support)));
    int32_t last = std::min(source_size - 1, static_cast<int32_t>(std::ceil(centre + support)));
    values.clear();
    fixed.clear();
    float sum = 0;
    for (int32_t i = first; i <= last; ++i) {
      float v = Evaluate(method, (static_cast<float>(i) + 0.5f - centre) * clamped);
      values.push_back(v);
      sum += v;
    }
    if (sum == 0 || values.empty()) {
      // Mend: a window that weighs nothing takes the nearest source pixel whole.
      int32_t nearest = std::clamp(static_cast<int32_t>(std::floor(centre)), 0, source_size - 1);
      int16_t one = ConvolutionFilter::kOne;
      out->AddFilter(nearest, &one, 1);
      continue;
    }
    int32_t fixed_sum = 0;
    for (float v : values) {
      int16_t f = static_cast<int16_t>(v / sum * ConvolutionFilter::kOne);
      fixed.push_back(f);
      fixed_sum += f;
    }
    // Truncation leaves the total off kOne, so the middle coefficient takes the difference. Three
    // equal weights give 5461 each, 16383 in all, and one of them becomes 5462.
    fixed[fixed.size() / 2] =
        static_cast<int16_t>(fixed[fixed.size() / 2] + ConvolutionFilter::kOne - fixed_sum);
    out->AddFilter(first, fixed.data(), static_cast<int32_t>(fixed.size()));
  }
  // The padding belongs to no filter, so num_values() does not change.
  out->PadValues(8);
}

// Rows are filtered once, in rising order, and never again after the ring overwrites them. The y
// filters must therefore run down the image, as those from ComputeFilters do, so that the rows
// they need are among the latest ones.
void ConvolveImage(const uint8_t* source, int32_t source_row_bytes, bool has_alpha,
                   const ConvolutionFilter& x_filter, const ConvolutionFilter& y_filter,
                   int32_t destination_row_bytes, uint8_t* destination, ConvolveKernels kernels) {
  int32_t width = x_filter.num_values();
  int32_t rows = y_filter.num_values();
  // Also guards the lookups of the first and last filter below, which need at least one.
  if (width == 0 || rows == 0) return;
  auto horizontal = kernels == ConvolveKernels::kSse2 ? HorizontalSse2 : HorizontalScalar;
  auto vertical = kernels == ConvolveKernels::kSse2 ? VerticalSse2 : VerticalScalar;
  // The ring of horizontally filtered rows.
  int32_t ring_rows = y_filter.max_filter() + 4;
  // Rounds the row up to a multiple of 16 pixels: a width of 100 takes 112 pixels, or 448 bytes.
  size_t ring_row_bytes = ((static_cast<size_t>(width) + 15) & ~size_t{15}) * 4;
  // The 4 extra rows leave room for reading ahead. With a longest filter of 6 the ring has 10
  // rows: a filter on rows 20 to 25 may cause rows up to 28 to be filtered, and row 20 is still
  // there.
  std::vector<uint8_t> ring(ring_row_bytes * ring_rows);
  std::vector<int32_t> ring_source(ring_rows, -1);  // which source row each ring row holds
  // Source rows the row-group kernel must not read (it may read 3 bytes past a row). A last
  // filter that reads nothing makes the divisor 0: then no row goes through that kernel.
  const FilterInstance& last_x = x_filter.filter(width - 1);
  int32_t reach = last_x.offset + last_x.trimmed_length;
  const FilterInstance& last_y = y_filter.filter(rows - 1);
  int32_t row_bound = last_y.offset + last_y.trimmed_length;
  // The integer division holds back 4 rows for a reach of 1, 2 rows for 2 or 3, and 1 row from 4
  // up. With a row bound of 100 and a reach of 640 the bound is 99, so the last group can start at
  // row 95.
  int32_t group_bound = reach == 0 ? 0 : row_bound - (1 + 3 / reach);
  // Starting at the first filter's offset skips source rows above the requested subset.
  int32_t next_row = y_filter.filter(0).offset;
  auto ring_row = [&](int32_t source_row) {
    return ring.data() + static_cast<size_t>(source_row % ring_rows) * ring_row_bytes;
  };
  auto filter_row = [&](int32_t source_row, bool vector) {
    const uint8_t* src = source + static_cast<size_t>(source_row) * source_row_bytes;
    uint8_t* out = ring_row(source_row);
    (vector ? horizontal : HorizontalScalar)(src, x_filter, has_alpha, out);
  };
  std::vector<const uint8_t*> sources;
  for (int32_t k = 0; k < rows; ++k) {
    const FilterInstance& f = y_filter.filter(k);
    int32_t needed = f.offset + f.trimmed_length;
    // Rows that lie between two filters are read by neither, so they are skipped.
    if (next_row < f.offset) next_row = f.offset;
    while (next_row < needed) {
      // A group may run up to 3 rows past what this filter needs, but group_bound keeps it within
      // the rows that the last filter reaches.
      if (next_row + 3 < group_bound) {
        for (int32_t r = 0; r < 4; ++r) filter_row(next_row + r, true);
        next_row += 4;
      } else {
        filter_row(next_row, next_row < row_bound);
        ++next_row;
      }
    }
    uint8_t* out = destination + static_cast<size_t>(k) * destination_row_bytes;
    if (f.trimmed_length == 0) {
      // A filter of no coefficients gives 0 in every channel it writes.
      for (int32_t x = 0; x < width; ++x) {
        uint8_t px[4] = {0, 0, 0, static_cast<uint8_t>(has_alpha ? 0 : 255)};
        std::memcpy(out + x * 4, px, 4);
      }
      continue;
    }
    sources.clear();
    // The window can wrap around the end of the ring, so the rows are listed by pointer, in the
    // order of their coefficients.
    for (int32_t j = 0; j < f.trimmed_length; ++j) sources.push_back(ring_row(f.offset + j));
    vertical(y_filter.FilterValues(k), f.trimmed_length, sources.data(), width, has_alpha, out);
  }
}

gfx2d::Bitmap ResizeImage(const gfx2d::Bitmap& source, int32_t quality, int32_t dest_width,
                          int32_t dest_height, const gfx2d::IRect& requested_subset,
                          ConvolveKernels kernels) {
  KILN_TRACE_SCOPE("gfx2d.image", "ResizeImage");
  base::MonotonicTime start = base::MonotonicTime::Now();
  if (source.width() < 1 || source.height() < 1 || dest_width < 1 || dest_height < 1) return {};
  if (source.IsNull() || source.color_type() != gfx2d::kN32ColorType || !source.GetRow(0)) {
    return {};
  }
  // Mend: the subset is clipped to the destination, and a byte count past the bitmap limits
  // gives an empty result.
  gfx2d::IRect subset = requested_subset;
  if (!subset.Intersect(gfx2d::IRect::MakeWH(dest_width, dest_height))) return {};
  gfx2d::Bitmap out;
  if (!out.Allocate(gfx2d::ImageInfo::Make(subset.width(), subset.height(), gfx2d::kN32ColorType,
                                           source.alpha_type()))) {
    return {};
  }
  int32_t method = ResizeMethodForQuality(quality);
  ConvolutionFilter x_filter, y_filter;
  // The scale comes from the full destination size, not the subset, so a subset has the same
  // pixels as that part of a full resize. From 1000 to 500 pixels, column 100 is centred on 100.5
  // / 0.5 = 201 wherever the subset begins.
  ComputeFilters(method, source.width(), subset.left, subset.width(),
                 static_cast<float>(dest_width) / source.width(), &x_filter);
  ComputeFilters(method, source.height(), subset.top, subset.height(),
                 static_cast<float>(dest_height) / source.height(), &y_filter);
  ConvolveImage(source.GetRow(0), static_cast<int32_t>(source.row_bytes()),
                source.alpha_type() != gfx2d::AlphaType::kOpaque, x_filter, y_filter,
                static_cast<int32_t>(out.row_bytes()), out.GetRow(0), kernels);
  // Looked up once and kept. The early returns above skip it, so refused resizes do not count in
  // the timings.
  static base::Histogram* timing = base::Histogram::GetOrCreate("Graphics.ResizeImage.Milliseconds",
                                                                1, 10000, 50, base::kReportingFlag);
  timing->AddDuration(base::MonotonicTime::Now() - start);
  return out;
}

gfx2d::Bitmap ResizeImage(const gfx2d::Bitmap& source, int32_t quality, int32_t dest_width,
                          int32_t dest_height) {
  return ResizeImage(source, quality, dest_width, dest_height,
                     gfx2d::IRect::MakeWH(dest_width, dest_height));
}

}  // namespace app
