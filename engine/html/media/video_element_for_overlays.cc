#include "engine/html/media/video_element_for_overlays.h"

namespace engine {
namespace {

VideoElementForOverlays* g_installed_video = nullptr;

}  // namespace

VideoElementForOverlays& VideoElementForOverlays::Current() {
  static VideoElementForOverlays nothing_loaded;
  return g_installed_video != nullptr ? *g_installed_video : nothing_loaded;
}

void VideoElementForOverlays::Install(VideoElementForOverlays* video) { g_installed_video = video; }

}  // namespace engine
