// EncodeText: text turned into the bytes of an encoding, for the places that send text in a
// page's encoding (form entries and request bodies).
//
//   std::string bytes = runtime_base::EncodeText(runtime_base::FindTextEncoding("latin1"),
//                                                u"caf\u00e9 \u263a", kUnencodableAsEntities);
//   // "caf\xE9 &#9786;"
//
// UTF-8, UTF-16, UTF-32, the replacement encoding and an invalid handle all give UTF-8 (the
// rule for request bodies: no other Unicode form is sent); an unpaired surrogate becomes U+FFFD.
// Other encodings convert through their tables; a character an encoding cannot hold is handled
// by the mode. Pure; any thread.

#ifndef RUNTIME_BASE_TEXT_TEXT_ENCODER_H_
#define RUNTIME_BASE_TEXT_TEXT_ENCODER_H_

#include <stdint.h>

#include <string>
#include <string_view>

#include "runtime_base/text/text_encoding.h"

namespace runtime_base {

// What becomes of a character the encoding cannot hold.
enum UnencodableHandling : int32_t {
  // "?" in its place.
  kUnencodableAsQuestionMark = 0,
  // A decimal character reference ("&#9786;"), as forms send it.
  kUnencodableAsEntities = 1,
};

std::string EncodeText(TextEncoding encoding, std::u16string_view text,
                       UnencodableHandling handling);

// Every CR, LF and CR LF of `bytes` (an ASCII-compatible encoding's) as CR LF.
std::string NormalizeLineBreaksToCrLf(std::string_view bytes);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_TEXT_TEXT_ENCODER_H_
