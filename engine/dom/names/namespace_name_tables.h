// Namespace name tables: the process-wide attribute names of the link (XLink) namespace and of
// the namespace-declaration (XMLNS) namespace, which the tree's namespace rules, the markup
// writer and the link readers compare names against by record.
//
//   engine::GetDomNames();                                      // runs both routines once
//   if (name->namespace_uri() == *engine::g_xmlns_namespace) ...
//   engine::QualifiedName* href = engine::g_xlink_names[engine::kXLinkHrefIndex];  // uncounted
//
// Each routine interns its namespace name into a global that keeps one reference for the life of
// the process, and turns every row of its generated table (static_name_data.h: text, precomputed
// hash, length) into a static qualified name (no prefix, the row's interned text, the namespace)
// held in a slot. Static names are never counted or freed, so readers take slots as they are.
// Globals and slots are null until their routine has run; the routines run once, on the main
// thread, from the DOM's start-up (GetDomNames), and the results are only read afterwards.

#ifndef ENGINE_DOM_NAMES_NAMESPACE_NAME_TABLES_H_
#define ENGINE_DOM_NAMES_NAMESPACE_NAME_TABLES_H_

#include <stddef.h>

#include "engine/bindings/support/static_name_data.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/heap/ref_string.h"

namespace engine {

// One row of a constant name table, in slot order.
using NamespaceNameEntry = StaticNameEntry;

// Slots of g_xlink_names, in the generated table's order.
enum XLinkNameIndex : size_t {
  kXLinkActuateIndex = 0,
  kXLinkArcroleIndex = 1,
  kXLinkHrefIndex = 2,
  kXLinkRoleIndex = 3,
  kXLinkShowIndex = 4,
  kXLinkTitleIndex = 5,
  kXLinkTypeIndex = 6,
  kXLinkNameSlotCount = 7,
};

// The link namespace's name and its seven attribute names.
extern InternedString* g_xlink_namespace;
extern QualifiedName* g_xlink_names[kXLinkNameSlotCount];
// The namespace-declaration namespace's name and its `xmlns` attribute name.
extern InternedString* g_xmlns_namespace;
extern QualifiedName* g_xmlns_name;

// Fill the globals and slots above; each routine makes its names on its first call only.
void InitializeXLinkNameTable();
void InitializeXmlnsNameTable();

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_NAMESPACE_NAME_TABLES_H_
