// TextTrackCueList: the cues of a text track in text-track cue order (start ascending, then end
// descending, then insertion order), with each cue's cached position renumbered lazily, and the
// list of a track's active cues refilled from its cues. Its script interface ("TextTrackCueList")
// has length, indexed access and getCueById.
//
//   list->Add(cue);                       // sorted in; false for the cue just before its place
//   list->UpdateCueIndexes();             // before reading cue->cue_index()
//   cues->CollectActiveCues(active_list); // active_list now holds the active cues
//
// A list holds at most kMaxCueListSlots cues: a cue beyond that is refused with a console warning
// in the cue's context. Collected; main thread only.

#ifndef ENGINE_MEDIA_TRACKS_TEXT_TRACK_CUE_LIST_H_
#define ENGINE_MEDIA_TRACKS_TEXT_TRACK_CUE_LIST_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class TextTrackCue;

inline constexpr uint32_t kMaxCueListSlots = 8388608;

class TextTrackCueList final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  static TextTrackCueList* Create();

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  uint32_t length() const { return cues_.size(); }
  // Null beyond the end.
  TextTrackCue* Item(uint32_t index) const;
  // The first cue whose id is `id`; null for the empty id and when none has it.
  TextTrackCue* GetCueById(const RefString& id) const;
  bool Contains(const TextTrackCue* cue) const;

  // The first position whose cue `cue` orders before; the length when none.
  uint32_t InsertPosition(const TextTrackCue* cue) const;
  // Sorts the cue in. False when the cue already sits just before its place, or the list is
  // full (then a console warning is added).
  bool Add(TextTrackCue* cue);
  // False when the cue is not in the list; else removes it and clears its cached index.
  bool Remove(TextTrackCue* cue);
  // Refills `target` with this list's active cues.
  void CollectActiveCues(TextTrackCueList* target) const;
  // Stores each stale cue's position in it; returns the length.
  uint64_t UpdateCueIndexes();
  uint64_t first_stale_index() const { return first_stale_index_; }

  // The slot limit; tests lower it to reach it.
  void SetSlotLimitForTesting(uint32_t limit) { slot_limit_ = limit; }

 private:
  GcHeapVector<TextTrackCue*> cues_;
  uint64_t first_stale_index_ = 0;
  uint32_t slot_limit_ = kMaxCueListSlots;
};

}  // namespace engine

#endif  // ENGINE_MEDIA_TRACKS_TEXT_TRACK_CUE_LIST_H_
