// The first letter of a block's text: how many code units of a text the ::first-letter
// pseudo-element takes (leading spaces, then punctuation, one letter, then punctuation again),
// and the text layout node of a block it takes them from.
//
//   uint32_t taken = FirstLetterLength(u"\"Hello");   // 2: the quotation mark and H
//
// Main thread (the layout tree walk); the length rule is pure.

#ifndef ENGINE_LAYOUT_FIRST_LETTER_H_
#define ENGINE_LAYOUT_FIRST_LETTER_H_

#include <stdint.h>

#include <string_view>

namespace engine {

class LayoutNode;
class Node;

// Space for the rule: U+0020, U+0009-U+000D, U+00A0, and above U+007F the white-space bidi class.
bool IsSpaceForFirstLetter(char16_t c);
// The code units of `text` the first letter takes: 0 when no letter comes before the end or a
// space follows the leading punctuation.
uint32_t FirstLetterLength(std::u16string_view text);
// The text layout node below `box` (a block's box whose style has first-letter rules) that the
// first letter is taken from: the first text with a letter, walking into inline boxes and blocks
// in order; null when there is none, when a nested block has first-letter rules of its own (it
// takes the letter), or when a replaced or atomic box comes first.
LayoutNode* FirstLetterTextLayoutNode(LayoutNode* box);
// The text node a first letter's text was cut from, or null when `text` is no such letter: the
// letter's box (the first-letter pseudo-element's) stands just before the rest of the text, and
// the letter's offsets are those of the front of that text node's data.
Node* TextOfFirstLetter(const LayoutNode& text);

}  // namespace engine

#endif  // ENGINE_LAYOUT_FIRST_LETTER_H_
