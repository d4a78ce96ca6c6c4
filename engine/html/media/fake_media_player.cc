/*
 * Simulates media playback without decoding anything: in automatic mode small tasks move the load,
 * the clock and a seek forward, and in scripted mode no task is posted. Load starts the
 * AdvanceLoad chain and Play the Tick chain; Seek halts the clock until CompleteSeek sets the new
 * time and restarts it. These tasks go through PostStep and RunStep, which skip a step whose
 * player is gone. Requests are logged as text in calls_, and changes are reported back through the
 * client.
 */
#include "engine/html/media/fake_media_player.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <utility>

#include "base/callback/bind.h"
#include "base/time/time_values.h"
#include "gfx2d/canvas.h"
#include "gfx2d/paint.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

std::string Number(double value) {
  // %g drops trailing zeros, so the log reads "seek 1.5" and "rate 2"; it keeps six significant
  // digits.
  char text[32];
  snprintf(text, sizeof(text), "%g", value);
  return text;
}

}  // namespace

FakeMediaPlayer::FakeMediaPlayer(MediaPlayerClient* client, base::RefPtr<base::TaskRunner> runner,
                                 bool automatic, FakeMediaPlayerFactory* factory)
    : client_(client),
      runner_(std::move(runner)),
      automatic_(automatic),
      factory_(factory),
      token_(std::make_shared<Token>(Token{this})),
      duration_(NAN) {
  if (factory_ != nullptr) factory_->live_.push_back(this);
}

FakeMediaPlayer::~FakeMediaPlayer() {
  token_->player = nullptr;
  if (factory_ == nullptr) return;
  auto& live = factory_->live_;
  // The factory holds plain pointers, so each player removes its own here; a factory must
  // therefore outlive the players it made.
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Tasks hold only a weak token, so a pending step neither keeps the player alive nor reaches it
// after destruction. The delay is cut to whole microseconds: kStep, 0.05 seconds, becomes 50000.
// Without a runner nothing is posted, and an automatic player makes no progress.
void FakeMediaPlayer::PostStep(void (*step)(FakeMediaPlayer*), double delay_seconds) {
  if (runner_ == nullptr) return;
  std::weak_ptr<Token> weak = token_;
  (void)runner_->PostTaskAfter(
      KILN_FROM_HERE, base::BindOnce(&FakeMediaPlayer::RunStep, std::move(weak), step),
      base::Duration::FromMicroseconds(static_cast<int64_t>(delay_seconds * 1e6)));
}

void FakeMediaPlayer::RunStep(const std::weak_ptr<Token>& weak, void (*step)(FakeMediaPlayer*)) {
  std::shared_ptr<Token> token = weak.lock();
  if (token == nullptr || token->player == nullptr) return;
  step(token->player);
}

void FakeMediaPlayer::Load(int32_t load_type, const MediaLoadRequest& request, int32_t) {
  url_ = request.url;
  calls_.push_back("load " + std::to_string(load_type) + " " + request.url);
  if (!automatic_) return;
  const runtime_base::ParsedUrl address(request.url);
  // The type is judged from the path alone, so a query such as "?duration=30" does not hide the
  // ".webm" before it; an address that does not parse is judged as a whole.
  const bool playable =
      request.from_source_object || !MediaTypeOfPath(address.is_valid() ? address.path()
                                                                         : request.url)
                                         .empty();
  // A test page may ask for a longer resource: "v.webm?duration=30" lasts 30 seconds.
  load_duration_ = kDuration;
  if (address.is_valid() && address.has_query()) {
    const std::string& query = address.query();
    const size_t at = query.find("duration=");
    // The name must open the query or follow '&', so "xduration=5" does not count. The number
    // starts 9 characters on, past "duration=", and strtod stops at a following '&'.
    if (at != std::string::npos && (at == 0 || query[at - 1] == '&')) {
      const double seconds = strtod(query.c_str() + at + 9, nullptr);
      // Values outside the range above 0 up to 86400 seconds leave the default in place:
      // "duration=0" still gives 0.5.
      if (isfinite(seconds) && seconds > 0 && seconds <= 86400) load_duration_ = seconds;
    }
  }
  if (!playable) {
    error_message_ = "The stand-in player plays no resource of this type.";
    network_state_ = kPlayerNetworkFormatError;
    // The error state is set at once but reported from a task, so the client is not called back
    // from inside Load.
    PostStep([](FakeMediaPlayer* player) { player->client_->PlayerNetworkStateChanged(); }, 0);
    return;
  }
  PostStep(&FakeMediaPlayer::AdvanceLoad, 0);
}

// One step of an automatic load a task: loading, metadata, then each ready state up to enough
// data, then the loaded network state.
void FakeMediaPlayer::AdvanceLoad(FakeMediaPlayer* player) {
  // The current states pick the step, so no step counter is needed. A fresh player takes six
  // tasks: loading, ready states 1, 2, 3 and 4, then loaded, which ends the chain.
  if (player->network_state_ == kPlayerNetworkEmpty) {
    player->loading_progress_ = true;
    player->SetNetworkState(kPlayerNetworkLoading);
  } else if (player->ready_state_ == 0) {
    player->has_video_ = true;
    player->has_audio_ = true;
    // The duration and ranges must be in place before ready state 1 is reported, because
    // SetMetadata itself reports nothing.
    player->SetMetadata(player->load_duration_);
    player->SetReadyState(1);
  } else if (player->ready_state_ < 4) {
    player->SetReadyState(player->ready_state_ + 1);
  } else {
    player->SetNetworkState(kPlayerNetworkLoaded);
    return;
  }
  player->PostStep(&FakeMediaPlayer::AdvanceLoad, 0);
}

void FakeMediaPlayer::Play() {
  calls_.push_back("play");
  paused_ = false;
  // ticking_ means a Tick is already posted. Without the check, a pause and a new play within one
  // step would leave two chains running and the clock at double speed.
  if (automatic_ && !ticking_) {
    ticking_ = true;
    PostStep(&FakeMediaPlayer::Tick, kStep);
  }
}

void FakeMediaPlayer::Tick(FakeMediaPlayer* player) {
  // Cleared before the early return, so that Play or CompleteSeek can start a new chain after this
  // one ends.
  player->ticking_ = false;
  if (player->paused_ || player->seeking_) return;
  // At rate 2 each tick adds 0.1 seconds of media time. With a NaN duration the end test below is
  // skipped and the clock runs on.
  player->current_time_ += kStep * player->rate_;
  if (!isnan(player->duration_) && player->current_time_ >= player->duration_) {
    // At the end the player stops by itself and says where it is.
    player->current_time_ = player->duration_;
    // Set before the report, so the client finds the player already paused when it asks.
    player->paused_ = true;
    player->client_->PlayerTimeChanged();
    return;
  }
  player->ticking_ = true;
  player->PostStep(&FakeMediaPlayer::Tick, kStep);
}

void FakeMediaPlayer::Pause() {
  calls_.push_back("pause");
  // A Tick already posted is not cancelled; it sees this flag and ends the chain.
  paused_ = true;
}

void FakeMediaPlayer::Seek(double time) {
  calls_.push_back("seek " + Number(time));
  // Until the seek lands, CurrentTime keeps its old value and Tick does not advance it.
  seeking_ = true;
  seek_time_ = time;
  if (automatic_) PostStep(&FakeMediaPlayer::LandSeek, 0);
}

void FakeMediaPlayer::LandSeek(FakeMediaPlayer* player) { player->CompleteSeek(); }

void FakeMediaPlayer::CompleteSeek() {
  // Two seeks in a row post two landings: after seeks to 1 and then 2, the first landing goes to 2
  // and the second returns here.
  if (!seeking_) return;
  seeking_ = false;
  current_time_ = seek_time_;
  client_->PlayerTimeChanged();
  // A playing clock that stopped for the seek runs again.
  if (automatic_ && !paused_ && !ticking_) {
    ticking_ = true;
    PostStep(&FakeMediaPlayer::Tick, kStep);
  }
}

void FakeMediaPlayer::SetRate(double rate) {
  calls_.push_back("rate " + Number(rate));
  rate_ = rate;
}

void FakeMediaPlayer::PaintCurrentFrame(gfx2d::Canvas* canvas, const gfx2d::Rect& rect,
                                        const gfx2d::Paint& paint) {
  calls_.push_back("paint");
  if (canvas == nullptr) return;
  // Every frame of the fake is one colour: the paint's blend with a fixed opaque blue.
  gfx2d::Paint frame = paint;
  frame.SetColor(kFrameColor);
  canvas->DrawRect(rect, frame);
}

// Ids "a" and "b" log "audio tracks a,b"; an empty list logs the prefix with its trailing space.
void FakeMediaPlayer::EnabledAudioTracksChanged(const std::vector<std::string>& ids) {
  std::string call = "audio tracks ";
  for (size_t i = 0; i < ids.size(); ++i) call += (i == 0 ? "" : ",") + ids[i];
  calls_.push_back(call);
}

void FakeMediaPlayer::SetVolume(double volume) {
  calls_.push_back("volume " + Number(volume));
  volume_ = volume;
}

void FakeMediaPlayer::SetBooleanHint(bool on) { calls_.push_back(on ? "hint 1" : "hint 0"); }

void FakeMediaPlayer::SetPreload(int32_t preload) {
  calls_.push_back("preload " + std::to_string(preload));
  preload_ = preload;
}

// Reading clears the flag, so one burst of progress is answered with true only once.
bool FakeMediaPlayer::DidLoadingProgress() {
  const bool progress = loading_progress_;
  loading_progress_ = false;
  return progress;
}

// The values are stored before the client is told, so it can read them back during the call.
// Omitting the message clears an earlier error text.
void FakeMediaPlayer::SetNetworkState(int32_t state, const std::string& message) {
  network_state_ = state;
  error_message_ = message;
  client_->PlayerNetworkStateChanged();
}

void FakeMediaPlayer::SetReadyState(int32_t state) {
  ready_state_ = state;
  client_->PlayerReadyStateChanged();
}

void FakeMediaPlayer::SetMetadata(double duration) {
  duration_ = duration;
  buffered_ = {{0, duration}};
  seekable_ = {{0, duration}};
}

void FakeMediaPlayer::SetDuration(double duration) {
  SetMetadata(duration);
  client_->PlayerDurationChanged();
}

void FakeMediaPlayer::SetCurrentTime(double time) {
  current_time_ = time;
  client_->PlayerTimeChanged();
}

void FakeMediaPlayer::SetPausedByPlayer(bool paused) {
  paused_ = paused;
  client_->PlayerPlaybackStateChanged();
}

std::unique_ptr<MediaPlayer> FakeMediaPlayerFactory::CreatePlayer(
    Document&, const MediaLoadRequest&, MediaPlayerClient* client,
    base::RefPtr<base::TaskRunner> runner) {
  // A refusal leaves created_count_ unchanged. A player that is made adds itself to live_ in its
  // constructor.
  if (refuse_) return nullptr;
  ++created_count_;
  return std::make_unique<FakeMediaPlayer>(client, std::move(runner), automatic_, this);
}

}  // namespace engine
