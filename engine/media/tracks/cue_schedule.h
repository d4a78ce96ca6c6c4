// CueSchedule: a media element's record of which cues of its enabled text tracks are active: a
// CueTimeTree of every such cue, the entries found current by the last refresh that changed the
// active set, the time of the last refresh and a suspension count. RefreshCuesAtMediaTime brings
// it up to a media time: it finds the current cues and those normal playback skipped since the
// last refresh, pauses for pause-on-exit cues, queues the enter, exit and cuechange events in
// their fixed order on the element's event queue, and sets and clears the cues' active flags.
//
//   engine::CueSchedule* schedule = engine::CueSchedule::Create(element);
//   schedule->AddCue(cue);                       // no refresh
//   engine::RefreshCuesAtMediaTime(schedule, element->PlaybackPosition());
//
// Callers change the schedule before a cue's times change and after (TextTrack does), so the
// entry removed equals the entry added. A cue that was active when its track took it out for a
// change (HoldActiveCue) stays active across the change when it is still current at the next
// refresh: no second enter is queued for it. Events are only queued, never dispatched here.
// Collected; main thread only.

#ifndef ENGINE_MEDIA_TRACKS_CUE_SCHEDULE_H_
#define ENGINE_MEDIA_TRACKS_CUE_SCHEDULE_H_

#include <stdint.h>

#include "engine/heap/gc_allocation.h"
#include "engine/heap/buffer_vector.h"
#include "engine/media/tracks/cue_time_tree.h"

namespace engine {

class MediaElementForTracks;
class TextTrack;
class TextTrackCue;
class TextTrackCueList;

// One event of a refresh: the time it stands for, its cue, and what it is: an event of a cue
// that playback skipped (enter at its start, exit at its end; a cue without length gets both
// from one event), or the enter of a newly current cue, or the exit of a cue no longer current.
struct PendingCueEvent {
  enum Kind : int32_t { kMissed, kEnter, kExit };
  double time = 0;
  TextTrackCue* cue = nullptr;
  Kind kind = kMissed;
};

inline constexpr uint32_t kMaxPendingCueEvents = 8388608;

class CueSchedule final {
 public:
  static CueSchedule* Create(MediaElementForTracks* element,
                             CueTimeChunkAllocator* allocator = nullptr);
  CueSchedule(MediaElementForTracks* element, CueTimeNodePool* pool);
  ~CueSchedule();

  void Trace(GcTracer* tracer) const;

  MediaElementForTracks* element() const { return element_; }
  CueTimeTree& tree() { return tree_; }
  const BufferVector<CueTimeEntry>& active_list() const { return active_; }
  double last_refresh_time() const { return last_refresh_time_; }
  int32_t suspension_count() const { return suspension_count_; }

  // Inserts the cue's entry unless an equal one is there. No refresh.
  void AddCue(TextTrackCue* cue);
  // Removes the cue's entry from the tree and from the active list, clearing its active flag
  // and removing its display; no event. No refresh.
  void RemoveCue(TextTrackCue* cue);
  // Takes the cue's entry out of the tree before its fields change. An active cue keeps its
  // active flag and its display and is set aside: refreshes ignore it until ReleaseHeldCues,
  // after which the next refresh counts it among the previously active cues (so it gets exit
  // when it is no longer current, and nothing when it still is).
  void HoldActiveCue(TextTrackCue* cue);
  void ReleaseHeldCues();
  // Each cue of the list in order, then one refresh at the element's playback position.
  void AddCuesAndRefresh(const TextTrackCueList* cues);
  void RemoveCuesAndRefresh(const TextTrackCueList* cues);
  // Refreshes at the element's playback position.
  void RefreshAtPlaybackPosition();

  // Around changes to many tracks: the outermost end refreshes at the playback position.
  void BeginSuspension() { ++suspension_count_; }
  void EndSuspension();

 private:
  friend void RefreshCuesAtMediaTime(CueSchedule* schedule, double time);

  MediaElementForTracks* element_;
  CueTimeTree tree_;
  BufferVector<CueTimeEntry> active_;
  // Entries of cues that were active when taken out for a change, during the change and then
  // until the next refresh.
  BufferVector<CueTimeEntry> held_;
  BufferVector<CueTimeEntry> released_;
  double last_refresh_time_ = -1.0;
  int32_t suspension_count_ = 0;
};

// Brings the schedule up to media time `time` (seconds). A NaN time is no refresh.
void RefreshCuesAtMediaTime(CueSchedule* schedule, double time);
// Event order: by time, then by track list order, then by cue index within a track.
bool CompareCueEvents(const PendingCueEvent& a, const PendingCueEvent& b);
bool CompareTrackOrder(TextTrack* a, TextTrack* b);
// Sorts tracks into their text-track list order.
void SortTracksByListOrder(BufferVector<TextTrack*>* tracks);

}  // namespace engine

#endif  // ENGINE_MEDIA_TRACKS_CUE_SCHEDULE_H_
