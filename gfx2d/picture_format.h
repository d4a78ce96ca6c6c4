// The picture format: pictures written to bytes and read back, with images passed through
// caller hooks. The layout is described in picture_format.md beside this file.
//
//   std::vector<uint8_t> bytes;
//   gfx2d::SerializePicture(*picture, {}, &bytes);
//   std::string error;
//   base::RefPtr<gfx2d::Picture> back = gfx2d::DeserializePicture(bytes.data(), bytes.size(),
//                                                                 {}, &error);
//   if (!back) LOG(ERROR) << error;          // bad input is refused with a reason
//
// The reader treats its input as hostile: every length, count, op number, table index, enum
// value and nesting depth is checked before use, and a failure returns null with the first
// problem found. Thread-safe: no shared state.

#ifndef GFX2D_PICTURE_FORMAT_H_
#define GFX2D_PICTURE_FORMAT_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "gfx2d/picture.h"

namespace gfx2d {

// Written by SerializePicture; the reader also takes version 2, which has no annotations, and
// version 1, which has no text either.
inline constexpr uint32_t kPictureFormatVersion = 3;
inline constexpr uint32_t kOldestPictureFormatVersion = 1;
// Nested pictures and filter graphs deeper than this are refused.
inline constexpr int kMaxPictureNestingDepth = 16;

struct PictureImageHooks {
  // Writes an image's bytes; unset: the image's encoded bytes, or PNG of its pixels.
  std::function<bool(const Image& image, std::vector<uint8_t>* out)> encode_image;
  // Makes an image from bytes; unset: PNG, JPEG or WebP decoded on first draw. Null refuses.
  std::function<base::RefPtr<Image>(const uint8_t* data, size_t size)> decode_image;
};

// Appends the picture's bytes to `out`. False when an image cannot be encoded (out unchanged).
bool SerializePicture(const Picture& picture, const PictureImageHooks& procs,
                      std::vector<uint8_t>* out);

// The picture in `data`, or null with `error` set (when given).
base::RefPtr<Picture> DeserializePicture(const uint8_t* data, size_t size,
                                         const PictureImageHooks& procs, std::string* error);

}  // namespace gfx2d

#endif  // GFX2D_PICTURE_FORMAT_H_
