/*
 * Strips a node tree of what would run script, in two stages. One walk below the root removes
 * offending attributes as it goes but only collects the script elements; these are detached after
 * it ends, so the walk never has to step on from a node already taken out. Attribute values are
 * judged by IsScriptUrl whatever the attribute is called.
 */
#include "engine/editing/pasted_markup_sanitizer.h"

#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/editing/positions/element_kinds.h"

namespace engine {
namespace {

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

bool IsEventHandlerName(const RefString& name) {
  // Needs a third character, so an attribute named just "on" is kept.
  return name.Length() > 2 && AsciiLower(name[0]) == u'o' && AsciiLower(name[1]) == u'n';
}

bool IsScriptElement(const Node* node) {
  if (!node->IsElementNode()) return false;
  static const InternedString& kScript = PermanentTagName("script");
  return static_cast<const Element*>(node)->localName() == kScript;
}

}  // namespace

bool IsScriptUrl(const RefString& value) {
  if (value.IsNull()) return false;
  std::u16string scheme;
  uint32_t i = 0;
  // A URL parser drops leading C0 controls and spaces, and tabs and line breaks anywhere.
  while (i < value.Length() && value[i] <= u' ') ++i;
  // Collects at most 16 characters, more than the ten of "javascript", so a longer run without a
  // colon cannot match. For "java\tscr\nipt:x" the tab and line break are dropped and the colon
  // finds "javascript".
  for (; i < value.Length() && scheme.size() < 16; ++i) {
    const char16_t c = value[i];
    if (c == u'\t' || c == u'\n' || c == u'\r') continue;
    if (c == u':') return scheme == u"javascript" || scheme == u"vbscript";
    scheme.push_back(AsciiLower(c));
  }
  return false;
}

void RemoveActiveContent(Node* root) {
  if (root == nullptr) return;
  std::vector<Node*> scripts;
  for (Node* node = root->firstChild(); node != nullptr;) {
    if (IsScriptElement(node)) {
      scripts.push_back(node);
      // The subtree leaves with its script, so nothing inside it needs cleaning or collecting.
      node = TreeTraversal::NextSkippingChildren(node, root);
      continue;
    }
    if (node->IsElementNode()) {
      Element* element = static_cast<Element*>(node);
      // Names are gathered first, since removing an attribute inside the loop would shift the
      // entries it still has to index.
      std::vector<QualifiedNameRef> doomed;
      for (uint32_t i = 0; i < element->AttributeCount(); ++i) {
        const AttributeEntry& entry = element->AttributeAt(i);
        const RefString name = entry.name->local_name().string();
        if (IsEventHandlerName(name) || name.EqualsCString("srcdoc") || IsScriptUrl(entry.value)) {
          doomed.push_back(entry.name);
        }
      }
      for (const QualifiedNameRef& name : doomed) element->RemoveAttribute(name.get());
    }
    node = TreeTraversal::NextWithin(node, root);
  }
  SilentBindingErrorState errors(nullptr);
  for (Node* node : scripts) {
    if (Node* parent = node->parentNode()) parent->RemoveChild(node, &errors);
  }
}

}  // namespace engine
