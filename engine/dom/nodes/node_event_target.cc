// The node as an event target: its listener store in the process-wide map, what adding listeners
// tells its document, the dispatch entries and the base default handling (see node.h); and what
// the event code asks of nodes and documents (events/node_target_queries.h).

#include "base/check/check.h"
#include "engine/bindings/support/script_forbidden_counter.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_type_names.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/events/node_target_queries.h"
#include "engine/dom/events/ui_event.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/event_dispatch_records.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/dom/nodes/event_handler_class_registry.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/gc_tracing.h"

namespace engine {

namespace {

// The listener stores of nodes. An entry lives as long as its node: the table is held weakly,
// and a store is traced only while its node is alive.
class EventListenerStoreMap {
 public:
  using Table = GcOpenHashTable<PointerKeyTraits<Node>, EventListenerStore*>;

  EventListenerStore* Find(const Node* node) const {
    auto* found = table_.Find(const_cast<Node*>(node));
    return found != nullptr ? found->value : nullptr;
  }
  void Add(Node* node, EventListenerStore* store) { table_.Add(node, store); }
  void Trace(GcTracer* tracer) const { TraceWeakTable(table_, tracer); }

 private:
  Table table_;
};

EventListenerStoreMap& StoreMap() {
  static GcRootHandle<EventListenerStoreMap>* const root =
      new GcRootHandle<EventListenerStoreMap>(MakeGarbageCollected<EventListenerStoreMap>());
  return *root->Get();
}

}  // namespace

ExecutionContext* Node::GetExecutionContext() const { return document(); }

EventListenerStore* Node::GetListenerStore() const {
  if (!HasFlag(kNodeHasEventTargetData)) return nullptr;
  return StoreMap().Find(this);
}

EventListenerStore* Node::EnsureListenerStore() {
  if (HasFlag(kNodeHasEventTargetData)) return StoreMap().Find(this);
  SetFlag(kNodeHasEventTargetData);
  auto* store = MakeGarbageCollected<EventListenerStore>();
  StoreMap().Add(this, store);
  return store;
}

void Node::AddedEventListener(const InternedString& type, const RegisteredListener& entry) {
  Document* owner = document();
  CountListenerTypeFeature(this, type);
  if (owner != nullptr) owner->AddListenerTypeIfNeeded(type);
  // Most listener types do not concern the registry: the frame walk is left out for them.
  if (!IsHandlerRegistryEventType(type)) return;
  if (EventHandlerClassRegistry* registry = EventHandlerClassRegistry::ForTarget(this)) {
    registry->AddTarget(this, HandlerClassOfListener(type, entry));
  }
}

void Node::RemovedEventListener(const InternedString& type, const RegisteredListener& entry) {
  if (!IsHandlerRegistryEventType(type)) return;
  if (EventHandlerClassRegistry* registry = EventHandlerClassRegistry::ForTarget(this)) {
    registry->RemoveTargetFromClass(this, HandlerClassOfListener(type, entry));
  }
}

DispatchResult Node::DispatchEventInternal(Event* event) {
  return DispatchEventAtNode(this, event->CreateDispatchRecord());
}

void Node::DispatchScopedEvent(Event* event) {
  event->SetTrusted();
  DispatchEventOrQueue(this, event->CreateDispatchRecord());
}

void Node::HandleLocalEvents(Event* event) {
  if (!HasFlag(kNodeHasEventTargetData)) return;
  if (IsElementNode() && IsDisabledFormControl() && event->IsMouseEvent()) return;
  FireListeners(event);
}

void Node::DefaultEventHandler(Event* event) {
  // Only events targeted at this node.
  if (event->target() != this) return;
  // A click activates: one activation event with the click's detail, the click underlying it.
  if (event->interned_type() == GetEventTypeNames().click) {
    int32_t detail = event->IsUIEvent() ? static_cast<UIEvent*>(event)->detail() : 0;
    if (DispatchDOMActivateEvent(detail, event) != kDispatchNotCanceled) {
      event->SetFlag(kEventDefaultHandled);
    }
    return;
  }
  // Key events get their default actions from the frame's key handling (focus moves, scrolling).
  if (event->GetWrapperTypeRecord() == &KeyboardEvent::kWrapperTypeRecord) {
    if (Document* owner = document(); owner != nullptr && owner->frame() != nullptr) {
      DomServices::Current().frame->DefaultKeyAction(owner->frame(), event);
    }
    return;
  }
  // Text events insert their text through the frame's editor; one a script made and dispatched
  // inserts nothing, so a page cannot type into editable content on the user's behalf.
  static const InternedString* const kTextInputType = new InternedString("textInput");
  if (event->interned_type() == *kTextInputType) {
    if (!event->IsTrusted()) return;
    if (Document* owner = document(); owner != nullptr && owner->frame() != nullptr) {
      DomServices::Current().frame->DefaultTextInputAction(owner->frame(), event);
    }
    return;
  }
  // FIXME: context menus, the middle-click autoscroll and the input event of editable content
  // come with their input paths and pages.
}

void Node::RemoveAllEventListeners() {
  // The node leaves every class of its page's handler registry before its listeners go.
  if (EventListenerStore* store = GetListenerStore(); store != nullptr && !EventTypes().empty()) {
    if (EventHandlerClassRegistry* registry = EventHandlerClassRegistry::ForTarget(this)) {
      registry->RemoveTarget(this);
    }
  }
  RemoveAllListeners();
}

namespace {

// Pre-order over the node and its descendants, each element's shadow roots (oldest to youngest)
// and their trees right after the element.
void RemoveListenersBelow(Node* node) {
  node->RemoveAllEventListeners();
  if (node->IsElementNode()) {
    for (ShadowRoot* root = static_cast<Element*>(node)->FirstShadowRoot(); root != nullptr;
         root = root->younger_shadow_root()) {
      RemoveListenersBelow(root);
    }
  }
  for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
    RemoveListenersBelow(child);
  }
}

}  // namespace

void Node::RemoveAllEventListenersRecursively() {
  ScriptForbiddenCounter::Enter();
  RemoveListenersBelow(this);
  ScriptForbiddenCounter::Leave();
}

void Node::DidMoveToNewDocument(Document* old_document) {
  Document* new_document = document();
  if (new_document == nullptr) return;
  // The new document learns which types the node listens for.
  BufferVector<RefString> types = EventTypes();
  for (const RefString& type : types) new_document->AddListenerTypeIfNeeded(InternedString(type));
  // FIXME: the node's document markers leave the old document once markers exist.
  // A node that changes pages brings its listeners to the new page's handler registry.
  EventHandlerClassRegistry* old_registry =
      old_document != nullptr ? EventHandlerClassRegistry::ForFrame(old_document->frame())
                              : nullptr;
  EventHandlerClassRegistry* new_registry =
      EventHandlerClassRegistry::ForFrame(new_document->frame());
  if (new_registry != nullptr && new_registry != old_registry && types.size() != 0) {
    new_registry->ReregisterAllListeners(this);
  }
  // The new document learns the mutation types observed at the node.
  AddObservedMutationTypesTo(new_document);
}

void Node::LeaveOldPageRegistry(Document* old_document, Document* new_document) {
  EventHandlerClassRegistry* old_registry =
      old_document != nullptr ? EventHandlerClassRegistry::ForFrame(old_document->frame())
                              : nullptr;
  EventHandlerClassRegistry* new_registry =
      new_document != nullptr ? EventHandlerClassRegistry::ForFrame(new_document->frame())
                              : nullptr;
  if (old_registry != nullptr && old_registry != new_registry) old_registry->RemoveTarget(this);
}

namespace {

// The document's body element: the first body child of its document element.
const Element* BodyOf(const Document& document) {
  Element* root = document.documentElement();
  if (root == nullptr) return nullptr;
  for (Node* child = root->firstChild(); child != nullptr; child = child->nextSibling()) {
    if (child->IsHtmlElement() &&
        static_cast<Element*>(child)->localName().string().EqualsCString("body")) {
      return static_cast<Element*>(child);
    }
  }
  return nullptr;
}

}  // namespace

bool IsDocumentLevelTargetInTree(const EventTarget* target) {
  if (target->IsWindow()) return true;
  const Node* node = target->ToNode();
  if (node == nullptr || node->document() == nullptr) return false;
  const Document& document = *node->document();
  return node == &document || node == document.documentElement() || node == BodyOf(document);
}

RefString NodeNameInTree(const Node& node) { return node.nodeName(); }

void CountDocumentFeatureUseInTree(ExecutionContext* context, uint16_t feature_id) {
  if (context == nullptr || !context->IsDocument()) return;
  static_cast<Document*>(context)->CountFeatureUse(feature_id);
}

}  // namespace engine
