// DocumentHooks: what the node tree asks of the documents folder, which lies above it, for a
// document's members that the node tree's own steps reach: where sequential focus navigation
// starts, kept as a range over the tree. The documents folder fills the record in as the program
// starts (engine/dom/documents/document_focus_navigation.cc, beside the code that reads that
// starting point).
//
//   engine::GetDocumentHooks().set_sequential_focus_navigation_starting_point(document, node);
//
// Before that (or in a program without the documents folder) a request is dropped: nothing there
// would read the starting point. Written once during static initialisation and only read after
// it; main thread only (the thread of the tree).

#ifndef ENGINE_DOM_NODES_DOCUMENT_HOOKS_H_
#define ENGINE_DOM_NODES_DOCUMENT_HOOKS_H_

namespace engine {

class Document;
class Node;

struct DocumentHooks {
  // Document::SetSequentialFocusNavigationStartingPoint.
  void (*set_sequential_focus_navigation_starting_point)(Document& document, Node* node) = nullptr;
};

// The record as filled in; the default record before that.
const DocumentHooks& GetDocumentHooks();
// Fills the record in; called once, by the documents folder, while the program starts.
void SetDocumentHooks(const DocumentHooks& hooks);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_DOCUMENT_HOOKS_H_
