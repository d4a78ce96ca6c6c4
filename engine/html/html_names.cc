#include "engine/html/html_names.h"

#include <string>

#include "engine/dom/dom_names.h"

namespace engine {

const HtmlNames& GetHtmlNames() {
  static const HtmlNames* const kNames = [] {
    auto* names = new HtmlNames();
    names->bdi_tag = HtmlTagName("bdi");
    names->body_tag = HtmlTagName("body");
    names->br_tag = HtmlTagName("br");
    names->div_tag = HtmlTagName("div");
    names->head_tag = HtmlTagName("head");
    names->li_tag = HtmlTagName("li");
    names->map_tag = HtmlTagName("map");
    names->p_tag = HtmlTagName("p");
    names->script_tag = HtmlTagName("script");
    names->span_tag = HtmlTagName("span");
    names->style_tag = HtmlTagName("style");
    names->align_attr = AttributeName("align");
    names->async_attr = AttributeName("async");
    names->bgcolor_attr = AttributeName("bgcolor");
    names->clear_attr = AttributeName("clear");
    names->defer_attr = AttributeName("defer");
    names->dir_attr = AttributeName("dir");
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

std::string Utf8Text(const RefString& text) {
  std::string out;
  out.reserve(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) {
    uint32_t c = text[i];
    // A surrogate pair becomes one code point; a lone surrogate the replacement character.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.Length() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace engine
