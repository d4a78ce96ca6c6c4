// Legacy colour values of presentational attributes (bgcolor, color, text, link...): the HTML
// Standard's rules for parsing a legacy colour value, after "#rgb"/"#rrggbb" and the named
// colours, and the converter that adds such a colour to a presentation style.
//
//   uint32_t color;
//   if (engine::ParseColorAttribute(value, &color)) ...    // "chucknorris" -> 0xFFC00000
//   engine::AddColorToStyle(style, engine::kPropertyBackgroundColor, value);
//
// Every colour is opaque ARGB. Pure functions of their input; main thread only for the style.

#ifndef ENGINE_HTML_LEGACY_COLOR_H_
#define ENGINE_HTML_LEGACY_COLOR_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

class MutablePropertySet;

// The colour of a text that is neither hexadecimal nor a named colour.
uint32_t ParseLegacyColorValue(const RefString& text);
// False for a null, empty or "transparent" value; otherwise the colour it gives.
bool ParseColorAttribute(const RefString& value, uint32_t* color);
// Sets `property` to the colour of `value` when it parses.
void AddColorToStyle(MutablePropertySet* style, int32_t property, const RefString& value);
// The same two routines under the names the root, body, table and frame element classes use.
inline bool ParseLegacyColorAttribute(const RefString& value, uint32_t* color) {
  return ParseColorAttribute(value, color);
}
inline void AddHtmlColorStyle(MutablePropertySet* style, int32_t property, const RefString& value) {
  AddColorToStyle(style, property, value);
}

}  // namespace engine

#endif  // ENGINE_HTML_LEGACY_COLOR_H_
