#include "gfx2d/jpeg_codec.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The library's header needs FILE and size_t declared first; its list of message codes needs the
// version that header defines.
#include <jpeglib.h>

#include <jerror.h>

namespace gfx2d {

namespace {

// The library reports errors through a handler that must not return: it jumps back to the call
// that started the work. Only plain data lives across the jump.
struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

void OnError(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  longjmp(manager->jump, 1);
}

// Warnings (level -1) that mean the pixels are not the file's: the data ended early (the library
// would go on with grey), or the coded data is corrupt. They end the decode as errors do; other
// warnings and trace messages are ignored.
void OnMessage(j_common_ptr info, int level) {
  if (level != -1) return;
  switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_EXTRANEOUS_DATA:
      OnError(info);
      break;
    default:
      break;
  }
}

void InstallErrorManager(jpeg_common_struct* info, ErrorManager* manager) {
  info->err = jpeg_std_error(&manager->base);
  manager->base.error_exit = &OnError;
  manager->base.emit_message = &OnMessage;
  manager->base.output_message = [](j_common_ptr) {};
}

// The decoding steps after the header, apart from the set-up so that nothing with a destructor
// is live when the library jumps out.
bool ReadPixels(jpeg_decompress_struct* info, ErrorManager* manager, Bitmap* bitmap) {
  if (setjmp(manager->jump) != 0) return false;
  jpeg_start_decompress(info);
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = bitmap->GetRow(static_cast<int32_t>(info->output_scanline));
    if (jpeg_read_scanlines(info, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(info);
  return true;
}

bool ReadHeader(jpeg_decompress_struct* info, ErrorManager* manager, const void* data,
                size_t size) {
  if (setjmp(manager->jump) != 0) return false;
  jpeg_create_decompress(info);
  jpeg_mem_src(info, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
  info->out_color_space = JCS_EXT_BGRA;
  return true;
}

bool WriteRows(jpeg_compress_struct* info, ErrorManager* manager, int quality,
               const std::vector<uint8_t>& pixels, int32_t width, unsigned char** buffer,
               unsigned long* length) {
  if (setjmp(manager->jump) != 0) return false;
  jpeg_create_compress(info);
  jpeg_mem_dest(info, buffer, length);
  info->image_width = static_cast<JDIMENSION>(width);
  info->image_height = static_cast<JDIMENSION>(pixels.size() / (static_cast<size_t>(width) * 4));
  info->input_components = 4;
  info->in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(info);
  jpeg_set_quality(info, quality, TRUE);
  jpeg_start_compress(info, TRUE);
  while (info->next_scanline < info->image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + static_cast<size_t>(info->next_scanline) *
                                                            static_cast<size_t>(width) * 4);
    jpeg_write_scanlines(info, &row, 1);
  }
  jpeg_finish_compress(info);
  return true;
}

}  // namespace

bool DecodeJpeg(const void* data, size_t size, Bitmap* out) {
  if (data == nullptr || size == 0) return false;
  jpeg_decompress_struct info;
  memset(&info, 0, sizeof(info));
  ErrorManager manager;
  InstallErrorManager(reinterpret_cast<jpeg_common_struct*>(&info), &manager);
  bool ok = ReadHeader(&info, &manager, data, size);
  Bitmap bitmap;
  if (ok) {
    // Every block of 16 x 16 pixels costs at least a bit of coded data, so a header claiming
    // more pixels than the bytes can hold is damaged; it is refused before pixel memory is taken.
    uint64_t most_pixels = static_cast<uint64_t>(size) * 8 * 256 + 65536;
    ok = info.image_width > 0 && info.image_height > 0 &&
         static_cast<uint64_t>(info.image_width) * info.image_height <= most_pixels &&
         info.image_width <= static_cast<JDIMENSION>(Bitmap::kMaxDimension) &&
         info.image_height <= static_cast<JDIMENSION>(Bitmap::kMaxDimension) &&
         bitmap.Allocate(ImageInfo::Make(static_cast<int32_t>(info.image_width),
                                         static_cast<int32_t>(info.image_height), kN32ColorType,
                                         AlphaType::kOpaque));
  }
  if (ok) ok = ReadPixels(&info, &manager, &bitmap);
  jpeg_destroy_decompress(&info);
  if (!ok) return false;
  *out = std::move(bitmap);
  return true;
}

bool EncodeJpeg(const Bitmap& bitmap, int quality, std::vector<uint8_t>* out) {
  if (bitmap.IsNull() || bitmap.IsEmpty()) return false;
  Bitmap native = bitmap;
  if (bitmap.color_type() != kN32ColorType && !bitmap.CopyTo(kN32ColorType, &native)) return false;
  std::vector<uint8_t> pixels(static_cast<size_t>(native.width()) * 4 *
                              static_cast<size_t>(native.height()));
  for (int32_t y = 0; y < native.height(); ++y) {
    memcpy(pixels.data() + static_cast<size_t>(y) * native.width() * 4, native.GetRow(y),
           static_cast<size_t>(native.width()) * 4);
  }
  quality = quality < 0 ? 0 : (quality > 100 ? 100 : quality);
  jpeg_compress_struct info;
  memset(&info, 0, sizeof(info));
  ErrorManager manager;
  InstallErrorManager(reinterpret_cast<jpeg_common_struct*>(&info), &manager);
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  bool ok = WriteRows(&info, &manager, quality, pixels, native.width(), &buffer, &length);
  jpeg_destroy_compress(&info);
  if (ok && buffer != nullptr) out->assign(buffer, buffer + length);
  free(buffer);
  return ok && length > 0;
}

}  // namespace gfx2d
