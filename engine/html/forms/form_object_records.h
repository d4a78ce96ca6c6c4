// The wrapper type record of the form controls' plain-object interface ValidityState (an input's
// `validity`). Its objects wrap no native of their own: each keeps its input element's wrapper and
// asks the element on every read (form_bindings.cc). The window exposes its interface object,
// which scripts cannot construct.
//
//   input.validity instanceof ValidityState   // true in a page
//
// Constant data; any thread may read it.

#ifndef ENGINE_HTML_FORMS_FORM_OBJECT_RECORDS_H_
#define ENGINE_HTML_FORMS_FORM_OBJECT_RECORDS_H_

#include "engine/bindings/support/wrapper_type_record.h"

namespace engine {

extern const WrapperTypeRecord kValidityStateRecord;

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_FORM_OBJECT_RECORDS_H_
