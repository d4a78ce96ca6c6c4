// Inertness for interaction: whether a node takes no focus and no pointer input because a modal
// element shown in its document's top layer does not contain it, or because the element that
// shows its document in a parent frame is inert itself.
//
//   if (engine::IsInertForInteraction(*element)) return false;   // not keyboard-focusable
//
// Which elements of the top layer are modal is for the element classes to say (a dialog shown
// modally); they install the test at start-up, and without one no element is modal. Main thread
// only.

#ifndef ENGINE_DOM_NODES_NODE_INERTNESS_H_
#define ENGINE_DOM_NODES_NODE_INERTNESS_H_

namespace engine {

class Element;
class Node;

// True when the topmost modal element of the node's document's top layer is not a
// shadow-including inclusive ancestor of the node, or when the document's frame owner element
// (in a local parent frame) is inert for interaction. A node without a document is not inert.
bool IsInertForInteraction(const Node& node);

// Whether `element` is in its document's top layer and the installed test finds it modal: what
// the :modal selector matches.
bool IsModalInTopLayer(const Element& element);

// Whether `element`, an element of the top layer, is modal.
using ModalElementTest = bool (*)(const Element& element);
// Installs the test (null: no element is modal) and answers the previous one.
ModalElementTest SetModalElementTest(ModalElementTest test);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_NODE_INERTNESS_H_
