/*
 * Allocates the collected detail records and reads a description back from one; text and
 * composition records are new on each call, while match records come from one shared pair.
 */
#include "engine/editing/markers/marker_details.h"

#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

MarkerTextDetails* MarkerTextDetails::Create(const RefString& description) {
  return MakeGarbageCollected<MarkerTextDetails>(description);
}

MatchMarkerDetails* MatchMarkerDetails::Get(uint8_t active) {
  struct Shared {
    // Root handles keep both records alive through a collection even while no marker refers to
    // them.
    GcRootHandle<MatchMarkerDetails> active;
    GcRootHandle<MatchMarkerDetails> inactive;
  };
  // Made once, on first use, and kept for the process's life.
  static Shared* const shared = [] {
    Shared* made = new Shared;
    made->active = MakeGarbageCollected<MatchMarkerDetails>(true);
    made->inactive = MakeGarbageCollected<MatchMarkerDetails>(false);
    return made;
  }();
  return active == 1 ? shared->active.Get() : shared->inactive.Get();
}

CompositionMarkDetails* CompositionMarkDetails::Create(uint32_t underline_colour, uint32_t thick,
                                                       uint32_t background_colour) {
  return MakeGarbageCollected<CompositionMarkDetails>(underline_colour, thick, background_colour);
}

const RefString& MarkerDescription(const MarkerDetails* details) {
  // The kind check is what makes the downcast valid; null and the other kinds fall through to the
  // empty text.
  if (details != nullptr && details->IsTextDetails()) {
    return static_cast<const MarkerTextDetails*>(details)->description();
  }
  // Callers get a reference, so this text is allocated once and never deleted.
  static const RefString* const empty = [] {
    auto* text = new RefString;
    MakeRefString(text, "");
    return text;
  }();
  return *empty;
}

}  // namespace engine
