// NodeSequence: what the script interfaces of node lists and element collections read: a length
// and the node at an index. Children lists, static lists, live name lists and the element
// collections all answer it, so that one NodeList and one HTMLCollection interface serve them.
//
//   engine::NodeSequence* list = node->ChildNodes();
//   for (uint32_t i = 0; i < list->Length(); ++i) Use(list->Item(i));
//
// Lives on the collected heap; main thread only.

#ifndef ENGINE_DOM_NAMES_NODE_SEQUENCE_H_
#define ENGINE_DOM_NAMES_NODE_SEQUENCE_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"

namespace engine {

class Node;

class NodeSequence : public WrappableObject {
 public:
  virtual uint32_t Length() = 0;
  // The node at `index`, or null past the end.
  virtual Node* Item(uint32_t index) = 0;
};

// The records of the two script interfaces: NodeList (children, static and name lists), held by
// the node tree, and HTMLCollection (the element collections), held by the collections' folder.
// Their bindings fill in their operations at start-up (wrapper_type_record.h).
WrapperTypeRecord& NodeListWrapperRecord();
WrapperTypeRecord& HtmlCollectionWrapperRecord();

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_NODE_SEQUENCE_H_
