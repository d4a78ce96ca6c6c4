// ParseValueFastPath: the forms of property values that scripts and attributes set most often,
// read straight from the characters without tokenizing: a pixel length, percentage or zero for
// the simple length properties, a simple colour for the colour properties, a lone keyword (or
// "inherit"/"initial"), and a transform list of translations, scale3d() and matrix3d().
//
//   const StyleValue* width = ParseValueFastPath(kPropertyWidth, StyleText("10px"), 0);
//   const StyleValue* none = ParseValueFastPath(kPropertyWidth, StyleText("calc(1px)"), 0);
//   // none == nullptr: the caller runs the full parser
//
// Every text accepted here gives a value equal to what the tokenizing parser gives for it (the
// tests compare the two on every form); null only means "not a simple form". Numbers are read
// exactly as the tokenizer reads them (ConvertStyleNumberText). Main thread (the pool's values).

#ifndef ENGINE_CSS_PARSER_VALUE_FAST_PATH_H_
#define ENGINE_CSS_PARSER_VALUE_FAST_PATH_H_

#include <stdint.h>

#include "engine/css/values/numeric_style_value.h"
#include "engine/css/values/style_value.h"
#include "engine/heap/ref_string.h"

namespace engine {

// The value of `property` (no alias bit) for the non-empty `text` in `parser_mode`, or null.
const StyleValue* ParseValueFastPath(int32_t property, const RefString& text, int32_t parser_mode);

// A length ("10px", any case of "px"), a percentage, or a unitless number (0 only, except in
// parser mode 2, where it is a length of unit 17) for a simple length property; null otherwise,
// in parser mode 3 and for negative values of the properties that refuse them.
const NumericStyleValue* ParseSimpleLengthValue(int32_t property, const RefString& text,
                                                int32_t parser_mode);
// Whether `property` is a simple length property, and whether it accepts negative lengths.
bool IsSimpleLengthProperty(int32_t property, bool* allows_negative);
bool IsSimpleColorProperty(int32_t property);

// A space-separated list of translate(), translateX/Y/Z(), translate3d(), scale3d() and
// matrix3d() functions with plain arguments; null for anything else, and for a text of blanks.
const StyleValueList* ParseSimpleTransformValue(const char* characters, uint32_t length);
const StyleValueList* ParseSimpleTransformValue(const char16_t* characters, uint32_t length);
// The cheap whole-text check: every function name starts with 'm', 's' or 't' and is of the
// length of a recognised name, and the text ends after the last ')'.
bool IsSimpleTransformText(const char* characters, uint32_t length);
bool IsSimpleTransformText(const char16_t* characters, uint32_t length);

}  // namespace engine

#endif  // ENGINE_CSS_PARSER_VALUE_FAST_PATH_H_
