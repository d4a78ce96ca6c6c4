/*
 * Turns an icon file's bytes into one square premultiplied bitmap, and a file on disk into an icon
 * handle. ReadIconFile walks the directory, keeps the entry that Better prefers, and gives its
 * bytes to the PNG decoder or to DecodeBitmapEntry depending on the signature, resizing the result
 * if needed. ByteCursor's reads are unchecked, so a Has call has to cover a range before it is
 * read. LoadIconFromFile adds a size-capped file read in front and handle creation behind.
 */
#include "runtime_base/media/icon_file.h"

#include <string.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/files/whole_file_io.h"
#include "gfx2d/png_codec.h"
#include "runtime_base/media/bitmap_resize.h"
#include "runtime_base/media/image_decoding.h"

namespace runtime_base {

namespace {

std::atomic<int64_t> g_load_count{0};

constexpr size_t kDirectorySize = 6;
constexpr size_t kEntrySize = 16;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// A bounds-checked little-endian reader over the file's bytes.
class ByteCursor {
 public:
  ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Subtracting avoids the wraparound that offset + count could have; size_ - offset cannot go
  // below zero once the first test has passed.
  bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }
  uint16_t U16(size_t offset) const {
    return static_cast<uint16_t>(data_[offset] | data_[offset + 1] << 8);
  }
  // Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more would
  // reach the sign bit of an int.
  uint32_t U32(size_t offset) const {
    return static_cast<uint32_t>(data_[offset]) | static_cast<uint32_t>(data_[offset + 1]) << 8 |
           static_cast<uint32_t>(data_[offset + 2]) << 16 |
           static_cast<uint32_t>(data_[offset + 3]) << 24;
  }
  const uint8_t* At(size_t offset) const { return data_ + offset; }

 private:
  const uint8_t* data_;
  size_t size_;
};

struct Entry {
  int32_t width;
  int32_t height;
  int32_t bit_count;
  uint32_t size;
  uint32_t offset;
};

// Whether `a` serves `wanted` better than `b`.
bool Better(const Entry& a, const Entry& b, int32_t wanted) {
  // For a wanted width of 24 among 16, 32 and 48, both 32 and 48 fit and 32 wins; for 64 none fits
  // and 48 wins. A complete tie answers false, so the entry found earlier stays.
  bool a_fits = a.width >= wanted, b_fits = b.width >= wanted;
  if (a_fits != b_fits) return a_fits;
  if (a.width != b.width) return a_fits ? a.width < b.width : a.width > b.width;
  return a.bit_count > b.bit_count;
}

// A device-independent bitmap entry: header, palette, colour rows, mask rows, all bottom-up.
bool DecodeBitmapEntry(const uint8_t* data, size_t size, gfx2d::Bitmap* out) {
  ByteCursor in(data, size);
  if (!in.Has(0, 40)) return false;
  uint32_t header_size = in.U32(0);
  auto width = static_cast<int32_t>(in.U32(4));
  // The stored height counts colour rows and mask rows together: a 16-pixel icon stores 32, and an
  // odd value is refused.
  auto double_height = static_cast<int32_t>(in.U32(8));
  uint16_t bit_count = in.U16(14);
  uint32_t compression = in.U32(16);
  uint32_t colors_used = in.U32(32);
  if (header_size < 40 || header_size > size || width <= 0 || width > win::kMaxIconDimension ||
      double_height <= 0 || double_height % 2 != 0 || double_height / 2 > win::kMaxIconDimension) {
    return false;
  }
  int32_t height = double_height / 2;
  if (compression != 0 && !(compression == 3 && bit_count == 32)) return false;
  if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 24 && bit_count != 32) {
    return false;
  }
  size_t palette_count = 0;
  if (bit_count <= 8) {
    // Zero means the full palette for the depth, such as 16 colours at 4 bits.
    palette_count = colors_used != 0 ? colors_used : (1u << bit_count);
    if (palette_count > (1u << bit_count)) return false;
  }
  size_t palette_at = header_size + (compression == 3 ? 12 : 0);
  size_t pixels_at = palette_at + palette_count * 4;
  // Rows are padded to whole 4-byte units: 3 pixels at 24 bits use 9 bytes but take (72 + 31) / 32
  // * 4 = 12.
  size_t color_row = ((static_cast<size_t>(width) * bit_count + 31) / 32) * 4;
  size_t mask_row = ((static_cast<size_t>(width) + 31) / 32) * 4;
  size_t mask_at = pixels_at + color_row * height;
  // Colour rows must be complete, and since the palette lies before them this check covers it too.
  // The mask is optional: without it no pixel is masked out.
  if (!in.Has(pixels_at, color_row * height)) return false;
  bool has_mask = in.Has(mask_at, mask_row * height);

  gfx2d::Bitmap bitmap;
  if (!bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(width, height))) return false;
  bool any_alpha = false;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = in.At(pixels_at + color_row * (height - 1 - y));
    uint32_t* to = bitmap.GetRow32(y);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t color = 0;
      if (bit_count == 32) {
        color = row[x * 4] | row[x * 4 + 1] << 8 | row[x * 4 + 2] << 16 |
                static_cast<uint32_t>(row[x * 4 + 3]) << 24;
        // Whether the alpha bytes mean anything is known only after all pixels are read, which is
        // why masking waits for a second pass.
        any_alpha |= (color >> 24) != 0;
      } else if (bit_count == 24) {
        color = 0xff000000u | row[x * 3] | row[x * 3 + 1] << 8 | row[x * 3 + 2] << 16;
      } else {
        size_t bit = static_cast<size_t>(x) * bit_count;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1
        // shifts by 0, both within byte 0.
        uint32_t index = (row[bit / 8] >> (8 - bit_count - bit % 8)) & ((1u << bit_count) - 1);
        // A palette may be shorter than the depth allows, and an index past its end would take
        // pixel data for a colour.
        if (index >= palette_count) return false;
        const uint8_t* entry = in.At(palette_at + index * 4);
        color = 0xff000000u | entry[0] | entry[1] << 8 | entry[2] << 16;
      }
      to[x] = color;
    }
  }
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* to = bitmap.GetRow32(y);
    const uint8_t* mask = has_mask ? in.At(mask_at + mask_row * (height - 1 - y)) : nullptr;
    for (int32_t x = 0; x < width; ++x) {
      uint32_t color = to[x];
      // A 32-bit image whose alpha is zero throughout would vanish if taken literally, so it goes
      // by the mask like the shallower depths, with unmasked pixels made opaque.
      if (bit_count != 32 || !any_alpha) {
        bool transparent = mask != nullptr && ((mask[x / 8] >> (7 - x % 8)) & 1) != 0;
        color = transparent ? 0 : (color | 0xff000000u);
      }
      to[x] = gfx2d::PremultiplyColor(color);
    }
  }
  *out = std::move(bitmap);
  return true;
}

}  // namespace

bool ReadIconFile(const void* data, size_t size, int32_t icon_size, gfx2d::Bitmap* out) {
  if (data == nullptr || icon_size < 1 || icon_size > win::kMaxIconDimension) return false;
  ByteCursor in(static_cast<const uint8_t*>(data), size);
  if (!in.Has(0, kDirectorySize) || in.U16(0) != 0 || in.U16(2) != 1) return false;
  uint16_t count = in.U16(4);
  if (count == 0 || !in.Has(kDirectorySize, kEntrySize * count)) return false;

  bool found = false;
  Entry best{};
  for (uint16_t i = 0; i < count; ++i) {
    size_t at = kDirectorySize + kEntrySize * i;
    const uint8_t* raw = in.At(at);
    // A side of 256 does not fit in a byte and is stored as 0.
    Entry entry{raw[0] == 0 ? 256 : raw[0], raw[1] == 0 ? 256 : raw[1], in.U16(at + 6),
                in.U32(at + 8), in.U32(at + 12)};
    // An entry outside the file is passed over without failing the whole file. Only the final
    // choice is decoded, though, so if that fails no other entry is tried.
    if (entry.size == 0 || !in.Has(entry.offset, entry.size)) continue;
    if (!found || Better(entry, best, icon_size)) best = entry;
    found = true;
  }
  if (!found) return false;

  const uint8_t* bytes = in.At(best.offset);
  gfx2d::Bitmap decoded;
  // The length test comes first because memcmp would read past the end of an entry shorter than
  // the signature.
  bool ok =
      best.size >= sizeof(kPngSignature) && memcmp(bytes, kPngSignature, sizeof(kPngSignature)) == 0
          ? gfx2d::DecodePng(bytes, best.size, &decoded)
          : DecodeBitmapEntry(bytes, best.size, &decoded);
  if (!ok) return false;
  // Compares the size actually decoded, since the directory's width may disagree with the image it
  // points to.
  if (decoded.width() != icon_size || decoded.height() != icon_size) {
    gfx2d::Bitmap scaled;
    if (!ResizeBitmap(decoded, ResizeMethod::kBest, icon_size, icon_size, &scaled)) return false;
    decoded = std::move(scaled);
  }
  *out = std::move(decoded);
  return true;
}

win::HICON LoadIconFromFile(const base::FilePath& path, int32_t icon_size) {
  // Counted before the read, so attempts that fail count as well.
  g_load_count.fetch_add(1, std::memory_order_relaxed);
  std::string bytes;
  if (!base::ReadWholeFileUpTo(path, &bytes, kMaxIconFileSize)) return nullptr;
  gfx2d::Bitmap bitmap;
  if (!ReadIconFile(bytes.data(), bytes.size(), icon_size, &bitmap)) return nullptr;
  return CreateIconFromBitmap(bitmap);
}

int64_t IconFileLoadCountForTesting() { return g_load_count.load(std::memory_order_relaxed); }

}  // namespace runtime_base
