// What an image bitmap reads of a pixel data object (8-bit RGBA, unpremultiplied, rows top to
// bottom): the pixel data object implements it, and tests stand a plain buffer behind it.
//
//   class TestPixels final : public ImageDataPixels { ... };
//   bitmap->ConstructFromImageData(pixels, crop, options);

#ifndef ENGINE_HTML_IMAGEBITMAP_IMAGE_DATA_PIXELS_H_
#define ENGINE_HTML_IMAGEBITMAP_IMAGE_DATA_PIXELS_H_

#include <stddef.h>
#include <stdint.h>

namespace engine {

class ImageDataPixels {
 public:
  virtual ~ImageDataPixels() = default;
  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;
  // The pixel bytes, width x height x 4 of them, when the storage format is the 8-bit one;
  // null otherwise. Script can see them: a reader that changes them must restore them.
  virtual uint8_t* PixelBytes() = 0;
  virtual size_t PixelByteLength() const = 0;
};

}  // namespace engine

#endif  // ENGINE_HTML_IMAGEBITMAP_IMAGE_DATA_PIXELS_H_
