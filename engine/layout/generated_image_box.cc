#include "engine/layout/generated_image_box.h"

#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/layout_invalidation.h"

namespace engine {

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
  if (document == nullptr) return nullptr;
  return gradient_pixels_.ImageFor(*value, *document, style(), ContentWidth(), ContentHeight());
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
    return {SubpixelLength::FromFloat(kDefaultObjectSize.width * zoom),
            SubpixelLength::FromFloat(kDefaultObjectSize.height * zoom)};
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
