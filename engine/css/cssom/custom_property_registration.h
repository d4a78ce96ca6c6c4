// Registration of custom properties from script (CSS.registerProperty): the checks of a
// registration request, the test that an initial value does not depend on its element, and the
// entry the request makes in the document's property registry.
//
//   CustomPropertyDescriptor descriptor{.name = name, .syntax = syntax, .inherits = false,
//                                       .initial_value = initial};
//   RegisterCustomProperty(*document, descriptor, &errors);   // errors: code 10 or 11
//
// A registered name stays registered for the document's life; a second registration of it fails
// with code 11 and leaves the first. The whole document is restyled after a registration. Main
// thread only.

#ifndef ENGINE_CSS_CSSOM_CUSTOM_PROPERTY_REGISTRATION_H_
#define ENGINE_CSS_CSSOM_CUSTOM_PROPERTY_REGISTRATION_H_

#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class Document;
class StyleValue;

// The invalid-modification error of a second registration.
inline constexpr int32_t kPropertyAlreadyRegisteredCode = 11;

struct CustomPropertyDescriptor {
  RefString name;
  // "*" when the request gives none.
  RefString syntax;
  bool inherits = false;
  // Null when the request gives none.
  RefString initial_value;
};

// Registers the property or reports why not (code 10: a name without two leading hyphens, a
// syntax that does not parse, an initial value that does not parse under the syntax or depends
// on the element, a missing initial value for a syntax other than "*"; code 11: already
// registered). True when registered.
bool RegisterCustomProperty(Document& document, const CustomPropertyDescriptor& descriptor,
                            BindingErrorState* errors);

// Whether `value` is the same for every element: no font- or viewport-relative lengths (inside
// calculations too), no unresolved var() references, and every item of a list independent.
bool IsComputationallyIndependent(const StyleValue& value);

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_CUSTOM_PROPERTY_REGISTRATION_H_
