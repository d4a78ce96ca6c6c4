/*
 * Feeds one layout box from one of four sources: an image element, a canvas, a video, or the image
 * or gradient that an element's style names. SetElementStyle is the hub: it stores the element's
 * style, picks the content to observe, records a gradient if there is one, and hands a sized copy
 * of the style to the base class. The watched content reports back through StyleImageChanged,
 * which refreshes the decoded image and runs the style through the hub again. IntrinsicSize and
 * replaced_image then read that shared state, one for layout and the other for drawing.
 */
#include "engine/layout/image_layout_box.h"

#include <algorithm>
#include <utility>

#include "engine/css/computed/content_replacement.h"
#include "engine/css/computed/style_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/html/elements/element_image_loader.h"
#include "engine/html/canvas/canvas_element.h"
#include "engine/html/elements/image_element.h"
#include "engine/html/media/video_element.h"
#include "engine/layout/layout_invalidation.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/style/style_difference.h"

namespace engine {
namespace {

using runtime_base::Length;

// The copy of `style` the box lays out with: an inline display is an atomic inline.
ComputedStyle* LayoutStyle(const ComputedStyle& style) {
  // Changing a copy leaves the element's own style with its inline display, which element_style()
  // still reports. The caller owns the returned reference; SetElementStyle releases it.
  ComputedStyle* copy = ComputedStyle::CreateCopy(style);
  if (DisplayKind(*copy) == kDisplayInline) SetDisplayKind(copy, kDisplayInlineBlock);
  return copy;
}

}  // namespace

ImageLayoutBox::ImageLayoutBox(ImageElement& element)
    : BlockFlowBox(&element), image_element_(&element) {
  // The content may already be decoded, so the box can have its image before it gets a style. The
  // other constructor watches nothing yet: its source depends on canvas_ or video_, set
  // afterwards, or on the style.
  WatchContent(element.image_content());
}

ImageLayoutBox::ImageLayoutBox(Element& element)
    : BlockFlowBox(&element), image_element_(nullptr) {}

ImageLayoutBox* ImageLayoutBox::ForContentReplacement(Element& element) {
  return new ImageLayoutBox(element);
}

ImageLayoutBox* ImageLayoutBox::ForCanvas(CanvasElement& canvas) {
  auto* box = new ImageLayoutBox(static_cast<Element&>(canvas));
  box->canvas_ = &canvas;
  return box;
}

ImageLayoutBox* ImageLayoutBox::ForVideo(VideoElement& video) {
  auto* box = new ImageLayoutBox(static_cast<Element&>(video));
  box->video_ = &video;
  return box;
}

StyleImageContent* ImageLayoutBox::ContentFor(const ComputedStyle& style) const {
  // A canvas has no content to observe, so image_ stays null for it and its picture comes from
  // PaintedImage.
  if (canvas_ != nullptr) return nullptr;
  if (video_ != nullptr) {
    ElementImageLoader* poster = video_->poster_loader();
    return poster != nullptr ? poster->content() : nullptr;
  }
  if (image_element_ != nullptr) return image_element_->image_content();
  // An element with an image loader of its own (an object showing an image) shows what its loader
  // holds, which also held the document's load event back; its style names the same image.
  if (auto* client = dynamic_cast<ImageLoaderClient*>(GetNode())) {
    ElementImageLoader* loader = client->OwnImageLoader();
    if (loader != nullptr && loader->content() != nullptr) return loader->content();
  }
  const ComputedImage* image = ContentReplacementImage(style);
  const StyleImage* fetched = image != nullptr ? image->AsStyleImage() : nullptr;
  return fetched != nullptr ? fetched->Content() : nullptr;
}

const gfx2d::Image* ImageLayoutBox::replaced_image() const {
  if (canvas_ != nullptr) return canvas_->PaintedImage();
  if (video_ != nullptr) {
    if (video_->ShowsPoster()) return image_.get();
    // The flag is separate from the pointer so that a null frame is remembered too. The video is
    // asked again only after ElementImageChanged clears the flag.
    if (!video_frame_valid_) {
      video_frame_ = video_->CurrentFrameImage();
      video_frame_valid_ = true;
    }
    return video_frame_.get();
  }
  const StyleValue* gradient = gradient_.Get();
  if (gradient == nullptr) return image_.get();
  Document* document = GetDocument();
  if (document == nullptr) return nullptr;
  // The pixels depend on the content box's current size, so the result is meaningful only once the
  // box has been laid out.
  return gradient_pixels_.ImageFor(*gradient, *document, style(), ContentWidth(), ContentHeight());
}

ImageLayoutBox::~ImageLayoutBox() {
  // The weak handle may already be empty here. If the content still lives, it must forget this
  // observer before the box's memory goes.
  if (StyleImageContent* content = content_.Get()) content->RemoveObserver(this);
  if (element_style_ != nullptr) ComputedStyle::Release(element_style_);
}

void ImageLayoutBox::WatchContent(StyleImageContent* content) {
  if (StyleImageContent* old = content_.Get()) old->RemoveObserver(this);
  content_ = content;
  // Cleared before the null check, so a box that loses its content doesn't go on showing the old
  // image.
  image_ = nullptr;
  if (content == nullptr) return;
  content->AddObserver(this);
  image_ = content->DecodedImage();
}

void ImageLayoutBox::ElementImageChanged() {
  video_frame_valid_ = false;
  // Without a style there is nothing to choose content by; the first SetElementStyle makes the
  // choice.
  if (element_style_ == nullptr) return;
  if (StyleImageContent* content = ContentFor(*element_style_); content != content_.Get()) {
    WatchContent(content);
  }
}

void ImageLayoutBox::SetElementStyle(ComputedStyle* style, uint32_t difference) {
  if (style == nullptr) return;
  // Retained before the old one is released, since both may be the same object and that release
  // could otherwise drop its last reference.
  style->Retain();
  if (element_style_ != nullptr) ComputedStyle::Release(element_style_);
  element_style_ = style;
  // The element may have started another load since the box was made, or its style may name
  // another image.
  if (StyleImageContent* content = ContentFor(*style); content != content_.Get()) {
    WatchContent(content);
  }
  if (image_element_ == nullptr) {
    const ComputedImage* image = ContentReplacementImage(*style);
    const bool generated = image != nullptr && image->kind() == ComputedImage::kGenerated;
    gradient_ =
        generated
            ? const_cast<StyleValue*>(static_cast<const GeneratedComputedImage*>(image)->value())
            : nullptr;
  }
  ComputedStyle* sized = LayoutStyle(*style);
  if (this->style() == nullptr) {
    SetStyle(sized);
  } else {
    // The sized copies are compared as well, so a caller that passes 0, as StyleImageChanged does,
    // still reports whatever differs between them.
    SetStyleWithDifference(sized,
                           difference | runtime_base::VisualStyleDifference(this->style(), *sized));
  }
  ComputedStyle::Release(sized);
}

runtime_base::SubpixelPair ImageLayoutBox::IntrinsicSize() const {
  if (style() == nullptr) return {};
  if (gradient_.Get() != nullptr) {
    // No size and no ratio of its own: each automatic side takes the default object size's.
    const float zoom = style()->EffectiveZoom() > 0 ? style()->EffectiveZoom() : 1.0f;
    return {SubpixelLength::FromFloat(kDefaultObjectSize.width * zoom),
            SubpixelLength::FromFloat(kDefaultObjectSize.height * zoom)};
  }
  if (image_ == nullptr && canvas_ == nullptr && video_ == nullptr) return {};
  const float pixel_ratio =
      image_element_ != nullptr ? image_element_->image_device_pixel_ratio() : 1.0f;
  // A ratio or zoom that isn't positive counts as 1, so it can't collapse the size to zero.
  const float ratio = pixel_ratio > 0 ? pixel_ratio : 1.0f;
  const float zoom = style()->EffectiveZoom() > 0 ? style()->EffectiveZoom() : 1.0f;
  // The element's ratio is one over the density of the file it chose: a 2x file of 4 pixels is
  // 2 CSS pixels wide. A canvas is as large as its bitmap; a video as its video, else its
  // poster, else the default object size.
  float source_width = 0;
  float source_height = 0;
  if (canvas_ != nullptr) {
    source_width = static_cast<float>(canvas_->width());
    source_height = static_cast<float>(canvas_->height());
  } else if (video_ != nullptr) {
    // Both sides must be known; with only one, the poster or the default size is used instead.
    if (video_->VideoWidth() > 0 && video_->VideoHeight() > 0) {
      source_width = static_cast<float>(video_->VideoWidth());
      source_height = static_cast<float>(video_->VideoHeight());
    } else if (image_ != nullptr && image_->width() > 0 && image_->height() > 0) {
      source_width = static_cast<float>(image_->width());
      source_height = static_cast<float>(image_->height());
    } else {
      source_width = kDefaultObjectSize.width;
      source_height = kDefaultObjectSize.height;
    }
  } else {
    source_width = static_cast<float>(image_->width());
    source_height = static_cast<float>(image_->height());
  }
  const float natural_width = source_width * ratio * zoom;
  const float natural_height = source_height * ratio * zoom;
  float width = natural_width;
  float height = natural_height;
  // Both natural sides must be positive because each is a divisor below. Vertical boxes, and boxes
  // with both sides given, return the natural size.
  if (natural_width > 0 && natural_height > 0 && IsHorizontal()) {
    const Length& given_width = style()->size().width;
    const Length& given_height = style()->size().height;
    // With a natural size of 400 x 200 and a used width of 100, the height is 100 * 200 / 400 =
    // 50. This also covers both sides being automatic: the width returned is then the natural one.
    if (given_height.IsAuto()) {
      // Heights are computed after the width: the used one gives the ratio's answer.
      height = ContentLogicalWidth().ToFloat() * natural_height / natural_width;
    } else if (given_width.IsAuto()) {
      // Stays indefinite when the given height can't be resolved, such as a percentage without a
      // definite base; the width then remains natural.
      SubpixelLength used_height = SubpixelLength::Indefinite();
      if (given_height.IsFixed()) {
        used_height = ContentLogicalHeightForBoxSizing(given_height.Value());
      } else if (runtime_base::IsPercentOrCalculated(given_height)) {
        const SubpixelLength resolved = PercentageLogicalHeight(given_height);
        if (!resolved.IsIndefinite()) {
          used_height = ContentLogicalHeightForBoxSizing(resolved.ToFloat());
        }
      }
      if (!used_height.IsIndefinite()) {
        // For a natural 400 x 200 and a used height of 50, the width is 50 * 400 / 200 = 100.
        width = used_height.ToFloat() * natural_width / natural_height;
      }
    }
  }
  return {SubpixelLength::FromFloat(width), SubpixelLength::FromFloat(height)};
}

void ImageLayoutBox::StyleImageChanged() {
  StyleImageContent* content = content_.Get();
  base::RefPtr<gfx2d::Image> image = content != nullptr ? content->DecodedImage() : nullptr;
  // A notification that brings no different decoded image costs no restyle, layout or frame.
  if (image.get() == image_.get()) return;
  image_ = std::move(image);
  if (element_style_ != nullptr) {
    ComputedStyle* style = element_style_;
    // This extra reference keeps the style alive across the call, which releases the one held by
    // element_style_.
    style->Retain();
    SetElementStyle(style, 0);
    ComputedStyle::Release(style);
  }
  // Asked for explicitly because the new image can change the intrinsic size while the style stays
  // equal, which a style comparison wouldn't show.
  MarkNeedsLayout(layout_reason::kStyleChange);
  if (Document* document = GetDocument()) document->ScheduleFrameUpdate();
}

}  // namespace engine
