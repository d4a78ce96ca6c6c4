// The text of a byte count for people: "0 B", "999 B", "1.5 kB", "12 MB", "1024 PB".
//
// Units step by 1024 up to petabytes; amounts below 100 in a unit above bytes keep one decimal.
// Pure function.

#ifndef BASE_TEXT_BYTE_COUNT_TEXT_H_
#define BASE_TEXT_BYTE_COUNT_TEXT_H_

#include <stdint.h>

#include <string>

namespace base {

std::u16string FormatByteCount(int64_t bytes);

}  // namespace base

#endif  // BASE_TEXT_BYTE_COUNT_TEXT_H_
