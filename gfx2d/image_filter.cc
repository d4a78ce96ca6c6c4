#include "gfx2d/image_filter.h"

#include <pixman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "gfx2d/raster_libraries.h"

namespace gfx2d {
namespace {

constexpr float kMaxSigma = 532;  // keeps kernels and grown bitmaps within reason

bool ValidSigma(float s) { return s >= 0 && std::isfinite(s); }

// The scale the canvas matrix applies to lengths, for sigmas (1 for matrices that cannot say).
Point LengthScale(const Matrix& ctm) {
  float sx = 1, sy = 1;
  if (!ctm.DecomposeScale(&sx, &sy)) return {1, 1};
  return {sx, sy};
}

// Maps an offset through the linear part of the matrix.
Point MapVector(const Matrix& m, float dx, float dy) {
  Point a = m.MapPoint({0, 0}), b = m.MapPoint({dx, dy});
  return {b.x - a.x, b.y - a.y};
}

// Moves a device origin by a rounded offset. Offsets and origins stay within 2^24 pixels, far
// past any device, so that a huge filter offset cannot overflow the integer origin.
void MoveOrigin(IPoint* origin, Point by) {
  constexpr double kLimit = 1 << 24;
  auto move = [&](int32_t v, float d) {
    double moved = std::clamp(
        static_cast<double>(v) + std::round(std::isfinite(d) ? double{d} : 0.0), -kLimit, kLimit);
    return static_cast<int32_t>(moved);
  };
  origin->x = move(origin->x, by.x);
  origin->y = move(origin->y, by.y);
}

DeviceImage EmptyImage() {
  DeviceImage out;
  out.bitmap.Allocate(ImageInfo::MakeN32Premul(0, 0));
  return out;
}

std::vector<float> Kernel(float sigma) {
  int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<float> k(2 * radius + 1);
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    double v = std::exp(-(static_cast<double>(i) * i) / (2.0 * sigma * sigma));
    k[i + radius] = static_cast<float>(v);
    sum += v;
  }
  for (float& v : k) v = static_cast<float>(v / sum);
  return k;
}

// Draws `src` over `dst` (both device images) into a new image covering both.
DeviceImage MergeOver(const std::vector<DeviceImage>& layers) {
  IRect bounds;
  for (const DeviceImage& l : layers) {
    bounds.Join(IRect::MakeXYWH(l.origin.x, l.origin.y, l.bitmap.width(), l.bitmap.height()));
  }
  if (bounds.IsEmpty()) return EmptyImage();
  DeviceImage out;
  if (!out.bitmap.Allocate(ImageInfo::MakeN32Premul(bounds.width(), bounds.height()))) {
    return EmptyImage();
  }
  out.origin = {bounds.left, bounds.top};
  for (const DeviceImage& l : layers) {
    if (l.bitmap.IsEmpty()) continue;
    for (int32_t y = 0; y < l.bitmap.height(); ++y) {
      const uint32_t* s = l.bitmap.GetRow32(y);
      uint32_t* d = out.bitmap.GetRow32(y + l.origin.y - bounds.top) + (l.origin.x - bounds.left);
      for (int32_t x = 0; x < l.bitmap.width(); ++x) {
        uint32_t sa = s[x] >> 24;
        if (sa == 255) {
          d[x] = s[x];
          continue;
        }
        uint32_t inv = 255 - sa, r = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          uint32_t v = ((s[x] >> shift) & 0xff) + (((d[x] >> shift) & 0xff) * inv + 127) / 255;
          r |= std::min(v, 255u) << shift;
        }
        d[x] = r;
      }
    }
  }
  return out;
}

DeviceImage Transform(const DeviceImage& src, const Matrix& device_matrix, FilterQuality quality) {
  if (src.bitmap.IsEmpty()) return EmptyImage();
  Rect src_rect =
      Rect::MakeXYWH(src.origin.x, src.origin.y, src.bitmap.width(), src.bitmap.height());
  IRect bounds = device_matrix.MapRect(src_rect).RoundOut();
  Matrix inverse;
  if (bounds.IsEmpty() || !device_matrix.Invert(&inverse)) return EmptyImage();
  DeviceImage out;
  if (!out.bitmap.Allocate(ImageInfo::MakeN32Premul(bounds.width(), bounds.height()))) {
    return EmptyImage();
  }
  out.origin = {bounds.left, bounds.top};
  // Destination pixel (i, j) is device (i + left, j + top); the source pixel is the inverse
  // mapping, less the source origin.
  Matrix to_src =
      Matrix::Concat(Matrix::MakeTranslate(-src.origin.x, -src.origin.y),
                     Matrix::Concat(inverse, Matrix::MakeTranslate(bounds.left, bounds.top)));
  pixman_image_t* s = Pixman().image_create_bits(
      PIXMAN_a8r8g8b8, src.bitmap.width(), src.bitmap.height(),
      reinterpret_cast<uint32_t*>(src.bitmap.pixels()), static_cast<int>(src.bitmap.row_bytes()));
  pixman_image_t* d = Pixman().image_create_bits(
      PIXMAN_a8r8g8b8, out.bitmap.width(), out.bitmap.height(),
      reinterpret_cast<uint32_t*>(out.bitmap.pixels()), static_cast<int>(out.bitmap.row_bytes()));
  pixman_transform_t t;
  const auto& e = to_src.entries();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) t.matrix[r][c] = pixman_double_to_fixed(e[r * 3 + c]);
  }
  Pixman().image_set_transform(s, &t);
  Pixman().image_set_filter(
      s, quality == FilterQuality::kNone ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr,
      0);
  Pixman().image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, out.bitmap.width(),
                             out.bitmap.height());
  Pixman().image_unref(s);
  Pixman().image_unref(d);
  return out;
}

}  // namespace

namespace {

// Deviations up to this blur with the sampled kernel; larger ones with three box passes,
// whose cost per pixel does not grow with the deviation.
constexpr float kMaxKernelSigma = 4;

// The widths (odd) of three box blurs whose succession approximates a Gaussian of `sigma`.
std::array<int, 3> BoxWidthsFor(float sigma) {
  const double ideal = std::sqrt(12.0 * sigma * sigma / 3 + 1);
  int lower = static_cast<int>(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double m =
      (12.0 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4);
  const int low_count = static_cast<int>(std::lround(m));
  std::array<int, 3> widths{};
  for (int i = 0; i < 3; ++i) widths[i] = i < low_count ? lower : upper;
  return widths;
}

// One axis's blur of a line of `length` four-channel pixels (`line`, blurred in place), with
// `scratch` of the same size: each of the three boxes in turn, the pixels beyond the ends taken
// as transparent. The line is padded by the boxes' reach on both sides already.
void BoxBlurLine(float* line, float* scratch, int length, const std::array<int, 3>& widths) {
  for (int width : widths) {
    const int r = width / 2;
    const float scale = 1.0f / static_cast<float>(width);
    float sum[4] = {0, 0, 0, 0};
    // The window covers [i - r, i + r]; it starts with [0, r - 1] summed.
    for (int i = 0; i < std::min(r, length); ++i) {
      for (int c = 0; c < 4; ++c) sum[c] += line[i * 4 + c];
    }
    for (int i = 0; i < length; ++i) {
      const int add = i + r;
      const int drop = i - r - 1;
      for (int c = 0; c < 4; ++c) {
        if (add < length) sum[c] += line[add * 4 + c];
        if (drop >= 0) sum[c] -= line[drop * 4 + c];
        scratch[i * 4 + c] = sum[c] * scale;
      }
    }
    std::copy(scratch, scratch + static_cast<size_t>(length) * 4, line);
  }
}

// The reach of a blur along one axis, and how that axis is blurred.
struct BlurAxis {
  std::vector<float> kernel;  // the sampled kernel, or empty for box passes
  std::array<int, 3> boxes{};
  int reach = 0;
};
BlurAxis BlurAxisFor(float sigma) {
  BlurAxis axis;
  if (sigma <= 0) {
    axis.kernel = {1};
    return axis;
  }
  if (sigma <= kMaxKernelSigma) {
    axis.kernel = Kernel(sigma);
    axis.reach = static_cast<int>(axis.kernel.size() / 2);
    return axis;
  }
  axis.boxes = BoxWidthsFor(sigma);
  for (int width : axis.boxes) axis.reach += width / 2;
  return axis;
}

// Blurs a line of four-channel pixels: `in` of `length` pixels into `out`, which is `length` +
// 2 reach pixels long, starting at zero.
void BlurLine(const BlurAxis& axis, const float* in, int length, float* out, float* scratch) {
  const int out_length = length + 2 * axis.reach;
  if (axis.kernel.empty()) {
    std::fill(out, out + static_cast<size_t>(out_length) * 4, 0.0f);
    std::copy(in, in + static_cast<size_t>(length) * 4, out + static_cast<size_t>(axis.reach) * 4);
    BoxBlurLine(out, scratch, out_length, axis.boxes);
    return;
  }
  std::fill(out, out + static_cast<size_t>(out_length) * 4, 0.0f);
  const int taps = static_cast<int>(axis.kernel.size());
  for (int x = 0; x < length; ++x) {
    const float* ch = in + static_cast<size_t>(x) * 4;
    if (!ch[0] && !ch[1] && !ch[2] && !ch[3]) continue;
    for (int k = 0; k < taps; ++k) {
      float* dst = out + static_cast<size_t>(x + k) * 4;
      for (int c = 0; c < 4; ++c) dst[c] += ch[c] * axis.kernel[k];
    }
  }
}

}  // namespace

DeviceImage GaussianBlur(const DeviceImage& source, float sigma_x, float sigma_y) {
  return GaussianBlur(source, sigma_x, sigma_y, nullptr);
}

DeviceImage GaussianBlur(const DeviceImage& source, float sigma_x, float sigma_y,
                         const IRect* need) {
  sigma_x = std::min(sigma_x, kMaxSigma);
  sigma_y = std::min(sigma_y, kMaxSigma);
  if (source.bitmap.IsEmpty() || (sigma_x <= 0 && sigma_y <= 0)) return source;
  const BlurAxis ax = BlurAxisFor(sigma_x);
  const BlurAxis ay = BlurAxisFor(sigma_y);
  const int rx = ax.reach, ry = ay.reach;
  int w = source.bitmap.width(), h = source.bitmap.height();
  int ow = w + 2 * rx, oh = h + 2 * ry;
  // What is kept of the grown output: all of it, or what lies inside the need.
  IRect keep = IRect::MakeXYWH(source.origin.x - rx, source.origin.y - ry, ow, oh);
  if (need != nullptr && !keep.Intersect(*need)) return EmptyImage();
  DeviceImage out;
  if (!out.bitmap.Allocate(ImageInfo::MakeN32Premul(keep.width(), keep.height()))) return source;
  out.origin = {keep.left, keep.top};
  const int first_column = keep.left - (source.origin.x - rx);
  const int first_row = keep.top - (source.origin.y - ry);
  // Horizontal pass into floats (four channels), then vertical pass into the output. Each kept
  // column is blurred whole, so its rounding carries as it would with nothing cut.
  std::vector<float> tmp(static_cast<size_t>(ow) * h * 4, 0.0f);
  std::vector<float> row_in(static_cast<size_t>(w) * 4);
  std::vector<float> scratch(static_cast<size_t>(std::max(ow, oh)) * 4);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = source.bitmap.GetRow32(y);
    for (int x = 0; x < w; ++x) {
      uint32_t px = row[x];
      float* ch = &row_in[static_cast<size_t>(x) * 4];
      ch[0] = float(px & 0xff);
      ch[1] = float((px >> 8) & 0xff);
      ch[2] = float((px >> 16) & 0xff);
      ch[3] = float(px >> 24);
    }
    BlurLine(ax, row_in.data(), w, &tmp[static_cast<size_t>(y) * ow * 4], scratch.data());
  }
  std::vector<float> column_in(static_cast<size_t>(h) * 4);
  std::vector<float> col(static_cast<size_t>(oh) * 4);
  for (int x = first_column; x < first_column + keep.width(); ++x) {
    for (int y = 0; y < h; ++y) {
      const float* s = &tmp[(static_cast<size_t>(y) * ow + x) * 4];
      std::copy(s, s + 4, &column_in[static_cast<size_t>(y) * 4]);
    }
    BlurLine(ay, column_in.data(), h, col.data(), scratch.data());
    // Rounding carries its error down the column, so the faint tails of the kernel add up to
    // what they hold instead of rounding away: each column keeps its total to within a level.
    float carry[4] = {0, 0, 0, 0};
    for (int y = 0; y < first_row + keep.height(); ++y) {
      const float* c = &col[static_cast<size_t>(y) * 4];
      uint32_t q[4];
      for (int ch = 3; ch >= 0; --ch) {
        float want = c[ch] + carry[ch];
        long v = std::lround(want);
        long limit = ch == 3 ? 255 : static_cast<long>(q[3]);
        v = std::clamp(v, 0L, limit);
        carry[ch] = want - static_cast<float>(v);
        q[ch] = static_cast<uint32_t>(v);
      }
      if (y < first_row) continue;
      out.bitmap.GetRow32(y - first_row)[x - first_column] =
          (q[3] << 24) | (q[2] << 16) | (q[1] << 8) | q[0];
    }
  }
  return out;
}

ImageFilter::Ref ImageFilter::MakeBlur(float sigma_x, float sigma_y, Ref input) {
  if (!ValidSigma(sigma_x) || !ValidSigma(sigma_y)) return nullptr;
  Ref f(new ImageFilter(Kind::kBlur));
  f->sigma_x_ = sigma_x;
  f->sigma_y_ = sigma_y;
  f->inputs_.push_back(std::move(input));
  return f;
}

ImageFilter::Ref ImageFilter::MakeDropShadow(float dx, float dy, float sigma_x, float sigma_y,
                                             Color color, bool shadow_only, Ref input) {
  if (!ValidSigma(sigma_x) || !ValidSigma(sigma_y) || !std::isfinite(dx) || !std::isfinite(dy)) {
    return nullptr;
  }
  Ref f(new ImageFilter(Kind::kDropShadow));
  f->dx_ = dx;
  f->dy_ = dy;
  f->sigma_x_ = sigma_x;
  f->sigma_y_ = sigma_y;
  f->color_ = color;
  f->shadow_only_ = shadow_only;
  f->inputs_.push_back(std::move(input));
  return f;
}

ImageFilter::Ref ImageFilter::MakeOffset(float dx, float dy, Ref input) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return nullptr;
  Ref f(new ImageFilter(Kind::kOffset));
  f->dx_ = dx;
  f->dy_ = dy;
  f->inputs_.push_back(std::move(input));
  return f;
}

ImageFilter::Ref ImageFilter::MakeColorFilter(base::RefPtr<ColorFilter> filter, Ref input) {
  if (!filter) return nullptr;
  Ref f(new ImageFilter(Kind::kColorFilter));
  f->color_filter_ = std::move(filter);
  f->inputs_.push_back(std::move(input));
  return f;
}

ImageFilter::Ref ImageFilter::MakeMerge(std::vector<Ref> inputs) {
  Ref f(new ImageFilter(Kind::kMerge));
  f->inputs_ = std::move(inputs);
  return f;
}

ImageFilter::Ref ImageFilter::MakeCompose(Ref outer, Ref inner) {
  if (!outer) return inner;
  if (!inner) return outer;
  Ref f(new ImageFilter(Kind::kCompose));
  f->inputs_.push_back(std::move(outer));
  f->inputs_.push_back(std::move(inner));
  return f;
}

ImageFilter::Ref ImageFilter::MakeMatrix(const Matrix& matrix, FilterQuality quality, Ref input) {
  Matrix inverse;
  if (!matrix.Invert(&inverse)) return nullptr;
  Ref f(new ImageFilter(Kind::kMatrix));
  f->matrix_ = matrix;
  f->quality_ = quality;
  f->inputs_.push_back(std::move(input));
  return f;
}

bool ImageFilter::CanComputeFastBounds() const {
  if (kind_ == Kind::kColorFilter && color_filter_->AffectsTransparentBlack()) return false;
  for (const Ref& input : inputs_) {
    if (input && !input->CanComputeFastBounds()) return false;
  }
  return true;
}

Rect ImageFilter::ComputeFastBounds(const Rect& source) const {
  auto input_bounds = [&](size_t i) {
    return i < inputs_.size() && inputs_[i] ? inputs_[i]->ComputeFastBounds(source) : source;
  };
  switch (kind_) {
    case Kind::kBlur: {
      Rect r = input_bounds(0);
      r.Outset(3 * sigma_x_, 3 * sigma_y_);
      return r;
    }
    case Kind::kDropShadow: {
      Rect in = input_bounds(0);
      Rect shadow = in.MakeOffset(dx_, dy_);
      shadow.Outset(3 * sigma_x_, 3 * sigma_y_);
      if (!shadow_only_) shadow.Join(in);
      return shadow;
    }
    case Kind::kOffset:
      return input_bounds(0).MakeOffset(dx_, dy_);
    case Kind::kColorFilter:
      return input_bounds(0);
    case Kind::kMerge: {
      if (inputs_.empty()) return source;
      Rect r;
      for (size_t i = 0; i < inputs_.size(); ++i) r.Join(input_bounds(i));
      return r;
    }
    case Kind::kCompose:
      return inputs_[0]->ComputeFastBounds(inputs_[1]->ComputeFastBounds(source));
    case Kind::kMatrix:
      return matrix_.MapRect(input_bounds(0));
  }
  return source;
}

namespace {

// Needs are held within this many pixels of the origin, far past any device, so that offsets and
// outsets of huge filters cannot overflow the integer rectangles they round to.
constexpr float kNeedLimit = 1 << 26;

Rect UnboundedNeed() { return Rect::MakeLTRB(-kNeedLimit, -kNeedLimit, kNeedLimit, kNeedLimit); }

Rect HeldNeed(const Rect& need) {
  auto hold = [](float v, float fallback) {
    return std::isnan(v) ? fallback : std::clamp(v, -kNeedLimit, kNeedLimit);
  };
  return Rect::MakeLTRB(hold(need.left, kNeedLimit), hold(need.top, kNeedLimit),
                        hold(need.right, -kNeedLimit), hold(need.bottom, -kNeedLimit));
}

Rect Outset(Rect rect, float dx, float dy) {
  rect.Outset(dx, dy);
  return HeldNeed(rect);
}

// The pixels of `image` inside `need`; the image itself when it lies within it.
DeviceImage CropTo(const DeviceImage& image, const Rect& need) {
  const IRect extent =
      IRect::MakeXYWH(image.origin.x, image.origin.y, image.bitmap.width(), image.bitmap.height());
  IRect keep = HeldNeed(need).RoundOut();
  if (image.bitmap.IsEmpty() || keep.Contains(extent)) return image;
  if (keep.IsEmpty() || !keep.Intersect(extent) || keep.IsEmpty()) return EmptyImage();
  DeviceImage out;
  if (!out.bitmap.Allocate(ImageInfo::MakeN32Premul(keep.width(), keep.height()))) {
    return EmptyImage();
  }
  out.origin = {keep.left, keep.top};
  for (int32_t y = keep.top; y < keep.bottom; ++y) {
    const uint32_t* from = image.bitmap.GetRow32(y - image.origin.y) + (keep.left - image.origin.x);
    std::copy(from, from + keep.width(), out.bitmap.GetRow32(y - keep.top));
  }
  return out;
}

// How far a blur of these deviations reads around each output pixel, in device pixels.
Point BlurReach(float sigma_x, float sigma_y) {
  return {static_cast<float>(BlurAxisFor(std::min(sigma_x, kMaxSigma)).reach) + 1,
          static_cast<float>(BlurAxisFor(std::min(sigma_y, kMaxSigma)).reach) + 1};
}

// The rounded device offset MoveOrigin applies, as a need moves against it.
Point RoundedOffset(Point d) {
  auto round = [](float v) { return std::isfinite(v) ? std::round(v) : 0.0f; };
  return {round(d.x), round(d.y)};
}

}  // namespace

Rect ImageFilter::InputNeed(size_t index, const Rect& need, const Matrix& ctm) const {
  switch (kind_) {
    case Kind::kBlur: {
      const Point s = LengthScale(ctm);
      const Point reach = BlurReach(sigma_x_ * s.x, sigma_y_ * s.y);
      return Outset(need, reach.x, reach.y);
    }
    case Kind::kDropShadow: {
      // The shadow at `need` is drawn from the pixels its offset moved there, blurred.
      const Point s = LengthScale(ctm);
      const Point reach = BlurReach(sigma_x_ * s.x, sigma_y_ * s.y);
      const Point d = RoundedOffset(MapVector(ctm, dx_, dy_));
      Rect shadow = Outset(HeldNeed(need.MakeOffset(-d.x, -d.y)), reach.x, reach.y);
      if (!shadow_only_) shadow.Join(need);
      return shadow;
    }
    case Kind::kOffset: {
      const Point d = RoundedOffset(MapVector(ctm, dx_, dy_));
      return HeldNeed(need.MakeOffset(-d.x, -d.y));
    }
    case Kind::kColorFilter:
    case Kind::kMerge:
      return need;
    case Kind::kCompose:
      // The inner filter's output is what the outer one reads as its source.
      return index == 0 ? need : inputs_[0]->SourceNeed(need, ctm);
    case Kind::kMatrix: {
      // The input's pixels that the device matrix ctm x M x ctm^-1 carries into the need.
      Matrix ctm_inverse;
      Matrix inverse;
      if (!ctm.Invert(&ctm_inverse) ||
          !Matrix::Concat(ctm, Matrix::Concat(matrix_, ctm_inverse)).Invert(&inverse)) {
        return UnboundedNeed();
      }
      // A pixel more around it for the filtering of the transformed image.
      return Outset(inverse.MapRect(need), 1, 1);
    }
  }
  return need;
}

Rect ImageFilter::SourceNeed(const Rect& need, const Matrix& ctm) const {
  if (kind_ == Kind::kCompose) {
    return inputs_[1]->SourceNeed(inputs_[0]->SourceNeed(need, ctm), ctm);
  }
  if (inputs_.empty()) return need;
  Rect joined;
  for (size_t i = 0; i < inputs_.size(); ++i) {
    const Rect input_need = InputNeed(i, need, ctm);
    joined.Join(inputs_[i] ? inputs_[i]->SourceNeed(input_need, ctm) : input_need);
  }
  return HeldNeed(joined);
}

DeviceImage ImageFilter::ApplyInput(size_t index, const DeviceImage& source, const Matrix& ctm,
                                    const Rect& need) const {
  return InputFor(index, source, ctm, InputNeed(index, need, ctm));
}

DeviceImage ImageFilter::InputFor(size_t index, const DeviceImage& source, const Matrix& ctm,
                                  const Rect& input_need) const {
  if (index >= inputs_.size() || !inputs_[index]) return CropTo(source, input_need);
  return inputs_[index]->Apply(source, ctm, input_need);
}

DeviceImage ImageFilter::Apply(const DeviceImage& source, const Matrix& ctm) const {
  return Apply(source, ctm, UnboundedNeed());
}

DeviceImage ImageFilter::Apply(const DeviceImage& source, const Matrix& ctm,
                               const Rect& need) const {
  switch (kind_) {
    case Kind::kBlur: {
      Point s = LengthScale(ctm);
      const IRect keep = HeldNeed(need).RoundOut();
      return GaussianBlur(ApplyInput(0, source, ctm, need), sigma_x_ * s.x, sigma_y_ * s.y, &keep);
    }
    case Kind::kDropShadow: {
      // Only the pixels whose shadow can land inside the need are tinted and blurred.
      const Point s = LengthScale(ctm);
      const Point reach = BlurReach(sigma_x_ * s.x, sigma_y_ * s.y);
      Point d = MapVector(ctm, dx_, dy_);
      const Point rounded = RoundedOffset(d);
      const Rect shadow_need =
          Outset(HeldNeed(need.MakeOffset(-rounded.x, -rounded.y)), reach.x, reach.y);
      // Optimization: a shadow cast from far away reads its input apart from the pixels drawn
      // in place, so that the input is not made for all the space between the two.
      DeviceImage in;
      DeviceImage casting;
      if (!shadow_only_ && !shadow_need.Intersects(need)) {
        in = InputFor(0, source, ctm, need);
        casting = InputFor(0, source, ctm, shadow_need);
      } else {
        in = ApplyInput(0, source, ctm, need);
        casting = CropTo(in, shadow_need);
      }
      DeviceImage tinted;
      if (!casting.bitmap.DeepCopy(&tinted.bitmap)) return CropTo(in, need);
      tinted.origin = casting.origin;
      base::RefPtr<ColorFilter> tint = ColorFilter::MakeMode(color_, BlendMode::kSrcIn);
      tint->FilterBitmap(&tinted.bitmap);
      // Blurred only where, once moved, it lands inside the need.
      const IRect landing = HeldNeed(need.MakeOffset(-rounded.x, -rounded.y)).RoundOut();
      DeviceImage shadow = GaussianBlur(tinted, sigma_x_ * s.x, sigma_y_ * s.y, &landing);
      MoveOrigin(&shadow.origin, d);
      shadow = CropTo(shadow, need);
      if (shadow_only_) return shadow;
      return MergeOver({shadow, CropTo(in, need)});
    }
    case Kind::kOffset: {
      DeviceImage in = ApplyInput(0, source, ctm, need);
      Point d = MapVector(ctm, dx_, dy_);
      MoveOrigin(&in.origin, d);
      return CropTo(in, need);
    }
    case Kind::kColorFilter: {
      DeviceImage in = ApplyInput(0, source, ctm, need);
      DeviceImage out;
      out.origin = in.origin;
      if (!in.bitmap.DeepCopy(&out.bitmap)) return in;
      color_filter_->FilterBitmap(&out.bitmap);
      return out;
    }
    case Kind::kMerge: {
      if (inputs_.empty()) return CropTo(source, need);
      std::vector<DeviceImage> layers;
      for (size_t i = 0; i < inputs_.size(); ++i) {
        layers.push_back(ApplyInput(i, source, ctm, need));
      }
      return MergeOver(layers);
    }
    case Kind::kCompose:
      return inputs_[0]->Apply(inputs_[1]->Apply(source, ctm, InputNeed(1, need, ctm)), ctm, need);
    case Kind::kMatrix: {
      // The local matrix seen in device space: ctm x M x ctm^-1.
      Matrix inverse;
      DeviceImage in = ApplyInput(0, source, ctm, need);
      if (!ctm.Invert(&inverse)) return in;
      return CropTo(Transform(in, Matrix::Concat(ctm, Matrix::Concat(matrix_, inverse)), quality_),
                    need);
    }
  }
  return source;
}

}  // namespace gfx2d
