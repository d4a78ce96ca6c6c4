// What the media elements of the HTML layer ask of the media services around them: the media
// player that fetches and decodes a resource (outside the engine), the interface through which the
// player reports back to its element, the factory that makes players for a document, the MIME
// registry's media support test, the readiness of the text tracks an element waits for, and the
// notices a source child gives its media parent.
//
//   engine::MediaPlayerFactory* factory = engine::GetMediaPlayerFactory();
//   std::unique_ptr<engine::MediaPlayer> player =
//       factory->CreatePlayer(*document, request, client, runner);   // null: no player
//   player->Load(engine::kMediaLoadAddress, request, engine::kCorsModeNone);
//   // the player calls client->PlayerReadyStateChanged() and the rest as it makes progress
//
// The factory installed by default makes the scriptable fake player of
// engine/html/media/fake_media_player.h: no real decoder is linked into the engine, so pages
// play a stand-in that reports metadata, ready states and a running clock. Tests install their
// own factory for a scope. Every call happens on the thread of the element's document; a player
// calls its client only from tasks of the runner it was given (never from inside the element's
// own calls to it, unless the operation says so), and never after it was destroyed.

#ifndef ENGINE_HTML_HTML_MEDIA_SUPPORT_H_
#define ENGINE_HTML_HTML_MEDIA_SUPPORT_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"

namespace gfx2d {
class Canvas;
class Paint;
struct Rect;
}  // namespace gfx2d

namespace engine {

class AudioSourceProvider;
class Document;
class Element;

// How the player is asked to load (MediaPlayer::Load).
inline constexpr int32_t kMediaLoadAddress = 0;
inline constexpr int32_t kMediaLoadMediaSource = 1;
inline constexpr int32_t kMediaLoadMediaStream = 2;

// The crossorigin attribute's mode.
inline constexpr int32_t kCorsModeNone = 0;
inline constexpr int32_t kCorsModeAnonymous = 1;
inline constexpr int32_t kCorsModeCredentials = 2;

// Preload values.
inline constexpr int32_t kPreloadNone = 0;
inline constexpr int32_t kPreloadMetadata = 1;
inline constexpr int32_t kPreloadAuto = 2;

// The player's network states (MediaPlayer::NetworkState).
inline constexpr int32_t kPlayerNetworkEmpty = 0;
inline constexpr int32_t kPlayerNetworkIdle = 1;
inline constexpr int32_t kPlayerNetworkLoading = 2;
inline constexpr int32_t kPlayerNetworkLoaded = 3;
inline constexpr int32_t kPlayerNetworkFormatError = 4;
inline constexpr int32_t kPlayerNetworkNetworkError = 5;
inline constexpr int32_t kPlayerNetworkDecodeError = 6;

// What the player is asked to load: the address (empty for a source object), and whether a
// source object provides the media instead.
struct MediaLoadRequest {
  std::string url;
  bool from_source_object = false;
};

// One (start, end) range of media time in seconds.
struct MediaTimeRange {
  double start = 0;
  double end = 0;
};

// The operations a player calls on its element.
class MediaPlayerClient {
 public:
  virtual ~MediaPlayerClient() = default;

  virtual void PlayerNetworkStateChanged() = 0;
  virtual void PlayerReadyStateChanged() = 0;
  virtual void PlayerTimeChanged() = 0;
  virtual void PlayerDurationChanged() = 0;
  // The player paused or started by itself (MediaPlayer::Paused tells which).
  virtual void PlayerPlaybackStateChanged() = 0;
  virtual void PlayerRequestSeek(double time) = 0;
  virtual void PlayerRepaint() = 0;
  virtual void PlayerVideoSizeChanged() = 0;
  // The player wants the resource loaded again from `url` (after a redirect it may not follow).
  virtual void PlayerRequestReload(const std::string& url) = 0;
  // A status value the player keeps with its element (reset by each load).
  virtual void SetPlayerStatus(int32_t status) = 0;
  // Whether the element is a muted video playing without a gesture (the player may then skip
  // decoding sound).
  virtual bool IsMutedVideoAutoplaying() const = 0;
  // Whether the element should measure how much of the viewport its video covers.
  virtual void SetVisibilityMonitoring(bool on) {}
  // The external playback route connected.
  virtual void ExternalPlaybackConnected() {}
};

// The player of one load. Owned by its element; destroying it stops every report.
class MediaPlayer {
 public:
  virtual ~MediaPlayer() = default;

  virtual void Load(int32_t load_type, const MediaLoadRequest& request, int32_t cors_mode) = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void Seek(double time) = 0;
  virtual void SetRate(double rate) = 0;
  // 0 while the element is muted.
  virtual void SetVolume(double volume) = 0;
  // The presence of the element's boolean player-hint attribute.
  virtual void SetBooleanHint(bool on) = 0;
  virtual void SetPreload(int32_t preload) = 0;
  virtual std::vector<MediaTimeRange> Buffered() const = 0;
  virtual std::vector<MediaTimeRange> Seekable() const = 0;
  virtual bool HasVideo() const = 0;
  virtual bool HasAudio() const = 0;
  virtual bool Paused() const = 0;
  virtual bool Seeking() const = 0;
  // NaN before metadata; infinite for an unbounded stream.
  virtual double Duration() const = 0;
  virtual double CurrentTime() const = 0;
  virtual int32_t NetworkState() const = 0;
  virtual int32_t ReadyState() const = 0;
  // Why the last error happened; empty when the player has nothing to say.
  virtual std::string ErrorMessage() const = 0;
  // True when data arrived since the last call.
  virtual bool DidLoadingProgress() = 0;
  virtual bool HasSingleSecurityOrigin() const = 0;
  virtual bool DidPassCorsAccessCheck() const = 0;
  // The time the player really seeks to when asked for `time`.
  virtual double MediaTimeForTimeValue(double time) const = 0;
  virtual void SetPosterAddress(const std::string& url) = 0;
  virtual void EnteredFullscreen() = 0;
  virtual void ExitedFullscreen() = 0;
  virtual void SetDominantVisibleContent(bool dominant) = 0;
  // The video's natural size in pixels; 0 by 0 while it is unknown or there is no video.
  virtual int32_t NaturalWidth() const { return 0; }
  virtual int32_t NaturalHeight() const { return 0; }
  // Paints the current frame into `rect` of `canvas` with `paint`.
  virtual void PaintCurrentFrame(gfx2d::Canvas* canvas, const gfx2d::Rect& rect,
                                 const gfx2d::Paint& paint) {}
  // Whether the player can show its video full-screen.
  virtual bool SupportsFullscreen() const { return false; }
  // The source of the player's sound for an audio graph (null: none).
  virtual AudioSourceProvider* GetAudioSourceProvider() { return nullptr; }
  // The identifiers of the enabled audio tracks, in list order.
  virtual void EnabledAudioTracksChanged(const std::vector<std::string>& ids) {}
  // The identifier of the selected video track; empty when none is.
  virtual void SelectedVideoTrackChanged(const std::string& id) {}
};

// Makes players. The frame's client supplies one in a page; the default makes fake players.
class MediaPlayerFactory {
 public:
  virtual ~MediaPlayerFactory() = default;
  // A player for `client` that reports on `runner`, or null when none can be made.
  virtual std::unique_ptr<MediaPlayer> CreatePlayer(Document& document,
                                                    const MediaLoadRequest& request,
                                                    MediaPlayerClient* client,
                                                    base::RefPtr<base::TaskRunner> runner) = 0;
};

// The installed factory, else the default one; null when neither is set.
MediaPlayerFactory* GetMediaPlayerFactory();
// Installs `factory` (null: the default again); the caller keeps it alive while installed.
void SetMediaPlayerFactory(MediaPlayerFactory* factory);
// The factory used while none is installed (the media layer sets the fake players' at start-up).
void SetDefaultMediaPlayerFactory(MediaPlayerFactory* factory);

// The MIME registry's media support for a lower-case type and its codecs parameter: 0 not
// supported, 1 may be supported, 2 supported.
int32_t MediaTypeSupport(const std::string& type, const std::string& codecs);
// The media type an address's path names by its extension ("video/webm" for ".webm"); empty when
// the extension names none.
std::string MediaTypeOfPath(const std::string& path);

// The readiness of a text track a media element waits for (0 not loaded, 1 loading, 2 loaded,
// 3 failed). The text tracks live above this layer; they implement this for the element.
class MediaTextTrackReadiness {
 public:
  virtual ~MediaTextTrackReadiness() = default;
  virtual int32_t Readiness() const = 0;
};

// What the text-track layer tells a media element: the tracks of its list that are not disabled,
// in list order. Installed by that layer; none while nothing is installed.
struct MediaTextTrackHooks {
  std::vector<MediaTextTrackReadiness*> (*enabled_tracks_of)(Element& media) = nullptr;
};
void SetMediaTextTrackHooks(const MediaTextTrackHooks* hooks);
const MediaTextTrackHooks& GetMediaTextTrackHooks();

// What a source element tells its parent: that it was inserted under it or removed from it. The
// media layer installs the parent's handling; a parent that is no media element ignores it.
struct MediaSourceChildHooks {
  void (*inserted)(Element& parent, Element& source) = nullptr;
  void (*removed)(Element& parent, Element& source) = nullptr;
};
void SetMediaSourceChildHooks(const MediaSourceChildHooks* hooks);
const MediaSourceChildHooks& GetMediaSourceChildHooks();

// A media-source object a media element can play from, found by the resource address that names
// it. The layer that makes media-source objects owns them and keeps them alive while attached.
class MediaSourceAttachment {
 public:
  virtual ~MediaSourceAttachment() = default;
  // Starts attaching to `media`; false when the object cannot be attached now (the load fails).
  virtual bool StartAttaching(Element& media) = 0;
  // The element lets go of the object (a new load, or the element's end).
  virtual void Close() = 0;
};

// The process's registry of media-source objects by address.
class MediaSourceRegistry {
 public:
  virtual ~MediaSourceRegistry() = default;
  // The object `address` names, or null.
  virtual MediaSourceAttachment* LookupMediaSource(const std::string& address) = 0;
};

// Stores the registry media elements look addresses up in when they load; null clears it.
void SetMediaSourceRegistry(MediaSourceRegistry* registry);
MediaSourceRegistry* GetMediaSourceRegistry();

}  // namespace engine

#endif  // ENGINE_HTML_HTML_MEDIA_SUPPORT_H_
