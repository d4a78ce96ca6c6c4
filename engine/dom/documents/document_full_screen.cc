/*
 * Keeps, for each document, a stack of elements that asked to be full-screen, and moves documents
 * in and out of that mode. A request pushes entries from the topmost ancestor document down to the
 * element's own, queues change events and asks the frame hooks to enter; the element becomes
 * current only when OnEnteredFullScreen runs. An exit pops the stacks of descendants, then of the
 * document and its ancestors, and either asks the hooks to leave or switches to an earlier
 * element. Events collect in the record of the document that started the change and wait for its
 * timer. Stack top and current element can therefore differ while an answer is pending.
 */
#include "engine/dom/documents/document_full_screen.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/check/check.h"
#include "engine/dom/events/event.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_layout_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/names/document_runtime_switches.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_hooks.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/origin_feature_bits.h"
#include "engine/dom/nodes/svg_root_element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"

namespace engine {

namespace {

// The supplement key.
const char kFullScreenRecordKey = 0;

// The task type of the event timer's task (the document's ordinary tasks).
inline constexpr int32_t kFullScreenTimerTaskType = 2;

DomFrameHooks& Frames() { return *DomServices::Current().frame; }

// Allocated once and never freed, so no destructor runs for it at exit.
const InternedString& IframeTag() {
  static const InternedString* const tag = new InternedString("iframe");
  return *tag;
}
const QualifiedName* AllowFullScreenAttribute() {
  static QualifiedName* const name = AttributeName("allowfullscreen");
  return name;
}

// The answers about entering, leaving or refusal can arrive when the document is no longer active
// or has lost its frame, so those handlers check this first, as do requests and exits.
bool IsActiveWithFrame(const Document& document) {
  return document.IsActive() && document.frame() != nullptr;
}

InternedString ChangeType(FullScreenRequestType type) {
  return InternedString(type == FullScreenRequestType::kStandard ? kFullScreenChangeEvent
                                                                 : kPrefixedFullScreenChangeEvent);
}
InternedString ErrorType(FullScreenRequestType type) {
  return InternedString(type == FullScreenRequestType::kStandard ? kFullScreenErrorEvent
                                                                 : kPrefixedFullScreenErrorEvent);
}

// The events bubble for the standard interface only; none is cancelable or composed.
Event* CreateFullScreenEvent(const InternedString& type, EventTarget* target) {
  // Bubbling is worked out from the event name alone, so an event rebuilt later from just its
  // name, as DispatchQueuedEvents does, gets the same flags.
  bool bubbles = type == ChangeType(FullScreenRequestType::kStandard) ||
                 type == ErrorType(FullScreenRequestType::kStandard);
  Event* event = MakeGarbageCollected<Event>(type.string(), bubbles, /*cancelable=*/false,
                                             /*composed=*/false, EventTimeNow());
  if (event->target() != target) event->SetTarget(target);
  return event;
}

Document* DocumentOfFrame(InProcessFrame* frame) {
  return frame != nullptr ? Frames().DocumentOfFrame(frame) : nullptr;
}

Document* TopmostLocalAncestorDocument(Document& document) {
  Document* top = &document;
  while (Document* up = NextLocalAncestorDocument(*top)) top = up;
  return top;
}

// The owner element, in `document`, of the frame that leads down to `descendant`'s document.
Element* OwnerElementTowardsDescendant(const Document& document, Document& descendant) {
  // With documents A > B > C, asking for A and C climbs from C to B, finds that B's parent is A,
  // and returns the element in A that owns B's frame. The result is null when `document` is not an
  // ancestor.
  Document* below = &descendant;
  while (below != nullptr) {
    Document* up = NextLocalAncestorDocument(*below);
    if (up == &document) return below->LocalOwnerElement();
    below = up;
  }
  return nullptr;
}

// The owner of `frame` lets it go full-screen: an inline frame element with the allowfullscreen
// attribute.
bool OwnerAllowsFullScreen(InProcessFrame* frame) {
  Element* owner = Frames().OwnerElementOf(frame);
  return owner != nullptr && owner->HasHtmlTagName(IframeTag()) &&
         owner->HasAttribute(AllowFullScreenAttribute());
}

bool IsFullScreenSupported(const Document& document) {
  return document.frame() != nullptr && Frames().PageSupportsFullScreen(document.frame());
}

// Not a pure question: it may count a feature use or write a console warning. RequestFullScreen
// therefore asks it last, after the checks that would refuse anyway.
bool IsFullScreenRequestAllowedNow(Document& document) {
  DomFrameHooks& frames = Frames();
  if (frames.IsProcessingUserGesture(document.frame())) return true;
  if (frames.AllowsFullScreenWithoutGesture(document.frame())) {
    document.CountFeatureUse(kFullScreenWithoutGestureFeature);
    return true;
  }
  ConsoleMessage message;
  message.source = kConsoleSourceOther;
  message.level = kConsoleLevelWarning;
  message.text =
      "requestFullscreen() was refused: it may be called only while the user acts on "
      "the page (a click or a key press).";
  message.url = document.url();
  document.AddConsoleMessage(std::move(message));
  return false;
}

// An element is ready only if the owner element of its frame is ready too, so the check recurses
// up through the ancestor documents and ends at one without a local owner.
bool IsFullScreenElementReady(Element& element) {
  Document* document = element.document();
  if (document == nullptr || !element.IsConnected() ||
      !IsAllowedToUseFullScreen(document->frame())) {
    return false;
  }
  Element* top = FullScreenElementOf(*document);
  // While something is full-screen, a new element must lie inside it. The current top itself
  // passes, which matters in the recursion: a frame's owner may already be the top of its
  // document's stack.
  if (top != nullptr && top != &element && !element.IsDescendantOf(top)) return false;
  // An element inside an inline frame element's fallback content is never shown.
  for (Node* up = element.parentNode(); up != nullptr && !up->IsShadowRoot();
       up = up->parentNode()) {
    if (up->IsElementNode() && static_cast<Element*>(up)->HasHtmlTagName(IframeTag())) {
      return false;
    }
  }
  if (Element* owner = document->LocalOwnerElement()) return IsFullScreenElementReady(*owner);
  return true;
}

// The element of `scope` that holds `element`: the element itself, or the host, seen from
// `scope`, of the shadow tree it is in; null when `scope` does not hold it.
Element* AdjustedElement(NodeScope& scope, Element* element) {
  // For an element in a shadow tree hosted by H, asked from the document's scope, the first step
  // finds a foreign scope with a shadow root and moves to H; H is in the document's scope and is
  // returned. Asked from an unrelated shadow tree, the climb reaches a scope whose root is no
  // shadow root and gives null.
  Node* node = element;
  while (node != nullptr) {
    NodeScope* node_scope = node->scope();
    if (node_scope == &scope) return node->IsElementNode() ? static_cast<Element*>(node) : nullptr;
    if (node_scope == nullptr || !node_scope->root_node()->IsShadowRoot()) return nullptr;
    node = static_cast<ShadowRoot*>(node_scope->root_node())->host();
  }
  return nullptr;
}

ShadowRoot* ShadowRootOfScope(NodeScope& scope) {
  Node* root = scope.root_node();
  return root != nullptr && root->IsShadowRoot() ? static_cast<ShadowRoot*>(root) : nullptr;
}

// What scripts of `scope` see of `element`, under the rules of the standard interface.
Element* ElementForScripts(NodeScope& scope, Element* element) {
  // With the standard interface switched off, scripts get the element as it is, even from inside a
  // shadow tree.
  if (element == nullptr || !DocumentRuntimeSwitches::Current().standard_full_screen_api) {
    return element;
  }
  if (ShadowRoot* root = ShadowRootOfScope(scope)) {
    // Scripts in a shadow tree that is neither open nor closed are told of no element.
    if (root->kind() != kShadowRootOpen && root->kind() != kShadowRootClosed) return nullptr;
  } else if (element->IsInShadowTree()) {
    NodeScope* element_scope = element->scope();
    ShadowRoot* element_root =
        element_scope != nullptr ? ShadowRootOfScope(*element_scope) : nullptr;
    if (element_root != nullptr && element_root->kind() == kShadowRootLegacy) {
      if (Document* document = scope.document()) {
        document->CountFeatureUse(kFullScreenInLegacyShadowTreeFeature);
      }
      // An element in a legacy shadow tree is shown to outside scripts unadjusted, not replaced by
      // its host, and the use is counted.
      return element;
    }
  }
  return AdjustedElement(scope, element);
}

}  // namespace

// The record. ------------------------------------------------------------------------------------

DocumentFullScreenRecord* DocumentFullScreenRecord::From(Document& document) {
  // Creates the record on first need, for callers about to change something. Plain reads go
  // through FromIfExists, so that asking about a document does not give it a record.
  if (DocumentFullScreenRecord* record = FromIfExists(document)) return record;
  auto* record = MakeGarbageCollected<DocumentFullScreenRecord>(document);
  document.ProvideSupplement(&kFullScreenRecordKey, record);
  return record;
}

DocumentFullScreenRecord* DocumentFullScreenRecord::FromIfExists(const Document& document) {
  // The supplement is found by the address of the key, not by its value.
  return static_cast<DocumentFullScreenRecord*>(document.Supplement(&kFullScreenRecordKey));
}

DocumentFullScreenRecord::DocumentFullScreenRecord(Document& document) : document_(&document) {
  SetContext(&document);
  // The second function finds the task runner when the timer asks for it, rather than fixing one
  // at construction.
  event_timer_.Bind([this] { DispatchQueuedEvents(); },
                    [this] {
                      return DomServices::Current().html->TaskRunnerFor(*document_,
                                                                        kFullScreenTimerTaskType);
                    });
}

DocumentFullScreenRecord::~DocumentFullScreenRecord() = default;

// dispatching_ is traced as well as event_queue_, because listeners run while events sit there and
// a collection may happen in between. stack_types_ holds plain enum values and needs no tracing.
void DocumentFullScreenRecord::Trace(GcTracer* tracer) const {
  tracer->TraceMember(document_);
  tracer->TraceMember(pending_element_);
  tracer->TraceMember(current_element_);
  TraceVectorMember(stack_elements_, tracer);
  TraceVectorMember(event_queue_, tracer);
  TraceVectorMember(dispatching_, tracer);
}

Element* DocumentFullScreenRecord::FullScreenElement() const {
  return stack_elements_.empty() ? nullptr : stack_elements_.data()[stack_elements_.size() - 1];
}

void DocumentFullScreenRecord::set_pending_element(Element* element) {
  pending_element_ = element;
  // A store of a heap pointer into this object has to be reported to the collector, or an
  // incremental marking pass could miss the element.
  HeapWriteBarrier(this, element);
}

// stack_elements_ and stack_types_ run in parallel: entry i of one belongs to entry i of the
// other. Each method that changes one must change the other at the same index.
void DocumentFullScreenRecord::PushStack(Element* element, FullScreenRequestType type) {
  stack_elements_.Append(element);
  stack_types_.push_back(type);
  NotifyViewOfStackChange();
}

void DocumentFullScreenRecord::PopStack() {
  if (stack_elements_.empty()) return;
  stack_elements_.RemoveLast();
  stack_types_.pop_back();
  NotifyViewOfStackChange();
}

// For a stack of a, b, c, `below` is 2: index 0 is removed twice, leaving c, and the first two
// types go with them. The size test keeps an empty stack from wrapping the unsigned subtraction.
// The top stays the same, and the view is not notified.
void DocumentFullScreenRecord::RemoveAllButTop() {
  uint32_t below = stack_elements_.size() > 0 ? stack_elements_.size() - 1 : 0;
  for (uint32_t i = 0; i < below; ++i) stack_elements_.RemoveAt(0);
  stack_types_.erase(stack_types_.begin(), stack_types_.begin() + below);
}

void DocumentFullScreenRecord::ClearStack() {
  stack_elements_.Clear();
  stack_types_.clear();
}

// Either of the first two switches turns the notices on, and the third overrides both.
void DocumentFullScreenRecord::NotifyViewOfStackChange() {
  const DocumentRuntimeSwitches& switches = DocumentRuntimeSwitches::Current();
  if (!(switches.full_screen_view_notices_a || switches.full_screen_view_notices_b) ||
      switches.full_screen_view_notices_off) {
    return;
  }
  if (FrameView* view = document_->View()) Frames().FullScreenStateChanged(view);
}

// The delay is zero, but with a task runner the events still go out in a later task, not inside
// the caller.
void DocumentFullScreenRecord::StartEventTimer(const base::CodeLocation& location) {
  event_timer_.Start(base::Duration(), location);
}

// Call this after the stack has changed, since the target is read from it: the new top, else the
// element still current, else the document. When the last entry has been popped, the event thus
// goes to the element that is leaving. Prefixed events go to the document. The timer is not
// started here; the entered and left handlers do that. `document` may be an ancestor or descendant
// of the record's own.
void DocumentFullScreenRecord::QueueChangeEvent(Document& document, FullScreenRequestType type) {
  EventTarget* target = &document;
  if (type == FullScreenRequestType::kStandard) {
    if (Element* element = FullScreenElementOf(document)) {
      target = element;
    } else if (Element* current = CurrentFullScreenElementOf(document)) {
      target = current;
    }
  }
  event_queue_.Append(CreateFullScreenEvent(ChangeType(type), target));
}

// A refused request gets no later answer that would start the timer, so it is started here.
// Anything else already in the queue goes out with the error.
void DocumentFullScreenRecord::QueueErrorEvent(Element& element, FullScreenRequestType type) {
  EventTarget* target = &element;
  if (type == FullScreenRequestType::kPrefixed) target = element.document();
  event_queue_.Append(CreateFullScreenEvent(ErrorType(type), target));
  StartEventTimer(KILN_FROM_HERE);
}

void DocumentFullScreenRecord::DispatchQueuedEvents() {
  // Note: without a task runner the timer runs at once, so a listener's request can reach here
  // during a dispatch. Its events wait for the next firing, as they would with a runner.
  if (in_dispatch_) return;
  in_dispatch_ = true;
  // dispatching_ is empty between dispatches, so the swap also empties event_queue_, and events
  // that listeners cause collect there for the next firing.
  dispatching_.Swap(event_queue_);
  // The size is read again on each pass because the body can append to the list.
  for (uint32_t next = 0; next < dispatching_.size(); ++next) {
    Event* event = dispatching_.At(next);
    // The cast holds because the queueing methods use only elements and documents as targets.
    Node* node = static_cast<Node*>(event->target());
    // An element that left the tree is not heard of: its document element is told instead.
    if (!node->IsConnected() && document_->documentElement() != nullptr) {
      // The extra event joins the end of the batch, after those already waiting, and the first one
      // is still dispatched at its own node below.
      dispatching_.Append(
          CreateFullScreenEvent(event->interned_type(), document_->documentElement()));
    }
    event->SetTrusted();
    node->DispatchEventInternal(event);
  }
  dispatching_.Clear();
  in_dispatch_ = false;
}

void DocumentFullScreenRecord::OnEnteredFullScreen() {
  if (!IsActiveWithFrame(*document_)) return;
  Frames().ScheduleHoverStateUpdate(document_->frame());
  // Started before the checks below, so queued change events go out even when there is no element
  // to switch to.
  StartEventTimer(KILN_FROM_HERE);

  Element* element = pending_element_;
  // Taken out before anything else happens, so that one request is acted on once.
  pending_element_ = nullptr;
  if (element == nullptr || element == current_element_) return;
  // The element left the tree, or this document, before the page client answered.
  if (!element->IsConnected() || element->document() != document_) {
    Frames().ExitFullScreenForFrame(document_->frame());
    return;
  }

  DomLayoutHooks& layout = *DomServices::Current().layout;
  // The wrapper of the previous element has to go before a new one is made, because the record can
  // remember just one.
  if (layout_wrapper_ != nullptr) {
    layout.UnwrapFullScreenWrapper(layout_wrapper_);
    layout_wrapper_ = nullptr;
  }
  Element* previous = current_element_;
  current_element_ = element;
  HeapWriteBarrier(this, element);
  // FIXME: the box rectangle and style the element had before are not kept yet: no layout node
  // of the layout layer restores them when full-screen mode ends.
  if (element != document_->documentElement() && element->GetLayoutNode() != nullptr) {
    layout_wrapper_ = layout.WrapInFullScreenWrapper(*element, element->GetLayoutNode());
  }

  // The element is marked itself only when it stands for full-screen content in a frame below it;
  // its ancestors are marked in both cases.
  if (for_descendant_) element->MarkContainsFullScreen(true);
  element->MarkAncestorsContainFullScreen(true);
  InvalidateFullScreenPseudoState(*element);
  // Runs after the marks and the invalidation, so that this update takes them into account before
  // the frame hooks hear of the change.
  document_->RunStyleUpdate();
  Frames().FullScreenElementChanged(document_->frame(), previous, element);
}

void DocumentFullScreenRecord::OnLeftFullScreen() {
  if (!IsActiveWithFrame(*document_)) return;
  Frames().ScheduleHoverStateUpdate(document_->frame());
  StartEventTimer(KILN_FROM_HERE);
  // When ExitFullScreen led here, the stacks are already empty and this does nothing. When the
  // mode ended some other way, it clears them and queues the change events.
  FullyExitFullScreen(*document_);
  // Without a current element the mode was never entered, as after a refused first request, so
  // there are no marks or wrapper to undo.
  if (current_element_ == nullptr) return;

  Element* previous = current_element_;
  // Mirrors the marking done on entry, so for_descendant_ must keep its value until this line and
  // is reset only further down.
  if (for_descendant_) previous->MarkContainsFullScreen(false);
  previous->MarkAncestorsContainFullScreen(false);
  if (layout_wrapper_ != nullptr) {
    DomServices::Current().layout->UnwrapFullScreenWrapper(layout_wrapper_);
    layout_wrapper_ = nullptr;
  }
  // Cleared before the invalidation, while `previous` keeps the element at hand for the calls that
  // still need it.
  current_element_ = nullptr;
  InvalidateFullScreenPseudoState(*previous);
  for_descendant_ = false;
  Frames().FullScreenElementChanged(document_->frame(), previous, nullptr);
}

void DocumentFullScreenRecord::OnRefusedFullScreen() {
  if (!IsActiveWithFrame(*document_)) return;
  Element* refused = std::exchange(pending_element_, nullptr);
  if (refused != nullptr) {
    // The error is of the kind the request was made with: the type of its stack entry.
    FullScreenRequestType type = FullScreenRequestType::kStandard;
    // Searches from the top down, so the newest entry of the element decides. With two entries `i`
    // takes the values 1 and 0; with none the loop does not run and the standard type stands.
    for (uint32_t i = stack_elements_.size(); i-- > 0;) {
      if (stack_elements_.At(i) != refused) continue;
      type = stack_types_[i];
      break;
    }
    QueueErrorEvent(*refused, type);
  }
  // The request pushed its stack entries before the answer came, so a refusal has to unwind them
  // just as leaving does.
  OnLeftFullScreen();
}

// Losing the top element ends its turn through a regular exit, with events. Losing a lower one
// only takes its entry out, with no event or view notice, because what is shown does not change.
void DocumentFullScreenRecord::OnElementRemoved(Element& element) {
  if (&element == FullScreenElement()) {
    ExitFullScreen(*element.document());
    return;
  }
  for (uint32_t i = 0; i < stack_elements_.size(); ++i) {
    if (stack_elements_.At(i) != &element) continue;
    stack_elements_.RemoveAt(i);
    stack_types_.erase(stack_types_.begin() + i);
    return;
  }
}

// Pending events are dropped undelivered, and the layout wrapper is taken off rather than left in
// the tree.
void DocumentFullScreenRecord::OnContextDestroyed() {
  event_queue_.Clear();
  if (layout_wrapper_ != nullptr) {
    DomServices::Current().layout->UnwrapFullScreenWrapper(layout_wrapper_);
    layout_wrapper_ = nullptr;
  }
  current_element_ = nullptr;
  ClearStack();
}

// Reads. -----------------------------------------------------------------------------------------

Element* FullScreenElementOf(const Document& document) {
  DocumentFullScreenRecord* record = DocumentFullScreenRecord::FromIfExists(document);
  return record != nullptr ? record->FullScreenElement() : nullptr;
}

// This is the element actually switched to, not the top of the stack. After a first request for
// element a, FullScreenElementOf gives a at once, while this stays null until OnEnteredFullScreen
// runs.
Element* CurrentFullScreenElementOf(const Document& document) {
  DocumentFullScreenRecord* record = DocumentFullScreenRecord::FromIfExists(document);
  return record != nullptr ? record->current_element() : nullptr;
}

Element* FullScreenElementForScope(NodeScope& scope) {
  Document* document = scope.document();
  if (document == nullptr) return nullptr;
  return ElementForScripts(scope, FullScreenElementOf(*document));
}

Element* CurrentFullScreenElementForScripts(Document& document) {
  return ElementForScripts(document, CurrentFullScreenElementOf(document));
}

Document* NextLocalAncestorDocument(const Document& document) {
  if (document.frame() == nullptr) return nullptr;
  return Frames().OwnerDocumentOf(document.frame());
}

bool IsAllowedToUseFullScreen(InProcessFrame* frame) {
  if (frame == nullptr) return false;
  Document* parent = Frames().OwnerDocumentOf(frame);
  InProcessFrame* parent_frame = parent != nullptr ? parent->frame() : nullptr;
  // Without the policy switch, each frame on the way up needs an owner that allows it. For top > B
  // > C, C is allowed if C's owner in B and B's owner in the top document both carry the
  // attribute; the top frame is allowed as such.
  if (!DocumentRuntimeSwitches::Current().full_screen_feature_policy) {
    if (parent_frame == nullptr) return true;
    return OwnerAllowsFullScreen(frame) && IsAllowedToUseFullScreen(parent_frame);
  }
  // With the switch on, an enabling policy settles it. Otherwise the parent frame must be allowed
  // and either the owner must carry the attribute or both documents must share scheme, host and
  // port. A frame without a parent then depends on the policy alone.
  if (Frames().FeaturePolicyEnables(frame, kFullScreenPolicyFeature)) return true;
  if (parent_frame == nullptr || !IsAllowedToUseFullScreen(parent_frame)) return false;
  if (OwnerAllowsFullScreen(frame)) return true;
  Document* document = DocumentOfFrame(frame);
  return document != nullptr && parent->origin().IsSameSchemeHostPort(document->origin());
}

bool IsFullScreenEnabled(const Document& document) {
  return IsAllowedToUseFullScreen(document.frame()) && IsFullScreenSupported(document);
}

// Requests and exits. ----------------------------------------------------------------------------

void RequestFullScreen(Element& element, FullScreenRequestType type, bool for_descendant) {
  // With for_descendant set, the call stands for an element in a frame below: the usage counts and
  // the user gesture check are skipped, but the readiness and support checks still apply.
  Document* document = element.document();
  if (document == nullptr) return;
  if (!for_descendant) {
    document->CountFeatureUse(document->IsSecureContext(0) ? kFullScreenSecureOriginFeature
                                                           : kFullScreenInsecureOriginFeature);
    if (!document->IsSecureContext(0)) {
      OriginFeatureBits::Count(document, kOriginFeatureInsecureFullScreen);
    }
  }
  // Asking again for the element already on top is ignored, without any event.
  if (!IsActiveWithFrame(*document) || &element == FullScreenElementOf(*document)) return;

  bool kind_ok = element.IsHtmlElement() || IsSvgRootElement(&element);
  if (!kind_ok || !IsFullScreenElementReady(element) || !IsFullScreenSupported(*document) ||
      (!for_descendant && !IsFullScreenRequestAllowedNow(*document))) {
    // A refusal leaves each stack untouched; only the error event results.
    DocumentFullScreenRecord::From(*document)->QueueErrorEvent(element, type);
    return;
  }

  // From the topmost local ancestor down to the element's own document.
  std::vector<Document*> documents;
  for (Document* up = document; up != nullptr; up = NextLocalAncestorDocument(*up)) {
    documents.push_back(up);
  }
  std::reverse(documents.begin(), documents.end());
  DocumentFullScreenRecord* record = DocumentFullScreenRecord::From(*document);
  // For documents T > M > D, T gets the owner of M's frame, M the owner of D's frame, and D the
  // element itself. The change events all join the queue of D's record, so one timer sends them in
  // this order, outermost first.
  for (size_t i = 0; i < documents.size(); ++i) {
    Document& current = *documents[i];
    if (i + 1 == documents.size()) {
      DocumentFullScreenRecord::From(current)->PushStack(&element, type);
      record->QueueChangeEvent(current, type);
      continue;
    }
    Element* owner = OwnerElementTowardsDescendant(current, *documents[i + 1]);
    // The ancestor already shows this frame, for instance after an earlier request from the same
    // frame, so a second entry and event would be duplicates.
    if (owner == nullptr || FullScreenElementOf(current) == owner) continue;
    DocumentFullScreenRecord::From(current)->PushStack(owner, type);
    record->QueueChangeEvent(current, type);
  }

  record->set_for_descendant(for_descendant);
  // Only one element can be pending. A second request before the answer replaces the first,
  // although the first one's stack entry remains.
  if (record->pending_element() != nullptr) {
    document->CountFeatureUse(kFullScreenReplacedPendingRequestFeature);
  }
  // Set before the frame hooks are asked, because the handler for the answer reads it.
  record->set_pending_element(&element);
  Frames().EnterFullScreenForFrame(document->frame());
}

void ExitFullScreen(Document& document) {
  if (!IsActiveWithFrame(document) || FullScreenElementOf(document) == nullptr) return;
  DocumentFullScreenRecord* record = DocumentFullScreenRecord::From(document);

  // The documents of the frames below empty their stacks first, later frames first.
  std::vector<Document*> descendants;
  InProcessFrame* root = document.frame();
  for (InProcessFrame* frame = Frames().NextFrameInTree(root, root); frame != nullptr;
       frame = Frames().NextFrameInTree(frame, root)) {
    Document* below = DocumentOfFrame(frame);
    if (below != nullptr && FullScreenElementOf(*below) != nullptr) {
      // Inserting at the front reverses the walk. The list is finished before any stack is popped.
      descendants.insert(descendants.begin(), below);
    }
  }
  for (Document* below : descendants) {
    DocumentFullScreenRecord* below_record = DocumentFullScreenRecord::From(*below);
    // Read before the stack is emptied. The index is valid because only documents with a
    // full-screen element were collected. Each gets one event, however many entries it had.
    FullScreenRequestType type = below_record->StackTypeAt(below_record->stack_size() - 1);
    while (below_record->stack_size() != 0) below_record->PopStack();
    record->QueueChangeEvent(*below, type);
  }

  // Pop this document's top, and the ancestors' owner elements while nothing is left below them.
  Element* next_top = nullptr;
  Document* current = &document;
  while (current != nullptr) {
    DocumentFullScreenRecord* current_record = DocumentFullScreenRecord::FromIfExists(*current);
    // Note: an ancestor's stack can already be empty once a removal took an entry below its top
    // out of it; there is nothing left to pop, so the walk ends there.
    if (current_record == nullptr || current_record->stack_size() == 0) break;
    // Popping drops the type along with the element, so it has to be read first.
    FullScreenRequestType type = current_record->StackTypeAt(current_record->stack_size() - 1);
    current_record->PopStack();
    next_top = current_record->FullScreenElement();
    if (next_top != nullptr && (!next_top->IsConnected() || next_top->document() != current)) {
      // The entry uncovered has left the tree or moved to another document, so the same document
      // is popped again, and no event is queued for that step.
      continue;
    }
    record->QueueChangeEvent(*current, type);
    // With a stack of a, b the exit pops b, finds a still usable and stops here. With b alone
    // nothing is left, so the walk moves to the parent document and pops the owner element of this
    // frame.
    current = next_top == nullptr ? NextLocalAncestorDocument(*current) : nullptr;
  }

  if (next_top == nullptr) {
    Frames().ExitFullScreenForFrame(document.frame());
    return;
  }
  // The frame hooks are not asked to enter again. The handler is called directly and takes its
  // element from the pending slot, so the slot must be filled first.
  record->set_pending_element(next_top);
  record->OnEnteredFullScreen();
}

void FullyExitFullScreen(Document& document) {
  Document* top = TopmostLocalAncestorDocument(document);
  DocumentFullScreenRecord* record = DocumentFullScreenRecord::FromIfExists(*top);
  if (record == nullptr || record->FullScreenElement() == nullptr) return;
  // Reduces a stack of a, b to b, so that the exit finds no earlier element to fall back on. The
  // exit itself empties the documents below.
  record->RemoveAllButTop();
  ExitFullScreen(*top);
}

// The style-side number of the full-screen pseudo-class, as the selector code names it.
inline constexpr int32_t kFullScreenPseudoState = 70;

void InvalidateFullScreenPseudoState(Element& element) {
  Document* document = element.document();
  if (document == nullptr) return;
  DomStyleHooks& style = *DomServices::Current().style;
  style.EnsureFullScreenStyle(*document);
  // Nothing is scheduled while a style recalculation is running, but the full-screen style has
  // been ensured by then in either case.
  if (document->lifecycle_state() == kLifecycleStyleRecalcRunning) return;
  style.ScheduleInvalidationForPseudoState(*document, kFullScreenPseudoState, element);
}

// The node tree asks which element is full-screen, and tells the record of an element that leaves
// the tree, through these (engine/dom/nodes/document_hooks.h).
[[maybe_unused]] const bool kFullScreenDocumentHooksFilledIn = [] {
  // The lambda runs once during static initialization, for its side effect; the constant exists
  // just to give it a place to run.
  SetDocumentHooks(
      {.full_screen_element = [](const Document& document) -> Element* {
         // The node tree gets the current element, not the top of the stack, so a request still
         // waiting for its answer does not show here.
         DocumentFullScreenRecord* record = DocumentFullScreenRecord::FromIfExists(document);
         return record != nullptr ? record->current_element() : nullptr;
       },
       .full_screen_element_removed =
           [](Element& element) {
             Document* document = element.document();
             if (document == nullptr) return;
             // Removals in a document that has no record end here without creating one.
             if (DocumentFullScreenRecord* record =
                     DocumentFullScreenRecord::FromIfExists(*document)) {
               record->OnElementRemoved(element);
             }
           }});
  return true;
}();

}  // namespace engine
