// MediaControls, MediaControlsFactory and MediaAudioSourceProvider: what a media element reaches
// outside itself for its built-in controls and its sound.
//
//   engine::MediaControlsFactory::Install(std::make_unique<MyControlsMaker>());
//   element->UpdateControlsVisibility();     // the controls are made, then shown or hidden
//
// The controls and their maker belong to the layer that draws them; without an installed maker
// no controls are ever made. The audio source provider lets an audio-graph node pull the
// element's sound on the audio thread: that thread only tries the provider's lock and renders
// silence when the main thread holds it. Main thread only, except ProvideInput.

#ifndef ENGINE_HTML_MEDIA_MEDIA_CONTROLS_H_
#define ENGINE_HTML_MEDIA_MEDIA_CONTROLS_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Element;
class MediaElement;
class ShadowRoot;

class MediaControls {
 public:
  virtual ~MediaControls() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Update() = 0;
  virtual void OnControlsListChanged() {}
  virtual void OnTextTrackFailedToLoad() {}
  virtual void OnExternalPlaybackAvailabilityChanged() {}
  virtual void OnExternalPlaybackStarted() {}
  virtual void OnExternalPlaybackStopped() {}
  virtual void OnBooleanHintChanged() {}
  virtual void OnNetworkStateChanged() {}
  virtual void OnDocumentSettingsChanged() {}
  // The element of the shadow tree that holds the controls (null: none).
  virtual Element* RootElement() const { return nullptr; }
};

class MediaControlsMaker {
 public:
  virtual ~MediaControlsMaker() = default;
  virtual std::unique_ptr<MediaControls> MakeControls(MediaElement& element, ShadowRoot& root) = 0;
};

class MediaControlsFactory {
 public:
  // Replaces the held maker (the previous one is deleted); null removes it.
  static void Install(std::unique_ptr<MediaControlsMaker> maker);
  // Null while none is installed.
  static MediaControlsMaker* Current();
};

// What the element's external playback (a remote output route) is told: its state (0 started,
// 1 connected, 2 stopped), availability, a forwarded request and a query.
class ExternalPlaybackClient {
 public:
  virtual ~ExternalPlaybackClient() = default;
  virtual void StateChanged(int32_t state) = 0;
  virtual void AvailabilityChanged(bool available) = 0;
  virtual void Forward(const std::string& request) = 0;
  virtual bool Query() = 0;
};

// One quantum of sound: a buffer per channel. A channel whose own buffer is null uses its
// shared storage's.
struct MediaAudioChannel {
  float* data = nullptr;
  float* shared_data = nullptr;
  bool silent = true;
  float* buffer() const { return data != nullptr ? data : shared_data; }
};
struct MediaAudioBus {
  std::vector<MediaAudioChannel> channels;
  // Zeroes `frames` frames of every channel and marks them silent.
  void Zero(size_t frames);
};

// The audio-graph node that takes the element's sound.
class MediaAudioSourceNode {
 public:
  virtual ~MediaAudioSourceNode() = default;
  virtual bool IsAlive() const = 0;
  virtual void LockGraph() = 0;
  virtual void UnlockGraph() = 0;
  virtual void OnCurrentSourceChanged(const std::string& address) {}
};

// The node as the player's provider sees it.
struct AudioSourceProviderClient {
  MediaAudioSourceNode* node = nullptr;
};

// The player's source of sound.
class AudioSourceProvider {
 public:
  virtual ~AudioSourceProvider() = default;
  virtual void SetClient(AudioSourceProviderClient* client) = 0;
  virtual void ProvideInput(const std::vector<float*>& channels, size_t frames) = 0;
  virtual void Forward(uint32_t channel_count, float sample_rate) {}
};

class MediaAudioSourceProvider {
 public:
  // `provider` (may be null) replaces the wrapped one, which loses its client when different.
  void Wrap(AudioSourceProvider* provider);
  // A client for `node` (none when null) replaces the current one and goes to the wrapped
  // provider.
  void SetClient(MediaAudioSourceNode* node);
  // On the audio thread: fills `bus` from the wrapped provider, or silence when the lock is
  // held elsewhere or nothing is wrapped or listening.
  void ProvideInput(MediaAudioBus* bus, size_t frames);
  void Forward(uint32_t channel_count, float sample_rate);

  bool has_client() const { return client_ != nullptr; }
  std::mutex& lock_for_testing() { return lock_; }

 private:
  std::mutex lock_;
  AudioSourceProvider* provider_ = nullptr;
  std::unique_ptr<AudioSourceProviderClient> client_;
};

}  // namespace engine

#endif  // ENGINE_HTML_MEDIA_MEDIA_CONTROLS_H_
