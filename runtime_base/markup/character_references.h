// The named character references of the markup tokenizer (the HTML Standard's table, generated
// into named_character_references.inc by tools/gen-character-references), and a matcher that
// narrows the table one character at a time to find the longest name the input starts with.
//
//   runtime_base::CharacterReferenceMatcher matcher;
//   while (matcher.Advance(next_character)) {
//     if (const auto* entry = matcher.exact()) longest = entry;   // "not", then "notin;"
//   }
//
// Names include their trailing ';' where they need one; the legacy names appear both with and
// without it. The table is constant; the matcher is a plain value.

#ifndef RUNTIME_BASE_MARKUP_CHARACTER_REFERENCES_H_
#define RUNTIME_BASE_MARKUP_CHARACTER_REFERENCES_H_

#include <stddef.h>
#include <stdint.h>

namespace runtime_base {

struct NamedCharacterReference {
  const char* name;
  uint32_t first;
  uint32_t second;  // 0 when the name stands for one code point
};

// The table, sorted by name.
const NamedCharacterReference* NamedCharacterReferences(size_t* count);

class CharacterReferenceMatcher {
 public:
  CharacterReferenceMatcher();
  // Takes the next character of a candidate name; false when no name continues with it (the
  // matcher is then unchanged).
  bool Advance(char16_t c);
  // The entry whose name is exactly the characters taken so far, or null.
  const NamedCharacterReference* exact() const { return exact_; }
  uint32_t depth() const { return depth_; }

 private:
  const NamedCharacterReference* table_;
  size_t begin_;
  size_t end_;
  uint32_t depth_ = 0;
  const NamedCharacterReference* exact_ = nullptr;
};

// The code point a numeric character reference gives (the HTML Standard's replacements for 0,
// out-of-range values, surrogates and the C1 controls that windows-1252 maps).
uint32_t NumericCharacterReferenceValue(uint32_t code);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MARKUP_CHARACTER_REFERENCES_H_
