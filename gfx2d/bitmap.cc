/*
 * Keeps the pixels of a bitmap in memory of its own or the caller's, and converts them between
 * storage formats. ReadRaw and WriteRaw meet in one common form, a word of four 8-bit channels, so
 * CopyTo needs no code for each pair of formats. Allocate and InstallPixels both begin with Reset
 * and set the storage, pixel pointer, info and row bytes together only once the size has passed.
 * The storage is shared between copies, and a null one is how the other methods recognize an empty
 * bitmap.
 */
#include "gfx2d/bitmap.h"

#include <string.h>

#include "gfx2d/host_hooks.h"

namespace gfx2d {

namespace {

// These are the types for which ReadRaw reports an alpha of 255; CopyTo marks a result opaque when
// either side is one of them.
bool HasNoAlpha(ColorType type) {
  return type == ColorType::kRgb565 || type == ColorType::kRgb888x ||
         type == ColorType::kRgb101010x || type == ColorType::kBgr101010x ||
         type == ColorType::kGray8;
}

// Copying bytes lets the address have any alignment, which a cast to a wider pointer would not.
// The value is in the host's byte order.
uint16_t Load16(const uint8_t* at) {
  uint16_t value;
  memcpy(&value, at, 2);
  return value;
}
uint32_t Load32(const uint8_t* at) {
  uint32_t value;
  memcpy(&value, at, 4);
  return value;
}
void Store16(uint8_t* at, uint16_t value) { memcpy(at, &value, 2); }
void Store32(uint8_t* at, uint32_t value) { memcpy(at, &value, 4); }

// Takes a value that fits in the given bits, here 4 to 6. With 5 bits, 31 becomes 248 | 7 = 255
// and 16 becomes 128 | 4 = 132.
uint32_t Expand(uint32_t value, int bits) {
  // Replicates the top bits into the low ones, so the largest value maps to 255.
  value <<= (8 - bits);
  return value | (value >> bits);
}

// One pixel as stored, as a word 0xAARRGGBB (in the bitmap's own alpha space).
uint32_t ReadRaw(ColorType type, const uint8_t* at) {
  switch (type) {
    case ColorType::kUnknown:
      return 0;
    case ColorType::kAlpha8:
      return static_cast<uint32_t>(at[0]) << 24;
    case ColorType::kRgb565: {
      uint16_t v = Load16(at);
      return ColorArgb(255, Expand(v >> 11, 5), Expand((v >> 5) & 63, 6), Expand(v & 31, 5));
    }
    case ColorType::kArgb4444: {
      // Alpha sits in the lowest four bits and red in the highest, whatever order the type's name
      // suggests.
      uint16_t v = Load16(at);
      return ColorArgb(Expand(v & 15, 4), Expand(v >> 12, 4), Expand((v >> 8) & 15, 4),
                       Expand((v >> 4) & 15, 4));
    }
    case ColorType::kRgba8888:
      return ColorArgb(at[3], at[0], at[1], at[2]);
    case ColorType::kRgb888x:
      return ColorArgb(255, at[0], at[1], at[2]);
    case ColorType::kBgra8888:
      return ColorArgb(at[3], at[2], at[1], at[0]);
    case ColorType::kRgba1010102:
    case ColorType::kRgb101010x: {
      uint32_t v = Load32(at);
      // Two bits of alpha times 85 give 0, 85, 170 or 255.
      uint32_t a = type == ColorType::kRgb101010x ? 255 : (v >> 30) * 85;
      // Each 10-bit channel loses its two lowest bits to fit the common word.
      return ColorArgb(a, (v & 1023) >> 2, ((v >> 10) & 1023) >> 2, ((v >> 20) & 1023) >> 2);
    }
    case ColorType::kBgra1010102:
    case ColorType::kBgr101010x: {
      uint32_t v = Load32(at);
      uint32_t a = type == ColorType::kBgr101010x ? 255 : (v >> 30) * 85;
      return ColorArgb(a, ((v >> 20) & 1023) >> 2, ((v >> 10) & 1023) >> 2, (v & 1023) >> 2);
    }
    case ColorType::kGray8:
      return ColorArgb(255, at[0], at[0], at[0]);
  }
  return 0;
}

// Fills the new low bits from the top ones, so 255 becomes 1023 and 128 becomes 514. Shifting
// right by two, as ReadRaw does, gives the 8-bit value back.
uint32_t To10(uint32_t channel) { return (channel << 2) | (channel >> 6); }

void WriteRaw(ColorType type, uint32_t argb, uint8_t* at) {
  uint32_t a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
  switch (type) {
    case ColorType::kUnknown:
      return;
    case ColorType::kAlpha8:
      at[0] = static_cast<uint8_t>(a);
      return;
    case ColorType::kRgb565:
      // The low bits are cut off without rounding. A value made by Expand survives the trip: 132
      // >> 3 is 16 again.
      Store16(at, static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)));
      return;
    case ColorType::kArgb4444:
      Store16(at, static_cast<uint16_t>(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) |
                                        (a >> 4)));
      return;
    case ColorType::kRgba8888:
    case ColorType::kRgb888x:
      at[0] = static_cast<uint8_t>(r);
      at[1] = static_cast<uint8_t>(g);
      at[2] = static_cast<uint8_t>(b);
      at[3] = static_cast<uint8_t>(type == ColorType::kRgb888x ? 255 : a);
      return;
    case ColorType::kBgra8888:
      Store32(at, argb);
      return;
    case ColorType::kRgba1010102:
    case ColorType::kRgb101010x: {
      uint32_t a2 = type == ColorType::kRgb101010x ? 3 : a >> 6;
      Store32(at, To10(r) | (To10(g) << 10) | (To10(b) << 20) | (a2 << 30));
      return;
    }
    case ColorType::kBgra1010102:
    case ColorType::kBgr101010x: {
      uint32_t a2 = type == ColorType::kBgr101010x ? 3 : a >> 6;
      Store32(at, To10(b) | (To10(g) << 10) | (To10(r) << 20) | (a2 << 30));
      return;
    }
    // The weights add up to 256, so white stays 255 and the sum cannot overflow a byte after the
    // shift.
    case ColorType::kGray8:
      // BT.709 luma weights in 1/256ths.
      at[0] = static_cast<uint8_t>((r * 54 + g * 183 + b * 19 + 128) >> 8);
      return;
  }
}

// Divides a product of two 8-bit values by 255 with rounding and no division. For 255 and 128 the
// product is 32768 after the bias, and the result is 128.
uint32_t MulDiv255(uint32_t a, uint32_t b) {
  uint32_t product = a * b + 128;
  return (product + (product >> 8)) >> 8;
}

}  // namespace

// Zero marks a type that cannot hold pixels; CheckSize and CopyTo both refuse it.
int32_t BytesPerPixel(ColorType type) {
  switch (type) {
    case ColorType::kUnknown:
      return 0;
    case ColorType::kAlpha8:
    case ColorType::kGray8:
      return 1;
    case ColorType::kRgb565:
    case ColorType::kArgb4444:
      return 2;
    case ColorType::kRgba8888:
    case ColorType::kRgb888x:
    case ColorType::kBgra8888:
    case ColorType::kRgba1010102:
    case ColorType::kBgra1010102:
    case ColorType::kRgb101010x:
    case ColorType::kBgr101010x:
      return 4;
  }
  return 0;
}

uint64_t ImageInfo::MinRowBytes() const {
  if (width <= 0) return 0;
  // Both factors are widened first so that the product is not computed in 32 bits.
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(bytes_per_pixel());
}

// Half-transparent red 0x80FF0000 becomes 0x80800000. Full alpha changes nothing and returns
// early.
uint32_t PremultiplyColor(uint32_t argb) {
  uint32_t a = argb >> 24;
  if (a == 255) return argb;
  return ColorArgb(a, MulDiv255((argb >> 16) & 255, a), MulDiv255((argb >> 8) & 255, a),
                   MulDiv255(argb & 255, a));
}

uint32_t UnpremultiplyColor(uint32_t argb) {
  uint32_t a = argb >> 24;
  if (a == 255) return argb;
  // The colour under zero alpha cannot be recovered, and this return also keeps the division below
  // from dividing by zero.
  if (a == 0) return 0;
  auto channel = [a](uint32_t c) {
    uint32_t value = (c * 255 + a / 2) / a;
    // A channel larger than its alpha is not a proper premultiplied value and would come out above
    // 255, so it is capped.
    return value > 255 ? 255u : value;
  };
  return ColorArgb(a, channel((argb >> 16) & 255), channel((argb >> 8) & 255), channel(argb & 255));
}

namespace {

// Settles the row bytes for `info` (0 asks for the tightest); false when the size breaks a limit.
bool CheckSize(const ImageInfo& info, uint64_t* row_bytes) {
  if (info.width < 0 || info.height < 0 || info.width > Bitmap::kMaxDimension ||
      info.height > Bitmap::kMaxDimension || info.bytes_per_pixel() == 0) {
    return false;
  }
  // A zero width or height is accepted and gives a bitmap with no pixels to visit.
  uint64_t min_row = info.MinRowBytes();
  if (*row_bytes == 0) *row_bytes = min_row;
  if (*row_bytes < min_row || *row_bytes > Bitmap::kMaxByteSize) return false;
  return *row_bytes * static_cast<uint64_t>(info.height) <= Bitmap::kMaxByteSize;
}

}  // namespace

// The old pixels are let go before the new size is checked, so a failure leaves the bitmap empty
// and not as it was.
bool Bitmap::Allocate(const ImageInfo& info, uint64_t row_bytes) {
  Reset();
  if (!CheckSize(info, &row_bytes)) return false;
  uint64_t size = row_bytes * static_cast<uint64_t>(info.height);
  // Pixels the host has no room for are refused like a size past the limits; the reservation
  // lasts until the cleared pixels are written.
  if (!HostReserveMemory(size)) return false;
  // The vector starts out zero-filled, so new pixels are cleared.
  auto storage = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(size));
  HostReleaseMemory(size);
  // The pointer is taken while the vector's type is still known; storage_ then keeps the vector
  // alive without naming that type.
  pixels_ = storage->data();
  storage_ = std::move(storage);
  info_ = info;
  row_bytes_ = row_bytes;
  return true;
}

// Takes charge of the pixels whether or not it succeeds: on refusal the release procedure is
// called before returning, even for a null address. The caller must not free them itself
// afterwards. A null procedure means that nothing is called.
bool Bitmap::InstallPixels(const ImageInfo& info, void* pixels, uint64_t row_bytes,
                           ReleaseProc release, void* context) {
  Reset();
  auto releaser = [release, context](void* address) {
    if (release != nullptr) release(address, context);
  };
  if (pixels == nullptr || !CheckSize(info, &row_bytes)) {
    releaser(pixels);
    return false;
  }
  // The deleter runs exactly once, when the last copy goes.
  storage_ = std::shared_ptr<void>(pixels, releaser);
  pixels_ = static_cast<uint8_t*>(pixels);
  info_ = info;
  row_bytes_ = row_bytes;
  return true;
}

// Drops only this bitmap's share of the storage; copies that share it keep their pixels.
void Bitmap::Reset() {
  storage_.reset();
  pixels_ = nullptr;
  info_ = ImageInfo();
  row_bytes_ = 0;
}

// Null for an empty bitmap or a row out of range, so a caller with an unchecked row must test the
// result.
uint8_t* Bitmap::GetRow(int32_t y) const {
  if (storage_ == nullptr || y < 0 || y >= info_.height) return nullptr;
  return pixels_ + row_bytes_ * static_cast<uint64_t>(y);
}

void Bitmap::EraseColor(uint32_t argb) {
  if (storage_ == nullptr) return;
  // The colour comes in unpremultiplied and is converted once, before the loop.
  uint32_t stored = IsPremultiplied() ? PremultiplyColor(argb) : argb;
  int32_t bpp = info_.bytes_per_pixel();
  for (int32_t y = 0; y < info_.height; ++y) {
    // Only the pixels across the width are written; padding at the end of a longer row is left
    // alone.
    uint8_t* row = GetRow(y);
    for (int32_t x = 0; x < info_.width; ++x) WriteRaw(info_.color_type, stored, row + x * bpp);
  }
}

// Takes no account of sharing and returns an unpremultiplied colour. A point outside gives 0, the
// same answer as a fully transparent pixel.
uint32_t Bitmap::GetColor(int32_t x, int32_t y) const {
  if (storage_ == nullptr || x < 0 || y < 0 || x >= info_.width || y >= info_.height) return 0;
  uint32_t raw = ReadRaw(info_.color_type, GetRow(y) + x * info_.bytes_per_pixel());
  return IsPremultiplied() ? UnpremultiplyColor(raw) : raw;
}

bool Bitmap::CopyTo(ColorType type, Bitmap* out) const {
  if (storage_ == nullptr || BytesPerPixel(type) == 0) return false;
  AlphaType alpha = info_.alpha_type;
  if (HasNoAlpha(type) || HasNoAlpha(info_.color_type)) alpha = AlphaType::kOpaque;
  // The copy is built apart and moved out at the end, so a failure leaves the target as it was,
  // and the target may be this very bitmap.
  Bitmap result;
  if (!result.Allocate(ImageInfo::Make(info_.width, info_.height, type, alpha))) return false;
  int32_t from_bpp = info_.bytes_per_pixel();
  int32_t to_bpp = BytesPerPixel(type);
  // Note: a premultiplied source whose target drops alpha keeps the premultiplied colour, which
  // is what the pixels look like over black.
  for (int32_t y = 0; y < info_.height; ++y) {
    const uint8_t* from = GetRow(y);
    uint8_t* to = result.GetRow(y);
    // Rows are copied one at a time because the source may have padding that the tightly packed
    // result lacks.
    if (type == info_.color_type) {
      memcpy(to, from, static_cast<size_t>(info_.MinRowBytes()));
      continue;
    }
    for (int32_t x = 0; x < info_.width; ++x) {
      // Every conversion passes through 8 bits a channel, so even one 10-bit format copied to
      // another loses the two lowest bits.
      WriteRaw(type, ReadRaw(info_.color_type, from + x * from_bpp), to + x * to_bpp);
    }
  }
  *out = std::move(result);
  return true;
}

}  // namespace gfx2d
