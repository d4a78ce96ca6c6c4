/*
 * Builds one table of tag and attribute names on the first call and hands out that same table
 * afterwards, so code can compare names by pointer. A small helper turns engine strings into
 * UTF-8.
 */
#include "engine/html/html_names.h"

#include <string>

#include "engine/dom/names/dom_names.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {

const HtmlNames& GetHtmlNames() {
  // The initializer runs once. The table is allocated and never deleted, so references to it stay
  // valid during shutdown too.
  static const HtmlNames* const kNames = [] {
    // The parentheses zero the fields first. A field added to the struct but not assigned below
    // would therefore be null, and comparing a real name with it would quietly fail.
    auto* names = new HtmlNames();
    names->bdi_tag = HtmlTagName("bdi");
    names->body_tag = HtmlTagName("body");
    names->br_tag = HtmlTagName("br");
    names->div_tag = HtmlTagName("div");
    names->frameset_tag = HtmlTagName("frameset");
    names->head_tag = HtmlTagName("head");
    names->li_tag = HtmlTagName("li");
    names->map_tag = HtmlTagName("map");
    names->meter_tag = HtmlTagName("meter");
    names->ol_tag = HtmlTagName("ol");
    names->param_tag = HtmlTagName("param");
    names->picture_tag = HtmlTagName("picture");
    names->progress_tag = HtmlTagName("progress");
    names->source_tag = HtmlTagName("source");
    names->ul_tag = HtmlTagName("ul");
    names->p_tag = HtmlTagName("p");
    names->script_tag = HtmlTagName("script");
    names->span_tag = HtmlTagName("span");
    names->style_tag = HtmlTagName("style");
    names->align_attr = AttributeName("align");
    names->async_attr = AttributeName("async");
    names->bgcolor_attr = AttributeName("bgcolor");
    names->clear_attr = AttributeName("clear");
    names->contenteditable_attr = AttributeName("contenteditable");
    names->defer_attr = AttributeName("defer");
    names->dir_attr = AttributeName("dir");
    names->draggable_attr = AttributeName("draggable");
    names->hidden_attr = AttributeName("hidden");
    names->lang_attr = AttributeName("lang");
    names->media_attr = AttributeName("media");
    names->nonce_attr = AttributeName("nonce");
    names->src_attr = AttributeName("src");
    names->type_attr = AttributeName("type");
    return names;
  }();
  return *kNames;
}

// The result is a separate string that does not depend on the lifetime of `text`.
std::string Utf8Text(const RefString& text) { return RefStringToUtf8(text); }

}  // namespace engine
