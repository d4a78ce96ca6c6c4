// Font: one face of an installed font at one pixel size, as text layout uses it: its metrics and
// the shaping of runs of text into positioned glyphs, with advances in 1/64 pixel (the unit of
// layout lengths).
//
//   FontDescription description{{"Kiln Test Squares", "DejaVu Sans"}, 10};
//   std::shared_ptr<const Font> font = Font::ForDescription(description);
//   if (!font) return;                                   // none of the families is installed
//   ShapedRun run = font->Shape(u"office");
//   int32_t width = run.width;                           // 1/64 px
//   int32_t line_height = font->metrics().LineSpacing(); // whole pixels
//
// The face is the first family of the description that the font configuration matches; a font
// shapes every character with that face (those it lacks shape to its missing glyph). Text layout
// falls back between faces itself, character by character: HasGlyphFor tells what a face holds
// and FallbackFor finds the system's face for a character.
// Fonts are immutable and shared: ForDescription gives the same object for equal descriptions
// while any owner holds it. Every function may be called from any thread, except that a loading
// fallback's ShouldSkipDrawing (and its last release) belong to the thread of the document that
// made it.

#ifndef RUNTIME_BASE_FONTS_FONT_H_
#define RUNTIME_BASE_FONTS_FONT_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win/desktop/font_service.h"

struct hb_font_t;

namespace runtime_base {

inline constexpr uint8_t kHorizontalFontOrientation = 0;
inline constexpr uint8_t kSidewaysFontOrientation = 1;
inline constexpr uint8_t kMixedFontOrientation = 2;
inline constexpr uint8_t kUprightFontOrientation = 3;

struct FontDescription {
  // In order of preference; empty asks for the system's default sans-serif family.
  std::vector<std::string> families;
  float size = 16;   // pixels per em
  int weight = 400;  // 100..900
  bool italic = false;
  // Bold and italic that the chosen face lacks, to be made up when its glyphs are drawn.
  bool synthetic_bold = false;
  bool synthetic_italic = false;
  // How the glyphs stand on a line: horizontal text, or on a vertical line turned sideways,
  // mixed (characters of the wide scripts upright, the others turned) or all upright.
  uint8_t orientation = kHorizontalFontOrientation;

  friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

// The vertical metrics of a font at its size. The integer ascent and descent (rounded to whole
// pixels) are what line boxes are built from; the float forms keep the face's exact values.
struct FontMetrics {
  int32_t ascent = 0;   // above the baseline
  int32_t descent = 0;  // below the baseline, positive
  int32_t line_gap = 0;
  float float_ascent = 0;
  float float_descent = 0;
  float x_height = 0;      // 0 when the face does not say
  float zero_advance = 0;  // the advance of the digit zero, 0 without one

  int32_t Height() const { return ascent + descent; }
  // The distance between the baselines of two lines set solid.
  int32_t LineSpacing() const { return ascent + descent + line_gap; }
  // The ascent for a baseline type: 0 (alphabetic) gives the ascent; any other centres the
  // height, giving its larger half: h - h / 2.
  int32_t AscentFor(int baseline) const {
    if (baseline == 0) return ascent;
    const int32_t h = Height();
    return h - h / 2;
  }
};

struct ShapedGlyph {
  uint16_t glyph = 0;
  uint32_t cluster = 0;   // the UTF-16 index of the first code unit the glyph stands for
  int32_t x_advance = 0;  // 1/64 px
  int32_t x_offset = 0;   // 1/64 px, from the pen position
  int32_t y_offset = 0;   // 1/64 px, y down
  // A glyph standing upright on a vertical line: x_advance is then its vertical advance down the
  // line, and `upright_width` the horizontal advance it is centred across the line by.
  bool upright = false;
  int32_t upright_width = 0;  // 1/64 px
};

// A run shaped in one direction: glyphs in visual order, the total advance, and for each UTF-16
// code unit of the text its share of the advance (a ligature's advance is split between the
// characters it joins; the second unit of a surrogate pair gets 0), so that the advances of any
// character range add up to its width.
struct ShapedRun {
  std::vector<ShapedGlyph> glyphs;
  std::vector<int32_t> character_advances;
  int32_t width = 0;  // 1/64 px
};

// What a font drawn in place of another still downloading asks before its text is drawn. The
// document that made it answers (on its own thread: the one that paints).
class FontDrawingGate {
 public:
  virtual ~FontDrawingGate() = default;
  // True while the text should take its place on the line but not be drawn.
  virtual bool ShouldSkipDrawing() const = 0;
};

class Font {
 public:
  // The font for the description: the first of its families that the font configuration
  // matches. Null when none is installed (or the matched file cannot be opened).
  static std::shared_ptr<const Font> ForDescription(const FontDescription& description);
  // The system's fallback font for a character this description's faces lack: the first
  // installed face, in the font configuration's order for the description's first family, that
  // has `code_point`, at the description's size, weight and style. Null when none has it.
  static std::shared_ptr<const Font> FallbackFor(const FontDescription& description,
                                                 uint32_t code_point);
  // The font of an opened face (one from a file or from font data in memory) at the
  // description's size; the description's families are only recorded. Null for a null face.
  static std::shared_ptr<const Font> ForFace(const FontDescription& description,
                                             std::shared_ptr<win::FontFace> face);

  // A font like `fallback` (the same face and description, another object) drawn in place of
  // a font still downloading, which asks `gate` before its text is drawn.
  static std::shared_ptr<const Font> ForLoadingFallback(
      const Font& fallback, std::shared_ptr<const FontDrawingGate> gate);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FontDescription& description() const { return description_; }
  const win::FontFace& face() const { return *face_; }
  const std::shared_ptr<win::FontFace>& shared_face() const { return face_; }
  const std::string& family() const { return face_->family(); }
  const FontMetrics& metrics() const { return metrics_; }
  // Whether this font stands in for one still downloading.
  bool is_loading_fallback() const { return gate_ != nullptr; }
  // Whether text in this font is laid out without being drawn (only a loading fallback's gate
  // says so).
  bool ShouldSkipDrawing() const { return gate_ != nullptr && gate_->ShouldSkipDrawing(); }

  // Whether the face has a glyph of its own for `code_point` (not its missing glyph).
  bool HasGlyphFor(uint32_t code_point) const {
    if (code_point < 128) return (ascii_glyphs_[code_point >> 6] >> (code_point & 63)) & 1;
    return HasGlyphBeyondAscii(code_point);
  }

  // Shapes `text` as one run, left to right unless `right_to_left`; the script is guessed from
  // the text. Without the shaping library the glyphs are the face's for each code point, placed
  // by their advances. Short runs shaped before are answered from the font's recent runs.
  ShapedRun Shape(std::u16string_view text, bool right_to_left = false) const;
  // The same into `run`, whose lists keep their room for the next run when it is answered from
  // the recent runs (a caller shaping many short texts reuses one).
  void Shape(std::u16string_view text, bool right_to_left, ShapedRun* run) const;
  // Texts longer than this are shaped every time.
  static constexpr size_t kLongestRecentText = 64;

 private:
  // The runs of short texts this font shaped lately (defined in font.cc).
  struct RecentRuns;
  ShapedRun ShapeWithoutRecentRuns(std::u16string_view text, bool right_to_left) const;
  // The same into `out`, whose lists keep their room (the glyphs and advances are replaced).
  void ShapeInto(std::u16string_view text, bool right_to_left, ShapedRun* out) const;
  Font(const FontDescription& description, std::shared_ptr<win::FontFace> face);
  ShapedRun ShapeByAdvances(std::u16string_view text) const;
  // The shared font of a matched face for `description`, opened once while any owner holds it.
  static std::shared_ptr<const Font> ForMatch(const FontDescription& description,
                                              const win::FontMatch& match);

  FontDescription description_;
  std::shared_ptr<win::FontFace> face_;
  FontMetrics metrics_;
  hb_font_t* shaping_font_ = nullptr;  // owned; null without the shaping library
  std::shared_ptr<const FontDrawingGate> gate_;
  bool HasGlyphBeyondAscii(uint32_t code_point) const;
  // Bit c: the face has a glyph for ASCII code point c (read once: text is mostly ASCII).
  uint64_t ascii_glyphs_[2] = {0, 0};
  // Shared by every thread that shapes with the font; it holds its own lock.
  std::unique_ptr<RecentRuns> recent_runs_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_FONTS_FONT_H_
