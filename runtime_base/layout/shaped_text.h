// ShapedText: a run of text shaped once with one font, measured by character ranges in layout
// lengths.
//
//   ShapedText run = ShapedText::Shape(*font, collapsed.text());
//   SubpixelLength word = run.WidthOf(0, 5);   // the advances of the first five units
//   SubpixelLength all = run.Width();
//
// Shaping happens once, at construction; widths of ranges then add the per-character advances
// (a ligature's advance split between its characters), so measuring candidate line breaks never
// shapes again. A font set for vertical lines in a mixed or upright orientation stands the
// characters it makes upright one after another, each advancing by the font's height. A plain
// value; any thread.

#ifndef RUNTIME_BASE_LAYOUT_SHAPED_TEXT_H_
#define RUNTIME_BASE_LAYOUT_SHAPED_TEXT_H_

#include <stdint.h>

#include <string_view>
#include <utility>
#include <vector>

#include "runtime_base/fonts/font.h"
#include "runtime_base/layout/subpixel_length.h"

namespace runtime_base {

class ShapedText {
 public:
  ShapedText() = default;
  static ShapedText Shape(const Font& font, std::u16string_view text, bool right_to_left = false);
  // One unit of `width` without glyphs: the place an object takes in a line.
  static ShapedText Object(SubpixelLength width);

  // Adds `letter` after every character of `text` (the text it was shaped from) and `word` more
  // after each space, to the characters' advances and to their glyphs' (the last glyph of the
  // cluster a character belongs to).
  void AddSpacing(std::u16string_view text, SubpixelLength letter, SubpixelLength word);

  // In visual order.
  const std::vector<ShapedGlyph>& glyphs() const { return glyphs_; }
  // Hands the glyphs over, leaving the run without any; its widths stay.
  std::vector<ShapedGlyph> TakeGlyphs() { return std::exchange(glyphs_, {}); }
  int32_t length() const {
    return offsets_.empty() ? 0 : static_cast<int32_t>(offsets_.size()) - 1;
  }
  SubpixelLength Width() const { return WidthOf(0, length()); }
  // The advances of the units in [start, end); both are clamped to the text, and an empty or
  // reversed range measures 0.
  SubpixelLength WidthOf(int32_t start, int32_t end) const;
  // The widest of WidthOf(0, i) for i from 1 to length() (negative spacing may make an earlier
  // one wider than the whole); 0 for a run of no units.
  SubpixelLength WidestPrefix() const;
  // Appends WidthOf(start, i) for each i from `start` to `end` (0 <= start <= end <= length()).
  void AppendEdges(int32_t start, int32_t end, std::vector<SubpixelLength>* edges) const;

 private:
  // On a vertical line of a mixed or upright font: the characters that stand upright there take
  // the font's height as their advance down the line, and their glyphs are marked to be drawn
  // upright, centred across the line.
  static void StandUpright(const Font& font, std::u16string_view text,
                           std::vector<ShapedGlyph>* glyphs, std::vector<int32_t>* advances);

  std::vector<ShapedGlyph> glyphs_;
  // offsets_[i]: the advance of the units before i, in 1/64 px (64-bit: no run overflows it).
  // Empty for a run of no units, which then costs no allocation.
  std::vector<int64_t> offsets_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LAYOUT_SHAPED_TEXT_H_
