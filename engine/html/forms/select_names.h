// SelectNames: the tag, attribute and event-type names of the select, option, option-group and
// horizontal-rule element classes, made once on the main thread and compared by record.
//
//   const engine::SelectNames& names = engine::GetSelectNames();
//   if (change.name == names.size_attr) ...
//   if (element.HasHtmlTagName(names.option)) ...
//
// Main thread only: the records hold the main thread's interned strings.

#ifndef ENGINE_HTML_FORMS_SELECT_NAMES_H_
#define ENGINE_HTML_FORMS_SELECT_NAMES_H_

#include "engine/dom/names/qualified_name.h"
#include "engine/heap/ref_string.h"

namespace engine {

struct SelectNames {
  // Tags, and their local names for HasHtmlTagName.
  QualifiedName* select_tag;
  QualifiedName* option_tag;
  QualifiedName* optgroup_tag;
  QualifiedName* hr_tag;
  QualifiedName* content_tag;
  InternedString select;
  InternedString option;
  InternedString optgroup;
  InternedString hr;
  InternedString datalist;
  // Attributes.
  QualifiedName* size_attr;
  QualifiedName* selected_attr;
  QualifiedName* label_attr;
  QualifiedName* select_attr;
  QualifiedName* style_attr;
  QualifiedName* align_attr;
  QualifiedName* autocomplete_attr;
  QualifiedName* aria_hidden_attr;
  QualifiedName* role_attr;
  // Event types.
  InternedString keydown_event;
  InternedString keypress_event;
  InternedString mousedown_event;
  InternedString mouseup_event;
  InternedString mousemove_event;
};

const SelectNames& GetSelectNames();

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_SELECT_NAMES_H_
