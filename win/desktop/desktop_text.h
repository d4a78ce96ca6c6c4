// The text the headless desktop draws itself: window captions, the taskbar, popup menus and
// dialogs (win/desktop/window_surface.h, win/desktop/system_pictures.h), and the face the widget layer draws its
// own labels with.
//
//   win::SurfaceImage image = ...;
//   const int size = win::DesktopTextSize(dpi);                       // 12 pixels at 96 DPI
//   const std::u16string title = win::FitDesktopText(u"Report", size, 200);
//   win::DrawDesktopText(&image, title, 8, 20, size, 0xFFFFFFFF, {0, 0, 200, 31});
//
// One face, read by its path from the bootstrap's font package (no font matching, so every
// machine with the package draws the same pixels), rendered unhinted through the operating
// system's font service (win/desktop/font_service.h) with every glyph placed at a whole pixel. Text is
// UTF-16; a code point the face lacks draws its missing glyph. When the face cannot be read,
// nothing is drawn and every width is 0: the desktop works on without text.
//
// Any thread may call; the face is opened once, on first use.

#ifndef WIN_DESKTOP_DESKTOP_TEXT_H_
#define WIN_DESKTOP_DESKTOP_TEXT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "win/desktop/font_service.h"
#include "win/geometry.h"
#include "win/desktop/window_surface.h"

namespace win {

inline constexpr char kDesktopFontPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The size of the desktop's text in pixels per em at 96 DPI.
inline constexpr int kDesktopTextSize = 12;

// The face, or null when its file cannot be read as a font.
std::shared_ptr<FontFace> GetDesktopFontFace();

// kDesktopTextSize scaled to `dpi` (96 for 0), rounded, at least 1.
int DesktopTextSize(UINT dpi);

// The ascent and descent (both positive) of the face at `pixel_size`, rounded up; 0 without a
// face.
int DesktopTextAscent(int pixel_size);
int DesktopTextDescent(int pixel_size);

// The width in pixels that DrawDesktopText advances for `text`.
int MeasureDesktopText(std::u16string_view text, int pixel_size);

// `text` when it fits in `width` pixels, else its longest start that fits with "..." (U+2026)
// after it, else the empty text. The text is measured once, as far as the room reaches, so a
// caption of any length costs no more than the part of it that could be shown.
std::u16string FitDesktopText(std::u16string_view text, int pixel_size, int width);

// How many glyph advances the measures of this process have read so far (MeasureDesktopText,
// FitDesktopText and DrawDesktopText each read one per code point): lets tests see the work a
// measure did.
std::uint64_t DesktopTextAdvancesMeasured();

// Draws `text` with the origin of its baseline at (x, baseline) in the opaque colour `color`
// (0xFFRRGGBB), blended by the glyphs' coverage over the premultiplied pixels of `image` and cut
// to `clip` (in the image's pixels; the image's own bounds cut too).
void DrawDesktopText(SurfaceImage* image, std::u16string_view text, int x, int baseline,
                     int pixel_size, std::uint32_t color, const RECT& clip);

}  // namespace win

#endif  // WIN_DESKTOP_DESKTOP_TEXT_H_
