// The one-letter escapes of JSON text, for the reader and the writer: the letter after the
// backslash and the character it stands for.
//
//   char character = 0;
//   if (base::internal::CharacterOfEscapeLetter('n', &character)) ...   // character == '\n'
//   base::internal::EscapeLetterOfCharacter('\t');                      // 't'
//
// The reader takes every escape of the table; the writer writes the ones marked `written` and
// gives every other character below 32 a \u escape ('/' is written as it is, '\v' as \u000B).
// Plain data; any thread.

#ifndef BASE_VALUES_INTERNAL_JSON_ESCAPES_H_
#define BASE_VALUES_INTERNAL_JSON_ESCAPES_H_

#include <stdint.h>

namespace base::internal {

struct OneLetterEscape {
  char letter;
  char character;
  bool written;
};

inline constexpr OneLetterEscape kOneLetterEscapes[] = {
    {'"', '"', true},  {'\\', '\\', true}, {'/', '/', false}, {'b', '\b', true},  {'f', '\f', true},
    {'n', '\n', true}, {'r', '\r', true},  {'t', '\t', true}, {'v', '\v', false},
};

// The character an escape's letter stands for; false for a letter that is no one-letter escape.
inline bool CharacterOfEscapeLetter(char letter, char* character) {
  for (const OneLetterEscape& escape : kOneLetterEscapes) {
    if (escape.letter == letter) {
      *character = escape.character;
      return true;
    }
  }
  return false;
}

// The letter the writer escapes a code point with, or 0 when it has none.
inline char EscapeLetterOfCharacter(uint32_t code_point) {
  for (const OneLetterEscape& escape : kOneLetterEscapes) {
    if (escape.written && static_cast<unsigned char>(escape.character) == code_point) {
      return escape.letter;
    }
  }
  return 0;
}

}  // namespace base::internal

#endif  // BASE_VALUES_INTERNAL_JSON_ESCAPES_H_
