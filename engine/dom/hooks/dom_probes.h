// DomProbes: the instrumentation points of child-list changes (a coming insertion, an inserted
// node, a coming removal), of attribute changes (a coming change, a done change or addition, a
// removal), of shadow roots, character data, pseudo-elements, arriving imported style sheets, the
// content-loaded event, of markup parsing, of dedicated workers starting and ending, of page
// callbacks about to run, and of frames (dialogs, detaching, loading, the main frame's view size),
// which the inspection side observes. The node tree reads nothing back, but a probe may run code
// that changes the tree again: callers hold what they need across the call.
//
//   engine::DomServices::Current().probes->DidInsertNode(child);
//
// The default probes do nothing. Main thread only.

#ifndef ENGINE_DOM_HOOKS_DOM_PROBES_H_
#define ENGINE_DOM_HOOKS_DOM_PROBES_H_

#include <stdint.h>

namespace engine {

class CharacterData;
class Document;
class Element;
class ExecutionContext;
struct ConsoleMessage;
class InProcessFrame;
class MarkupDocumentParser;
class Node;
class ShadowRoot;
class WorkerDebugProxy;
class QualifiedName;
class RefString;
struct UserCallbackRecord;

class DomProbes {
 public:
  virtual ~DomProbes() = default;

  // Before the nodes (count of them) are linked into `parent` before `reference` (null: append).
  virtual void WillInsertChildren(Node* /*parent*/, Node* const* /*nodes*/, uint32_t /*count*/,
                                  Node* /*reference*/) {}
  // After `node` was linked.
  virtual void DidInsertNode(Node* /*node*/) {}
  // Before `node` is removed (nodes of shadow trees too).
  virtual void WillRemoveNode(Node* /*node*/) {}
  // Before an attribute of `element` changes from `old_value` to `new_value` (either may be the
  // null string: added or removed).
  virtual void WillModifyAttribute(Element* /*element*/, const RefString& /*old_value*/,
                                   const RefString& /*new_value*/) {}
  // After an attribute was added or its value set (also to the value it had).
  virtual void DidModifyAttribute(Element* /*element*/, const QualifiedName* /*name*/,
                                  const RefString& /*value*/) {}
  // After an attribute was removed.
  virtual void DidRemoveAttribute(Element* /*element*/, const QualifiedName* /*name*/) {}
  // After a frame took `document` as its new one (document->frame() names the frame).
  virtual void DidCommitDocument(Document* /*document*/) {}
  // After the distribution of `host`'s children to the insertion points of its shadow trees was
  // recomputed and some insertion point's nodes changed.
  virtual void DidChangeDistribution(Element* /*host*/) {}
  // After a shadow root was made for `host` and linked to it.
  virtual void DidAttachShadowRoot(Element* /*host*/, ShadowRoot* /*root*/) {}
  // After the data of a text, comment or processing-instruction node changed.
  virtual void DidModifyCharacterData(CharacterData* /*node*/) {}
  // The element's inline style changed (from script or from its style attribute).
  virtual void DidInvalidateStyleAttribute(Element* /*element*/) {}
  // After a sheet imported by one of the document's style sheets arrived (or failed to).
  virtual void DidLoadImportedSheet(Document* /*document*/) {}
  // After the results of the document's media queries changed (its viewport or device did).
  virtual void DidChangeMediaQueryResults(Document* /*document*/) {}
  // After a web font of the document finished loading.
  virtual void DidLoadWebFont(Document* /*document*/) {}
  // After the content-loaded event of the document `frame` shows was dispatched.
  virtual void DomContentLoadedEventFired(InProcessFrame* /*frame*/) {}
  // A dedicated worker of `document` is about to run its script: a probe sets `*hold` (never clears
  // it) to keep the worker waiting for a debugger.
  virtual void ShouldHoldWorkerAtStart(Document* /*document*/, bool* /*hold*/) {}
  // The worker started (waiting for a debugger when `held`), and it ended.
  virtual void DidStartWorker(WorkerDebugProxy* /*proxy*/, bool /*held*/) {}
  virtual void WorkerEnded(WorkerDebugProxy* /*proxy*/) {}
  // After a pseudo-element was made, inserted and attached; before one is disposed.
  virtual void PseudoElementCreated(Element* /*pseudo_element*/) {}
  virtual void PseudoElementDestroyed(Element* /*pseudo_element*/) {}
  // Whether an inspection client forces the pseudo-class of the selector matcher's kind `kind`
  // (hover, focus, active, visited or focus-within) on `element`; asked while selectors match.
  virtual bool IsPseudoClassForced(const Element* /*element*/, uint32_t /*kind*/) { return false; }
  // A page's console kept a message of `context` (null for none).
  virtual void DidAddConsoleMessage(ExecutionContext* /*context*/,
                                    const ConsoleMessage& /*message*/) {}
  // Before a script of `frame` shows a modal dialog with `message`: kind 0 an alert, 1 a
  // confirmation, 2 a prompt.
  virtual void WillRunModalDialog(InProcessFrame* /*frame*/, const RefString& /*message*/,
                                  int32_t /*kind*/) {}
  // Before `frame`, a frame inside another, leaves its parent's tree (still linked to it).
  virtual void WillDetachFrame(InProcessFrame* /*frame*/) {}
  // `frame` began loading a document; it stopped once its window's load event and every child
  // frame's loading were done.
  virtual void FrameStartedLoading(InProcessFrame* /*frame*/) {}
  virtual void FrameStoppedLoading(InProcessFrame* /*frame*/) {}
  // The view of `frame`, a page's main frame, took a new size.
  virtual void DidResizeMainFrameView(InProcessFrame* /*frame*/) {}
  // Before a callback a page registered runs (a listener, a timer's action, a frame callback).
  virtual void WillRunUserCallback(const UserCallbackRecord& /*record*/) {}
  // Before and after a document's markup parser works through the input it has (one pump).
  virtual void WillParseMarkup(MarkupDocumentParser* /*parser*/) {}
  virtual void DidParseMarkup(MarkupDocumentParser* /*parser*/) {}
};

}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_DOM_PROBES_H_
