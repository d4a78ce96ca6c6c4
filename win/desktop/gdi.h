// Memory device contexts and 32-bit DIB sections of our Windows layer, over the headless desktop.
//
//   win::BITMAPINFO info = {};
//   info.bmiHeader = {40, 64, -32, 1, 32, win::kBiRgb, 0, 1, 1, 0, 0};  // top-down rows
//   void* bits = nullptr;
//   win::HBITMAP dib = win::CreateDIBSection(nullptr, &info, win::kDibRgbColors, &bits,
//                                            win::kNullHandle, 0);
//   win::HDC dc = win::CreateCompatibleDC(nullptr);
//   win::HGDIOBJ old = win::SelectObject(dc, dib);
//   ...  // draw into `bits`, blit with BitBlt / AlphaBlend
//   win::SelectObject(dc, old);
//   win::DeleteObject(dib);
//   win::DeleteDC(dc);
//
// What is here: memory device contexts with their drawing state (graphics and stretch modes,
// brush origin, arc direction, colours, background mode, raster operation), world transforms in
// the advanced graphics mode, rectangular clip regions, selection and object queries, and copies
// between the DIBs selected in two contexts: BitBlt with SRCCOPY and AlphaBlend without
// stretching. DIB sections are 32 bits per pixel, uncompressed and top-down (a negative height);
// their pixels are fresh zeroed memory or a view of a shared section (win/kernel/file_mapping.h).
// Blits honour translations of the world transform and refuse any other transform.
//
// Handles are checked against a process-wide table, so a stale or foreign handle fails rather
// than crashes. A device context belongs to one thread at a time; the table is thread-safe.

#ifndef WIN_DESKTOP_GDI_H_
#define WIN_DESKTOP_GDI_H_

#include <cstdint>

#include "win/geometry.h"
#include "win/kernel/handles.h"
#include "win/desktop/message_queue.h"
#include "win/desktop/system_metrics.h"

namespace win {

struct GdiObject;
struct DeviceContext;
using HGDIOBJ = GdiObject*;
using HBITMAP = GdiObject*;
using HRGN = GdiObject*;
using HFONT = GdiObject*;
using HDC = DeviceContext*;
using COLORREF = DWORD;
using LONG = std::int32_t;
using WORD = std::uint16_t;
using UINT = std::uint32_t;

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  std::uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;  // always positive
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;  // null for a bitmap that is no DIB section
};
static_assert(sizeof(BITMAP) == 32);

// A brush's description (the size of the system's record on 64-bit machines).
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  std::uintptr_t lbHatch;
};
static_assert(sizeof(LOGBRUSH) == 16);

struct XFORM {
  float eM11, eM12, eM21, eM22, eDx, eDy;
};

struct BLENDFUNCTION {
  std::uint8_t BlendOp, BlendFlags, SourceConstantAlpha, AlphaFormat;
};

inline constexpr DWORD kBiRgb = 0;                   // BI_RGB
inline constexpr UINT kDibRgbColors = 0;             // DIB_RGB_COLORS
inline constexpr int kGmCompatible = 1;              // GM_COMPATIBLE
inline constexpr int kGmAdvanced = 2;                // GM_ADVANCED
inline constexpr int kBlackOnWhite = 1;              // BLACKONWHITE
inline constexpr int kHalftone = 4;                  // HALFTONE
inline constexpr int kAdCounterClockwise = 1;        // AD_COUNTERCLOCKWISE
inline constexpr int kAdClockwise = 2;               // AD_CLOCKWISE
inline constexpr int kTransparent = 1;               // TRANSPARENT
inline constexpr int kOpaque = 2;                    // OPAQUE
inline constexpr int kR2CopyPen = 13;                // R2_COPYPEN
inline constexpr DWORD kSrcCopy = 0xCC0020;          // SRCCOPY
inline constexpr std::uint8_t kAcSrcOver = 0;        // AC_SRC_OVER
inline constexpr std::uint8_t kAcSrcAlpha = 1;       // AC_SRC_ALPHA
inline constexpr UINT kObjBrush = 2;                 // OBJ_BRUSH
inline constexpr UINT kObjBitmap = 7;                // OBJ_BITMAP
inline constexpr UINT kObjFont = 6;                  // OBJ_FONT
inline constexpr UINT kBsSolid = 0;                  // BS_SOLID
inline constexpr int kNullRegion = 1;                // NULLREGION
inline constexpr int kSimpleRegion = 2;              // SIMPLEREGION
inline constexpr int kRegionError = 0;               // ERROR
inline constexpr COLORREF kClrInvalid = 0xFFFFFFFF;  // CLR_INVALID

// A memory context (only null, the screen, is accepted as the model) holding the 1 x 1 stock
// bitmap, in the compatible graphics mode.
HDC CreateCompatibleDC(HDC model);
// False for a context that is not ours. The selected bitmap stays alive and is free again.
BOOL DeleteDC(HDC dc);

// A DIB section as the header describes it. `dc` and `usage` are not used beyond the check that
// usage is DIB_RGB_COLORS. With a section, the pixels are a view of it at `offset` and the view
// must fit; without, they are fresh zeroed memory. Null (invalid parameter) for anything but a
// 40-byte header of positive width, negative height, 1 plane, 32 bits and BI_RGB, or a size past
// 2^31 bytes; null (not enough memory, access denied) when the memory or view cannot be had.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// A solid brush of the colour (0x00BBGGRR; the top byte is ignored).
HBRUSH CreateSolidBrush(COLORREF color);
// The colour of a live solid brush; false (and `color` untouched) for anything else.
bool GetSolidBrushColor(HBRUSH brush, COLORREF* color);
// A COLORREF's colour as an opaque pixel 0xFFRRGGBB (win/desktop/window_surface.h).
inline std::uint32_t ColorRefToPixel(COLORREF color) {
  return 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
// A rectangular region (the corners are put in order).
HRGN CreateRectRgn(int left, int top, int right, int bottom);
// False for a stock object, a bitmap selected in a context, or a handle that is not ours. A
// brush a window class still names may be deleted; the class then paints no brush.
BOOL DeleteObject(HGDIOBJ object);
// Bitmaps and fonts: selects `object` and returns the bitmap (or font) that was selected; null
// when it is neither (a brush too: contexts draw with their DC brush colour) or a bitmap already
// selected in another context. Regions go through SelectClipRgn. A context starts with a stock
// font, the message font (12 pixels, regular); a deleted font that is still selected reads as it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// The selected object of a kind (OBJ_BITMAP or OBJ_FONT).
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// A font of the description, drawn by win/gdi_text.h. Null for a null description.
HFONT CreateFontIndirectW(const LOGFONTW* font);
// Bitmaps, brushes and fonts: fills up to `size` bytes of a BITMAP, a LOGBRUSH (style kBsSolid,
// the colour, hatch 0) or a LOGFONTW and returns the bytes written; with a null buffer returns
// the size of the record. 0 for a handle that is not ours or a region.
int GetObjectW(HGDIOBJ object, int size, void* buffer);

// A copy of the region becomes the clip; null clears the clip. The region type, or ERROR.
int SelectClipRgn(HDC dc, HRGN region);
// The clip rectangle (the whole bitmap without a clip); the region type, or ERROR.
int GetClipBox(HDC dc, RECT* box);

// Drawing state; each setter returns the previous value (0, or CLR_INVALID for colours, on
// failure).
int SetGraphicsMode(HDC dc, int mode);
int GetGraphicsMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetBrushOrgEx(HDC dc, POINT* origin);
int SetArcDirection(HDC dc, int direction);
int GetArcDirection(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
COLORREF GetDCBrushColor(HDC dc);
COLORREF SetDCPenColor(HDC dc, COLORREF color);
COLORREF GetDCPenColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);

// Only in the advanced graphics mode (false otherwise).
BOOL SetWorldTransform(HDC dc, const XFORM* transform);
BOOL GetWorldTransform(HDC dc, XFORM* transform);

// Copies the source rectangle to the destination, clipped to both bitmaps and the destination's
// clip. Only SRCCOPY; false when either context has no DIB or a transform beyond translation.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int source_x,
            int source_y, DWORD rop);
// Premultiplied source-over of the source rectangle (scaled by the constant alpha) onto the
// destination, clipped as BitBlt. The sizes must match (no stretching); per-pixel alpha only.
BOOL AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int source_x,
                int source_y, int source_width, int source_height, BLENDFUNCTION blend);

}  // namespace win

#endif  // WIN_DESKTOP_GDI_H_
