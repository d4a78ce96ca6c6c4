#include "runtime_base/layout/collapsed_text.h"

#include <algorithm>

namespace runtime_base {
namespace {

bool IsSpaceOrTab(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

bool IsCollapsibleWhiteSpace(WhiteSpace white_space, char16_t c) {
  if (IsSpaceOrTab(c))
    return white_space != WhiteSpace::kPre && white_space != WhiteSpace::kPreWrap;
  if (c == u'\n') return white_space == WhiteSpace::kNormal || white_space == WhiteSpace::kNoWrap;
  return false;
}

CollapsedText CollapsedText::Collapse(std::u16string_view data, WhiteSpace white_space,
                                      bool after_collapsible_space) {
  CollapsedText result;
  const int32_t length = static_cast<int32_t>(data.size());
  result.data_length_ = length;
  // Preserved white space: the text is the data.
  if (white_space == WhiteSpace::kPre || white_space == WhiteSpace::kPreWrap) {
    result.text_.assign(data);
    return result;
  }

  result.text_.reserve(data.size());
  // Optimization: while every kept unit stands at its own data offset, the offsets are not
  // written; the first unit kept elsewhere writes those before it, and from then on each
  // unit's own. A text that keeps every unit in place keeps no offsets at all.
  bool in_place = true;
  auto keep = [&result, &in_place, &data](char16_t c, int32_t offset) {
    if (in_place && offset != static_cast<int32_t>(result.text_.size())) {
      in_place = false;
      result.data_offsets_.reserve(data.size() + 1);
      for (int32_t k = 0; k < static_cast<int32_t>(result.text_.size()); ++k) {
        result.data_offsets_.push_back(k);
      }
    }
    result.text_.push_back(c);
    if (!in_place) result.data_offsets_.push_back(offset);
  };

  const bool keeps_newlines = white_space == WhiteSpace::kPreLine;
  bool after_space = after_collapsible_space;
  int32_t i = 0;
  while (i < length) {
    if (!IsSpaceOrTab(data[i]) && data[i] != u'\n') {
      keep(data[i], i);
      after_space = false;
      ++i;
      continue;
    }
    // A maximal run of spaces, tabs and newlines.
    const int32_t run_start = i;
    bool has_newline = false;
    while (i < length && (IsSpaceOrTab(data[i]) || data[i] == u'\n')) {
      has_newline = has_newline || data[i] == u'\n';
      ++i;
    }
    if (keeps_newlines && has_newline) {
      // Pre-line: the newlines stay, the spaces and tabs around them go.
      for (int32_t k = run_start; k < i; ++k) {
        if (data[k] == u'\n') keep(u'\n', k);
      }
      after_space = false;
      continue;
    }
    // One space for the run (its data unit, or a newline or tab shown as a space), unless the
    // text before already ends in one.
    if (!after_space) keep(u' ', run_start);
    after_space = true;
  }
  // Units dropped at the end leave the text shorter than the data: its end maps to the data's.
  if (in_place && static_cast<int32_t>(result.text_.size()) != length) {
    for (int32_t k = 0; k < static_cast<int32_t>(result.text_.size()); ++k) {
      result.data_offsets_.push_back(k);
    }
    in_place = false;
  }
  if (!in_place) result.data_offsets_.push_back(length);
  result.ends_with_collapsible_space_ = after_space;
  return result;
}

int32_t CollapsedText::DataOffsetFor(int32_t text_offset) const {
  const int32_t last = static_cast<int32_t>(text_.size());
  const int32_t clamped = std::clamp(text_offset, 0, last);
  return data_offsets_.empty() ? clamped : data_offsets_[clamped];
}

int32_t CollapsedText::TextOffsetFor(int32_t data_offset) const {
  const int32_t clamped = std::clamp(data_offset, 0, data_length());
  if (data_offsets_.empty()) return clamped;
  return static_cast<int32_t>(
      std::lower_bound(data_offsets_.begin(), data_offsets_.end(), clamped) -
      data_offsets_.begin());
}

}  // namespace runtime_base
