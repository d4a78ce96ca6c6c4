/*
 * Builds gradient and image shaders through factories that check their input, fill in the fields
 * their kind uses and return null when a check fails. The three gradient factories share SetStops,
 * so a finished gradient has one position per colour, in order. IsOpaque and IsAImage branch on
 * the kind, because the image pointer is set only for image shaders.
 */
#include "gfx2d/shader.h"

#include <algorithm>

namespace gfx2d {

// Leaves positions_ the same length as colors_, within [0, 1] and never decreasing. Given {0.5,
// 0.2, 2} it stores {0.5, 0.5, 1}; three colours without matching positions get {0, 0.5, 1}. The
// two-colour minimum also keeps the even spacing from dividing by zero.
bool Shader::SetStops(std::span<const Color> colors, std::span<const float> positions) {
  if (colors.size() < 2) return false;
  colors_.assign(colors.begin(), colors.end());
  positions_.resize(colors.size());
  bool use_positions = positions.size() == colors.size();
  float last = 0;
  for (size_t i = 0; i < colors.size(); ++i) {
    float p = use_positions ? positions[i] : static_cast<float>(i) / (colors.size() - 1);
    // Must come before the clamp: std::clamp would hand a NaN back, and last would carry it on to
    // the next stop.
    if (!(p >= 0)) p = 0;  // NaN too
    p = std::clamp(p, last, 1.0f);
    positions_[i] = last = p;
  }
  return true;
}

base::RefPtr<Shader> Shader::MakeLinearGradient(Point start, Point end,
                                                std::span<const Color> colors,
                                                std::span<const float> positions, TileMode mode,
                                                const Matrix& local) {
  base::RefPtr<Shader> s(new Shader(Kind::kLinear));
  if (!s->SetStops(colors, positions)) return nullptr;
  s->p0_ = start;
  s->p1_ = end;
  s->tile_x_ = s->tile_y_ = mode;
  s->local_ = local;
  return s;
}

base::RefPtr<Shader> Shader::MakeTwoPointRadialGradient(Point start, float start_radius, Point end,
                                                        float end_radius,
                                                        std::span<const Color> colors,
                                                        std::span<const float> positions,
                                                        TileMode mode, const Matrix& local) {
  // Written as a negated comparison so that a NaN radius is refused along with a negative one.
  if (!(start_radius >= 0) || !(end_radius >= 0)) return nullptr;
  base::RefPtr<Shader> s(new Shader(Kind::kRadial));
  if (!s->SetStops(colors, positions)) return nullptr;
  s->p0_ = start;
  s->p1_ = end;
  s->r0_ = start_radius;
  s->r1_ = end_radius;
  s->tile_x_ = s->tile_y_ = mode;
  s->local_ = local;
  return s;
}

base::RefPtr<Shader> Shader::MakeConicGradient(Point center, float start_degrees,
                                               std::span<const Color> colors,
                                               std::span<const float> positions,
                                               const Matrix& local) {
  // A sweep takes no tile mode, so both modes keep their kClamp default and IsOpaque depends on
  // the colours alone.
  base::RefPtr<Shader> s(new Shader(Kind::kConic));
  if (!s->SetStops(colors, positions)) return nullptr;
  s->p0_ = center;
  s->start_degrees_ = start_degrees;
  s->local_ = local;
  return s;
}

base::RefPtr<Shader> Shader::MakeImage(base::RefPtr<Image> image, TileMode tile_x, TileMode tile_y,
                                       const Matrix& local) {
  if (!image) return nullptr;
  base::RefPtr<Shader> s(new Shader(Kind::kImage));
  s->image_ = std::move(image);
  s->tile_x_ = tile_x;
  s->tile_y_ = tile_y;
  s->local_ = local;
  return s;
}

bool Shader::IsOpaque() const {
  if (kind_ == Kind::kImage) {
    return image_->info().alpha_type == AlphaType::kOpaque && tile_x_ != TileMode::kDecal &&
           tile_y_ != TileMode::kDecal;
  }
  // Gradient factories give both axes the same mode, so testing one is enough.
  if (tile_x_ == TileMode::kDecal) return false;
  return std::all_of(colors_.begin(), colors_.end(), [](Color c) { return ColorGetA(c) == 255; });
}

// Either output may be null, and both are left untouched for a gradient. The returned pointer is
// borrowed: it adds no reference.
Image* Shader::IsAImage(Matrix* local, TileMode tiles[2]) const {
  if (kind_ != Kind::kImage) return nullptr;
  if (local) *local = local_;
  if (tiles) {
    tiles[0] = tile_x_;
    tiles[1] = tile_y_;
  }
  return image_.get();
}

}  // namespace gfx2d
