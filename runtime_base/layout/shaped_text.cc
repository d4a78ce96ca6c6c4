#include "runtime_base/layout/shaped_text.h"

#include <algorithm>
#include <utility>

namespace runtime_base {

ShapedText ShapedText::Shape(const Font& font, std::u16string_view text, bool right_to_left) {
  ShapedRun run = font.Shape(text, right_to_left);
  ShapedText result;
  result.glyphs_ = std::move(run.glyphs);
  result.offsets_.reserve(run.character_advances.size() + 1);
  int64_t sum = 0;
  for (int32_t advance : run.character_advances) {
    sum += advance;
    result.offsets_.push_back(sum);
  }
  return result;
}

ShapedText ShapedText::Object(SubpixelLength width) {
  ShapedText result;
  result.offsets_.push_back(width.Raw());
  return result;
}

SubpixelLength ShapedText::WidthOf(int32_t start, int32_t end) const {
  start = std::clamp(start, 0, length());
  end = std::clamp(end, 0, length());
  if (end <= start) return SubpixelLength();
  return SubpixelLength::FromRaw(SubpixelLength::Clamp(offsets_[end] - offsets_[start]));
}

}  // namespace runtime_base
