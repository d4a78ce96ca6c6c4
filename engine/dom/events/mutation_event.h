// MutationEvent: the legacy mutation events (node inserted, inserted into the document, node
// removed, removed from the document, subtree modified, character data modified) that tree changes
// dispatch, with the node the DOM names as related (the parent of an inserted or removed node)
// and, for data changes, the previous and new value.
//
//   auto* event = engine::MutationEvent::Create(engine::kDomNodeInsertedEvent, parent);
//   text->DispatchScopedEvent(engine::MutationEvent::Create(
//       engine::kDomCharacterDataModifiedEvent, nullptr, old_data, new_data));
//
// Each type has its bubbling: all bubble but the two document events. None is cancelable. The
// attribute name and change kind of attribute mutation events are null and 0 until attribute
// mutation events exist. Script interface "MutationEvent" (relatedNode, prevValue, newValue,
// attrName, attrChange, the change kind constants and initMutationEvent), made by scripts through
// createEvent only. Lives on the collected heap of its thread; main thread only.

#ifndef ENGINE_DOM_EVENTS_MUTATION_EVENT_H_
#define ENGINE_DOM_EVENTS_MUTATION_EVENT_H_

#include <stdint.h>
#include <v8.h>

#include "engine/dom/events/event.h"
#include "engine/heap/gc_declared_member.h"

namespace engine {

class Node;
// The related node's class is only declared here; the node's file defines the trace of a pointer
// to it.
KILN_DECLARE_DECLARED_MEMBER_TRACE(Node);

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

// The attribute change kinds.
inline constexpr uint16_t kMutationModification = 1;
inline constexpr uint16_t kMutationAddition = 2;
inline constexpr uint16_t kMutationRemoval = 3;

class MutationEvent final : public Event {
 public:
  static WrapperTypeRecord kWrapperTypeRecord;

  // The empty event of event creation by interface name.
  MutationEvent() = default;
  MutationEvent(const RefString& type, bool bubbles, Node* related_node,
                const RefString& previous_value, const RefString& new_value);
  static MutationEvent* Create(LegacyMutationEventType type, Node* related_node,
                               const RefString& previous_value = RefString(),
                               const RefString& new_value = RefString());

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "MutationEvent"; }
  // The legacy initializer: the event part as InitEvent sets it (nothing while dispatched), then
  // the mutation fields.
  void InitMutationEvent(const RefString& type, bool bubbles, bool cancelable, Node* related_node,
                         const RefString& previous_value, const RefString& new_value,
                         const RefString& attribute_name, uint16_t attribute_change);
  void Trace(GcTracer* tracer) const override;
  Node* related_node() const { return related_node_; }
  const RefString& previous_value() const { return previous_value_; }
  const RefString& new_value() const { return new_value_; }
  const RefString& attribute_name() const { return attribute_name_; }
  uint16_t attribute_change() const { return attribute_change_; }

 private:
  Node* related_node_ = nullptr;
  RefString previous_value_;
  RefString new_value_;
  RefString attribute_name_;
  uint16_t attribute_change_ = 0;
};

v8::Local<v8::FunctionTemplate> MutationEventTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_MUTATION_EVENT_H_
