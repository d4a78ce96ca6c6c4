// The media element's ready state, time and seeking: the player's readiness and time reports,
// the ready-state steps with their events, the official playback position, seeking, the end of
// playback and the buffered, seekable and played ranges.

#include <math.h>
#include <v8.h>

#include <memory>
#include <string>
#include <utility>

#include "base/callback/bind.h"
#include "engine/bindings/support/microtask_closure.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/media/autoplay_metrics_recorder.h"
#include "engine/html/media/media_element.h"
#include "engine/html/media/media_fragment_range.h"
#include "engine/html/media/time_range_list.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

// Either the current state or the highest one recorded is enough, so an element that has dropped
// back from future data still counts. SetReadyState() relies on this to tell a stall from an
// element that was not playing.
bool MediaElement::IsPotentiallyPlaying() {
  return (highest_ready_state_ >= kHaveFutureData || ready_state_ >= kHaveFutureData) &&
         CouldPlayIfEnoughData();
}

void MediaElement::PlayerReadyStateChanged() {
  if (player_ != nullptr) SetReadyState(player_->ReadyState());
}

// Applies a readiness report in a fixed order of steps. A state outside the known range is
// dropped. The old state and whether the element was potentially playing are taken before anything
// changes, because the later steps compare before with after.
void MediaElement::SetReadyState(int32_t state) {
  if (state < kHaveNothing || state > kHaveEnoughData) return;
  Document* document = this->document();
  // 1.
  const bool was_potentially_playing = IsPotentiallyPlaying();
  const int32_t old_state = ready_state_;
  // 2. Text tracks still loading hold the state at current data.
  bool tracks_ready = true;
  for (MediaTextTrackReadiness* track : pending_text_tracks_) {
    const int32_t readiness = track->Readiness();
    if (readiness != 2 && readiness != 3) tracks_ready = false;
  }
  // 3.
  if (state == old_state && tracks_ready == Bit(kTextTracksReadyFlag)) return;
  // Reached when the state or the tracks' readiness differs from before. While tracks hold the
  // element at kHaveCurrentData, a player at kHaveEnoughData keeps differing from old_state, so
  // each of its reports runs the steps again.
  SetBit(kTextTracksReadyFlag, tracks_ready);
  // 4.
  ready_state_ = tracks_ready || state < kHaveCurrentData ? state : kHaveCurrentData;
  // 5.
  if (old_state > highest_ready_state_) highest_ready_state_ = old_state;
  // 6.
  if (network_state_ == kNetworkEmpty) return;
  // 7.
  if (Bit(kSeekingFlag)) {
    // During a seek a stall leaves the official position alone, since FinishSeek() stores a new
    // one.
    if (was_potentially_playing && ready_state_ < kHaveFutureData) QueueEventNamed("waiting");
    if (ready_state_ >= kHaveCurrentData) FinishSeek();
  } else if (was_potentially_playing && ready_state_ < kHaveFutureData) {
    // At kHaveCurrentData and below, CurrentPlaybackPosition() no longer asks the player, so the
    // position of the stall has to be stored here.
    SetOfficialPlaybackPosition(PlayerCurrentTime());
    ScheduleTimeupdate(/*periodic=*/false);
    QueueEventNamed("waiting");
  }
  // 8. Metadata arrived.
  if (ready_state_ >= kHaveMetadata && old_state == kHaveNothing) {
    // The default tracks come first because they are added unflagged; the next call then finds
    // them and flags one where none is flagged.
    CreateDefaultTracks();
    EnsureDefaultTrackSelection();
    // The address's temporal fragment: where playback starts and where it pauses.
    MediaFragmentRange fragment{runtime_base::ParsedUrl(current_source_address_)};
    fragment.ParseTimeRange();
    fragment_end_time_ = fragment.end();
    SetOfficialPlaybackPosition(EarliestPossiblePosition());
    duration_ = player_ != nullptr ? player_->Duration() : NAN;
    QueueEventNamed("durationchange");
    if (IsVideoElement()) QueueEventNamed("resize");
    QueueEventNamed("loadedmetadata");
    bool jumped = false;
    // A start position set before metadata wins over the fragment's start: with 12 stored and a
    // fragment starting at 30, the seek asks for 12 and the 30 is ignored. The fragment's end
    // still applies.
    if (default_playback_start_position_ > 0) {
      Seek(default_playback_start_position_);
      jumped = true;
    }
    // While this is not 0, CurrentPlaybackPosition() returns it ahead of everything else, so it
    // has to be cleared once it has been used.
    default_playback_start_position_ = 0;
    const double start = isnan(fragment.start()) ? 0 : fragment.start();
    if (!jumped && start > 0) {
      if (document != nullptr) document->CountFeatureOnPage(kMediaFragmentStartFeature);
      Seek(start);
    }
    ForwardLayoutUpdate();
  }
  // 9. The first data of this resource.
  bool display = false;
  // The state can fall to kHaveMetadata and climb back; the flag then keeps loadeddata from being
  // queued a second time.
  if (ready_state_ >= kHaveCurrentData && old_state < kHaveCurrentData &&
      !Bit(kLoadedDataQueuedFlag)) {
    SetOfficialPlaybackPosition(PlayerCurrentTime());
    SetBit(kLoadedDataQueuedFlag, true);
    display = true;
    QueueEventNamed("loadeddata");
    ClearDelayingLoadEvent();
  }
  // 10.
  const bool now_potentially_playing = IsPotentiallyPlaying();
  // 11.
  if (ready_state_ == kHaveFutureData && old_state <= kHaveCurrentData && tracks_ready) {
    QueueEventNamed("canplay");
    if (now_potentially_playing) NotifyAboutPlaying();
    display = true;
  }
  // 12.
  if (ready_state_ == kHaveEnoughData && old_state < kHaveEnoughData && tracks_ready) {
    // A jump from kHaveCurrentData or below straight to kHaveEnoughData skips step 11, so canplay
    // is queued here. Coming from kHaveFutureData, no second one is queued.
    if (old_state <= kHaveCurrentData) {
      QueueEventNamed("canplay");
      if (now_potentially_playing) NotifyAboutPlaying();
    }
    if (ShouldAutoplay()) {
      RecordAutoplaySource(AutoplayMetricsRecorder::kSourceAttribute);
      if (Bit(kGestureRequiredFlag) && IsGestureNeededForPlayback()) {
        RecordAutoplayStatus(1);
      } else {
        RecordAutoplayStatus(Bit(kCrossOriginGestureFlag) && IsGestureNeededForPlayback() ? 1 : 0);
        if (IsVideoElement() && muted() && GetMediaElementSettings().muted_autoplay) {
          // A muted video plays while it shows: the observer starts it.
          StartAutoplayVisibilityObserver();
        } else {
          SetBit(kPausedFlag, false);
          QueueEventNamed("play");
          // A paused element is not potentially playing, so the call further up was skipped for it
          // and this one takes its place.
          NotifyAboutPlaying();
          SetBit(kAutoplayingFlag, false);
        }
      }
    }
    QueueEventNamed("canplaythrough");
    display = true;
  }
  // 13.
  if (display) UpdateDisplayState();
  // 14.
  UpdatePlayState();
  RefreshCuesAt(CurrentPlaybackPosition());
}

// Sends the player's state through SetReadyState() again, so that a state held down by loading
// tracks can rise. With the player at kHaveEnoughData and the last waiting track done, the element
// leaves kHaveCurrentData and canplay and canplaythrough follow. Tracks that are not pending are
// ignored.
void MediaElement::OnTextTrackReadinessChanged(MediaTextTrackReadiness* track) {
  if (player_ == nullptr) return;
  bool pending = false;
  for (MediaTextTrackReadiness* waiting : pending_text_tracks_) pending |= waiting == track;
  if (!pending || track->Readiness() == 1) return;
  SetReadyState(player_->ReadyState());
}

// Answers from the first source that applies: the start position set before metadata, the target
// of a running seek, then the stored position. The stored one is refreshed only while the element
// is unpaused and has more than current data; otherwise it stays as last set.
double MediaElement::CurrentPlaybackPosition() {
  // 1. NaN is not 0 either.
  if (default_playback_start_position_ != 0) return default_playback_start_position_;
  // 2.
  if (Bit(kSeekingFlag)) return seek_target_;
  // 3. Within a task every read sees the same position; the player is asked again only after
  // the next microtask checkpoint.
  if (position_stale_ && !paused() && ready_state_ > kHaveCurrentData) {
    SetOfficialPlaybackPosition(PlayerCurrentTime());
  }
  return official_playback_position_;
}

// Caps the position at a known duration, so with a duration of 10 a player time of 10.04 is stored
// as 10. A NaN duration caps nothing.
void MediaElement::SetOfficialPlaybackPosition(double position) {
  if (!isnan(duration_) && position > duration_) position = duration_;
  official_playback_position_ = position;
  // Has to precede the call below, which sets the flag back to true at once when there is no
  // isolate.
  position_stale_ = false;
  MarkPositionStaleAtNextMicrotask();
}

void MediaElement::MarkPositionStaleAtNextMicrotask() {
  // Numbers the writes. Two writes in one task queue two microtasks, say with 7 and 8, and only
  // the one with 8 still finds its number current.
  const uint64_t generation = ++*position_generation_;
  v8::Isolate* isolate = v8::Isolate::TryGetCurrent();
  if (isolate == nullptr) {
    // Without a script engine no script can read the position within a task.
    position_stale_ = true;
    return;
  }
  // The microtask may run after the element is gone, so it holds weak references and also checks
  // for a self pointer that was set to null.
  std::weak_ptr<MediaElement*> weak = self_;
  std::weak_ptr<uint64_t> weak_generation = position_generation_;
  EnqueueMicrotaskClosure(
      isolate, base::BindOnce(
                   [](std::weak_ptr<MediaElement*> weak, std::weak_ptr<uint64_t> generation_of,
                      uint64_t generation) {
                     std::shared_ptr<MediaElement*> self = weak.lock();
                     std::shared_ptr<uint64_t> current = generation_of.lock();
                     if (self == nullptr || *self == nullptr || current == nullptr) return;
                     // A later write queued its own microtask; it marks the position then.
                     if (*current != generation) return;
                     (*self)->position_stale_ = true;
                   },
                   std::move(weak), std::move(weak_generation), generation));
}

double MediaElement::EarliestPossiblePosition() const {
  // Read from the player's ranges without making a list: this runs inside collections too
  // (through HasPendingActivity), where nothing may be allocated.
  if (player_ != nullptr) {
    const TimeRangeList seekable(player_->Seekable());
    if (seekable.length() > 0) return seekable.ranges().front().start;
  }
  // With no seekable range the player's time stands in. EndedPlayback() with a negative rate then
  // compares that time with itself and counts playback as ended.
  return PlayerCurrentTime();
}

// Narrows the requested time in stages: down to the duration, up to the earliest position, to the
// player's media time, and into the seekable ranges. With a duration of 60 and one range from 5 to
// 60, a request for 90 is first cut to 60 and one for 2 raised to 5. Without a player or metadata
// the request is dropped.
void MediaElement::Seek(double time) {
  if (player_ == nullptr || ready_state_ == kHaveNothing) return;
  // 1. A preload-none load proceeds.
  SetBit(kLoadRequestedFlag, true);
  OnPreloadChanged();
  // 2.
  const double now = CurrentPlaybackPosition();
  SetBit(kSeekingFlag, true);
  // 3.
  double target = isnan(duration_) ? time : fmin(duration_, time);
  // The lower bound is applied last, so it wins if the duration lies below the earliest position.
  target = fmax(EarliestPossiblePosition(), target);
  // 4.
  const double media_time = player_->MediaTimeForTimeValue(target);
  if (media_time != target || isnan(media_time)) target = media_time;
  // 5.
  TimeRangeList* seekable = Seekable();
  if (seekable->length() == 0) {
    // There is nowhere to seek to. The flag is taken back so that the element is not left seeking,
    // and no event is queued.
    SetBit(kSeekingFlag, false);
    return;
  }
  // 6.
  target = seekable->Nearest(target, now);
  // 7.
  if (Bit(kPlayingFlag) && now > seek_target_) AddPlayedRange(seek_target_, now);
  // 8.
  seek_target_ = target;
  // seek_target_ also marks where the current stretch of playback began, which is why the played
  // range is recorded before it is overwritten. Playing from 10 to 25 and then seeking to 40 adds
  // 10 to 25, and the next stretch counts from 40.
  QueueEventNamed("seeking");
  player_->Seek(target);
}

// Called by SetReadyState() once there is data and by PlayerTimeChanged() once the player has
// stopped seeking. Clearing the flag keeps the other path from finishing the same seek again. The
// position comes from the player, which may not have landed exactly on seek_target_.
void MediaElement::FinishSeek() {
  SetBit(kSeekingFlag, false);
  SetOfficialPlaybackPosition(PlayerCurrentTime());
  ScheduleTimeupdate(/*periodic=*/false);
  QueueEventNamed("seeked");
  SetDisplayMode(2);
}

void MediaElement::SetCurrentTimeFromScript(double time) {
  // Before metadata the time is where playback will start.
  if (ready_state_ == kHaveNothing) {
    // Stored as given. SetReadyState() seeks there when metadata arrives if the value is above 0,
    // then clears it.
    default_playback_start_position_ = time;
    return;
  }
  Seek(time);
}

void MediaElement::AddPlayedRange(double start, double end) {
  if (played_ranges_ == nullptr) played_ranges_ = TimeRangeList::Create();
  played_ranges_->Add(start, end);
}

TimeRangeList* MediaElement::Played() {
  if (played_ranges_ == nullptr) played_ranges_ = TimeRangeList::Create();
  // Script gets a snapshot that includes the range being played now.
  auto* snapshot = played_ranges_->Copy();
  if (Bit(kPlayingFlag)) {
    const double now = CurrentPlaybackPosition();
    // This stretch is still growing, so it goes into the copy alone; Seek() adds it to
    // played_ranges_ when it cuts the stretch off.
    if (now > seek_target_) snapshot->Add(seek_target_, now);
  }
  return snapshot;
}

void MediaElement::PlayerTimeChanged() {
  // 1.
  RefreshCuesAt(CurrentPlaybackPosition());
  // 2.
  if (Bit(kSeekingFlag) && ready_state_ > kHaveMetadata && player_ != nullptr &&
      !player_->Seeking()) {
    FinishSeek();
  }
  // 3.
  ScheduleTimeupdate(/*periodic=*/false);
  // 4. At the end: a loop starts over; otherwise the element pauses and ends.
  const double now = PlayerCurrentTime();
  // A NaN or zero duration has no end to reach, and reverse playback does not end here. With a
  // duration of 30 and a rate of 1, a report at 30 does.
  if (!isnan(duration_) && duration_ != 0 && now >= duration_ && playback_rate_ >= 0) {
    if (HasLoopAttribute()) {
      Seek(EarliestPossiblePosition());
    } else {
      if (!paused()) {
        // Note: the position the element reports from now on (it no longer asks the player
        // while paused) is where playback ended, not the last one a task read.
        SetOfficialPlaybackPosition(now);
        SetBit(kPausedFlag, true);
        QueueEventNamed("pause");
        QueueRejectPendingPlayPromises(kMediaAbortError);
      }
      // Queued as well for an element that was already paused, for instance after a seek to the
      // end.
      QueueEventNamed("ended");
    }
  }
  // 5.
  UpdatePlayState();
}

void MediaElement::PlayerDurationChanged() {
  if (player_ == nullptr) return;
  const double duration = player_->Duration();
  const double now = PlayerCurrentTime();
  // NaN is not equal to itself, so two unknown durations need their own test to count as
  // unchanged.
  if (duration == duration_ || (isnan(duration) && isnan(duration_))) return;
  duration_ = duration;
  QueueEventNamed("durationchange");
  ForwardLayoutUpdate();
  // If the duration shrinks from 60 to 40 while the player is at 50, playback moves to 40. A NaN
  // duration compares false and causes no seek.
  if (duration < now) Seek(duration);
}

void MediaElement::SetDuration(double duration, bool seek_if_needed) {
  if (duration == duration_ || (isnan(duration) && isnan(duration_))) return;
  duration_ = duration;
  QueueEventNamed("durationchange");
  ForwardLayoutUpdate();
  if (seek_if_needed) Seek(duration);
}

void MediaElement::PlayerPlaybackStateChanged() {
  if (player_ == nullptr) return;
  if (player_->Paused()) {
    Pause();
  } else {
    RunInternalPlaySteps();
  }
}

void MediaElement::PlayerRequestSeek(double time) {
  if (ready_state_ > kHaveNothing) {
    Seek(time);
  } else {
    default_playback_start_position_ = time;
  }
}

void MediaElement::PlayerRepaint() {
  UpdateDisplayState();
  ForwardLayoutUpdate();
}

void MediaElement::PlayerVideoSizeChanged() {
  // Before metadata no resize is queued, because SetReadyState() queues one when the metadata
  // arrives.
  if (ready_state_ > kHaveNothing && IsVideoElement()) QueueEventNamed("resize");
  ForwardLayoutUpdate();
}

TimeRangeList* MediaElement::Buffered() const {
  if (player_ == nullptr) return TimeRangeList::Create();
  return TimeRangeList::CreateFromPairs(player_->Buffered());
}

// Gives an empty list rather than null when there is no player; Seek() reads its length without a
// null check.
TimeRangeList* MediaElement::Seekable() const {
  if (player_ == nullptr) return TimeRangeList::Create();
  return TimeRangeList::CreateFromPairs(player_->Seekable());
}

bool MediaElement::CouldPlayIfEnoughData() {
  if (paused() || EndedPlayback(false)) return false;
  // Once there is metadata, an error rules out playing only where the position lies outside the
  // seekable ranges: with 0 to 20 seekable, position 15 can still play and 25 cannot.
  if (ready_state_ == kHaveNothing || error_ == nullptr) return true;
  // A list on the stack: this runs inside collections too, where nothing may be allocated.
  const TimeRangeList seekable(player_ != nullptr ? player_->Seekable()
                                                  : std::vector<MediaTimeRange>());
  return seekable.Contains(CurrentPlaybackPosition());
}

// The direction picks the test: forwards the end is the duration, backwards it is the earliest
// position. With the duration and the time both at 30, a looping element counts as ended only if
// ignore_loop is set. An unknown duration or missing metadata means not ended.
bool MediaElement::EndedPlayback(bool ignore_loop) const {
  if (isnan(duration_) || ready_state_ == kHaveNothing) return false;
  const double now = PlayerCurrentTime();
  if (playback_rate_ >= 0) {
    return duration_ > 0 && now >= duration_ && (ignore_loop || !HasLoopAttribute());
  }
  return EarliestPossiblePosition() >= now;
}

bool MediaElement::EndedPlaybackForwards() const {
  return playback_rate_ >= 0 && EndedPlayback(false);
}

}  // namespace engine
