// TrackCore, MediaTrack and AudioTrack: what every text, audio and video track shares (type,
// kind, label, language, id, and for audio and video tracks the media element that adopted
// them), and the audio and video tracks of a media resource: a TrackCore and one flag, enabled
// for an audio track and selected for a video track (VideoTrack, video_track.h).
//
//   engine::AudioTrack* track = engine::AudioTrack::Create(id, kind, label, language, true);
//   track->SetEnabled(false);   // tells the adopting media element when it changed
//
// A kind outside the track's kinds is stored as the empty kind. Collected; main thread only.

#ifndef ENGINE_HTML_MEDIA_MEDIA_TRACK_H_
#define ENGINE_HTML_MEDIA_MEDIA_TRACK_H_

#include <stdint.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class MediaElementForTracks;

struct TrackCore {
  // 0 text, 1 audio, 2 video.
  int32_t type = 0;
  InternedString kind;
  InternedString label;
  InternedString language;
  RefString id;
  // Audio and video tracks: the element that adopted the track (null until one does). Text
  // tracks reach their element as the owner of their track list.
  MediaElementForTracks* media_element = nullptr;
};

inline constexpr int32_t kTextTrackType = 0;
inline constexpr int32_t kAudioTrackType = 1;
inline constexpr int32_t kVideoTrackType = 2;

class MediaTrack : public WrappableObject {
 public:
  MediaTrack(int32_t type, const RefString& id, const InternedString& kind, const RefString& label,
             const RefString& language, bool flag);

  void Trace(GcTracer* tracer) const override;

  const TrackCore& core() const { return core_; }
  const RefString& id() const { return core_.id; }
  const InternedString& kind() const { return core_.kind; }
  const RefString& label() const { return core_.label.string(); }
  const RefString& language() const { return core_.language.string(); }
  void set_media_element(MediaElementForTracks* element) { core_.media_element = element; }
  MediaElementForTracks* media_element() const { return core_.media_element; }
  // Enabled (audio) or selected (video).
  bool flag() const { return flag_ != 0; }
  // Stores the flag without telling anyone; true when it changed.
  bool StoreFlag(bool flag);

 private:
  TrackCore core_;
  uint8_t flag_;
};

// The audio track kinds, made once and compared by identity.
struct AudioTrackKeyword {
  static const InternedString& Alternative();
  static const InternedString& Descriptions();
  static const InternedString& Main();
  static const InternedString& MainDesc();
  static const InternedString& Translation();
  static const InternedString& Commentary();
};

// The kind numbered `index` in the order above (the empty kind beyond), and whether a text is
// an audio track kind or empty.
const InternedString& AudioTrackKindKeyword(uint32_t index);
bool IsValidAudioTrackKind(const RefString& kind);

class AudioTrack final : public MediaTrack {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  static AudioTrack* Create(const RefString& id, const InternedString& kind,
                            const RefString& label, const RefString& language, bool enabled);
  AudioTrack(const RefString& id, const InternedString& kind, const RefString& label,
             const RefString& language, bool enabled);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  bool enabled() const { return flag(); }
  // Tells the media element when the flag changed.
  void SetEnabled(bool enabled);
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_MEDIA_TRACK_H_
