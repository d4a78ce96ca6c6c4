/*
 * Works out which zoom level a page shows and tells observers when it changes. The mode selects
 * the source, either the stored level or the site's function, and the setters compare the level
 * shown before and after their change to decide whether to call Notify. Observers may edit the
 * list while Notify walks it, so removals are deferred through notify_depth_.
 */
#include "runtime_base/page/page_zoom_controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime_base/page/zoom_service.h"

namespace runtime_base {

PageZoomController::PageZoomController(const void* page, std::function<double()> site_level)
    : page_(page), site_level_(std::move(site_level)) {}

PageZoomController::~PageZoomController() = default;

void PageZoomController::SetZoomMode(int32_t mode) {
  if (mode == mode_) return;
  const double before = GetZoomLevel();
  mode_ = mode;
  const double after = GetZoomLevel();
  // With a stored level of 3 and a site level of 1.5, entering kManual reports 3. Switching
  // between two other modes reports nothing while the site's answer stays the same.
  if (!ZoomLevelsEqual(before, after)) Notify(after);
}

double PageZoomController::GetZoomLevel() const {
  if (mode_ == kManual) return level_;
  return site_level_ ? site_level_() : 0.0;
}

bool PageZoomController::SetZoomLevel(double level) {
  if (!std::isfinite(level)) return false;
  const double before = GetZoomLevel();
  level_ = level;
  const double after = GetZoomLevel();
  if (!ZoomLevelsEqual(before, after)) Notify(after);
  return true;
}

void PageZoomController::SiteLevelChanged() {
  // No earlier site level is kept to compare with, so each call outside kManual notifies, even if
  // the level is the same.
  if (mode_ != kManual) Notify(GetZoomLevel());
}

void PageZoomController::AddObserver(PageZoomObserver* observer) {
  if (observer == nullptr || HasObserver(observer)) return;
  observers_.push_back(observer);
}

void PageZoomController::RemoveObserver(PageZoomObserver* observer) {
  auto it = std::find(observers_.begin(), observers_.end(), observer);
  if (it == observers_.end()) return;
  // Note: during a notification the entry is only emptied, so the walk's indices stay valid.
  if (notify_depth_ > 0) {
    *it = nullptr;
  } else {
    observers_.erase(it);
  }
}

bool PageZoomController::HasObserver(const PageZoomObserver* observer) const {
  // Slots emptied during a notification hold null, so without this test a search for null could
  // succeed.
  return observer != nullptr &&
         std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
}

void PageZoomController::Notify(double level) {
  ++notify_depth_;
  // Observers added during the walk are not told of this change.
  const size_t count = observers_.size();
  // Walks by index because an observer added during a callback can reallocate the vector and would
  // invalidate iterators.
  for (size_t i = 0; i < count; ++i) {
    if (observers_[i] != nullptr) observers_[i]->OnZoomLevelChanged(page_, level, false);
  }
  // Only the outermost notification compacts the list; doing so in a nested one would shift the
  // entries under the outer walk.
  if (--notify_depth_ == 0) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), nullptr), observers_.end());
  }
}

}  // namespace runtime_base
