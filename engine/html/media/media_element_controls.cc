// The media element's outward services: its built-in controls and the rule that shows them,
// full-screen notices, the dominant-visibility measurement told to the player, the external
// playback client and the audio output path for an audio graph.

#include <string.h>

#include <memory>
#include <string>
#include <utility>

#include "base/callback/code_location.h"
#include "base/metrics/histogram.h"
#include "base/time/time_values.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/dom/observers/intersection_rects.h"
#include "engine/html/media/media_controls.h"
#include "engine/html/media/media_element.h"
#include "runtime_base/layout/subpixel_geometry.h"

namespace engine {
namespace {

// Decides whether the built-in controls show, tells them and the player about full screen,
// visibility and external playback, and carries sound from the player to an audio graph.
// UpdateControlsVisibility makes the controls when they are first needed and then follows
// ShouldShowControls. Visibility takes two timers: a repeating one measures, and a one-shot delays
// the news that the element has become dominant. MediaAudioSourceProvider guards its provider and
// client with one lock, since the audio thread reads what the main thread changes; where the graph
// lock is needed too, it is taken first.
constexpr char kVideoControlsReasonHistogram[] = "Kiln.Media.Controls.Reason.Video";
constexpr char kMediaControlsReasonHistogram[] = "Kiln.Media.Controls.Reason.Other";
constexpr int32_t kControlsReasonCount = 5;
// Asking whether scripts may run without one about to run (no warning is written).
constexpr int32_t kNotAboutToExecuteScript = 1;

// The holder is allocated once and never freed, so no destructor runs for it at process exit.
std::unique_ptr<MediaControlsMaker>& HeldMaker() {
  static auto* const maker = new std::unique_ptr<MediaControlsMaker>;
  return *maker;
}

}  // namespace

// Destroys the previous maker. After a null maker, elements that have no controls yet get none,
// while existing controls keep working.
void MediaControlsFactory::Install(std::unique_ptr<MediaControlsMaker> maker) {
  HeldMaker() = std::move(maker);
}

MediaControlsMaker* MediaControlsFactory::Current() { return HeldMaker().get(); }

// A channel without a buffer is still marked silent. Zero bytes read as 0.0f, so 128 frames clear
// 512 bytes.
void MediaAudioBus::Zero(size_t frames) {
  for (MediaAudioChannel& channel : channels) {
    if (float* buffer = channel.buffer()) memset(buffer, 0, frames * sizeof(float));
    channel.silent = true;
  }
}

// The client belongs to this object, not to the provider, so it survives a change of player: the
// old provider is detached first, then the new one receives the same client, or null when no node
// is set.
void MediaAudioSourceProvider::Wrap(AudioSourceProvider* provider) {
  std::lock_guard<std::mutex> hold(lock_);
  if (provider_ != nullptr && provider_ != provider) provider_->SetClient(nullptr);
  provider_ = provider;
  if (provider_ != nullptr) provider_->SetClient(client_.get());
}

void MediaAudioSourceProvider::SetClient(MediaAudioSourceNode* node) {
  std::lock_guard<std::mutex> hold(lock_);
  // Keeps the previous client alive until the provider has been handed its replacement; freeing it
  // earlier would leave the provider with a dangling pointer. The move also empties client_, so a
  // null node detaches the provider.
  std::unique_ptr<AudioSourceProviderClient> old = std::move(client_);
  if (node != nullptr) client_ = std::make_unique<AudioSourceProviderClient>(AudioSourceProviderClient{node});
  if (provider_ != nullptr) provider_->SetClient(client_.get());
}

void MediaAudioSourceProvider::ProvideInput(MediaAudioBus* bus, size_t frames) {
  // The audio thread never waits for the main thread: a held lock gives one silent quantum.
  std::unique_lock<std::mutex> hold(lock_, std::try_to_lock);
  if (!hold.owns_lock() || provider_ == nullptr || client_ == nullptr) {
    bus->Zero(frames);
    return;
  }
  // One pointer per channel, in bus order. The silent marks an earlier Zero left are cleared
  // because the provider now fills the buffers.
  std::vector<float*> buffers;
  buffers.reserve(bus->channels.size());
  for (MediaAudioChannel& channel : bus->channels) {
    buffers.push_back(channel.buffer());
    channel.silent = false;
  }
  provider_->ProvideInput(buffers, frames);
}

void MediaAudioSourceProvider::Forward(uint32_t channel_count, float sample_rate) {
  std::lock_guard<std::mutex> hold(lock_);
  if (provider_ != nullptr) provider_->Forward(channel_count, sample_rate);
}

// The first matching case wins, so disabled settings hide the controls even with the attribute or
// in full screen. The script case needs a document with a frame: where scripts cannot run, the
// page has no means of offering controls of its own. Only `record` touches the histogram, so other
// callers can ask without skewing it.
bool MediaElement::ShouldShowControls(bool record, int32_t* reason) const {
  int32_t why = kControlsReasonHidden;
  bool show = false;
  Document* document = this->document();
  if (!GetMediaElementSettings().media_controls_enabled) {
    why = kControlsReasonDisabledBySettings;
  } else if (HasControlsAttribute()) {
    why = kControlsReasonAttribute;
    show = true;
  } else if (IsFullScreenElement()) {
    why = kControlsReasonFullscreen;
    show = true;
  } else if (document != nullptr && document->frame() != nullptr &&
             !document->CanExecuteScripts(kNotAboutToExecuteScript)) {
    why = kControlsReasonNoScripts;
    show = true;
  }
  if (record) {
    if (base::LinearBucketHistogram* histogram = ControlsReasonHistogram()) histogram->Add(why);
  }
  if (reason != nullptr) *reason = why;
  return show;
}

// The upper bound (5) and the bucket count (6) both follow from kControlsReasonCount, which must
// grow with any new reason.
base::LinearBucketHistogram* MediaElement::ControlsReasonHistogram() const {
  return base::LinearBucketHistogram::GetOrCreate(
      IsVideoElement() ? kVideoControlsReasonHistogram : kMediaControlsReasonHistogram, 1,
      kControlsReasonCount, kControlsReasonCount + 1, base::kReportingFlag);
}

void MediaElement::UpdateControlsVisibility() {
  if (!IsConnected()) {
    // A disconnected element keeps the controls it has, hidden, and makes none; they are reused
    // when it is connected again.
    if (controls_ != nullptr) controls_->Hide();
    return;
  }
  if (controls_ == nullptr) {
    MediaControlsMaker* maker = MediaControlsFactory::Current();
    if (maker == nullptr) return;
    ShadowRoot* root = EnsureBuiltInShadowRoot();
    if (root == nullptr) return;
    controls_ = maker->MakeControls(*this, *root);
    if (controls_ == nullptr) return;
  }
  // Update comes before Show, so the controls do not appear with outdated contents.
  controls_->Update();
  if (ShouldShowControls(/*record=*/true)) {
    controls_->Show();
  } else {
    controls_->Hide();
  }
}

void MediaElement::OnEnteredFullscreen() {
  UpdateControlsVisibility();
  if (player_ != nullptr) player_->EnteredFullscreen();
  if (IsFullscreenWithOwnOverlay()) {
    third_flags_ |= kOwnOverlayFullscreenFlag;
    // FIXME: the layout view's compositing update follows once media elements are composited.
  }
}

void MediaElement::OnExitedFullscreen() {
  UpdateControlsVisibility();
  if (player_ != nullptr) player_->ExitedFullscreen();
  third_flags_ &= static_cast<uint8_t>(~kOwnOverlayFullscreenFlag);
}

void MediaElement::SetVisibilityMonitoring(bool on) {
  if (!on) {
    visibility_check_timer_.Stop();
    return;
  }
  // A running timer is left alone: restarting it on repeated calls would keep pushing the next
  // check back.
  if (visibility_check_timer_.IsActive()) return;
  visibility_check_timer_.StartRepeating(base::Duration::FromMilliseconds(kVisibilityCheckIntervalMs),
                                         KILN_FROM_HERE);
}

// Gaining dominance is announced after a delay, losing it at once. A disconnected element measures
// as two empty rectangles, and since 0 > 0 is false it counts as not dominant.
void MediaElement::OnVisibilityCheckTimer() {
  gfx2d::IntRect visible;
  gfx2d::IntRect viewport;
  if (IsConnected()) {
    IntersectionRects rects(nullptr, this, {}, /*report_root_bounds=*/true);
    rects.Run();
    visible = runtime_base::PixelSnappedRect(rects.intersection_rect());
    viewport = runtime_base::PixelSnappedRect(rects.root_rect());
  }
  if (visible == last_visible_rect_) return;
  last_visible_rect_ = visible;
  // The visible part moved, so a pending announcement is void. If the element still dominates, the
  // delay starts afresh below; the flag is set only after the rectangle has stayed unchanged for
  // the whole delay.
  dominant_visibility_timer_.Stop();
  const float visible_area =
      static_cast<float>(visible.width) * static_cast<float>(visible.height);
  const float viewport_area =
      static_cast<float>(viewport.width) * static_cast<float>(viewport.height);
  // For example, 800 by 600 visible in a 1000 by 800 viewport compares 480000 with 800000 times
  // the fraction, so the element dominates when the fraction is below 0.6.
  const bool dominant = visible_area > viewport_area * kDominantVisibleFraction;
  if (dominant == dominant_visible()) return;
  if (dominant) {
    dominant_visibility_timer_.StartOneShot(base::Duration::FromMilliseconds(kDominantVisibleDelayMs),
                                            KILN_FROM_HERE);
    return;
  }
  third_flags_ &= static_cast<uint8_t>(~kDominantVisibleFlag);
  if (player_ != nullptr) player_->SetDominantVisibleContent(false);
}

void MediaElement::OnDominantVisibleTimer() {
  third_flags_ |= kDominantVisibleFlag;
  if (player_ != nullptr) player_->SetDominantVisibleContent(true);
}

void MediaElement::ExternalPlaybackAvailabilityChanged(bool available) {
  if (external_playback_client_ != nullptr) {
    external_playback_client_->AvailabilityChanged(available);
  }
  if (controls_ != nullptr) controls_->OnExternalPlaybackAvailabilityChanged();
}

bool MediaElement::ExternalPlaybackQuery() {
  return external_playback_client_ != nullptr && external_playback_client_->Query();
}

void MediaElement::ExternalPlaybackStarted() {
  // The flag changes before the client and the controls are told, so either can already read the
  // new state. The client's codes here are 0 for started, 1 for connected and 2 for stopped.
  SetBit(kExternalPlaybackFlag, true);
  if (external_playback_client_ != nullptr) external_playback_client_->StateChanged(0);
  if (controls_ != nullptr) controls_->OnExternalPlaybackStarted();
}

void MediaElement::ExternalPlaybackConnected() {
  if (external_playback_client_ != nullptr) external_playback_client_->StateChanged(1);
}

void MediaElement::ExternalPlaybackStopped() {
  SetBit(kExternalPlaybackFlag, false);
  if (external_playback_client_ != nullptr) external_playback_client_->StateChanged(2);
  if (controls_ != nullptr) controls_->OnExternalPlaybackStopped();
}

void MediaElement::ExternalPlaybackForward(const std::string& request) {
  if (external_playback_client_ != nullptr) external_playback_client_->Forward(request);
}

void MediaElement::SetAudioSourceNode(MediaAudioSourceNode* node) {
  audio_source_node_ = node;
  if (node == nullptr) {
    audio_source_provider_.SetClient(nullptr);
    return;
  }
  // The graph lock first, then the provider's lock (inside SetClient).
  node->LockGraph();
  audio_source_provider_.SetClient(node);
  node->UnlockGraph();
}

void MediaElement::ResetDeadAudioSourceNode() {
  if (audio_source_node_ != nullptr && !audio_source_node_->IsAlive()) {
    // The provider lets go of the node before the element forgets it, so the audio thread cannot
    // reach it through the client afterwards.
    audio_source_provider_.SetClient(nullptr);
    audio_source_node_ = nullptr;
  }
}

}  // namespace engine
