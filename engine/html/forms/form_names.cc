/*
 * Builds the shared FormNames record on the first call to GetFormNames and hands the same one back
 * on each later call. Tags, attributes and event types are made from their spelling once, so form
 * code can then compare stored records instead of text.
 */
#include "engine/html/forms/form_names.h"

#include "engine/dom/names/dom_names.h"

namespace engine {

const FormNames& GetFormNames() {
  // The lambda runs once, as the initializer of the function-local static. The static is a pointer
  // to a heap object, so no destructor runs on the names at exit and references handed out earlier
  // stay valid until the process ends.
  static const FormNames* const kNames = [] {
    // The parentheses zero the pointer members, so a tag or attribute field added to the struct
    // but not filled below would stay null.
    auto* names = new FormNames();
    names->div_tag = HtmlTagName("div");
    names->form_tag = HtmlTagName("form");
    names->input_tag = HtmlTagName("input");
    names->img_tag = HtmlTagName("img");
    names->object_tag = HtmlTagName("object");
    names->accept_attr = AttributeName("accept");
    names->action_attr = AttributeName("action");
    names->capture_attr = AttributeName("capture");
    names->checked_attr = AttributeName("checked");
    names->directory_attr = AttributeName("directory");
    names->disabled_attr = AttributeName("disabled");
    names->form_attr = AttributeName("form");
    names->formaction_attr = AttributeName("formaction");
    names->id_attr = AttributeName("id");
    names->max_attr = AttributeName("max");
    names->maxlength_attr = AttributeName("maxlength");
    names->method_attr = AttributeName("method");
    names->min_attr = AttributeName("min");
    names->minlength_attr = AttributeName("minlength");
    names->multiple_attr = AttributeName("multiple");
    names->name_attr = AttributeName("name");
    names->novalidate_attr = AttributeName("novalidate");
    names->part_attr = AttributeName("part");
    names->pattern_attr = AttributeName("pattern");
    names->readonly_attr = AttributeName("readonly");
    names->required_attr = AttributeName("required");
    names->step_attr = AttributeName("step");
    names->title_attr = AttributeName("title");
    names->type_attr = AttributeName("type");
    names->value_attr = AttributeName("value");
    names->change_event = InternedString("change");
    names->input_event = InternedString("input");
    names->click_event = InternedString("click");
    names->keypress_event = InternedString("keypress");
    names->before_text_inserted_event = InternedString("beforetextinserted");
    names->editable_content_changed_event = InternedString("editablecontentchanged");
    names->any_keyword = InternedString("any");
    return names;
  }();
  return *kNames;
}

}  // namespace engine
