// The element's side of its animation record: finding and making it, and marking the element
// when its animations change what it shows.

#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_animation_record.h"
#include "engine/dom/nodes/node_extra_data.h"

namespace engine {
namespace {

ElementAnimationRecordMaker g_record_maker = nullptr;
// Null until an updater is installed; until then UpdateAnimationTiming does nothing.
Document::AnimationTimingUpdater g_timing_updater = nullptr;

}  // namespace

void Document::SetAnimationTimingUpdater(AnimationTimingUpdater updater) {
  g_timing_updater = updater;
}

void Document::UpdateAnimationTiming() {
  if (g_timing_updater != nullptr && animation_timeline() != nullptr) g_timing_updater(*this);
}

void SetElementAnimationRecordMaker(ElementAnimationRecordMaker maker) { g_record_maker = maker; }

ElementAnimationRecordMaker CurrentElementAnimationRecordMaker() { return g_record_maker; }

// Null when the element has no extra data or no record in it; asking never makes one.
ElementAnimationRecord* Element::AnimationData() const {
  ElementExtraData* extra = ElementExtra();
  return extra != nullptr ? extra->animation_data() : nullptr;
}

// Null when no maker is installed, so a caller must test the result. An existing record is
// returned as it is, which keeps one record per element.
ElementAnimationRecord* Element::EnsureAnimationData() {
  if (ElementAnimationRecord* record = AnimationData()) return record;
  if (g_record_maker == nullptr) return nullptr;
  ElementAnimationRecord* record = g_record_maker();
  static_cast<ElementExtraData*>(EnsureExtraData())->set_animation_data(record);
  return record;
}

void Element::SetNeedsAnimationStyleRecalc() {
  // A recalculation already marked may have a cause other than animation, so the animation-only
  // flag is left as it is.
  if (HasFlag(kNodeStyleChangeMask)) return;
  MarkForStyleRecalc(kNodeLocalStyleChange, "animation");
  Document* document = this->document();
  // While styles are being recalculated the element is still marked, but its record is not
  // flagged.
  if (document != nullptr && document->lifecycle_state() == kLifecycleStyleRecalcRunning) return;
  if (ElementAnimationRecord* record = AnimationData()) record->set_animation_style_change(true);
}

// A record that exists but holds nothing active counts as none.
bool Element::HasAnimationRecord() const {
  ElementAnimationRecord* record = AnimationData();
  return record != nullptr && record->HasActiveAnimationData();
}

}  // namespace engine
