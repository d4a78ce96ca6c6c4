/*
 * Holds one unowned global sink pointer; an event is marked trusted before the sink is looked up,
 * so a dropped one is marked too.
 */
#include "engine/dom/events/scoped_event_dispatch.h"

#include <utility>

#include "engine/dom/events/event.h"

namespace engine {
namespace {

ScopedEventSink* g_sink = nullptr;

}  // namespace

ScopedEventSink* SetScopedEventSink(ScopedEventSink* sink) { return std::exchange(g_sink, sink); }

void DispatchScopedEvent(Node* target, Event* event) {
  event->SetTrusted();
  if (g_sink != nullptr) g_sink->DispatchScopedEvent(target, event);
}

}  // namespace engine
