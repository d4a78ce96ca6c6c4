// DocumentHooks: what the node tree asks of the folders above it for a document's members that
// the node tree's own steps reach: where sequential focus navigation starts, kept as a range over
// the tree, the element factories and the full-screen record (the documents folder), the pausing
// of a document's parser and the scripts it holds back (the parser folder), its animation frames
// (the scheduling folder) and the resumed delivery of its intersection observers (the observers
// folder). Each folder fills its fields in as the program starts, beside the code that makes what
// the field works on (engine/dom/documents/document_focus_navigation.cc, document_factories.cc
// and document_full_screen.cc, engine/dom/parser/markup_document_parser.cc,
// engine/dom/scheduling/animation_frame_queue.cc, engine/dom/observers/intersection_observer.cc).
//
//   engine::GetDocumentHooks().set_sequential_focus_navigation_starting_point(document, node);
//
// Before that (or in a program without that folder) a request is dropped: nothing there would
// read the starting point, no element is made, no element is full-screen, and no parser, frame
// queue or observer exists to hear the others. Written during static initialisation and only
// read after it; main thread only (the thread of the tree).

#ifndef ENGINE_DOM_NODES_DOCUMENT_HOOKS_H_
#define ENGINE_DOM_NODES_DOCUMENT_HOOKS_H_

namespace engine {

class BindingErrorState;
class Document;
class Element;
class Node;
class RefString;

struct DocumentHooks {
  // Document::SetSequentialFocusNavigationStartingPoint.
  void (*set_sequential_focus_navigation_starting_point)(Document& document, Node* node) = nullptr;
  // The parser's scheduled work and the animation frame queue paused or resumed with the
  // document's tasks (Document::TasksWerePaused, TasksWereUnpaused); called only when the
  // document has a parser, a frame queue.
  void (*parser_tasks_paused)(Document& document, bool paused) = nullptr;
  void (*animation_frames_paused)(Document& document, bool paused) = nullptr;
  // The intersection observers' delivery resumed with the context (Document::ContextResumed);
  // called only when the document has an intersection tracker.
  void (*context_resumed)(Document& document) = nullptr;
  // Document::CreateElement and CreateElementNS, the factories scripts call (the documents
  // folder); without them no element is made.
  Element* (*create_element)(Document& document, const RefString& local_name,
                             BindingErrorState* errors) = nullptr;
  Element* (*create_element_ns)(Document& document, const RefString& namespace_uri,
                                const RefString& qualified_name,
                                BindingErrorState* errors) = nullptr;
  // The parser runs the scripts that waited for the document's style sheets (the parser
  // folder); called only when the document has a parser.
  void (*execute_scripts_waiting_for_resources)(Document& document) = nullptr;
  // The element the document shows full-screen, or null, and the notice its full-screen record
  // gets of an element that leaves the tree (the documents folder, which keeps the record).
  Element* (*full_screen_element)(const Document& document) = nullptr;
  void (*full_screen_element_removed)(Element& element) = nullptr;
};

// The record as filled in; the default record before that.
const DocumentHooks& GetDocumentHooks();
// Fills in the fields `hooks` sets (the others keep what they hold); called by each folder once,
// while the program starts.
void SetDocumentHooks(const DocumentHooks& hooks);

}  // namespace engine

#endif  // ENGINE_DOM_NODES_DOCUMENT_HOOKS_H_
