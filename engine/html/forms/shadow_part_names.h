// ShadowPartNames: the process-wide names that identify the parts of the user-agent shadow trees
// of form controls (their `id` values), made once on first use and never freed.
//
//   const engine::ShadowPartNames& parts = engine::GetShadowPartNames();
//   if (element->GetStoredAttribute(id_attr) == parts.inner_editor.string()) ...
//
// Main thread only (the names are the main thread's interned strings).

#ifndef ENGINE_HTML_FORMS_SHADOW_PART_NAMES_H_
#define ENGINE_HTML_FORMS_SHADOW_PART_NAMES_H_

#include "engine/heap/ref_string.h"

namespace engine {

struct ShadowPartNames {
  InternedString text_field_container;
  InternedString editing_view_port;
  InternedString inner_editor;
  InternedString clear_button;
  InternedString placeholder;
  InternedString spin_button;
  InternedString picker_indicator;
  InternedString file_upload_button;
  InternedString slider_container;
  InternedString slider_track;
  InternedString slider_thumb;
  InternedString progress_inner;
  InternedString progress_bar;
  InternedString progress_value;
  InternedString meter_inner;
  InternedString meter_value;
};

const ShadowPartNames& GetShadowPartNames();

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_SHADOW_PART_NAMES_H_
