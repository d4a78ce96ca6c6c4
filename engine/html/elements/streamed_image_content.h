// StreamedImageContent: the image content of a document that shows one image by itself. The
// image's bytes do not come from a fetch of the element's loader: the document's parser hands
// them over as the response arrives, then ends the stream; the bytes are decoded at the end.
//
//   auto* content = engine::StreamedImageContent::Create();
//   content->ResponseReceived("image/png");
//   content->AppendData(bytes, length);        // any number of chunks
//   content->Finish(end_time);                 // decodes; the observers hear of the outcome
//
// The element's loader holds the content (ElementImageLoader::set_image_document). Collected;
// main thread only.

#ifndef ENGINE_HTML_ELEMENTS_STREAMED_IMAGE_CONTENT_H_
#define ENGINE_HTML_ELEMENTS_STREAMED_IMAGE_CONTENT_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/css/values/style_image.h"

namespace engine {

class StreamedImageContent final : public StyleImageContent {
 public:
  static StreamedImageContent* Create();

  int32_t LoadingState() const override { return state_; }
  gfx2d::ISize ImageSize() const override;
  bool KnownToBeOpaque() const override { return opaque_; }
  base::RefPtr<gfx2d::Image> DecodedImage() const override { return image_; }
  std::shared_ptr<const std::string> EncodedData() const override { return encoded_; }
  std::string MimeType() const override { return mime_type_; }

  // The response of the stream: its type (kept for saving the image).
  void ResponseReceived(const std::string& mime_type);
  // One more chunk of the image's bytes; nothing once the stream ended or decoding failed.
  void AppendData(const uint8_t* bytes, uint32_t length);
  // The end of the stream at `end_time` (seconds): the bytes are decoded and the observers told.
  // A second call does nothing.
  void Finish(double end_time);

  size_t buffered_size() const { return buffer_.size(); }
  double end_time() const { return end_time_; }

 private:
  int32_t state_ = kLoading;
  bool opaque_ = false;
  std::string buffer_;
  std::string mime_type_;
  double end_time_ = 0;
  base::RefPtr<gfx2d::Image> image_;
  std::shared_ptr<const std::string> encoded_;
};

// Whether a document can show a resource of `mime_type` (lower case, no parameters) as an
// image by itself: the types this system decodes.
bool IsStreamableImageType(const std::string& mime_type);

// Hands `length` bytes from `bytes` to `sink` in chunks of at most `max_chunk` bytes each (a
// `max_chunk` of 0 counts as 1), in order; nothing for a length of 0.
void ForEachBoundedChunk(const uint8_t* bytes, size_t length, uint32_t max_chunk,
                         const std::function<void(const uint8_t*, uint32_t)>& sink);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_STREAMED_IMAGE_CONTENT_H_
