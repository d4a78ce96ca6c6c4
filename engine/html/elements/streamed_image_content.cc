/*
 * Gathers an image's bytes while they arrive and decodes them in one go at the end of the stream.
 * AppendData fills buffer_ only in the kLoading state, and Finish leaves that state once, for
 * kLoaded or kDecodeFailed. The free functions stand apart and touch no content object.
 */
#include "engine/html/elements/streamed_image_content.h"

#include <algorithm>

#include "engine/heap/gc_allocation.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/loader/mime_types.h"
#include "runtime_base/media/image_decoding.h"

namespace engine {

StreamedImageContent* StreamedImageContent::Create() {
  return MakeGarbageCollected<StreamedImageContent>();
}

gfx2d::ISize StreamedImageContent::ImageSize() const {
  if (image_ == nullptr) return {};
  return {image_->width(), image_->height()};
}

void StreamedImageContent::ResponseReceived(const std::string& mime_type) {
  mime_type_ = mime_type;
}

void StreamedImageContent::AppendData(const uint8_t* bytes, uint32_t length) {
  if (state_ != kLoading || length == 0) return;
  buffer_.append(reinterpret_cast<const char*>(bytes), length);
}

void StreamedImageContent::Finish(double end_time) {
  if (state_ != kLoading) return;
  end_time_ = end_time;
  gfx2d::Bitmap bitmap;
  if (!runtime_base::DecodeImageBytes(buffer_.data(), buffer_.size(), &bitmap) ||
      bitmap.width() <= 0 || bitmap.height() <= 0) {
    state_ = kDecodeFailed;
  } else {
    opaque_ = bitmap.IsOpaque();
    image_ = gfx2d::Image::MakeFromBitmap(bitmap);
    state_ = image_ != nullptr ? kLoaded : kDecodeFailed;
  }
  if (state_ == kLoaded) {
    // Sniffing reads buffer_, so it has to come before the next line moves the bytes out.
    if (mime_type_.empty()) mime_type_ = runtime_base::SniffMimeType(buffer_);
    encoded_ = std::make_shared<const std::string>(std::move(buffer_));
  }
  buffer_ = std::string();
  // Comes last so that observers who read the state, image or encoded bytes find the final ones.
  NotifyImageChanged();
}

bool IsStreamableImageType(const std::string& mime_type) {
  static constexpr const char* kTypes[] = {"image/png", "image/jpeg", "image/jpg", "image/pjpeg",
                                           "image/webp"};
  for (const char* type : kTypes) {
    if (mime_type == type) return true;
  }
  return false;
}

void ForEachBoundedChunk(const uint8_t* bytes, size_t length, uint32_t max_chunk,
                         const std::function<void(const uint8_t*, uint32_t)>& sink) {
  // With length 10 and max_chunk 4 the sink gets 4, 4 and 2 bytes. A limit of 0 would never
  // advance offset, hence the minimum of 1.
  const size_t limit = std::max<uint32_t>(max_chunk, 1);
  size_t offset = 0;
  while (offset < length) {
    const size_t piece = std::min(limit, length - offset);
    sink(bytes + offset, static_cast<uint32_t>(piece));
    offset += piece;
  }
}

}  // namespace engine
