// DocumentFullScreenRecord: the full-screen state of one document, and the operations that show
// an element full-screen and leave that mode again.
//
//   engine::RequestFullScreen(video);            // validated, pushed, the page client is asked
//   ...                                          // the page client answers later:
//   engine::DocumentFullScreenRecord::From(*document)->OnEnteredFullScreen();
//   engine::ExitFullScreen(*document);           // pops, and asks the page client to leave
//
// Each document keeps a stack of (element, request type) entries; its top is the document's
// full-screen element. A request pushes the element on its own document's stack and the frame
// owner elements on the stacks of its local ancestor documents; an exit pops them again. The
// element actually shown (the current element) only changes when the page client answers. Change
// and error events are queued on the requesting document's record and dispatched together from a
// zero-delay timer, so scripts hear of a change after the call that made it returned.
//
// Request type 0 is the prefixed interface (change events go to the documents, error events to
// the element's document) and type 1 the standard one (both go to the elements, and bubble).
//
// The record is a supplement of the document's execution context, made on first use and kept
// for the document's life; it follows the context and drops its state when the context is
// destroyed. Main thread only.

#ifndef ENGINE_DOM_DOCUMENTS_DOCUMENT_FULL_SCREEN_H_
#define ENGINE_DOM_DOCUMENTS_DOCUMENT_FULL_SCREEN_H_

#include <stdint.h>

#include <vector>

#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/dom/nodes/document_timer.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class Element;
class Event;
class LayoutNode;
class InProcessFrame;
class NodeScope;

enum class FullScreenRequestType : int32_t { kPrefixed = 0, kStandard = 1 };

// Feature uses the full-screen code counts.
inline constexpr uint16_t kFullScreenSecureOriginFeature = 765;
inline constexpr uint16_t kFullScreenInsecureOriginFeature = 766;
inline constexpr uint16_t kFullScreenReplacedPendingRequestFeature = 1804;
inline constexpr uint16_t kFullScreenWithoutGestureFeature = 1696;
inline constexpr uint16_t kFullScreenInLegacyShadowTreeFeature = 1665;
// The feature-policy feature that governs full-screen mode.
inline constexpr int32_t kFullScreenPolicyFeature = 3;

// The texts of the full-screen event types.
inline constexpr char kFullScreenChangeEvent[] = "fullscreenchange";
inline constexpr char kFullScreenErrorEvent[] = "fullscreenerror";
inline constexpr char kPrefixedFullScreenChangeEvent[] = "vendorfullscreenchange";
inline constexpr char kPrefixedFullScreenErrorEvent[] = "vendorfullscreenerror";

class DocumentFullScreenRecord final : public ContextAttachment, public LifecycleObserver {
  KILN_GC_MIXIN(DocumentFullScreenRecord)

 public:
  // The record of `document`, made (and registered) when missing.
  static DocumentFullScreenRecord* From(Document& document);
  // The record, or null when the document never made one.
  static DocumentFullScreenRecord* FromIfExists(const Document& document);

  explicit DocumentFullScreenRecord(Document& document);
  ~DocumentFullScreenRecord() override;
  void Trace(GcTracer* tracer) const;

  Document& document() const { return *document_; }
  // The top of the stack (null when empty), the element shown now, and the element of the last
  // accepted request that waits for the page client's answer.
  Element* FullScreenElement() const;
  Element* current_element() const { return current_element_; }
  Element* pending_element() const { return pending_element_; }
  uint32_t stack_size() const { return stack_elements_.size(); }
  Element* StackElementAt(uint32_t index) const { return stack_elements_.data()[index]; }
  FullScreenRequestType StackTypeAt(uint32_t index) const { return stack_types_[index]; }
  bool for_descendant() const { return for_descendant_; }
  uint32_t queued_event_count() const { return event_queue_.size(); }

  // The page client's answers: the pending element is shown full-screen now, or the page left
  // full-screen mode (every stack of the document's local tree is emptied).
  void OnEnteredFullScreen();
  void OnLeftFullScreen();
  // The page client's refusal of the request that waits for an answer: its element hears an
  // error event, then the document leaves full-screen mode as after OnLeftFullScreen.
  void OnRefusedFullScreen();
  // An element of the document left the tree: the top one exits full-screen mode, another one
  // only leaves the stack.
  void OnElementRemoved(Element& element);
  void OnContextDestroyed() override;

  // The stack operations the request and exit steps use.
  void PushStack(Element* element, FullScreenRequestType type);
  void PopStack();
  // Every entry but the top one leaves the stack.
  void RemoveAllButTop();
  // Queues a change event for `document` (the timer is not started) or an error event for
  // `element` (the timer starts).
  void QueueChangeEvent(Document& document, FullScreenRequestType type);
  void QueueErrorEvent(Element& element, FullScreenRequestType type);
  void set_pending_element(Element* element);
  void set_for_descendant(bool on) { for_descendant_ = on; }
  // The event timer's operation: dispatches the events queued before it started.
  void DispatchQueuedEvents();
  void StartEventTimer(const base::CodeLocation& location);

 private:
  void ClearStack();
  void NotifyViewOfStackChange();

  Document* document_;
  Element* pending_element_ = nullptr;
  GcHeapVector<Element*> stack_elements_;
  std::vector<FullScreenRequestType> stack_types_;
  Element* current_element_ = nullptr;
  LayoutNode* layout_wrapper_ = nullptr;
  DocumentTimer event_timer_;
  GcHeapVector<Event*> event_queue_;
  // The events of a running dispatch (traced while listeners run).
  GcHeapVector<Event*> dispatching_;
  bool in_dispatch_ = false;
  bool for_descendant_ = false;
};

// The top of the document's stack, and the element the document shows full-screen now (null
// without a record).
Element* FullScreenElementOf(const Document& document);
Element* CurrentFullScreenElementOf(const Document& document);
// The same as scripts of `scope` (or of the document) see them: an element inside a shadow tree
// is seen as the host the scope holds.
Element* FullScreenElementForScope(NodeScope& scope);
Element* CurrentFullScreenElementForScripts(Document& document);

// Whether the document's frame may use full-screen mode and its page supports it.
bool IsFullScreenEnabled(const Document& document);
// Whether `frame`'s documents may use full-screen mode: its owner chain allows it (or, with the
// feature-policy switch, its policy does).
bool IsAllowedToUseFullScreen(InProcessFrame* frame);

// Asks for `element` to be shown full-screen; refusals are told by an error event.
void RequestFullScreen(Element& element,
                       FullScreenRequestType type = FullScreenRequestType::kStandard,
                       bool for_descendant = false);
// Leaves the top full-screen element of the document (and of its descendants' documents).
void ExitFullScreen(Document& document);
// Leaves full-screen mode altogether, from the topmost local ancestor document down.
void FullyExitFullScreen(Document& document);

// The full-screen pseudo-class of `element` is invalidated (the style engine's full-screen rules
// loaded first).
void InvalidateFullScreenPseudoState(Element& element);

// The local ancestor document of `document` (its frame's parent's), or null.
Document* NextLocalAncestorDocument(const Document& document);

}  // namespace engine

#endif  // ENGINE_DOM_DOCUMENTS_DOCUMENT_FULL_SCREEN_H_
