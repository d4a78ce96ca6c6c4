/*
 * Keeps two device lists for the whole process behind one mutex; a set replaces both together, and
 * each getter copies one out.
 */
#include "runtime_base/media/capture_devices.h"

#include <mutex>
#include <utility>

namespace runtime_base {

namespace {

struct Registry {
  std::mutex mutex;
  CaptureDeviceList audio;
  CaptureDeviceList video;
};

Registry& TheRegistry() {
  // Allocated once and never destroyed, so calls during process exit still find a live mutex.
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

void SetCaptureDevices(CaptureDeviceList audio, CaptureDeviceList video) {
  Registry& registry = TheRegistry();
  // A reader calling both getters locks twice, so a set may fall between them.
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.audio = std::move(audio);
  registry.video = std::move(video);
}

CaptureDeviceList GetAudioCaptureDevices() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.audio;
}

CaptureDeviceList GetVideoCaptureDevices() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.video;
}

}  // namespace runtime_base
