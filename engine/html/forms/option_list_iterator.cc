#include "engine/html/forms/option_list_iterator.h"

#include "engine/dom/nodes/element.h"
#include "engine/html/forms/option_element.h"
#include "engine/html/forms/option_group_element.h"

namespace engine {
namespace {

// The next element after `node` that is not inside it, within `root` (null when none).
Element* NextElementSkippingChildren(Node* node, Node* root) {
  for (Node* current = node; current != nullptr && current != root;
       current = current->parentNode()) {
    for (Node* sibling = current->nextSibling(); sibling != nullptr;
         sibling = sibling->nextSibling()) {
      if (sibling->IsElementNode()) return static_cast<Element*>(sibling);
    }
  }
  return nullptr;
}

Element* FirstElementChild(Node* node) {
  for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (child->IsElementNode()) return static_cast<Element*>(child);
  }
  return nullptr;
}

OptionElement* FirstOptionChild(Node* node) {
  for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (OptionElement* option = ToOptionElement(child)) return option;
  }
  return nullptr;
}

}  // namespace

ElementTagIterator::ElementTagIterator(Element* container) : container_(container) {
  Advance(nullptr);
}

void ElementTagIterator::Advance(OptionElement* previous) {
  current_ = nullptr;
  if (container_ == nullptr) return;
  Element* candidate = previous != nullptr ? NextElementSkippingChildren(previous, container_)
                                           : FirstElementChild(container_);
  while (candidate != nullptr) {
    if (OptionElement* option = ToOptionElement(candidate)) {
      current_ = option;
      return;
    }
    if (dynamic_cast<OptionGroupElement*>(candidate) != nullptr &&
        candidate->parentNode() == container_) {
      current_ = FirstOptionChild(candidate);
      if (current_ != nullptr) return;
    }
    candidate = NextElementSkippingChildren(candidate, container_);
  }
}

}  // namespace engine
