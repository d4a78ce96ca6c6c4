#include "runtime_base/layout/shaped_text.h"

#include <math.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <utility>

namespace runtime_base {

namespace {

// The code point starting at `at` (a lone surrogate stands for itself) and its length in units.
uint32_t CodePointAt(std::u16string_view text, size_t at, size_t* length) {
  const char16_t unit = text[at];
  *length = 1;
  if (unit >= 0xD800 && unit < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
      text[at + 1] < 0xE000) {
    *length = 2;
    return 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) + (text[at + 1] - 0xDC00);
  }
  return unit;
}

// Whether a font of `orientation` stands the character upright on a vertical line: every one
// when upright; in mixed text the characters of the scripts written upright (their vertical
// orientation is upright, or upright in a changed form).
bool StandsUpright(uint8_t orientation, uint32_t code_point) {
  if (orientation == kUprightFontOrientation) return true;
  if (orientation != kMixedFontOrientation) return false;
  const int32_t value =
      u_getIntPropertyValue(static_cast<UChar32>(code_point), UCHAR_VERTICAL_ORIENTATION);
  return value == U_VO_UPRIGHT || value == U_VO_TRANSFORMED_UPRIGHT;
}

}  // namespace

void ShapedText::StandUpright(const Font& font, std::u16string_view text,
                              std::vector<ShapedGlyph>* glyphs, std::vector<int32_t>* advances) {
  const uint8_t orientation = font.description().orientation;
  if (orientation != kUprightFontOrientation && orientation != kMixedFontOrientation) return;
  const size_t count = std::min(text.size(), advances->size());
  // Each upright character takes the font's height down the line, its units after the first
  // nothing.
  const int32_t vertical_advance = static_cast<int32_t>(
      std::lround((font.metrics().float_ascent + font.metrics().float_descent) * 64.0f));
  std::vector<bool> upright(count, false);
  bool any = false;
  for (size_t at = 0; at < count;) {
    size_t length = 1;
    const uint32_t code_point = CodePointAt(text, at, &length);
    if (StandsUpright(orientation, code_point)) {
      any = true;
      for (size_t i = at; i < at + length && i < count; ++i) {
        upright[i] = true;
        (*advances)[i] = i == at ? vertical_advance : 0;
      }
    }
    at += length;
  }
  if (!any) return;
  // A glyph of upright characters stands upright; the first glyph of its cluster advances by
  // the characters' advances, the cluster's other glyphs stand in the same place.
  std::vector<bool> starts_cluster(count + 1, false);
  starts_cluster[count] = true;
  for (const ShapedGlyph& glyph : *glyphs) {
    if (glyph.cluster < count) starts_cluster[glyph.cluster] = true;
  }
  for (size_t g = 0; g < glyphs->size(); ++g) {
    ShapedGlyph& glyph = (*glyphs)[g];
    if (glyph.cluster >= count || !upright[glyph.cluster]) continue;
    const bool first = g == 0 || (*glyphs)[g - 1].cluster != glyph.cluster;
    size_t end = glyph.cluster + 1;
    while (end < count && !starts_cluster[end]) ++end;
    int32_t advance = 0;
    for (size_t i = glyph.cluster; i < end; ++i) advance += (*advances)[i];
    glyph.upright = true;
    glyph.upright_width = glyph.x_advance;
    glyph.x_advance = first ? advance : 0;
  }
}

ShapedText ShapedText::Shape(const Font& font, std::u16string_view text, bool right_to_left) {
  ShapedText result;
  auto set_offsets = [&result](const std::vector<int32_t>& advances) {
    if (advances.empty()) return;
    result.offsets_.resize(advances.size() + 1);
    int64_t sum = 0;
    int64_t* offset = result.offsets_.data();
    *offset = 0;
    for (int32_t advance : advances) {
      sum += advance;
      *++offset = sum;
    }
  };
  if (text.size() > Font::kLongestRecentText) {
    ShapedRun run = font.Shape(text, right_to_left);
    StandUpright(font, text, &run.glyphs, &run.character_advances);
    result.glyphs_ = std::move(run.glyphs);
    set_offsets(run.character_advances);
    return result;
  }
  // A short text's run goes through lists kept per thread, whose room the font's recent runs
  // reuse, so that only the glyphs kept here are allocated.
  thread_local ShapedRun reused;
  font.Shape(text, right_to_left, &reused);
  result.glyphs_.assign(reused.glyphs.begin(), reused.glyphs.end());
  if (font.description().orientation >= kMixedFontOrientation) {
    std::vector<int32_t> advances = reused.character_advances;
    StandUpright(font, text, &result.glyphs_, &advances);
    set_offsets(advances);
    return result;
  }
  set_offsets(reused.character_advances);
  return result;
}

ShapedText ShapedText::Object(SubpixelLength width) {
  ShapedText result;
  result.offsets_ = {0, width.Raw()};
  return result;
}

void ShapedText::AddSpacing(std::u16string_view text, SubpixelLength letter, SubpixelLength word) {
  const int32_t count = std::min<int32_t>(length(), static_cast<int32_t>(text.size()));
  std::vector<int64_t> extra(static_cast<size_t>(count), 0);
  for (int32_t i = 0; i < count; ++i) {
    // The second unit of a surrogate pair belongs to the character before it.
    const char16_t unit = text[static_cast<size_t>(i)];
    if (unit >= 0xDC00 && unit <= 0xDFFF && i > 0) continue;
    int64_t spacing = letter.Raw();
    if (unit == u' ' || unit == 0xA0) spacing += word.Raw();
    extra[static_cast<size_t>(i)] = spacing;
  }
  int64_t added = 0;
  for (int32_t i = 0; i < count; ++i) {
    added += extra[static_cast<size_t>(i)];
    offsets_[static_cast<size_t>(i) + 1] += added;
  }
  // Each character's spacing goes to the last glyph of the cluster that holds it.
  for (int32_t i = 0; i < count; ++i) {
    if (extra[static_cast<size_t>(i)] == 0) continue;
    ShapedGlyph* holder = nullptr;
    for (ShapedGlyph& glyph : glyphs_) {
      if (static_cast<int32_t>(glyph.cluster) <= i &&
          (holder == nullptr || glyph.cluster >= holder->cluster)) {
        holder = &glyph;
      }
    }
    if (holder != nullptr) {
      holder->x_advance = static_cast<int32_t>(std::clamp<int64_t>(
          int64_t{holder->x_advance} + extra[static_cast<size_t>(i)], INT32_MIN, INT32_MAX));
    }
  }
}

SubpixelLength ShapedText::WidthOf(int32_t start, int32_t end) const {
  start = std::clamp(start, 0, length());
  end = std::clamp(end, 0, length());
  if (end <= start) return SubpixelLength();
  return SubpixelLength::FromRaw(SubpixelLength::Clamp(offsets_[end] - offsets_[start]));
}

SubpixelLength ShapedText::WidestPrefix() const {
  if (offsets_.size() < 2) return SubpixelLength();
  int64_t widest = offsets_[1];
  for (size_t i = 2; i < offsets_.size(); ++i) widest = std::max(widest, offsets_[i]);
  return SubpixelLength::FromRaw(SubpixelLength::Clamp(widest - offsets_[0]));
}

void ShapedText::AppendEdges(int32_t start, int32_t end, std::vector<SubpixelLength>* edges) const {
  if (offsets_.empty()) {
    if (start == 0 && end == 0) edges->push_back(SubpixelLength());
    return;
  }
  const int64_t from = offsets_[static_cast<size_t>(start)];
  for (int32_t i = start; i <= end; ++i) {
    edges->push_back(
        SubpixelLength::FromRaw(SubpixelLength::Clamp(offsets_[static_cast<size_t>(i)] - from)));
  }
}

}  // namespace runtime_base
