// FormNames: the tag, attribute and event-type names of the form code, made once on the main
// thread as counted names that are never released and compared by record.
//
//   const engine::FormNames& names = engine::GetFormNames();
//   if (change.name == names.step_attr) ...
//
// Main thread only: the records hold the main thread's interned strings.

#ifndef ENGINE_HTML_FORMS_FORM_NAMES_H_
#define ENGINE_HTML_FORMS_FORM_NAMES_H_

#include "engine/dom/names/qualified_name.h"
#include "engine/heap/ref_string.h"

namespace engine {

struct FormNames {
  // Tags.
  QualifiedName* div_tag;
  QualifiedName* form_tag;
  QualifiedName* input_tag;
  QualifiedName* img_tag;
  QualifiedName* object_tag;
  // Attributes.
  QualifiedName* accept_attr;
  QualifiedName* action_attr;
  QualifiedName* capture_attr;
  QualifiedName* checked_attr;
  // The control's directory-upload switch: a file control with it picks a whole directory.
  QualifiedName* directory_attr;
  QualifiedName* disabled_attr;
  QualifiedName* form_attr;
  QualifiedName* formaction_attr;
  QualifiedName* id_attr;
  QualifiedName* max_attr;
  QualifiedName* maxlength_attr;
  QualifiedName* method_attr;
  QualifiedName* min_attr;
  QualifiedName* minlength_attr;
  QualifiedName* multiple_attr;
  QualifiedName* name_attr;
  QualifiedName* novalidate_attr;
  QualifiedName* part_attr;
  QualifiedName* pattern_attr;
  QualifiedName* readonly_attr;
  QualifiedName* required_attr;
  QualifiedName* step_attr;
  QualifiedName* title_attr;
  QualifiedName* type_attr;
  QualifiedName* value_attr;
  // Event types.
  InternedString change_event;
  InternedString input_event;
  InternedString click_event;
  InternedString keypress_event;
  // The before-text-inserted event and the engine's own editing-content-changed event, both
  // handed from an inner editor to its host.
  InternedString before_text_inserted_event;
  InternedString editable_content_changed_event;
  // Keywords.
  InternedString any_keyword;
};

const FormNames& GetFormNames();

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_FORM_NAMES_H_
