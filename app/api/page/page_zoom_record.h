// PageZoomRecord: the zoom level of one page view. It decides the level the page is shown at in
// one of four zoom modes, keeps levels in the partition's ZoomService, follows the view's
// navigations and tells its PageScaleObservers about every change.
//
//   app::PageZoomRecord zoom(&view);            // view: a ZoomedView, outlives the record
//   zoom.SetLevel(2.0);                         // per-site mode: the view's host shows 2.0
//   zoom.AddObserver(&observer);                // observer.OnScaleChanged(&view, level, temp)
//   zoom.OnNavigationFinished(navigation);      // re-applies the level for the new document
//
// Modes (PageZoomMode): kPerSite keeps levels per host in the zoom service (or as the view's
// temporary level once it has one), kPerView keeps them as the view's temporary level only,
// kHeld keeps the level in the record and shows the view at the service's default level, and
// kFixed refuses SetLevel (SetViewLevel still applies). The record starts per-site; its owner
// sets the per-view and fixed modes. A record can follow another view's record: after each
// navigation it takes that view's temporary level. Observers are not owned; those added during a
// notification are not told about it. Main thread only.

#ifndef APP_API_PAGE_PAGE_ZOOM_RECORD_H_
#define APP_API_PAGE_PAGE_ZOOM_RECORD_H_

#include <stdint.h>

#include "app/host/listener_list.h"
#include "runtime_base/page/zoom_service.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

// What the record needs of its page view.
class ZoomedView {
 public:
  // False once the view's page is gone (crashed or not made yet).
  virtual bool IsPageLive() = 0;
  // The ids under which the view's temporary level is kept.
  virtual int32_t GetZoomProcessId() = 0;
  virtual int32_t GetZoomViewId() = 0;
  // The URL of the committed main-frame document.
  virtual runtime_base::ParsedUrl GetCommittedUrl() = 0;
  // The zoom service of the view's partition; never null.
  virtual runtime_base::ZoomService* GetZoomService() = 0;

 protected:
  virtual ~ZoomedView() = default;
};

class PageScaleObserver {
 public:
  // `view` now shows `level`; `temporary` when it is the view's own level and no host's.
  virtual void OnScaleChanged(ZoomedView* view, double level, bool temporary) = 0;

 protected:
  virtual ~PageScaleObserver() = default;
};

enum class PageZoomMode : int32_t { kPerSite = 0, kPerView = 1, kHeld = 2, kFixed = 3 };

// A main-frame or frame navigation that ended.
struct FinishedNavigation {
  runtime_base::ParsedUrl url;
  bool committed = false;
  bool main_frame = false;
  bool same_document = false;
};

class PageZoomRecord {
 public:
  // The default factor of a view that follows nobody's scale.
  static constexpr double kBuiltInDefaultFactor = 1.0;

  explicit PageZoomRecord(ZoomedView* view);
  ~PageZoomRecord();
  PageZoomRecord(const PageZoomRecord&) = delete;
  PageZoomRecord& operator=(const PageZoomRecord&) = delete;

  ZoomedView* view() const { return view_; }
  PageZoomMode mode() const { return mode_; }
  void set_mode(PageZoomMode mode) { mode_ = mode; }
  double default_factor() const { return default_factor_; }
  void set_default_factor(double factor) { default_factor_ = factor; }
  PageZoomRecord* followed() const { return followed_; }
  // Follows `record`'s temporary level after each navigation; null stops. Not owned.
  void set_followed(PageZoomRecord* record) { followed_ = record; }
  runtime_base::ZoomService* zoom_service() const { return zoom_service_; }

  // The level shown: the held level in the held mode, else the service's level for the view.
  double CurrentLevel() const;
  // Shows `level` as the mode says; nothing for a page that is not live, for the level already
  // shown, or in the fixed mode.
  void SetLevel(double level);
  // Stores `level` as the view's temporary level under its present ids, in every mode.
  void SetViewLevel(double level);
  bool HasViewLevel() const;
  // Enters the held mode, keeping the level now shown.
  void EnterHeldMode();
  // A new document: the per-view and held modes end (back to per-site).
  void LeaveOnNewDocument(const FinishedNavigation& navigation);
  // The level a view that follows another or has a default factor of its own takes after
  // navigating to `url`.
  void ApplyAfterNavigation(const runtime_base::ParsedUrl& url);
  void OnNavigationFinished(const FinishedNavigation& navigation);
  // Forgets the followed record and every observer.
  void Detach();
  // Takes the view's zoom service again (its partition may have changed) and answers it.
  runtime_base::ZoomService* RefreshZoomService();

  void AddObserver(PageScaleObserver* observer) { observers_.Add(observer); }
  void RemoveObserver(PageScaleObserver* observer) { observers_.Remove(observer); }
  bool HasObserver(const PageScaleObserver* observer) const { return observers_.Has(observer); }

 private:
  void ReadViewIds();
  void NotifyObservers(double level, bool temporary);

  ZoomedView* view_;
  PageZoomMode mode_ = PageZoomMode::kPerSite;
  double held_level_ = 1.0;
  double default_factor_ = kBuiltInDefaultFactor;
  int32_t process_id_ = -1;
  int32_t view_id_ = -1;
  PageZoomRecord* followed_ = nullptr;
  ListenerList<PageScaleObserver> observers_{
      ListenerList<PageScaleObserver>::Policy::kExistingOnly};
  runtime_base::ZoomService* zoom_service_;
};

}  // namespace app

#endif  // APP_API_PAGE_PAGE_ZOOM_RECORD_H_
