// Handing a string's buffer to a foreign writer, bounded copying of zero-terminated texts and the
// shared empty strings.
//
//   std::string name;
//   char* buffer = SizeForWriting(&name, 64);   // 64 writable units, terminator included
//   size_t full = BoundedCopy(small, "hello", 3);  // small == "he", full == 5
//   const std::string& none = SharedEmptyString();
//
// The shared empty strings are created on first use by any thread and live until the current
// exit callback stack runs. The other functions work on their arguments only.

#ifndef BASE_TEXT_STRING_BUFFERS_H_
#define BASE_TEXT_STRING_BUFFERS_H_

#include <stddef.h>

#include <string>

namespace base {

// Reserves `size` units (at least 1), makes the length size - 1 (new units zero) and gives the
// buffer; the writer may fill all `size` units, the last with a terminator.
char* SizeForWriting(std::string* text, size_t size);
char16_t* SizeForWriting(std::u16string* text, size_t size);

// Copies the zero-terminated source into destination[0, size), cut and terminated when it does
// not fit (nothing is written for a size of 0). Gives the source's full length.
size_t BoundedCopy(char* destination, const char* source, size_t size);
size_t BoundedCopy(char16_t* destination, const char16_t* source, size_t size);

const std::string& SharedEmptyString();
const std::u16string& SharedEmptyWideString();

}  // namespace base

#endif  // BASE_TEXT_STRING_BUFFERS_H_
