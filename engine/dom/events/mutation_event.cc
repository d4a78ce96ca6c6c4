#include "engine/dom/events/mutation_event.h"

#include "engine/dom/node.h"
#include "engine/heap/gc_allocation.h"

namespace engine {

const RefString& LegacyMutationEventName(LegacyMutationEventType type) {
  static const RefString* const kNames = [] {
    static const char* const kTexts[] = {"DOMNodeInserted",    "DOMNodeInsertedIntoDocument",
                                         "DOMNodeRemoved",     "DOMNodeRemovedFromDocument",
                                         "DOMSubtreeModified", "DOMCharacterDataModified"};
    auto* names = new RefString[6];
    for (int i = 0; i < 6; ++i) names[i] = InternedString(kTexts[i]).string();
    return names;
  }();
  return kNames[type];
}

MutationEvent::MutationEvent(const RefString& type, bool bubbles, Node* related_node)
    : Event(type, bubbles, /*cancelable=*/false, /*composed=*/false, EventTimeNow()),
      related_node_(related_node) {}

MutationEvent* MutationEvent::Create(LegacyMutationEventType type, Node* related_node) {
  bool bubbles = type == kDomNodeInsertedEvent || type == kDomNodeRemovedEvent ||
                 type == kDomSubtreeModifiedEvent || type == kDomCharacterDataModifiedEvent;
  return MakeGarbageCollected<MutationEvent>(LegacyMutationEventName(type), bubbles, related_node);
}

void MutationEvent::Trace(GcTracer* tracer) const {
  tracer->TraceMember(related_node_);
  Event::Trace(tracer);
}

}  // namespace engine
