// IsSvgRootElement: whether a node is the root element of the vector-graphics namespace.
//
//   if (engine::IsSvgRootElement(child)) return static_cast<engine::Element*>(child);
//
// Main thread only.

#ifndef ENGINE_DOM_NODES_SVG_ROOT_ELEMENT_H_
#define ENGINE_DOM_NODES_SVG_ROOT_ELEMENT_H_

namespace engine {

class Node;

// Whether `node` (null: no) is an element of the second kind (the vector-graphics namespace)
// whose local name is "svg".
bool IsSvgRootElement(const Node* node);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_SVG_ROOT_ELEMENT_H_
