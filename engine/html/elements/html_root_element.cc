#include "engine/html/elements/html_root_element.h"

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/node_allocation.h"

namespace engine {
namespace {

QualifiedName* RootTag() {
  static QualifiedName* const tag = HtmlTagName("html");
  return tag;
}

QualifiedName* ManifestName() {
  static QualifiedName* const name = AttributeName("manifest");
  return name;
}

}  // namespace

HtmlRootElement* HtmlRootElement::Create(Document& document) {
  return MakeNode<HtmlRootElement>(&document);
}

HtmlRootElement::HtmlRootElement(Document* document) : HtmlElement(RootTag(), document) {}

bool HtmlRootElement::IsUrlAttribute(const AttributeEntry& entry) const {
  return entry.name.get() == ManifestName();
}

}  // namespace engine
