/*
 * Two stateless scans over UTF-16 units: the first vets a text, the second relies on that and
 * looks only at spaces.
 */
#include "runtime_base/layout/plain_word_breaks.h"

namespace runtime_base {

bool HasOnlyPlainWords(std::u16string_view text) {
  for (const char16_t unit : text) {
    const bool plain = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
                       (unit >= u'0' && unit <= u'9') || unit == u' ';
    if (!plain) return false;
  }
  return true;
}

int32_t NextPlainWordBreak(std::u16string_view text, int32_t from) {
  const int32_t length = static_cast<int32_t>(text.size());
  // Starting past `from` makes each answer greater than it, so repeated calls advance.
  for (int32_t i = from + 1; i < length; ++i) {
    // In "ab  cd" from 0, index 3 fails as a second space and 4 is returned.
    if (text[i - 1] == u' ' && text[i] != u' ') return i;
  }
  return length;
}

}  // namespace runtime_base
