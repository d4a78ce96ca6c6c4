// Images with representations at several scale factors: ImageRepresentation (one bitmap and the
// scale it is drawn for), ImageRepresentationSet (the bitmaps of one image, by scale) and
// ImageValue (an image: empty, or a representation set).
//
//   runtime_base::ImageRepresentationSet set;
//   set.AddRepresentation({bitmap_1x, 1.0f});
//   set.AddRepresentation({bitmap_2x, 2.0f});
//   runtime_base::ImageValue image(set);
//   gfx2d::Bitmap primary = image.GetBitmap();          // the 1x bitmap
//   runtime_base::ImageValue half = runtime_base::ImageValue(
//       image.GetRepresentationSet().Resized(runtime_base::ResizeMethod::kBest, 8, 8));
//
// Both ImageRepresentationSet and ImageValue are one pointer to shared storage: copies share it,
// so a representation added through any copy of a set is seen by every copy and by every image
// made from it. An image is empty when it has no storage or its set holds no representation.
// Sizes are in pixels at scale 1: a representation at scale s of an image w × h is
// round(w·s) × round(h·s) pixels. Not locked: one thread (the script engine's) uses an image and
// its copies at a time.

#ifndef RUNTIME_BASE_MEDIA_IMAGE_VALUE_H_
#define RUNTIME_BASE_MEDIA_IMAGE_VALUE_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "gfx2d/bitmap.h"
#include "runtime_base/media/bitmap_resize.h"

namespace runtime_base {

struct ImageSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// A size scaled by (x, y), each side rounded to whole pixels and kept at 0 or above.
ImageSize ScaleSizeToWholePixels(ImageSize size, double x_scale, double y_scale);

struct ImageRepresentation {
  gfx2d::Bitmap bitmap;
  float scale = 1.0f;
};

class ImageRepresentationSet {
 public:
  // A new set of its own, empty.
  ImageRepresentationSet();

  // Adds the representation, replacing one of the same scale. A null bitmap is not added.
  void AddRepresentation(ImageRepresentation representation);
  bool IsEmpty() const;
  const std::vector<ImageRepresentation>& representations() const;

  // The representation for `scale`: the exact one, else the smallest larger one, else the
  // largest; null for an empty set.
  const ImageRepresentation* GetRepresentation(float scale) const;
  // The bitmap of the scale-1 representation (or the nearest one); null when empty.
  gfx2d::Bitmap GetPrimaryBitmap() const;
  // The size at scale 1, from the primary representation.
  ImageSize GetSize() const;

  // A new set with every representation resized so that the image is width × height at scale 1.
  // Empty when this set is empty or the size is not positive.
  ImageRepresentationSet Resized(ResizeMethod method, int32_t width, int32_t height) const;
  // A new set with every representation cut to the rectangle (given at scale 1).
  ImageRepresentationSet Cropped(int32_t x, int32_t y, int32_t width, int32_t height) const;

  bool SharesStorageWith(const ImageRepresentationSet& other) const {
    return storage_ == other.storage_;
  }

 private:
  struct Storage {
    std::vector<ImageRepresentation> representations;
  };
  std::shared_ptr<Storage> storage_;
};

class ImageValue {
 public:
  // The empty image.
  ImageValue() = default;
  // An image over the set (sharing its storage).
  explicit ImageValue(const ImageRepresentationSet& set);
  // An image of one bitmap at scale 1; empty for a null bitmap.
  static ImageValue FromBitmap(const gfx2d::Bitmap& bitmap);

  bool IsEmpty() const;
  // True when the image is made of a representation set (the only kind of non-empty image).
  bool HasBitmapSet() const { return storage_ != nullptr; }
  // The image's set (shared); a new empty set for an image without one.
  ImageRepresentationSet GetRepresentationSet() const;
  // The primary bitmap (a copy sharing pixels); null for an empty image.
  gfx2d::Bitmap GetBitmap() const;
  ImageSize GetSize() const;

  // The PNG bytes of the scale-1 representation, encoded at each call (the pixels may have been
  // written in between); empty when there is none or encoding fails.
  std::shared_ptr<const std::vector<uint8_t>> GetPngBytesAtScale1() const;

 private:
  struct Storage {
    ImageRepresentationSet set;
  };
  std::shared_ptr<Storage> storage_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MEDIA_IMAGE_VALUE_H_
