// Image: an immutable picture of pixels shared through counted references, either over a bitmap
// (a raster image) or made on first use by an ImageGenerator (a lazily generated image, such as
// an encoded file decoded only when drawn). Every image has a process-unique id.
//
//   base::RefPtr<gfx2d::Image> image = gfx2d::Image::MakeFromBitmap(bitmap);
//   image->unique_id();                 // never 0, never reused
//   const gfx2d::Bitmap* pixels = image->GetPixels();   // null when generation failed
//
// Images may be shared and read from any thread; a lazily generated image makes its pixels once,
// under a lock, and keeps them.

#ifndef GFX2D_IMAGE_H_
#define GFX2D_IMAGE_H_

#include <stdint.h>

#include <memory>
#include <mutex>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/bitmap.h"
#include "gfx2d/geometry.h"

namespace gfx2d {

// Makes the pixels of a lazily generated image.
class ImageGenerator {
 public:
  virtual ~ImageGenerator() = default;
  // The size and types of the pixels GeneratePixels makes.
  virtual ImageInfo info() const = 0;
  // Fills `out` with pixels of info(); false when the source is bad.
  virtual bool GeneratePixels(Bitmap* out) = 0;
  // The encoded bytes the generator decodes, when it has them (empty otherwise).
  virtual std::vector<uint8_t> EncodedData() const { return {}; }
};

class Image : public base::RefCountedObject {
 public:
  // A raster image sharing `bitmap`'s pixels; null for a null or empty bitmap.
  static base::RefPtr<Image> MakeFromBitmap(const Bitmap& bitmap);
  // A lazily generated image; null when the generator reports an empty size.
  static base::RefPtr<Image> MakeFromGenerator(std::unique_ptr<ImageGenerator> generator);
  // A lazily generated image decoding PNG, JPEG or WebP bytes when drawn; null when the bytes
  // are none of these formats or their header gives no size.
  static base::RefPtr<Image> MakeFromEncoded(std::vector<uint8_t> data);

  uint32_t unique_id() const { return unique_id_; }
  int32_t width() const { return info_.width; }
  int32_t height() const { return info_.height; }
  const ImageInfo& info() const { return info_; }
  IRect bounds() const { return IRect::MakeWH(info_.width, info_.height); }
  bool IsLazyGenerated() const { return generator_ != nullptr; }

  // The pixels, made now for a lazily generated image; null when generation failed.
  const Bitmap* GetPixels() const;
  // The encoded bytes behind a lazily generated image (empty for raster images).
  std::vector<uint8_t> EncodedData() const;

 private:
  Image(const ImageInfo& info, std::unique_ptr<ImageGenerator> generator, Bitmap bitmap);

  const uint32_t unique_id_;
  const ImageInfo info_;
  std::unique_ptr<ImageGenerator> generator_;
  mutable std::mutex mutex_;
  mutable Bitmap bitmap_;
  mutable bool generated_ = false;
};

// A fresh id from the counter shared by images, pictures and other identified objects.
uint32_t NextUniqueId();

}  // namespace gfx2d

#endif  // GFX2D_IMAGE_H_
