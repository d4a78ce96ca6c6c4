// Script names of style properties: the camel-case names ("marginTop", "webkitBoxFlex") under
// which scripts read and write a declaration object's properties, turned into property ids, and
// the sorted list of those names that enumerating a declaration object reveals.
//
//   int32_t id = CachedScriptNameToPropertyId(name);   // "backgroundColor" -> background-color
//   const std::vector<RefString>& names = DeclarationPropertyScriptNames();
//
// The memo of resolved names and the name list are process-wide, made on first use and kept for
// the life of the process. Only names that resolve to a property are memoised, so a script that
// asks for ever new unknown names does not grow the memo. Main thread only.

#ifndef ENGINE_CSS_PROPERTIES_SCRIPT_PROPERTY_NAMES_H_
#define ENGINE_CSS_PROPERTIES_SCRIPT_PROPERTY_NAMES_H_

#include <stdint.h>

#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

// True when `name` begins with the vendor prefix word ("webkit", its first letter in either case)
// followed by an ASCII upper-case letter.
bool HasVendorPrefixedScriptName(const RefString& name);

// The property id (alias ids keep bit 0x200) that a script name stands for: a camel-case name in
// its dashed form, a vendor-prefixed one with a leading '-', a dashed name as it is, "cssFloat" as
// float. 0 for an empty name, a name that starts upper-case without the vendor prefix, a name that
// mixes '-' and upper-case letters, and a name of no (enabled) property. A custom property name
// gives 2. Not memoised.
int32_t ScriptNameToPropertyId(const RefString& name);

// ScriptNameToPropertyId with 2 reported as 0 (custom properties are never named properties of a
// declaration object); names that resolve are memoised.
int32_t CachedScriptNameToPropertyId(const RefString& name);

// How many names the memo holds (for tests of what it keeps).
uint32_t ScriptNameMemoSize();

// The script names of the enabled properties (every id of the table), sorted by code unit (a prefix
// sorts first). Built on first use and never rebuilt.
const std::vector<RefString>& DeclarationPropertyScriptNames();

}  // namespace engine

#endif  // ENGINE_CSS_PROPERTIES_SCRIPT_PROPERTY_NAMES_H_
