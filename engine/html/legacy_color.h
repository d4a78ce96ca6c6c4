// Legacy colour values of presentational attributes (bgcolor, color, text, link...): the HTML
// Standard's rules for parsing a legacy colour value, after "#rgb"/"#rrggbb" and the named
// colours, and the converter that adds such a colour to a presentation style.
//
//   uint32_t color;
//   if (engine::ParseLegacyColorAttribute(value, &color)) ...    // "chucknorris" -> 0xFFC00000
//   engine::AddHtmlColorStyle(style, engine::kPropertyBackgroundColor, value);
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
bool ParseLegacyColorAttribute(const RefString& value, uint32_t* color);
// Sets `property` to the colour of `value` when it parses.
void AddHtmlColorStyle(MutablePropertySet* style, int32_t property, const RefString& value);

}  // namespace engine

#endif  // ENGINE_HTML_LEGACY_COLOR_H_
