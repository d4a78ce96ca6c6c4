// The media element's audio and video tracks: the tracks its player reports, the enabled and
// selected rules, their events and what the player is told of them.

#include <string>
#include <vector>

#include "base/callback/code_location.h"
#include "base/time/time_values.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/media/media_element.h"
#include "engine/html/media/media_track.h"
#include "engine/html/media/media_track_list_hooks.h"
#include "engine/html/media/video_track.h"

namespace engine {
namespace {

// Stays null until SetMediaTrackListHooks() is called, and the helpers below then treat the lists
// as empty. The pointer is stored without a copy, so the table has to stay alive while it is set.
const MediaTrackListHooks* g_track_list_hooks = nullptr;

// The identifiers and labels of the tracks made for a resource whose player reports none.
constexpr char kDefaultAudioTrackId[] = "audio";
constexpr char kDefaultAudioTrackLabel[] = "Audio Track";
constexpr char kDefaultVideoTrackId[] = "video";
constexpr char kDefaultVideoTrackLabel[] = "Video Track";
constexpr int32_t kMainKindIndex = 3;

// Either switch is enough to turn on both the default tracks and the default selection.
bool TrackSwitchesOn() {
  const MediaElementSettings& settings = GetMediaElementSettings();
  return settings.default_media_tracks || settings.default_media_tracks_for_background;
}

// A missing list or hook table counts as length 0, so loops bounded by this never reach ItemOf().
uint32_t LengthOf(const WrappableObject* list) {
  const MediaTrackListHooks* hooks = g_track_list_hooks;
  return list != nullptr && hooks != nullptr ? hooks->length(list) : 0;
}

MediaTrack* ItemOf(const WrappableObject* list, uint32_t index) {
  return list != nullptr && g_track_list_hooks != nullptr ? g_track_list_hooks->item(list, index)
                                                          : nullptr;
}

// The first match in list order wins. Null items are skipped, and null is returned when no track
// is flagged.
MediaTrack* FirstFlagged(const WrappableObject* list) {
  for (uint32_t i = 0; i < LengthOf(list); ++i) {
    if (MediaTrack* track = ItemOf(list, i); track != nullptr && track->flag()) return track;
  }
  return nullptr;
}

RefString Text(const char* text) { return InternedString(text).string(); }

}  // namespace

void SetMediaTrackListHooks(const MediaTrackListHooks* hooks) { g_track_list_hooks = hooks; }

const MediaTrackListHooks* GetMediaTrackListHooks() { return g_track_list_hooks; }

RefString MediaElement::AddAudioTrack(const RefString& id, int32_t kind_index,
                                      const RefString& label, const RefString& language,
                                      bool enabled) {
  // The keyword index is one less than the player's number, so 3 asks for keyword 2. A 0 turns
  // into 4294967295 through the unsigned cast, not into a negative index.
  AudioTrack* track =
      AudioTrack::Create(id, AudioTrackKindKeyword(static_cast<uint32_t>(kind_index - 1)), label,
                         language, enabled);
  // Without a list or hooks the track is still made and its id returned, but it joins no list.
  if (audio_tracks_ != nullptr && g_track_list_hooks != nullptr) {
    g_track_list_hooks->add(audio_tracks_, track);
  }
  return track->id();
}

RefString MediaElement::AddVideoTrack(const RefString& id, int32_t kind_index,
                                      const RefString& label, const RefString& language,
                                      bool selected) {
  // Only one video track is selected at a time: the first one reported keeps it.
  if (selected && HasSelectedVideoTrack()) selected = false;
  VideoTrack* track =
      VideoTrack::Create(id, VideoTrack::KindFromPlayerNumber(static_cast<uint32_t>(kind_index)),
                         label, language, selected);
  if (video_tracks_ != nullptr && g_track_list_hooks != nullptr) {
    g_track_list_hooks->add(video_tracks_, track);
  }
  return track->id();
}

void MediaElement::RemoveAudioTrack(const RefString& id) {
  if (audio_tracks_ != nullptr && g_track_list_hooks != nullptr) {
    g_track_list_hooks->remove_by_id(audio_tracks_, id);
  }
}

void MediaElement::RemoveVideoTrack(const RefString& id) {
  if (video_tracks_ != nullptr && g_track_list_hooks != nullptr) {
    g_track_list_hooks->remove_by_id(video_tracks_, id);
  }
}

bool MediaElement::HasSelectedVideoTrack() const { return FirstFlagged(video_tracks_) != nullptr; }

// A default RefString stands for no selection.
RefString MediaElement::SelectedVideoTrackId() const {
  MediaTrack* track = FirstFlagged(video_tracks_);
  return track != nullptr ? track->id() : RefString();
}

void MediaElement::OnAudioTrackEnabledChanged(AudioTrack* track) {
  if (audio_tracks_ != nullptr && g_track_list_hooks != nullptr) {
    g_track_list_hooks->queue_change_event(audio_tracks_);
  }
  // The player hears of the enabled tracks once, after the task that changed them.
  if (!audio_tracks_timer_.IsActive()) {
    // The delay is zero and an active timer is left alone. Toggling three tracks in one task
    // therefore asks for three change events but posts a single call to OnAudioTracksTimer().
    audio_tracks_timer_.StartOneShot(base::Duration(), KILN_FROM_HERE);
  }
}

// Reads the flags when the timer runs, not when they changed, so the player gets the final set. If
// no track is enabled it gets an empty list.
void MediaElement::OnAudioTracksTimer() {
  std::vector<std::string> ids;
  for (uint32_t i = 0; i < LengthOf(audio_tracks_); ++i) {
    MediaTrack* track = ItemOf(audio_tracks_, i);
    if (track != nullptr && track->flag()) ids.push_back(RefStringToUtf8(track->id()));
  }
  if (player_ != nullptr) player_->EnabledAudioTracksChanged(ids);
}

// Selecting a track first clears the flag of the others, so the event and the player both come
// after a single selection is in place. Unlike for audio, the player is told at once; an empty id
// means that no track is selected.
void MediaElement::OnVideoTrackSelectedChanged(VideoTrack* track) {
  if (track->selected()) {
    for (uint32_t i = 0; i < LengthOf(video_tracks_); ++i) {
      MediaTrack* other = ItemOf(video_tracks_, i);
      if (other != nullptr && other != track) other->StoreFlag(false);
    }
  }
  if (video_tracks_ != nullptr && g_track_list_hooks != nullptr) {
    g_track_list_hooks->queue_change_event(video_tracks_);
  }
  if (player_ != nullptr) {
    player_->SelectedVideoTrackChanged(track->selected() ? RefStringToUtf8(track->id())
                                                         : std::string());
  }
}

void MediaElement::CreateDefaultTracks() {
  if (!TrackSwitchesOn() || player_ == nullptr) return;
  // A default track is made only for a kind the player has and whose list is empty, so tracks
  // reported by the player keep it out. It starts unflagged and is left to
  // EnsureDefaultTrackSelection().
  if (player_->HasAudio() && audio_tracks_ != nullptr && LengthOf(audio_tracks_) == 0) {
    AddAudioTrack(Text(kDefaultAudioTrackId), kMainKindIndex, Text(kDefaultAudioTrackLabel),
                  RefString(), /*enabled=*/false);
  }
  if (player_->HasVideo() && video_tracks_ != nullptr && LengthOf(video_tracks_) == 0) {
    AddVideoTrack(Text(kDefaultVideoTrackId), kMainKindIndex, Text(kDefaultVideoTrackLabel),
                  RefString(), /*selected=*/false);
  }
}

// Flags the first track of each list that has none flagged: with two audio tracks, both off, the
// one at index 0 is enabled. A list with a flagged track is left as it is.
void MediaElement::EnsureDefaultTrackSelection() {
  if (!TrackSwitchesOn()) return;
  if (FirstFlagged(audio_tracks_) == nullptr && LengthOf(audio_tracks_) > 0) {
    auto* first = static_cast<AudioTrack*>(ItemOf(audio_tracks_, 0));
    first->StoreFlag(true);
    if (first->media_element() != nullptr) OnAudioTrackEnabledChanged(first);
  }
  if (FirstFlagged(video_tracks_) == nullptr && LengthOf(video_tracks_) > 0) {
    auto* first = static_cast<VideoTrack*>(ItemOf(video_tracks_, 0));
    // StoreFlag() is paired with a call to the change handler, which asks for the change event and
    // informs the player.
    first->StoreFlag(true);
    OnVideoTrackSelectedChanged(first);
  }
}

void MediaElement::ForgetResourceSpecificTracks() {
  const TextTrackListHooks* text_hooks = GetTextTrackListHooks();
  if (text_tracks_ != nullptr && text_hooks != nullptr) {
    CueSchedule* refresher = CueRefresher();
    // The batch is opened before the first change and closed after the removal, so the cues are
    // refreshed for the whole set and not track by track.
    text_hooks->begin_batch(refresher);
    for (uint32_t i = 0; i < text_hooks->length(text_tracks_); ++i) {
      TextTrack* track = text_hooks->item(text_tracks_, i);
      // Has to happen before the removal below, after which this list no longer leads to these
      // tracks. One left pending would still be asked for its readiness in SetReadyState() and
      // could hold the state at current data.
      if (text_hooks->player_track_of(track) != nullptr) ForgetPendingTextTrack(track);
    }
    text_hooks->remove_media_resource_tracks(text_tracks_);
    // The outermost end refreshes the cues at the current playback position.
    text_hooks->end_batch(refresher);
  }
  if (g_track_list_hooks != nullptr) {
    if (audio_tracks_ != nullptr) g_track_list_hooks->remove_all(audio_tracks_);
    if (video_tracks_ != nullptr) g_track_list_hooks->remove_all(video_tracks_);
  }
  // A report still pending would run against the emptied list and tell the player that no audio
  // track is enabled.
  audio_tracks_timer_.Stop();
}

// Uses the same order of sources as CurrentPlaybackPosition() but does not ask the player. It
// therefore stores nothing and queues no microtask, and the result may be older than the player's
// time.
double MediaElement::PlaybackPosition() {
  if (default_playback_start_position_ != 0) return default_playback_start_position_;
  if (seeking()) return seek_target_;
  return official_playback_position_;
}

// The observer can start a muted video, so it is stopped first; left running, it could start
// playback again after the pause.
void MediaElement::StopObserverAndPause() {
  StopAutoplayVisibilityObserver();
  Pause();
}

void MediaElement::TraceElement(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(const_cast<MediaElement*>(this));
}

}  // namespace engine
