/*
 * Translates between interned names and HtmlTag numbers, and from namespaces to their URIs. The
 * texts expand from the same list as the enum, so a tag's number is its index in both arrays.
 */
#include "runtime_base/markup/html_names.h"

#include <unordered_map>

#include "base/check/check.h"

namespace runtime_base {
namespace {

// The empty text fills slot 0, kUnknownTag, and so keeps the texts in step with the enum.
constexpr const char* kTagTexts[] = {"",
#define KILN_HTML_TAG_TEXT(name, text) text,
                                     KILN_HTML_TAGS(KILN_HTML_TAG_TEXT)
#undef KILN_HTML_TAG_TEXT
};
static_assert(std::size(kTagTexts) == static_cast<size_t>(HtmlTag::kTagCount));

struct TagTable {
  MarkupName names[static_cast<size_t>(HtmlTag::kTagCount)] = {};
  std::unordered_map<MarkupName, HtmlTag> tags;

  TagTable() {
    // Starts at 1, so the empty text is never entered as a tag and slot 0 keeps its default name.
    for (size_t i = 1; i < std::size(kTagTexts); ++i) {
      names[i] = InternMarkupName(kTagTexts[i]);
      tags.emplace(names[i], static_cast<HtmlTag>(i));
    }
  }
};

// Per thread, since the names are the thread's interned records.
TagTable& Table() {
  thread_local TagTable table;
  return table;
}

}  // namespace

const char* MarkupNamespaceUri(MarkupNamespace ns) {
  switch (ns) {
    case MarkupNamespace::kNone:
      return "";
    case MarkupNamespace::kHtml:
      return "http://www.w3.org/1999/xhtml";
    case MarkupNamespace::kSvg:
      return "http://www.w3.org/2000/svg";
    case MarkupNamespace::kMathMl:
      return "http://www.w3.org/1998/Math/MathML";
    case MarkupNamespace::kXLink:
      return "http://www.w3.org/1999/xlink";
    case MarkupNamespace::kXml:
      return "http://www.w3.org/XML/1998/namespace";
    case MarkupNamespace::kXmlns:
      return "http://www.w3.org/2000/xmlns/";
  }
  // Reached when the value is none of the enumerators, for instance after a cast from a number.
  return "";
}

HtmlTag LookUpHtmlTag(MarkupName name) {
  TagTable& table = Table();
  auto found = table.tags.find(name);
  return found == table.tags.end() ? HtmlTag::kUnknownTag : found->second;
}

MarkupName HtmlTagName(HtmlTag tag) {
  // Both ends are checked before the number is used as an index: slot 0 holds no tag's name, and
  // kTagCount is one past the array.
  KILN_CHECK(tag != HtmlTag::kUnknownTag && tag < HtmlTag::kTagCount, "not a known tag");
  return Table().names[static_cast<size_t>(tag)];
}

}  // namespace runtime_base
