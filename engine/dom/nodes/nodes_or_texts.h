// NodeOrText: one item of the DOM's convenience operations that take a list of nodes and texts
// (before, after, replaceWith, prepend, append), and the conversion of such a list into the one
// node they insert.
//
//   std::vector<engine::NodeOrText> items = {{nullptr, text}, {element, RefString()}};
//   engine::Node* node = engine::ConvertNodesIntoNode(items, document, &errors);  // a fragment of two
//   reference->Before(items, &errors);
//
// A text becomes a new text node of the document; a single item is that node itself, several
// become a new document fragment of the document holding them in order. The items' nodes are
// held by the caller (the binding's arguments); main thread only.

#ifndef ENGINE_DOM_NODES_NODES_OR_TEXTS_H_
#define ENGINE_DOM_NODES_NODES_OR_TEXTS_H_

#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class Document;
class Node;

struct NodeOrText {
  Node* node = nullptr;  // the item when it is a node
  RefString text;        // the item's text when `node` is null
};

// The node of one item: its node, or a new text node of `document` holding its text.
Node* ConvertNodeOrStringToNode(const NodeOrText& item, Document* document);
// The one node that stands for `items`: null for none, the item's node for one, else a new
// fragment of `document` with every item's node appended in order. A node that may not go into a
// fragment (a document, a document type) reports the hierarchy error into `errors`: null then.
Node* ConvertNodesIntoNode(const std::vector<NodeOrText>& items, Document* document,
                           BindingErrorState* errors);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_NODES_OR_TEXTS_H_
