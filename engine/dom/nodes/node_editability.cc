// Editability by style and the offsets editing counts in a node. See node.h; the predicates
// editing asks of a node's positions are the rendering folder's (editing_node_predicates.h).

#include <stdint.h>

#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

namespace {

// The user-modify field of the inherited style word: 0 read-only, 1 read-write, 2 read-write
// with plain text only; 3 is read as read-only.
constexpr uint32_t kUserModifyShift = 12;
constexpr uint32_t kUserModifyReadWrite = 1;
constexpr uint32_t kUserModifyPlainText = 2;

// The layout node that decides for `node`: an HTML element's or the document's own.
const ComputedStyle* DecidingStyle(const Node& node) {
  if (node.IsDocumentNode()) {
    LayoutNode* view = static_cast<const Document&>(node).layout_view();
    return view != nullptr ? DomServices::Current().layout->LayoutViewStyle(view) : nullptr;
  }
  if (!node.IsHtmlElement()) return nullptr;
  LayoutNode* box = node.GetLayoutNode();
  if (box == nullptr) return nullptr;
  const ComputedStyle* style = DomServices::Current().layout->StyleOfLayoutNode(box);
  // A layout engine that keeps no style on its nodes answers with the element's.
  return style != nullptr ? style : static_cast<const Element&>(node).CurrentComputedStyle();
}

// The user-modify value in force for `node`, or -1 when nothing decides.
int32_t UserModifyOf(const Node& start) {
  Document* document = start.document();
  if (document == nullptr || !IsActiveLifecycleState(document->lifecycle_state())) return -1;
  if (start.PseudoElementKind() != 0) return -1;
  for (const Node* node = &start; node != nullptr; node = node->parentNode()) {
    if (node->IsHtmlElement() || node->IsDocumentNode()) {
      if (node->IsDocumentNode() || node->GetLayoutNode() != nullptr) {
        const ComputedStyle* style = DecidingStyle(*node);
        if (style != nullptr) {
          return static_cast<int32_t>((style->inherited_extra().bits_a >> kUserModifyShift) & 3u);
        }
      }
    }
    if (node->IsShadowRoot()) return -1;
  }
  return -1;
}

}  // namespace

bool Node::IsEditableByStyle() const {
  int32_t value = UserModifyOf(*this);
  return value == static_cast<int32_t>(kUserModifyReadWrite) ||
         value == static_cast<int32_t>(kUserModifyPlainText);
}

bool Node::IsRichlyEditableByStyle() const {
  return UserModifyOf(*this) == static_cast<int32_t>(kUserModifyReadWrite);
}

bool Node::IsEditingHost() const {
  if (!IsElementNode() || !IsEditableByStyle()) return false;
  const ParentNode* parent = parentNode();
  if (parent == nullptr || !parent->IsElementNode() || !parent->IsEditableByStyle()) return true;
  Document* document = this->document();
  return document != nullptr && document->Body() == this;
}

Element* Node::EditingRoot() const {
  Element* body = document() != nullptr ? document()->Body() : nullptr;
  Element* root = nullptr;
  for (const Node* node = this; node != nullptr && node->IsEditableByStyle();
       node = node->parentNode()) {
    if (node->IsElementNode()) root = const_cast<Element*>(static_cast<const Element*>(node));
    if (node == body || node->IsShadowRoot()) break;
  }
  return root;
}

uint32_t Node::OffsetLength() const {
  if (IsCharacterDataNode()) return static_cast<const CharacterData*>(this)->length();
  return CountChildren();
}

uint32_t Node::CountChildren() const {
  return IsContainerNode() ? static_cast<const ParentNode*>(this)->CountChildren() : 0;
}

Node* Node::ChildAt(uint32_t index) const {
  Node* child = firstChild();
  for (; child != nullptr && index > 0; --index) child = child->nextSibling();
  return child;
}

Element* Node::SelfOrParentElement() const {
  if (IsElementNode()) return const_cast<Element*>(static_cast<const Element*>(this));
  for (const Node* node = parentNode(); node != nullptr; node = node->parentNode()) {
    if (node->IsElementNode()) return const_cast<Element*>(static_cast<const Element*>(node));
  }
  return nullptr;
}

}  // namespace engine
