// The step that completes a document when no HTML layer does it: DomHtmlHooks'
// DocumentFinishedParsing, in a program without an HTML layer, sets the document's ready state to
// complete at once. That is the node tree's work, which lies above this folder; the node tree
// gives the step here as the program starts (engine/dom/nodes/document.cc).
//
//   engine::SetDocumentCompletionStep([](engine::Document& document) { ... });
//
// Written once during static initialisation and only read after it; main thread only.

#ifndef ENGINE_DOM_HOOKS_DOCUMENT_COMPLETION_STEP_H_
#define ENGINE_DOM_HOOKS_DOCUMENT_COMPLETION_STEP_H_

namespace engine {

class Document;

void SetDocumentCompletionStep(void (*complete)(Document& document));

}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_DOCUMENT_COMPLETION_STEP_H_
