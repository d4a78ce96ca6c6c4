// PageZoomController: the zoom of one page as a page of its own chooses it: a zoom mode, the
// page's current level and the observers told when the level changes.
//
//   runtime_base::PageZoomController zoom(&contents_key);
//   zoom.AddObserver(&viewer);            // viewer.OnZoomLevelChanged(&contents_key, 1.0, false)
//   zoom.SetZoomMode(runtime_base::PageZoomController::kManual);
//   zoom.SetZoomLevel(1.0);
//
// In kManual mode the controller keeps the level itself; in the other modes the level is the
// one the page's site has (the `site_level` function given at construction or by SetSiteLevel, 0
// without one), and setting a level stores it for when the mode becomes kManual. Levels are those
// of runtime_base/page/zoom_service.h (0 natural size, each step of 1 scales by 1.2). Observers are
// not owned; one may remove itself or another during a notification (the removed entry is
// skipped and dropped when the outermost notification ends). Main thread only.

#ifndef RUNTIME_BASE_PAGE_PAGE_ZOOM_CONTROLLER_H_
#define RUNTIME_BASE_PAGE_PAGE_ZOOM_CONTROLLER_H_

#include <stdint.h>

#include <functional>
#include <utility>
#include <vector>

namespace runtime_base {

class PageZoomObserver {
 public:
  // The level of the page `page` (the controller's page key) changed to `level`; `temporary`
  // when the level holds for this view only.
  virtual void OnZoomLevelChanged(const void* page, double level, bool temporary) = 0;

 protected:
  virtual ~PageZoomObserver() = default;
};

class PageZoomController {
 public:
  enum ZoomMode : int32_t { kDefault = 0, kIsolated = 1, kManual = 2, kDisabled = 3 };

  // `page` identifies the page in notices (not owned, never used).
  explicit PageZoomController(const void* page, std::function<double()> site_level = nullptr);
  PageZoomController(const PageZoomController&) = delete;
  PageZoomController& operator=(const PageZoomController&) = delete;
  ~PageZoomController();

  int32_t zoom_mode() const { return mode_; }
  void SetZoomMode(int32_t mode);
  // kManual: the stored level; otherwise the site's level.
  double GetZoomLevel() const;
  // Stores `level` and tells the observers when the level shown changed. A level that is not
  // finite is refused (false).
  bool SetZoomLevel(double level);

  // Answers the site's level from now on (null: level 0). The observers are not told:
  // SiteLevelChanged tells them.
  void SetSiteLevel(std::function<double()> site_level) { site_level_ = std::move(site_level); }
  // The site's level may have changed: outside kManual mode the observers hear the level now.
  void SiteLevelChanged();

  void AddObserver(PageZoomObserver* observer);
  void RemoveObserver(PageZoomObserver* observer);
  bool HasObserver(const PageZoomObserver* observer) const;
  const void* page() const { return page_; }

 private:
  void Notify(double level);

  const void* page_;
  std::function<double()> site_level_;
  int32_t mode_ = kDefault;
  double level_ = 0;
  std::vector<PageZoomObserver*> observers_;
  int notify_depth_ = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_PAGE_ZOOM_CONTROLLER_H_
