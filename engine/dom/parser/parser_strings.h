// Strings for the character runs the tokenizer reads: a run that spells one of the process-wide
// static strings (the HTML tag names and common attribute names) reuses that record instead of
// allocating a new one.
//
//   engine::RefString name = engine::MakeParserString8(characters, length);
//
// The static table is made once, on first use, and never freed; its records are static, so any
// thread may look them up (the table is made under a once-guard; handles still belong to the
// thread that holds them).

#ifndef ENGINE_DOM_PARSER_PARSER_STRINGS_H_
#define ENGINE_DOM_PARSER_PARSER_STRINGS_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

// How MakeParserString16 stores a text that is not a static string.
enum class ParserStringWidth : uint8_t {
  kNarrowWhenPossible = 0,  // 8-bit when every unit is below 0x100
  kForceNarrow = 1,         // 8-bit, keeping the low byte of each unit
  kWide = 2,                // always 16-bit
};

// The longest static string's length; longer runs are never looked up.
uint32_t MaxStaticStringLength();

// The static record spelling exactly these characters, or null. A run whose hash matches a static
// string of a different text gives null; nothing further is probed.
const RefStringRecord* FindStaticString8(const uint8_t* characters, uint32_t length);
const RefStringRecord* FindStaticString16(const char16_t* characters, uint32_t length);

RefString MakeParserString8(const uint8_t* characters, uint32_t length);
RefString MakeParserString16(const char16_t* characters, uint32_t length, ParserStringWidth width);

}  // namespace engine

#endif  // ENGINE_DOM_PARSER_PARSER_STRINGS_H_
