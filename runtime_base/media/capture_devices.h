// Capture devices: the process's registry of the audio and video capture devices pages may use.
//
//   runtime_base::SetCaptureDevices({{1, "mic-1", "Desk microphone"}}, {});
//   for (const runtime_base::CaptureDevice& device : runtime_base::GetAudioCaptureDevices()) ...
//
// The headless desktop has no devices unless its scenario lists some ("captureDevices",
// runtime_base/ui/desktop_scenario.h). Any thread (one lock); the lists are copied out.

#ifndef RUNTIME_BASE_MEDIA_CAPTURE_DEVICES_H_
#define RUNTIME_BASE_MEDIA_CAPTURE_DEVICES_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace runtime_base {

// Stream kinds: 1 an audio capture device, 2 a video capture device; 3 and 6 further audio kinds,
// 4 and 5 further video kinds (5: the screen), which need no device.
inline constexpr int32_t kAudioDeviceCapture = 1;
inline constexpr int32_t kVideoDeviceCapture = 2;
inline constexpr int32_t kTabAudioCapture = 3;
inline constexpr int32_t kTabVideoCapture = 4;
inline constexpr int32_t kScreenVideoCapture = 5;
inline constexpr int32_t kLoopbackAudioCapture = 6;

struct CaptureDevice {
  int32_t kind = 0;
  std::string id;
  std::string name;
  friend bool operator==(const CaptureDevice&, const CaptureDevice&) = default;
};
using CaptureDeviceList = std::vector<CaptureDevice>;

void SetCaptureDevices(CaptureDeviceList audio, CaptureDeviceList video);
CaptureDeviceList GetAudioCaptureDevices();
CaptureDeviceList GetVideoCaptureDevices();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MEDIA_CAPTURE_DEVICES_H_
