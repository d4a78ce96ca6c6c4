/*
 * Answers a canvas's questions about an image element by reading the element's loader and its
 * content afresh on each call; nothing is cached here. Readiness, pixel size and the image itself
 * go through GetSourceImageForCanvas, while the taint and response answers look at the content
 * directly.
 */
#include "engine/html/elements/image_element_source.h"

#include "engine/css/values/style_image.h"
#include "engine/html/elements/element_image_loader.h"
#include "engine/html/elements/image_element.h"

namespace engine {

base::RefPtr<gfx2d::Image> ImageElementSource::GetSourceImageForCanvas(
    ImageSourceStatus* status, int32_t /*acceleration_hint*/, int32_t /*snapshot_reason*/,
    ImageSourceSize /*default_size*/) const {
  const ElementImageLoader& loader = element_->image_loader();
  StyleImageContent* content = loader.content();
  // Comes before the state check because content may be null, and that counts as incomplete too.
  if (!loader.image_complete() || loader.HasPendingActivity() || content == nullptr) {
    *status = kImageSourceIncomplete;
    return nullptr;
  }
  const int32_t state = content->LoadingState();
  if (state == StyleImageContent::kLoadFailed || state == StyleImageContent::kDecodeFailed) {
    *status = kImageSourceUndecodable;
    return nullptr;
  }
  *status = kImageSourceNormal;
  return content->DecodedImage();
}

bool ImageElementSource::WouldTaintOrigin(const runtime_base::SecurityOrigin& /*origin*/) const {
  // The fetch already judged the response against the document's origin: an opaque answer is
  // one the page may not read.
  StyleImageContent* content = element_->image_loader().content();
  return content != nullptr && content->IsOpaqueResponse();
}

// Keeps "no content" apart from "readable", a difference WouldTaintOrigin does not show: it
// returns false for both.
ImageElementSource::ResponseMode ImageElementSource::ResponseCorsMode() const {
  StyleImageContent* content = element_->image_loader().content();
  if (content == nullptr) return kNoResponse;
  return content->IsOpaqueResponse() ? kOpaqueResponse : kReadableResponse;
}

ImageSourceSize ImageElementSource::ElementSize(ImageSourceSize /*default_size*/) const {
  StyleImageContent* content = element_->image_loader().content();
  // No content gives 0 by 0, not the caller's default size.
  if (content == nullptr) return {};
  const gfx2d::ISize size = content->ImageSize();
  return {static_cast<float>(size.width), static_cast<float>(size.height)};
}

std::string ImageElementSource::SourceUrl() const { return element_->image_loader().content_url(); }

int32_t ImageElementSource::SourceWidth() const {
  ImageSourceStatus status;
  // The status is dropped, since an unfinished or failed load already shows as a null image and so
  // as 0. The call is virtual, so an override also decides this width.
  base::RefPtr<gfx2d::Image> image = GetSourceImageForCanvas(&status, 2, 0, ElementSize({}));
  return image != nullptr ? image->width() : 0;
}

int32_t ImageElementSource::SourceHeight() const {
  ImageSourceStatus status;
  base::RefPtr<gfx2d::Image> image = GetSourceImageForCanvas(&status, 2, 0, ElementSize({}));
  return image != nullptr ? image->height() : 0;
}

bool ImageElementSource::IsOpaque() const {
  base::RefPtr<gfx2d::Image> image = element_->ImageContents();
  // Without an image the answer is false, so callers must assume transparency.
  return image != nullptr && image->info().alpha_type == gfx2d::AlphaType::kOpaque;
}

}  // namespace engine
