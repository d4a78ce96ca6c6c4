// The operating system's font service: finding an installed font by family and style (through
// the system's font configuration) and loading its face (through the font engine), with glyph
// lookup, advances, outline bounds, glyph outlines and rendering of single glyphs into 8-bit
// coverage masks.
//
//   win::FontMatch match;
//   if (!win::MatchFont({"DejaVu Sans", 700, false}, &match)) return;   // nothing installed
//   std::shared_ptr<win::FontFace> face = win::FontFace::Open(match.path, match.index);
//   uint16_t glyph = face->GlyphForCodePoint('A');
//   win::GlyphMask mask;
//   face->RenderGlyph(glyph, {16, 0, 0, 16, 0.25f, false}, &mask);   // 16 px, a quarter right
//
// Every function may be called from any thread: the font engine is driven under one lock.
// Faces are shared through shared_ptr and closed with their last owner. The engine's memory goes
// through the allocation functions set with SetFontMemoryFunctions (plain malloc until then).

#ifndef WIN_DESKTOP_FONT_SERVICE_H_
#define WIN_DESKTOP_FONT_SERVICE_H_

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace win {

struct FontQuery {
  std::string family;  // empty: the system's default sans-serif family
  int weight = 400;    // 100..900
  bool italic = false;
};

struct FontMatch {
  std::string path;
  int index = 0;  // the face's index inside a collection file
  std::string family;
  int weight = 400;
  bool italic = false;
};

// Makes the font configuration the one the configuration file at `path` describes (its font
// folders, rules and includes), in place of the system's; an empty path goes back to the
// system's. False, with the configuration in use kept, when the file cannot be read or parsed.
// Tests point it at tests/fonts/fonts.conf for the fixed-metric test font; a process-wide
// setting, so they restore it when they are done.
[[nodiscard]] bool UseFontConfigurationFile(const std::string& path);
// Counts the configurations put in place, so that a cache of matches can tell when its answers
// may have changed.
uint64_t FontConfigurationGeneration();

// The best installed font for `query`. False when the service finds no font at all, or when a
// family was asked for and the best match belongs to another family (the generic aliases
// "serif", "sans-serif", "monospace", "cursive" and "fantasy" match whatever they resolve to).
bool MatchFont(const FontQuery& query, FontMatch* out);

// The system's fallback face for a character: of the installed fonts in the configuration's
// order of preference for `query` (its family, weight and slant), the first whose character map
// holds `code_point`. False when no installed font has it.
bool MatchFallbackFont(const FontQuery& query, uint32_t code_point, FontMatch* out);

// The transform a glyph is rendered under, in device pixels with y down: a glyph point (x, y) of
// a 1-pixel em goes to (xx * x + xy * y, yx * x + yy * y). A plain 16-pixel font is
// {16, 0, 0, 16}. `x_offset` shifts the glyph right by a fraction of a pixel before it is
// rasterised; `embolden` thickens the outline.
struct GlyphTransform {
  float xx = 1, xy = 0, yx = 0, yy = 1;
  float x_offset = 0;
  bool embolden = false;
};

// An 8-bit coverage mask of one glyph: `width` x `height` bytes, rows packed, whose top-left
// pixel sits at (left, top) relative to the glyph's origin on the baseline (y down).
struct GlyphMask {
  int32_t left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

// A glyph's outline for a 1-unit em, y down: contours of moves, lines, quadratic and cubic
// curves, each contour ended by a close. `points` holds the x, y pairs the verbs take (move and
// line 1, quadratic 2, cubic 3, close none).
struct GlyphOutline {
  enum Verb : uint8_t { kMove = 0, kLine = 1, kQuad = 2, kCubic = 3, kClose = 4 };
  std::vector<uint8_t> verbs;
  std::vector<float> points;
};

class FontFace {
 public:
  // Null when the file cannot be read as a font.
  static std::shared_ptr<FontFace> Open(const std::string& path, int index);
  // The first face of font data held in memory (the face keeps the bytes). Null when the bytes
  // are not a scalable font; `diagnostic` (may be null) then says why.
  static std::shared_ptr<FontFace> OpenFromData(std::vector<uint8_t> data, std::string* diagnostic);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // The font file and the face's index in it, as it was opened.
  const std::string& path() const { return path_; }
  int index() const { return index_; }
  const std::string& family() const { return family_; }
  int weight() const { return weight_; }
  bool italic() const { return italic_; }
  int glyph_count() const { return glyph_count_; }

  // 0 (the missing glyph) when the face has no glyph for the code point.
  uint16_t GlyphForCodePoint(uint32_t code_point) const;
  // The glyph's horizontal advance for a 1-pixel em (unhinted); 0 for a glyph outside the face.
  float GlyphAdvance(uint16_t glyph) const;
  // The face's bounding box of all glyphs for a 1-pixel em, y down: left, top, right, bottom.
  void FontBounds(float* left, float* top, float* right, float* bottom) const;
  // Ascent (positive, above the baseline) and descent (positive, below) for a 1-pixel em.
  void VerticalMetrics(float* ascent, float* descent) const;
  // Renders the glyph antialiased. An empty glyph (a space) gives a 0 x 0 mask and true; false
  // when the glyph cannot be loaded or the transform is not finite or too large.
  bool RenderGlyph(uint16_t glyph, const GlyphTransform& transform, GlyphMask* out) const;
  // The glyph's unhinted outline (thickened as RenderGlyph does when `embolden` is set). An empty
  // glyph gives an empty outline and true; false when the glyph cannot be loaded.
  bool LoadGlyphOutline(uint16_t glyph, bool embolden, GlyphOutline* out) const;
  // Copies up to `length` bytes of the font table `tag` (its four characters, first in the high
  // byte) from `offset` into `data`, and gives how many were copied; with a null `data` gives the
  // bytes the table holds from `offset` (at most `length`). 0 for a table the face lacks.
  size_t ReadTable(uint32_t tag, size_t offset, size_t length, void* data) const;

 private:
  struct Handle;
  explicit FontFace(std::unique_ptr<Handle> handle);
  // A face over an opened engine face, with the names and metrics read from it (engine lock held).
  static std::shared_ptr<FontFace> FromOpenedHandle(std::unique_ptr<Handle> handle);

  std::unique_ptr<Handle> handle_;
  std::string path_;
  int index_ = 0;
  std::string family_;
  int weight_ = 400;
  bool italic_ = false;
  int glyph_count_ = 0;
  // Optimization: the glyphs of the first 256 code points, looked up once each (0: not yet, else
  // the glyph plus one), so the text most pages hold is mapped without taking the engine lock.
  // A face's character map never changes, so a racing second lookup stores the same value.
  static constexpr uint32_t kCachedCodePoints = 256;
  mutable std::array<std::atomic<uint32_t>, kCachedCodePoints> cached_glyphs_{};
};

// Routes the font engine's allocations. Takes effect for the engine instance made by the first
// later use (one is made on first use and kept for the process): set it at start-up.
using FontAllocFunction = void* (*)(size_t size);
using FontFreeFunction = void (*)(void* pointer);
void SetFontMemoryFunctions(FontAllocFunction alloc, FontFreeFunction free);

}  // namespace win

#endif  // WIN_DESKTOP_FONT_SERVICE_H_
