// The page view's zoom members. A view's zoom record is made on first
// use over the levels of its partition's zoom service; a view of mode kPageViewRemote (its
// contents owned elsewhere) has no partition of its own and keeps no zoom.

#include "app/api/page/page_view_object.h"
#include "runtime_base/page/zoom_service.h"

namespace app {
namespace {

// What the zoom record reads of a page view.
class PageViewZoomTarget final : public ZoomedView {
 public:
  PageViewZoomTarget(PageViewObject* view, runtime_base::ZoomService* zoom)
      : view_(view), zoom_(zoom) {}

  bool IsPageLive() override { return view_->contents() != nullptr && !view_->IsProcessGone(); }
  int32_t GetZoomProcessId() override { return view_->GetProcessId(); }
  int32_t GetZoomViewId() override {
    return view_->contents() == nullptr ? -1 : view_->contents()->routing_id();
  }
  runtime_base::ParsedUrl GetCommittedUrl() override {
    return view_->contents() == nullptr ? runtime_base::ParsedUrl() : view_->contents()->url();
  }
  runtime_base::ZoomService* GetZoomService() override { return zoom_; }

 private:
  PageViewObject* view_;
  runtime_base::ZoomService* zoom_;
};

}  // namespace

PageZoomRecord* PageViewObject::zoom_record() {
  if (zoom_record_ == nullptr && host_ != nullptr && host_->backend() != nullptr &&
      contents_ != nullptr) {
    zoomed_view_ = {new PageViewZoomTarget(this, host_->backend()->GetZoomService()),
                    [](ZoomedView* view) { delete static_cast<PageViewZoomTarget*>(view); }};
    zoom_record_ = std::make_unique<PageZoomRecord>(zoomed_view_.get());
  }
  return zoom_record_.get();
}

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
