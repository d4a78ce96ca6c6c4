// Shaders: what fills a shape instead of a solid colour. Linear, two-point radial (two circles)
// and conic (sweep) gradients, and image shaders with tile modes, each with a local matrix.
// Shared through counted references; immutable once made, so any thread may read them.
//
//   gfx2d::Color colors[] = {0xffff0000, 0xff0000ff};
//   auto shader = gfx2d::Shader::MakeLinearGradient({0, 0}, {100, 0}, colors, {},
//                                                   gfx2d::TileMode::kClamp);
//   paint.SetShader(shader);
//
// Gradients take two or more colours; positions, when given, must match the colours in number
// (otherwise they are spread evenly) and are clamped to [0, 1] and made non-decreasing.

#ifndef GFX2D_SHADER_H_
#define GFX2D_SHADER_H_

#include <stdint.h>

#include <span>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/color.h"
#include "gfx2d/geometry.h"
#include "gfx2d/image.h"
#include "gfx2d/matrix.h"

namespace gfx2d {

enum class TileMode : int32_t { kClamp = 0, kRepeat = 1, kMirror = 2, kDecal = 3 };

class Shader : public base::RefCountedObject {
 public:
  enum class Kind : int32_t { kLinear = 0, kRadial = 1, kConic = 2, kImage = 3 };

  // Null for fewer than two colours.
  static base::RefPtr<Shader> MakeLinearGradient(Point start, Point end,
                                                 std::span<const Color> colors,
                                                 std::span<const float> positions, TileMode mode,
                                                 const Matrix& local = Matrix());
  // Two circles: the gradient runs from (start, start_radius) to (end, end_radius).
  static base::RefPtr<Shader> MakeTwoPointRadialGradient(
      Point start, float start_radius, Point end, float end_radius, std::span<const Color> colors,
      std::span<const float> positions, TileMode mode, const Matrix& local = Matrix());
  // A sweep around `center` starting at `start_degrees`, clockwise on a y-down canvas.
  static base::RefPtr<Shader> MakeConicGradient(Point center, float start_degrees,
                                                std::span<const Color> colors,
                                                std::span<const float> positions,
                                                const Matrix& local = Matrix());
  // Null for a null image.
  static base::RefPtr<Shader> MakeImage(base::RefPtr<Image> image, TileMode tile_x, TileMode tile_y,
                                        const Matrix& local = Matrix());

  Kind kind() const { return kind_; }
  const Matrix& local_matrix() const { return local_; }
  bool IsOpaque() const;

  // Gradient data.
  const std::vector<Color>& colors() const { return colors_; }
  const std::vector<float>& positions() const { return positions_; }
  Point point0() const { return p0_; }
  Point point1() const { return p1_; }
  float radius0() const { return r0_; }
  float radius1() const { return r1_; }
  float start_degrees() const { return start_degrees_; }
  TileMode tile_x() const { return tile_x_; }
  TileMode tile_y() const { return tile_y_; }

  // The image of an image shader, with its local matrix and tile modes; null otherwise.
  Image* IsAImage(Matrix* local, TileMode tiles[2]) const;
  const base::RefPtr<Image>& image() const { return image_; }

 private:
  explicit Shader(Kind kind) : kind_(kind) {}
  bool SetStops(std::span<const Color> colors, std::span<const float> positions);

  Kind kind_;
  Matrix local_;
  std::vector<Color> colors_;
  std::vector<float> positions_;
  Point p0_, p1_;
  float r0_ = 0, r1_ = 0, start_degrees_ = 0;
  TileMode tile_x_ = TileMode::kClamp, tile_y_ = TileMode::kClamp;
  base::RefPtr<Image> image_;
};

}  // namespace gfx2d

#endif  // GFX2D_SHADER_H_
