// MediaElement: the HTML media element, the common base of the audio and video elements. It owns
// the media player of its current resource (made by the installed MediaPlayerFactory), feeds it
// the element's attributes, and turns the player's reports into the element's network state,
// ready state, playback position and events: the load algorithm and resource selection (source
// object, src attribute, source children), preload and deferred loading, the ready-state steps,
// seeking, ending, play and pause with their promises, autoplay, rate and volume.
//
//   auto* video = engine::MediaElement::Create(engine::HtmlTagName("video"), *document);
//   video->SetAttribute(src_name, text("v.webm"));   // runs the load algorithm
//   // the player's reports raise the ready state; "loadedmetadata" ... "canplaythrough" follow
//   video->Play();                                    // pending play() promises settle later
//
// The element queues its events on its own MediaEventQueue and settles its play promises from
// tasks of its document's runner (MediaElementTimer's runner). The members follow the layout the
// rest of the engine relies on: the two state-flag bytes start as 0x30A2 (paused, autoplaying,
// the cross-origin gesture bit provisionally set, text-track selection allowed, tracks ready),
// then the two gesture bits are recomputed. Every element is listed in MediaElementRegistry
// under its document. Elements live in the node arena of their thread; main thread only.

#ifndef ENGINE_HTML_MEDIA_MEDIA_ELEMENT_H_
#define ENGINE_HTML_MEDIA_MEDIA_ELEMENT_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/dom/nodes/element.h"
#include "engine/html/html_media_support.h"
#include "engine/html/media/media_controls.h"
#include "engine/html/media/media_element_for_tracks.h"
#include "engine/html/media/media_element_timer.h"
#include "engine/html/media/media_event_queue.h"
#include "engine/html/media/text_track_list_hooks.h"
#include "gfx2d/geometry.h"

namespace base {
class LinearBucketHistogram;
}  // namespace base

namespace engine {

class AudioTrack;
class AutoplayMetricsRecorder;
class BindingErrorState;
class ElementVisibilityObserver;
class MediaError;
class PendingPromise;
class ScriptContextState;
class SourceElement;
class TextTrack;
class TextTrackList;
class MediaControlsTokenList;
class TimeRangeList;
class VideoTrack;

// Network states.
inline constexpr int32_t kNetworkEmpty = 0;
inline constexpr int32_t kNetworkIdle = 1;
inline constexpr int32_t kNetworkLoading = 2;
inline constexpr int32_t kNetworkNoSource = 3;

// Ready states.
inline constexpr int32_t kHaveNothing = 0;
inline constexpr int32_t kHaveMetadata = 1;
inline constexpr int32_t kHaveCurrentData = 2;
inline constexpr int32_t kHaveFutureData = 3;
inline constexpr int32_t kHaveEnoughData = 4;

// Load states.
inline constexpr int32_t kLoadNotLoading = 0;
inline constexpr int32_t kLoadFromSourceObject = 1;
inline constexpr int32_t kLoadFromSrcAttribute = 2;
inline constexpr int32_t kLoadFromSourceChildren = 3;

// Deferred-load states.
inline constexpr int32_t kDeferredLoadNone = 0;
inline constexpr int32_t kDeferredLoadTaskQueued = 1;
inline constexpr int32_t kDeferredLoadWaitingForTrigger = 2;
inline constexpr int32_t kDeferredLoadTriggeredBeforeTask = 3;

// Features the element counts (for a document with a frame and a page).
inline constexpr uint16_t kMediaElementFeature = 1229;
inline constexpr uint16_t kMediaElementInDocumentFeature = 1230;
inline constexpr uint16_t kMediaControlsAttributeFeature = 1231;
inline constexpr uint16_t kMediaControlsListFeature = 1853;
inline constexpr uint16_t kMediaPlayerHintFeature = 1074;
inline constexpr uint16_t kMediaLoadWhilePlayingFeature = 1265;
inline constexpr uint16_t kMediaPreloadNoneFeature = 892;
inline constexpr uint16_t kMediaPreloadForcedNoneFeature = 980;
inline constexpr uint16_t kMediaPreloadMetadataFeature = 893;
inline constexpr uint16_t kMediaPreloadSlowNetworkFeature = 1679;
inline constexpr uint16_t kMediaPreloadAutoFeature = 894;
inline constexpr uint16_t kMediaPreloadDefaultFeature = 895;
inline constexpr uint16_t kMediaFragmentStartFeature = 281;
inline constexpr uint16_t kMediaFragmentEndFeature = 282;
inline constexpr uint16_t kMediaAutoplayFeature = 1622;
inline constexpr uint16_t kMediaAutoplayBySourceFeature = 1623;

// Binding error codes of the element's promises and setters.
inline constexpr int32_t kMediaIndexSizeError = 1;
inline constexpr int32_t kMediaNotSupportedError = 7;
inline constexpr int32_t kMediaAbortError = 17;
// Note: the binding runtime's error table holds the not-allowed error at 32 (35 is its
// not-connected error).
inline constexpr int32_t kMediaNotAllowedError = 32;

// The process-wide settings the autoplay policy reads. The page's settings store supplies them
// once it has media settings; until then these defaults hold (no gesture is required).
struct MediaElementSettings {
  // Play needs a user gesture.
  bool gesture_required = false;
  // Play needs a user gesture in a frame cross-origin to its parent.
  bool cross_origin_gesture_required = false;
  // A host whose documents never need a gesture (empty: none).
  std::string gesture_exempt_host;
  // Preload is forced to none (for addresses of every scheme but the local ones).
  bool force_preload_none = false;
  // A muted video may autoplay while visible.
  bool muted_autoplay = true;
  // The content setting for autoplay (allowed unless set).
  bool autoplay_allowed = true;
  // The network-quality estimate (2 or less: slow, preload metadata only); -1 unknown.
  int32_t network_quality = -1;
  // The settings store's media-controls bit: clear hides the controls whatever else holds.
  bool media_controls_enabled = true;
  // The two track switches: with either on, a resource with audio or video gets a default track
  // of each when the player reports none, and a first track is enabled or selected.
  bool default_media_tracks = true;
  bool default_media_tracks_for_background = false;
  // The user's text-track kind preference for automatic selection (TrackSelectionPreferences'
  // kind_preference: 0 only tracks marked default).
  int32_t text_track_kind_preference = 0;
  // The poster a video shows when its poster attribute is blank (empty: none).
  std::string default_video_poster;
  // Videos watch whether they fill the viewport in full-screen mode.
  bool video_fullscreen_detection = false;
  // Videos support full-screen mode whatever their player says.
  bool video_fullscreen_supported = false;
  // A document made for a video resource of its own plays it once its metadata is in.
  bool play_in_media_documents = true;
  // Such a document shows a download link below its video.
  bool media_document_download_button = false;
};
MediaElementSettings& GetMediaElementSettings();

class MediaElement : public HtmlElement,
                     public MediaPlayerClient,
                     public MediaElementForTracks,
                     private LifecycleObserver {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  // Seconds; the stall interval and the progress and time-update intervals.
  static constexpr double kProgressInterval = 0.35;
  static constexpr double kStallInterval = 3.0;
  static constexpr double kTimeUpdateInterval = 0.25;

  // An element of `tag` (audio or video) for `document`.
  static MediaElement* Create(QualifiedName* tag, Document& document);
  MediaElement(QualifiedName* tag, Document* document);
  ~MediaElement() override;
  // Runs before a collection sweeps the element: the player goes, and the registry forgets it.
  void PreFinalize();
  const WrapperTypeRecord* GetWrapperTypeRecord() const override;
  void Trace(GcTracer* tracer) const override;
  bool HasPendingActivity() const override;

  // Element hooks.
  void OnAttributeChanged(const AttributeChange& change) override;
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  void DidMoveToNewDocument(Document* old_document) override;
  void FinishParsingChildren() override;
  // The parser finished the element's children: they count as parsed from now on.
  void OnChildrenFinishedParsing();
  bool SupportsFocus() const override;
  bool IsUrlAttribute(const AttributeEntry& entry) const override;
  // Whether the controls show for an element whose style word is `style_word` (its appearance
  // field, bits 26 to 30, hides them at 20 and 22).
  bool ShowsControlsForStyle(uint32_t style_word) const;

  // The element's own virtual slots.
  virtual bool IsFullscreenWithOwnOverlay() const { return false; }
  virtual bool IsVideoElement() const;
  virtual std::string PosterAddress() const { return std::string(); }
  virtual void SetDisplayMode(int32_t mode) { display_mode_ = mode; }
  virtual void UpdateDisplayState() {}
  // Runs first in the pre-finalizer, while the element is whole.
  virtual void WillBeCollected() {}

  // Tells the layout node (when there is one) that what it shows changed: its natural size may
  // have, and it repaints.
  void ForwardLayoutUpdate();
  // The element's style reached its layout node: the controls follow it.
  void OnStyleAttached();
  void DidRecalcStyle(int32_t change) override { OnStyleAttached(); }

  // Script-facing state.
  int32_t network_state() const { return network_state_; }
  int32_t ready_state() const { return ready_state_; }
  int32_t load_state() const { return load_state_; }
  int32_t deferred_load_state() const { return deferred_load_state_; }
  double duration() const { return duration_; }
  bool paused() const { return (flags_ & kPausedFlag) != 0; }
  bool muted() const { return (flags_ & kMutedFlag) != 0; }
  bool seeking() const { return (flags_ & kSeekingFlag) != 0; }
  bool autoplaying() const { return (flags_ & kAutoplayingFlag) != 0; }
  bool delaying_load_event() const { return (flags_ & kDelayingLoadEventFlag) != 0; }
  bool gesture_required() const { return (flags_ & kGestureRequiredFlag) != 0; }
  bool cross_origin_gesture() const { return (flags_ & kCrossOriginGestureFlag) != 0; }
  // The two state-flag bytes as one word (first byte low).
  uint16_t state_flags() const { return flags_; }
  uint8_t third_flag_byte() const { return third_flags_; }
  double volume() const { return volume_; }
  double playback_rate() const { return playback_rate_; }
  double default_playback_rate() const { return default_playback_rate_; }
  void SetDefaultPlaybackRate(double rate);
  MediaError* error() const { return error_; }
  const std::string& current_source_address() const { return current_source_address_; }
  MediaPlayer* player() const { return player_.get(); }
  int32_t player_status() const { return player_status_; }
  int32_t display_mode() const { return display_mode_; }
  bool HasSourceObject() const { return source_object_ != nullptr; }
  bool HasAutoplayAttribute() const;
  bool HasControlsAttribute() const;
  bool HasLoopAttribute() const;
  void SetLoop(bool loop);
  MediaEventQueue& event_queue() { return event_queue_; }
  // The runner of the element's timers, tasks and events: its document's window's runner, else
  // the thread's default runner; null without either.
  base::RefPtr<base::TaskRunner> TaskRunnerForTimers() const;

  // Structure (registry, construction helpers).
  static bool DocumentRequiresGesture(Document& document);
  void QueueEvent(Event* event);
  void QueueEventNamed(const char* type);
  // Stores `provider` (any collected object standing for a media provider; null clears) and runs
  // the load algorithm.
  void SetSourceObject(WrappableObject* provider);
  // The script load(): consumes a gesture when one is required, then loads.
  void Load();

  // Loading and resource selection.
  void RunLoadAlgorithm();
  void StartResourceSelection();
  void RunResourceSelection();
  void OnLoadTimer();
  void LoadNextSourceChild();
  std::string SelectNextSourceChild(std::string* content_type, bool report);
  bool HasNextSourceChild();
  void ScheduleNextSourceChild();
  void SourceWasAdded(SourceElement* child);
  void SourceWasRemoved(SourceElement* child);
  bool IsSafeToLoadUrl(const std::string& address, bool report);
  bool IsContentTypePlayable(const std::string& address, const std::string& content_type) const;
  static int32_t SupportsSourceType(const std::string& type_text);
  // Loads `address` (empty: none) or the source object when `from_source_object` holds.
  void LoadResource(const std::string& address, bool from_source_object,
                    const std::string& content_type);
  void StartPlayerLoad(const std::string& address);
  int32_t PlayerLoadType() const;
  int32_t CorsMode() const;
  int32_t PreloadFromAttribute() const;
  int32_t EffectivePreload() const;
  void OnPreloadChanged();
  void ResumeDeferredLoad();
  void OnDeferredLoadTimer();
  void OnLoadFailure(int32_t code, const std::string& message);
  void FailWithSourceNotSupported(const std::string& message);
  void FailAfterMetadata(MediaError* error);
  void WaitForSourceChildren();
  static std::string BuildErrorMessage(const std::string& text);
  void ApplyNetworkState(int32_t player_state);
  void ChangeNetworkStateToIdle();
  void StartProgressTimer();
  void OnProgressTimer();
  void CancelPendingEvents();
  void DestroyPlayer();
  void ResetPlayerBeforeLoad();
  void ClearPlayerAndState();
  void OnContextDestroyed() override;
  bool IsMediaDataAccessibleTo(const std::string& origin_url) const;

  // Ready state, time and seeking.
  void SetReadyState(int32_t state);
  void OnTextTrackReadinessChanged(MediaTextTrackReadiness* track);
  double CurrentPlaybackPosition();
  void SetOfficialPlaybackPosition(double position);
  double EarliestPossiblePosition() const;
  void Seek(double time);
  void FinishSeek();
  void SetDuration(double duration, bool seek_if_needed);
  void AddPlayedRange(double start, double end);
  TimeRangeList* Buffered() const;
  TimeRangeList* Seekable() const;
  TimeRangeList* Played();
  bool CouldPlayIfEnoughData();
  bool EndedPlayback(bool ignore_loop) const;
  bool EndedPlaybackForwards() const;
  bool IsPotentiallyPlaying();
  // The current time script reads and sets.
  double CurrentTimeForScript() { return CurrentPlaybackPosition(); }
  void SetCurrentTimeFromScript(double time);

  // Play, pause, promises and autoplay. PlayWithPromise appends `promise` to the pending play
  // promises and plays; on refusal it removes it again and rejects it.
  void PlayWithPromise(PendingPromise* promise);
  // The play steps; returns 0 when playing may proceed, else the binding error code.
  int32_t Play();
  void RunInternalPlaySteps();
  void PauseFromScript();
  void Pause();
  void TogglePlayState();
  void NotifyAboutPlaying();
  void QueueResolvePendingPlayPromises();
  void QueueRejectPendingPlayPromises(int32_t code);
  void ResolvePlayPromisesTask();
  void RejectPlayPromisesTask();
  void RejectPlayPromises(int32_t code, const std::string& message);
  bool ShouldAutoplay() const;
  bool IsGestureNeededForPlayback() const;
  static bool AutoplayAllowedByClient(Document& document);
  void OnAutoplayVisibilityChanged(bool visible);
  void CountAutoplayFeatures();
  void UpdatePlayState();
  void StartPlaybackProgressTimer();
  void OnPlaybackProgressTimer();
  void ScheduleTimeupdate(bool periodic);
  void SetPlaybackRate(double rate);
  // Refuses values that are not finite first, then those outside [0, 1], with error 1.
  void SetVolume(double volume, BindingErrorState* errors);
  void SetMuted(bool muted);
  bool HasVideo() const;
  bool HasAudio() const;
  bool resolve_task_pending() const { return resolve_task_pending_; }
  bool reject_task_pending() const { return reject_task_pending_; }
  size_t pending_play_promise_count() const { return pending_play_promises_.size(); }
  bool has_autoplay_visibility_observer() const { return autoplay_visibility_observer_ != nullptr; }

  // MediaPlayerClient.
  void PlayerNetworkStateChanged() override;
  void PlayerReadyStateChanged() override;
  void PlayerTimeChanged() override;
  void PlayerDurationChanged() override;
  void PlayerPlaybackStateChanged() override;
  void PlayerRequestSeek(double time) override;
  void PlayerRepaint() override;
  void PlayerVideoSizeChanged() override;
  void PlayerRequestReload(const std::string& url) override;
  void SetPlayerStatus(int32_t status) override { player_status_ = status; }
  bool IsMutedVideoAutoplaying() const override;

  // Audio and video tracks. The lists exist from construction when the track layer is installed
  // (media_track_list_hooks.h); without it they are null and reported tracks are not kept.
  WrappableObject* audio_tracks() const { return audio_tracks_; }
  WrappableObject* video_tracks() const { return video_tracks_; }
  // `kind_index` numbers the kinds from 1 (3 is the main kind); any other gives the empty kind.
  // Each returns the identifier of the new track.
  RefString AddAudioTrack(const RefString& id, int32_t kind_index, const RefString& label,
                          const RefString& language, bool enabled);
  // A track reported as selected arrives unselected when a video track is selected already.
  RefString AddVideoTrack(const RefString& id, int32_t kind_index, const RefString& label,
                          const RefString& language, bool selected);
  void RemoveAudioTrack(const RefString& id);
  void RemoveVideoTrack(const RefString& id);
  bool HasSelectedVideoTrack() const;
  // Empty when no video track is selected.
  RefString SelectedVideoTrackId() const;
  // Queues change and tells the player the enabled tracks from a zero-delay timer, so that
  // several changes within one task make one call.
  void OnAudioTrackEnabledChanged(AudioTrack* track);
  void OnAudioTracksTimer();
  void OnVideoTrackSelectedChanged(VideoTrack* track);
  void CreateDefaultTracks();
  void EnsureDefaultTrackSelection();
  // Empties the audio and video track lists without events and stops the audio-tracks timer.
  void ForgetResourceSpecificTracks();

  // Text tracks. The list and the cue refresher are made on first use when the track layer is
  // installed (text_track_list_hooks.h); without it both stay null.
  // An in-band track of the media resource: loaded, added to the list, and selection scheduled.
  TextTrack* AddInbandTextTrack(PlayerTextTrack& source);
  void RemoveInbandTextTrack(const PlayerTextTrack& source);
  // A track element child arrived or left.
  void OnTrackElementAdded(MediaTrackElement* track_element);
  void OnTrackElementRemoved(MediaTrackElement* track_element);
  // Automatic selection runs from the load timer, once for any number of requests in a task.
  void ScheduleTextTrackSelection();
  void RunAutomaticTextTrackSelection();
  void OnCaptionPreferencesChanged();
  void ResetCaptionTrackConfiguration();
  // After a text track's mode changed: records whether one shows and refreshes the cues.
  void OnTextTrackModeChanged();
  // Some text track that did not fail to load is of the subtitles or captions kind.
  bool HasClosedCaptions() const;
  // The text-track container of the built-in shadow tree, made when missing (null when the
  // element can have no shadow tree).
  Element* EnsureTextTrackContainer();
  // The container of the shadow tree, or null while none was made.
  Element* ExistingTextTrackContainer() const;
  CueSchedule* CueRefresher();
  // The list when it exists (null before first use).
  TextTrackList* existing_text_tracks() const { return text_tracks_; }
  bool text_track_showing() const { return Bit(kTextTrackShowingFlag); }
  bool text_track_selection_pending() const {
    return (pending_actions_ & kTextTrackSelectionAction) != 0;
  }

  // Controls, full-screen notices, visibility and audio output.
  // Reasons the controls show or hide.
  static constexpr int32_t kControlsReasonAttribute = 0;
  static constexpr int32_t kControlsReasonFullscreen = 1;
  static constexpr int32_t kControlsReasonNoScripts = 2;
  static constexpr int32_t kControlsReasonHidden = 3;
  static constexpr int32_t kControlsReasonDisabledBySettings = 4;
  // The share of the viewport a dominant video covers, and how long it must cover it.
  static constexpr float kDominantVisibleFraction = 0.65f;
  static constexpr int64_t kDominantVisibleDelayMs = 1000;
  static constexpr int64_t kVisibilityCheckIntervalMs = 1000;
  // Whether the controls show; `reason` (when not null) receives why. With `record` the reason
  // is added to the element's reason histogram.
  bool ShouldShowControls(bool record, int32_t* reason = nullptr) const;
  // The five-bucket reason histogram of video elements, or of the other media elements.
  base::LinearBucketHistogram* ControlsReasonHistogram() const;
  void UpdateControlsVisibility();
  MediaControls* controls() const { return controls_.get(); }
  MediaControlsTokenList* ControlsList() const { return controls_list_; }
  void OnEnteredFullscreen();
  void OnExitedFullscreen();
  void SetVisibilityMonitoring(bool on) override;
  void OnVisibilityCheckTimer();
  void OnDominantVisibleTimer();
  bool dominant_visible() const { return (third_flags_ & kDominantVisibleFlag) != 0; }
  const gfx2d::IntRect& last_visible_rect() const { return last_visible_rect_; }
  bool visibility_monitoring() const { return visibility_check_timer_.IsActive(); }
  // The external playback client (null: none; the caller keeps it alive).
  void SetExternalPlaybackClient(ExternalPlaybackClient* client) {
    external_playback_client_ = client;
  }
  void ExternalPlaybackAvailabilityChanged(bool available);
  bool ExternalPlaybackQuery();
  void ExternalPlaybackStarted();
  void ExternalPlaybackConnected() override;
  void ExternalPlaybackStopped();
  void ExternalPlaybackForward(const std::string& request);
  bool external_playback() const { return Bit(kExternalPlaybackFlag); }
  // The audio-graph node taking the element's sound (null: none); the caller keeps it alive
  // while it reports itself alive.
  void SetAudioSourceNode(MediaAudioSourceNode* node);
  void ResetDeadAudioSourceNode();
  MediaAudioSourceProvider& audio_source_provider() { return audio_source_provider_; }

  // MediaElementForTracks.
  int32_t ReadyState() const override { return ready_state_; }
  bool HasPlayer() const override { return player_ != nullptr; }
  double LastSeekTargetTime() const override { return seek_target_; }
  bool IsSeeking() const override { return seeking(); }
  bool IsPaused() const override { return paused(); }
  double PlaybackPosition() override;
  void QueueTimeUpdate(bool periodic) override { ScheduleTimeupdate(periodic); }
  void StopObserverAndPause() override;
  void EnqueueEvent(Event* event) override { event_queue_.Enqueue(event); }
  CueSchedule* CueScheduleOf() override { return CueRefresher(); }
  // The container, made when missing while a text track shows; else the container when there
  // is one.
  Element* CueOverlayContainerOf() override;
  void RefreshCueDisplay() override { OnTextTrackModeChanged(); }
  // Fills the container from the active cues (the track layer's cue display does).
  void UpdateCueOverlay(Element* container) override;
  bool HasShowingTextTrack() const override { return Bit(kTextTrackShowingFlag); }
  bool IsAudioElement() const override;
  TextTrackList* TextTracks() override;
  void TextTrackReadinessChanged(MediaTextTrackReadiness* track) override {
    OnTextTrackReadinessChanged(track);
  }
  Document* DocumentOfElement() const override { return document(); }
  void AudioTrackChanged(AudioTrack* track) override { OnAudioTrackEnabledChanged(track); }
  void SelectedVideoTrackChanged(VideoTrack* track) override { OnVideoTrackSelectedChanged(track); }
  void TraceElement(runtime_base::GcTracer* tracer) const override;

  // The monotonic clock the element reads (seconds); tests replace it.
  using Clock = double (*)();
  static void SetClockForTesting(Clock clock);
  static double Now();

 private:
  friend class MediaElementTimer;

  // First flag byte.
  static constexpr uint16_t kGestureRequiredFlag = 0x01;
  static constexpr uint16_t kCrossOriginGestureFlag = 0x02;
  static constexpr uint16_t kPlayingFlag = 0x04;
  static constexpr uint16_t kDelayingLoadEventFlag = 0x08;
  static constexpr uint16_t kLoadedDataQueuedFlag = 0x10;
  static constexpr uint16_t kAutoplayingFlag = 0x20;
  static constexpr uint16_t kMutedFlag = 0x40;
  static constexpr uint16_t kPausedFlag = 0x80;
  // Second flag byte.
  static constexpr uint16_t kSeekingFlag = 0x100;
  static constexpr uint16_t kStalledQueuedFlag = 0x200;
  static constexpr uint16_t kLoadRequestedFlag = 0x400;
  static constexpr uint16_t kTextTrackShowingFlag = 0x800;
  static constexpr uint16_t kTextTrackSelectionAllowedFlag = 0x1000;
  static constexpr uint16_t kTextTracksReadyFlag = 0x2000;
  static constexpr uint16_t kCaptionChangeFlag = 0x4000;
  static constexpr uint16_t kExternalPlaybackFlag = 0x8000;
  // Third flag byte.
  static constexpr uint8_t kOwnOverlayFullscreenFlag = 0x01;
  static constexpr uint8_t kDominantVisibleFlag = 0x02;
  // Pending actions.
  static constexpr uint32_t kLoadResourceAction = 0x1;
  static constexpr uint32_t kTextTrackSelectionAction = 0x2;

  void SetBit(uint16_t flag, bool on) {
    flags_ = on ? static_cast<uint16_t>(flags_ | flag) : static_cast<uint16_t>(flags_ & ~flag);
  }
  bool Bit(uint16_t flag) const { return (flags_ & flag) != 0; }
  void SetNetworkState(int32_t state) { network_state_ = state; }
  void SetDelayingLoadEvent();
  void ClearDelayingLoadEvent();
  // The player's current time: 0 without a player or at ready state 0.
  double PlayerCurrentTime() const;
  void StopLoadingTimers();
  // Lets go of the media-source object the element plays from, if any.
  void CloseMediaSourceAttachment();
  void StopAutoplayVisibilityObserver();
  void StartAutoplayVisibilityObserver();
  void MarkPositionStaleAtNextMicrotask();
  // Refreshes the cues at media time `time` when the element has a cue refresher (one exists
  // once a text track of the element has cues to schedule).
  void RefreshCuesAt(double time);
  // Takes `track` out of the pending text tracks.
  void ForgetPendingTextTrack(TextTrack* track);
  void RecordAutoplaySource(int32_t source);
  void RecordAutoplayStatus(int32_t status);
  void AddAutoplayWarning();

  MediaElementTimer load_timer_;
  MediaElementTimer progress_timer_;
  MediaElementTimer playback_progress_timer_;
  MediaElementTimer audio_tracks_timer_;
  MediaElementTimer dominant_visibility_timer_;
  MediaElementTimer visibility_check_timer_;
  TimeRangeList* played_ranges_ = nullptr;
  // controlsList: made by the constructor, kept for the element's life.
  MediaControlsTokenList* controls_list_ = nullptr;
  TextTrackList* text_tracks_ = nullptr;
  CueSchedule* cue_refresher_ = nullptr;
  WrappableObject* audio_tracks_ = nullptr;
  WrappableObject* video_tracks_ = nullptr;
  MediaEventQueue event_queue_;
  double playback_rate_ = 1.0;
  double default_playback_rate_ = 1.0;
  int32_t network_state_ = kNetworkEmpty;
  int32_t ready_state_ = kHaveNothing;
  int32_t highest_ready_state_ = kHaveNothing;
  std::string current_source_address_;
  WrappableObject* source_object_ = nullptr;
  // The media-source object the element plays from (its registry owns it), or null.
  MediaSourceAttachment* media_source_ = nullptr;
  MediaError* error_ = nullptr;
  double volume_ = 1.0;
  double seek_target_ = 0;
  double previous_progress_time_;
  double duration_;
  double last_time_update_clock_ = 0;
  double last_time_update_position_;
  double default_playback_start_position_ = 0;
  int32_t load_state_ = kLoadNotLoading;
  SourceElement* current_source_child_ = nullptr;
  SourceElement* next_source_child_ = nullptr;
  int32_t deferred_load_state_ = kDeferredLoadNone;
  MediaElementTimer deferred_load_timer_;
  std::unique_ptr<MediaPlayer> player_;
  int32_t player_status_ = 0;
  double official_playback_position_ = 0;
  bool position_stale_ = true;
  // Counts the microtasks queued to mark the position stale; a microtask of an older write
  // marks it only when no later write queued another.
  std::shared_ptr<uint64_t> position_generation_ = std::make_shared<uint64_t>(0);
  double fragment_end_time_;
  uint32_t pending_actions_ = 0;
  uint16_t flags_ = 0;
  uint8_t third_flags_ = 0;
  std::vector<MediaTextTrackReadiness*> pending_text_tracks_;
  std::vector<PendingPromise*> pending_play_promises_;
  bool resolve_task_pending_ = false;
  bool reject_task_pending_ = false;
  // Each task carries the generation it was posted with; cancelling bumps it.
  uint64_t resolve_task_generation_ = 0;
  uint64_t reject_task_generation_ = 0;
  std::vector<PendingPromise*> promises_to_resolve_;
  std::vector<PendingPromise*> promises_to_reject_;
  int32_t rejection_code_ = 0;
  AutoplayMetricsRecorder* autoplay_metrics_ = nullptr;
  std::unique_ptr<MediaControls> controls_;
  ExternalPlaybackClient* external_playback_client_ = nullptr;
  MediaAudioSourceNode* audio_source_node_ = nullptr;
  MediaAudioSourceProvider audio_source_provider_;
  gfx2d::IntRect last_visible_rect_;
  ElementVisibilityObserver* autoplay_visibility_observer_ = nullptr;
  int32_t display_mode_ = 0;
  // The document the registry lists the element under (null: none).
  Document* registered_document_ = nullptr;
  // The element's liveness for its posted tasks: a task holds it weakly.
  std::shared_ptr<MediaElement*> self_;
};

// The records of the audio and video interfaces (HTMLAudioElement, HTMLVideoElement), whose
// parent is the media element's.
extern const WrapperTypeRecord kAudioElementRecord;
extern const WrapperTypeRecord kVideoElementRecord;

// Whether `node` is a media element.
bool IsMediaElement(const Node* node);
MediaElement* ToMediaElement(Node* node);

// The media elements of each document (by node document).
class MediaElementRegistry {
 public:
  static void Add(MediaElement* element, Document* document);
  static void Remove(MediaElement* element, Document* document);
  // The elements listed under `document` (empty when none).
  static std::vector<MediaElement*> ElementsOf(Document* document);
  // Whether `document` has an entry.
  static bool HasEntry(Document* document);
  static void UpdateControlsForDocument(Document* document);
  // Each element of `document` applies the user's changed caption preferences.
  static void NotifyCaptionPreferencesChanged(Document* document);
};

// Registers the audio and video element classes and the fake players' factory for the thread's
// element creation (at start-up, after the HTML element classes).
void InstallMediaElementClasses();

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_MEDIA_ELEMENT_H_
