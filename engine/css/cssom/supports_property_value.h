// EvaluateSupportsPropertyValue: the two-argument support test scripts call with a property
// name and a value text: whether the property exists and a declaration of it with that value
// would be accepted.
//
//   bool ok = EvaluateSupportsPropertyValue(Text("width"), Text("10px"));   // true
//   EvaluateSupportsPropertyValue(Text("--x"), Text(""));                   // false
//
// The value is parsed into a scratch property set in standard mode and dropped; nothing else
// changes. Main thread only.

#ifndef ENGINE_CSS_CSSOM_SUPPORTS_PROPERTY_VALUE_H_
#define ENGINE_CSS_CSSOM_SUPPORTS_PROPERTY_VALUE_H_

#include "engine/heap/ref_string.h"

namespace engine {

// False without parsing for a name of no property; a custom property name accepts any non-empty
// value its grammar takes.
bool EvaluateSupportsPropertyValue(const RefString& name, const RefString& value);

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_SUPPORTS_PROPERTY_VALUE_H_
