/*
 * Builds the set of interned event type names that other code compares event types with. The first
 * call on a thread runs the file-local builder and keeps its result in thread-local storage; later
 * calls on that thread get a reference to the same object. A name taken from one thread's set
 * belongs to that thread's strings, so it must not be carried to another.
 */
#include "engine/dom/events/event_type_names.h"

namespace engine {
namespace {

EventTypeNames MakeEventTypeNames() {
  EventTypeNames made;
  EventTypeNames* names = &made;
  // Each field of the struct gets its text here, so a new field needs its own line or it keeps its
  // default value. Case counts: DOMActivate and webkitAnimationEnd are spelled as scripts spell
  // them.
  names->animationend = InternedString("animationend");
  names->animationiteration = InternedString("animationiteration");
  names->animationstart = InternedString("animationstart");
  names->click = InternedString("click");
  names->dom_activate = InternedString("DOMActivate");
  names->dom_character_data_modified = InternedString("DOMCharacterDataModified");
  names->dom_node_inserted = InternedString("DOMNodeInserted");
  names->dom_node_inserted_into_document = InternedString("DOMNodeInsertedIntoDocument");
  names->dom_node_removed = InternedString("DOMNodeRemoved");
  names->dom_node_removed_from_document = InternedString("DOMNodeRemovedFromDocument");
  names->dom_subtree_modified = InternedString("DOMSubtreeModified");
  names->load = InternedString("load");
  names->mousewheel = InternedString("mousewheel");
  names->scroll = InternedString("scroll");
  names->touchmove = InternedString("touchmove");
  names->touchstart = InternedString("touchstart");
  names->transitionend = InternedString("transitionend");
  names->webkit_animation_end = InternedString("webkitAnimationEnd");
  names->webkit_animation_iteration = InternedString("webkitAnimationIteration");
  names->webkit_animation_start = InternedString("webkitAnimationStart");
  names->webkit_transition_end = InternedString("webkitTransitionEnd");
  names->wheel = InternedString("wheel");
  return made;
}

}  // namespace

const EventTypeNames& GetEventTypeNames() {
  // Each thread its own: a text and its record belong to the thread that made them, and workers
  // run this on their threads too.
  static thread_local const EventTypeNames names = MakeEventTypeNames();
  return names;
}

}  // namespace engine
