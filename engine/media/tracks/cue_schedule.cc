/*
 * Keeps cues in a tree ordered by time and turns a playback position into queued events, active
 * flags and overlay updates. A refresh compares three sets: the cues current now, those active
 * before, and those that began and ended in between. Their differences decide on pausing and on
 * events, and only then are the flags and the active list replaced. A cue about to change goes
 * through HoldActiveCue, the change, ReleaseHeldCues and AddCue, so that the next refresh can
 * recognise it. While a suspension is open, refreshes do nothing.
 */
#include "engine/media/tracks/cue_schedule.h"

#include <math.h>

#include <algorithm>

#include "engine/dom/events/event.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/media/media_element_for_tracks.h"
#include "engine/media/tracks/text_track.h"
#include "engine/media/tracks/text_track_cue.h"
#include "engine/media/tracks/text_track_cue_list.h"

namespace engine {
namespace {

// Compares whole entries, so a cue whose times have moved is not found under its old entry.
// HoldsCue covers that case by comparing the cue alone.
bool Holds(const BufferVector<CueTimeEntry>& list, const CueTimeEntry& entry) {
  for (const CueTimeEntry& item : list) {
    if (item == entry) return true;
  }
  return false;
}

bool HoldsCue(const BufferVector<CueTimeEntry>& list, const TextTrackCue* cue) {
  for (const CueTimeEntry& item : list) {
    if (item.cue == cue) return true;
  }
  return false;
}

// Removes the entry of `cue` equal to `entry` from `list`; true when there was one.
bool RemoveEntry(BufferVector<CueTimeEntry>* list, const CueTimeEntry& entry) {
  for (uint32_t i = 0; i < list->size(); ++i) {
    if ((*list)[i] == entry) {
      list->RemoveAt(i);
      return true;
    }
  }
  return false;
}

// The event goes through the element's queue but is aimed at a cue, a track or a track element, so
// the target is set before it is queued.
void QueueCueEvent(MediaElementForTracks* element, const char* type, EventTarget* target) {
  RefString name;
  MakeRefString(&name, type);
  Event* event = Event::CreateWithCurrentTime(name, /*bubbles=*/false, /*cancelable=*/false);
  event->SetTarget(target);
  element->EnqueueEvent(event);
}

void AppendEvent(BufferVector<PendingCueEvent>* events, const PendingCueEvent& event) {
  // Checked before the append, so the list never grows beyond kMaxPendingCueEvents.
  KILN_CHECK(events->size() < kMaxPendingCueEvents, "too many cue events in one refresh");
  events->Append(event);
}

}  // namespace

CueSchedule* CueSchedule::Create(MediaElementForTracks* element, CueTimeChunkAllocator* allocator) {
  return MakeGarbageCollected<CueSchedule>(element, CueTimeNodePool::Create(allocator));
}

CueSchedule::CueSchedule(MediaElementForTracks* element, CueTimeNodePool* pool)
    : element_(element), tree_(pool) {}

CueSchedule::~CueSchedule() = default;

void CueSchedule::Trace(GcTracer* tracer) const {
  if (element_ != nullptr) element_->TraceElement(tracer);
  tree_.ForEachEntry([tracer](const CueTimeEntry& entry) { tracer->TraceMember(entry.cue); });
  // Held and released cues have already left the tree, so these lists can be the schedule's last
  // references to them.
  for (const BufferVector<CueTimeEntry>* list : {&active_, &held_, &released_}) {
    for (const CueTimeEntry& entry : *list) tracer->TraceMember(entry.cue);
  }
}

void CueSchedule::AddCue(TextTrackCue* cue) {
  // The entry is built from the cue's present times, so it matches a stored one only if the times
  // have not changed since that was added.
  CueTimeEntry entry = CueTimeEntry::ForCue(cue);
  if (CueTimeTree::FindNode(tree_.root(), entry) != nullptr) return;
  tree_.InsertNode(tree_.MakeNode(entry));
}

void CueSchedule::RemoveCue(TextTrackCue* cue) {
  CueTimeEntry entry = CueTimeEntry::ForCue(cue);
  if (CueTimeTreeNode* node = CueTimeTree::FindNode(tree_.root(), entry)) tree_.RemoveNode(node);
  bool was_active = RemoveEntry(&active_, entry);
  // A cue set aside for a change leaves with its old times.
  for (BufferVector<CueTimeEntry>* list : {&held_, &released_}) {
    // The index stays put after a removal, because the next entry has moved into the freed place.
    for (uint32_t i = 0; i < list->size();) {
      if ((*list)[i].cue == cue) {
        list->RemoveAt(i);
        was_active = true;
      } else {
        ++i;
      }
    }
  }
  if (was_active) {
    cue->SetActive(false);
    cue->RemoveDisplay(false);
  }
}

// Has to run before the cue's times change, since the lookup uses an entry built from them. A cue
// that is not active just leaves the tree.
void CueSchedule::HoldActiveCue(TextTrackCue* cue) {
  CueTimeEntry entry = CueTimeEntry::ForCue(cue);
  if (CueTimeTreeNode* node = CueTimeTree::FindNode(tree_.root(), entry)) tree_.RemoveNode(node);
  if (RemoveEntry(&active_, entry)) held_.Append(entry);
}

void CueSchedule::ReleaseHeldCues() {
  // Appended rather than replaced: several changes can be released before a refresh gets through,
  // for example during a suspension.
  for (const CueTimeEntry& entry : held_) released_.Append(entry);
  held_.Clear();
}

void CueSchedule::AddCuesAndRefresh(const TextTrackCueList* cues) {
  for (uint32_t i = 0; i < cues->length(); ++i) AddCue(cues->Item(i));
  RefreshAtPlaybackPosition();
}

void CueSchedule::RemoveCuesAndRefresh(const TextTrackCueList* cues) {
  // RemoveCue also takes the cue off the active list, so the refresh that follows does not see it
  // as previously active and queues no exit for it.
  for (uint32_t i = 0; i < cues->length(); ++i) RemoveCue(cues->Item(i));
  RefreshAtPlaybackPosition();
}

void CueSchedule::RefreshAtPlaybackPosition() {
  RefreshCuesAtMediaTime(this, element_->PlaybackPosition());
}

void CueSchedule::EndSuspension() {
  // An end without a matching begin is ignored. With two nested suspensions the first end takes
  // the count from 2 to 1 without a refresh, and the second reaches 0 and refreshes.
  if (suspension_count_ <= 0) return;
  if (--suspension_count_ == 0) RefreshAtPlaybackPosition();
}

bool CompareTrackOrder(TextTrack* a, TextTrack* b) {
  // No track counts as position -1, which sorts it ahead of the track at index 0.
  int64_t position_a = a == nullptr ? -1 : a->TrackIndex();
  int64_t position_b = b == nullptr ? -1 : b->TrackIndex();
  return position_a - position_b < 0;
}

bool CompareCueEvents(const PendingCueEvent& a, const PendingCueEvent& b) {
  if (a.time != b.time || isnan(a.time) || isnan(b.time)) return a.time - b.time < 0;
  TextTrack* track_a = a.cue->track();
  TextTrack* track_b = b.cue->track();
  if (track_a != track_b) return CompareTrackOrder(track_a, track_b);
  // Cue indexes are brought up to date before they are read, since they decide the order of events
  // at the same time in the same track.
  if (track_a != nullptr && track_a->cues() != nullptr) track_a->cues()->UpdateCueIndexes();
  return a.cue->cue_index() < b.cue->cue_index();
}

void SortTracksByListOrder(BufferVector<TextTrack*>* tracks) {
  TextTrack** begin = tracks->begin();
  TextTrack** end = tracks->end();
  std::make_heap(begin, end, &CompareTrackOrder);
  std::sort_heap(begin, end, &CompareTrackOrder);
}

void RefreshCuesAtMediaTime(CueSchedule* schedule, double time) {
  // A NaN time is no position: storing it would keep missed cues from ever being found.
  if (isnan(time)) return;
  // A refresh dropped here is made up for by the outermost EndSuspension.
  if (schedule->suspension_count_ > 0) return;
  MediaElementForTracks* element = schedule->element_;
  if (Document* document = element->DocumentOfElement();
      document != nullptr && document->lifecycle_state() >= kLifecycleTeardownRunning) {
    return;
  }

  BufferVector<CueTimeEntry> current;
  // Without a ready state or a player the current set stays empty, so the cues that were active
  // leave in this refresh.
  if (element->ReadyState() != 0 && element->HasPlayer()) {
    CueTimeTree::CollectOverlaps(schedule->tree_.root(), time, time, &current);
  }
  BufferVector<CueTimeEntry> previous;
  for (const CueTimeEntry& entry : schedule->active_) previous.Append(entry);
  bool had_released = !schedule->released_.empty();
  for (const CueTimeEntry& entry : schedule->released_) {
    // A cue set aside for a change that is current again counts as the same active cue, even
    // when the change moved its times.
    const CueTimeEntry* now = nullptr;
    // Suppose an active cue of 1 to 5 is changed to 2 to 8 and the time is 4. Its new entry is put
    // into the previous set, so it gets neither exit nor enter. Had it moved to 6 to 8, the old
    // entry would stay and lead to an exit.
    for (const CueTimeEntry& candidate : current) {
      if (candidate.cue == entry.cue) now = &candidate;
    }
    previous.Append(now != nullptr ? *now : entry);
  }

  BufferVector<CueTimeEntry> missed;
  double last = schedule->last_refresh_time_;
  double seek = element->LastSeekTargetTime();
  // The initial last time of -1 means there was no earlier refresh, so nothing can have been
  // skipped.
  if (last >= 0 && time > seek) {
    BufferVector<CueTimeEntry> candidates;
    CueTimeTree::CollectOverlaps(schedule->tree_.root(), last, time, &candidates);
    double after = std::max(last, seek);
    for (const CueTimeEntry& entry : candidates) {
      // With last 2, seek target 0 and time 6, a cue of 3 to 5 was skipped. With a seek target of
      // 4 it was not, because it started before the point playback resumed from.
      if (entry.start > after && entry.end < time) missed.Append(entry);
    }
  }
  // Stored ahead of the early return below, so the next search for skipped cues starts here even
  // if nothing changed. The code after it uses the saved old value.
  schedule->last_refresh_time_ = time;
  if (!element->IsSeeking() && last > seek) element->QueueTimeUpdate(/*periodic=*/true);

  bool changed = !missed.empty();
  if (!changed) {
    for (const CueTimeEntry& entry : previous) {
      if (!Holds(current, entry) && entry.cue->IsActive()) {
        changed = true;
        break;
      }
    }
  }
  // Cues that stay active are brought to the new time on each refresh that gets this far, even one
  // that ends early because the set is unchanged.
  for (const CueTimeEntry& entry : current) {
    if (entry.cue->IsActive()) {
      entry.cue->UpdateDisplayForTime(time);
    } else {
      changed = true;
    }
  }
  if (!changed) {
    if (had_released) {
      // Cues that stayed current across a change are active again in the list, and the overlay
      // shows what the change made of them (a changed cue's box is rebuilt).
      schedule->active_.Clear();
      for (const CueTimeEntry& entry : current) schedule->active_.Append(entry);
      schedule->released_.Clear();
      element->UpdateCueOverlay(element->CueOverlayContainerOf());
    }
    return;
  }

  // Pausing is decided while the active flags still describe the previous state. The paused state
  // is read again in the loops, so the first pause-on-exit cue that pauses the element ends the
  // search.
  if (!element->IsPaused()) {
    for (const CueTimeEntry& entry : previous) {
      if (element->IsPaused()) break;
      if (entry.cue->pause_on_exit() && entry.cue->IsActive() && !Holds(current, entry)) {
        element->StopObserverAndPause();
      }
    }
    if (!element->IsPaused()) {
      for (const CueTimeEntry& entry : missed) {
        if (element->IsPaused()) break;
        if (entry.cue->pause_on_exit()) element->StopObserverAndPause();
      }
    }
  }

  BufferVector<PendingCueEvent> events;
  for (const CueTimeEntry& entry : missed) {
    TextTrackCue* cue = entry.cue;
    AppendEvent(&events, {cue->start_time(), cue, PendingCueEvent::kMissed});
    // A skipped cue of 3 to 5 gets two entries, sorted separately among the other events. One
    // without length gets a single entry, which is expanded into both events when queued.
    if (cue->end_time() > cue->start_time()) {
      AppendEvent(&events, {cue->end_time(), cue, PendingCueEvent::kMissed});
    }
  }
  for (const CueTimeEntry& entry : previous) {
    if (!Holds(current, entry)) {
      AppendEvent(&events, {entry.cue->end_time(), entry.cue, PendingCueEvent::kExit});
    }
  }
  for (const CueTimeEntry& entry : current) {
    if (!Holds(previous, entry)) {
      AppendEvent(&events, {entry.cue->start_time(), entry.cue, PendingCueEvent::kEnter});
    }
  }
  std::make_heap(events.begin(), events.end(), &CompareCueEvents);
  std::sort_heap(events.begin(), events.end(), &CompareCueEvents);

  BufferVector<TextTrack*> affected;
  for (const PendingCueEvent& event : events) {
    TextTrackCue* cue = event.cue;
    if (TextTrack* track = cue->track();
        track != nullptr && std::find(affected.begin(), affected.end(), track) == affected.end()) {
      affected.Append(track);
    }
    if (event.kind == PendingCueEvent::kMissed) {
      // A skipped cue without length gets both of its events from its one entry.
      if (cue->start_time() >= cue->end_time()) {
        QueueCueEvent(element, "enter", cue);
        QueueCueEvent(element, "exit", cue);
      } else {
        // The entry's time tells the two apart: for a cue of 3 to 5, the one at 3 is the enter and
        // the one at 5 the exit.
        QueueCueEvent(element, event.time == cue->start_time() ? "enter" : "exit", cue);
      }
    } else {
      QueueCueEvent(element, event.kind == PendingCueEvent::kEnter ? "enter" : "exit", cue);
    }
  }
  SortTracksByListOrder(&affected);
  // Runs after the loop above, so cuechange follows the enter and exit events. A track appears
  // once in the list however many of its cues changed.
  for (TextTrack* track : affected) {
    QueueCueEvent(element, "cuechange", track);
    if (track->source_type() == kTrackElementSource && track->TrackElement() != nullptr) {
      QueueCueEvent(element, "cuechange", track->TrackElement()->AsEventTarget());
    }
  }

  // Flags change only now, because the comparison and the pausing above read them.
  for (const CueTimeEntry& entry : current) entry.cue->SetActive(true);
  for (const CueTimeEntry& entry : previous) {
    // A cue whose entry changed with its times is current under its new entry.
    if (Holds(current, entry) || HoldsCue(current, entry.cue)) continue;
    entry.cue->SetActive(false);
    entry.cue->RemoveDisplay(true);
  }
  schedule->active_.Clear();
  for (const CueTimeEntry& entry : current) schedule->active_.Append(entry);
  schedule->released_.Clear();
  // Comes last, so the overlay is filled from the new active list and flags.
  element->UpdateCueOverlay(element->CueOverlayContainerOf());
}

}  // namespace engine
