/*
 * Each public overload forwards to one template, which adds up the final length, reserves it and
 * appends the parts in order.
 */
#include "base/text/join_text.h"

namespace base {

namespace {

template <typename Part, typename Unit>
std::basic_string<Unit> Join(const std::vector<Part>& parts, BasicStringSpan<Unit> separator) {
  std::basic_string<Unit> result;
  // Must come before the next line: with no parts, size() - 1 would wrap around and parts[0] would
  // not exist.
  if (parts.empty()) return result;
  // For {"a", "", "b"} and ", " this is 2 * 2, and the parts add 2.
  size_t total = separator.size() * (parts.size() - 1);
  for (const Part& part : parts) total += part.size();
  result.reserve(total);
  BasicStringSpan<Unit>(parts[0]).AppendInto(&result);
  for (size_t i = 1; i < parts.size(); ++i) {
    separator.AppendInto(&result);
    BasicStringSpan<Unit>(parts[i]).AppendInto(&result);
  }
  return result;
}

}  // namespace

std::string JoinWithSeparator(const std::vector<std::string>& parts, StringSpan separator) {
  return Join(parts, separator);
}

std::u16string JoinWithSeparator(const std::vector<std::u16string>& parts,
                                 WideStringSpan separator) {
  return Join(parts, separator);
}

std::string JoinWithSeparator(const std::vector<StringSpan>& parts, StringSpan separator) {
  return Join(parts, separator);
}

}  // namespace base
