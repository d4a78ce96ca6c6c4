// Media access: the answer to a page's request for camera, microphone or screen capture, once the
// application's permission decision is in: the capture devices to use and a result code.
//
//   app::MediaRequest request;
//   request.audio_kind = runtime_base::kAudioDeviceCapture;
//   app::OnMediaAccessDecision(request, base::BindOnce(&Page::OnMediaAnswer, page), granted);
//   // OnMediaAnswer(devices, result): result kMediaOk with the desk microphone, or a refusal
//
// CaptureDeviceDirectory gives the device lists: the registry's (runtime_base/media/
// capture_devices.h; the headless desktop's come from its scenario), or, in test-device mode, one
// list that starts empty for both. A controller answers exactly once: a refused request with
// kMediaPermissionDenied, a request for devices on a machine without any with kMediaNoHardware,
// a request that needs no device (tab or loopback audio, tab or screen video) with a record per
// stream, and an ordinary one with the devices it asked for or the first ones. A controller
// destroyed without answering answers kMediaNothingToOffer. Main thread.

#ifndef APP_HOST_MEDIA_ACCESS_H_
#define APP_HOST_MEDIA_ACCESS_H_

#include <stdint.h>

#include <string>

#include "base/callback/callback.h"
#include "runtime_base/media/capture_devices.h"

namespace app {

inline constexpr int32_t kMediaOk = 0;
inline constexpr int32_t kMediaPermissionDenied = 1;
inline constexpr int32_t kMediaNothingToOffer = 3;
inline constexpr int32_t kMediaNoHardware = 4;

// The id and name of the loopback audio record and the name of the screen record.
inline constexpr char kLoopbackAudioId[] = "loopback";
inline constexpr char kLoopbackAudioName[] = "System audio";
inline constexpr char kScreenName[] = "Screen";
// The screen a screen-capture request without a device id gets.
inline constexpr char kDefaultScreenId[] = "screen:1:0";

struct MediaRequest {
  // 0: default devices; 1: the devices named by id; 2: one stream, by id.
  int32_t request_kind = 0;
  std::string audio_device_id;
  std::string video_device_id;
  int32_t audio_kind = 0;
  int32_t video_kind = 0;
};

using MediaResponse = base::Callback<void(runtime_base::CaptureDeviceList devices, int32_t result)>;

class CaptureDeviceDirectory {
 public:
  // The process's directory.
  static CaptureDeviceDirectory* Get();

  void set_use_test_devices(bool use) { use_test_devices_ = use; }
  runtime_base::CaptureDeviceList GetAudioDevices() const;
  runtime_base::CaptureDeviceList GetVideoDevices() const;
  // The first audio device when audio is wanted, then the first video device when video is.
  void GetDefaultDevices(bool audio, bool video, runtime_base::CaptureDeviceList* out) const;
  // The first device whose id equals `id` exactly; false when none does.
  bool FindAudioDevice(const std::string& id, runtime_base::CaptureDevice* out) const;
  bool FindVideoDevice(const std::string& id, runtime_base::CaptureDevice* out) const;

 private:
  bool use_test_devices_ = false;
};

class MediaAccessRequestController {
 public:
  MediaAccessRequestController(MediaRequest request, MediaResponse response);
  MediaAccessRequestController(const MediaAccessRequestController&) = delete;
  MediaAccessRequestController& operator=(const MediaAccessRequestController&) = delete;
  ~MediaAccessRequestController();

  void Deny(int32_t result);
  void AcceptNonDeviceCapture();
  void Accept();
  bool audio_requested() const { return audio_requested_; }
  bool video_requested() const { return video_requested_; }

 private:
  void Answer(runtime_base::CaptureDeviceList devices, int32_t result);

  MediaRequest request_;
  MediaResponse response_;
  bool audio_requested_ = false;
  bool video_requested_ = false;
};

// True when either device list is not empty.
bool HasCaptureDevices();

// Answers `request` through `response` once the permission decision `granted` is known.
void OnMediaAccessDecision(const MediaRequest& request, MediaResponse response, bool granted);

}  // namespace app

#endif  // APP_HOST_MEDIA_ACCESS_H_
