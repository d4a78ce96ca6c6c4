// FormStateNames: the tag, attribute and event-type names of the form-control base, the form
// element, field sets, legends and data lists, made once on the main thread as counted names
// that are never released and compared by record (FormNames holds the input's).
//
//   if (change.name == engine::GetFormStateNames().autofocus_attr) ...
//
// Main thread only.

#ifndef ENGINE_HTML_FORMS_FORM_STATE_NAMES_H_
#define ENGINE_HTML_FORMS_FORM_STATE_NAMES_H_

#include "engine/dom/names/qualified_name.h"
#include "engine/heap/ref_string.h"

namespace engine {

struct FormStateNames {
  // Tags.
  QualifiedName* datalist_tag;
  QualifiedName* fieldset_tag;
  QualifiedName* legend_tag;
  QualifiedName* option_tag;
  // Attributes.
  QualifiedName* accept_charset_attr;
  QualifiedName* autocomplete_attr;
  QualifiedName* autofocus_attr;
  QualifiedName* enctype_attr;
  QualifiedName* target_attr;
  // Event types.
  InternedString invalid_event;
  InternedString keydown_event;
  InternedString reset_event;
  InternedString submit_event;
  // Keywords: the autocomplete keyword that turns saving and restoring off.
  InternedString off_keyword;
  // The form control type of a field set.
  RefString fieldset_type;
};

const FormStateNames& GetFormStateNames();

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_FORM_STATE_NAMES_H_
