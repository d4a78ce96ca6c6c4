// DomNames: the fixed names the node tree itself tests against: the namespaces, the attribute
// names with derived state (id, class, name, style, is, tabindex, slot), the link href name, the
// xmlns prefix and the few tags the tree's own rules name. Each is made once, on the main thread,
// as a static qualified name or an interned string, and compared by record. Making them also
// fills the namespace name tables (namespace_name_tables.h), whose records the link and
// namespace-declaration entries here share.
//
//   const engine::DomNames& names = engine::GetDomNames();
//   if (change.name == names.id_attr) ...
//   engine::QualifiedName* div = engine::HtmlTagName("div");          // counted, the caller's
//
// Main thread only: the records are the main thread's interned strings.

#ifndef ENGINE_DOM_NAMES_DOM_NAMES_H_
#define ENGINE_DOM_NAMES_DOM_NAMES_H_

#include <atomic>

#include "engine/dom/names/qualified_name.h"
#include "engine/heap/ref_string.h"

namespace engine {

struct DomNames {
  InternedString html_namespace;
  InternedString svg_namespace;
  InternedString xlink_namespace;
  InternedString xml_namespace;
  InternedString xmlns_namespace;
  InternedString xmlns_prefix;
  InternedString anchor_tag;
  InternedString input_tag;
  InternedString slot_tag;
  QualifiedName* id_attr = nullptr;
  QualifiedName* class_attr = nullptr;
  QualifiedName* name_attr = nullptr;
  QualifiedName* style_attr = nullptr;
  QualifiedName* is_attr = nullptr;
  QualifiedName* tabindex_attr = nullptr;
  QualifiedName* slot_attr = nullptr;
  QualifiedName* xlink_href_attr = nullptr;  // no prefix, the link namespace
};

namespace internal {
// The names once made (null before); MakeDomNamesOnce makes them on the first call.
extern std::atomic<const DomNames*> g_dom_names;
const DomNames& MakeDomNamesOnce();
}  // namespace internal

// Optimization: inline, as the node tree reads the names at every insertion and attribute.
inline const DomNames& GetDomNames() {
  const DomNames* names = internal::g_dom_names.load(std::memory_order_acquire);
  return names != nullptr ? *names : internal::MakeDomNamesOnce();
}

// A counted name of the HTML namespace (no prefix) for `local_name`.
QualifiedName* HtmlTagName(const char* local_name);
// A counted attribute name without prefix or namespace.
QualifiedName* AttributeName(const char* local_name);

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_DOM_NAMES_H_
