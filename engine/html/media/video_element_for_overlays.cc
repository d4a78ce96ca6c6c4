/*
 * Chooses the answering object afresh on each lookup, from two pointers it does not own.
 */
#include "engine/html/media/video_element_for_overlays.h"

namespace engine {
namespace {

VideoElementForOverlays* g_installed_video = nullptr;
VideoElementForOverlays* g_default_video = nullptr;

}  // namespace

VideoElementForOverlays& VideoElementForOverlays::Current() {
  // Lets callers get a valid reference even before either setter has run.
  static VideoElementForOverlays nothing_loaded;
  if (g_installed_video != nullptr) return *g_installed_video;
  return g_default_video != nullptr ? *g_default_video : nothing_loaded;
}

// Installs do not stack: null brings back the default, not an earlier installed object.
void VideoElementForOverlays::Install(VideoElementForOverlays* video) { g_installed_video = video; }

void VideoElementForOverlays::SetDefault(VideoElementForOverlays* video) {
  g_default_video = video;
}

}  // namespace engine
