#include "base/text/numbered_placeholders.h"

#include <algorithm>

namespace base {

namespace {

struct PlaceholderOffset {
  uint64_t index;  // 0 for $1 .. 8 for $9
  int32_t offset;  // the output length when the placeholder was met
};

}  // namespace

std::u16string FillNumberedPlaceholders(WideStringSpan format,
                                        const std::vector<std::u16string>& substitutions,
                                        std::vector<uint64_t>* offsets) {
  size_t capacity = format.size();
  for (const std::u16string& substitution : substitutions) capacity += substitution.size();
  std::u16string result;
  result.reserve(capacity);
  std::vector<PlaceholderOffset> found;
  for (uint64_t i = 0; i < format.size(); ++i) {
    const char16_t unit = format[i];
    if (unit != u'$') {
      result.push_back(unit);
      continue;
    }
    if (i + 1 == format.size()) break;  // a '$' at the end is dropped
    const char16_t next = format[i + 1];
    if (next == u'$') {
      // Every '$' of the run after the first is copied.
      uint64_t j = i + 1;
      while (j < format.size() && format[j] == u'$') {
        result.push_back(u'$');
        ++j;
      }
      i = j - 1;
      continue;
    }
    if (next >= u'1' && next <= u'9') {
      const uint64_t index = next - u'1';
      if (offsets != nullptr) {
        const PlaceholderOffset entry{index, static_cast<int32_t>(result.size())};
        auto at = std::find_if(found.begin(), found.end(),
                               [&](const PlaceholderOffset& e) { return e.index >= index; });
        found.insert(at, entry);
      }
      if (index < substitutions.size()) result += substitutions[index];
    }
    ++i;  // both units are consumed (and dropped for anything but a digit 1..9)
  }
  if (offsets != nullptr) {
    for (const PlaceholderOffset& entry : found) {
      offsets->push_back(static_cast<uint64_t>(entry.offset));
    }
  }
  return result;
}

std::u16string ReplacePlaceholder(WideStringSpan format, const std::u16string& substitution,
                                  uint64_t* offset) {
  std::vector<uint64_t> offsets;
  std::u16string result = FillNumberedPlaceholders(format, {substitution}, &offsets);
  // Note: without a placeholder there is no offset to give; the caller's value stays.
  if (offset != nullptr && !offsets.empty()) *offset = offsets[0];
  return result;
}

}  // namespace base
