#include "runtime_base/layout/line_truncation.h"

#include <stdint.h>

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime_base/fonts/font.h"

namespace runtime_base {
namespace {

// The ellipsis in `font`: the one character when the font has it, three full stops otherwise.
ShapedRun ShapeEllipsis(const Font& font) {
  const std::u16string_view text =
      font.HasGlyphFor(0x2026) ? std::u16string_view(u"\u2026") : std::u16string_view(u"...");
  return font.Shape(text);
}

// The number of `box`'s characters, from its start, that fit in `room` (its characters' edges
// measured from its left).
int32_t CharactersWithin(const TextBox& box, SubpixelLength room) {
  if (box.character_edges.empty()) return room >= box.rect.width() ? box.length : 0;
  int32_t count = 0;
  const int32_t last = std::min<int32_t>(box.length, box.character_edges.size() - 1);
  while (count < last && box.character_edges[static_cast<size_t>(count) + 1] <= room) ++count;
  return count;
}

SubpixelLength EdgeAt(const TextBox& box, int32_t count) {
  if (box.character_edges.empty()) return count >= box.length ? box.rect.width() : SubpixelLength();
  return box.character_edges[static_cast<size_t>(count)];
}

// Keeps the glyphs of `box`'s characters [from, to) and drops the rest: its glyphs' clusters
// count from where the run it was cut from starts, so its first character is its lowest cluster.
void KeepCharacters(TextBox* box, int32_t from, int32_t to) {
  if (to <= from) {
    box->glyphs.clear();
    return;
  }
  if (box->glyphs.empty()) return;
  uint32_t first = std::numeric_limits<uint32_t>::max();
  for (const ShapedGlyph& glyph : box->glyphs) first = std::min(first, glyph.cluster);
  const uint32_t begin = first + static_cast<uint32_t>(from);
  const uint32_t end = first + static_cast<uint32_t>(to);
  box->glyphs.erase(std::remove_if(box->glyphs.begin(), box->glyphs.end(),
                                   [begin, end](const ShapedGlyph& glyph) {
                                     return glyph.cluster < begin || glyph.cluster >= end;
                                   }),
                    box->glyphs.end());
}

// Keeps the glyphs of `box`'s first `count` characters, narrowing it to them from its right.
void KeepFirstCharacters(TextBox* box, int32_t count) {
  const SubpixelLength width = EdgeAt(*box, count);
  KeepCharacters(box, 0, count);
  box->rect.size.first = width;
}

// The number of `box`'s characters nearest its right edge that fit in `room` measured leftwards
// from that edge: its first characters when it runs right to left, its last ones otherwise.
int32_t CharactersFromRightWithin(const TextBox& box, SubpixelLength room) {
  if ((box.bidi_level & 1) != 0) return CharactersWithin(box, room);
  if (box.character_edges.empty()) return room >= box.rect.width() ? box.length : 0;
  const SubpixelLength width = EdgeAt(box, box.length);
  int32_t count = 0;
  while (count < box.length && width - EdgeAt(box, box.length - count - 1) <= room) ++count;
  return count;
}

// Keeps the glyphs of the `count` characters of `box` nearest its right edge and narrows the box
// from its left to them: its right edge stays where it is.
void KeepRightCharacters(TextBox* box, int32_t count) {
  const SubpixelLength right = box->rect.MaxX();
  SubpixelLength width;
  if ((box->bidi_level & 1) != 0) {
    width = EdgeAt(*box, count);
    KeepCharacters(box, 0, count);
  } else {
    width = EdgeAt(*box, box->length) - EdgeAt(*box, box->length - count);
    KeepCharacters(box, box->length - count, box->length);
  }
  box->rect.location.first = right - width;
  box->rect.size.first = width;
}

// A right-to-left line ends at its left: the cut keeps the text nearest the line's right end
// that leaves the ellipsis room after `line_left`, and the ellipsis stands left of it.
bool TruncateRightToLeftLine(RootLineBox* line, SubpixelLength line_left, bool always) {
  std::vector<TextBox>& boxes = line->text_boxes;
  SubpixelLength reach = line->rect.x();
  for (const TextBox& box : boxes) reach = std::min(reach, box.rect.x());
  if (!always && reach >= line_left) return false;

  size_t cut_box = boxes.size() - 1;
  int32_t cut_count = 0;
  ShapedRun ellipsis = ShapeEllipsis(*boxes.back().font);
  for (size_t i = boxes.size(); i-- > 0;) {
    const TextBox& box = boxes[i];
    ShapedRun shaped = ShapeEllipsis(*box.font);
    const SubpixelLength room = box.rect.MaxX() - line_left - SubpixelLength::FromRaw(shaped.width);
    const int32_t count = CharactersFromRightWithin(box, room);
    if (count == 0 && i + 1 < boxes.size()) break;
    cut_box = i;
    cut_count = count;
    ellipsis = std::move(shaped);
    if (count < box.length) break;
  }
  TextBox& at = boxes[cut_box];
  KeepRightCharacters(&at, cut_count);
  const SubpixelLength cut_x = at.rect.x();
  for (size_t i = 0; i < cut_box; ++i) {
    boxes[i].glyphs.clear();
    boxes[i].rect.location.first = cut_x;
    boxes[i].rect.size.first = SubpixelLength();
  }

  const SubpixelLength width = SubpixelLength::FromRaw(ellipsis.width);
  TextBox mark;
  mark.node = at.node;
  mark.start = (at.bidi_level & 1) != 0 ? at.start + cut_count : at.start + at.length - cut_count;
  mark.length = 0;
  mark.bidi_level = 0;
  mark.font = at.font;
  mark.baseline = at.baseline;
  mark.rect = {{cut_x - width, at.rect.y()}, {width, at.rect.height()}};
  mark.glyphs = std::move(ellipsis.glyphs);
  mark.character_edges.push_back(SubpixelLength());
  line->ellipsis = std::move(mark);
  return true;
}

}  // namespace

bool TruncateLineWithEllipsis(RootLineBox* line, SubpixelLength line_left,
                              SubpixelLength line_right, bool right_to_left, bool always) {
  std::vector<TextBox>& boxes = line->text_boxes;
  if (boxes.empty()) return false;
  for (const TextBox& box : boxes) {
    if (box.font == nullptr) return false;
  }
  if (right_to_left) return TruncateRightToLeftLine(line, line_left, always);
  for (const TextBox& box : boxes) {
    if ((box.bidi_level & 1) != 0) return false;
  }
  SubpixelLength reach = line->rect.MaxX();
  for (const TextBox& box : boxes) reach = std::max(reach, box.rect.MaxX());
  if (!always && reach <= line_right) return false;

  // The cut: the last place between characters, from the left, that leaves the ellipsis (in the
  // font of the box it falls in) room before `line_right`. A box that fits whole moves the cut to
  // its end and the search on; the first character of the line stays when nothing fits.
  size_t cut_box = 0;
  int32_t cut_count = 0;
  ShapedRun ellipsis = ShapeEllipsis(*boxes[0].font);
  for (size_t i = 0; i < boxes.size(); ++i) {
    const TextBox& box = boxes[i];
    ShapedRun shaped = ShapeEllipsis(*box.font);
    const SubpixelLength room = line_right - SubpixelLength::FromRaw(shaped.width) - box.rect.x();
    const int32_t count = CharactersWithin(box, room);
    if (count == 0 && i > 0) break;
    cut_box = i;
    cut_count = count;
    ellipsis = std::move(shaped);
    if (count < box.length) break;
  }
  TextBox& at = boxes[cut_box];
  // With `always` and every character kept, the ellipsis simply follows the text.
  KeepFirstCharacters(&at, cut_count);
  const SubpixelLength cut_x = at.rect.MaxX();
  for (size_t i = cut_box + 1; i < boxes.size(); ++i) {
    boxes[i].glyphs.clear();
    boxes[i].rect.location.first = cut_x;
    boxes[i].rect.size.first = SubpixelLength();
  }

  TextBox mark;
  mark.node = at.node;
  mark.start = at.start + cut_count;
  mark.length = 0;
  mark.bidi_level = 0;
  mark.font = at.font;
  mark.baseline = at.baseline;
  mark.rect = {{cut_x, at.rect.y()}, {SubpixelLength::FromRaw(ellipsis.width), at.rect.height()}};
  mark.glyphs = std::move(ellipsis.glyphs);
  mark.character_edges.push_back(SubpixelLength());
  line->ellipsis = std::move(mark);
  return true;
}

}  // namespace runtime_base
