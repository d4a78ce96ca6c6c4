// VideoTrack: a video track of a media resource: its TrackCore (media_track.h) and whether it
// is the selected one. Its kind is one of the six video track kind keywords, or the empty kind.
//
//   InternedString kind = VideoTrack::KindFromPlayerNumber(2);   // "captions"
//   VideoTrack* track = VideoTrack::Create(id, InternedString("sign"), label, language, false);
//   track->SetSelected(true);   // tells the adopting media element
//
// The media player reports kinds by number (1 alternative, 2 captions, 3 main, 4 sign,
// 5 subtitles, 6 commentary); any other number, and any text outside the list, gives the empty
// kind. Collected; main thread only.

#ifndef ENGINE_HTML_MEDIA_VIDEO_TRACK_H_
#define ENGINE_HTML_MEDIA_VIDEO_TRACK_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"
#include "engine/html/media/media_track.h"

namespace engine {

// The keyword numbered `number` in the player's numbering, or the shared empty keyword.
const InternedString& VideoTrackKindKeyword(uint32_t number);
const InternedString& EmptyVideoTrackKind();

class VideoTrack final : public MediaTrack {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  static VideoTrack* Create(RefString id, const InternedString& kind, RefString label,
                            RefString language, bool selected);
  // A kind that is not valid is stored as the empty kind.
  VideoTrack(RefString id, const InternedString& kind, RefString label, RefString language,
             bool selected = false);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static bool IsValidKind(const RefString& kind);
  static const InternedString& KindFromPlayerNumber(uint32_t number) {
    return VideoTrackKindKeyword(number);
  }

  bool selected() const { return flag(); }
  // Tells the media element when the flag changed.
  void SetSelected(bool selected);
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_VIDEO_TRACK_H_
