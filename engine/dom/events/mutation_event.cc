/*
 * Builds the legacy mutation events for tree changes: Create turns an event kind into its type
 * name and its bubbling, then allocates the event on the collected heap. The names come from a
 * table made once per thread, and the event keeps the related node alive through Trace.
 */
#include "engine/dom/events/mutation_event.h"
#include "engine/bindings/support/wrapper_type_record.h"

#include <array>
#include <iterator>

#include "engine/heap/gc_allocation.h"

namespace engine {

const RefString& LegacyMutationEventName(LegacyMutationEventType type) {
  // Each thread its own: a text and its record belong to the thread that made them, and workers
  // run this on their threads too.
  static thread_local const std::array<RefString, 6> kNames = [] {
    // The order must match the values of LegacyMutationEventType, since the type is the index: 3
    // gives DOMNodeRemovedFromDocument.
    static const char* const kTexts[] = {"DOMNodeInserted",    "DOMNodeInsertedIntoDocument",
                                         "DOMNodeRemoved",     "DOMNodeRemovedFromDocument",
                                         "DOMSubtreeModified", "DOMCharacterDataModified"};
    std::array<RefString, 6> names;
    for (size_t i = 0; i < std::size(kTexts); ++i) names[i] = InternedString(kTexts[i]).string();
    return names;
  }();
  // The index is not checked, so callers must pass one of the six enumerators.
  return kNames[type];
}

MutationEvent::MutationEvent(const RefString& type, bool bubbles, Node* related_node,
                             const RefString& previous_value, const RefString& new_value)
    : Event(type, bubbles, /*cancelable=*/false, /*composed=*/false, EventTimeNow()),
      related_node_(related_node),
      previous_value_(previous_value),
      new_value_(new_value) {}

MutationEvent* MutationEvent::Create(LegacyMutationEventType type, Node* related_node,
                                     const RefString& previous_value, const RefString& new_value) {
  // The two document events are the exceptions that do not bubble.
  bool bubbles =
      type != kDomNodeInsertedIntoDocumentEvent && type != kDomNodeRemovedFromDocumentEvent;
  return MakeGarbageCollected<MutationEvent>(LegacyMutationEventName(type), bubbles, related_node,
                                             previous_value, new_value);
}

// The related node is the one member reported here; the base class must still trace its own.
void MutationEvent::Trace(GcTracer* tracer) const {
  TraceDeclaredMember(tracer, related_node_);
  Event::Trace(tracer);
}

// The wrapper type record; the bindings fill in its operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord MutationEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   nullptr, nullptr, nullptr, nullptr, "MutationEvent",
    kWrapperClassIdOther << 1};

}  // namespace engine
