// Feeds arbitrary bytes to the icon-file reader at the sizes icons are asked for. The first byte
// picks the size; the reader must answer without crashing, and every bitmap it gives must be
// exactly that size and premultiplied.

#include <stddef.h>
#include <stdint.h>

#include "base/check/check.h"
#include "runtime_base/media/icon_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr int32_t kSizes[] = {16, 32, 48, 256, 1, 20};
  int32_t icon_size = kSizes[data[0] % (sizeof(kSizes) / sizeof(kSizes[0]))];
  gfx2d::Bitmap bitmap;
  if (!runtime_base::ReadIconFile(data + 1, size - 1, icon_size, &bitmap)) return 0;
  KILN_CHECK(bitmap.width() == icon_size && bitmap.height() == icon_size, "icon of another size");
  for (int32_t y = 0; y < bitmap.height(); ++y) {
    const uint32_t* row = bitmap.GetRow32(y);
    for (int32_t x = 0; x < bitmap.width(); ++x) {
      uint32_t alpha = row[x] >> 24;
      KILN_CHECK(((row[x] >> 16) & 255) <= alpha && ((row[x] >> 8) & 255) <= alpha &&
                     (row[x] & 255) <= alpha,
                 "a colour above its alpha");
    }
  }
  return 0;
}
