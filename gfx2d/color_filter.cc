/*
 * Builds four kinds of colour filter and applies them to single colours or whole bitmaps. The
 * factories fill in a filter once; after that, FilterPremul does the work by switching on the
 * kind, taking and returning premultiplied floats. FilterColor, FilterBitmap and
 * AffectsTransparentBlack wrap it with conversions, and a composed filter calls it on its two
 * parts.
 */
#include "gfx2d/color_filter.h"

#include <cmath>
#include <cstring>

namespace gfx2d {
namespace {

FloatColor Unpremul(const FloatColor& p) {
  // Zero alpha holds no recoverable colour, so it becomes transparent black instead of a division
  // by zero.
  if (p.a <= 0) return {0, 0, 0, 0};
  return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

FloatColor PixelToPremul(uint32_t px) {
  return {ColorGetR(px) / 255.0f, ColorGetG(px) / 255.0f, ColorGetB(px) / 255.0f,
          ColorGetA(px) / 255.0f};
}

uint32_t PremulToPixel(const FloatColor& c) {
  auto q = [](float v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  uint32_t a = q(c.a);
  // Colour channels are capped at the rounded alpha, so the stored word stays a valid
  // premultiplied pixel.
  return ColorSetArgb(a, std::min(q(c.r), a), std::min(q(c.g), a), std::min(q(c.b), a));
}

}  // namespace

base::RefPtr<ColorFilter> ColorFilter::MakeMatrix(const float matrix[20]) {
  base::RefPtr<ColorFilter> f(new ColorFilter(Kind::kMatrix));
  for (int i = 0; i < 20; ++i) {
    // A NaN would pass through std::clamp and reach std::lround, whose result is then unspecified.
    if (!std::isfinite(matrix[i])) return nullptr;
    f->matrix_[i] = matrix[i];
  }
  return f;
}

base::RefPtr<ColorFilter> ColorFilter::MakeMode(Color color, BlendMode mode) {
  base::RefPtr<ColorFilter> f(new ColorFilter(Kind::kMode));
  f->color_ = color;
  f->mode_ = mode;
  return f;
}

base::RefPtr<ColorFilter> ColorFilter::MakeTable(const uint8_t a[256], const uint8_t r[256],
                                                 const uint8_t g[256], const uint8_t b[256]) {
  base::RefPtr<ColorFilter> f(new ColorFilter(Kind::kTable));
  std::memcpy(&f->tables_[0], a, 256);
  std::memcpy(&f->tables_[256], r, 256);
  std::memcpy(&f->tables_[512], g, 256);
  std::memcpy(&f->tables_[768], b, 256);
  return f;
}

base::RefPtr<ColorFilter> ColorFilter::MakeCompose(base::RefPtr<ColorFilter> outer,
                                                   base::RefPtr<ColorFilter> inner) {
  // Two null filters give null; a kCompose filter thus has both parts set, and FilterPremul
  // dereferences them unchecked.
  if (!outer) return inner;
  if (!inner) return outer;
  base::RefPtr<ColorFilter> f(new ColorFilter(Kind::kCompose));
  f->outer_ = std::move(outer);
  f->inner_ = std::move(inner);
  return f;
}

FloatColor ColorFilter::FilterPremul(const FloatColor& premul) const {
  switch (kind_) {
    case Kind::kMatrix: {
      FloatColor u = Unpremul(premul);
      const auto& m = matrix_;
      float in[4] = {u.r, u.g, u.b, u.a};
      float out[4];
      for (int row = 0; row < 4; ++row) {
        const float* r = &m[row * 5];
        out[row] = std::clamp(r[0] * in[0] + r[1] * in[1] + r[2] * in[2] + r[3] * in[3] + r[4],
                              0.0f, 1.0f);
      }
      return FloatColor{out[0], out[1], out[2], out[3]}.Premul();
    }
    case Kind::kMode:
      return BlendPremul(FloatColor::FromColor(color_).Premul(), premul, mode_);
    case Kind::kTable: {
      // Rounding to 8 bits gives table indices: premultiplied red 0.25 at alpha 0.5 is 0.5
      // unpremultiplied, rounds to 128 and reads tables_[384].
      Color u = FloatColor{Unpremul(premul)}.ToColor();
      Color t = ColorSetArgb(tables_[ColorGetA(u)], tables_[256 + ColorGetR(u)],
                             tables_[512 + ColorGetG(u)], tables_[768 + ColorGetB(u)]);
      return FloatColor::FromColor(t).Premul();
    }
    case Kind::kCompose:
      return outer_->FilterPremul(inner_->FilterPremul(premul));
  }
  return premul;
}

Color ColorFilter::FilterColor(Color color) const {
  return Unpremul(FilterPremul(FloatColor::FromColor(color).Premul())).ToColor();
}

void ColorFilter::FilterBitmap(Bitmap* bitmap) const {
  // Bitmaps of other colour types are left unchanged, since the loop reads 32-bit words.
  if (bitmap->IsNull() || bitmap->color_type() != kN32ColorType) return;
  for (int32_t y = 0; y < bitmap->height(); ++y) {
    uint32_t* row = bitmap->GetRow32(y);
    for (int32_t x = 0; x < bitmap->width(); ++x) {
      row[x] = PremulToPixel(FilterPremul(PixelToPremul(row[x])));
    }
  }
}

// A matrix whose alpha offset is 0.25, for example, turns transparent black into alpha 0.25,
// giving true.
bool ColorFilter::AffectsTransparentBlack() const { return FilterPremul({0, 0, 0, 0}).a > 0; }

}  // namespace gfx2d
