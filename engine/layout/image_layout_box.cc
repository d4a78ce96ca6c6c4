#include "engine/layout/image_layout_box.h"

#include <algorithm>
#include <utility>

#include "engine/css/resolver/style_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/image_element.h"
#include "engine/layout/layout_invalidation.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_difference.h"

namespace engine {
namespace {

using runtime_base::Length;

// The copy of `style` the box lays out with: an inline display is an atomic inline, and the
// automatic sizes take the image's (of `width` x `height` CSS pixels).
ComputedStyle* SizedStyle(const ComputedStyle& style, float width, float height) {
  ComputedStyle* sized = ComputedStyle::CreateCopy(style);
  if (DisplayKindOf(*sized) == kDisplayInline) SetDisplayKind(sized, kDisplayInlineBlock);
  const float zoom = sized->EffectiveZoom() > 0 ? sized->EffectiveZoom() : 1.0f;
  const Length& given_width = style.size().width;
  const Length& given_height = style.size().height;
  const bool auto_width = given_width.IsAuto();
  const bool auto_height = given_height.IsAuto();
  if (!auto_width && !auto_height) return sized;
  float used_width = width * zoom;
  float used_height = height * zoom;
  // One fixed size scales the other by the image's aspect ratio.
  if (auto_height && given_width.IsFixed() && width > 0) {
    used_height = given_width.Value() * height / width;
  } else if (auto_width && given_height.IsFixed() && height > 0) {
    used_width = given_height.Value() * width / height;
  }
  runtime_base::SizeData* size = sized->MutableSize();
  if (auto_width) size->width = Length::Fixed(used_width);
  if (auto_height) size->height = Length::Fixed(used_height);
  return sized;
}

}  // namespace

ImageLayoutBox::ImageLayoutBox(ImageElement& element) : BlockFlowBox(&element), element_(element) {
  WatchContent(element.image_content());
}

ImageLayoutBox::~ImageLayoutBox() {
  if (StyleImageContent* content = content_.Get()) content->RemoveObserver(this);
  if (element_style_ != nullptr) ComputedStyle::Release(element_style_);
}

void ImageLayoutBox::WatchContent(StyleImageContent* content) {
  if (StyleImageContent* old = content_.Get()) old->RemoveObserver(this);
  content_ = content;
  image_ = nullptr;
  if (content == nullptr) return;
  content->AddObserver(this);
  image_ = content->DecodedImage();
}

void ImageLayoutBox::SetElementStyle(ComputedStyle* style, uint32_t difference) {
  if (style == nullptr) return;
  style->Retain();
  if (element_style_ != nullptr) ComputedStyle::Release(element_style_);
  element_style_ = style;
  // The element may have started another load since the box was made.
  if (element_.image_content() != content_.Get()) WatchContent(element_.image_content());
  const float ratio =
      element_.image_device_pixel_ratio() > 0 ? element_.image_device_pixel_ratio() : 1.0f;
  const float width = image_ != nullptr ? static_cast<float>(image_->width()) / ratio : 0;
  const float height = image_ != nullptr ? static_cast<float>(image_->height()) / ratio : 0;
  ComputedStyle* sized = SizedStyle(*style, width, height);
  if (this->style() == nullptr) {
    SetStyle(sized);
  } else {
    SetStyleWithDifference(sized,
                           difference | runtime_base::VisualStyleDifference(this->style(), *sized));
  }
  ComputedStyle::Release(sized);
}

void ImageLayoutBox::UpdateLogicalHeight() {
  BlockFlowBox::UpdateLogicalHeight();
  if (element_style_ == nullptr || image_ == nullptr || !IsHorizontal()) return;
  const runtime_base::SizeData& given = element_style_->size();
  if (!given.height.IsAuto() || image_->width() <= 0 || image_->height() <= 0) return;
  float height = ContentLogicalWidth().ToFloat() * static_cast<float>(image_->height()) /
                 static_cast<float>(image_->width());
  // The box's own limits on its content height bind the ratio's answer (fixed ones; others are
  // left to the sizes the style gives).
  if (given.max_height.IsFixed()) height = std::min(height, given.max_height.Value());
  if (given.min_height.IsFixed()) height = std::max(height, given.min_height.Value());
  SetLogicalHeight(SubpixelLength::FromFloat(height) + BorderAndPaddingLogicalHeight());
}

void ImageLayoutBox::StyleImageChanged() {
  StyleImageContent* content = content_.Get();
  base::RefPtr<gfx2d::Image> image = content != nullptr ? content->DecodedImage() : nullptr;
  if (image.get() == image_.get()) return;
  image_ = std::move(image);
  if (element_style_ != nullptr) {
    ComputedStyle* style = element_style_;
    style->Retain();
    SetElementStyle(style, 0);
    ComputedStyle::Release(style);
  }
  MarkNeedsLayout(layout_reason::kStyleChange);
  if (Document* document = GetDocument()) document->ScheduleFrameUpdate();
}

}  // namespace engine
