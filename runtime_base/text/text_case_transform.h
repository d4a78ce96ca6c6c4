// TransformTextCase: a text as text-transform shows it outside line layout (a select's item texts,
// say): capitalize, uppercase, lowercase or none, each character mapped to one of the same length
// so that offsets into the text stay valid.
//
//   std::u16string shown = runtime_base::TransformTextCase(u"dry ice", 0);   // u"Dry Ice"
//
// The code is the style's text-transform field (0 capitalize, 1 uppercase, 2 lowercase, 3 none);
// any other code leaves the text as it is. Any thread.

#ifndef RUNTIME_BASE_TEXT_TEXT_CASE_TRANSFORM_H_
#define RUNTIME_BASE_TEXT_TEXT_CASE_TRANSFORM_H_

#include <stdint.h>

#include <string>
#include <string_view>

namespace runtime_base {

inline constexpr uint32_t kTextTransformCapitalize = 0;
inline constexpr uint32_t kTextTransformUppercase = 1;
inline constexpr uint32_t kTextTransformLowercase = 2;
inline constexpr uint32_t kTextTransformNone = 3;

// A letter after anything but a letter, a digit or an apostrophe starts a word (capitalize).
[[nodiscard]] std::u16string TransformTextCase(std::u16string_view text, uint32_t transform);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_TEXT_TEXT_CASE_TRANSFORM_H_
