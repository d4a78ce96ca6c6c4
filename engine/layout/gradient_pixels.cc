/*
 * Turns generated CSS images into premultiplied bitmaps that a box or painter can draw like a
 * decoded picture. Gradients go through a holder that keeps one result: a call first works out its
 * size and viewport, compares them with what is kept, and on a mismatch builds a shader and paints
 * it over a new bitmap. Cross-fades and painted images keep nothing here and are produced anew on
 * each call. Failures come back as null, so callers must test the result.
 */
#include "engine/layout/gradient_pixels.h"

#include <algorithm>
#include <cmath>

#include "engine/css/values/gradient_image.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/length_conversion.h"
#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/layout_node.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/paint.h"
#include "gfx2d/raster_canvas.h"

namespace engine {

using runtime_base::SubpixelLength;

GradientPixels::~GradientPixels() {
  if (style_ != nullptr) ComputedStyle::Release(style_);
}

const gfx2d::Image* GradientPixels::ImageFor(const StyleValue& gradient, Document& document,
                                             ComputedStyle* style, SubpixelLength width,
                                             SubpixelLength height) {
  if (style == nullptr || !IsGradientValue(gradient)) return nullptr;
  // Each side is clamped on its own, so 5000 x 100 is drawn at 4096 x 100. A side of 0.4 rounds to
  // 0 and ends in the null return below.
  const gfx2d::ISize size{
      std::clamp(static_cast<int32_t>(std::lround(width.ToFloat())), 0, kMaxSide),
      std::clamp(static_cast<int32_t>(std::lround(height.ToFloat())), 0, kMaxSide)};
  if (size.width <= 0 || size.height <= 0) return nullptr;
  // Viewport units are hundredths of the view the document is laid out in: its layout view.
  ViewportSizeForUnits viewport;
  const LayoutNode* view = document.layout_view();
  const runtime_base::LayoutBoxGeometry* view_geometry =
      view != nullptr ? view->box_geometry() : nullptr;
  if (view_geometry != nullptr) {
    viewport.width = view_geometry->frame_rect.size.first.ToFloat();
    viewport.height = view_geometry->frame_rect.size.second.ToFloat();
  }
  // The size compared is the clamped one, so widths of 5000 and 6000 share the same pixels.
  if (image_ != nullptr && source_ == &gradient && style_ == style && size_.width == size.width &&
      size_.height == size.height && viewport_.width == viewport.width &&
      viewport_.height == viewport.height) {
    return image_.get();
  }
  source_ = &gradient;
  if (style_ != style) {
    // The new style gains its reference before the old one loses its own, and an unchanged style
    // takes none. The holder thus has one reference at most, which the destructor drops.
    style->Retain();
    if (style_ != nullptr) ComputedStyle::Release(style_);
    style_ = style;
  }
  const auto& value = static_cast<const GradientStyleValue&>(gradient);
  // Dropped before drawing starts: if a step below fails, the fields already describe the new
  // request, but the null image keeps the cache test from matching, so the next call tries again.
  image_ = nullptr;
  size_ = size;
  viewport_ = viewport;
  const ComputedStyle* root_style = document.documentElement() != nullptr
                                        ? document.documentElement()->CurrentComputedStyle()
                                        : nullptr;
  // Without a laid-out view the conversion gets no viewport at all, not a default-sized one.
  const LengthConversionData conversion = LengthConversionData::Init(
      style, root_style, view_geometry != nullptr ? &viewport : nullptr, style->EffectiveZoom());
  const BoxGradientClient client(document, style);
  base::RefPtr<gfx2d::Shader> shader;
  if (gradient.IsA(StyleValueClass::kLinearGradient)) {
    shader = CreateLinearGradient(value, conversion, size, client);
  } else if (gradient.IsA(StyleValueClass::kRadialGradient)) {
    shader = CreateRadialGradient(value, conversion, size, client);
  } else if (gradient.IsA(StyleValueClass::kConicGradient)) {
    shader = CreateConicGradient(value, conversion, size, client);
  }
  if (shader == nullptr) return nullptr;
  gfx2d::Bitmap pixels;
  if (!pixels.Allocate(gfx2d::ImageInfo::MakeN32Premul(size.width, size.height))) return nullptr;
  {
    // The canvas ends with this block, before the bitmap is made into an image.
    gfx2d::RasterCanvas canvas(&pixels);
    canvas.Clear(0);
    const float width_px = static_cast<float>(size.width);
    const float height_px = static_cast<float>(size.height);
    if (shader->kind() == gfx2d::Shader::Kind::kConic) {
      FillConicGradientUpward(&canvas, std::move(shader), {0, 0}, width_px, height_px);
    } else {
      gfx2d::Paint paint;
      paint.SetShader(std::move(shader));
      canvas.DrawRect(gfx2d::Rect::MakeXYWH(0, 0, width_px, height_px), paint);
    }
  }
  image_ = gfx2d::Image::MakeFromBitmap(pixels);
  return image_.get();
}

base::RefPtr<gfx2d::Image> CrossFadePixels(const CrossFadeImageValue& fade,
                                           const gfx2d::ISize& size) {
  if (size.width <= 0 || size.height <= 0 || size.width > kMaxGeneratedImageSide ||
      size.height > kMaxGeneratedImageSide) {
    return nullptr;
  }
  base::RefPtr<gfx2d::Image> operands[2];
  StyleImageContent* contents[2] = {fade.from_content(), fade.to_content()};
  // Both operands must be usable before anything is allocated, so a half-finished blend is never
  // returned.
  for (int i = 0; i < 2; ++i) {
    if (contents[i] == nullptr) return nullptr;
    operands[i] = contents[i]->DecodedImage();
    if (operands[i] == nullptr || operands[i]->width() <= 0 || operands[i]->height() <= 0) {
      return nullptr;
    }
  }
  const StyleValue* amount = fade.amount();
  float to_part = amount != nullptr && amount->IsA(StyleValueClass::kNumeric)
                      ? To<NumericStyleValue>(*amount).FloatValueClamped()
                      : 0;
  // The finite test comes first because a clamp lets NaN through; a non-finite amount counts as 0,
  // which shows just the first image.
  to_part = std::clamp(std::isfinite(to_part) ? to_part : 0.0f, 0.0f, 1.0f);
  gfx2d::Bitmap pixels;
  if (!pixels.Allocate(gfx2d::ImageInfo::MakeN32Premul(size.width, size.height))) return nullptr;
  {
    gfx2d::RasterCanvas canvas(&pixels);
    canvas.Clear(0);
    const gfx2d::Rect whole = gfx2d::Rect::MakeXYWH(0, 0, static_cast<float>(size.width),
                                                    static_cast<float>(size.height));
    const float parts[2] = {1 - to_part, to_part};
    for (int i = 0; i < 2; ++i) {
      gfx2d::Paint paint;
      paint.SetFilterQuality(gfx2d::FilterQuality::kLow);
      // An amount of 0.25 gives alphas of 191 and 64, which sum to 255, so two opaque operands add
      // up to an opaque result over the cleared pixels.
      paint.SetAlpha(static_cast<uint32_t>(std::lround(parts[i] * 255)));
      paint.SetBlendMode(gfx2d::BlendMode::kPlus);
      canvas.DrawImageRect(operands[i].get(), whole, &paint);
    }
  }
  return gfx2d::Image::MakeFromBitmap(pixels);
}

base::RefPtr<gfx2d::Image> PaintedImagePixels(Document& document,
                                              runtime_base::ComputedStyle* style,
                                              const PaintImageValue& value,
                                              const gfx2d::ISize& size) {
  if (style == nullptr || size.width <= 0 || size.height <= 0 ||
      size.width > kMaxGeneratedImageSide || size.height > kMaxGeneratedImageSide) {
    return nullptr;
  }
  const BoxGradientClient client(document, style);
  // The painter takes a whole zoom of at least 1: 2.4 becomes 2 and 0.3 becomes 1. The upper clamp
  // keeps the rounded value within int32_t.
  const float zoom = std::isfinite(style->EffectiveZoom()) ? style->EffectiveZoom() : 1;
  return value.Image(client, size,
                     std::max(1, static_cast<int32_t>(std::lround(std::clamp(zoom, 0.0f, 1e6f)))));
}

}  // namespace engine
