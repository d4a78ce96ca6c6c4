/*
 * Makes random buffer identifiers, derives their dump names and guids, and computes buffer sizes.
 * The guid is hashed from the dump name, which is built from the hex form, so a change to either
 * text changes the guids. The three size functions share one rule and differ only in how they
 * report a refusal.
 */
#include "app/graphics/shared_pixel_buffer.h"

#include <cstring>

#include "base/check/check.h"
#include "base/metrics/sha1.h"
#include "base/process/random_bytes.h"
#include "base/text/format_string.h"

namespace app {

SharedPixelBufferId SharedPixelBufferId::Generate() {
  SharedPixelBufferId id;
  base::FillRandomBytes(id.bytes, sizeof(id.bytes));
  return id;
}

std::string SharedPixelBufferId::ToHex() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (uint8_t b : bytes) {
    // High nibble first: 0x3A becomes '3', then 'A'.
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 15]);
  }
  return hex;
}

std::string SharedPixelBufferDumpName(const std::string& hex_id) {
  return base::FormatString("sharedbitmap/%s", hex_id.c_str());
}

uint64_t SharedPixelBufferId::MemoryDumpGuid() const {
  std::string name = SharedPixelBufferDumpName(ToHex());
  uint8_t digest[base::kSha1Length];
  base::Sha1Digest(name.data(), name.size(), digest);
  uint64_t guid;
  std::memcpy(&guid, digest, sizeof(guid));
  return guid;
}

bool SharedPixelBuffer::SizeInBytes(gfx2d::ISize size, uint64_t* bytes) {
  // Tested before the casts below, which would turn a negative side into a huge unsigned value.
  // The output is written only on success: 800 by 600 gives 3200, then 1920000.
  if (size.width <= 0 || size.height <= 0) return false;
  uint64_t product = 0;
  if (__builtin_mul_overflow(static_cast<uint64_t>(size.width), uint64_t{4}, &product) ||
      __builtin_mul_overflow(product, static_cast<uint64_t>(size.height), &product)) {
    return false;
  }
  *bytes = product;
  return true;
}

uint64_t SharedPixelBuffer::CheckedSizeInBytes(gfx2d::ISize size) {
  uint64_t bytes = 0;
  KILN_CHECK(SizeInBytes(size, &bytes), "shared pixel buffer size out of range");
  return bytes;
}

bool SharedPixelBuffer::VerifySizeInBytes(gfx2d::ISize size) {
  uint64_t bytes;
  return SizeInBytes(size, &bytes);
}

}  // namespace app
