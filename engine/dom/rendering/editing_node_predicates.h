// The node questions editing, layout and selection ask over and over: whether a node can hold
// caret positions of its own, and whether it is atomic for editing (no positions inside it, so a
// caret stands only before or after it).
//
//   if (engine::IsAtomicForEditing(image)) position = engine::Position::AfterNode...;
//
// Answers are computed from the tree and the computed styles; nothing is stored. Main thread.

#ifndef ENGINE_DOM_RENDERING_EDITING_NODE_PREDICATES_H_
#define ENGINE_DOM_RENDERING_EDITING_NODE_PREDICATES_H_

namespace engine {

class Node;

// False for nodes whose inside the page never shows as editable content: doctypes, and HTML
// elements that are void or replaced (br, img, input, hr, wbr, area, embed, iframe, object,
// video, audio, canvas, select, textarea, meter, progress, keygen, applet).
bool CanContainPositions(const Node& node);

// True when the node cannot hold positions, or when it is a childless node that is not editable
// whose parent is editable (an empty non-editable span in editable content). A scope root is
// never atomic. False for null.
bool IsAtomicForEditing(const Node* node);

}  // namespace engine

#endif  // ENGINE_DOM_RENDERING_EDITING_NODE_PREDICATES_H_
