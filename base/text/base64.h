// Base64 text of arbitrary bytes (the standard alphabet with '=' padding) and back.
//
//   std::string text = base::EncodeBase64(bytes.data(), bytes.size());   // "S2lsbg==" for "Kiln"
//   std::vector<uint8_t> back;
//   if (!base::DecodeBase64(text, &back)) ...                            // malformed text
//
// Pure functions; any thread.

#ifndef BASE_TEXT_BASE64_H_
#define BASE_TEXT_BASE64_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace base {

std::string EncodeBase64(const void* bytes, size_t size);
// Replaces `*out` with the text, reusing its storage.
void EncodeBase64Into(const void* bytes, size_t size, std::string* out);

// False, leaving `out` empty, for text that is not padded Base64 (a length that is not a multiple
// of 4, a character outside the alphabet, padding before the end, or non-zero bits after the
// last byte).
bool DecodeBase64(std::string_view text, std::vector<uint8_t>* out);

}  // namespace base

#endif  // BASE_TEXT_BASE64_H_
