// VideoTrack's kind: one of the six video track kind keywords, or the empty kind.
//
//   InternedString kind = VideoTrack::KindFromPlayerNumber(2);   // "captions"
//   VideoTrack track(id, InternedString("sign"), label, language);
//
// The media player reports kinds by number (1 alternative, 2 captions, 3 main, 4 sign,
// 5 subtitles, 6 commentary); any other number, and any text outside the list, gives the empty
// kind.

#ifndef ENGINE_HTML_MEDIA_VIDEO_TRACK_H_
#define ENGINE_HTML_MEDIA_VIDEO_TRACK_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"

namespace engine {

// The keyword numbered `number` in the player's numbering, or the shared empty keyword.
const InternedString& VideoTrackKindKeyword(uint32_t number);
const InternedString& EmptyVideoTrackKind();

class VideoTrack {
 public:
  // A kind that is not valid is stored as the empty kind.
  VideoTrack(RefString id, const InternedString& kind, RefString label, RefString language);

  static bool IsValidKind(const RefString& kind);
  static const InternedString& KindFromPlayerNumber(uint32_t number) {
    return VideoTrackKindKeyword(number);
  }

  const RefString& id() const { return id_; }
  const InternedString& kind() const { return kind_; }
  const RefString& label() const { return label_; }
  const RefString& language() const { return language_; }

 private:
  RefString id_;
  InternedString kind_;
  RefString label_;
  RefString language_;
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_VIDEO_TRACK_H_
