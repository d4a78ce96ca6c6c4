// Paint: how a draw looks: colour and alpha, blend mode, fill or stroke with its width, miter
// limit, caps and joins, antialiasing, filter quality for images, and the optional shader, colour
// filter and image filter (held by counted references).
//
//   gfx2d::Paint paint;                      // opaque black, source-over, fill, no antialiasing
//   paint.SetColor(0xff3060c0);
//   paint.SetAntiAlias(true);
//   paint.SetStyle(gfx2d::Paint::Style::kStroke);
//   paint.SetStrokeWidth(2);
//   gfx2d::Rect bounds = paint.ComputeFastBounds(gfx2d::Rect::MakeWH(10, 10));   // grown by 1
//
// Text draws take the typeface (none: the default face), the text size in local units (12), the
// horizontal scale (1), the horizontal skew (0; negative leans right), fake bold and the encoding
// of the text bytes (UTF-8) from the paint.
//
// A stroke width of 0 is a hairline: one device pixel wide whatever the matrix. Plain value;
// copies share the effect objects.

#ifndef GFX2D_PAINT_H_
#define GFX2D_PAINT_H_

#include <stdint.h>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/blend_mode.h"
#include "gfx2d/color.h"
#include "gfx2d/color_filter.h"
#include "gfx2d/geometry.h"
#include "gfx2d/image_filter.h"
#include "gfx2d/shader.h"
#include "gfx2d/text_encoding.h"
#include "gfx2d/typeface.h"

namespace gfx2d {

class Paint {
 public:
  enum class Style : int32_t { kFill = 0, kStroke = 1, kStrokeAndFill = 2 };
  enum class Cap : int32_t { kButt = 0, kRound = 1, kSquare = 2 };
  enum class Join : int32_t { kMiter = 0, kRound = 1, kBevel = 2 };

  Paint() = default;
  explicit Paint(Color color) : color_(color) {}

  Color color() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  uint32_t alpha() const { return ColorGetA(color_); }
  void SetAlpha(uint32_t alpha) { color_ = ColorSetA(color_, alpha & 0xff); }
  BlendMode blend_mode() const { return blend_mode_; }
  void SetBlendMode(BlendMode mode) { blend_mode_ = mode; }
  Style style() const { return style_; }
  void SetStyle(Style style) { style_ = style; }
  float stroke_width() const { return stroke_width_; }
  // Negative widths are ignored.
  void SetStrokeWidth(float width) {
    if (width >= 0) stroke_width_ = width;
  }
  float stroke_miter() const { return stroke_miter_; }
  void SetStrokeMiter(float miter) {
    if (miter >= 0) stroke_miter_ = miter;
  }
  Cap stroke_cap() const { return cap_; }
  void SetStrokeCap(Cap cap) { cap_ = cap; }
  Join stroke_join() const { return join_; }
  void SetStrokeJoin(Join join) { join_ = join; }
  bool anti_alias() const { return anti_alias_; }
  void SetAntiAlias(bool aa) { anti_alias_ = aa; }
  FilterQuality filter_quality() const { return filter_quality_; }
  void SetFilterQuality(FilterQuality quality) { filter_quality_ = quality; }

  // Text settings. Negative or non-finite sizes and non-finite scales are ignored.
  const base::RefPtr<Typeface>& typeface() const { return typeface_; }
  void SetTypeface(base::RefPtr<Typeface> typeface) { typeface_ = std::move(typeface); }
  float text_size() const { return text_size_; }
  void SetTextSize(float size) {
    if (size >= 0 && size < 1e9f) text_size_ = size;
  }
  float text_scale_x() const { return text_scale_x_; }
  void SetTextScaleX(float scale) {
    if (scale > -1e9f && scale < 1e9f) text_scale_x_ = scale;
  }
  float text_skew_x() const { return text_skew_x_; }
  void SetTextSkewX(float skew) {
    if (skew > -1e9f && skew < 1e9f) text_skew_x_ = skew;
  }
  bool fake_bold_text() const { return fake_bold_text_; }
  void SetFakeBoldText(bool bold) { fake_bold_text_ = bold; }
  TextEncoding text_encoding() const { return text_encoding_; }
  void SetTextEncoding(TextEncoding encoding) { text_encoding_ = encoding; }

  const base::RefPtr<Shader>& shader() const { return shader_; }
  void SetShader(base::RefPtr<Shader> shader) { shader_ = std::move(shader); }
  const base::RefPtr<ColorFilter>& color_filter() const { return color_filter_; }
  void SetColorFilter(base::RefPtr<ColorFilter> filter) { color_filter_ = std::move(filter); }
  const base::RefPtr<ImageFilter>& image_filter() const { return image_filter_; }
  void SetImageFilter(base::RefPtr<ImageFilter> filter) { image_filter_ = std::move(filter); }

  // A draw with this paint is a plain source-over fill of a solid opaque colour.
  bool IsSrcOverOpaqueFill() const;
  // False when the area this paint touches cannot be bounded (an image filter without bounds).
  bool CanComputeFastBounds() const;
  // The local area a draw of `shape` bounds with this paint may touch: grown by the stroke's
  // reach, then through the image filter. A plain fill paint returns `shape` unchanged.
  Rect ComputeFastBounds(const Rect& shape) const;

  friend bool operator==(const Paint&, const Paint&) = default;

 private:
  Color color_ = kColorBlack;
  BlendMode blend_mode_ = BlendMode::kSrcOver;
  Style style_ = Style::kFill;
  float stroke_width_ = 0;
  float stroke_miter_ = 4;
  Cap cap_ = Cap::kButt;
  Join join_ = Join::kMiter;
  bool anti_alias_ = false;
  FilterQuality filter_quality_ = FilterQuality::kNone;
  base::RefPtr<Typeface> typeface_;
  float text_size_ = 12;
  float text_scale_x_ = 1;
  float text_skew_x_ = 0;
  bool fake_bold_text_ = false;
  TextEncoding text_encoding_ = TextEncoding::kUtf8;
  base::RefPtr<Shader> shader_;
  base::RefPtr<ColorFilter> color_filter_;
  base::RefPtr<ImageFilter> image_filter_;
};

}  // namespace gfx2d

#endif  // GFX2D_PAINT_H_
