/*
 * Checks the GDI layer by reading and writing bitmap pixels directly and comparing them with what
 * the calls report or draw. Most tests build on Dib, which pairs a top-down bitmap with a memory
 * context that has it selected. They cover object queries and lifetimes, refused formats,
 * section-backed memory, context state, and the pixel results of copying and blending.
 */
#include "win/desktop/gdi.h"

#include <gtest/gtest.h>

#include <cstring>

#include "win/kernel/file_mapping.h"

namespace win {
namespace {

// Takes the height as a positive number and negates it, which is how a header asks for top-down
// rows.
BITMAPINFO TopDown(LONG width, LONG height) {
  BITMAPINFO info = {};
  info.bmiHeader = {40, width, -height, 1, 32, kBiRgb, 0, 1, 1, 0, 0};
  return info;
}

// Owns a bitmap and its context for one test. The constructor doesn't check for failure, so a test
// that depends on the bitmap asserts it itself.
struct Dib {
  Dib(LONG width, LONG height, HANDLE section = kNullHandle) {
    BITMAPINFO info = TopDown(width, height);
    bitmap = CreateDIBSection(nullptr, &info, kDibRgbColors, reinterpret_cast<void**>(&bits),
                              section, 0);
    dc = CreateCompatibleDC(nullptr);
    previous = SelectObject(dc, bitmap);
  }
  ~Dib() {
    // The old bitmap must go back first: a bitmap that is still selected can't be deleted.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HBITMAP bitmap = nullptr;
  std::uint32_t* bits = nullptr;
  HDC dc = nullptr;
  HGDIOBJ previous = nullptr;
};

TEST(GdiTest, SelectionAndObjectQueries) {
  Dib dib(3, 2);
  ASSERT_NE(dib.bitmap, nullptr);
  EXPECT_NE(dib.previous, nullptr);  // the stock bitmap
  EXPECT_EQ(GetCurrentObject(dib.dc, kObjBitmap), dib.bitmap);
  BITMAP record = {};
  // The return value is the size of the record, 32 bytes with 64-bit pointers.
  EXPECT_EQ(GetObjectW(dib.bitmap, sizeof(record), &record), 32);
  EXPECT_EQ(record.bmWidth, 3);
  EXPECT_EQ(record.bmHeight, 2);
  // 3 pixels of 4 bytes.
  EXPECT_EQ(record.bmWidthBytes, 12);
  EXPECT_EQ(record.bmBitsPixel, 32);
  EXPECT_EQ(record.bmBits, dib.bits);
  // Index 5 is the last pixel of a 3 x 2 bitmap.
  EXPECT_EQ(dib.bits[5], 0u);  // fresh memory is zeroed
  // A selected bitmap cannot be deleted or selected elsewhere.
  EXPECT_FALSE(DeleteObject(dib.bitmap));
  HDC other = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(other, dib.bitmap), nullptr);
  DeleteDC(other);
  // The stock bitmap has no pixels.
  EXPECT_EQ(GetObjectW(dib.previous, sizeof(record), &record), 32);
  EXPECT_EQ(record.bmBits, nullptr);
}

TEST(GdiTest, SolidBrushesGiveTheirColourBack) {
  // The top byte of a COLORREF is no part of the colour.
  HBRUSH brush = CreateSolidBrush(0xAA0000FF);
  ASSERT_NE(brush, nullptr);
  // The fields start with other values so that the zeros expected below prove they were written.
  LOGBRUSH record = {7, 0, 9};
  // A null buffer asks only for the size needed.
  EXPECT_EQ(GetObjectW(brush, 0, nullptr), 16);
  EXPECT_EQ(GetObjectW(brush, sizeof(record), &record), 16);
  EXPECT_EQ(record.lbStyle, kBsSolid);
  EXPECT_EQ(record.lbColor, 0x000000FFu);
  EXPECT_EQ(record.lbHatch, 0u);
  COLORREF color = 0;
  ASSERT_TRUE(GetSolidBrushColor(brush, &color));
  // A COLORREF keeps red in its low byte and a pixel keeps it in the third, so red and blue trade
  // places and alpha becomes 0xFF.
  EXPECT_EQ(ColorRefToPixel(color), 0xFFFF0000u);
  EXPECT_EQ(ColorRefToPixel(0x00336699), 0xFF996633u);
  // A context selects bitmaps only.
  Dib dib(1, 1);
  EXPECT_EQ(SelectObject(dib.dc, brush), nullptr);
  EXPECT_EQ(GetCurrentObject(dib.dc, kObjBitmap), dib.bitmap);
  ASSERT_TRUE(DeleteObject(brush));
  // After deletion the handle must fail in each call that takes it, including a second delete.
  EXPECT_EQ(GetObjectW(brush, sizeof(record), &record), 0);
  EXPECT_FALSE(GetSolidBrushColor(brush, &color));
  EXPECT_FALSE(GetSolidBrushColor(nullptr, &color));
  EXPECT_FALSE(DeleteObject(brush));
}

TEST(GdiTest, RefusesWhatIsNotATopDown32BitDib) {
  struct Case {
    LONG width, height;
    // In order: no width, a bottom-up height, no height, 24 bits per pixel, and a size of 19.6
    // billion bytes, which overflows 32-bit arithmetic.
    WORD bits;
  } cases[] = {{0, -1, 32}, {1, 1, 32}, {1, 0, 32}, {1, -1, 24}, {70000, -70000, 32}};
  for (const Case& c : cases) {
    BITMAPINFO info = TopDown(c.width, 1);
    // Set directly, because TopDown would flip the sign of the case's height.
    info.bmiHeader.biHeight = c.height;
    info.bmiHeader.biBitCount = c.bits;
    // Starts non-null, so the check below shows that a failed call clears it.
    void* bits = &info;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, kDibRgbColors, &bits, kNullHandle, 0), nullptr)
        << c.width << " x " << c.height;
    EXPECT_EQ(bits, nullptr);
  }
}

TEST(GdiTest, SectionBackedDibSharesTheSectionAndMustFit) {
  HANDLE section = CreateFileMappingW(kInvalidHandleValue, nullptr, kPageReadWrite, 0, 64, nullptr);
  ASSERT_NE(section, kNullHandle);
  {
    Dib dib(4, 4, section);  // exactly 64 bytes
    ASSERT_NE(dib.bitmap, nullptr);
    // The last pixel, bytes 60 to 63, shows that the bitmap reaches the very end of the section.
    dib.bits[15] = 0xff00ff00;
    auto* view = static_cast<std::uint32_t*>(MapViewOfFile(section, kFileMapRead, 0, 0, 64));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[15], 0xff00ff00u);
    UnmapViewOfFile(view);
  }
  // 4 x 5 pixels need 80 bytes, more than the 64 in the section.
  BITMAPINFO too_big = TopDown(4, 5);
  void* bits = nullptr;
  EXPECT_EQ(CreateDIBSection(nullptr, &too_big, kDibRgbColors, &bits, section, 0), nullptr);
  EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  CloseHandle(section);
}

TEST(GdiTest, StateAndWorldTransform) {
  HDC dc = CreateCompatibleDC(nullptr);
  // The setters return the previous value, so these two lines also check the defaults: a white
  // background and the copy pen.
  EXPECT_EQ(SetBkColor(dc, 0x123456), 0xFFFFFFu);
  EXPECT_EQ(GetBkColor(dc), 0x123456u);
  EXPECT_EQ(SetROP2(dc, 7), kR2CopyPen);
  const XFORM shift = {1, 0, 0, 1, 5, 6};
  // A world transform is accepted only after the context has been switched to advanced mode.
  EXPECT_FALSE(SetWorldTransform(dc, &shift));  // compatible mode
  SetGraphicsMode(dc, kGmAdvanced);
  EXPECT_TRUE(SetWorldTransform(dc, &shift));
  XFORM read = {};
  GetWorldTransform(dc, &read);
  EXPECT_EQ(read.eDy, 6.0f);
  DeleteDC(dc);
  EXPECT_EQ(GetBkColor(dc), kClrInvalid);  // a stale handle fails
}

TEST(GdiTest, BitBltHonoursClipTranslationAndBounds) {
  Dib source(4, 4), destination(4, 4);
  // Each pixel carries its own index, so a copied value tells where it came from.
  for (int i = 0; i < 16; ++i) source.bits[i] = 0xff000000u | static_cast<std::uint32_t>(i);
  HRGN clip = CreateRectRgn(0, 0, 3, 4);
  EXPECT_EQ(SelectClipRgn(destination.dc, clip), kSimpleRegion);
  // The context keeps its own copy of the region, so the clip still applies after this.
  DeleteObject(clip);
  SetGraphicsMode(destination.dc, kGmAdvanced);
  const XFORM shift = {1, 0, 0, 1, 1, 0};
  SetWorldTransform(destination.dc, &shift);
  // (0, 0) + shift 1 -> column 1; the clip stops at column 3; the source starts at (1, 1).
  EXPECT_TRUE(BitBlt(destination.dc, 0, 0, 4, 4, source.dc, 1, 1, kSrcCopy));
  EXPECT_EQ(destination.bits[0], 0u);
  // Index 5 is row 1, column 1 of the source, the starting point of the copy.
  EXPECT_EQ(destination.bits[1], source.bits[5]);
  EXPECT_EQ(destination.bits[2], source.bits[6]);
  EXPECT_EQ(destination.bits[3], 0u);  // clipped
  // Destination row 2 reads source row 3; row 3 would need a source row 4, which doesn't exist.
  EXPECT_EQ(destination.bits[4 * 2 + 1], source.bits[13]);
  EXPECT_EQ(destination.bits[4 * 3 + 1], 0u);  // past the source's last row
  // The copy accepts a shift but refuses a transform that scales.
  const XFORM scale = {2, 0, 0, 2, 0, 0};
  SetWorldTransform(destination.dc, &scale);
  EXPECT_FALSE(BitBlt(destination.dc, 0, 0, 4, 4, source.dc, 0, 0, kSrcCopy));
}

TEST(GdiTest, AlphaBlendIsPremultipliedSourceOver) {
  Dib source(1, 1), destination(1, 1);
  source.bits[0] = 0x80400000;       // half-transparent red, premultiplied
  destination.bits[0] = 0xff0000ff;  // opaque blue
  const BLENDFUNCTION blend = {kAcSrcOver, 0, 255, kAcSrcAlpha};
  EXPECT_TRUE(AlphaBlend(destination.dc, 0, 0, 1, 1, source.dc, 0, 0, 1, 1, blend));
  // The source is added to the destination scaled by 255 - 128 = 127: red stays 0x40, blue becomes
  // 127 (0x7f), and alpha is 128 + 127 = 255.
  EXPECT_EQ(destination.bits[0], 0xff40007fu);
  // A source rectangle two pixels wide for a one-pixel destination is refused.
  EXPECT_FALSE(AlphaBlend(destination.dc, 0, 0, 1, 1, source.dc, 0, 0, 2, 1, blend));
}

}  // namespace
}  // namespace win
