// Random 128-bit identifiers in the 36-character text form (version 4, variant 10), and their
// validation.
//
//   std::string id = GenerateRandomIdText();   // "3f2a9c1e-7b4d-4e8a-9c3b-0d1e2f3a4b5c"
//   IsValidRandomIdText(id);                   // true
//
// The digits of generated identifiers are lower case. Any thread may call.

#ifndef BASE_TASKS_RANDOM_ID_TEXT_H_
#define BASE_TASKS_RANDOM_ID_TEXT_H_

#include <string>

#include "base/text/string_span.h"

namespace base {

std::string GenerateRandomIdText();
// 36 characters, hyphens at 8, 13, 18 and 23, hexadecimal digits (either case) elsewhere.
bool IsValidRandomIdText(StringSpan text);
// The same with lower-case digits only.
bool IsValidRandomIdTextLowerCase(StringSpan text);

}  // namespace base

#endif  // BASE_TASKS_RANDOM_ID_TEXT_H_
