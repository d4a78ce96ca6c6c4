// HtmlNames: the tag and attribute names the HTML element classes test against, made once on the
// main thread as counted qualified names that are never released, and compared by record.
//
//   const engine::HtmlNames& names = engine::GetHtmlNames();
//   if (change.name == names.align_attr) ...
//
// Main thread only: the records hold the main thread's interned strings.

#ifndef ENGINE_HTML_HTML_NAMES_H_
#define ENGINE_HTML_HTML_NAMES_H_

#include <string>

#include "engine/dom/names/qualified_name.h"
#include "engine/heap/ref_string.h"

namespace engine {

struct HtmlNames {
  // Tags.
  QualifiedName* bdi_tag;
  QualifiedName* body_tag;
  QualifiedName* br_tag;
  QualifiedName* div_tag;
  QualifiedName* frameset_tag;
  QualifiedName* head_tag;
  QualifiedName* li_tag;
  QualifiedName* map_tag;
  QualifiedName* meter_tag;
  QualifiedName* ol_tag;
  QualifiedName* p_tag;
  QualifiedName* param_tag;
  QualifiedName* picture_tag;
  QualifiedName* progress_tag;
  QualifiedName* script_tag;
  QualifiedName* source_tag;
  QualifiedName* span_tag;
  QualifiedName* style_tag;
  QualifiedName* ul_tag;
  // Attributes.
  QualifiedName* align_attr;
  QualifiedName* async_attr;
  QualifiedName* bgcolor_attr;
  QualifiedName* clear_attr;
  QualifiedName* contenteditable_attr;
  QualifiedName* defer_attr;
  QualifiedName* dir_attr;
  QualifiedName* draggable_attr;
  QualifiedName* hidden_attr;
  QualifiedName* lang_attr;
  QualifiedName* media_attr;
  QualifiedName* nonce_attr;
  QualifiedName* src_attr;
  QualifiedName* type_attr;
};

const HtmlNames& GetHtmlNames();

// The text of an interned or plain string as UTF-8.
std::string Utf8Text(const RefString& text);

}  // namespace engine

#endif  // ENGINE_HTML_HTML_NAMES_H_
