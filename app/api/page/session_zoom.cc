#include "app/api/page/session_zoom.h"

#include <memory>

#include "app/api/page/partition_zoom_store.h"

namespace app {
namespace {

const char kZoomRecordKey = 0;

class SessionZoomStore final : public SessionContext::Service {
 public:
  explicit SessionZoomStore(SessionContext* session)
      : store_(session->GetPreferences(), session->data_path().value()) {
    store_.Init(session->GetZoomService());
  }

 private:
  PartitionZoomStore store_;
};

// The zoom view of one page contents: its ids and committed URL, and its session's service. The
// contents' zoom controller answers the level the service has for the view as its site's level,
// and hears of every change of the service's levels, so the page's process shows it.
class ContentsZoom final : public runtime_base::PageAttachment, public ZoomedView {
 public:
  ContentsZoom(runtime_base::HostedPageContents* contents, SessionContext* session)
      : contents_(contents), zoom_(GetSessionZoomService(session)), record_(this) {
    runtime_base::PageZoomController* controller = contents_->GetZoomController();
    controller->SetSiteLevel([this] { return ShownLevel(); });
    subscription_ = zoom_->AddChangeCallback(
        [controller](const runtime_base::ZoomChange&) { controller->SiteLevelChanged(); });
    controller->SiteLevelChanged();
  }
  ~ContentsZoom() override { contents_->GetZoomController()->SetSiteLevel(nullptr); }

  PageZoomRecord* record() { return &record_; }

  bool IsPageLive() override {
    return contents_->process()->joined() && !contents_->process()->exited();
  }
  int32_t GetZoomProcessId() override { return contents_->process()->child_id(); }
  int32_t GetZoomViewId() override { return contents_->routing_id(); }
  runtime_base::ParsedUrl GetCommittedUrl() override { return contents_->url(); }
  runtime_base::ZoomService* GetZoomService() override { return zoom_; }

 private:
  // The level the view is shown at: the service's for its ids and URL (in the held mode the
  // record keeps its own level apart, and the view shows the service's).
  double ShownLevel() {
    return zoom_->GetViewLevel(GetZoomProcessId(), GetZoomViewId(), GetCommittedUrl());
  }

  runtime_base::HostedPageContents* contents_;
  runtime_base::ZoomService* zoom_;
  // Declared after the service: it reads the view's service when it is made.
  PageZoomRecord record_;
  std::unique_ptr<runtime_base::ZoomService::Subscription> subscription_;
};

}  // namespace

runtime_base::ZoomService* GetSessionZoomService(SessionContext* session) {
  if (session->zoom_store() == nullptr) {
    session->set_zoom_store(std::make_unique<SessionZoomStore>(session));
  }
  return session->GetZoomService();
}

PageZoomRecord* EnsurePageZoomRecord(runtime_base::HostedPageContents* contents,
                                     SessionContext* session) {
  if (contents == nullptr) return nullptr;
  if (auto* kept = static_cast<ContentsZoom*>(contents->GetAttachment(&kZoomRecordKey))) {
    return kept->record();
  }
  if (session == nullptr) return nullptr;
  auto made = std::make_unique<ContentsZoom>(contents, session);
  PageZoomRecord* record = made->record();
  contents->SetAttachment(&kZoomRecordKey, std::move(made));
  return record;
}

double AnswerZoomRequest(PageZoomRecord* record, const double* requested) {
  if (requested != nullptr) record->SetViewLevel(*requested);
  return record->CurrentLevel();
}

}  // namespace app
