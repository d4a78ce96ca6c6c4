/*
 * Draws text, fills and scales in software, directly on the 32-bit pixels of the bitmap selected
 * in a memory context. The drawing functions look that bitmap up through SelectedPixels at each
 * call and keep no pointer to it afterwards, so a bitmap with pixels must be selected first. New
 * bitmaps come from MakeDib, whose rows run top to bottom without padding, the layout that
 * Pixels::At relies on. Text goes from TextOf, through line breaking when asked for, to DrawLine,
 * which takes size and colour from the context.
 */
#include "win/desktop/gdi_drawing.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "win/desktop/desktop_text.h"
#include "win/last_error.h"
#include "win/desktop/monitors.h"

namespace win {

namespace {

// 2^28 pixels of 4 bytes are 2^30 bytes, so the byte count of the largest bitmap still fits in 32
// bits.
constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 28;

// The pixels of the bitmap selected in `dc`: rows top to bottom, `width` values each.
struct Pixels {
  // Borrowed from the bitmap, so valid only while the bitmap exists.
  std::uint32_t* bits = nullptr;
  int width = 0;
  int height = 0;
  std::uint32_t* At(int x, int y) const {
    // There is no bounds check: callers clamp first. At a width of 200, (3, 2) is index 403. The
    // row step is the width itself, since 32-bit rows need no padding.
    return bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x;
  }
};

// Fails for a bitmap whose record has no pixel pointer, such as the stock bitmap of a fresh
// context, and leaves `out` unchanged then.
bool BitmapPixels(HBITMAP bitmap, Pixels* out) {
  BITMAP record = {};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof(record), &record) != sizeof(record) ||
      record.bmBits == nullptr || record.bmBitsPixel != 32) {
    return false;
  }
  *out = {static_cast<std::uint32_t*>(record.bmBits), record.bmWidth, record.bmHeight};
  return true;
}

bool SelectedPixels(HDC dc, Pixels* out) {
  return BitmapPixels(GetCurrentObject(dc, kObjBitmap), out);
}

HBITMAP MakeDib(int width, int height, void** bits) {
  // The product is taken in 64 bits because two valid sides can overflow an int: 70000 x 70000 is
  // 4.9 billion.
  if (width <= 0 || height <= 0 ||
      static_cast<std::int64_t>(width) * static_cast<std::int64_t>(height) > kMaxBitmapPixels) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  BITMAPINFO info = {};
  // The negated height asks for top-down rows.
  info.bmiHeader = {40, width, -height, 1, 32, kBiRgb, 0, 1, 1, 0, 0};
  return CreateDIBSection(nullptr, &info, kDibRgbColors, bits, kNullHandle, 0);
}

// The em size of a font description.
int PixelSize(const LOGFONTW& font) {
  if (font.lfHeight < 0) return -font.lfHeight;
  if (font.lfHeight == 0) return kDesktopTextSize;
  // A cell height: the em that gives that ascent plus descent.
  const int reference = 1000;
  // The cell is measured at a large em so that integer rounding hardly matters. If it came to 1250
  // for an em of 1000, a cell height of 20 would give 20 * 1000 / 1250 = 16.
  const int cell = DesktopTextAscent(reference) + DesktopTextDescent(reference);
  if (cell <= 0) return font.lfHeight;
  return std::max(1, font.lfHeight * reference / cell);
}

// Falls back to the desktop text size when the context yields no font record.
int SelectedPixelSize(HDC dc) {
  LOGFONTW font = {};
  if (GetObjectW(GetCurrentObject(dc, kObjFont), sizeof(font), &font) != sizeof(font)) {
    return kDesktopTextSize;
  }
  return PixelSize(font);
}

// A null text counts as empty whatever the count is; a negative count reads up to the NUL.
std::u16string TextOf(const char16_t* text, int count) {
  if (text == nullptr) return std::u16string();
  if (count < 0) return std::u16string(text);
  return std::u16string(text, static_cast<std::size_t>(count));
}

// Draws `text` with its top left at (x, top) in the context's text colour, cut to `clip`.
void DrawLine(HDC dc, const std::u16string& text, int x, int top, const RECT& clip) {
  Pixels pixels;
  if (text.empty() || !SelectedPixels(dc, &pixels)) return;
  const int size = SelectedPixelSize(dc);
  // The clip is narrowed to the bitmap here, which is what keeps the unchecked row copies below in
  // bounds.
  RECT cut = {std::max<LONG>(clip.left, 0), std::max<LONG>(clip.top, 0),
              std::min<LONG>(clip.right, pixels.width), std::min<LONG>(clip.bottom, pixels.height)};
  if (cut.left >= cut.right || cut.top >= cut.bottom) return;
  // The glyphs are drawn into a copy of the cut rectangle and copied back.
  SurfaceImage image;
  image.width = cut.right - cut.left;
  image.height = cut.bottom - cut.top;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  // The present pixels must be copied in before drawing, because glyphs are blended over them.
  for (int row = 0; row < image.height; ++row) {
    std::memcpy(&image.pixels[static_cast<std::size_t>(row) * image.width],
                pixels.At(cut.left, cut.top + row), static_cast<std::size_t>(image.width) * 4);
  }
  // Positions become relative to the cut: with x 12 and a cut starting at 10, the text starts at
  // 2. Adding the ascent turns the top of the line into the baseline.
  DrawDesktopText(&image, text, x - cut.left, top - cut.top + DesktopTextAscent(size), size,
                  ColorRefToPixel(GetTextColor(dc)), {0, 0, image.width, image.height});
  for (int row = 0; row < image.height; ++row) {
    std::memcpy(pixels.At(cut.left, cut.top + row),
                &image.pixels[static_cast<std::size_t>(row) * image.width],
                static_cast<std::size_t>(image.width) * 4);
  }
}

// Breaks `text` into lines of at most `width` pixels at spaces (a word wider than a line is
// broken between characters); explicit line breaks end a line.
std::vector<std::u16string> BreakLines(const std::u16string& text, int size, int width) {
  std::vector<std::u16string> lines;
  std::u16string line;
  std::size_t i = 0;
  // Spaces at the end of a line are dropped, so they don't count in its drawn width.
  auto flush = [&] {
    while (!line.empty() && line.back() == u' ') line.pop_back();
    lines.push_back(line);
    line.clear();
  };
  // Each pass either consumes input or flushes a non-empty line, so the loop ends. `i` stays at
  // the start of a word until that word has been placed.
  while (i < text.size()) {
    if (text[i] == u'\n') {
      flush();
      ++i;
      continue;
    }
    if (text[i] == u'\r') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] != u' ' && text[end] != u'\n') ++end;
    std::u16string word = text.substr(i, end - i);
    const std::u16string candidate = line + word;
    // An empty line accepts any word here, so that a word too wide for a whole line reaches the
    // splitting branch instead of flushing forever.
    if (MeasureDesktopText(candidate, size) <= width || line.empty()) {
      if (line.empty() && MeasureDesktopText(word, size) > width) {
        // Too long for any line: as many characters as fit, at least one.
        std::size_t fit = 1;
        // Starting at one character guarantees progress even at width 0.
        while (fit < word.size() && MeasureDesktopText(word.substr(0, fit + 1), size) <= width) {
          ++fit;
        }
        line = word.substr(0, fit);
        i += fit;
        flush();
        continue;
      }
      line = candidate;
    } else {
      // The word isn't consumed: the next pass tries it again on an empty line. For "aa bb" where
      // only "aa " fits, this pushes "aa" and then places "bb".
      flush();
      continue;
    }
    i = end;
    // The spaces after a word are kept on the line, so the next candidate is measured with them.
    while (i < text.size() && text[i] == u' ') {
      line += u' ';
      ++i;
    }
  }
  // Empty text still gives one empty line, so callers can rely on at least one; a final line break
  // adds no line of its own.
  if (!line.empty() || lines.empty()) flush();
  return lines;
}

}  // namespace

// Each call creates a new context, so each needs its own ReleaseDC, which deletes it.
HDC GetDC(HWND) { return CreateCompatibleDC(nullptr); }

int ReleaseDC(HWND, HDC dc) { return DeleteDC(dc) ? 1 : 0; }

int GetDeviceCaps(HDC dc, int index) {
  // The system DPI: what the desktop had at start, whatever the monitors do later.
  (void)dc;
  return index == kLogPixelsX || index == kLogPixelsY ? static_cast<int>(kDefaultDpi) : 0;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  void* bits = nullptr;
  return MakeDib(width, height, &bits);
}

// The context, the info and the usage are ignored; only the header describes the rows in `bits`.
HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO*, UINT) {
  if (header == nullptr || header->biBitCount != 32 || header->biCompression != kBiRgb) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  const int width = header->biWidth;
  const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  void* pixels = nullptr;
  HBITMAP bitmap = MakeDib(width, height, &pixels);
  // Without the init flag or source bits, the bitmap is returned with its pixels as created.
  if (bitmap == nullptr || (init & kCbmInit) == 0 || bits == nullptr) return bitmap;
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    // A positive height means the source is bottom-up: with 3 rows, target row 0 reads source row
    // 2.
    const int from = header->biHeight < 0 ? y : height - 1 - y;
    std::memcpy(static_cast<std::uint8_t*>(pixels) + row * y,
                static_cast<const std::uint8_t*>(bits) + row * from, row);
  }
  return bitmap;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) {
  Pixels pixels;
  if (info == nullptr || !BitmapPixels(bitmap, &pixels)) return 0;
  BITMAPINFOHEADER& header = info->bmiHeader;
  if (bits == nullptr) {
    // The height is reported as positive, so a caller that passes this header back unchanged
    // receives bottom-up rows.
    header.biWidth = pixels.width;
    header.biHeight = pixels.height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = kBiRgb;
    header.biSizeImage = static_cast<DWORD>(pixels.width) * pixels.height * 4;
    return 1;
  }
  if (header.biBitCount != 32 || header.biWidth != pixels.width) return 0;
  // Only the sign of the header's height matters here; the row count comes from the bitmap.
  const bool top_down = header.biHeight < 0;
  const std::size_t row = static_cast<std::size_t>(pixels.width) * 4;
  int copied = 0;
  // `start` counts in the header's order: for a bottom-up read of 10 rows, start 0 is bitmap row
  // 9. Rows beyond the bitmap are left out, so the result can be less than `lines`.
  for (UINT i = 0; i < lines && start + i < static_cast<UINT>(pixels.height); ++i) {
    const int line = static_cast<int>(start + i);
    const int source = top_down ? line : pixels.height - 1 - line;
    std::memcpy(static_cast<std::uint8_t*>(bits) + row * i, pixels.At(0, source), row);
    ++copied;
  }
  return copied;
}

// Walks the destination pixels and maps each back to a source range, so shrinking and enlarging
// share one loop and no destination pixel is skipped by scaling.
BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int source_x,
                int source_y, int source_width, int source_height, DWORD rop) {
  Pixels to;
  Pixels from;
  if (rop != kSrcCopy || width <= 0 || height <= 0 || source_width <= 0 || source_height <= 0 ||
      !SelectedPixels(destination, &to) || !SelectedPixels(source, &from)) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  const bool halftone = GetStretchBltMode(destination) == kHalftone;
  for (int dy = 0; dy < height; ++dy) {
    const int ty = y + dy;
    if (ty < 0 || ty >= to.height) continue;
    // The source rows this row covers: [y0, y1).
    const std::int64_t y0 = source_y + static_cast<std::int64_t>(dy) * source_height / height;
    std::int64_t y1 = source_y + static_cast<std::int64_t>(dy + 1) * source_height / height;
    // When enlarging, a range can be empty: 2 rows to 4 gives [0, 0) for the first, which becomes
    // [0, 1).
    if (y1 <= y0) y1 = y0 + 1;
    for (int dx = 0; dx < width; ++dx) {
      const int tx = x + dx;
      if (tx < 0 || tx >= to.width) continue;
      const std::int64_t x0 = source_x + static_cast<std::int64_t>(dx) * source_width / width;
      std::int64_t x1 = source_x + static_cast<std::int64_t>(dx + 1) * source_width / width;
      if (x1 <= x0) x1 = x0 + 1;
      // Other modes take the first pixel of the range, so 4 columns shrunk to 2 read columns 0 and
      // 2.
      if (!halftone) {
        x1 = x0 + 1;
        y1 = y0 + 1;
      }
      std::uint64_t sum[4] = {0, 0, 0, 0};
      std::uint64_t n = 0;
      for (std::int64_t sy = y0; sy < y1; ++sy) {
        if (sy < 0 || sy >= from.height) continue;
        for (std::int64_t sx = x0; sx < x1; ++sx) {
          if (sx < 0 || sx >= from.width) continue;
          const std::uint32_t p = *from.At(static_cast<int>(sx), static_cast<int>(sy));
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
          ++n;
        }
      }
      // The range lies wholly outside the source, so the destination pixel keeps its value; this
      // also avoids dividing by zero.
      if (n == 0) continue;
      std::uint32_t value = 0;
      for (int c = 0; c < 4; ++c) {
        // Adding half of n rounds to nearest: channel values 1 and 2 give (3 + 1) / 2 = 2. Alpha
        // is averaged like the colours.
        value |= static_cast<std::uint32_t>((sum[c] + n / 2) / n) << (8 * c);
      }
      *to.At(tx, ty) = value;
    }
    if (!halftone) y1 = y0 + 1;
  }
  return 1;
}

// The drawing functions here write their pixels before they return, so nothing waits to be
// flushed.
BOOL GdiFlush() { return 1; }

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  COLORREF color = 0;
  Pixels pixels;
  if (rect == nullptr || !GetSolidBrushColor(brush, &color) || !SelectedPixels(dc, &pixels)) {
    return 0;
  }
  const std::uint32_t value = ColorRefToPixel(color);
  // Right and bottom are exclusive. A rectangle that is empty or outside the bitmap writes nothing
  // and still counts as success.
  for (int y = std::max<LONG>(rect->top, 0); y < std::min<LONG>(rect->bottom, pixels.height); ++y) {
    for (int x = std::max<LONG>(rect->left, 0); x < std::min<LONG>(rect->right, pixels.width);
         ++x) {
      *pixels.At(x, y) = value;
    }
  }
  return 1;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  if (metrics == nullptr || GetCurrentObject(dc, kObjFont) == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  LOGFONTW font = {};
  GetObjectW(GetCurrentObject(dc, kObjFont), sizeof(font), &font);
  const int size = PixelSize(font);
  *metrics = {};
  metrics->tmAscent = DesktopTextAscent(size);
  metrics->tmDescent = DesktopTextDescent(size);
  metrics->tmHeight = metrics->tmAscent + metrics->tmDescent;
  // The part of the line height beyond the em size, never below zero.
  metrics->tmInternalLeading = std::max<LONG>(0, metrics->tmHeight - size);
  metrics->tmAveCharWidth = MeasureDesktopText(u"x", size);
  metrics->tmMaxCharWidth = MeasureDesktopText(u"W", size);
  // A weight of 0 means "don't care" in a font description and is reported as normal, 400.
  metrics->tmWeight = font.lfWeight == 0 ? 400 : font.lfWeight;
  metrics->tmDigitizedAspectX = metrics->tmDigitizedAspectY = 96;
  metrics->tmFirstChar = 0x20;
  metrics->tmLastChar = 0xFFFC;
  metrics->tmDefaultChar = u'?';
  metrics->tmBreakChar = u' ';
  // Failing on a zero height matters to DrawTextW, which divides by it.
  return metrics->tmHeight > 0 ? 1 : 0;
}

// Takes the height from the metrics, so a context without a font fails here too.
BOOL GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, SIZE* size) {
  TEXTMETRICW metrics;
  if (size == nullptr || !GetTextMetricsW(dc, &metrics)) return 0;
  size->cx = MeasureDesktopText(TextOf(text, count), SelectedPixelSize(dc));
  size->cy = metrics.tmHeight;
  return 1;
}

int DrawTextW(HDC dc, const char16_t* text, int count, RECT* rect, UINT format) {
  TEXTMETRICW metrics;
  if (rect == nullptr || !GetTextMetricsW(dc, &metrics)) return 0;
  const int size = SelectedPixelSize(dc);
  const std::u16string all = TextOf(text, count);
  const int width = std::max<LONG>(0, rect->right - rect->left);
  const int line_height = metrics.tmHeight;
  std::vector<std::u16string> lines;
  // The single-line flag wins when both are set.
  if ((format & kDtWordBreak) && !(format & kDtSingleLine)) {
    lines = BreakLines(all, size, width);
  } else {
    lines.push_back(all);
  }
  // Whole lines only; the last one shown takes the rest of the text, cut with an ellipsis.
  const int room = std::max(1, static_cast<int>((rect->bottom - rect->top) / line_height));
  if (static_cast<int>(lines.size()) > room) {
    std::u16string rest;
    for (std::size_t i = static_cast<std::size_t>(room) - 1; i < lines.size(); ++i) {
      if (!rest.empty()) rest += u' ';
      rest += lines[i];
    }
    lines.resize(static_cast<std::size_t>(room));
    lines.back() = rest;
  }
  // Runs after the joining, so the overlong last line is shortened as well. Without the flag, the
  // clip in DrawLine cuts it.
  if (format & kDtEndEllipsis) {
    for (std::u16string& line : lines) line = FitDesktopText(line, size, width);
  }
  const int drawn = static_cast<int>(lines.size()) * line_height;
  // Measuring ends before any pixel is touched, so it needs a font but no bitmap.
  if (format & kDtCalcRect) {
    rect->bottom = rect->top + drawn;
    return drawn;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    DrawLine(dc, lines[i], rect->left, rect->top + static_cast<int>(i) * line_height, *rect);
  }
  return drawn;
}

// The options and the advance array are ignored; spacing comes from the desktop text drawing.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT, const RECT* rect, const char16_t* text, UINT count,
                 const int*) {
  Pixels pixels;
  if (!SelectedPixels(dc, &pixels)) return 0;
  // Without a rectangle, the whole bitmap is the clip.
  const RECT clip = rect != nullptr ? *rect : RECT{0, 0, pixels.width, pixels.height};
  DrawLine(dc, TextOf(text, static_cast<int>(count)), x, y, clip);
  return 1;
}

}  // namespace win
