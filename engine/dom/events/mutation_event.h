// MutationEvent: the legacy mutation events (node inserted, inserted into the document, node
// removed, removed from the document, subtree modified, character data modified) that child-list
// changes dispatch, with the node the DOM names as related (the parent of an inserted or removed
// node).
//
//   auto* event = engine::MutationEvent::Create(engine::kDomNodeInsertedEvent, parent);
//
// Each type has its bubbling: node inserted, node removed, subtree modified and character data
// modified bubble; the two
// document events do not. None is cancelable. The attribute-change fields of the interface
// (previous and new value, attribute name and change kind) come with attribute mutation events.
// Lives on the collected heap of its thread; main thread only.

#ifndef ENGINE_DOM_EVENTS_MUTATION_EVENT_H_
#define ENGINE_DOM_EVENTS_MUTATION_EVENT_H_

#include "engine/dom/events/event.h"

namespace engine {

class Node;

enum LegacyMutationEventType : int32_t {
  kDomNodeInsertedEvent = 0,
  kDomNodeInsertedIntoDocumentEvent = 1,
  kDomNodeRemovedEvent = 2,
  kDomNodeRemovedFromDocumentEvent = 3,
  kDomSubtreeModifiedEvent = 4,
  kDomCharacterDataModifiedEvent = 5,
};

// The type name of a legacy mutation event ("DOMNodeInserted", ...).
const RefString& LegacyMutationEventName(LegacyMutationEventType type);

class MutationEvent final : public Event {
 public:
  // The empty event of event creation by interface name.
  MutationEvent() = default;
  MutationEvent(const RefString& type, bool bubbles, Node* related_node);
  static MutationEvent* Create(LegacyMutationEventType type, Node* related_node);

  const char* InterfaceName() const override { return "MutationEvent"; }
  void Trace(GcTracer* tracer) const override;
  Node* related_node() const { return related_node_; }

 private:
  Node* related_node_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_MUTATION_EVENT_H_
