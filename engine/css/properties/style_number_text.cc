/*
 * Converts text to a double only if the whole of it is one CSS number, for 8-bit and 16-bit
 * characters alike. Both public overloads go through one template, which checks length and syntax,
 * copies the text to a local buffer, converts it and clamps the result. When the answer is false,
 * the caller's value is left untouched.
 */
#include "engine/css/properties/style_number_text.h"

#include "base/text/double_conversion.h"
#include "engine/css/properties/style_tokenizer.h"

namespace engine {

namespace {

constexpr uint32_t kLongestNumberText = 63;

template <typename Char>
bool IsDigitAt(const Char* characters, uint32_t length, uint32_t i) {
  // An index at or past the end counts as no digit, so the digit loops stop there without a bounds
  // test of their own.
  if (i >= length) return false;
  uint32_t c = StyleTextUnit(characters[i]);
  return c >= '0' && c <= '9';
}

// Whether the text is exactly the number syntax of the tokenizer's number token.
template <typename Char>
bool IsNumberSyntax(const Char* characters, uint32_t length) {
  uint32_t i = 0;
  if (i < length && (StyleTextUnit(characters[i]) == '+' || StyleTextUnit(characters[i]) == '-'))
    ++i;
  uint32_t integer_digits = 0;
  while (IsDigitAt(characters, length, i)) {
    ++i;
    ++integer_digits;
  }
  uint32_t fraction_digits = 0;
  if (i < length && StyleTextUnit(characters[i]) == '.') {
    ++i;
    while (IsDigitAt(characters, length, i)) {
      ++i;
      ++fraction_digits;
    }
    // A point needs a digit after it: ".5" is a number, "5." is not.
    if (fraction_digits == 0) return false;
  }
  // Refuses a lone sign and empty text, where nothing has been counted.
  if (integer_digits + fraction_digits == 0) return false;
  if (i < length && (StyleTextUnit(characters[i]) == 'e' || StyleTextUnit(characters[i]) == 'E')) {
    ++i;
    if (i < length && (StyleTextUnit(characters[i]) == '+' || StyleTextUnit(characters[i]) == '-'))
      ++i;
    // "1e5" passes, while "1e" and "1e+" fail here.
    if (!IsDigitAt(characters, length, i)) return false;
    while (IsDigitAt(characters, length, i)) ++i;
  }
  // Trailing characters fail the whole text, so "12px" stops at index 2 of 4 and is refused.
  return i == length;
}

template <typename Char>
bool Convert(const Char* characters, uint32_t length, double* value) {
  // At most 63 characters, which leaves room for the terminator in the 64-byte buffer.
  if (length == 0 || length > kLongestNumberText) return false;
  if (!IsNumberSyntax(characters, length)) return false;
  // The text is ASCII now: copy it for the conversion.
  char buffer[kLongestNumberText + 1];
  for (uint32_t i = 0; i < length; ++i) buffer[i] = static_cast<char>(StyleTextUnit(characters[i]));
  buffer[length] = '\0';
  double result = base::StringToDouble(buffer, nullptr);
  // The same clamp as the tokenizer's (an overflow to infinity included).
  if (result >= StyleTokenizer::kNumberLimit) {
    result = StyleTokenizer::kNumberLimit;
  } else if (result <= -StyleTokenizer::kNumberLimit) {
    result = -StyleTokenizer::kNumberLimit;
  }
  *value = result;
  return true;
}

}  // namespace

bool ConvertStyleNumberText(const char* characters, uint32_t length, double* value) {
  return Convert(characters, length, value);
}

bool ConvertStyleNumberText(const char16_t* characters, uint32_t length, double* value) {
  return Convert(characters, length, value);
}

}  // namespace engine
