// The HTML document's counted named-item names and its case-insensitive attribute names.

#include <string_view>
#include <unordered_set>

#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// One observer for the whole process, null until one is set; both name methods test for null
// before calling it.
NamedItemObserver g_named_item_observer = nullptr;

// The attributes whose values attribute selectors compare ASCII case-insensitively in HTML
// documents.
const std::unordered_set<std::string_view>& CaseInsensitiveAttributes() {
  // Built on first use and never freed, so no destructor runs at exit. The views point at string
  // literals, which last as long.
  static const auto* const kNames = new std::unordered_set<std::string_view>{
      "accept",     "accept-charset", "align",     "alink",    "axis",     "bgcolor", "charset",
      "checked",    "clear",          "codetype",  "color",    "compact",  "declare", "defer",
      "dir",        "direction",      "disabled",  "enctype",  "face",     "frame",   "hreflang",
      "http-equiv", "lang",           "language",  "link",     "media",    "method",  "multiple",
      "nohref",     "noresize",       "noshade",   "nowrap",   "readonly", "rel",     "rev",
      "rules",      "scope",          "scrolling", "selected", "shape",    "target",  "text",
      "type",       "valign",         "valuetype", "vlink"};
  return *kNames;
}

}  // namespace

// Replaces any earlier observer; passing null turns the notifications off.
void SetNamedItemObserver(NamedItemObserver observer) { g_named_item_observer = observer; }

void HtmlDocument::AddNamedItemName(InternedStringCountSet& counts, const InternedString& name) {
  // The observer hears of a name only when Add returns true.
  if (!counts.Add(name)) return;
  if (frame() != nullptr && g_named_item_observer != nullptr) {
    g_named_item_observer(this, RefStringToUtf8(name.string()), true);
  }
}

void HtmlDocument::RemoveNamedItemName(InternedStringCountSet& counts,
                                       const InternedString& name) {
  if (name.IsNull() || name.string().IsEmpty()) return;
  (void)counts.Remove(name);
  // The proxy drops the accessor only once neither set has the name.
  if (frame() != nullptr && g_named_item_observer != nullptr) {
    // The result of Remove is not consulted, so the observer is called for each removal of a
    // non-empty name and has to look at the sets itself.
    g_named_item_observer(this, RefStringToUtf8(name.string()), false);
  }
}

// Only a plain name found in the list gives false: "type" does, while "id" or a prefixed
// "xlink:type" gives true.
bool HtmlDocument::IsCaseSensitiveAttribute(const QualifiedName& name) {
  if (!name.prefix().string().IsEmpty() || !name.namespace_uri().string().IsEmpty()) return true;
  const RefString& local = name.local_name().string();
  std::string text;
  for (uint32_t i = 0; i < local.Length(); ++i) {
    // Every listed name is ASCII, so one other character settles it; it also keeps the narrowing
    // to char below lossless.
    if (local[i] >= 0x80) return true;
    text.push_back(static_cast<char>(local[i]));
  }
  return CaseInsensitiveAttributes().count(text) == 0;
}

}  // namespace engine
