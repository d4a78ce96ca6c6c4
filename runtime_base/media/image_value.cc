/*
 * Implements images that hold one bitmap per scale factor behind shared storage. ImageValue
 * forwards to its set and treats missing storage as an empty image. Within a set,
 * GetRepresentation makes the choice on which the primary bitmap, the size and the PNG bytes all
 * rest. Resized and Cropped fill a new set and leave the source as it was; a representation whose
 * bitmap operation fails is left out of the result.
 */
#include "runtime_base/media/image_value.h"

#include <math.h>

#include <algorithm>

#include "gfx2d/png_codec.h"

namespace runtime_base {

ImageSize ScaleSizeToWholePixels(ImageSize size, double x_scale, double y_scale) {
  auto scale = [](int32_t side, double factor) {
    // Halves round away from zero: a side of 5 at 0.5 is 2.5 and gives 3.
    double value = round(side * factor);
    // Negated so that NaN, for which every comparison is false, also ends up as 0.
    if (!(value > 0)) return 0;
    // The limit is applied before the cast, because converting an out-of-range double to an
    // integer is undefined.
    return value >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(value);
  };
  return {scale(size.width, x_scale), scale(size.height, y_scale)};
}

ImageRepresentationSet::ImageRepresentationSet() : storage_(std::make_shared<Storage>()) {}

void ImageRepresentationSet::AddRepresentation(ImageRepresentation representation) {
  if (representation.bitmap.IsNull()) return;
  for (ImageRepresentation& existing : storage_->representations) {
    // Replacing in place keeps at most one representation per scale, and the match is exact.
    if (existing.scale == representation.scale) {
      existing = std::move(representation);
      return;
    }
  }
  storage_->representations.push_back(std::move(representation));
}

bool ImageRepresentationSet::IsEmpty() const { return storage_->representations.empty(); }

const std::vector<ImageRepresentation>& ImageRepresentationSet::representations() const {
  return storage_->representations;
}

// With scales 1 and 3, asking for 2 gives 3, and asking for 4 also gives 3 as the largest. The
// pointer leads into the set's vector, so a later AddRepresentation through any copy may
// invalidate it.
const ImageRepresentation* ImageRepresentationSet::GetRepresentation(float scale) const {
  const ImageRepresentation* larger = nullptr;
  const ImageRepresentation* largest = nullptr;
  for (const ImageRepresentation& each : storage_->representations) {
    if (each.scale == scale) return &each;
    if (each.scale > scale && (larger == nullptr || each.scale < larger->scale)) larger = &each;
    if (largest == nullptr || each.scale > largest->scale) largest = &each;
  }
  return larger != nullptr ? larger : largest;
}

gfx2d::Bitmap ImageRepresentationSet::GetPrimaryBitmap() const {
  const ImageRepresentation* primary = GetRepresentation(1.0f);
  return primary != nullptr ? primary->bitmap : gfx2d::Bitmap();
}

ImageSize ImageRepresentationSet::GetSize() const {
  const ImageRepresentation* primary = GetRepresentation(1.0f);
  if (primary == nullptr || primary->scale <= 0) return {};
  ImageSize pixels{primary->bitmap.width(), primary->bitmap.height()};
  // An image with only a 2x bitmap of 32 pixels reports 16.
  return ScaleSizeToWholePixels(pixels, 1.0 / primary->scale, 1.0 / primary->scale);
}

ImageRepresentationSet ImageRepresentationSet::Resized(ResizeMethod method, int32_t width,
                                                       int32_t height) const {
  ImageRepresentationSet result;
  if (width <= 0 || height <= 0) return result;
  for (const ImageRepresentation& each : storage_->representations) {
    ImageSize target = ScaleSizeToWholePixels({width, height}, each.scale, each.scale);
    gfx2d::Bitmap resized;
    // A small scale can round a side to 0, as 1 at 0.25 does, so at least one pixel is asked for.
    if (ResizeBitmap(each.bitmap, method, std::max(target.width, 1), std::max(target.height, 1),
                     &resized)) {
      result.AddRepresentation({std::move(resized), each.scale});
    }
  }
  return result;
}

ImageRepresentationSet ImageRepresentationSet::Cropped(int32_t x, int32_t y, int32_t width,
                                                       int32_t height) const {
  ImageRepresentationSet result;
  for (const ImageRepresentation& each : storage_->representations) {
    // The origin rounds down and the extent rounds up: at scale 1.5, x = 3 becomes 4 and a width
    // of 3 becomes 5. Both are clamped as doubles so that the casts stay in range.
    double s = each.scale;
    auto at = [s](int32_t value) {
      return static_cast<int32_t>(std::clamp(floor(value * s), -2147483648.0, 2147483647.0));
    };
    auto extent = [s](int32_t value) {
      return static_cast<int32_t>(std::clamp(ceil(value * s), 0.0, 2147483647.0));
    };
    gfx2d::Bitmap cropped;
    if (CropBitmap(each.bitmap, at(x), at(y), extent(width), extent(height), &cropped)) {
      result.AddRepresentation({std::move(cropped), each.scale});
    }
  }
  return result;
}

ImageValue::ImageValue(const ImageRepresentationSet& set)
    : storage_(std::make_shared<Storage>(Storage{set})) {}

ImageValue ImageValue::FromBitmap(const gfx2d::Bitmap& bitmap) {
  if (bitmap.IsNull()) return ImageValue();
  ImageRepresentationSet set;
  set.AddRepresentation({bitmap, 1.0f});
  return ImageValue(set);
}

// An image made from an empty set has storage and still counts as empty, until a bitmap is added
// through any copy of that set.
bool ImageValue::IsEmpty() const { return storage_ == nullptr || storage_->set.IsEmpty(); }

ImageRepresentationSet ImageValue::GetRepresentationSet() const {
  return storage_ != nullptr ? storage_->set : ImageRepresentationSet();
}

gfx2d::Bitmap ImageValue::GetBitmap() const {
  return storage_ != nullptr ? storage_->set.GetPrimaryBitmap() : gfx2d::Bitmap();
}

ImageSize ImageValue::GetSize() const {
  return storage_ != nullptr ? storage_->set.GetSize() : ImageSize();
}

std::shared_ptr<const std::vector<uint8_t>> ImageValue::GetPngBytesAtScale1() const {
  auto empty = std::make_shared<const std::vector<uint8_t>>();
  if (storage_ == nullptr) return empty;
  const ImageRepresentation* one = storage_->set.GetRepresentation(1.0f);
  // GetRepresentation may fall back to another scale, which must not pass for scale-1 bytes. The
  // failure paths return an empty vector, so callers get a non-null pointer.
  if (one == nullptr || one->scale != 1.0f) return empty;
  std::vector<uint8_t> bytes;
  if (!gfx2d::EncodePng(one->bitmap, &bytes)) return empty;
  return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

}  // namespace runtime_base
