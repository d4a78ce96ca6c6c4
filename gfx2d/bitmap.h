// Bitmap: a rectangle of pixels in one colour type and alpha type, with its row bytes, over pixel
// storage that copies of the bitmap share.
//
//   gfx2d::Bitmap bitmap;
//   if (!bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(64, 32))) return;  // too large
//   bitmap.EraseColor(0xff2040a0);                          // opaque, as 0xAARRGGBB
//   uint32_t* row = bitmap.GetRow32(0);                     // the native 32-bit layout
//   gfx2d::Bitmap copy;
//   bitmap.CopyTo(gfx2d::ColorType::kRgba8888, &copy);      // new storage, converted pixels
//
// Colour types and alpha types carry the 2D library's numbering. The native 32-bit layout is
// kBgra8888 (bytes B, G, R, A in memory, read as one little-endian word 0xAARRGGBB); decoders make
// bitmaps in it, premultiplied. Copying a Bitmap shares its pixels (like a counted handle);
// CopyTo and Allocate make new storage. A bitmap without storage is null (IsNull) and has no
// pixels to read. Sizes are checked: a bitmap is at most kMaxDimension pixels on a side and its
// storage at most kMaxByteSize bytes, so arithmetic on rows and sizes never overflows.
//
// Not locked: one thread at a time may write a bitmap's pixels; copies on other threads may read
// them when the writer is done (the counted storage itself is thread-safe).

#ifndef GFX2D_BITMAP_H_
#define GFX2D_BITMAP_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

namespace gfx2d {

// The colour types, in the 2D library's numbering.
enum class ColorType : int32_t {
  kUnknown = 0,
  kAlpha8 = 1,
  kRgb565 = 2,
  kArgb4444 = 3,
  kRgba8888 = 4,
  kRgb888x = 5,
  kBgra8888 = 6,
  kRgba1010102 = 7,
  kBgra1010102 = 8,
  kRgb101010x = 9,
  kBgr101010x = 10,
  kGray8 = 11,
};

// The native 32-bit colour type.
inline constexpr ColorType kN32ColorType = ColorType::kBgra8888;

enum class AlphaType : int32_t {
  kUnknown = 0,
  kOpaque = 1,
  kPremul = 2,
  kUnpremul = 3,
};

// Bytes per pixel of a colour type; 0 for kUnknown and for numbers outside the list.
int32_t BytesPerPixel(ColorType type);

struct ImageInfo {
  int32_t width = 0;
  int32_t height = 0;
  ColorType color_type = ColorType::kUnknown;
  AlphaType alpha_type = AlphaType::kUnknown;

  static ImageInfo Make(int32_t width, int32_t height, ColorType color_type, AlphaType alpha_type) {
    return {width, height, color_type, alpha_type};
  }
  static ImageInfo MakeN32Premul(int32_t width, int32_t height) {
    return {width, height, kN32ColorType, AlphaType::kPremul};
  }
  int32_t bytes_per_pixel() const { return BytesPerPixel(color_type); }
  // width × bytes per pixel, the tightest row.
  uint64_t MinRowBytes() const;
};

// Direct access to pixels someone else owns: their description, address and row bytes. The
// empty pixmap has no address.
struct Pixmap {
  ImageInfo info;
  void* addr = nullptr;
  uint64_t row_bytes = 0;
};

class Bitmap {
 public:
  static constexpr int32_t kMaxDimension = 1 << 15;
  static constexpr uint64_t kMaxByteSize = uint64_t{1} << 30;

  Bitmap() = default;
  Bitmap(const Bitmap&) = default;
  Bitmap& operator=(const Bitmap&) = default;
  Bitmap(Bitmap&&) noexcept = default;
  Bitmap& operator=(Bitmap&&) noexcept = default;

  // New zeroed storage for `info` with `row_bytes` (0: the tightest). False, leaving the bitmap
  // null, for a negative size, an unknown colour type, rows shorter than the pixels, a size past
  // the limits, or pixels the host has no room for (HostReserveMemory, a process's memory bound).
  // A 0 × 0 bitmap has storage of no bytes and is not null.
  bool Allocate(const ImageInfo& info, uint64_t row_bytes = 0);
  // Takes pixels that someone else owns: the bitmap and its copies draw into `pixels` directly,
  // and `release(pixels, context)` runs once when the last copy lets go (also when the install is
  // refused, so the caller never has to clean up twice). The same checks as Allocate apply, and a
  // null address is refused.
  using ReleaseProc = void (*)(void* pixels, void* context);
  bool InstallPixels(const ImageInfo& info, void* pixels, uint64_t row_bytes, ReleaseProc release,
                     void* context);
  // Back to the null bitmap (the storage goes when its last copy does).
  void Reset();

  bool IsNull() const { return storage_ == nullptr; }
  bool IsEmpty() const { return info_.width == 0 || info_.height == 0; }
  const ImageInfo& info() const { return info_; }
  int32_t width() const { return info_.width; }
  int32_t height() const { return info_.height; }
  ColorType color_type() const { return info_.color_type; }
  AlphaType alpha_type() const { return info_.alpha_type; }
  bool IsPremultiplied() const { return info_.alpha_type == AlphaType::kPremul; }
  bool IsOpaque() const { return info_.alpha_type == AlphaType::kOpaque; }
  uint64_t row_bytes() const { return row_bytes_; }
  // row bytes × height.
  uint64_t ComputeByteSize() const { return row_bytes_ * static_cast<uint64_t>(info_.height); }

  // The storage; null for a null bitmap.
  uint8_t* pixels() const { return pixels_; }
  uint8_t* GetRow(int32_t y) const;
  // Rows of a 4-byte colour type as words.
  uint32_t* GetRow32(int32_t y) const { return reinterpret_cast<uint32_t*>(GetRow(y)); }
  // True when both share one storage.
  bool SharesPixelsWith(const Bitmap& other) const { return storage_ == other.storage_; }
  // A count of the storage's users (this bitmap and its copies).
  long StorageUseCount() const { return storage_.use_count(); }

  // Changes the alpha type without touching the pixels (for data known to be opaque, say).
  void SetAlphaType(AlphaType type) { info_.alpha_type = type; }

  // Fills every pixel with the unpremultiplied colour 0xAARRGGBB, converted to the colour type.
  void EraseColor(uint32_t argb);
  // The pixel at (x, y) as unpremultiplied 0xAARRGGBB; 0 outside the bitmap or for a null one.
  uint32_t GetColor(int32_t x, int32_t y) const;

  // A new bitmap of `type` (same size; premultiplied when the source is, opaque types opaque)
  // with every pixel converted. False for a null source or an unknown target type.
  bool CopyTo(ColorType type, Bitmap* out) const;
  // A deep copy in the same colour type, with its own storage.
  bool DeepCopy(Bitmap* out) const { return CopyTo(info_.color_type, out); }

 private:
  ImageInfo info_;
  uint64_t row_bytes_ = 0;
  // Keeps the pixels alive: owned storage or the installer's release.
  std::shared_ptr<void> storage_;
  uint8_t* pixels_ = nullptr;
};

// 0xAARRGGBB helpers over the native layout.
inline constexpr uint32_t ColorArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}
// Premultiplies an unpremultiplied word, rounding to nearest.
uint32_t PremultiplyColor(uint32_t argb);
// The inverse; fully transparent words give 0.
uint32_t UnpremultiplyColor(uint32_t premultiplied_argb);

}  // namespace gfx2d

#endif  // GFX2D_BITMAP_H_
