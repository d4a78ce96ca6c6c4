#include "win/desktop/desktop_text.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace win {

namespace {

constexpr char16_t kEllipsis[] = u"\u2026";
// Masks kept before the cache starts again; the desktop draws a handful of sizes and scripts.
constexpr std::size_t kMaxCachedMasks = 4096;

struct GlyphCache {
  std::mutex lock;
  std::map<std::pair<uint16_t, int>, std::shared_ptr<const GlyphMask>> masks;
};

// Every glyph advance the text's measures have read, for DesktopTextAdvancesMeasured.
std::atomic<std::uint64_t> g_advances_measured{0};

double AdvanceOf(const FontFace& face, uint16_t glyph, int pixel_size) {
  g_advances_measured.fetch_add(1, std::memory_order_relaxed);
  return static_cast<double>(face.GlyphAdvance(glyph)) * pixel_size;
}

GlyphCache& Cache() {
  static GlyphCache* cache = new GlyphCache;
  return *cache;
}

// The code points of UTF-16 text; an unpaired surrogate stands for itself (the face has no glyph
// for it and draws its missing glyph).
std::vector<uint32_t> CodePoints(std::u16string_view text) {
  std::vector<uint32_t> points;
  points.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      points.push_back(0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
                       (static_cast<uint32_t>(text[i + 1]) - 0xDC00));
      ++i;
    } else {
      points.push_back(unit);
    }
  }
  return points;
}

// The pen positions of the glyphs: each glyph starts at the whole pixel nearest to the unhinted
// sum of the advances before it, so the text keeps its width and every glyph renders alike
// wherever it stands.
struct Placed {
  uint16_t glyph;
  int x;
};

std::vector<Placed> Place(const FontFace& face, std::u16string_view text, int pixel_size,
                          int* width) {
  std::vector<Placed> placed;
  double pen = 0;
  for (uint32_t code_point : CodePoints(text)) {
    const uint16_t glyph = face.GlyphForCodePoint(code_point);
    placed.push_back({glyph, static_cast<int>(std::lround(pen))});
    pen += AdvanceOf(face, glyph, pixel_size);
  }
  *width = static_cast<int>(std::lround(pen));
  return placed;
}

std::shared_ptr<const GlyphMask> MaskOf(const FontFace& face, uint16_t glyph, int pixel_size) {
  GlyphCache& cache = Cache();
  {
    std::lock_guard<std::mutex> hold(cache.lock);
    auto found = cache.masks.find({glyph, pixel_size});
    if (found != cache.masks.end()) return found->second;
  }
  auto mask = std::make_shared<GlyphMask>();
  const float size = static_cast<float>(pixel_size);
  if (!face.RenderGlyph(glyph, {size, 0, 0, size, 0, false}, mask.get())) mask->pixels.clear();
  std::lock_guard<std::mutex> hold(cache.lock);
  if (cache.masks.size() >= kMaxCachedMasks) cache.masks.clear();
  cache.masks.emplace(std::make_pair(glyph, pixel_size), mask);
  return mask;
}

// The opaque colour blended over a premultiplied pixel by `coverage` (0..255), each channel
// rounded.
std::uint32_t Blend(std::uint32_t color, std::uint32_t pixel, std::uint32_t coverage) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t source = shift == 24 ? 255 : (color >> shift) & 0xFF;
    const std::uint32_t below = (pixel >> shift) & 0xFF;
    out |= ((source * coverage + below * (255 - coverage) + 127) / 255) << shift;
  }
  return out;
}

// The face's ascent or descent at `pixel_size`, rounded up; 0 without a face.
int VerticalMetric(int pixel_size, bool ascent) {
  const std::shared_ptr<FontFace> face = GetDesktopFontFace();
  if (face == nullptr) return 0;
  float above = 0, below = 0;
  face->VerticalMetrics(&above, &below);
  return static_cast<int>(std::ceil((ascent ? above : below) * pixel_size));
}

}  // namespace

std::shared_ptr<FontFace> GetDesktopFontFace() {
  static const std::shared_ptr<FontFace>* face =
      new std::shared_ptr<FontFace>(FontFace::Open(kDesktopFontPath, 0));
  return *face;
}

int DesktopTextSize(UINT dpi) {
  if (dpi == 0) dpi = 96;
  return std::max(1, static_cast<int>((kDesktopTextSize * dpi + 48) / 96));
}

int DesktopTextAscent(int pixel_size) { return VerticalMetric(pixel_size, true); }

int DesktopTextDescent(int pixel_size) { return VerticalMetric(pixel_size, false); }

int MeasureDesktopText(std::u16string_view text, int pixel_size) {
  const std::shared_ptr<FontFace> face = GetDesktopFontFace();
  if (face == nullptr || pixel_size <= 0) return 0;
  int width = 0;
  Place(*face, text, pixel_size, &width);
  return width;
}

std::u16string FitDesktopText(std::u16string_view text, int pixel_size, int width) {
  const std::shared_ptr<FontFace> face = GetDesktopFontFace();
  if (face == nullptr || pixel_size <= 0) return width >= 0 ? std::u16string(text) : u"";
  // One pass over the text, summing the advances as DrawDesktopText places them: the cut falls
  // after the last code point whose start, with the ellipsis after it, still fits. The pass ends
  // once the start alone is wider than the room, since then neither the whole text nor any
  // longer start fits. Code points are never split, so neither is a surrogate pair.
  const double ellipsis = AdvanceOf(*face, face->GlyphForCodePoint(kEllipsis[0]), pixel_size);
  auto fits = [width](double pen) { return std::lround(pen) <= width; };
  double pen = 0;
  std::size_t cut = 0;  // the length of the longest start that fits with the ellipsis
  bool cut_fits = fits(ellipsis);
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t unit = text[i];
    std::size_t units = 1;
    uint32_t code_point = unit;
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      code_point = 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
                   (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
      units = 2;
    }
    pen += AdvanceOf(*face, face->GlyphForCodePoint(code_point), pixel_size);
    i += units;
    if (!fits(pen)) break;
    if (fits(pen + ellipsis)) {
      cut = i;
      cut_fits = true;
    }
  }
  if (i == text.size() && fits(pen)) return std::u16string(text);
  if (!cut_fits) return std::u16string();
  std::u16string shown(text.substr(0, cut));
  shown += kEllipsis;
  return shown;
}

std::uint64_t DesktopTextAdvancesMeasured() {
  return g_advances_measured.load(std::memory_order_relaxed);
}

void DrawDesktopText(SurfaceImage* image, std::u16string_view text, int x, int baseline,
                     int pixel_size, std::uint32_t color, const RECT& clip) {
  const std::shared_ptr<FontFace> face = GetDesktopFontFace();
  if (face == nullptr || pixel_size <= 0 || text.empty()) return;
  const int left = std::max<int>(clip.left, 0);
  const int top = std::max<int>(clip.top, 0);
  const int right = std::min<int>(clip.right, image->width);
  const int bottom = std::min<int>(clip.bottom, image->height);
  if (left >= right || top >= bottom) return;
  int width = 0;
  for (const Placed& placed : Place(*face, text, pixel_size, &width)) {
    const std::shared_ptr<const GlyphMask> mask = MaskOf(*face, placed.glyph, pixel_size);
    if (mask->pixels.empty()) continue;
    const int origin_x = x + placed.x + mask->left;
    const int origin_y = baseline + mask->top;
    for (int row = std::max(0, top - origin_y); row < mask->height; ++row) {
      const int y = origin_y + row;
      if (y >= bottom) break;
      std::uint32_t* line = image->pixels.data() + static_cast<std::size_t>(y) * image->width;
      for (int column = std::max(0, left - origin_x); column < mask->width; ++column) {
        const int pixel_x = origin_x + column;
        if (pixel_x >= right) break;
        const std::uint32_t coverage =
            mask->pixels[static_cast<std::size_t>(row) * mask->width + column];
        if (coverage != 0) line[pixel_x] = Blend(color, line[pixel_x], coverage);
      }
    }
  }
}

}  // namespace win
