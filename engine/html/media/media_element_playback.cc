// The media element's playback control: play and pause with their pending promises, the internal
// play and pause steps, the autoplay policy, the play-state update that drives the player, the
// periodic time update, rate, volume and muted state.

#include <math.h>

#include <memory>
#include <string>
#include <utility>

#include "base/callback/bind.h"
#include "engine/bindings/callbacks/pending_promise.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/dom/events/user_gesture_token.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/media/autoplay_metrics_recorder.h"
#include "engine/html/media/element_visibility_observer.h"
#include "engine/html/media/media_element.h"
#include "engine/html/media/media_error.h"
#include "engine/html/range_error_message.h"

namespace engine {
namespace {

// The sandbox flag that turns off automatic features (autoplay among them).
constexpr uint32_t kSandboxedAutomaticFeatures = 1u << 7;

constexpr char kAbortMessage[] = "Playback was paused before it could start.";
constexpr char kNotSupportedMessage[] = "None of the media element's sources can be played.";
constexpr char kNotAllowedMessage[] =
    "play() failed because the user did not interact with the document first.";

RefString Utf8Text(const std::string& text) {
  RefString result;
  MakeRefStringFromUtf8(&result, text.data(), text.size());
  return result;
}

// Posts `task` of `element` as a task of its runner; the task does nothing once the element went
// or once `generation` no longer matches the element's count.
void PostPromiseTask(const std::shared_ptr<MediaElement*>& self,
                     base::RefPtr<base::TaskRunner> runner, void (*task)(MediaElement*, uint64_t),
                     uint64_t generation) {
  if (runner == nullptr) return;
  // The task holds only a weak reference, so a queued task does not keep the shared holder alive.
  std::weak_ptr<MediaElement*> weak = self;
  (void)runner->PostTask(KILN_FROM_HERE,
                         base::BindOnce(
                             [](std::weak_ptr<MediaElement*> weak,
                                void (*task)(MediaElement*, uint64_t), uint64_t generation) {
                               std::shared_ptr<MediaElement*> element = weak.lock();
                               // The holder may be gone, or may still exist with its pointer
                               // cleared, so both are tested before the raw pointer is used.
                               if (element == nullptr || *element == nullptr) return;
                               task(*element, generation);
                             },
                             std::move(weak), task, generation));
}

}  // namespace

// Both recorders do nothing without a metrics object, so Play() can report without testing for
// one.
void MediaElement::RecordAutoplaySource(int32_t source) {
  if (autoplay_metrics_ != nullptr) autoplay_metrics_->RecordSource(source);
}

void MediaElement::RecordAutoplayStatus(int32_t status) {
  if (autoplay_metrics_ != nullptr) autoplay_metrics_->RecordStatus(status);
}

// The promise joins the pending list before Play() runs, because the internal play steps may move
// that whole list to the resolve queue within the same call. Added afterwards, it would miss that
// move and stay unsettled.
void MediaElement::PlayWithPromise(PendingPromise* promise) {
  // 1.
  pending_play_promises_.push_back(promise);
  // 2.
  const int32_t code = Play();
  // On success the promise stays with the lists, and a queued task settles it later. Both refusals
  // in Play() return before RunInternalPlaySteps(), so after a refusal the list still ends with
  // this promise.
  if (code == 0) return;
  // 3. The refused promise is the last one.
  pending_play_promises_.pop_back();
  // Play() refuses with just two codes, so whatever is not kMediaNotSupportedError is the gesture
  // refusal.
  const char* message = code == kMediaNotSupportedError ? kNotSupportedMessage : kNotAllowedMessage;
  promise->Settle(CreateErrorFromCode(code, Utf8Text(message), RefString()),
                  PendingPromise::kToBeRejected);
}

// Returns 0 when the play steps ran, otherwise the error code for the caller to turn into a
// rejection. A refusal leaves the paused state, the events and the pending promises as they were.
int32_t MediaElement::Play() {
  // 1.-2. The gesture rule.
  if (GestureTokenScope::IsProcessingUserGesture()) {
    RecordAutoplayStatus(2);
    // A gesture lifts the restriction beyond this call: while the flag stays clear, a later play()
    // without a gesture passes the test below.
    SetBit(kGestureRequiredFlag, false);
    SetBit(kCrossOriginGestureFlag, false);
  } else {
    RecordAutoplaySource(AutoplayMetricsRecorder::kSourceScript);
    if (Bit(kGestureRequiredFlag) && IsGestureNeededForPlayback()) {
      // The steps still run here so that a promise just added by PlayWithPromise() is resolved if
      // enough data is there.
      if (!paused()) {
        // An element that already plays keeps playing.
        RunInternalPlaySteps();
        return 0;
      }
      RecordAutoplayStatus(1);
      AddAutoplayWarning();
      return kMediaNotAllowedError;
    }
    // Just the recorded status depends on the cross-origin flag here; the call goes on either way.
    RecordAutoplayStatus(Bit(kCrossOriginGestureFlag) && IsGestureNeededForPlayback() ? 1 : 0);
  }
  // 3.
  if (error_ != nullptr && error_->code() == MediaError::kSourceNotSupported) {
    // This test follows the gesture rule, so a paused element that fails both is reported as not
    // allowed, not as unsupported.
    return kMediaNotSupportedError;
  }
  // 4.
  StopAutoplayVisibilityObserver();
  // 5.
  RunInternalPlaySteps();
  return 0;
}

void MediaElement::AddAutoplayWarning() {
  Document* document = this->document();
  if (document == nullptr) return;
  ConsoleMessage message{.source = kConsoleSourceScript,
                         .level = kConsoleLevelWarning,
                         .text = std::string("A media element may start playing by itself only after the user has "
                                             "interacted with the page.")};
  // The location is optional: without one the warning is still logged, with no position. A null
  // URL becomes an empty string.
  if (std::unique_ptr<ScriptSourceLocation> where = CaptureSourceLocation(document)) {
    message.url = where->url().IsNull() ? std::string() : RefStringToUtf8(where->url());
    message.line = where->line_number();
    message.column = where->column_number();
  }
  document->AddConsoleMessage(std::move(message));
}

void MediaElement::RunInternalPlaySteps() {
  // 1.
  if (network_state_ == kNetworkEmpty) StartResourceSelection();
  // 2.
  if (EndedPlayback(true)) Seek(0);
  // 3.
  if (paused()) {
    SetBit(kPausedFlag, false);
    QueueEventNamed("play");
    // With too little data the promises stay pending; NotifyAboutPlaying() resolves them once
    // playback can go on, or a pause rejects them.
    if (ready_state_ <= kHaveCurrentData) {
      QueueEventNamed("waiting");
    } else {
      NotifyAboutPlaying();
    }
  } else if (ready_state_ > kHaveCurrentData) {
    // The element was already playing, so no event is due, but a promise added by this call still
    // has to be resolved.
    QueueResolvePendingPlayPromises();
  }
  // 4.
  SetBit(kAutoplayingFlag, false);
  SetBit(kLoadRequestedFlag, true);
  OnPreloadChanged();
  UpdatePlayState();
}

void MediaElement::PauseFromScript() {
  // A pause by script also ends the wait for visibility. Pause() itself leaves the observer
  // running, because OnAutoplayVisibilityChanged() pauses through it and needs the observer to
  // resume later.
  StopAutoplayVisibilityObserver();
  Pause();
}

void MediaElement::Pause() {
  // 1.
  if (network_state_ == kNetworkEmpty) StartResourceSelection();
  // 2.
  SetBit(kAutoplayingFlag, false);
  // 3.
  if (!paused()) {
    SetBit(kPausedFlag, true);
    // Not periodic, so the update is queued even if the last one was a moment ago or at the same
    // position.
    ScheduleTimeupdate(/*periodic=*/false);
    QueueEventNamed("pause");
    // The position is read from the player before UpdatePlayState() below pauses it.
    SetOfficialPlaybackPosition(PlayerCurrentTime());
    // This reaches just the promises still pending. Those already moved to promises_to_resolve_
    // are resolved even though the element is paused by then.
    QueueRejectPendingPlayPromises(kMediaAbortError);
  }
  // 4.
  UpdatePlayState();
}

// No promise is involved, so a refusal by Play() is dropped.
void MediaElement::TogglePlayState() {
  if (!paused()) {
    StopAutoplayVisibilityObserver();
    Pause();
    return;
  }
  (void)Play();
}

void MediaElement::NotifyAboutPlaying() {
  QueueEventNamed("playing");
  QueueResolvePendingPlayPromises();
}

// Moves the pending promises into the batch that one posted task settles. Two play() calls before
// the task runs give two promises in the batch but a single task.
void MediaElement::QueueResolvePendingPlayPromises() {
  if (pending_play_promises_.empty()) return;
  for (PendingPromise* promise : pending_play_promises_) promises_to_resolve_.push_back(promise);
  // Emptying the list keeps a later pause from rejecting promises that are already due to be
  // resolved.
  pending_play_promises_.clear();
  if (resolve_task_pending_) return;
  resolve_task_pending_ = true;
  PostPromiseTask(
      self_, TaskRunnerForTimers(),
      [](MediaElement* element, uint64_t generation) {
        // The generation was captured at posting. If the element's count has changed since, this
        // task is stale and must not touch a newer batch.
        if (!element->resolve_task_pending_ || element->resolve_task_generation_ != generation) {
          return;
        }
        // Cleared before the batch is settled, so that promises queued from then on post a task of
        // their own.
        element->resolve_task_pending_ = false;
        element->ResolvePlayPromisesTask();
      },
      resolve_task_generation_);
}

// Works like QueueResolvePendingPlayPromises(), with one error code shared by the whole batch. If
// an abort is pending and a not-supported rejection follows before the task runs, the later
// promises are rejected as aborted too.
void MediaElement::QueueRejectPendingPlayPromises(int32_t code) {
  if (pending_play_promises_.empty()) return;
  for (PendingPromise* promise : pending_play_promises_) promises_to_reject_.push_back(promise);
  pending_play_promises_.clear();
  // A task already pending keeps the code it was posted with.
  if (reject_task_pending_) return;
  rejection_code_ = code;
  reject_task_pending_ = true;
  PostPromiseTask(
      self_, TaskRunnerForTimers(),
      [](MediaElement* element, uint64_t generation) {
        if (!element->reject_task_pending_ || element->reject_task_generation_ != generation) {
          return;
        }
        element->reject_task_pending_ = false;
        element->RejectPlayPromisesTask();
      },
      reject_task_generation_);
}

void MediaElement::ResolvePlayPromisesTask() {
  // The batch is taken into a local vector first, so promises queued while these are settled go
  // into a fresh batch and do not disturb the loop. The clear() makes the member empty for
  // certain, since a moved-from vector has an unspecified value.
  std::vector<PendingPromise*> promises = std::move(promises_to_resolve_);
  promises_to_resolve_.clear();
  for (PendingPromise* promise : promises) {
    promise->SettleWithScriptValue(ContextualScriptValue(), PendingPromise::kToBeResolved);
  }
}

void MediaElement::RejectPlayPromisesTask() {
  // Just two outcomes exist: a code other than kMediaAbortError is reported as not supported.
  if (rejection_code_ == kMediaAbortError) {
    RejectPlayPromises(kMediaAbortError, kAbortMessage);
  } else {
    RejectPlayPromises(kMediaNotSupportedError, kNotSupportedMessage);
  }
}

void MediaElement::RejectPlayPromises(int32_t code, const std::string& message) {
  std::vector<PendingPromise*> promises = std::move(promises_to_reject_);
  promises_to_reject_.clear();
  for (PendingPromise* promise : promises) {
    // Each promise gets an error object of its own.
    promise->Settle(CreateErrorFromCode(code, Utf8Text(message), RefString()),
                    PendingPromise::kToBeRejected);
  }
}

bool MediaElement::ShouldAutoplay() const {
  Document* document = this->document();
  if (document != nullptr && document->IsSandboxed(kSandboxedAutomaticFeatures)) return false;
  // The play and pause steps clear kAutoplayingFlag, so an explicit play or pause ends the
  // element's claim to autoplay even while the attribute remains.
  return Bit(kAutoplayingFlag) && paused() && HasAutoplayAttribute();
}

// Answers what the policy demands, not whether a gesture was already seen; Play() and SetMuted()
// combine it with kGestureRequiredFlag. The answer is true unless the source is a media stream or
// a muted video qualifies.
bool MediaElement::IsGestureNeededForPlayback() const {
  if (PlayerLoadType() == kMediaLoadMediaStream) return false;
  const MediaElementSettings& settings = GetMediaElementSettings();
  if (IsVideoElement() && muted() && settings.muted_autoplay) {
    // This setting outranks the client's permission, so even a muted video needs a gesture under
    // it.
    if (settings.force_preload_none) return true;
    Document* document = this->document();
    return document == nullptr || !AutoplayAllowedByClient(*document);
  }
  return true;
}

bool MediaElement::AutoplayAllowedByClient(Document& document) {
  if (document.frame() == nullptr) return false;
  return GetMediaElementSettings().autoplay_allowed;
}

void MediaElement::StartAutoplayVisibilityObserver() {
  if (autoplay_visibility_observer_ == nullptr) {
    // The callback captures the weak holder instead of `this`, so a late notification finds no
    // element rather than a dangling pointer.
    std::weak_ptr<MediaElement*> weak = self_;
    autoplay_visibility_observer_ = MakeGarbageCollected<ElementVisibilityObserver>(
        this, [weak](bool visible) {
          std::shared_ptr<MediaElement*> element = weak.lock();
          if (element != nullptr && *element != nullptr) {
            (*element)->OnAutoplayVisibilityChanged(visible);
          }
        });
  }
  autoplay_visibility_observer_->Start();
}

void MediaElement::StopAutoplayVisibilityObserver() {
  if (autoplay_visibility_observer_ == nullptr) return;
  autoplay_visibility_observer_->Stop();
  // A null pointer means that nobody waits for visibility, which SetMuted() relies on; the next
  // start makes a new observer.
  autoplay_visibility_observer_ = nullptr;
}

void MediaElement::OnAutoplayVisibilityChanged(bool visible) {
  Document* document = this->document();
  if (visible) {
    if (document != nullptr && document->IsSandboxed(kSandboxedAutomaticFeatures)) return;
    if (Bit(kAutoplayingFlag) && paused() && HasAutoplayAttribute()) {
      // The flag is changed directly instead of through RunInternalPlaySteps(), which would clear
      // kAutoplayingFlag. Keeping it set lets the hidden branch below pause the element again.
      SetBit(kPausedFlag, false);
      QueueEventNamed("play");
      QueueEventNamed("playing");
      QueueResolvePendingPlayPromises();
      UpdatePlayState();
    }
    return;
  }
  // An element started through Play() has lost kAutoplayingFlag, so it keeps playing when hidden.
  if (Bit(kAutoplayingFlag) && HasAutoplayAttribute()) {
    // Pause() clears kAutoplayingFlag, so it has to be set again afterwards.
    Pause();
    // Becoming visible again resumes playback.
    SetBit(kAutoplayingFlag, true);
  }
}

bool MediaElement::IsMutedVideoAutoplaying() const {
  // A gesture flag that is still set while the element plays means that playback began without a
  // gesture.
  return IsVideoElement() && GetMediaElementSettings().muted_autoplay && !paused() && muted() &&
         Bit(kGestureRequiredFlag);
}

void MediaElement::CountAutoplayFeatures() {
  Document* document = this->document();
  if (document == nullptr) return;
  document->CountFeatureOnPage(kMediaAutoplayFeature);
}

// Brings the player, the progress timer and kPlayingFlag in line with the element's state. It can
// be called repeatedly: a player already in the wanted state is not started or paused again.
void MediaElement::UpdatePlayState() {
  // 1.
  const bool player_playing = player_ != nullptr && !player_->Paused();
  // 2.
  if (IsPotentiallyPlaying()) {
    SetDisplayMode(2);
    if (player_ != nullptr && !player_playing) {
      // Rate and volume go to the player before it starts. SetPlaybackRate() does not forward a
      // rate set while the element is not playing, so this is where the player receives it.
      player_->SetRate(playback_rate_);
      player_->SetVolume(muted() ? 0 : volume_);
      player_->Play();
    }
    StartPlaybackProgressTimer();
    SetBit(kPlayingFlag, true);
    return;
  }
  // 3.
  if (player_playing) player_->Pause();
  playback_progress_timer_.Stop();
  SetBit(kPlayingFlag, false);
  const double position = CurrentPlaybackPosition();
  // The stretch since the last seek target counts as played: with a target of 10 and a position of
  // 25, the range 10 to 25 is added. A position at or before the target adds nothing.
  if (position > seek_target_) AddPlayedRange(seek_target_, position);
}

void MediaElement::StartPlaybackProgressTimer() {
  // A running timer is left alone, since restarting it on each state update would keep delaying
  // the next tick.
  if (playback_progress_timer_.IsActive()) return;
  previous_progress_time_ = Now();
  playback_progress_timer_.StartRepeating(base::Duration::FromSecondsDouble(kTimeUpdateInterval),
                                          KILN_FROM_HERE);
}

void MediaElement::OnPlaybackProgressTimer() {
  // 1. The end of a media fragment pauses playback once.
  if (!isnan(fragment_end_time_) && CurrentPlaybackPosition() >= fragment_end_time_ &&
      playback_rate_ >= 0) {
    // NAN stands for no fragment end. Resetting it lets the user play on past that point without
    // being paused again at the next tick.
    fragment_end_time_ = NAN;
    if (!paused()) {
      if (Document* document = this->document()) {
        document->CountFeatureOnPage(kMediaFragmentEndFeature);
      }
      Pause();
    }
  }
  // 2.
  if (!seeking()) ScheduleTimeupdate(/*periodic=*/true);
  // 3.
  if (playback_rate_ != 0) RefreshCuesAt(CurrentPlaybackPosition());
}

void MediaElement::ScheduleTimeupdate(bool periodic) {
  const double position = PlayerCurrentTime();
  const double now = Now();
  // A periodic update is never closer than the interval and never repeats a position.
  if (periodic && (now - last_time_update_clock_ < kTimeUpdateInterval ||
                   position == last_time_update_position_)) {
    return;
  }
  QueueEventNamed("timeupdate");
  // Unthrottled updates are recorded too, so a periodic one that follows directly, as after a
  // pause at the fragment end, is dropped.
  last_time_update_clock_ = now;
  last_time_update_position_ = position;
}

void MediaElement::SetPlaybackRate(double rate) {
  // NaN never equals itself, so setting NaN queues the event each time, even when the rate was NaN
  // before.
  if (rate != playback_rate_ || isnan(rate) || isnan(playback_rate_)) {
    playback_rate_ = rate;
    QueueEventNamed("ratechange");
  }
  if (player_ != nullptr && IsPotentiallyPlaying()) player_->SetRate(playback_rate_);
}

void MediaElement::SetDefaultPlaybackRate(double rate) {
  // The playback rate in use stays as it is, though the event has the same name as in
  // SetPlaybackRate().
  if (rate == default_playback_rate_) return;
  default_playback_rate_ = rate;
  QueueEventNamed("ratechange");
}

void MediaElement::SetVolume(double volume, BindingErrorState* errors) {
  // NaN and the infinities pass neither range test as written, so they are refused first.
  if (!isfinite(volume)) {
    if (errors != nullptr) errors->ThrowTypeError("The volume must be a finite number.");
    return;
  }
  if (volume == volume_) return;
  // Both bounds are allowed: 0.0 and 1.0 are accepted, while 1.01 is refused and leaves volume_
  // and the player untouched.
  if (volume < 0.0 || volume > 1.0) {
    if (errors != nullptr) {
      errors->ThrowDomException(kMediaIndexSizeError,
                                BuildRangeErrorMessage("volume", volume, 0.0, kBoundIncluded, 1.0,
                                                       kBoundIncluded));
    }
    return;
  }
  volume_ = volume;
  // A muted element sends 0 to the player but remembers the value. Setting 0.4 while muted stays
  // silent, and SetMuted(false) then applies 0.4.
  if (player_ != nullptr) player_->SetVolume(muted() ? 0 : volume_);
  QueueEventNamed("volumechange");
}

void MediaElement::SetMuted(bool muted_value) {
  // 1.
  if (muted_value == muted()) return;
  // 2.
  const bool unmuting_autoplay = IsMutedVideoAutoplaying();
  const bool observer_waiting = autoplay_visibility_observer_ != nullptr && paused() && muted() &&
                                Bit(kGestureRequiredFlag);
  // 3.
  if (GestureTokenScope::IsProcessingUserGesture()) {
    SetBit(kGestureRequiredFlag, false);
    SetBit(kCrossOriginGestureFlag, false);
  }
  // 4.
  SetBit(kMutedFlag, muted_value);
  QueueEventNamed("volumechange");
  // 5. Unmuting a muted autoplay without a gesture pauses it.
  if (unmuting_autoplay) {
    // The muted flag is already off, so the muted-video exemption no longer applies. After a
    // gesture kGestureRequiredFlag is clear and playback continues.
    const bool pause = Bit(kGestureRequiredFlag) && IsGestureNeededForPlayback();
    if (pause) {
      StopAutoplayVisibilityObserver();
      Pause();
    }
    // The argument tells whether playback survived the unmuting.
    RecordUnmuteAction(!pause);
  }
  // 6.
  if (player_ != nullptr) player_->SetVolume(muted() ? 0 : volume_);
  // 7.
  if (observer_waiting) StopAutoplayVisibilityObserver();
}

// Without a player, this and HasAudio() both answer false.
bool MediaElement::HasVideo() const { return player_ != nullptr && player_->HasVideo(); }

bool MediaElement::HasAudio() const { return player_ != nullptr && player_->HasAudio(); }

}  // namespace engine
