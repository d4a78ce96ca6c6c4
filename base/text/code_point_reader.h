// Reading one code point at an index of UTF-8 or UTF-16 text.
//
//   int32_t i = 0;
//   uint32_t code_point;
//   for (; i < length; ++i) {
//     if (!base::ReadUtf8CodePoint(bytes, length, &i, &code_point)) code_point = 0xFFFD;
//     ...   // i names the last byte of the character here
//   }
//
// The index is left on the last byte (unit) the character used, so a loop that adds one after
// each call walks the text. Pure functions; any thread may call.

#ifndef BASE_TEXT_CODE_POINT_READER_H_
#define BASE_TEXT_CODE_POINT_READER_H_

#include <stdint.h>

namespace base {

// True for a valid code point (not a surrogate, not above U+10FFFF). An index outside the text
// gives false and is left alone.
bool ReadUtf8CodePoint(const char* bytes, int32_t length, int32_t* index, uint32_t* code_point);
bool ReadUtf16CodePoint(const char16_t* units, int32_t length, int32_t* index,
                        uint32_t* code_point);

}  // namespace base

#endif  // BASE_TEXT_CODE_POINT_READER_H_
