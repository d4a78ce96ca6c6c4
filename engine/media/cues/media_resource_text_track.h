// MediaResourceTextTrack: the text track that stands for a text track found inside the media
// resource. The media element makes one for each track its player reports (source type 2, kind
// from the player's kind code, label, language and id from the player's track), marks it loaded
// and lists it; the player then hands it WebVTT cues through its client interface.
//
//   engine::TextTrack* track = engine::MediaResourceTextTrack::Create(player_track);
//   player_track.client()->AddParsedCue(1, 2, id, text, settings);   // a VTTCue joins the track
//
// The track is its player track's client from creation until it leaves its list or dies.
// Collected; main thread only.

#ifndef ENGINE_MEDIA_CUES_MEDIA_RESOURCE_TEXT_TRACK_H_
#define ENGINE_MEDIA_CUES_MEDIA_RESOURCE_TEXT_TRACK_H_

#include "engine/html/media/text_track_list_hooks.h"
#include "engine/media/tracks/text_track.h"

namespace engine {

class MediaResourceTextTrack final : public TextTrack, public PlayerTextTrackClient {
 public:
  static MediaResourceTextTrack* Create(PlayerTextTrack& source);
  explicit MediaResourceTextTrack(PlayerTextTrack& source);
  // Detaches from the player's track when still attached.
  ~MediaResourceTextTrack() override;

  // PlayerTextTrackClient: a WebVTT cue of `content` with `settings` joins the track.
  void AddParsedCue(double start, double end, const RefString& id, const RefString& content,
                    const RefString& settings) override;
  // The player's track went first (the media element's player goes before its tracks are
  // collected): the track forgets it.
  void PlayerTrackGone() override { source_ = nullptr; }
  // Leaving the list (null) also detaches the track from the player's.
  void SetTrackList(TextTrackList* list) override;
  const PlayerTextTrack* PlayerTrack() const override { return source_; }

  // The kind keyword of a player's kind code.
  static const InternedString& KindOfCode(int32_t code);

 private:
  // Null once detached; the player keeps it alive while attached.
  PlayerTextTrack* source_;
};

// Installs what media pages need of media support: the track lists and text tracks, the cue
// boxes' layout objects, track elements with their cue loading and the media-resource text tracks (at start-up, once per thread).
void InstallMediaCueSupport();

}  // namespace engine

#endif  // ENGINE_MEDIA_CUES_MEDIA_RESOURCE_TEXT_TRACK_H_
