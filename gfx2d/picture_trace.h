// Pictures as text for trace snapshots: the picture format (picture_format.md) with images
// encoded by the trace image encoder (opaque images as JPEG at quality 80, others as PNG), then
// Base64.
//
//   std::string text;
//   gfx2d::SerializePictureToText(*picture, &text);
//   base::RefPtr<gfx2d::Picture> back = gfx2d::DeserializePictureFromText(text, &error);
//
// Pure functions; any thread.

#ifndef GFX2D_PICTURE_TRACE_H_
#define GFX2D_PICTURE_TRACE_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "gfx2d/bitmap.h"
#include "gfx2d/data.h"
#include "gfx2d/picture.h"

namespace gfx2d {

// The image hook of trace serialisation. It holds no state.
class TracePictureImageEncoder {
 public:
  virtual ~TracePictureImageEncoder() = default;
  // The encoded bytes of the pixels described by `info`, or null when the description is not one
  // a bitmap can take or the encoder fails.
  base::RefPtr<Data> Encode(const void* pixels, size_t row_bytes, const ImageInfo& info) const;
};

// Replaces `out` with the picture's text. An image that cannot be encoded is written as an
// empty image (the reader refuses it; nothing is reported here).
void SerializePictureToText(const Picture& picture, std::string* out);

// The picture of a text made by SerializePictureToText, or null with `error` set.
base::RefPtr<Picture> DeserializePictureFromText(std::string_view text, std::string* error);

}  // namespace gfx2d

#endif  // GFX2D_PICTURE_TRACE_H_
