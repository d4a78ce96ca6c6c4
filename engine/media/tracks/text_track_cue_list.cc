/*
 * Keeps cues sorted by binary-search insertion and numbers them lazily. Add and Remove lower
 * first_stale_index_ to the first place that shifted, and UpdateCueIndexes renumbers from there to
 * the end, so cached indexes can be relied on only after that call. The search needs a sorted
 * list, so a cue's times must not change while it is stored here.
 */
#include "engine/media/tracks/text_track_cue_list.h"

#include <string>

#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/media/tracks/text_track_cue.h"

namespace engine {

TextTrackCueList* TextTrackCueList::Create() { return MakeGarbageCollected<TextTrackCueList>(); }

void TextTrackCueList::Trace(GcTracer* tracer) const { TraceVectorMember(cues_, tracer); }

TextTrackCue* TextTrackCueList::Item(uint32_t index) const {
  return index < cues_.size() ? cues_.data()[index] : nullptr;
}

TextTrackCue* TextTrackCueList::GetCueById(const RefString& id) const {
  if (id.IsEmpty()) return nullptr;
  for (TextTrackCue* cue : cues_) {
    if (cue->id().string() == id) return cue;
  }
  return nullptr;
}

bool TextTrackCueList::Contains(const TextTrackCue* cue) const {
  for (const TextTrackCue* stored : cues_) {
    if (stored == cue) return true;
  }
  return false;
}

uint32_t TextTrackCueList::InsertPosition(const TextTrackCue* cue) const {
  uint32_t low = 0;
  uint32_t high = cues_.size();
  while (low < high) {
    uint32_t middle = low + (high - low) / 2;
    // An equal cue sends the search to the right, which keeps insertion order among equals.
    // Inserting [1, 4] into [1, 5], [1, 3] tests index 1 (4 > 3, go left), then index 0 (4 > 5
    // fails, go right), and returns 1.
    if (TextTrackCue::OrdersBefore(cue, cues_.data()[middle])) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

bool TextTrackCueList::Add(TextTrackCue* cue) {
  uint32_t position = InsertPosition(cue);
  if (position > 0 && cues_.data()[position - 1] == cue) return false;
  if (cues_.size() >= slot_limit_) {
    // A list this long is refused rather than grown without bound.
    if (ExecutionContext* context = cue->GetExecutionContext(); context && context->IsDocument()) {
      static_cast<Document*>(context)->AddConsoleMessage(
          {.source = kConsoleSourceOther,
           .level = kConsoleLevelWarning,
           .text = "A text track holds as many cues as it can; the cue was not added."});
    }
    return false;
  }
  cues_.Insert(position, cue);
  // Cues from the insertion point on have moved by one; those before it keep valid indexes.
  if (position < first_stale_index_) first_stale_index_ = position;
  return true;
}

bool TextTrackCueList::Remove(TextTrackCue* cue) {
  for (uint32_t i = 0; i < cues_.size(); ++i) {
    if (cues_.data()[i] != cue) continue;
    cues_.RemoveAt(i);
    if (i < first_stale_index_) first_stale_index_ = i;
    cue->set_cue_index(-1);
    return true;
  }
  return false;
}

// The target must be another list, since it is emptied before this one is read.
void TextTrackCueList::CollectActiveCues(TextTrackCueList* target) const {
  // Clear frees the storage unless a collection forbids it just now.
  target->cues_.Clear();
  for (TextTrackCue* cue : cues_) {
    if (cue->IsActive()) target->Add(cue);
  }
}

// A cue has a single index field, so calling this on a list of active cues would overwrite the
// positions from the track's full list.
uint64_t TextTrackCueList::UpdateCueIndexes() {
  for (uint64_t i = first_stale_index_; i < cues_.size(); ++i) {
    cues_.data()[i]->set_cue_index(static_cast<int32_t>(i));
  }
  first_stale_index_ = cues_.size();
  return first_stale_index_;
}

}  // namespace engine
