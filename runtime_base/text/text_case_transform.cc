/*
 * Maps case in place, one code point at a time, over a copy of the text. Surrogate pairs are
 * joined before mapping and split again afterwards, and the length never changes.
 */
#include "runtime_base/text/text_case_transform.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace runtime_base {

std::u16string TransformTextCase(std::u16string_view text, uint32_t transform) {
  std::u16string out(text);
  if (transform > kTextTransformLowercase) return out;
  const int32_t length = static_cast<int32_t>(out.size());
  UChar32 before = 0;
  for (int32_t i = 0; i < length;) {
    UChar32 c = out[i];
    int32_t units = 1;
    if (U16_IS_LEAD(c) && i + 1 < length && U16_IS_TRAIL(out[i + 1])) {
      c = U16_GET_SUPPLEMENTARY(c, out[i + 1]);
      units = 2;
    }
    UChar32 mapped = c;
    if (transform == kTextTransformUppercase) {
      mapped = u_toupper(c);
    } else if (transform == kTextTransformLowercase) {
      mapped = u_tolower(c);
    } else if (i == 0 || !(u_isalnum(before) || before == u'\'' || before == 0x2019)) {
      mapped = u_totitle(c);
    }
    // A mapping that would change the text's length is not applied.
    if (mapped != c && U16_LENGTH(mapped) == units) {
      if (units == 1) {
        out[i] = static_cast<char16_t>(mapped);
      } else {
        out[i] = U16_LEAD(mapped);
        out[i + 1] = U16_TRAIL(mapped);
      }
    }
    // Keeps the unmapped character, so word starts depend on the source text alone.
    before = c;
    i += units;
  }
  return out;
}

}  // namespace runtime_base
