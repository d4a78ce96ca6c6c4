/*
 * Checks the metafile code from both ends. One test records a page, parses it and plays it at
 * double size onto a bitmap whose memory it reads directly. The other builds damaged byte
 * sequences by hand and compares the exact error text, so rewording a message in Parse means
 * changing the table here too.
 */
#include "win/services/enhanced_metafile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace win {
namespace {

void Put(std::vector<std::uint8_t>* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Writes the header independently of MetafileRecorder, so sizes and counts the recorder would not
// produce can be tried.
std::vector<std::uint8_t> Header(std::int32_t width, std::int32_t height, std::uint32_t count) {
  std::vector<std::uint8_t> bytes = {'K', 'E', 'M', 'F'};
  Put(&bytes, 1);
  Put(&bytes, static_cast<std::uint32_t>(width));
  Put(&bytes, static_cast<std::uint32_t>(height));
  Put(&bytes, count);
  return bytes;
}

TEST(EnhancedMetafileTest, RecordedPagesPlayScaledOntoABitmap) {
  MetafileRecorder recorder(4, 2);
  recorder.FillRect({0, 0, 4, 2}, 0x00FF0000);  // blue
  const std::uint32_t pixels[] = {0xFF112233, 0xFF445566};
  recorder.SetPixels({2, 1, 4, 2}, pixels);
  EnhancedMetafile page;
  std::string error;
  ASSERT_TRUE(page.Parse(recorder.Finish(), &error)) << error;
  ASSERT_EQ(page.records().size(), 2u);

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = 8;
  // A negative height asks for rows top down, so out[0] is the top left pixel.
  info.bmiHeader.biHeight = -4;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, kDibRgbColors, &bits, kNullHandle, 0);
  ASSERT_NE(bitmap, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  ASSERT_TRUE(page.Play(dc, {0, 0, 8, 4}));
  const auto* out = static_cast<const std::uint32_t*>(bits);
  EXPECT_EQ(out[0], 0xFF0000FFu);
  // Row 3, column 4 maps to frame y = 7 * 2 / 8 = 1 and x = 9 * 4 / 16 = 2, the first recorded
  // pixel.
  EXPECT_EQ(out[3 * 8 + 4], 0xFF112233u);  // doubled in both directions
  EXPECT_EQ(out[2 * 8 + 7], 0xFF445566u);
  EXPECT_FALSE(page.Play(dc, {0, 0, 0, 4}));
  // The bitmap is taken out of the context before either is deleted.
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST(EnhancedMetafileTest, BrokenBytesAreRefusedWithAReason) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* error;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, "not a metafile"});
  cases.push_back({"zero frame", Header(0, 5, 0), "the metafile's frame size is out of range"});
  cases.push_back({"huge frame", Header(kMaxMetafileSide + 1, 5, 0),
                   "the metafile's frame size is out of range"});
  // The header promises one record but no bytes follow, so reading its type fails.
  cases.push_back({"missing record", Header(4, 4, 1), "a record is cut short"});
  {
    std::vector<std::uint8_t> bytes = Header(4, 4, 1);
    Put(&bytes, EnhancedMetafile::kFillRect);
    Put(&bytes, 0xFFFFFFF0u);  // a size far past the end
    cases.push_back({"record size past the end", bytes, "a record's size runs past the metafile"});
  }
  {
    std::vector<std::uint8_t> bytes = Header(4, 4, 1);
    Put(&bytes, EnhancedMetafile::kSetPixels);
    Put(&bytes, 8 + 16 + 4);
    // The size agrees with the bytes present, so the record passes the general size check and is
    // refused for its 65536 by 65536 rectangle.
    for (std::uint32_t v : {0u, 0u, 0x10000u, 0x10000u, 0u}) Put(&bytes, v);
    cases.push_back({"pixel count beyond the record", bytes,
                     "a pixel record's size does not match its rectangle"});
  }
  {
    // One pixel at the largest x: its right edge would pass the 32-bit range.
    std::vector<std::uint8_t> bytes = Header(4, 4, 1);
    Put(&bytes, EnhancedMetafile::kSetPixels);
    Put(&bytes, 8 + 16 + 4 * 2);
    // Left 0x7FFFFFFF with width 2 and height 1: the two pixels match the size, so only the edge
    // check can refuse it.
    for (std::uint32_t v : {0x7FFFFFFFu, 0u, 2u, 1u, 0u, 0u}) Put(&bytes, v);
    cases.push_back({"pixel rectangle past the coordinate range", bytes,
                     "a pixel record's rectangle runs past the coordinate range"});
  }
  {
    std::vector<std::uint8_t> bytes = Header(4, 4, 1);
    Put(&bytes, 7);
    // Eight bytes is a valid size for a record without payload, which lets the parser get as far
    // as the type.
    Put(&bytes, 8);
    cases.push_back({"unknown type", bytes, "a record of an unknown type"});
  }
  {
    std::vector<std::uint8_t> bytes = Header(4, 4, 0);
    bytes.push_back(0);
    cases.push_back({"trailing byte", bytes, "bytes follow the last record"});
  }
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EnhancedMetafile page;
    std::string error;
    // Each case starts with a fresh page and error string, so no result carries over from the one
    // before.
    EXPECT_FALSE(page.Parse(test.bytes, &error));
    EXPECT_EQ(error, test.error);
  }
}

}  // namespace
}  // namespace win
