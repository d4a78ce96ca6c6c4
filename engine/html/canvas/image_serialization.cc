/*
 * Writes ImageData and ImageBitmap objects into the cloned value stream and builds them again from
 * it. InstallImageSerialization ties each writer to a wrapper type and each reader to the tag a
 * writer puts first, so a reader must take the fields in the order its writer put them. A bitmap
 * goes either as copied pixels or, when it is on the transfer list, as an index whose contents
 * CheckBitmapTransfer and TakeBitmapContents hand over separately. Writers raise their error
 * before they write anything; readers return null for data they cannot use.
 */
#include "engine/html/canvas/image_serialization.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/bindings/serialization/cloned_value_data.h"
#include "engine/bindings/serialization/host_object_serialization.h"
#include "engine/bindings/serialization/transfer_list.h"
#include "engine/html/canvas/image_data.h"
#include "engine/html/imagebitmap/image_bitmap.h"
#include "gfx2d/bitmap.h"

namespace engine {
namespace {

bool WriteImageData(HostObjectWriter& out, WrappableObject* object) {
  auto* image = static_cast<ImageData*>(object);
  // Only 8-bit pixels fit the payload's four bytes a pixel; a detached array has no bytes.
  const uint8_t* pixels = image->storage_kind() == kImageDataStorageKindUint8
                              ? image->PixelBytes()
                              : nullptr;
  const uint64_t expected = uint64_t{static_cast<uint32_t>(image->width())} *
                            static_cast<uint32_t>(image->height()) * 4u;
  // The length must be equal, not just enough: an image over a longer array is refused, because
  // the reader accepts only an exact match.
  if (pixels == nullptr || expected > UINT32_MAX || image->PixelByteLength() != expected) {
    out.errors().ThrowDomException(kDataCloneErrorCode,
                                   "An ImageData without 8-bit pixels could not be cloned.");
    return false;
  }
  out.WriteTag(kImageDataTag);
  WriteImageDataPayload(out, SerializedImageData{static_cast<uint32_t>(image->width()),
                                                 static_cast<uint32_t>(image->height()), pixels,
                                                 static_cast<uint32_t>(expected)});
  return true;
}

WrappableObject* ReadImageData(HostObjectReader& in, uint8_t) {
  SerializedImageData payload;
  if (!ReadImageDataPayload(in, &payload)) return nullptr;
  // Null settings give 8-bit storage, the only format written. Create also refuses a zero width or
  // height.
  ImageData* image = ImageData::Create(payload.width, payload.height, nullptr, nullptr);
  // The length test keeps the memcpy inside the new array: 4 x 2 pixels must come with exactly 32
  // bytes.
  if (image == nullptr || image->PixelBytes() == nullptr ||
      image->PixelByteLength() != payload.pixel_length) {
    return nullptr;
  }
  memcpy(image->PixelBytes(), payload.pixels, payload.pixel_length);
  return image;
}

constexpr char kDetachedBitmapMessage[] = "An ImageBitmap is detached and could not be cloned.";

bool WriteImageBitmap(HostObjectWriter& out, WrappableObject* object) {
  auto* bitmap = static_cast<ImageBitmap*>(object);
  if (bitmap->closed()) {
    out.errors().ThrowDomException(kDataCloneErrorCode, kDetachedBitmapMessage);
    return false;
  }
  // A listed bitmap is written as its place in the list; its contents follow the value.
  if (const std::vector<WrappableObject*>* listed = out.image_bitmaps()) {
    auto found = std::find(listed->begin(), listed->end(), object);
    if (found != listed->end()) {
      out.WriteTag(kImageBitmapTransferTag);
      // The reader uses this number as an index into transferred_images(), so that list must keep
      // the order of this one.
      out.WriteUint32(static_cast<uint32_t>(found - listed->begin()));
      return true;
    }
  }
  const bool premultiplied = bitmap->premultiplied();
  // Asks for the pixels in the alpha form the bitmap already has, and the flag written below tells
  // the reader which; converting would lose precision where alpha is low.
  std::optional<gfx2d::Bitmap> pixels =
      bitmap->CopyBitmapData(/*unpremultiplied=*/!premultiplied, /*rgbx=*/false);
  const uint64_t length = uint64_t{static_cast<uint32_t>(bitmap->width())} *
                          static_cast<uint32_t>(bitmap->height()) * 4u;
  if (!pixels.has_value() || pixels->IsNull() || length > UINT32_MAX) {
    out.errors().ThrowDomException(kDataCloneErrorCode,
                                   "An ImageBitmap whose pixels cannot be read could not be cloned.");
    return false;
  }
  out.WriteTag(kImageBitmapTag);
  // The reverse of the taint test: 1 means the bitmap does not taint, which the reader passes on
  // as origin_clean.
  out.WriteUint32(bitmap->WouldTaintOrigin() ? 0 : 1);
  out.WriteUint32(premultiplied ? 1 : 0);
  out.WriteUint32(static_cast<uint32_t>(bitmap->width()));
  out.WriteUint32(static_cast<uint32_t>(bitmap->height()));
  out.WriteUint32(static_cast<uint32_t>(length));
  const size_t row_bytes = static_cast<size_t>(bitmap->width()) * 4u;
  // Row by row, so that any padding between rows stays out of the stream: a row 3 pixels wide
  // gives 12 bytes.
  for (int32_t y = 0; y < bitmap->height(); ++y) out.WriteRawBytes(pixels->GetRow(y), row_bytes);
  return true;
}

WrappableObject* ReadImageBitmap(HostObjectReader& in, uint8_t) {
  uint32_t origin_clean = 0;
  uint32_t premultiplied = 0;
  SerializedImageData payload;
  if (!in.ReadUint32(&origin_clean) || !in.ReadUint32(&premultiplied) || origin_clean > 1 ||
      premultiplied > 1 || !ReadImageDataPayload(in, &payload)) {
    return nullptr;
  }
  // The pixels travel in red, green, blue, alpha order; bitmaps keep them in the native order.
  std::vector<uint8_t> native(payload.pixels, payload.pixels + payload.pixel_length);
  if (gfx2d::kN32ColorType == gfx2d::ColorType::kBgra8888) {
    SwizzleRgbaRows(native.data(), static_cast<int32_t>(payload.height),
                    size_t{payload.width} * 4u, /*flip=*/false);
  }
  ImageBitmap* bitmap =
      ImageBitmap::CreateFromPixels(native.data(), native.size(), payload.width, payload.height,
                                    premultiplied != 0, origin_clean != 0);
  return bitmap != nullptr && bitmap->HasImage() ? bitmap : nullptr;
}

// A transferred bitmap: a new one over the contents taken from the listed bitmap.
WrappableObject* ReadTransferredImageBitmap(HostObjectReader& in, uint8_t) {
  uint32_t index = 0;
  // The index comes from the stream, so it is checked against the list before use.
  if (!in.ReadUint32(&index) || in.data() == nullptr ||
      index >= in.data()->transferred_images().size()) {
    return nullptr;
  }
  // Only the transfer below fills the list, and only with pixel images.
  auto* image = static_cast<PixelImage*>(in.data()->transferred_images()[index].get());
  if (image == nullptr) return nullptr;
  // The entry is read and not removed, so the same index read twice gives two bitmaps over one
  // image.
  ImageBitmap* bitmap = ImageBitmap::CreateFromImage(base::RefPtr<PixelImage>(image));
  return bitmap != nullptr && bitmap->HasImage() ? bitmap : nullptr;
}

// Needed besides the check in WriteImageBitmap, which sees a bitmap only when the value contains
// it; a listed one may not be in the value at all.
bool CheckBitmapTransfer(WrappableObject* object, BindingErrorState& errors) {
  if (!static_cast<ImageBitmap*>(object)->closed()) return true;
  errors.ThrowDomException(kDataCloneErrorCode,
                           "An ImageBitmap is detached and could not be transferred.");
  return false;
}

base::RefPtr<base::RefCountedObject> TakeBitmapContents(WrappableObject* object) {
  auto* bitmap = static_cast<ImageBitmap*>(object);
  // Taken before Detach, after which the bitmap has no image to give.
  base::RefPtr<PixelImage> image = bitmap->pixel_image();
  // Detached: no image, a size of 0, and closed for every later use.
  bitmap->Detach();
  return image;
}

const ImageBitmapTransfer kBitmapTransfer = {&ImageBitmap::kWrapperTypeRecord,
                                             &CheckBitmapTransfer, &TakeBitmapContents};

}  // namespace

// Two writers but three readers, as WriteImageBitmap writes one of two tags.
void InstallImageSerialization() {
  SetImageBitmapTransfer(&kBitmapTransfer);
  RegisterHostObjectReader(kImageBitmapTransferTag, &ReadTransferredImageBitmap);
  RegisterHostObjectWriter(&ImageData::kWrapperTypeRecord, &WriteImageData);
  RegisterHostObjectReader(kImageDataTag, &ReadImageData);
  RegisterHostObjectWriter(&ImageBitmap::kWrapperTypeRecord, &WriteImageBitmap);
  RegisterHostObjectReader(kImageBitmapTag, &ReadImageBitmap);
}

}  // namespace engine
