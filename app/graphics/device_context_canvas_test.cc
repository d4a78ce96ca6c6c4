/*
 * Checks the device context helpers by reading state back from the contexts and pixels back from
 * the DIB memory. DibContext stands for a context held by a caller, and NewSection makes shared
 * memory for the cases with a section. The canvas tests follow pixels from drawing through layers,
 * copies and wrappers, and compare the raw 32-bit values. Failures are requested as null results,
 * except in the death test, so they can be checked in the same process.
 */
#include "app/graphics/device_context_canvas.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/graphics/failed_dib_reporter.h"
#include "gfx2d/raster_canvas.h"
#include "win/kernel/file_mapping.h"

namespace app {
namespace {

// A DIB selected into a fresh memory context, as callers of these helpers hold one.
struct DibContext {
  // The constructor does not check for failure, so a test that depends on the DIB asserts on
  // bitmap itself.
  DibContext(int32_t width, int32_t height) {
    bitmap = CreateDibSection(width, height, win::kNullHandle, reinterpret_cast<void**>(&bits));
    dc = win::CreateCompatibleDC(nullptr);
    previous = win::SelectObject(dc, bitmap);
  }
  ~DibContext() {
    // The DIB has to leave the context before it can be deleted.
    win::SelectObject(dc, previous);
    win::DeleteObject(bitmap);
    win::DeleteDC(dc);
  }
  win::HBITMAP bitmap = nullptr;
  uint32_t* bits = nullptr;
  win::HDC dc = nullptr;
  win::HGDIOBJ previous = nullptr;
};

// The invalid file handle asks for memory backed by the paging file instead of a file on disk. The
// caller closes the handle.
win::HANDLE NewSection(uint32_t bytes) {
  return win::CreateFileMappingW(win::kInvalidHandleValue, nullptr, win::kPageReadWrite, 0, bytes,
                                 nullptr);
}

TEST(DeviceContextCanvasTest, InitializeSetsTheSharedDrawingState) {
  win::HDC dc = win::CreateCompatibleDC(nullptr);
  // Moves the origin away from 0 first, so that the zeros read back below prove that it was reset.
  // The -1 start values likewise show that the query filled the point.
  win::SetBrushOrgEx(dc, 3, 4, nullptr);
  InitializeDeviceContext(dc);
  win::POINT origin = {-1, -1};
  win::GetBrushOrgEx(dc, &origin);
  EXPECT_EQ(win::GetGraphicsMode(dc), win::kGmAdvanced);
  EXPECT_EQ(win::GetStretchBltMode(dc), win::kHalftone);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
  EXPECT_EQ(win::GetArcDirection(dc), win::kAdClockwise);
  EXPECT_EQ(win::GetBkColor(dc), 0xFFFFFFu);
  EXPECT_EQ(win::GetTextColor(dc), 0u);
  EXPECT_EQ(win::GetDCBrushColor(dc), 0xFFFFFFu);
  EXPECT_EQ(win::GetDCPenColor(dc), 0u);
  EXPECT_EQ(win::GetBkMode(dc), win::kOpaque);
  EXPECT_EQ(win::GetROP2(dc), win::kR2CopyPen);

  // The six affine values all differ, so a swapped pair, such as the two skews, would show in the
  // comparison.
  const gfx2d::Matrix matrix = gfx2d::Matrix::MakeAll(2, 0.5f, 5, 0.25f, 3, 7, 0, 0, 1);
  LoadTransformToDeviceContext(dc, matrix);
  win::XFORM loaded = {};
  win::GetWorldTransform(dc, &loaded);
  EXPECT_EQ(loaded.eM11, matrix.scale_x());
  EXPECT_EQ(loaded.eM12, matrix.skew_y());
  EXPECT_EQ(loaded.eM21, matrix.skew_x());
  EXPECT_EQ(loaded.eM22, matrix.scale_y());
  EXPECT_EQ(loaded.eDx, matrix.trans_x());
  EXPECT_EQ(loaded.eDy, matrix.trans_y());
  win::DeleteDC(dc);
}

TEST(DeviceContextCanvasTest, TopDownHeader) {
  win::BITMAPINFOHEADER header;
  EXPECT_EQ(CreateTopDownBitmapInfo(7, 9, &header), 0);
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, 7);
  EXPECT_EQ(header.biHeight, -9);
  EXPECT_EQ(header.biPlanes, 1);
  EXPECT_EQ(header.biBitCount, 32);
  EXPECT_EQ(header.biCompression, win::kBiRgb);
  EXPECT_EQ(header.biXPelsPerMeter, 1);
}

TEST(DeviceContextCanvasTest, ZeroSizeDibIsAConsistentOneByOne) {
  // One zero side is enough to collapse the other: the height of 5 must come back as 1.
  DibContext dib(0, 5);
  ASSERT_NE(dib.bitmap, nullptr);
  win::BITMAP record;
  gfx2d::ImageInfo info = GetDeviceContextBitmapInfo(dib.dc, &record);
  EXPECT_EQ(info.width, 1);
  EXPECT_EQ(info.height, 1);

  GdiPixelAllocation pixels;
  ASSERT_TRUE(CreateDibBackedPixels(0, 5, false, win::kNullHandle, /*clear=*/true, &pixels));
  // One pixel of 4 bytes, taken from the adjusted width; the requested width would give 0.
  EXPECT_EQ(pixels.row_bytes, 4u);
  // No canvas has taken these pixels over, so the test runs their release itself.
  pixels.release(pixels.pixels, pixels.release_context);

  std::unique_ptr<gfx2d::Canvas> canvas =
      CreatePlatformCanvas(0, 5, true, win::kNullHandle, CanvasFailure::kReturnNull);
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->GetImageInfo().width, 1);
  EXPECT_EQ(canvas->GetImageInfo().height, 1);
  canvas->Clear(gfx2d::kColorWhite);
  // Reads the pixel back through the canvas's device context, which shows that the library's
  // drawing landed in the DIB selected there.
  gfx2d::Bitmap drawn = WrapDeviceContextBitmap(GetCanvasDeviceContext(canvas.get()));
  EXPECT_EQ(drawn.width(), 1);
  EXPECT_EQ(drawn.height(), 1);
  EXPECT_EQ(drawn.GetColor(0, 0), 0xffffffffu);
}

TEST(DeviceContextCanvasTest, SectionTooSmallForTheDibIsRefusedAndReported) {
  // Holds 48 bytes, three of the four rows; a 4 x 4 DIB needs 64.
  win::HANDLE section = NewSection(4 * 4 * 3);
  // The count may already include failures from earlier tests, so the increase is compared, not
  // the total.
  const uint64_t failures = LastFailedDib().count;
  void* pixels = nullptr;
  EXPECT_EQ(CreateDibSection(4, 4, section, &pixels), nullptr);
  FailedDibRecord failed = LastFailedDib();
  EXPECT_EQ(failed.count, failures + 1);
  EXPECT_EQ(failed.header.biWidth, 4);
  EXPECT_EQ(failed.header.biHeight, -4);
  EXPECT_EQ(failed.section, section);
  EXPECT_EQ(CreatePlatformCanvas(4, 4, true, section, CanvasFailure::kReturnNull), nullptr);
  // Without device contexts the same section is mapped directly, and that path must refuse the
  // size as well.
  EXPECT_EQ(
      internal::CreatePlatformCanvasWith(false, 4, 4, true, section, CanvasFailure::kReturnNull),
      nullptr);
  win::CloseHandle(section);
}

TEST(DeviceContextCanvasTest, OnlyTheAllocatorClears) {
  win::HANDLE section = NewSection(4 * 2 * 2);
  // A length of 0 maps the whole section, here 16 bytes or four pixels.
  auto* view = static_cast<uint32_t*>(win::MapViewOfFile(section, win::kFileMapWrite, 0, 0, 0));
  std::memset(view, 0x5a, 16);
  {
    // The canvas is not opaque, so this also shows that transparency alone does not cause clearing
    // of the base pixels.
    std::unique_ptr<gfx2d::Canvas> canvas =
        CreatePlatformCanvas(2, 2, false, section, CanvasFailure::kReturnNull);
    ASSERT_NE(canvas, nullptr);
    gfx2d::Pixmap pixmap;
    ASSERT_TRUE(canvas->PeekPixels(&pixmap));
    // Index 3 is the last pixel, (1, 1), of the 2 x 2 canvas.
    EXPECT_EQ(static_cast<uint32_t*>(pixmap.addr)[3], 0x5a5a5a5au);  // not cleared
    canvas->Clear(gfx2d::kColorBlack);
    EXPECT_EQ(view[3], 0xff000000u);  // drawn straight into the section
  }
  win::UnmapViewOfFile(view);
  win::CloseHandle(section);

  GdiPixelAllocation pixels;
  // The allocator is a temporary that is gone after this statement; the allocation carries its own
  // release callback and context, so it can still be freed below.
  ASSERT_TRUE(GdiPixelAllocator().AllocateHandle(gfx2d::ImageInfo::MakeN32Premul(2, 2), &pixels));
  EXPECT_EQ(static_cast<uint32_t*>(pixels.pixels)[3], 0u);
  EXPECT_EQ(win::GetGraphicsMode(static_cast<win::HDC>(pixels.raster_handle)), win::kGmAdvanced);
  pixels.release(pixels.pixels, pixels.release_context);
}

TEST(DeviceContextCanvasTest, CanvasDeviceContextCarriesMatrixAndClip) {
  EXPECT_EQ(GetCanvasDeviceContext(nullptr), nullptr);
  gfx2d::Bitmap plain;
  ASSERT_TRUE(plain.Allocate(gfx2d::ImageInfo::MakeN32Premul(4, 4)));
  // A raster canvas over an ordinary bitmap passes the first check in GetCanvasDeviceContext but
  // has no GdiPixelAllocator, so it yields no context.
  EXPECT_EQ(GetCanvasDeviceContext(CreateCanvasForBitmap(&plain).get()), nullptr);

  std::unique_ptr<gfx2d::Canvas> canvas =
      CreatePlatformCanvas(10, 8, true, win::kNullHandle, CanvasFailure::kReturnNull);
  ASSERT_NE(canvas, nullptr);
  canvas->Translate(3, 2);
  // The clip is given in local coordinates after the translation: (0, 0) - (4, 4) moved by (3, 2)
  // becomes (3, 2) - (7, 6), the box expected below.
  canvas->ClipRect(gfx2d::Rect::MakeLTRB(0, 0, 4, 4));
  win::HDC dc = GetCanvasDeviceContext(canvas.get());
  ASSERT_NE(dc, nullptr);
  win::XFORM transform = {};
  win::GetWorldTransform(dc, &transform);
  EXPECT_EQ(transform.eDx, 3.0f);
  EXPECT_EQ(transform.eDy, 2.0f);
  win::RECT clip = {};
  EXPECT_EQ(win::GetClipBox(dc, &clip), win::kSimpleRegion);
  EXPECT_EQ(clip, (win::RECT{3, 2, 7, 6}));
}

TEST(DeviceContextCanvasTest, SavedLayersHaveDibsAndContextsOfTheirOwn) {
  std::unique_ptr<gfx2d::Canvas> canvas =
      CreatePlatformCanvas(10, 8, true, win::kNullHandle, CanvasFailure::kReturnNull);
  ASSERT_NE(canvas, nullptr);
  canvas->Clear(gfx2d::kColorWhite);
  win::HDC base = GetCanvasDeviceContext(canvas.get());
  ASSERT_NE(base, nullptr);

  canvas->Translate(3, 2);
  const gfx2d::Rect bounds = gfx2d::Rect::MakeLTRB(1, 1, 5, 4);  // device (4, 3) - (8, 6)
  canvas->SaveLayer(&bounds, nullptr);
  win::HDC layer = GetCanvasDeviceContext(canvas.get());
  ASSERT_NE(layer, nullptr);
  EXPECT_NE(layer, base);
  win::BITMAP record;
  gfx2d::ImageInfo info = GetDeviceContextBitmapInfo(layer, &record);
  // The layer's DIB is as large as the device bounds, 8 - 4 by 6 - 3, not as large as the canvas.
  EXPECT_EQ(info.width, 4);
  EXPECT_EQ(info.height, 3);
  EXPECT_EQ(win::GetGraphicsMode(layer), win::kGmAdvanced);
  // The layer's context carries the matrix and clip relative to the layer's corner.
  win::XFORM transform = {};
  win::GetWorldTransform(layer, &transform);
  // The canvas translation of (3, 2) less the layer's corner at (4, 3) gives (-1, -1).
  EXPECT_EQ(transform.eDx, -1.0f);
  EXPECT_EQ(transform.eDy, -1.0f);
  win::RECT clip = {};
  EXPECT_EQ(win::GetClipBox(layer, &clip), win::kSimpleRegion);
  EXPECT_EQ(clip, (win::RECT{0, 0, 4, 3}));

  // The layer starts transparent; what the system draws through its context (here a copy to the
  // canvas's local (2, 2), layer pixel (1, 1)) lands on the base when the layer is restored.
  const auto* layer_bits = static_cast<const uint32_t*>(record.bmBits);
  EXPECT_EQ(layer_bits[0], 0u);
  DibContext red(1, 1);
  red.bits[0] = 0xffff0000;
  CopyDeviceContextRect(red.dc, layer, 2, 2, true, {0, 0, 1, 1}, gfx2d::Matrix());
  // The layer is 4 pixels wide, so pixel (1, 1) is at index 4 x 1 + 1.
  EXPECT_EQ(layer_bits[4 + 1], 0xffff0000u);
  canvas->Restore();
  // The mode query returns 0 for a handle that is no longer valid; layer serves here as a stale
  // value and nothing is drawn through it.
  EXPECT_EQ(win::GetGraphicsMode(layer), 0);  // the layer's context is gone
  EXPECT_EQ(GetCanvasDeviceContext(canvas.get()), base);
  gfx2d::Bitmap drawn = WrapDeviceContextBitmap(base);
  // Layer pixel (1, 1) plus the corner (4, 3) is base pixel (5, 4). Layer pixel (0, 0) stayed
  // transparent, so the white under it at (4, 3) remains.
  EXPECT_EQ(drawn.GetColor(5, 4), 0xffff0000u);
  EXPECT_EQ(drawn.GetColor(4, 3), 0xffffffffu);
}

TEST(DeviceContextCanvasTest, WithoutGdiTheCanvasNeedsASection) {
  EXPECT_EQ(internal::CreatePlatformCanvasWith(false, 2, 2, true, win::kNullHandle,
                                               CanvasFailure::kReturnNull),
            nullptr);
  win::HANDLE section = NewSection(16);
  std::unique_ptr<gfx2d::Canvas> canvas =
      internal::CreatePlatformCanvasWith(false, 2, 2, true, section, CanvasFailure::kReturnNull);
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(GetCanvasDeviceContext(canvas.get()), nullptr);  // no device context to hand out
  canvas->Clear(gfx2d::kColorWhite);
  canvas.reset();  // unmaps the view; the section keeps the pixels
  // A new view is mapped after the canvas has gone, so the white pixel must come from the section
  // itself.
  auto* view = static_cast<uint32_t*>(win::MapViewOfFile(section, win::kFileMapRead, 0, 0, 0));
  EXPECT_EQ(view[0], 0xffffffffu);
  win::UnmapViewOfFile(view);
  win::CloseHandle(section);
}

TEST(DeviceContextCanvasDeathTest, FailureKindZeroStopsTheProcess) {
  // With neither device contexts nor a section there is nothing to draw into, so creation is sure
  // to fail and the failure kind decides the outcome. The death test runs the call in a child
  // process.
  EXPECT_DEATH(internal::CreatePlatformCanvasWith(false, 2, 2, true, win::kNullHandle,
                                                  CanvasFailure::kStopProcess),
               "");
}

TEST(DeviceContextCanvasTest, CopyRectOpaqueOrBlendedAndRestoresTheSourceTransform) {
  for (bool opaque : {true, false}) {
    DibContext source(2, 1), destination(2, 1);
    InitializeDeviceContext(source.dc);
    // Premultiplied red at about half alpha: 0x40 is already scaled by 0x80.
    source.bits[0] = 0x80400000;
    source.bits[1] = 0x80400000;
    destination.bits[0] = destination.bits[1] = 0xff0000ff;
    // An offset of 9 lies beyond the 2-pixel source, so the copy finds its pixel only if the
    // transform is set aside meanwhile.
    const gfx2d::Matrix matrix = gfx2d::Matrix::MakeTranslate(9, 0);
    LoadTransformToDeviceContext(source.dc, matrix);
    CopyDeviceContextRect(source.dc, destination.dc, 1, 0, opaque, {0, 0, 1, 1}, matrix);
    EXPECT_EQ(destination.bits[0], 0xff0000ffu);
    // Blending adds the destination scaled by 255 - 128 = 127: blue becomes 0x7f, red stays 0x40
    // and alpha is 0x80 + 0x7f = 0xff. The opaque copy carries the source value over unchanged,
    // alpha included.
    EXPECT_EQ(destination.bits[1], opaque ? 0x80400000u : 0xff40007fu);
    win::XFORM after = {};
    win::GetWorldTransform(source.dc, &after);
    EXPECT_EQ(after.eDx, 9.0f);
  }
}

TEST(DeviceContextCanvasTest, WrappedSurfaceAndBitmapUseTheDibPixels) {
  DibContext dib(3, 2);
  base::RefPtr<gfx2d::RasterSurface> surface = WrapDeviceContextSurface(dib.dc);
  ASSERT_TRUE(surface);
  surface->canvas()->Clear(0xff00ff00);
  // Index 5 is the last pixel, (2, 1), of the 3 x 2 DIB, so the clear must have covered both rows.
  EXPECT_EQ(dib.bits[5], 0xff00ff00u);
  gfx2d::Bitmap bitmap = WrapDeviceContextBitmap(dib.dc);
  // Equal addresses show that the bitmap is a view of the DIB and not a copy.
  EXPECT_EQ(bitmap.pixels(), reinterpret_cast<uint8_t*>(dib.bits));
  EXPECT_EQ(bitmap.row_bytes(), 12u);
  EXPECT_TRUE(bitmap.IsPremultiplied());

  // A context holding only its stock bitmap has no pixels to wrap.
  win::HDC empty = win::CreateCompatibleDC(nullptr);
  EXPECT_FALSE(WrapDeviceContextSurface(empty));
  EXPECT_TRUE(WrapDeviceContextBitmap(empty).IsNull());
  win::DeleteDC(empty);
}

}  // namespace
}  // namespace app
