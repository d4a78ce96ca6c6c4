// FakeMediaElement: a media element for the tests of text tracks and their cue schedule: a
// settable ready state, player, seek and pause state and playback position, and a record of
// every event it is asked to queue ("enter a", "cuechange track") with the names the test gave
// the targets, of its pauses, time updates and display updates.
//
//   FakeMediaElement element;
//   element.Name(cue, "a");
//   RefreshCuesAtMediaTime(element.CueScheduleOf(), 2.0);
//   EXPECT_EQ(element.TakeEvents(), (std::vector<std::string>{"enter a", "cuechange t"}));
//
// Its schedule and text track list are rooted while it lives. Main thread only.

#ifndef ENGINE_MEDIA_TRACKS_TEST_FAKE_MEDIA_ELEMENT_H_
#define ENGINE_MEDIA_TRACKS_TEST_FAKE_MEDIA_ELEMENT_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/dom/events/event.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/media/media_element_for_tracks.h"
#include "engine/media/tracks/cue_schedule.h"
#include "engine/media/tracks/text_track.h"

namespace engine {

class FakeMediaElement final : public MediaElementForTracks {
 public:
  int32_t ReadyState() const override { return ready_state; }
  bool HasPlayer() const override { return has_player; }
  double LastSeekTargetTime() const override { return seek_target; }
  bool IsSeeking() const override { return seeking; }
  bool IsPaused() const override { return paused; }
  double PlaybackPosition() override { return position; }
  void QueueTimeUpdate(bool periodic) override { ++time_updates; }
  void StopObserverAndPause() override {
    ++pauses;
    paused = true;
  }
  void EnqueueEvent(Event* event) override {
    auto name = names.find(event->target());
    events.push_back(RefStringToUtf8(event->type()) + " " +
                     (name == names.end() ? std::string("?") : name->second));
  }
  CueSchedule* CueScheduleOf() override {
    if (schedule_.Get() == nullptr) schedule_ = CueSchedule::Create(this);
    return schedule_.Get();
  }
  Element* CueOverlayContainerOf() override { return nullptr; }
  void RefreshCueDisplay() override { ++display_refreshes; }
  void UpdateCueOverlay(Element* container) override { ++overlay_updates; }
  bool HasShowingTextTrack() const override { return track_showing; }
  bool IsAudioElement() const override { return audio; }
  TextTrackList* TextTracks() override {
    if (list_.Get() == nullptr) list_ = TextTrackList::Create(this);
    return list_.Get();
  }
  Document* DocumentOfElement() const override { return document; }
  void AudioTrackChanged(AudioTrack* track) override { events.push_back("audio track changed"); }
  void SelectedVideoTrackChanged(VideoTrack* track) override {
    events.push_back("video track changed");
  }

  void Name(const EventTarget* target, std::string name) { names[target] = std::move(name); }
  std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }
  // A refresh at `time` with the position moved there.
  void RefreshAt(double time) {
    position = time;
    RefreshCuesAtMediaTime(CueScheduleOf(), time);
  }

  int32_t ready_state = 4;
  bool has_player = true;
  double seek_target = 0;
  bool seeking = false;
  bool paused = false;
  double position = 0;
  Document* document = nullptr;
  bool track_showing = false;
  bool audio = false;
  int pauses = 0;
  int time_updates = 0;
  int display_refreshes = 0;
  int overlay_updates = 0;
  std::vector<std::string> events;
  std::map<const EventTarget*, std::string> names;

 private:
  GcRootHandle<CueSchedule> schedule_;
  GcRootHandle<TextTrackList> list_;
};

}  // namespace engine

#endif  // ENGINE_MEDIA_TRACKS_TEST_FAKE_MEDIA_ELEMENT_H_
