// The page view's zoom members, over the zoom record kept with the view's contents (made when the
// view is set up, over its partition's zoom service); without contents they do nothing and read
// level 0.

#include "app/api/page/page_view_object.h"
#include "runtime_base/page/zoom_service.h"

namespace app {
void PageViewObject::SetZoomLevel(double level) {
  if (PageZoomRecord* zoom = zoom_record()) zoom->SetLevel(level);
}

double PageViewObject::GetZoomLevel() {
  PageZoomRecord* zoom = zoom_record();
  return zoom == nullptr ? 0 : zoom->CurrentLevel();
}

void PageViewObject::SetZoomFactor(double factor) {
  SetZoomLevel(runtime_base::ZoomLevelFromFactor(factor));
}

double PageViewObject::GetZoomFactor() { return runtime_base::ZoomFactorFromLevel(GetZoomLevel()); }

}  // namespace app
