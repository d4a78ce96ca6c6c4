#include "engine/layout/gradient_pixels.h"

#include <algorithm>
#include <cmath>

#include "engine/css/length_conversion.h"
#include "engine/css/values/gradient_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/paint.h"
#include "gfx2d/raster_canvas.h"

namespace engine {

using runtime_base::SubpixelLength;

const gfx2d::Image* GradientPixels::ImageFor(const StyleValue& gradient, Document& document,
                                             ComputedStyle* style, SubpixelLength width,
                                             SubpixelLength height) {
  if (style == nullptr || !IsGradientValue(gradient)) return nullptr;
  const gfx2d::ISize size{
      std::clamp(static_cast<int32_t>(std::lround(width.ToFloat())), 0, kMaxSide),
      std::clamp(static_cast<int32_t>(std::lround(height.ToFloat())), 0, kMaxSide)};
  if (size.width <= 0 || size.height <= 0) return nullptr;
  if (image_ != nullptr && source_ == &gradient && size_.width == size.width &&
      size_.height == size.height) {
    return image_.get();
  }
  source_ = &gradient;
  const auto& value = static_cast<const GradientStyleValue&>(gradient);
  image_ = nullptr;
  size_ = size;
  const ComputedStyle* root_style = document.documentElement() != nullptr
                                        ? document.documentElement()->CurrentComputedStyle()
                                        : nullptr;
  const LengthConversionData conversion =
      LengthConversionData::Init(style, root_style, nullptr, style->EffectiveZoom());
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

}  // namespace engine
