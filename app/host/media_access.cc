#include "app/host/media_access.h"

#include <utility>

namespace app {

namespace {

using runtime_base::CaptureDevice;
using runtime_base::CaptureDeviceList;

bool FindIn(const CaptureDeviceList& list, const std::string& id, CaptureDevice* out) {
  for (const CaptureDevice& device : list) {
    if (device.id == id) {
      *out = device;
      return true;
    }
  }
  return false;
}

bool IsNonDeviceRequest(const MediaRequest& request) {
  return request.audio_kind == runtime_base::kTabAudioCapture ||
         request.audio_kind == runtime_base::kLoopbackAudioCapture ||
         request.video_kind == runtime_base::kTabVideoCapture ||
         request.video_kind == runtime_base::kScreenVideoCapture;
}

}  // namespace

CaptureDeviceDirectory* CaptureDeviceDirectory::Get() {
  // Made once, thread-safely, and kept for the process.
  static CaptureDeviceDirectory* directory = new CaptureDeviceDirectory;
  return directory;
}

CaptureDeviceList CaptureDeviceDirectory::GetAudioDevices() const {
  return use_test_devices_ ? CaptureDeviceList() : runtime_base::GetAudioCaptureDevices();
}

CaptureDeviceList CaptureDeviceDirectory::GetVideoDevices() const {
  return use_test_devices_ ? CaptureDeviceList() : runtime_base::GetVideoCaptureDevices();
}

void CaptureDeviceDirectory::GetDefaultDevices(bool audio, bool video,
                                               CaptureDeviceList* out) const {
  if (audio) {
    CaptureDeviceList list = GetAudioDevices();
    if (!list.empty()) out->push_back(list.front());
  }
  if (video) {
    CaptureDeviceList list = GetVideoDevices();
    if (!list.empty()) out->push_back(list.front());
  }
}

bool CaptureDeviceDirectory::FindAudioDevice(const std::string& id, CaptureDevice* out) const {
  return FindIn(GetAudioDevices(), id, out);
}

bool CaptureDeviceDirectory::FindVideoDevice(const std::string& id, CaptureDevice* out) const {
  return FindIn(GetVideoDevices(), id, out);
}

bool HasCaptureDevices() {
  CaptureDeviceDirectory* directory = CaptureDeviceDirectory::Get();
  return !directory->GetAudioDevices().empty() || !directory->GetVideoDevices().empty();
}

MediaAccessRequestController::MediaAccessRequestController(MediaRequest request,
                                                           MediaResponse response)
    : request_(std::move(request)), response_(std::move(response)) {
  audio_requested_ =
      request_.audio_kind == runtime_base::kAudioDeviceCapture || request_.request_kind == 2;
  video_requested_ =
      request_.video_kind == runtime_base::kVideoDeviceCapture || request_.request_kind == 2;
}

MediaAccessRequestController::~MediaAccessRequestController() {
  if (response_) Answer(CaptureDeviceList(), kMediaNothingToOffer);
}

void MediaAccessRequestController::Answer(CaptureDeviceList devices, int32_t result) {
  if (!response_) return;
  response_.RunOnce(std::move(devices), result);
}

void MediaAccessRequestController::Deny(int32_t result) { Answer(CaptureDeviceList(), result); }

void MediaAccessRequestController::AcceptNonDeviceCapture() {
  CaptureDeviceList devices;
  if (request_.audio_kind == runtime_base::kTabAudioCapture) {
    devices.push_back({runtime_base::kTabAudioCapture, "", ""});
  }
  if (request_.video_kind == runtime_base::kTabVideoCapture) {
    devices.push_back({runtime_base::kTabVideoCapture, "", ""});
  }
  if (request_.audio_kind == runtime_base::kLoopbackAudioCapture) {
    devices.push_back({runtime_base::kLoopbackAudioCapture, kLoopbackAudioId, kLoopbackAudioName});
  }
  if (request_.video_kind == runtime_base::kScreenVideoCapture) {
    const std::string id =
        request_.video_device_id.empty() ? kDefaultScreenId : request_.video_device_id;
    devices.push_back({runtime_base::kScreenVideoCapture, id, kScreenName});
  }
  const int32_t result = devices.empty() ? kMediaNothingToOffer : kMediaOk;
  Answer(std::move(devices), result);
}

void MediaAccessRequestController::Accept() {
  CaptureDeviceDirectory* directory = CaptureDeviceDirectory::Get();
  CaptureDeviceList devices;
  if (audio_requested_ || video_requested_) {
    CaptureDevice found;
    switch (request_.request_kind) {
      case 1: {
        bool audio = audio_requested_, video = video_requested_;
        if (audio && !request_.audio_device_id.empty() &&
            directory->FindAudioDevice(request_.audio_device_id, &found)) {
          devices.push_back(found);
          audio = false;
        }
        if (video && !request_.video_device_id.empty() &&
            directory->FindVideoDevice(request_.video_device_id, &found)) {
          devices.push_back(found);
          video = false;
        }
        directory->GetDefaultDevices(audio, video, &devices);
        break;
      }
      case 2:
        if (request_.audio_kind == runtime_base::kAudioDeviceCapture) {
          if (directory->FindAudioDevice(request_.audio_device_id, &found)) {
            devices.push_back(found);
          } else {
            directory->GetDefaultDevices(true, false, &devices);
          }
        } else if (request_.video_kind == runtime_base::kVideoDeviceCapture) {
          if (directory->FindVideoDevice(request_.video_device_id, &found)) {
            devices.push_back(found);
          } else {
            directory->GetDefaultDevices(false, true, &devices);
          }
        }
        break;
      default:
        directory->GetDefaultDevices(audio_requested_, video_requested_, &devices);
        break;
    }
  }
  Answer(std::move(devices), kMediaOk);
}

void OnMediaAccessDecision(const MediaRequest& request, MediaResponse response, bool granted) {
  MediaAccessRequestController controller(request, std::move(response));
  if (!granted) return controller.Deny(kMediaPermissionDenied);
  if (IsNonDeviceRequest(request)) return controller.AcceptNonDeviceCapture();
  if (!HasCaptureDevices()) return controller.Deny(kMediaNoHardware);
  controller.Accept();
}

}  // namespace app
