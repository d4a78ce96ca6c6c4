/*
 * Builds one table of names on the first call and hands the same table to every later caller. Tags
 * and attributes become qualified names, while local names and event types become interned
 * strings, so callers compare against ready records instead of building a name for each check.
 */
#include "engine/html/forms/select_names.h"

#include "engine/dom/names/dom_names.h"

namespace engine {

const SelectNames& GetSelectNames() {
  static const SelectNames* const kNames = [] {
    // The parentheses zero the struct first, so a pointer field added without a line below reads
    // as null. The table is never deleted, so references to it stay valid.
    auto* names = new SelectNames();
    names->select_tag = HtmlTagName("select");
    names->option_tag = HtmlTagName("option");
    names->optgroup_tag = HtmlTagName("optgroup");
    names->hr_tag = HtmlTagName("hr");
    names->content_tag = HtmlTagName("content");
    names->select = InternedString("select");
    names->option = InternedString("option");
    names->optgroup = InternedString("optgroup");
    names->hr = InternedString("hr");
    names->datalist = InternedString("datalist");
    names->size_attr = AttributeName("size");
    names->selected_attr = AttributeName("selected");
    names->label_attr = AttributeName("label");
    names->select_attr = AttributeName("select");
    names->style_attr = AttributeName("style");
    names->align_attr = AttributeName("align");
    names->autocomplete_attr = AttributeName("autocomplete");
    names->aria_hidden_attr = AttributeName("aria-hidden");
    names->role_attr = AttributeName("role");
    names->keydown_event = InternedString("keydown");
    names->keypress_event = InternedString("keypress");
    names->mousedown_event = InternedString("mousedown");
    names->mouseup_event = InternedString("mouseup");
    names->mousemove_event = InternedString("mousemove");
    return names;
  }();
  return *kNames;
}

}  // namespace engine
