/*
 * Assembles an icon file in memory, with numbers written low byte first. The Add methods encode an
 * image at once and append it to the entry list; Bytes then writes the file header, a directory
 * with one record per entry, and the image data in the same order. Bytes changes nothing, so more
 * entries may be added after it and it can be called again.
 */
#include "runtime_base/media/test/icon_file_writer.h"

#include "gfx2d/bitmap.h"
#include "gfx2d/png_codec.h"

namespace runtime_base {

namespace {

// Takes the low 16 bits, low byte first: 0x1234 is written as 0x34, 0x12.
void Put16(std::string* out, uint32_t value) {
  out->push_back(static_cast<char>(value & 255));
  out->push_back(static_cast<char>((value >> 8) & 255));
}
void Put32(std::string* out, uint32_t value) {
  Put16(out, value & 0xffff);
  Put16(out, value >> 16);
}

std::string BitmapHeader(int32_t size, int32_t bit_count) {
  std::string out;
  Put32(&out, 40);
  Put32(&out, static_cast<uint32_t>(size));
  // The height is doubled because the colour rows and the mask rows that follow are counted
  // together.
  Put32(&out, static_cast<uint32_t>(size * 2));
  Put16(&out, 1);
  Put16(&out, static_cast<uint32_t>(bit_count));
  for (int i = 0; i < 6; ++i) Put32(&out, 0);
  return out;
}

}  // namespace

void IconFileWriter::AddPng(int32_t size, uint32_t argb) {
  gfx2d::Bitmap bitmap;
  bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(size, size));
  bitmap.EraseColor(argb);
  std::vector<uint8_t> png;
  gfx2d::EncodePng(bitmap, &png);
  entries_.push_back({size, 32, std::string(png.begin(), png.end())});
}

void IconFileWriter::AddBitmap32(int32_t size, uint32_t argb) {
  std::string data = BitmapHeader(size, 32);
  // Low byte first, an ARGB value lands as blue, green, red, alpha, the order bitmap pixels use.
  for (int32_t i = 0; i < size * size; ++i) Put32(&data, argb);
  // Mask rows hold one bit per pixel, padded to four bytes: size 16 takes 4 bytes, size 48 takes
  // 8.
  int32_t mask_row = ((size + 31) / 32) * 4;
  data.append(static_cast<size_t>(mask_row * size), '\0');
  entries_.push_back({size, 32, data});
}

void IconFileWriter::AddBitmap8(int32_t size, uint32_t rgb) {
  std::string data = BitmapHeader(size, 8);
  Put32(&data, 0);    // palette entry 0: black
  Put32(&data, rgb);  // palette entry 1
  // The header leaves the colour count at zero, which means a full palette of 256 entries.
  for (int i = 2; i < 256; ++i) Put32(&data, 0);
  int32_t color_row = ((size * 8 + 31) / 32) * 4;
  for (int32_t y = 0; y < size; ++y) {
    std::string row(static_cast<size_t>(color_row), '\1');
    data += row;
  }
  int32_t mask_row = ((size + 31) / 32) * 4;
  for (int32_t y = 0; y < size; ++y) {
    std::string row(static_cast<size_t>(mask_row), '\0');
    // The highest bit is the leftmost pixel and a set bit hides it: at size 16 the first byte
    // becomes 0xff.
    for (int32_t x = 0; x < size / 2; ++x) row[x / 8] |= static_cast<char>(0x80 >> (x % 8));
    data += row;
  }
  entries_.push_back({size, 8, data});
}

std::string IconFileWriter::Bytes() const {
  std::string out;
  Put16(&out, 0);
  Put16(&out, 1);
  Put16(&out, static_cast<uint32_t>(entries_.size()));
  // Data starts after the 6-byte header and 16 bytes per record: at 38 for two entries.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries_.size());
  for (const Entry& entry : entries_) {
    // One byte cannot hold 256, so the format writes that size as 0.
    out.push_back(static_cast<char>(entry.size >= 256 ? 0 : entry.size));
    out.push_back(static_cast<char>(entry.size >= 256 ? 0 : entry.size));
    out.push_back(0);
    out.push_back(0);
    Put16(&out, 1);
    Put16(&out, static_cast<uint32_t>(entry.bit_count));
    Put32(&out, static_cast<uint32_t>(entry.data.size()));
    Put32(&out, offset);
    offset += static_cast<uint32_t>(entry.data.size());
  }
  for (const Entry& entry : entries_) out += entry.data;
  return out;
}

}  // namespace runtime_base
