#include "engine/html/html_editability.h"

#include <string.h>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/html/html_names.h"

namespace engine {
namespace {

// The elements of other namespaces that take part in editing: svg and math.
bool IsEditableForeignElement(const Element& element) {
  static const InternedString* const kSvg = new InternedString("svg");
  static const InternedString* const kMath = new InternedString("math");
  static const InternedString* const kMathNamespace =
      new InternedString("http://www.w3.org/1998/Math/MathML");
  const QualifiedName& name = *element.TagQName();
  if (element.IsSecondKindElement()) return name.local_name() == *kSvg;
  return name.namespace_uri() == *kMathNamespace && name.local_name() == *kMath;
}

}  // namespace

const char* ContentEditableValue(const Element& element) {
  if (!element.IsHtmlElement()) return "inherit";
  RefString keyword = static_cast<const HtmlElement&>(element).ContentEditable();
  for (const char* known : {"true", "false", "plaintext-only"}) {
    if (keyword.EqualsCString(known)) return known;
  }
  return "inherit";
}

bool IsEditingHost(const Element& element) {
  if (!element.IsHtmlElement()) return false;
  const char* value = ContentEditableValue(element);
  if (strcmp(value, "true") == 0 || strcmp(value, "plaintext-only") == 0) return true;
  Document* document = element.document();
  return document != nullptr && document->InDesignMode() && document->documentElement() == &element;
}

bool IsEditable(const Node& node) {
  // Note: a loop over the parents stands for the recursion, so deep trees cannot exhaust the
  // stack; `current` is editable exactly when its parent is an editing host or editable.
  const Node* current = &node;
  while (true) {
    if (current->IsElementNode()) {
      const auto& element = static_cast<const Element&>(*current);
      if (IsEditingHost(element)) return false;
      if (element.IsHtmlElement() && strcmp(ContentEditableValue(element), "false") == 0) {
        return false;
      }
    }
    const Node* parent = current->parentNode();
    if (current->IsShadowRoot() || parent == nullptr) return false;
    // What the node must be to be editable under an editable parent or an editing host.
    if (current->IsElementNode()) {
      const auto& element = static_cast<const Element&>(*current);
      if (!element.IsHtmlElement() && !IsEditableForeignElement(element)) return false;
    } else if (!parent->IsHtmlElement()) {
      return false;
    }
    if (parent->IsElementNode() && IsEditingHost(static_cast<const Element&>(*parent))) return true;
    current = parent;
  }
}

}  // namespace engine
