// Custom element names: the valid-name test that element creation and the registry share, and
// the reserved names that look valid but belong to older markup vocabularies.
//
//   engine::IsValidCustomElementName(name);   // "my-widget": true; "Widget", "a": false

#ifndef ENGINE_DOM_NAMES_CUSTOM_ELEMENT_NAME_H_
#define ENGINE_DOM_NAMES_CUSTOM_ELEMENT_NAME_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

// A character allowed after the first of a custom element name.
bool IsPotentialCustomElementNameChar(uint32_t code_point);
// Hyphenated names that markup vocabularies already use.
bool IsReservedCustomElementName(const RefString& name);
// Starts with 'a'-'z', holds a '-' after the first character, every other character is
// allowed, and is not reserved. False for the null and the empty string.
bool IsValidCustomElementName(const RefString& name);

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_CUSTOM_ELEMENT_NAME_H_
