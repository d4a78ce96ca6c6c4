// The raster backend over Cairo (coverage of fills and strokes, affine images, linear and radial
// gradients) and pixman (conic gradients, projective warps, component-alpha modulate), with our
// own coverage-correct compositing for the modes Cairo leaves unbounded.

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "gfx2d/internal/raster_backend.h"
#include "gfx2d/raster_libraries.h"

namespace gfx2d {
namespace {

// Owners of Cairo and pixman objects.
struct SurfaceOwner {
  cairo_surface_t* s;
  explicit SurfaceOwner(cairo_surface_t* surface) : s(surface) {}
  ~SurfaceOwner() { Cairo().surface_destroy(s); }
};
struct ContextOwner {
  cairo_t* cr;
  explicit ContextOwner(cairo_surface_t* surface) : cr(Cairo().create(surface)) {}
  ~ContextOwner() { Cairo().destroy(cr); }
};
struct PatternOwner {
  cairo_pattern_t* p = nullptr;
  PatternOwner() = default;
  explicit PatternOwner(cairo_pattern_t* pattern) : p(pattern) {}
  PatternOwner(const PatternOwner&) = delete;
  ~PatternOwner() {
    if (p) Cairo().pattern_destroy(p);
  }
};

cairo_surface_t* SurfaceFor(const Bitmap& bitmap) {
  cairo_format_t format =
      bitmap.color_type() == ColorType::kAlpha8 ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32;
  return Cairo().image_surface_create_for_data(bitmap.pixels(), format, bitmap.width(),
                                               bitmap.height(),
                                               static_cast<int>(bitmap.row_bytes()));
}

pixman_image_t* PixmanFor(const Bitmap& bitmap) {
  pixman_format_code_t format =
      bitmap.color_type() == ColorType::kAlpha8 ? PIXMAN_a8 : PIXMAN_a8r8g8b8;
  return Pixman().image_create_bits(format, bitmap.width(), bitmap.height(),
                                    reinterpret_cast<uint32_t*>(bitmap.pixels()),
                                    static_cast<int>(bitmap.row_bytes()));
}

bool AllocateMask(Bitmap* mask, int32_t width, int32_t height) {
  uint64_t stride = (static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
  return mask->Allocate(ImageInfo::Make(width, height, ColorType::kAlpha8, AlphaType::kPremul),
                        stride ? stride : 4);
}

// (v + 127) / 255, the nearest whole number to v / 255, for v in [0, 255 * 255], without a
// division: adding v / 256 before the shift by 8 turns the division by 256 into one by 255.
inline uint32_t DivideBy255(uint32_t v) {
  v += 128;
  return (v + (v >> 8)) >> 8;
}

// The same for the two 16-bit lanes of `v` (bits 0-15 and 16-31, each at most 255 * 255), the
// results in bits 0-7 and 16-23: no lane's sum reaches the next.
inline uint32_t DivideBy255Lanes(uint32_t v) {
  v += 0x00800080u;
  return ((v + ((v >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

// Every channel of premultiplied pixel `p` scaled by `k` / 255, rounded to the nearest.
inline uint32_t ScalePixel(uint32_t p, uint32_t k) {
  return DivideBy255Lanes((p & 0x00ff00ffu) * k) |
         (DivideBy255Lanes(((p >> 8) & 0x00ff00ffu) * k) << 8);
}

// lerp(d, b, k / 255) on every channel, rounded to the nearest: (b * k + d * (255 - k)) / 255.
inline uint32_t LerpPixel(uint32_t d, uint32_t b, uint32_t k) {
  const uint32_t j = 255 - k;
  const uint32_t even = (b & 0x00ff00ffu) * k + (d & 0x00ff00ffu) * j;
  const uint32_t odd = ((b >> 8) & 0x00ff00ffu) * k + ((d >> 8) & 0x00ff00ffu) * j;
  return DivideBy255Lanes(even) | (DivideBy255Lanes(odd) << 8);
}

cairo_matrix_t ToCairo(const Matrix& m) {
  cairo_matrix_t c;
  Cairo().matrix_init(&c, m.scale_x(), m.skew_y(), m.skew_x(), m.scale_y(), m.trans_x(),
                      m.trans_y());
  return c;
}

Matrix Shifted(const Matrix& m, IPoint by) {
  // Most draws go to the base layer, at no offset.
  if (by.x == 0 && by.y == 0) return m;
  return Matrix::Concat(Matrix::MakeTranslate(-static_cast<float>(by.x), -static_cast<float>(by.y)),
                        m);
}

cairo_operator_t CairoOperator(BlendMode mode) {
  switch (mode) {
    case BlendMode::kClear:
      return CAIRO_OPERATOR_CLEAR;
    case BlendMode::kSrc:
      return CAIRO_OPERATOR_SOURCE;
    case BlendMode::kDst:
      return CAIRO_OPERATOR_DEST;
    case BlendMode::kSrcOver:
      return CAIRO_OPERATOR_OVER;
    case BlendMode::kDstOver:
      return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::kSrcIn:
      return CAIRO_OPERATOR_IN;
    case BlendMode::kDstIn:
      return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::kSrcOut:
      return CAIRO_OPERATOR_OUT;
    case BlendMode::kDstOut:
      return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::kSrcATop:
      return CAIRO_OPERATOR_ATOP;
    case BlendMode::kDstATop:
      return CAIRO_OPERATOR_DEST_ATOP;
    case BlendMode::kXor:
      return CAIRO_OPERATOR_XOR;
    case BlendMode::kPlus:
      return CAIRO_OPERATOR_ADD;
    case BlendMode::kModulate:
      return CAIRO_OPERATOR_OVER;  // never used: modulate is our own
    case BlendMode::kScreen:
      return CAIRO_OPERATOR_SCREEN;
    case BlendMode::kOverlay:
      return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::kDarken:
      return CAIRO_OPERATOR_DARKEN;
    case BlendMode::kLighten:
      return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::kColorDodge:
      return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::kColorBurn:
      return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::kHardLight:
      return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::kSoftLight:
      return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::kDifference:
      return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::kExclusion:
      return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::kMultiply:
      return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::kHue:
      return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::kSaturation:
      return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::kColor:
      return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::kLuminosity:
      return CAIRO_OPERATOR_HSL_LUMINOSITY;
  }
  return CAIRO_OPERATOR_OVER;
}

// Modes that Cairo applies outside the shape (or that are ours alone): these go through a copy
// of the destination and a coverage-weighted put-back.
bool NeedsCoverageCompositing(BlendMode mode) {
  // Exactly the modes that change the destination under a transparent source: Cairo treats those
  // as unbounded and clears outside the shape, and modulate is not Cairo's at all.
  return !BlendModeKeepsDestinationUnderTransparent(mode);
}

// Modes for which Cairo's mask weighs the blend exactly as coverage does, lerp(destination,
// blend(source, destination), c): those that keep the destination under a transparent source
// and whose blend scales with the source's coverage. Plus saturates before the weighing (a
// mask scales what is added, not the sum), and the four non-separable modes are not linear in
// a masked source, so they are blended on a copy like the modes Cairo leaves unbounded.
bool MaskWeighsLikeCoverage(BlendMode mode) {
  return !NeedsCoverageCompositing(mode) && mode != BlendMode::kPlus && mode != BlendMode::kHue &&
         mode != BlendMode::kSaturation && mode != BlendMode::kColor &&
         mode != BlendMode::kLuminosity;
}

cairo_extend_t CairoExtend(TileMode mode) {
  switch (mode) {
    case TileMode::kClamp:
      return CAIRO_EXTEND_PAD;
    case TileMode::kRepeat:
      return CAIRO_EXTEND_REPEAT;
    case TileMode::kMirror:
      return CAIRO_EXTEND_REFLECT;
    case TileMode::kDecal:
      return CAIRO_EXTEND_NONE;
  }
  return CAIRO_EXTEND_PAD;
}

pixman_repeat_t PixmanRepeat(TileMode mode) {
  switch (mode) {
    case TileMode::kClamp:
      return PIXMAN_REPEAT_PAD;
    case TileMode::kRepeat:
      return PIXMAN_REPEAT_NORMAL;
    case TileMode::kMirror:
      return PIXMAN_REPEAT_REFLECT;
    case TileMode::kDecal:
      return PIXMAN_REPEAT_NONE;
  }
  return PIXMAN_REPEAT_PAD;
}

cairo_filter_t CairoFilter(FilterQuality q) {
  switch (q) {
    case FilterQuality::kNone:
      return CAIRO_FILTER_NEAREST;
    case FilterQuality::kLow:
      return CAIRO_FILTER_BILINEAR;
    case FilterQuality::kMedium:
      return CAIRO_FILTER_GOOD;
    case FilterQuality::kHigh:
      return CAIRO_FILTER_BEST;
  }
  return CAIRO_FILTER_NEAREST;
}

void SetPixmanTransform(pixman_image_t* image, const Matrix& m) {
  pixman_transform_t t;
  const auto& e = m.entries();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) t.matrix[r][c] = pixman_double_to_fixed(e[r * 3 + c]);
  }
  Pixman().image_set_transform(image, &t);
}

// Appends a path to a Cairo context, quads and conics as cubics.
void AppendPath(cairo_t* cr, const Path& path) {
  Cairo().new_path(cr);
  path.ForEachCubic(
      {[&](Point p) { Cairo().move_to(cr, p.x, p.y); },
       [&](Point p) { Cairo().line_to(cr, p.x, p.y); },
       [&](Point a, Point b, Point c) { Cairo().curve_to(cr, a.x, a.y, b.x, b.y, c.x, c.y); },
       [&] { Cairo().close_path(cr); }});
}

// Flattens a path into polygons, projects every point through a perspective matrix and clips
// each contour to w > 0 in homogeneous space, so geometry behind the eye does not fold back.
Path ProjectPath(const Path& path, const Matrix& m) {
  constexpr float kMinW = 1.0f / 16384;
  std::vector<std::vector<Point>> contours;
  std::vector<Point> current;
  Point last{0, 0};
  auto flush = [&] {
    if (current.size() > 1) contours.push_back(current);
    current.clear();
  };
  path.ForEachCubic(
      {[&](Point p) {
         flush();
         current.push_back(p);
         last = p;
       },
       [&](Point p) {
         current.push_back(p);
         last = p;
       },
       [&](Point a, Point b, Point c) {
         constexpr int kSteps = 16;
         for (int i = 1; i <= kSteps; ++i) {
           float t = static_cast<float>(i) / kSteps, u = 1 - t;
           current.push_back(
               {u * u * u * last.x + 3 * u * u * t * a.x + 3 * u * t * t * b.x + t * t * t * c.x,
                u * u * u * last.y + 3 * u * u * t * a.y + 3 * u * t * t * b.y + t * t * t * c.y});
         }
         last = c;
       },
       [&] {}});
  flush();
  Path out;
  out.SetFillType(path.fill_type());
  for (const auto& contour : contours) {
    struct H {
      float x, y, w;
    };
    std::vector<H> in, clipped;
    for (Point p : contour) {
      float h[3];
      m.MapHomogeneous(p.x, p.y, h);
      in.push_back({h[0], h[1], h[2]});
    }
    for (size_t i = 0; i < in.size(); ++i) {
      H a = in[i], b = in[(i + 1) % in.size()];
      bool a_in = a.w > kMinW, b_in = b.w > kMinW;
      if (a_in) clipped.push_back(a);
      if (a_in != b_in) {
        float t = (kMinW - a.w) / (b.w - a.w);
        clipped.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), kMinW});
      }
    }
    if (clipped.size() < 2) continue;
    out.MoveTo(clipped[0].x / clipped[0].w, clipped[0].y / clipped[0].w);
    for (size_t i = 1; i < clipped.size(); ++i) {
      out.LineTo(clipped[i].x / clipped[i].w, clipped[i].y / clipped[i].w);
    }
    out.Close();
  }
  return out;
}

// The parts of a Cairo context's state that draws set, as last set on it, so that a context kept
// from draw to draw is not told again what it holds already. Unknown (-1) for a new context.
struct CairoState {
  int antialias = -1;
  int op = -1;
  int fill_rule = -1;
  int cap = -1;
  int join = -1;
  double miter = -1;
  double width = -1;
  bool has_matrix = false;
  cairo_matrix_t matrix = {};

  void SetMatrix(cairo_t* cr, const cairo_matrix_t& value) {
    if (!has_matrix || memcmp(&matrix, &value, sizeof(value)) != 0) Cairo().set_matrix(cr, &value);
    matrix = value;
    has_matrix = true;
  }

  void SetAntialias(cairo_t* cr, cairo_antialias_t value) {
    Set(&antialias, value, cr, Cairo().set_antialias);
  }
  void SetOperator(cairo_t* cr, cairo_operator_t value) {
    Set(&op, value, cr, Cairo().set_operator);
  }
  void SetFillRule(cairo_t* cr, cairo_fill_rule_t value) {
    Set(&fill_rule, value, cr, Cairo().set_fill_rule);
  }
  void SetLineCap(cairo_t* cr, cairo_line_cap_t value) {
    Set(&cap, value, cr, Cairo().set_line_cap);
  }
  void SetLineJoin(cairo_t* cr, cairo_line_join_t value) {
    Set(&join, value, cr, Cairo().set_line_join);
  }
  void SetMiterLimit(cairo_t* cr, double value) { Set(&miter, value, cr, Cairo().set_miter_limit); }
  void SetLineWidth(cairo_t* cr, double value) { Set(&width, value, cr, Cairo().set_line_width); }

 private:
  // Tells the context `value` through `set` unless `*held` says it holds it already.
  template <typename Held, typename Value>
  static void Set(Held* held, Value value, cairo_t* cr, void (*set)(cairo_t*, Value)) {
    if (*held != static_cast<Held>(value)) set(cr, value);
    *held = static_cast<Held>(value);
  }
};

// What a draw covers: a path (or a rectangle) with its matrix (perspective paths are projected
// first), the stroke settings, and whether it is filled inversely. It refers to the path it is
// made from, which must outlive it.
struct Shape {
  const Path* path = nullptr;  // null for a rectangle
  Rect rect;                   // the rectangle, when there is no path
  Path projected_path;         // what `path` points to for a projected shape
  Matrix matrix;               // affine; identity for projected paths
  bool projected = false;
  bool stroke = false;
  bool stroke_and_fill = false;  // the fill and the stroke, covering their union
  bool hairline = false;
  float width = 0, miter = 4;
  Paint::Cap cap = Paint::Cap::kButt;
  Paint::Join join = Paint::Join::kMiter;
  bool anti_alias = false;
  bool inverse = false;

  Shape(const Path& from, const Matrix& with, const Paint& paint) {
    TakePaint(paint);
    inverse = !stroke && from.IsInverseFillType();
    Place(from, with);
  }
  // A rectangle, as a path holding only it would be drawn.
  Shape(const Rect& from, const Matrix& with, const Paint& paint) {
    TakePaint(paint);
    if (!with.HasPerspective()) {
      rect = from;
      matrix = with;
      return;
    }
    Path outline;
    outline.AddRect(from);
    Place(outline, with);
  }
  Shape(const Shape&) = delete;
  Shape& operator=(const Shape&) = delete;

  void TakePaint(const Paint& paint) {
    stroke = paint.style() != Paint::Style::kFill;
    stroke_and_fill = paint.style() == Paint::Style::kStrokeAndFill;
    width = paint.stroke_width();
    hairline = stroke && width == 0;
    miter = paint.stroke_miter();
    cap = paint.stroke_cap();
    join = paint.stroke_join();
    anti_alias = paint.anti_alias();
  }

  void Place(const Path& from, const Matrix& with) {
    if (!with.HasPerspective()) {
      path = &from;
      matrix = with;
      return;
    }
    projected_path = ProjectPath(from, with);
    path = &projected_path;
    projected = true;
    if (stroke && !hairline) {
      // FIXME: a projected stroke keeps one width, taken where the path's first point lands.
      float h[3];
      Point p = from.points().empty() ? Point{0, 0} : from.points()[0];
      with.MapHomogeneous(p.x, p.y, h);
      float sx = 1, sy = 1;
      Matrix::MakeAll(with[0], with[1], 0, with[3], with[4], 0, 0, 0, 1).DecomposeScale(&sx, &sy);
      width *= std::sqrt(sx * sy) / std::max(h[2], 1e-3f);
    }
  }

  bool is_even_odd() const { return path != nullptr && path->IsEvenOdd(); }

  // The device bounds the shape can touch (not inverse).
  IRect DeviceBounds() const {
    Rect local = path != nullptr ? path->GetBounds() : rect.MakeSorted();
    float reach = 0;
    if (stroke) {
      reach = hairline ? 0 : width / 2;
      if (join == Paint::Join::kMiter) reach *= std::max(1.0f, miter);
      if (cap == Paint::Cap::kSquare) reach *= 1.5f;
    }
    local.Outset(reach, reach);
    Rect device = matrix.MapRect(local);
    device.Outset(1.5f, 1.5f);  // antialiasing and hairlines
    if (!device.IsFinite()) return IRect::MakeLTRB(-(1 << 30), -(1 << 30), 1 << 30, 1 << 30);
    return device.RoundOut();
  }

  // Draws the shape with the context's current source and operator, user space set to `base`
  // (device to surface) followed by the shape's matrix. `state` is what the context holds.
  void Render(cairo_t* cr, const Matrix& base, CairoState* state) const {
    state->SetMatrix(cr, ToCairo(base.IsIdentity() ? matrix : Matrix::Concat(base, matrix)));
    state->SetAntialias(cr, anti_alias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    if (path != nullptr) {
      AppendPath(cr, *path);
    } else {
      Cairo().new_path(cr);
      Cairo().rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    }
    if (!stroke || stroke_and_fill) {
      state->SetFillRule(cr, is_even_odd() ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      if (!stroke) {
        Cairo().fill(cr);
        return;
      }
      Cairo().fill_preserve(cr);
    }
    state->SetLineCap(cr, cap == Paint::Cap::kRound    ? CAIRO_LINE_CAP_ROUND
                          : cap == Paint::Cap::kSquare ? CAIRO_LINE_CAP_SQUARE
                                                       : CAIRO_LINE_CAP_BUTT);
    state->SetLineJoin(cr, join == Paint::Join::kRound   ? CAIRO_LINE_JOIN_ROUND
                           : join == Paint::Join::kBevel ? CAIRO_LINE_JOIN_BEVEL
                                                         : CAIRO_LINE_JOIN_MITER);
    state->SetMiterLimit(cr, std::max(1.0f, miter));
    if (hairline) {
      state->SetMatrix(cr, ToCairo(base));
      state->SetLineWidth(cr, 1);
    } else {
      state->SetLineWidth(cr, width);
    }
    Cairo().stroke(cr);
  }
};

// Where the colour of a draw comes from: a solid colour, a Cairo pattern in the shape's user
// space, or pixels already laid out in device space over `box`.
struct Source {
  bool solid = true;
  FloatColor color;  // unpremultiplied
  PatternOwner pattern;
  Bitmap device_pixels;
  IRect box;
};

void AddStops(cairo_pattern_t* pattern, const Shader& shader) {
  for (size_t i = 0; i < shader.colors().size(); ++i) {
    FloatColor c = FloatColor::FromColor(shader.colors()[i]);
    Cairo().pattern_add_color_stop_rgba(pattern, shader.positions()[i], c.r, c.g, c.b, c.a);
  }
}

std::vector<pixman_gradient_stop_t> PixmanStops(const Shader& shader) {
  std::vector<pixman_gradient_stop_t> stops;
  for (size_t i = 0; i < shader.colors().size(); ++i) {
    Color c = shader.colors()[i];
    auto ch = [](uint32_t v) { return static_cast<uint16_t>(v * 257); };
    stops.push_back({pixman_double_to_fixed(shader.positions()[i]),
                     {ch(ColorGetR(c)), ch(ColorGetG(c)), ch(ColorGetB(c)), ch(ColorGetA(c))}});
  }
  return stops;
}

// The shader's pixels over a device box, through pixman (any matrix, conic gradients).
bool RenderShaderToDevice(const Shader& shader, const Matrix& ctm, const IRect& box,
                          FilterQuality quality, Bitmap* out) {
  if (!out->Allocate(ImageInfo::MakeN32Premul(box.width(), box.height()))) return false;
  Matrix to_shader;
  if (!Matrix::Concat(ctm, shader.local_matrix()).Invert(&to_shader)) return true;
  to_shader = Matrix::Concat(to_shader, Matrix::MakeTranslate(box.left, box.top));
  pixman_image_t* src = nullptr;
  std::vector<pixman_gradient_stop_t> stops;
  Bitmap pixels;
  switch (shader.kind()) {
    case Shader::Kind::kLinear: {
      stops = PixmanStops(shader);
      pixman_point_fixed_t p0{pixman_double_to_fixed(shader.point0().x),
                              pixman_double_to_fixed(shader.point0().y)};
      pixman_point_fixed_t p1{pixman_double_to_fixed(shader.point1().x),
                              pixman_double_to_fixed(shader.point1().y)};
      src = Pixman().image_create_linear_gradient(&p0, &p1, stops.data(),
                                                  static_cast<int>(stops.size()));
      break;
    }
    case Shader::Kind::kRadial: {
      stops = PixmanStops(shader);
      pixman_point_fixed_t p0{pixman_double_to_fixed(shader.point0().x),
                              pixman_double_to_fixed(shader.point0().y)};
      pixman_point_fixed_t p1{pixman_double_to_fixed(shader.point1().x),
                              pixman_double_to_fixed(shader.point1().y)};
      src = Pixman().image_create_radial_gradient(
          &p0, &p1, pixman_double_to_fixed(shader.radius0()),
          pixman_double_to_fixed(shader.radius1()), stops.data(), static_cast<int>(stops.size()));
      break;
    }
    case Shader::Kind::kConic: {
      stops = PixmanStops(shader);
      pixman_point_fixed_t c{pixman_double_to_fixed(shader.point0().x),
                             pixman_double_to_fixed(shader.point0().y)};
      // pixman sweeps the other way round on a y-down canvas: mirror the stops' angle.
      src = Pixman().image_create_conical_gradient(&c,
                                                   pixman_double_to_fixed(-shader.start_degrees()),
                                                   stops.data(), static_cast<int>(stops.size()));
      // Mirror y about the centre so that angles grow clockwise, as the canvas's y points down.
      to_shader = Matrix::Concat(Matrix::MakeAll(1, 0, 0, 0, -1, 2 * shader.point0().y, 0, 0, 1),
                                 to_shader);
      break;
    }
    case Shader::Kind::kImage: {
      const Bitmap* image = shader.image()->GetPixels();
      if (!image || image->color_type() != kN32ColorType) return true;
      pixels = *image;
      src = PixmanFor(pixels);
      Pixman().image_set_filter(
          src, quality == FilterQuality::kNone ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR,
          nullptr, 0);
      // FIXME: pixman repeats both axes alike; the x tile mode is used for both.
      break;
    }
  }
  if (!src) return true;
  SetPixmanTransform(src, to_shader);
  Pixman().image_set_repeat(src, shader.kind() == Shader::Kind::kConic
                                     ? PIXMAN_REPEAT_NORMAL
                                     : PixmanRepeat(shader.tile_x()));
  pixman_image_t* dst = PixmanFor(*out);
  Pixman().image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, box.width(),
                             box.height());
  Pixman().image_unref(src);
  Pixman().image_unref(dst);
  return true;
}

void ScaleAlpha(Bitmap* bitmap, uint32_t alpha) {
  if (alpha == 255) return;
  for (int32_t y = 0; y < bitmap->height(); ++y) {
    uint32_t* row = bitmap->GetRow32(y);
    for (int32_t x = 0; x < bitmap->width(); ++x) row[x] = ScalePixel(row[x], alpha);
  }
}

cairo_pattern_t* CairoShaderPattern(const Shader& shader, FilterQuality quality) {
  cairo_pattern_t* p = nullptr;
  switch (shader.kind()) {
    case Shader::Kind::kLinear:
      p = Cairo().pattern_create_linear(shader.point0().x, shader.point0().y, shader.point1().x,
                                        shader.point1().y);
      AddStops(p, shader);
      break;
    case Shader::Kind::kRadial:
      p = Cairo().pattern_create_radial(shader.point0().x, shader.point0().y, shader.radius0(),
                                        shader.point1().x, shader.point1().y, shader.radius1());
      AddStops(p, shader);
      break;
    case Shader::Kind::kImage: {
      const Bitmap* image = shader.image()->GetPixels();
      if (!image || image->color_type() != kN32ColorType) return nullptr;
      SurfaceOwner surface(SurfaceFor(*image));
      p = Cairo().pattern_create_for_surface(surface.s);
      Cairo().pattern_set_filter(p, CairoFilter(quality));
      break;
    }
    case Shader::Kind::kConic:
      return nullptr;
  }
  Cairo().pattern_set_extend(p, CairoExtend(shader.tile_x()));
  Matrix inverse;
  if (shader.local_matrix().Invert(&inverse)) {
    cairo_matrix_t m = ToCairo(inverse);
    Cairo().pattern_set_matrix(p, &m);
  }
  return p;
}

// Builds the source of a draw over device `box`.
bool MakeSource(const Paint& paint, const Matrix& ctm, const IRect& box, Source* out) {
  const Shader* shader = paint.shader().get();
  if (!shader) {
    Color c = paint.color();
    if (paint.color_filter()) c = paint.color_filter()->FilterColor(c);
    out->color = FloatColor::FromColor(c);
    return true;
  }
  out->solid = false;
  bool device = ctm.HasPerspective() || shader->kind() == Shader::Kind::kConic ||
                paint.color_filter() || paint.alpha() != 255;
  if (!device) {
    out->pattern.p = CairoShaderPattern(*shader, paint.filter_quality());
    return out->pattern.p != nullptr;
  }
  out->box = box;
  if (!RenderShaderToDevice(*shader, ctm, box, paint.filter_quality(), &out->device_pixels)) {
    return false;
  }
  if (paint.color_filter()) paint.color_filter()->FilterBitmap(&out->device_pixels);
  ScaleAlpha(&out->device_pixels, paint.alpha());
  return true;
}

// Sets the source on a context whose matrix is already the shape's user space; `user` maps that
// space to device coordinates (for sources laid out in device space).
void ApplySource(cairo_t* cr, const Source& source, const Matrix& user) {
  if (source.solid) {
    Cairo().set_source_rgba(cr, source.color.r, source.color.g, source.color.b, source.color.a);
    return;
  }
  if (source.pattern.p) {
    Cairo().set_source(cr, source.pattern.p);
    return;
  }
  SurfaceOwner surface(SurfaceFor(source.device_pixels));
  cairo_pattern_t* p = Cairo().pattern_create_for_surface(surface.s);
  // Pattern space is the box's pixels; user space maps to device through `user`.
  cairo_matrix_t m = ToCairo(Shifted(user, {source.box.left, source.box.top}));
  Cairo().pattern_set_matrix(p, &m);
  Cairo().pattern_set_filter(p, CAIRO_FILTER_NEAREST);
  Cairo().set_source(cr, p);
  Cairo().pattern_destroy(p);
}

// Coverage of `shape` over device `box`, scaled by the clip mask and inverted for inverse fills.
bool RenderCoverage(const Shape& shape, const IRect& box, const RasterBackend::Clip& clip,
                    Bitmap* coverage) {
  if (!AllocateMask(coverage, box.width(), box.height())) return false;
  {
    SurfaceOwner surface(SurfaceFor(*coverage));
    ContextOwner c(surface.s);
    Cairo().set_source_rgba(c.cr, 1, 1, 1, 1);
    CairoState state;
    shape.Render(c.cr, Matrix::MakeTranslate(-box.left, -box.top), &state);
    Cairo().surface_flush(surface.s);
  }
  for (int32_t y = 0; y < box.height(); ++y) {
    uint8_t* row = coverage->GetRow(y);
    const uint8_t* mask = clip.mask ? clip.mask->GetRow(y + box.top) + box.left : nullptr;
    for (int32_t x = 0; x < box.width(); ++x) {
      uint32_t v = shape.inverse ? 255 - row[x] : row[x];
      if (mask) v = DivideBy255(v * mask[x]);
      row[x] = static_cast<uint8_t>(v);
    }
  }
  return true;
}

// Optimization: one Cairo surface and context per target bitmap, kept from one draw to the next
// while the canvas draws into the same pixels, where making both for every draw costs more than
// drawing a small shape. A draw sets every part of the context's state it uses (matrix, source,
// operator, antialiasing, fill rule, stroke settings; the last five through CairoState, which
// skips what the context holds already); the clip, which a draw may leave out, is reset here, and
// a pattern source is let go of when the draw ends, so nothing of one draw reaches the next.
class TargetContext {
 public:
  TargetContext() = default;
  TargetContext(const TargetContext&) = delete;
  TargetContext& operator=(const TargetContext&) = delete;
  ~TargetContext() { Reset(); }

  // A context over `bitmap` without a clip; null when Cairo cannot draw into it.
  cairo_t* Begin(const Bitmap& bitmap) {
    // A context that a draw put into an error state (a singular matrix, say) stays in it: it is
    // replaced, as a fresh context per draw would have been.
    if (cr_ == nullptr || Cairo().status(cr_) != CAIRO_STATUS_SUCCESS ||
        pixels_ != bitmap.pixels() || width_ != bitmap.width() || height_ != bitmap.height() ||
        row_bytes_ != bitmap.row_bytes() || color_type_ != bitmap.color_type()) {
      Reset();
      surface_ = SurfaceFor(bitmap);
      cr_ = Cairo().create(surface_);
      if (Cairo().status(cr_) != CAIRO_STATUS_SUCCESS) {
        Reset();
        return nullptr;
      }
      pixels_ = bitmap.pixels();
      width_ = bitmap.width();
      height_ = bitmap.height();
      row_bytes_ = bitmap.row_bytes();
      color_type_ = bitmap.color_type();
      return cr_;
    }
    // The pixels may have been written around Cairo since the last draw (coverage
    // compositing, pixel fills, a caller's own writes).
    Cairo().surface_mark_dirty(surface_);
    if (clipped_) {
      Cairo().reset_clip(cr_);
      clipped_ = false;
    }
    return cr_;
  }

  // Clips the draw begun with Begin to a rectangle of the bitmap. The rectangle is in the
  // bitmap's pixels, so it is laid down under the identity matrix: the context may still hold
  // the matrix of the draw before (one shifted by a layer's origin, say).
  void ClipTo(int32_t x, int32_t y, int32_t width, int32_t height) {
    state_.SetMatrix(cr_, ToCairo(Matrix()));
    Cairo().rectangle(cr_, x, y, width, height);
    Cairo().clip(cr_);
    clipped_ = true;
  }

  // What the context's state holds.
  CairoState* state() { return &state_; }

  // Ends a draw begun with Begin: the pixels hold everything drawn, and the context holds no
  // pattern of the draw (`with_pattern`: it had one, which may refer to pixels that go with it).
  void End(bool with_pattern) {
    if (with_pattern) Cairo().set_source_rgb(cr_, 0, 0, 0);
    Cairo().surface_flush(surface_);
  }

 private:
  void Reset() {
    if (cr_ != nullptr) Cairo().destroy(cr_);
    if (surface_ != nullptr) Cairo().surface_destroy(surface_);
    cr_ = nullptr;
    surface_ = nullptr;
    pixels_ = nullptr;
    clipped_ = false;
    state_ = CairoState();
  }

  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  const void* pixels_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  size_t row_bytes_ = 0;
  ColorType color_type_ = ColorType::kUnknown;
  bool clipped_ = false;
  CairoState state_;
};

// The premultiplied native pixel of an unpremultiplied colour.
uint32_t PremultipliedPixel(Color color) {
  const uint32_t a = ColorGetA(color);
  auto scale = [a](uint32_t c) { return DivideBy255(c * a); };
  return (a << 24) | (scale(ColorGetR(color)) << 16) | (scale(ColorGetG(color)) << 8) |
         scale(ColorGetB(color));
}

class CairoBackend : public RasterBackend {
 public:
  void DrawPath(const Target& target, const Clip& clip, const Path& path, const Matrix& matrix,
                const Paint& paint) override {
    Shape shape(path, matrix, paint);
    Draw(target, clip, shape, paint, matrix);
  }

  void DrawRect(const Target& target, const Clip& clip, const Rect& rect, const Matrix& matrix,
                const Paint& paint) override {
    if (FillSolidPixels(target, clip, rect, matrix, paint)) return;
    Shape shape(rect, matrix, paint);
    Draw(target, clip, shape, paint, matrix);
  }

  void DrawImageRect(const Target& target, const Clip& clip, const Bitmap& image, const Rect& src,
                     const Rect& dst, const Matrix& matrix, const Paint& paint) override {
    if (image.color_type() != kN32ColorType) return;
    // The image becomes a clamped image shader mapping src onto dst, drawn into dst. The source
    // rectangle is cut out first so that clamping stops at its edges.
    IRect cut = src.RoundOut();
    if (!cut.Intersect(IRect::MakeWH(image.width(), image.height()))) return;
    Bitmap sub;
    if (!sub.Allocate(ImageInfo::MakeN32Premul(cut.width(), cut.height()))) return;
    for (int32_t y = 0; y < cut.height(); ++y) {
      std::memcpy(sub.GetRow(y), image.GetRow(y + cut.top) + cut.left * 4,
                  static_cast<size_t>(cut.width()) * 4);
    }
    Rect sub_src = src.MakeOffset(-static_cast<float>(cut.left), -static_cast<float>(cut.top));
    base::RefPtr<Image> pixels = Image::MakeFromBitmap(sub);
    Paint image_paint = paint;
    image_paint.SetStyle(Paint::Style::kFill);
    image_paint.SetShader(Shader::MakeImage(pixels, TileMode::kClamp, TileMode::kClamp,
                                            Matrix::MakeRectToRect(sub_src, dst)));
    Path path;
    path.AddRect(dst);
    Shape shape(path, matrix, image_paint);
    Draw(target, clip, shape, image_paint, matrix);
  }

  void DrawCoverage(const Target& target, const Clip& clip, const Bitmap& coverage, IPoint origin,
                    const Matrix& matrix, const Paint& paint) override {
    BlendMode mode = paint.blend_mode();
    if (mode == BlendMode::kDst || coverage.color_type() != ColorType::kAlpha8) return;
    const IRect placed = IRect::MakeXYWH(origin.x, origin.y, coverage.width(), coverage.height());
    IRect box = clip.bounds;
    IRect surface = IRect::MakeXYWH(target.origin.x, target.origin.y, target.bitmap->width(),
                                    target.bitmap->height());
    if (!box.Intersect(surface)) return;
    if (!box.Intersect(placed)) return;
    Source source;
    if (!MakeSource(paint, matrix, box, &source)) return;
    // The coverage as it scales the draw: as it stands where the clip has no mask and Cairo can
    // read its rows, else the box of it multiplied by the clip's mask.
    const bool as_it_stands = !clip.mask && coverage.row_bytes() % 4 == 0;
    Bitmap cut;
    if (!as_it_stands) {
      if (!AllocateMask(&cut, box.width(), box.height())) return;
      for (int32_t y = 0; y < box.height(); ++y) {
        const uint8_t* from = coverage.GetRow(y + box.top - origin.y) + (box.left - origin.x);
        uint8_t* to = cut.GetRow(y);
        if (clip.mask == nullptr) {
          std::memcpy(to, from, static_cast<size_t>(box.width()));
          continue;
        }
        const uint8_t* mask = clip.mask->GetRow(y + box.top) + box.left;
        for (int32_t x = 0; x < box.width(); ++x) {
          to[x] = static_cast<uint8_t>(DivideBy255(uint32_t{from[x]} * mask[x]));
        }
      }
    }
    const Bitmap& weights = as_it_stands ? coverage : cut;
    const IPoint at = as_it_stands ? origin : IPoint{box.left, box.top};
    if (clip.mask != nullptr || !MaskWeighsLikeCoverage(mode)) {
      // The mode does not weigh like a mask (it changes the destination where the source is
      // transparent, say), or a clip mask scales the coverage (weights whose rounding the
      // pictures under soft clips keep): the source is blended on a copy of the box and put
      // back weighted by the coverage.
      Composite(target, box, weights, box.left - at.x, box.top - at.y, source, mode, matrix);
      return;
    }
    // Optimization: a solid colour over the target is one composite of the colour through the
    // coverage, the one Cairo would run for it, without a Cairo surface and context per draw.
    if (source.solid && mode == BlendMode::kSrcOver &&
        target.bitmap->color_type() == kN32ColorType) {
      CompositeSolidOver(target, box, weights, at, source.color);
      return;
    }
    // Every other mode leaves the destination where the mask is zero and scales with it, so the
    // coverage is the mask of the draw, straight into the target through its own context. Only
    // the clip's bounds cut a mask that reaches past them.
    cairo_t* cr = target_context_.Begin(*target.bitmap);
    if (cr == nullptr) return;
    if (box != IRect::MakeXYWH(at.x, at.y, weights.width(), weights.height())) {
      target_context_.ClipTo(box.left - target.origin.x, box.top - target.origin.y, box.width(),
                             box.height());
    }
    // A pattern takes the user space in force when it is set; the mask is laid down in the
    // bitmap's pixels.
    if (!source.solid)
      target_context_.state()->SetMatrix(cr, ToCairo(Shifted(matrix, target.origin)));
    ApplySource(cr, source, matrix);
    target_context_.state()->SetOperator(cr, CairoOperator(mode));
    target_context_.state()->SetMatrix(cr, ToCairo(Matrix()));
    SurfaceOwner mask(SurfaceFor(weights));
    Cairo().mask_surface(cr, mask.s, at.x - target.origin.x, at.y - target.origin.y);
    target_context_.End(!source.solid);
  }

  void CompositeLayer(const Target& target, const Clip& clip, const DeviceImage& layer,
                      uint32_t alpha, BlendMode mode) override {
    if (layer.bitmap.IsEmpty()) return;
    if (CompositeLayerOver(target, clip, layer, alpha, mode)) return;
    Bitmap pixels = layer.bitmap;
    if (alpha != 255) {
      if (!layer.bitmap.DeepCopy(&pixels)) return;
      ScaleAlpha(&pixels, alpha);
    }
    Rect where = Rect::MakeXYWH(layer.origin.x, layer.origin.y, pixels.width(), pixels.height());
    Paint paint;
    paint.SetBlendMode(mode);
    paint.SetShader(Shader::MakeImage(Image::MakeFromBitmap(pixels), TileMode::kDecal,
                                      TileMode::kDecal,
                                      Matrix::MakeTranslate(where.left, where.top)));
    Path path;
    path.AddRect(where);
    Shape shape(path, Matrix(), paint);
    Draw(target, clip, shape, paint, Matrix());
  }

  // Optimization: a layer laid over its target (source-over, no clip mask) at an alpha is one
  // composite of its pixels through that alpha, with the rounding of scaling them first; no
  // scaled copy is made. False, drawing nothing, for every other layer.
  static bool CompositeLayerOver(const Target& target, const Clip& clip, const DeviceImage& layer,
                                 uint32_t alpha, BlendMode mode) {
    if (mode != BlendMode::kSrcOver || clip.mask != nullptr ||
        layer.bitmap.color_type() != kN32ColorType ||
        target.bitmap->color_type() != kN32ColorType) {
      return false;
    }
    IRect box = IRect::MakeXYWH(layer.origin.x, layer.origin.y, layer.bitmap.width(),
                                layer.bitmap.height());
    if (!box.Intersect(clip.bounds) ||
        !box.Intersect(IRect::MakeXYWH(target.origin.x, target.origin.y, target.bitmap->width(),
                                       target.bitmap->height()))) {
      return true;
    }
    pixman_image_t* src = PixmanFor(layer.bitmap);
    pixman_image_t* dst = PixmanFor(*target.bitmap);
    pixman_image_t* weight = nullptr;
    if (alpha != 255) {
      const uint16_t a = static_cast<uint16_t>((alpha & 0xFF) * 257);
      const pixman_color_t color{0, 0, 0, a};
      weight = Pixman().image_create_solid_fill(&color);
    }
    if (src != nullptr && dst != nullptr && (alpha == 255 || weight != nullptr)) {
      Pixman().image_composite32(PIXMAN_OP_OVER, src, weight, dst, box.left - layer.origin.x,
                                 box.top - layer.origin.y, 0, 0, box.left - target.origin.x,
                                 box.top - target.origin.y, box.width(), box.height());
    }
    if (weight != nullptr) Pixman().image_unref(weight);
    if (dst != nullptr) Pixman().image_unref(dst);
    if (src != nullptr) Pixman().image_unref(src);
    return true;
  }

  void ClipPath(IRect* bounds, Bitmap* mask, const IRect& device, const Path& path,
                const Matrix& matrix, ClipOp op, bool anti_alias) override {
    Paint paint;
    paint.SetAntiAlias(anti_alias);
    Shape shape(path, matrix, paint);
    if (op == ClipOp::kDifference) shape.inverse = !shape.inverse;
    IRect box = *bounds;
    if (!shape.inverse && !box.Intersect(shape.DeviceBounds())) {
      *bounds = {};
      return;
    }
    Bitmap coverage;
    Clip old{*bounds, mask->IsNull() ? nullptr : mask};
    if (!RenderCoverage(shape, box, old, &coverage)) return;
    // Tighten the bounds to the covered pixels.
    IRect covered;
    for (int32_t y = 0; y < box.height(); ++y) {
      const uint8_t* row = coverage.GetRow(y);
      for (int32_t x = 0; x < box.width(); ++x) {
        if (row[x]) covered.Join(IRect::MakeXYWH(box.left + x, box.top + y, 1, 1));
      }
    }
    *bounds = covered;
    if (covered.IsEmpty()) {
      mask->Reset();
      return;
    }
    Bitmap fresh;
    if (!AllocateMask(&fresh, device.width(), device.height())) return;
    for (int32_t y = 0; y < box.height(); ++y) {
      std::memcpy(fresh.GetRow(y + box.top - device.top) + (box.left - device.left),
                  coverage.GetRow(y), static_cast<size_t>(box.width()));
    }
    *mask = fresh;
  }

 private:
  // Optimization: a filled rectangle of one colour that lands on whole device pixels, under no
  // rotation and no clip mask, covers each of its pixels fully: when it replaces what is there
  // (an opaque colour drawn over, or any colour copied), its pixels are set directly, with the
  // same result as rasterising it. False, drawing nothing, for every other draw.
  // `color` over the target within device `box`, weighted by `coverage` placed at device `at`.
  // The colour is premultiplied in 16 bits, rounded to the nearest, as a solid source set on a
  // Cairo context is, so that the pixels are those of the draw through the context.
  static void CompositeSolidOver(const Target& target, const IRect& box, const Bitmap& coverage,
                                 IPoint at, const FloatColor& color) {
    auto channel = [](double v) {
      return static_cast<uint16_t>(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5);
    };
    const double a = color.a;
    const pixman_color_t premultiplied{channel(double{color.r} * a), channel(double{color.g} * a),
                                       channel(double{color.b} * a), channel(a)};
    pixman_image_t* src = Pixman().image_create_solid_fill(&premultiplied);
    pixman_image_t* mask = PixmanFor(coverage);
    pixman_image_t* dst = PixmanFor(*target.bitmap);
    if (src != nullptr && mask != nullptr && dst != nullptr) {
      Pixman().image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, box.left - at.x,
                                 box.top - at.y, box.left - target.origin.x,
                                 box.top - target.origin.y, box.width(), box.height());
    }
    if (dst != nullptr) Pixman().image_unref(dst);
    if (mask != nullptr) Pixman().image_unref(mask);
    if (src != nullptr) Pixman().image_unref(src);
  }

  static bool FillSolidPixels(const Target& target, const Clip& clip, const Rect& rect,
                              const Matrix& matrix, const Paint& paint) {
    if (paint.style() != Paint::Style::kFill || paint.shader() || clip.mask ||
        !matrix.IsScaleTranslate() || target.bitmap->color_type() != kN32ColorType) {
      return false;
    }
    Color color = paint.color();
    if (paint.color_filter()) color = paint.color_filter()->FilterColor(color);
    const BlendMode mode = paint.blend_mode();
    if (!(mode == BlendMode::kSrc || (mode == BlendMode::kSrcOver && ColorGetA(color) == 255))) {
      return false;
    }
    const Rect device = matrix.MapRect(rect.MakeSorted());
    if (!device.IsFinite()) return false;
    const IRect whole = device.Round();
    if (Rect::Make(whole) != device) return false;
    IRect box = whole;
    if (!box.Intersect(clip.bounds)) return true;
    if (!box.Intersect(IRect::MakeXYWH(target.origin.x, target.origin.y, target.bitmap->width(),
                                       target.bitmap->height()))) {
      return true;
    }
    const uint32_t pixel = PremultipliedPixel(color);
    Pixman().fill(reinterpret_cast<uint32_t*>(target.bitmap->pixels()),
                  static_cast<int>(target.bitmap->row_bytes() / 4), 32, box.left - target.origin.x,
                  box.top - target.origin.y, box.width(), box.height(), pixel);
    return true;
  }

  void Draw(const Target& target, const Clip& clip, const Shape& shape, const Paint& paint,
            const Matrix& ctm) {
    BlendMode mode = paint.blend_mode();
    if (mode == BlendMode::kDst) return;
    IRect surface = IRect::MakeXYWH(target.origin.x, target.origin.y, target.bitmap->width(),
                                    target.bitmap->height());
    IRect box = clip.bounds;
    if (!box.Intersect(surface)) return;
    const IRect clip_box = box;
    // A stroke-and-fill goes through coverage, so that where the two overlap it blends once.
    const bool direct =
        !clip.mask && !shape.inverse && !shape.stroke_and_fill && !NeedsCoverageCompositing(mode);
    // Optimization: a solid colour drawn straight into the bitmap needs no device box of the
    // shape (the rasteriser passes over what lies outside the bitmap by itself); every other draw
    // works over that box.
    if (!(direct && !paint.shader()) && !shape.inverse && !box.Intersect(shape.DeviceBounds())) {
      return;
    }
    Source source;
    if (!MakeSource(paint, ctm, box, &source)) return;
    Matrix user = shape.projected ? Matrix() : ctm;
    if (direct) {
      cairo_t* cr = target_context_.Begin(*target.bitmap);
      if (cr == nullptr) return;
      // Optimization: the shape lies inside its device bounds, so only the clip's own bounds cut
      // it; a clip that holds the whole bitmap is not set at all. Pixels laid out over the box
      // alone (a device-space source) are clipped to the box.
      const bool device_source = !source.solid && source.pattern.p == nullptr;
      const IRect& cut = device_source ? box : clip_box;
      if (device_source || clip_box != surface) {
        target_context_.ClipTo(cut.left - target.origin.x, cut.top - target.origin.y, cut.width(),
                               cut.height());
      }
      // A pattern takes the user space in force when it is set; a solid colour has none.
      if (!source.solid)
        target_context_.state()->SetMatrix(cr, ToCairo(Shifted(user, target.origin)));
      ApplySource(cr, source, user);
      target_context_.state()->SetOperator(cr, CairoOperator(mode));
      shape.Render(cr, Shifted(Matrix(), target.origin), target_context_.state());
      target_context_.End(!source.solid);
      return;
    }
    // Coverage-correct compositing: blend the whole box on a copy of the destination, then put
    // the copy back weighted by the shape's and the clip's coverage.
    Bitmap coverage;
    if (!RenderCoverage(shape, box, clip, &coverage)) return;
    Composite(target, box, coverage, 0, 0, source, mode, user);
  }

  // Blends `source` over the whole of `box` on a copy of the destination, then puts the copy
  // back weighted by `coverage`, whose pixel (`x`, `y`) lies under the box's top-left pixel.
  static void Composite(const Target& target, const IRect& box, const Bitmap& coverage, int32_t x,
                        int32_t y, const Source& source, BlendMode mode, const Matrix& user) {
    Bitmap blended;
    if (!blended.Allocate(ImageInfo::MakeN32Premul(box.width(), box.height()))) return;
    int32_t ox = box.left - target.origin.x, oy = box.top - target.origin.y;
    for (int32_t y = 0; y < box.height(); ++y) {
      std::memcpy(blended.GetRow(y), target.bitmap->GetRow(y + oy) + ox * 4,
                  static_cast<size_t>(box.width()) * 4);
    }
    if (mode == BlendMode::kModulate) {
      Modulate(&blended, source, box, user);
    } else {
      SurfaceOwner s(SurfaceFor(blended));
      ContextOwner c(s.s);
      cairo_matrix_t m = ToCairo(Shifted(user, {box.left, box.top}));
      Cairo().set_matrix(c.cr, &m);
      ApplySource(c.cr, source, user);
      Cairo().set_operator(c.cr, CairoOperator(mode));
      Cairo().paint(c.cr);
      Cairo().surface_flush(s.s);
    }
    for (int32_t row = 0; row < box.height(); ++row) {
      uint32_t* d = target.bitmap->GetRow32(row + oy) + ox;
      const uint32_t* b = blended.GetRow32(row);
      const uint8_t* cov = coverage.GetRow(row + y) + x;
      for (int32_t col = 0; col < box.width(); ++col) {
        const uint32_t k = cov[col];
        if (k == 0) continue;
        d[col] = k == 255 ? b[col] : LerpPixel(d[col], b[col], k);
      }
    }
  }

  TargetContext target_context_;

  // dst = dst x src on every channel: a component-alpha reverse-in of opaque white through the
  // source as the mask.
  static void Modulate(Bitmap* dst, const Source& source, const IRect& box, const Matrix& user) {
    Bitmap src;
    if (!src.Allocate(ImageInfo::MakeN32Premul(box.width(), box.height()))) return;
    {
      SurfaceOwner s(SurfaceFor(src));
      ContextOwner c(s.s);
      cairo_matrix_t m = ToCairo(Shifted(user, {box.left, box.top}));
      Cairo().set_matrix(c.cr, &m);
      ApplySource(c.cr, source, user);
      Cairo().set_operator(c.cr, CAIRO_OPERATOR_SOURCE);
      Cairo().paint(c.cr);
      Cairo().surface_flush(s.s);
    }
    pixman_color_t white{0xffff, 0xffff, 0xffff, 0xffff};
    pixman_image_t* solid = Pixman().image_create_solid_fill(&white);
    pixman_image_t* mask = PixmanFor(src);
    Pixman().image_set_component_alpha(mask, true);
    pixman_image_t* d = PixmanFor(*dst);
    Pixman().image_composite32(PIXMAN_OP_IN_REVERSE, solid, mask, d, 0, 0, 0, 0, 0, 0, box.width(),
                               box.height());
    Pixman().image_unref(solid);
    Pixman().image_unref(mask);
    Pixman().image_unref(d);
  }
};

}  // namespace

std::unique_ptr<RasterBackend> MakeCairoBackend() { return std::make_unique<CairoBackend>(); }

}  // namespace gfx2d
