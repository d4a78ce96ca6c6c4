// EventTypeNames: the interned event type names that registration, dispatch and the node tree
// test against, compared by record. Made once, on the main thread, on first use.
//
//   const engine::EventTypeNames& types = engine::GetEventTypeNames();
//   if (event->interned_type() == types.click) ...
//
// Main thread only: the records are the main thread's interned strings.

#ifndef ENGINE_DOM_EVENTS_EVENT_TYPE_NAMES_H_
#define ENGINE_DOM_EVENTS_EVENT_TYPE_NAMES_H_

#include "engine/heap/ref_string.h"

namespace engine {

struct EventTypeNames {
  InternedString animationend;
  InternedString animationiteration;
  InternedString animationstart;
  InternedString click;
  InternedString dom_activate;
  InternedString dom_character_data_modified;
  InternedString dom_node_inserted;
  InternedString dom_node_inserted_into_document;
  InternedString dom_node_removed;
  InternedString dom_node_removed_from_document;
  InternedString dom_subtree_modified;
  InternedString load;
  InternedString mousewheel;
  InternedString scroll;
  InternedString touchmove;
  InternedString touchstart;
  InternedString transitionend;
  InternedString webkit_animation_end;
  InternedString webkit_animation_iteration;
  InternedString webkit_animation_start;
  InternedString webkit_transition_end;
  InternedString wheel;
};

const EventTypeNames& GetEventTypeNames();

}  // namespace engine

#endif  // ENGINE_DOM_EVENTS_EVENT_TYPE_NAMES_H_
