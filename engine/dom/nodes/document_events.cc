// The document's record of which event types anybody listens for (see document.h).

#include "engine/dom/events/event_type_names.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/context_feature_switches.h"
#include "engine/dom/nodes/document.h"

namespace engine {

namespace {

// The context feature that turns legacy mutation events off.
constexpr int32_t kMutationEventsFeature = 1;

// A row ties an event type name to its listener bit. The name is held as a pointer to member, so
// the table can be built at compile time while the strings are read from GetEventTypeNames() at
// run time.
struct ListenerTypeBit {
  const InternedString EventTypeNames::*type;
  uint16_t bit;
  // The feature counted for a mutation event type (0 for the others).
  uint16_t feature;
};

// Prefixed and unprefixed spellings share a bit: animationend and webkit_animation_end both set
// kAnimationEndListener.
constexpr ListenerTypeBit kListenerTypeBits[] = {
    {&EventTypeNames::dom_subtree_modified, kSubtreeModifiedListener, 143},
    {&EventTypeNames::dom_node_inserted, kNodeInsertedListener, 144},
    {&EventTypeNames::dom_node_removed, kNodeRemovedListener, 145},
    {&EventTypeNames::dom_node_removed_from_document, kNodeRemovedFromDocumentListener, 146},
    {&EventTypeNames::dom_node_inserted_into_document, kNodeInsertedIntoDocumentListener, 147},
    {&EventTypeNames::dom_character_data_modified, kCharacterDataModifiedListener, 148},
    {&EventTypeNames::animationend, kAnimationEndListener, 0},
    {&EventTypeNames::webkit_animation_end, kAnimationEndListener, 0},
    {&EventTypeNames::animationstart, kAnimationStartListener, 0},
    {&EventTypeNames::webkit_animation_start, kAnimationStartListener, 0},
    {&EventTypeNames::animationiteration, kAnimationIterationListener, 0},
    {&EventTypeNames::webkit_animation_iteration, kAnimationIterationListener, 0},
    {&EventTypeNames::transitionend, kTransitionEndListener, 0},
    {&EventTypeNames::webkit_transition_end, kTransitionEndListener, 0},
    {&EventTypeNames::scroll, kScrollListener, 0},
};

}  // namespace

// Scans the table for `type`; a type with no row leaves the record unchanged.
void Document::AddListenerTypeIfNeeded(const InternedString& type) {
  const EventTypeNames& names = GetEventTypeNames();
  for (const ListenerTypeBit& row : kListenerTypeBits) {
    if (!(names.*row.type == type)) continue;
    // A nonzero feature also marks the row as a mutation event. The use is counted before the
    // switch is asked, so it counts even where the bit is then refused.
    if (row.feature != 0) {
      CountFeatureUse(row.feature);
      AddMutationEventListenerTypeIfEnabled(row.bit);
      return;
    }
    AddListenerType(row.bit);
    // Animation iterations are only dispatched from animation frames.
    if (row.bit == kAnimationIterationListener && frame() != nullptr) {
      // A listener may arrive while nothing else has asked for a frame, so one is scheduled here
      // if the frame has a view.
      DomFrameHooks& frames = *DomServices::Current().frame;
      if (FrameView* view = frames.ViewOf(frame())) frames.ScheduleVisualUpdate(view);
    }
    return;
  }
}

// Without feature switches the bits are added; only switches that answer false for this document
// keep them out.
void Document::AddMutationEventListenerTypeIfEnabled(uint16_t bits) {
  ContextFeatureSwitches* switches = context_feature_switches();
  if (switches != nullptr && !switches->IsEnabled(*this, kMutationEventsFeature, true)) return;
  AddListenerType(bits);
}

}  // namespace engine
