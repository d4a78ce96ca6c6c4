// Joining texts with a separator.
//
//   JoinWithSeparator(std::vector<std::string>{"a", "", "b"}, ", ");   // "a, , b"
//
// The result is reserved once, exactly. No parts give the empty string. Pure functions.

#ifndef BASE_TEXT_JOIN_TEXT_H_
#define BASE_TEXT_JOIN_TEXT_H_

#include <string>
#include <vector>

#include "base/text/string_span.h"

namespace base {

std::string JoinWithSeparator(const std::vector<std::string>& parts, StringSpan separator);
std::u16string JoinWithSeparator(const std::vector<std::u16string>& parts,
                                 WideStringSpan separator);
std::string JoinWithSeparator(const std::vector<StringSpan>& parts, StringSpan separator);

}  // namespace base

#endif  // BASE_TEXT_JOIN_TEXT_H_
