#include "app/api/page/page_zoom_record.h"

#include <vector>

namespace app {

PageZoomRecord::PageZoomRecord(ZoomedView* view)
    : view_(view), zoom_service_(view->GetZoomService()) {}

PageZoomRecord::~PageZoomRecord() = default;

double PageZoomRecord::CurrentLevel() const {
  if (mode_ == PageZoomMode::kHeld) return held_level_;
  return zoom_service_->GetViewLevel(view_->GetZoomProcessId(), view_->GetZoomViewId(),
                                     view_->GetCommittedUrl());
}

void PageZoomRecord::ReadViewIds() {
  process_id_ = view_->GetZoomProcessId();
  view_id_ = view_->GetZoomViewId();
}

void PageZoomRecord::NotifyObservers(double level, bool temporary) {
  observers_.Notify(&PageScaleObserver::OnScaleChanged, view_, level, temporary);
}

void PageZoomRecord::SetLevel(double level) {
  if (!view_->IsPageLive()) return;
  if (mode_ == PageZoomMode::kFixed || runtime_base::ZoomLevelsEqual(CurrentLevel(), level)) {
    return;
  }
  ReadViewIds();
  switch (mode_) {
    case PageZoomMode::kHeld:
      held_level_ = level;
      NotifyObservers(level, true);
      return;
    case PageZoomMode::kPerSite:
      if (!zoom_service_->HasTemporaryLevel(process_id_, view_id_)) {
        zoom_service_->SetHostLevel(runtime_base::ZoomService::SiteKey(view_->GetCommittedUrl()),
                                    level);
        NotifyObservers(level, false);
        return;
      }
      break;
    case PageZoomMode::kPerView:
      break;
    case PageZoomMode::kFixed:
      return;
  }
  zoom_service_->SetTemporaryLevel(process_id_, view_id_, level);
  NotifyObservers(level, true);
}

void PageZoomRecord::SetViewLevel(double level) {
  ReadViewIds();
  zoom_service_->SetTemporaryLevel(process_id_, view_id_, level);
  NotifyObservers(level, true);
}

bool PageZoomRecord::HasViewLevel() const {
  return zoom_service_->HasTemporaryLevel(view_->GetZoomProcessId(), view_->GetZoomViewId());
}

void PageZoomRecord::EnterHeldMode() {
  if (mode_ == PageZoomMode::kHeld) return;
  const double level = CurrentLevel();
  if (mode_ == PageZoomMode::kFixed) {
    NotifyObservers(level, false);
  } else {
    // The view itself shows the default level while the record holds the level.
    ReadViewIds();
    zoom_service_->SetTemporaryLevel(process_id_, view_id_, zoom_service_->default_level());
  }
  // Note: the held level is the level shown when the mode began, also when it was fixed, so
  // CurrentLevel goes on answering what the observers were told.
  held_level_ = level;
  mode_ = PageZoomMode::kHeld;
}

void PageZoomRecord::LeaveOnNewDocument(const FinishedNavigation& navigation) {
  if (mode_ != PageZoomMode::kPerView && mode_ != PageZoomMode::kHeld) return;
  held_level_ = zoom_service_->default_level();
  NotifyObservers(zoom_service_->GetSiteLevel(navigation.url), false);
  zoom_service_->ClearTemporaryLevel(process_id_, view_id_);
  mode_ = PageZoomMode::kPerSite;
}

void PageZoomRecord::ApplyAfterNavigation(const runtime_base::ParsedUrl& url) {
  if (default_factor_ == kBuiltInDefaultFactor) return;
  if (zoom_service_->HasTemporaryLevel(process_id_, view_id_)) {
    zoom_service_->ClearTemporaryLevel(process_id_, view_id_);
  }
  if (followed_ != nullptr && followed_->HasViewLevel()) {
    SetViewLevel(followed_->CurrentLevel());
    return;
  }
  const double target = zoom_service_->HasSiteLevel(url)
                            ? zoom_service_->GetSiteLevel(url)
                            : runtime_base::ZoomLevelFromFactor(default_factor_);
  if (!runtime_base::ZoomLevelsEqual(target, CurrentLevel())) SetLevel(target);
}

void PageZoomRecord::OnNavigationFinished(const FinishedNavigation& navigation) {
  if (!navigation.committed || !navigation.main_frame) return;
  // Levels are kept per host, and a same-document navigation keeps the host: nothing to redo.
  if (navigation.same_document) return;
  LeaveOnNewDocument(navigation);
  ApplyAfterNavigation(navigation.url);
}

void PageZoomRecord::Detach() {
  followed_ = nullptr;
  std::vector<PageScaleObserver*> present;
  for (auto it = observers_.BeginIteration(); !it.AtEnd(); it.Advance()) {
    present.push_back(it.Current());
  }
  for (PageScaleObserver* observer : present) observers_.Remove(observer);
}

runtime_base::ZoomService* PageZoomRecord::RefreshZoomService() {
  runtime_base::ZoomService* service = view_->GetZoomService();
  if (service != zoom_service_) zoom_service_ = service;
  return zoom_service_;
}

}  // namespace app
