/*
 * Builds the shared name record once and publishes it through an atomic pointer. GetDomNames reads
 * that pointer and falls back to MakeDomNamesOnce while it is null. The record is never freed, so
 * references to it stay valid.
 */
#include "engine/dom/names/dom_names.h"

#include "engine/dom/names/namespace_name_tables.h"

namespace engine {
namespace {

// Must not reach GetDomNames, even through HtmlTagName: the pointer is still null here, and the
// call would re-enter the initialization of the static in MakeDomNamesOnce.
DomNames* MakeDomNames() {
  QualifiedName::InitStaticNames();
  auto* names = new DomNames();
  names->html_namespace = InternedString("http://www.w3.org/1999/xhtml");
  names->svg_namespace = InternedString("http://www.w3.org/2000/svg");
  // Runs before the table's globals are read below; the xmlns table follows the same order.
  InitializeXLinkNameTable();
  names->xlink_namespace = *g_xlink_namespace;
  names->xlink_href_attr = g_xlink_names[kXLinkHrefIndex];
  InitializeXmlnsNameTable();
  names->xmlns_namespace = *g_xmlns_namespace;
  names->xml_namespace = InternedString("http://www.w3.org/XML/1998/namespace");
  names->xmlns_prefix = InternedString("xmlns");
  names->anchor_tag = InternedString("a");
  names->input_tag = InternedString("input");
  names->slot_tag = InternedString("slot");
  QualifiedName::CreateStaticLocal(&names->id_attr, "id");
  QualifiedName::CreateStaticLocal(&names->class_attr, "class");
  QualifiedName::CreateStaticLocal(&names->name_attr, "name");
  QualifiedName::CreateStaticLocal(&names->style_attr, "style");
  QualifiedName::CreateStaticLocal(&names->is_attr, "is");
  QualifiedName::CreateStaticLocal(&names->tabindex_attr, "tabindex");
  QualifiedName::CreateStaticLocal(&names->slot_attr, "slot");
  return names;
}

}  // namespace

namespace internal {

std::atomic<const DomNames*> g_dom_names{nullptr};

const DomNames& MakeDomNamesOnce() {
  static const DomNames* names = MakeDomNames();
  // Pairs with the acquire load in GetDomNames, so a reader that sees the pointer also sees the
  // filled record.
  g_dom_names.store(names, std::memory_order_release);
  return *names;
}

}  // namespace internal

QualifiedName* HtmlTagName(const char* local_name) {
  return QualifiedName::Create(InternedString(), InternedString(local_name),
                               GetDomNames().html_namespace);
}

QualifiedName* AttributeName(const char* local_name) {
  return QualifiedName::Create(InternedString(), InternedString(local_name), InternedString());
}

}  // namespace engine
