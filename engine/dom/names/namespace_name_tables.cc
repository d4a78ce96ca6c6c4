#include "engine/dom/names/namespace_name_tables.h"

#include "base/check/check.h"
#include "engine/bindings/support/static_name_table.h"

namespace engine {

InternedString* g_xlink_namespace = nullptr;
QualifiedName* g_xlink_names[kXLinkNameSlotCount] = {};
InternedString* g_xmlns_namespace = nullptr;
QualifiedName* g_xmlns_name = nullptr;

namespace {

// Interns `namespace_uri` into a never-released global and makes one static name per row, each
// into the slot of the same position. The qualified names hold their own string references; the
// local names made here are released when each iteration ends.
InternedString* MakeNamespaceNames(const char* namespace_uri, const NamespaceNameEntry* entries,
                                   size_t count, QualifiedName** slots) {
  auto* namespace_name = new InternedString(namespace_uri);
  for (size_t i = 0; i < count; ++i) {
    InternedString local_name(MakeStaticName(entries[i]));
    QualifiedName::CreateStatic(&slots[i], local_name, *namespace_name);
  }
  return namespace_name;
}

}  // namespace

void InitializeXLinkNameTable() {
  if (g_xlink_namespace != nullptr) return;
  KILN_CHECK(kXLinkNameCount == kXLinkNameSlotCount, "the link name table and its slots differ");
  QualifiedName::InitStaticNames();
  g_xlink_namespace =
      MakeNamespaceNames(kXLinkNamespaceUri, kXLinkNameEntries, kXLinkNameCount, g_xlink_names);
}

void InitializeXmlnsNameTable() {
  if (g_xmlns_namespace != nullptr) return;
  KILN_CHECK(kXmlnsNameCount == 1, "the namespace-declaration table has one name");
  QualifiedName::InitStaticNames();
  g_xmlns_namespace =
      MakeNamespaceNames(kXmlnsNamespaceUri, kXmlnsNameEntries, kXmlnsNameCount, &g_xmlns_name);
}

}  // namespace engine
