// The pixel pipeline of image bitmaps: a source image cropped, flipped, premultiplied or
// unpremultiplied, resampled and converted to a colour space, always in that order, into a new
// immutable image. Free of canvas and DOM: it works on images and the parsed options alone.
//
//   ParsedImageBitmapOptions parsed = ParseImageBitmapOptions(options, crop, w, h);
//   base::RefPtr<PixelImage> pixels =
//       CropAndConvertImage(source, &parsed, kSourcePremultiplied, DefaultColorDecoding());
//   if (pixels == nullptr) ...   // no buffer, no decoder, an unreadable source: no bitmap
//
// Every failure gives null, never a blank image standing for pixels that could not be read.

#ifndef ENGINE_HTML_IMAGEBITMAP_IMAGE_BITMAP_PIPELINE_H_
#define ENGINE_HTML_IMAGEBITMAP_IMAGE_BITMAP_PIPELINE_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/html/imagebitmap/image_bitmap_options.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/image.h"

namespace engine {

// The engine's image a bitmap is made from: its size, its encoded bytes when it has them, and its
// current frame (its pixels).
using EngineImage = gfx2d::Image;

// The pixels of an image bitmap with the two marks its constructor sets from the source.
class PixelImage final : public base::RefCountedObject {
 public:
  // Null for a null image.
  static base::RefPtr<PixelImage> Create(base::RefPtr<gfx2d::Image> image);

  const base::RefPtr<gfx2d::Image>& image() const { return image_; }
  int32_t width() const { return image_->width(); }
  int32_t height() const { return image_->height(); }
  bool origin_clean() const { return origin_clean_; }
  bool premultiplied() const { return premultiplied_; }
  void set_origin_clean(bool clean) { origin_clean_ = clean; }
  void set_premultiplied(bool premultiplied) { premultiplied_ = premultiplied; }

  explicit PixelImage(base::RefPtr<gfx2d::Image> image) : image_(std::move(image)) {}

 private:
  base::RefPtr<gfx2d::Image> image_;
  uint8_t origin_clean_ = 1;
  uint8_t premultiplied_ = 1;
};

// How the source's pixels hold alpha.
enum SourceAlphaForm : int32_t {
  kSourcePremultiplied = 0,
  kSourceUnpremultiplied = 1,
};

// How encoded bytes are decoded again: tag 0 ignores embedded colour profiles.
// Tag 2 decodes into `color_space`.
struct ColorDecodingBehavior {
  int32_t tag = 1;
  gfx2d::ColorSpaceDescriptor color_space = gfx2d::ColorSpaceDescriptor::MakeSrgb();
};
inline ColorDecodingBehavior DefaultColorDecoding() { return {}; }
inline ColorDecodingBehavior IgnoreColorProfiles() {
  ColorDecodingBehavior behavior;
  behavior.tag = 0;
  return behavior;
}

// Encoded bytes waiting to be decoded once, with the alpha form and colour handling asked for.
struct ImageBitmapDecoder {
  std::vector<uint8_t> bytes;
  bool alpha_not_premultiplied = false;
  ColorDecodingBehavior behavior;
};

base::RefPtr<PixelImage> CropAndConvertImage(const EngineImage* image,
                                             ParsedImageBitmapOptions* options,
                                             SourceAlphaForm form,
                                             ColorDecodingBehavior behavior);

// Converts `*image` into the options' target colour space, replacing it; a failed read or
// conversion leaves it as it was.
void ConvertImageColorSpace(base::RefPtr<gfx2d::Image>* image, ParsedImageBitmapOptions* options);

// `image` upside down, its pixels read premultiplied unless the source is unpremultiplied and
// unpremultiplied pixels are asked for. Null when the pixels cannot be read.
base::RefPtr<gfx2d::Image> FlipImageVertically(const gfx2d::Image* image,
                                               bool premultiplied_source,
                                               const ParsedImageBitmapOptions& options);
// `image` with its alpha converted while reading; null when the pixels cannot be read.
base::RefPtr<gfx2d::Image> UnpremultiplyImage(const gfx2d::Image* image,
                                              const ParsedImageBitmapOptions& options);
base::RefPtr<gfx2d::Image> PremultiplyImage(const gfx2d::Image* image,
                                            const ParsedImageBitmapOptions& options);

// The image's pixels in `info` (its size; the colour and alpha types to convert to) in a new
// buffer; no value when no buffer could be made or the pixels could not be read.
std::optional<gfx2d::Bitmap> ReadImagePixels(const gfx2d::Image* image,
                                             const gfx2d::ImageInfo& info);
// An image over `pixels`, sharing them (the image keeps the buffer alive).
base::RefPtr<gfx2d::Image> MakeImageFromPixelBuffer(const gfx2d::Bitmap& pixels);

// A decoder of `bytes` (taken over); null when there are none.
std::unique_ptr<ImageBitmapDecoder> CreateImageDecoderForData(std::vector<uint8_t> bytes,
                                                              bool all_data_received,
                                                              bool alpha_not_premultiplied,
                                                              ColorDecodingBehavior behavior);
// The first frame of `decoder` (taken over and destroyed); null when it decodes to nothing.
// Unless `keep_color`, the frame's colour type and space are stored in the out arguments.
base::RefPtr<gfx2d::Image> DecodeFirstFrame(std::unique_ptr<ImageBitmapDecoder> decoder,
                                            gfx2d::ColorType* color_type,
                                            std::optional<gfx2d::ColorSpaceDescriptor>* color_space,
                                            bool keep_color);

}  // namespace engine

#endif  // ENGINE_HTML_IMAGEBITMAP_IMAGE_BITMAP_PIPELINE_H_
