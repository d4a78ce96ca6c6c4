// VideoElementForOverlays: what the video overlays (the full-screen detector and the loading
// interstitial) and the autoplay metrics recorder ask of a media element and its media player,
// reached through one process-wide object because the media elements themselves do not exist
// yet.
//
//   engine::VideoElementForOverlays& video = engine::VideoElementForOverlays::Current();
//   if (video.ReadyStateOf(*element) == 0) return;     // nothing loaded
//   if (video.HasPlayer(*element)) video.SetEffectivelyFullscreen(*element, true);
//
// The media elements set the default at start-up (media_element.h), which answers from the
// element itself and, for anything that is no media element, as the built-in answers do: not a
// video, nothing loaded, no player. Without it (and in tests of this layer) the built-in answers
// hold for every element. Tests install a StandInVideoElements record, which takes precedence
// over the default. Main thread only.

#ifndef ENGINE_HTML_MEDIA_VIDEO_ELEMENT_FOR_OVERLAYS_H_
#define ENGINE_HTML_MEDIA_VIDEO_ELEMENT_FOR_OVERLAYS_H_

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

namespace engine {

class Element;

class VideoElementForOverlays {
 public:
  virtual ~VideoElementForOverlays() = default;

  // The element's ready state: 0 while nothing is loaded, up to 4.
  virtual int32_t ReadyStateOf(Element& video) { return 0; }
  // Whether the element has a media player now.
  virtual bool HasPlayer(Element& video) { return false; }
  // Tells the element's player whether the video effectively fills the viewport.
  virtual void SetEffectivelyFullscreen(Element& video, bool fullscreen) {}
  // The address of the element's poster image (empty: none).
  virtual std::string PosterUrlOf(Element& video) { return std::string(); }
  // What the autoplay metrics read: whether the element is a video (else audio), muted, at the
  // end of its playback or seeking, and whether its frame is cross-origin to its parent frame.
  virtual bool IsVideo(Element& media) { return false; }
  virtual bool IsMuted(Element& media) { return false; }
  virtual bool HasEnded(Element& media) { return false; }
  virtual bool IsSeeking(Element& media) { return false; }
  virtual bool FrameIsCrossOriginToParent(Element& media) { return false; }
  // What the muted-video autoplay outcome reads: the process-wide muted-autoplay switch, whether
  // the settings of the element's frame override preloading (false without a frame), and the
  // frame client's answer whether autoplay is allowed for the element.
  virtual bool MutedAutoplayEnabled() { return false; }
  virtual bool FramePreloadOverridden(Element& media) { return false; }
  virtual bool AutoplayAllowedFor(Element& media) { return false; }

  // The installed object (the default one unless a test installed its own).
  static VideoElementForOverlays& Current();
  // Installs `video` (null: the default again); the caller keeps it alive while installed.
  static void Install(VideoElementForOverlays* video);
  // Sets the object answering while none is installed (null: the built-in answers).
  static void SetDefault(VideoElementForOverlays* video);
};

// A record of video elements for tests: the ready state and player of each element it was told
// of, and every answer given to the players, in order.
class StandInVideoElements final : public VideoElementForOverlays {
 public:
  struct Video {
    int32_t ready_state = 0;
    bool has_player = true;
    std::string poster;
    bool is_video = true;
    bool muted = false;
    bool ended = false;
    bool seeking = false;
    bool cross_origin_frame = false;
    bool preload_overridden = false;
    bool autoplay_allowed = false;
    // Each SetEffectivelyFullscreen the player was told, in order.
    std::vector<bool> fullscreen_calls;
  };

  StandInVideoElements() { Install(this); }
  ~StandInVideoElements() override { Install(nullptr); }

  Video& Of(Element& video) { return videos_[&video]; }

  int32_t ReadyStateOf(Element& video) override { return Of(video).ready_state; }
  bool HasPlayer(Element& video) override { return Of(video).has_player; }
  void SetEffectivelyFullscreen(Element& video, bool fullscreen) override {
    Of(video).fullscreen_calls.push_back(fullscreen);
  }
  std::string PosterUrlOf(Element& video) override { return Of(video).poster; }
  bool IsVideo(Element& media) override { return Of(media).is_video; }
  bool IsMuted(Element& media) override { return Of(media).muted; }
  bool HasEnded(Element& media) override { return Of(media).ended; }
  bool IsSeeking(Element& media) override { return Of(media).seeking; }
  bool FrameIsCrossOriginToParent(Element& media) override { return Of(media).cross_origin_frame; }
  bool MutedAutoplayEnabled() override { return muted_autoplay; }
  bool FramePreloadOverridden(Element& media) override { return Of(media).preload_overridden; }
  bool AutoplayAllowedFor(Element& media) override { return Of(media).autoplay_allowed; }

  // The process-wide muted-autoplay switch these answers report.
  bool muted_autoplay = false;

 private:
  std::map<const Element*, Video> videos_;
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_VIDEO_ELEMENT_FOR_OVERLAYS_H_
