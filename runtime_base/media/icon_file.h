// Icon files: a directory of images at several sizes, each a PNG file or a device-independent
// bitmap with its transparency mask, read here into bitmaps and icon handles.
//
//   gfx2d::Bitmap bitmap;
//   runtime_base::ReadIconFile(bytes.data(), bytes.size(), /*size=*/32, &bitmap);  // 32 × 32
//   win::HICON small = runtime_base::LoadIconFromFile(path, 16);   // caller destroys; null: none
//
// The entry chosen for a size is the smallest at least that large (the largest when none is),
// the deepest colour among equals; it is scaled to exactly size × size when it differs. Bitmap
// entries may have 1, 4, 8, 24 or 32 bits a pixel (uncompressed); 32-bit ones use their own alpha
// when any pixel has some, the mask otherwise. The file is outside input: every count, offset and
// size is checked against it, and what does not check is a false answer or a null handle. Any
// thread.

#ifndef RUNTIME_BASE_MEDIA_ICON_FILE_H_
#define RUNTIME_BASE_MEDIA_ICON_FILE_H_

#include <stddef.h>
#include <stdint.h>

#include "base/path/file_path.h"
#include "gfx2d/bitmap.h"
#include "win/desktop/icons.h"

namespace runtime_base {

// The largest icon file read, in bytes.
inline constexpr size_t kMaxIconFileSize = 16 << 20;

// True and `out` replaced by the image for `size` (1..win::kMaxIconDimension) from the file's
// bytes, premultiplied native 32-bit; false leaves `out` untouched.
bool ReadIconFile(const void* data, size_t size, int32_t icon_size, gfx2d::Bitmap* out);

// Reads the file at `path` and makes an icon handle of `size` pixels from it; null when the file
// cannot be read or holds no usable image. The caller owns the handle.
win::HICON LoadIconFromFile(const base::FilePath& path, int32_t icon_size);

// How many times LoadIconFromFile has read a file, for tests that check caching.
int64_t IconFileLoadCountForTesting();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MEDIA_ICON_FILE_H_
