/*
 * Writes a picture out as text and reads it back. On the way out a hook hands an image's pixels to
 * the encoder, which copies them into a bitmap and lets the alpha type choose the codec. On the
 * way in the Base64 is undone before DeserializePicture parses the bytes. A failure inside the
 * hook ends as empty bytes, while a failure in reading gives a null picture.
 */
#include "gfx2d/picture_trace.h"

#include <cstring>

#include "base/text/base64.h"
#include "gfx2d/jpeg_codec.h"
#include "gfx2d/picture_format.h"
#include "gfx2d/png_codec.h"

namespace gfx2d {

base::RefPtr<Data> TracePictureImageEncoder::Encode(const void* pixels, size_t row_bytes,
                                                    const ImageInfo& info) const {
  if (!pixels || info.width < 0 || info.height < 0 || info.bytes_per_pixel() == 0 ||
      info.alpha_type == AlphaType::kUnknown || row_bytes < info.MinRowBytes()) {
    return nullptr;
  }
  // A bitmap over a copy of the pixels (the codecs read bitmaps).
  Bitmap bitmap;
  if (!bitmap.Allocate(info, row_bytes)) return nullptr;
  // Only MinRowBytes of each row is read, so the caller's last row need not be followed by
  // padding; the check above made sure that row_bytes is no smaller.
  for (int32_t y = 0; y < info.height; ++y) {
    std::memcpy(bitmap.GetRow(y), static_cast<const uint8_t*>(pixels) + y * row_bytes,
                static_cast<size_t>(info.MinRowBytes()));
  }
  std::vector<uint8_t> bytes;
  // JPEG has no alpha channel, so any image not marked opaque must take the PNG branch.
  bool ok = info.alpha_type == AlphaType::kOpaque ? EncodeJpeg(bitmap, 80, &bytes)
                                                  : EncodePng(bitmap, &bytes);
  if (!ok) return nullptr;
  return Data::MakeWithCopy(bytes.data(), bytes.size());
}

void SerializePictureToText(const Picture& picture, std::string* out) {
  TracePictureImageEncoder encoder;
  PictureImageHooks procs;
  procs.encode_image = [&encoder](const Image& image, std::vector<uint8_t>* bytes) {
    // Cleared first because the paths without encoded data leave the vector as it is, and empty
    // bytes are what stands for a failed image.
    bytes->clear();
    const Bitmap* pixels = image.GetPixels();
    if (!pixels || pixels->IsNull()) return true;
    base::RefPtr<Data> data =
        encoder.Encode(pixels->GetRow(0), pixels->row_bytes(), pixels->info());
    if (data) bytes->assign(data->bytes(), data->bytes() + data->size());
    return true;
  };
  std::vector<uint8_t> bytes;
  SerializePicture(picture, procs, &bytes);
  base::EncodeBase64Into(bytes.data(), bytes.size(), out);
}

base::RefPtr<Picture> DeserializePictureFromText(std::string_view text, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!base::DecodeBase64(text, &bytes)) {
    if (error) *error = "picture text is not Base64";
    return nullptr;
  }
  return DeserializePicture(bytes.data(), bytes.size(), {}, error);
}

}  // namespace gfx2d
