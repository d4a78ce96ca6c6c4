// The plain events the node tree and the document make for themselves, stamped now and not
// composed: CreateEvent neither bubbles nor can be canceled; CreateBubblingEvent bubbles.
//
//   engine::Event* scroll = engine::CreateBubblingEvent(types.scroll);
//
// Collected heap; main thread only.

#ifndef ENGINE_DOM_EVENTS_PLAIN_EVENT_FACTORIES_H_
#define ENGINE_DOM_EVENTS_PLAIN_EVENT_FACTORIES_H_

#include "engine/dom/events/event.h"
#include "engine/heap/ref_string.h"

namespace engine {

inline Event* CreateEvent(const InternedString& type) {
  return Event::CreateWithCurrentTime(type.string(), /*bubbles=*/false, /*cancelable=*/false);
}

inline Event* CreateBubblingEvent(const InternedString& type) {
  return Event::CreateWithCurrentTime(type.string(), /*bubbles=*/true, /*cancelable=*/false);
}

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_PLAIN_EVENT_FACTORIES_H_
