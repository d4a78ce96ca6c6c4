/*
 * Builds images from a bitmap, a generator or encoded bytes, and hands out their pixels. The
 * factories refuse bad input by returning null, so an image that exists has a size above zero.
 * Encoded bytes are wrapped in a generator; GetPixels runs it on the first call and keeps the
 * result in the image.
 */
#include "gfx2d/image.h"

#include <atomic>

#include "gfx2d/jpeg_codec.h"
#include "gfx2d/png_codec.h"
#include "gfx2d/webp_codec.h"

namespace gfx2d {

uint32_t NextUniqueId() {
  static std::atomic<uint32_t> next{1};
  uint32_t id;
  // When the counter wraps past 4294967295 it yields 0, and the loop draws again to skip it.
  do {
    id = next.fetch_add(1, std::memory_order_relaxed);
  } while (id == 0);
  return id;
}

Image::Image(const ImageInfo& info, std::unique_ptr<ImageGenerator> generator, Bitmap bitmap)
    : unique_id_(NextUniqueId()),
      info_(info),
      generator_(std::move(generator)),
      bitmap_(std::move(bitmap)) {}

base::RefPtr<Image> Image::MakeFromBitmap(const Bitmap& bitmap) {
  if (bitmap.IsNull() || bitmap.IsEmpty()) return nullptr;
  return base::RefPtr<Image>(new Image(bitmap.info(), nullptr, bitmap));
}

base::RefPtr<Image> Image::MakeFromGenerator(std::unique_ptr<ImageGenerator> generator) {
  if (!generator) return nullptr;
  ImageInfo info = generator->info();
  if (info.width <= 0 || info.height <= 0) return nullptr;
  return base::RefPtr<Image>(new Image(info, std::move(generator), Bitmap()));
}

const Bitmap* Image::GetPixels() const {
  // A raster image's bitmap is not written after construction, so it needs no lock.
  if (!generator_) return &bitmap_;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!generated_) {
    // Set before the attempt, so a failed generator is not run again and later calls also return
    // null.
    generated_ = true;
    Bitmap made;
    if (generator_->GeneratePixels(&made) && made.width() == info_.width &&
        made.height() == info_.height) {
      bitmap_ = made;
    }
  }
  // The pointer may outlive the lock because bitmap_ is assigned at most once after construction.
  return bitmap_.IsNull() ? nullptr : &bitmap_;
}

std::vector<uint8_t> Image::EncodedData() const {
  return generator_ ? generator_->EncodedData() : std::vector<uint8_t>();
}

namespace {

// Decodes PNG, JPEG or WebP bytes when first drawn.
class EncodedImageGenerator : public ImageGenerator {
 public:
  EncodedImageGenerator(std::vector<uint8_t> data, ImageInfo info)
      : data_(std::move(data)), info_(info) {}
  ImageInfo info() const override { return info_; }
  bool GeneratePixels(Bitmap* out) override { return Decode(data_, out); }
  std::vector<uint8_t> EncodedData() const override { return data_; }

  static bool Decode(const std::vector<uint8_t>& data, Bitmap* out) {
    return DecodePng(data.data(), data.size(), out) || DecodeJpeg(data.data(), data.size(), out) ||
           DecodeWebp(data.data(), data.size(), out);
  }

 private:
  std::vector<uint8_t> data_;
  ImageInfo info_;
};

}  // namespace

base::RefPtr<Image> Image::MakeFromEncoded(std::vector<uint8_t> data) {
  // The size comes from a decode: the codecs offer no header-only query, and an image that will
  // not decode is refused here rather than drawn as nothing later.
  Bitmap probe;
  if (!EncodedImageGenerator::Decode(data, &probe)) return nullptr;
  // Only the probe's size and types are kept; its pixels are dropped, and the first GetPixels
  // decodes again.
  ImageInfo info = probe.info();
  return MakeFromGenerator(std::make_unique<EncodedImageGenerator>(std::move(data), info));
}

}  // namespace gfx2d
