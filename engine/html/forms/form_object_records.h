// The wrapper type records of the form controls' two plain-object interfaces: ValidityState (an
// input's `validity`) and FileList (a file input's `files`). Their objects wrap no native of their
// own: each keeps its input element's wrapper and asks the element on every read
// (form_bindings.cc). The window exposes their interface objects, which scripts cannot construct.
//
//   input.validity instanceof ValidityState   // true in a page
//
// Constant data; any thread may read it.

#ifndef ENGINE_HTML_FORMS_FORM_OBJECT_RECORDS_H_
#define ENGINE_HTML_FORMS_FORM_OBJECT_RECORDS_H_

#include "engine/bindings/support/wrapper_type_record.h"

namespace engine {

extern const WrapperTypeRecord kValidityStateRecord;
extern const WrapperTypeRecord kFileListRecord;

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_FORM_OBJECT_RECORDS_H_
