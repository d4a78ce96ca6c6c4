#include "runtime_base/layout/shaped_text.h"

#include <algorithm>
#include <utility>

namespace runtime_base {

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
    result.glyphs_ = std::move(run.glyphs);
    set_offsets(run.character_advances);
    return result;
  }
  // A short text's run goes through lists kept per thread, whose room the font's recent runs
  // reuse, so that only the glyphs kept here are allocated.
  thread_local ShapedRun reused;
  font.Shape(text, right_to_left, &reused);
  result.glyphs_.assign(reused.glyphs.begin(), reused.glyphs.end());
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

void ShapedText::AppendEdges(int32_t start, int32_t end,
                             std::vector<SubpixelLength>* edges) const {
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
