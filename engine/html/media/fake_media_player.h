// FakeMediaPlayer: the stand-in media player the engine plays with while no decoder is linked
// in. It does the least a real player does, deterministically on its element's task runner:
//
//   - automatic (pages): a load of an address whose path names a known media type (".webm",
//     ".mp4", ".ogg", ...) or of a source object reports loading, then metadata (a duration of
//     kDuration seconds, or of the seconds a "duration=N" query parameter of the address asks
//     for, video and audio), then current, future and enough data, one report a
//     task, and the loaded network state; any other address reports a format error. Played, its
//     clock advances kStep seconds (times the rate) every kStep seconds of the runner's time and
//     stops at the duration, where it pauses itself and reports the time; a seek lands in the
//     next task.
//   - scripted (tests): it reports nothing by itself; the test sets its states with the Set
//     operations, each of which reports to the element at once, and reads what the element
//     asked of it in calls().
//
//   FakeMediaPlayerFactory factory(/*automatic=*/false);
//   SetMediaPlayerFactory(&factory);
//   ... element loads ...
//   factory.last()->SetReadyState(4);            // the element queues its ready-state events
//   EXPECT_EQ(factory.last()->calls().back(), "play");
//
// Owned by its element; destroying it cancels its tasks. Main thread only.

#ifndef ENGINE_HTML_MEDIA_FAKE_MEDIA_PLAYER_H_
#define ENGINE_HTML_MEDIA_FAKE_MEDIA_PLAYER_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/html/html_media_support.h"

namespace engine {

class FakeMediaPlayerFactory;

class FakeMediaPlayer final : public MediaPlayer {
 public:
  static constexpr double kDuration = 0.5;
  static constexpr double kStep = 0.05;
  // The colour of every frame PaintCurrentFrame paints.
  static constexpr uint32_t kFrameColor = 0xff3080c0;

  FakeMediaPlayer(MediaPlayerClient* client, base::RefPtr<base::TaskRunner> runner,
                  bool automatic, FakeMediaPlayerFactory* factory);
  ~FakeMediaPlayer() override;

  // MediaPlayer.
  void Load(int32_t load_type, const MediaLoadRequest& request, int32_t cors_mode) override;
  void Play() override;
  void Pause() override;
  void Seek(double time) override;
  void SetRate(double rate) override;
  void SetVolume(double volume) override;
  void SetBooleanHint(bool on) override;
  void SetPreload(int32_t preload) override;
  std::vector<MediaTimeRange> Buffered() const override { return buffered_; }
  std::vector<MediaTimeRange> Seekable() const override { return seekable_; }
  bool HasVideo() const override { return has_video_; }
  bool HasAudio() const override { return has_audio_; }
  bool Paused() const override { return paused_; }
  bool Seeking() const override { return seeking_; }
  double Duration() const override { return duration_; }
  double CurrentTime() const override { return current_time_; }
  int32_t NetworkState() const override { return network_state_; }
  int32_t ReadyState() const override { return ready_state_; }
  std::string ErrorMessage() const override { return error_message_; }
  bool DidLoadingProgress() override;
  bool HasSingleSecurityOrigin() const override { return true; }
  bool DidPassCorsAccessCheck() const override { return false; }
  double MediaTimeForTimeValue(double time) const override { return time; }
  void SetPosterAddress(const std::string&) override {}
  void EnteredFullscreen() override { calls_.push_back("entered fullscreen"); }
  void ExitedFullscreen() override { calls_.push_back("exited fullscreen"); }
  void SetDominantVisibleContent(bool dominant) override { dominant_calls_.push_back(dominant); }
  int32_t NaturalWidth() const override { return has_video_ ? natural_width_ : 0; }
  int32_t NaturalHeight() const override { return has_video_ ? natural_height_ : 0; }
  // Fills the rectangle with the paint's colour made opaque ("paint").
  void PaintCurrentFrame(gfx2d::Canvas* canvas, const gfx2d::Rect& rect,
                         const gfx2d::Paint& paint) override;
  bool SupportsFullscreen() const override { return supports_fullscreen_; }
  // "audio tracks a,b" and "video track v" ("video track " for none).
  void EnabledAudioTracksChanged(const std::vector<std::string>& ids) override;
  void SelectedVideoTrackChanged(const std::string& id) override {
    calls_.push_back("video track " + id);
  }

  // Scripted reports: each sets the value and tells the client at once.
  void SetNetworkState(int32_t state, const std::string& message = std::string());
  void SetReadyState(int32_t state);
  // Sets the duration (without a report: the element reads it at metadata) and makes
  // [0, duration] buffered and seekable.
  void SetMetadata(double duration);
  void SetDuration(double duration);
  void SetCurrentTime(double time);
  void SetSeekable(std::vector<MediaTimeRange> ranges) { seekable_ = std::move(ranges); }
  void SetLoadingProgress(bool progress) { loading_progress_ = progress; }
  // The video's size once it has video (320 by 240 unless set), and whether it has video and
  // audio.
  void SetNaturalSize(int32_t width, int32_t height) {
    natural_width_ = width;
    natural_height_ = height;
  }
  void SetHasVideo(bool has_video) { has_video_ = has_video; }
  void SetHasAudio(bool has_audio) { has_audio_ = has_audio; }
  void SetSupportsFullscreen(bool supported) { supports_fullscreen_ = supported; }
  // Ends the running seek at the requested time and reports it.
  void CompleteSeek();
  // Pauses or resumes by itself and reports the playback state.
  void SetPausedByPlayer(bool paused);

  // What the element asked, in order ("load 0 <url>", "play", "pause", "seek 1.5", "rate 2",
  // "volume 0.5", "preload 2", "hint 1").
  const std::vector<std::string>& calls() const { return calls_; }
  // Each SetDominantVisibleContent, in order (the first comes with the load).
  const std::vector<bool>& dominant_calls() const { return dominant_calls_; }
  const std::string& url() const { return url_; }
  double last_volume() const { return volume_; }
  int32_t preload() const { return preload_; }

 private:
  struct Token {
    FakeMediaPlayer* player;
  };
  void PostStep(void (*step)(FakeMediaPlayer*), double delay_seconds);
  static void RunStep(const std::weak_ptr<Token>& weak, void (*step)(FakeMediaPlayer*));
  static void AdvanceLoad(FakeMediaPlayer* player);
  static void Tick(FakeMediaPlayer* player);
  static void LandSeek(FakeMediaPlayer* player);

  MediaPlayerClient* client_;
  base::RefPtr<base::TaskRunner> runner_;
  bool automatic_;
  // The duration an automatic load reports.
  double load_duration_ = kDuration;
  FakeMediaPlayerFactory* factory_;
  std::shared_ptr<Token> token_;
  std::vector<std::string> calls_;
  std::vector<bool> dominant_calls_;
  std::string url_;
  int32_t network_state_ = kPlayerNetworkEmpty;
  int32_t ready_state_ = 0;
  double duration_;
  double current_time_ = 0;
  double seek_time_ = 0;
  double rate_ = 1.0;
  double volume_ = 1.0;
  int32_t preload_ = kPreloadAuto;
  bool paused_ = true;
  bool seeking_ = false;
  bool ticking_ = false;
  bool loading_progress_ = false;
  bool has_video_ = false;
  bool supports_fullscreen_ = false;
  int32_t natural_width_ = 320;
  int32_t natural_height_ = 240;
  bool has_audio_ = false;
  std::string error_message_;
  std::vector<MediaTimeRange> buffered_;
  std::vector<MediaTimeRange> seekable_;
};

// Makes fake players; remembers the live ones, the newest last.
class FakeMediaPlayerFactory final : public MediaPlayerFactory {
 public:
  explicit FakeMediaPlayerFactory(bool automatic = true) : automatic_(automatic) {}
  std::unique_ptr<MediaPlayer> CreatePlayer(Document& document, const MediaLoadRequest& request,
                                            MediaPlayerClient* client,
                                            base::RefPtr<base::TaskRunner> runner) override;
  // The newest live player (null: none).
  FakeMediaPlayer* last() const { return live_.empty() ? nullptr : live_.back(); }
  // How many players were made.
  int32_t created_count() const { return created_count_; }
  // Refuses to make players while set (the factory then answers null).
  void set_refuse(bool refuse) { refuse_ = refuse; }

 private:
  friend class FakeMediaPlayer;
  bool automatic_;
  bool refuse_ = false;
  int32_t created_count_ = 0;
  std::vector<FakeMediaPlayer*> live_;
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_FAKE_MEDIA_PLAYER_H_
