/*
 * Makes the box of one image item and supplies its size and pixels, in one of two modes fixed at
 * construction: a fetched image, kept in content_ and image_, or a generated value, kept in
 * generated_. A non-null generated_ selects the second mode in the methods that size, draw and
 * refresh the box. The constructors register the box as an observer and the destructor undoes it.
 * A change notice arrives at StyleImageChanged, which drops or swaps the stored image and asks for
 * layout and a frame; replaced_image then makes generated pixels again when next asked.
 */
#include "engine/layout/generated_image_box.h"

#include <cmath>

#include "engine/css/computed/style_flags.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/values/gradient_image.h"
#include "engine/css/values/image_style_values.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/layout_invalidation.h"

namespace engine {

// A kind added here needs its own branch in replaced_image, which casts whatever is neither a
// gradient nor a cross-fade to PaintImageValue.
bool GeneratedImageBox::IsGeneratedContentImage(const StyleValue& value) {
  return IsGradientValue(value) || value.IsA(StyleValueClass::kCrossFade) ||
         value.IsA(StyleValueClass::kPaintImage);
}

GeneratedImageBox* GeneratedImageBox::CreateForGenerated(Element& element, ComputedStyle* style,
                                                         uint32_t index, const StyleValue& value) {
  auto* box = new GeneratedImageBox(element, index, value);
  box->UpdateStyle(style);
  return box;
}

GeneratedImageBox::GeneratedImageBox(Element& element, uint32_t index, const StyleValue& generated)
    : BlockFlowBox(&element),
      content_item_(index),
      generated_(const_cast<StyleValue*>(&generated)) {
  // A cross-fade's box takes its images' sizes once they arrive.
  if (!generated.IsA(StyleValueClass::kCrossFade)) return;
  const auto& fade = To<CrossFadeImageValue>(generated);
  for (StyleImageContent* operand : {fade.from_content(), fade.to_content()}) {
    if (operand != nullptr) operand->AddObserver(this);
  }
}

const gfx2d::Image* GeneratedImageBox::replaced_image() const {
  const StyleValue* value = generated_.Get();
  if (value == nullptr) return image_.get();
  Document* document = GetDocument();
  if (document == nullptr) return nullptr;
  if (IsGradientValue(*value)) {
    return gradient_pixels_.ImageFor(*value, *document, style(), ContentWidth(), ContentHeight());
  }
  // Whole pixels key the stored blend, so widths of 99.75 and 100.25 both round to 100 and share
  // it.
  const gfx2d::ISize size{static_cast<int32_t>(std::lround(ContentWidth().ToFloat())),
                          static_cast<int32_t>(std::lround(ContentHeight().ToFloat()))};
  // Optimization: the pixels are kept while the size holds; a cross-fade's images changing
  // make them again (StyleImageChanged), a painted image is asked each time (its painter keeps
  // what it drew per size).
  if (value->IsA(StyleValueClass::kCrossFade)) {
    // A null result is not remembered as an answer: the next call tries again even at the same
    // size.
    if (generated_pixels_ == nullptr || generated_size_.width != size.width ||
        generated_size_.height != size.height) {
      generated_pixels_ = CrossFadePixels(To<CrossFadeImageValue>(*value), size);
      generated_size_ = size;
    }
    return generated_pixels_.get();
  }
  // The member holds the reference, so the raw pointer returned stays good until a later call
  // replaces the image.
  generated_pixels_ = PaintedImagePixels(*document, style(), To<PaintImageValue>(*value), size);
  generated_size_ = size;
  return generated_pixels_.get();
}

GeneratedImageBox* GeneratedImageBox::Create(Element& element, ComputedStyle* style, uint32_t index,
                                             const StyleImage& image) {
  auto* box = new GeneratedImageBox(element, index, image.Content());
  box->UpdateStyle(style);
  return box;
}

GeneratedImageBox::GeneratedImageBox(Element& element, uint32_t index, StyleImageContent* content)
    : BlockFlowBox(&element), content_item_(index), content_(content) {
  // Without content there is nothing to watch, and image_ stays null, so the box measures as
  // empty.
  if (content == nullptr) return;
  content->AddObserver(this);
  image_ = content->DecodedImage();
}

GeneratedImageBox::~GeneratedImageBox() {
  // content_ is a weak handle, so the content may be gone before the box.
  if (StyleImageContent* content = content_.Get()) content->RemoveObserver(this);
  const StyleValue* value = generated_.Get();
  if (value == nullptr || !value->IsA(StyleValueClass::kCrossFade)) return;
  const auto& fade = To<CrossFadeImageValue>(*value);
  for (StyleImageContent* operand : {fade.from_content(), fade.to_content()}) {
    if (operand != nullptr) operand->RemoveObserver(this);
  }
}

// Display is not inherited, so the fresh style must be made inline-block each time. A null parent
// leaves the present style alone.
void GeneratedImageBox::UpdateStyle(ComputedStyle* parent_style) {
  if (parent_style == nullptr) return;
  ComputedStyle* style = CreateInheritingStyle(*parent_style);
  SetDisplayKind(style, kDisplayInlineBlock);
  SetStyle(style);
  ComputedStyle::Release(style);
}

runtime_base::SubpixelPair GeneratedImageBox::IntrinsicSize() const {
  if (style() == nullptr) return {};
  // Zoom multiplies the unzoomed size once, at the end: at zoom 2 a 40 x 30 image takes 80 x 60,
  // and a gradient 600 x 300.
  const float zoom = style()->EffectiveZoom();
  if (const StyleValue* value = generated_.Get()) {
    float width = kDefaultObjectSize.width;
    float height = kDefaultObjectSize.height;
    if (value->IsA(StyleValueClass::kCrossFade)) {
      // Between its images' sizes; nothing while one of them is missing.
      if (GetDocument() == nullptr) return {};
      const BoxGradientClient client(*GetDocument(), style());
      const gfx2d::ISize fixed = To<CrossFadeImageValue>(*value).FixedSize(client, {width, height});
      width = static_cast<float>(fixed.width);
      height = static_cast<float>(fixed.height);
    }
    return {SubpixelLength::FromFloat(width * zoom), SubpixelLength::FromFloat(height * zoom)};
  }
  if (image_ == nullptr) return {};
  return {SubpixelLength::FromFloat(static_cast<float>(image_->width()) * zoom),
          SubpixelLength::FromFloat(static_cast<float>(image_->height()) * zoom)};
}

void GeneratedImageBox::StyleImageChanged() {
  // The stored blend has to go because replaced_image compares sizes only and would otherwise keep
  // showing the old one at an unchanged size.
  if (generated_.Get() != nullptr) {
    // One of a cross-fade's images arrived or changed: its size and blend follow.
    generated_pixels_ = nullptr;
    MarkNeedsLayout(layout_reason::kGeneratedContent);
    if (Document* document = GetDocument()) document->ScheduleFrameUpdate();
    return;
  }
  StyleImageContent* content = content_.Get();
  base::RefPtr<gfx2d::Image> image = content != nullptr ? content->DecodedImage() : nullptr;
  // A notice that brings no different image stops here and costs no layout.
  if (image.get() == image_.get()) return;
  image_ = std::move(image);
  if (Parent() != nullptr) UpdateStyle(Parent()->style());
  MarkNeedsLayout(layout_reason::kGeneratedContent);
  if (Document* document = GetDocument()) document->ScheduleFrameUpdate();
}

}  // namespace engine
