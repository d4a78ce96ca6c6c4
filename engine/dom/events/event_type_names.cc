#include "engine/dom/events/event_type_names.h"

namespace engine {
namespace {

EventTypeNames* MakeEventTypeNames() {
  auto* names = new EventTypeNames();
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
  return names;
}

}  // namespace

const EventTypeNames& GetEventTypeNames() {
  static const EventTypeNames* names = MakeEventTypeNames();
  return *names;
}

}  // namespace engine
