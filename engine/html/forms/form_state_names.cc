/*
 * Fills the FormStateNames record on the first call to GetFormStateNames and returns that same
 * record afterwards, so each name is made from its spelling one time.
 */
#include "engine/html/forms/form_state_names.h"

#include "engine/dom/names/dom_names.h"

namespace engine {

const FormStateNames& GetFormStateNames() {
  static const FormStateNames* const kNames = [] {
    auto* names = new FormStateNames();
    names->datalist_tag = HtmlTagName("datalist");
    names->fieldset_tag = HtmlTagName("fieldset");
    names->legend_tag = HtmlTagName("legend");
    names->option_tag = HtmlTagName("option");
    names->accept_charset_attr = AttributeName("accept-charset");
    names->autocomplete_attr = AttributeName("autocomplete");
    names->autofocus_attr = AttributeName("autofocus");
    names->enctype_attr = AttributeName("enctype");
    names->target_attr = AttributeName("target");
    names->invalid_event = InternedString("invalid");
    names->keydown_event = InternedString("keydown");
    names->reset_event = InternedString("reset");
    names->submit_event = InternedString("submit");
    names->off_keyword = InternedString("off");
    // The type is kept as the plain RefString taken out of an interned string, unlike the event
    // types above, which stay InternedString.
    names->fieldset_type = InternedString("fieldset").string();
    return names;
  }();
  return *kNames;
}

}  // namespace engine
