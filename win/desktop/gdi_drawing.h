// Drawing into the DIBs of memory device contexts (win/desktop/gdi.h) beyond copies: the screen's
// context and its DPI, compatible and initialised bitmaps, reading bitmap rows, stretching,
// filling, and text in the fonts of CreateFontIndirectW.
//
//   win::HDC screen = win::GetDC(nullptr);
//   const int dpi = win::GetDeviceCaps(screen, win::kLogPixelsY);     // the system DPI
//   win::HBITMAP bitmap = win::CreateCompatibleBitmap(screen, 200, 50);
//   win::HDC dc = win::CreateCompatibleDC(screen);
//   win::SelectObject(dc, bitmap);
//   win::SelectObject(dc, font);
//   win::RECT box = {0, 0, 200, 50};
//   win::DrawTextW(dc, u"Saved", -1, &box, win::kDtSingleLine | win::kDtEndEllipsis);
//   win::ReleaseDC(nullptr, screen);
//
// Every bitmap is a 32-bit top-down DIB (compatible bitmaps too). Text is the desktop's face
// (win/desktop/desktop_text.h) at the font's pixel size, whatever its face name or weight: a negative
// height is the em size, a positive one the cell height. Glyphs are blended over the pixels in
// the context's text colour; the background mode is always transparent. Any thread may call;
// a context belongs to one thread at a time.

#ifndef WIN_DESKTOP_GDI_DRAWING_H_
#define WIN_DESKTOP_GDI_DRAWING_H_

#include <cstdint>

#include "win/desktop/gdi.h"

namespace win {

struct SIZE {
  LONG cx;
  LONG cy;
};

inline constexpr int kLogPixelsX = 88;   // LOGPIXELSX
inline constexpr int kLogPixelsY = 90;   // LOGPIXELSY
inline constexpr DWORD kCbmInit = 4;     // CBM_INIT
inline constexpr int kColorOnColor = 3;  // COLORONCOLOR

inline constexpr UINT kDtLeft = 0x0000;         // DT_LEFT
inline constexpr UINT kDtWordBreak = 0x0010;    // DT_WORDBREAK
inline constexpr UINT kDtSingleLine = 0x0020;   // DT_SINGLELINE
inline constexpr UINT kDtNoPrefix = 0x0800;     // DT_NOPREFIX
inline constexpr UINT kDtEditControl = 0x2000;  // DT_EDITCONTROL
inline constexpr UINT kDtEndEllipsis = 0x8000;  // DT_END_ELLIPSIS
inline constexpr UINT kDtCalcRect = 0x0400;     // DT_CALCRECT

struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  char16_t tmFirstChar;
  char16_t tmLastChar;
  char16_t tmDefaultChar;
  char16_t tmBreakChar;
  std::uint8_t tmItalic;
  std::uint8_t tmUnderlined;
  std::uint8_t tmStruckOut;
  std::uint8_t tmPitchAndFamily;
  std::uint8_t tmCharSet;
};
static_assert(sizeof(TEXTMETRICW) == 60);

// A context for drawing on the screen (a memory context of its own; `window` is ignored), given
// back with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// kLogPixelsX and kLogPixelsY: the system DPI, 96 (monitors' own DPIs come from
// GetDpiForMonitor); 0 for other indexes.
int GetDeviceCaps(HDC dc, int index);

// A zeroed 32-bit bitmap; null for a size not above 0 or too large.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A 32-bit bitmap of the header's size; with kCbmInit its pixels are copied from `bits` (rows
// as the header's height orders them). Null for a header that is not 32 bits uncompressed.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// With null `bits`: fills the header's size, 32 bits and biSizeImage, and gives 1. Otherwise
// copies `lines` rows from `start` as the header's height orders them (a negative height:
// top-down) and gives the rows copied; 0 on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage);
// Copies the source rectangle onto the destination rectangle, scaled: HALFTONE averages the
// source pixels each destination pixel covers, other modes take the nearest one. SRCCOPY only.
BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int source_x,
                int source_y, int source_width, int source_height, DWORD rop);
BOOL GdiFlush();
// Fills the rectangle of the selected bitmap with the brush's colour, opaque.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// The metrics of the selected font: ascent and descent of the face, the height their sum, the
// average width that of "x".
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// The advance of the text (count -1: up to its NUL) and the font's height.
BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size);
// Draws text in the rectangle from its top left: one line (kDtSingleLine), or lines broken at
// spaces (kDtWordBreak), as many whole lines as fit; kDtEndEllipsis ends text cut off with an
// ellipsis. Gives the height of the lines drawn. kDtCalcRect measures only and sets the
// rectangle's bottom.
int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format);
// Draws one line with its top left at (x, y), cut to `rect` when given.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text,
                 UINT count, const int* dx);

}  // namespace win

#endif  // WIN_DESKTOP_GDI_DRAWING_H_
