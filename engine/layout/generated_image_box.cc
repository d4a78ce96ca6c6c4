#include "engine/layout/generated_image_box.h"

#include <algorithm>
#include <cmath>

#include "engine/css/length_conversion.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_flags.h"
#include "engine/css/values/gradient_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/layout_invalidation.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/paint.h"
#include "gfx2d/raster_canvas.h"

namespace engine {

namespace {

// The size an image without one of its own takes in generated content.
constexpr float kDefaultObjectWidth = 300;
constexpr float kDefaultObjectHeight = 150;
// The largest side a gradient's pixels are drawn at; a larger box shows them scaled.
constexpr int32_t kMaxGradientSide = 4096;

// The gradient's colours and lengths are those of the box's style.
class GradientBoxClient final : public GeneratedImageClient {
 public:
  GradientBoxClient(Document& document, ComputedStyle* style)
      : document_(document), style_(style) {}
  Document& ClientDocument() const override { return document_; }
  ComputedStyle* ClientStyle() const override { return style_; }
  void GeneratedImageChanged(const StyleValue&) override {}
  bool WillRenderGeneratedImage() override { return true; }

 private:
  Document& document_;
  ComputedStyle* style_;
};

}  // namespace

GeneratedImageBox* GeneratedImageBox::CreateForGradient(Element& element, ComputedStyle* style,
                                                        uint32_t index,
                                                        const StyleValue& gradient) {
  auto* box = new GeneratedImageBox(element, index, gradient);
  box->UpdateStyle(style);
  return box;
}

GeneratedImageBox::GeneratedImageBox(Element& element, uint32_t index, const StyleValue& gradient)
    : BlockFlowBox(&element), content_item_(index), gradient_(const_cast<StyleValue*>(&gradient)) {}

const gfx2d::Image* GeneratedImageBox::replaced_image() const {
  const StyleValue* value = gradient_.Get();
  if (value == nullptr) return image_.get();
  Document* document = GetDocument();
  ComputedStyle* box_style = style();
  if (document == nullptr || box_style == nullptr || !IsGradientValue(*value)) return nullptr;
  const gfx2d::ISize size{
      std::clamp(static_cast<int32_t>(std::lround(ContentWidth().ToFloat())), 0, kMaxGradientSide),
      std::clamp(static_cast<int32_t>(std::lround(ContentHeight().ToFloat())), 0,
                 kMaxGradientSide)};
  if (size.width <= 0 || size.height <= 0) return nullptr;
  if (gradient_image_ != nullptr && gradient_image_size_.width == size.width &&
      gradient_image_size_.height == size.height) {
    return gradient_image_.get();
  }
  gradient_image_ = nullptr;
  gradient_image_size_ = size;
  const ComputedStyle* root_style = document->documentElement() != nullptr
                                        ? document->documentElement()->CurrentComputedStyle()
                                        : nullptr;
  const LengthConversionData conversion =
      LengthConversionData::Init(box_style, root_style, nullptr, box_style->EffectiveZoom());
  const GradientBoxClient client(*document, box_style);
  const auto& gradient = static_cast<const GradientStyleValue&>(*value);
  base::RefPtr<gfx2d::Shader> shader;
  if (value->IsA(StyleValueClass::kLinearGradient)) {
    shader = CreateLinearGradient(gradient, conversion, size, client);
  } else if (value->IsA(StyleValueClass::kRadialGradient)) {
    shader = CreateRadialGradient(gradient, conversion, size, client);
  } else if (value->IsA(StyleValueClass::kConicGradient)) {
    shader = CreateConicGradient(gradient, conversion, size, client);
  }
  if (shader == nullptr) return nullptr;
  gfx2d::Bitmap pixels;
  if (!pixels.Allocate(gfx2d::ImageInfo::MakeN32Premul(size.width, size.height))) return nullptr;
  {
    gfx2d::RasterCanvas canvas(&pixels);
    canvas.Clear(0);
    gfx2d::Rect fill = gfx2d::Rect::MakeXYWH(0, 0, static_cast<float>(size.width),
                                             static_cast<float>(size.height));
    if (shader->kind() == gfx2d::Shader::Kind::kConic) {
      // A conic sweep starts upwards, the library's rightwards: it is turned a quarter back
      // about its centre, over a square large enough to cover the box however it is turned.
      const gfx2d::Point centre = shader->point0();
      canvas.Translate(centre.x, centre.y);
      canvas.Rotate(-90);
      canvas.Translate(-centre.x, -centre.y);
      const float reach =
          static_cast<float>(size.width + size.height) + std::abs(centre.x) + std::abs(centre.y);
      fill = gfx2d::Rect::MakeLTRB(-reach, -reach, reach, reach);
    }
    gfx2d::Paint paint;
    paint.SetShader(std::move(shader));
    canvas.DrawRect(fill, paint);
  }
  gradient_image_ = gfx2d::Image::MakeFromBitmap(pixels);
  return gradient_image_.get();
}

GeneratedImageBox* GeneratedImageBox::Create(Element& element, ComputedStyle* style, uint32_t index,
                                             const StyleImage& image) {
  auto* box = new GeneratedImageBox(element, index, image.Content());
  box->UpdateStyle(style);
  return box;
}

GeneratedImageBox::GeneratedImageBox(Element& element, uint32_t index, StyleImageContent* content)
    : BlockFlowBox(&element), content_item_(index), content_(content) {
  if (content == nullptr) return;
  content->AddObserver(this);
  image_ = content->DecodedImage();
}

GeneratedImageBox::~GeneratedImageBox() {
  if (StyleImageContent* content = content_.Get()) content->RemoveObserver(this);
}

void GeneratedImageBox::UpdateStyle(ComputedStyle* parent_style) {
  if (parent_style == nullptr) return;
  ComputedStyle* style = CreateInheritingStyle(*parent_style);
  SetDisplayKind(style, kDisplayInlineBlock);
  SetStyle(style);
  ComputedStyle::Release(style);
}

runtime_base::SubpixelPair GeneratedImageBox::IntrinsicSize() const {
  if (style() == nullptr) return {};
  const float zoom = style()->EffectiveZoom();
  if (gradient_.Get() != nullptr) {
    return {SubpixelLength::FromFloat(kDefaultObjectWidth * zoom),
            SubpixelLength::FromFloat(kDefaultObjectHeight * zoom)};
  }
  if (image_ == nullptr) return {};
  return {SubpixelLength::FromFloat(static_cast<float>(image_->width()) * zoom),
          SubpixelLength::FromFloat(static_cast<float>(image_->height()) * zoom)};
}

void GeneratedImageBox::StyleImageChanged() {
  StyleImageContent* content = content_.Get();
  base::RefPtr<gfx2d::Image> image = content != nullptr ? content->DecodedImage() : nullptr;
  if (image.get() == image_.get()) return;
  image_ = std::move(image);
  if (Parent() != nullptr) UpdateStyle(Parent()->style());
  MarkNeedsLayout(layout_reason::kGeneratedContent);
  if (Document* document = GetDocument()) document->ScheduleFrameUpdate();
}

}  // namespace engine
