/*
 * Writes spans to streams by length, so zero bytes pass through, and builds strings from pointer
 * pairs.
 */
#include "base/text/string_span.h"

#include <ostream>

namespace base {

std::ostream& operator<<(std::ostream& out, StringSpan text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out;
}

std::string NarrowStringFromRange(const char* begin, const char* end) {
  if (begin == end) return std::string();
  return std::string(begin, end);
}

}  // namespace base
