#include "app/services/notifications/page_notification_service.h"

#include <utility>

#include "app/host/page_permissions.h"
#include "app/services/service_registry.h"
#include "base/callback/bind.h"

namespace app {

namespace {

void DismissPageNotification(base::WeakLink<DesktopNotification> link) {
  if (DesktopNotification* notification = link.get()) notification->Close();
}

void OnPageNotificationPermission(base::WeakLink<DesktopNotification> link, gfx2d::Bitmap icon,
                                  PageNotificationData data, bool muted, bool allowed) {
  DesktopNotification* notification = link.get();
  if (notification == nullptr) return;
  if (!allowed) {
    notification->Destroy();
    return;
  }
  NotificationPresentationRecord record;
  record.title = data.title;
  record.body = data.body;
  record.tag = data.tag;
  record.icon_url = data.icon_url;
  record.icon = icon;
  record.silent = muted || data.silent;
  record.accepts_input = false;
  notification->Show(record);
}

// The application's page permission handler decides; pages are never muted here.
void AskPagePermission(int32_t, const std::string& origin,
                       base::Callback<void(bool muted, bool allowed)> answer) {
  PageHostRecord page(origin);
  RequestPagePermission(&page, PermissionRequest{kPermissionDesktopAlert, origin, std::string()},
                        base::BindOnce([](base::Callback<void(bool, bool)> answer,
                                          bool granted) { answer.RunOnce(false, granted); },
                                       std::move(answer)));
}

}  // namespace

PageNotificationService::PageNotificationService(ServiceRegistry* registry)
    : registry_(registry), question_(&AskPagePermission) {}

int32_t PageNotificationService::CheckPermission(const std::string&, const std::string&,
                                                 int32_t process_id) {
  process_id_ = process_id;
  return 0;
}

void PageNotificationService::DisplayNotification(
    const std::string&, const std::string&, const std::string& origin,
    const PageNotificationData& data, const PageNotificationResources& resources,
    std::unique_ptr<PageNotificationDelegate> delegate, base::Callback<void()>* cancel) {
  NotificationHost* host = registry_ != nullptr ? registry_->GetNotificationHost() : nullptr;
  if (host == nullptr) return;
  auto adapter = std::make_unique<NotificationEventSinkAdapter>(std::move(delegate));
  base::WeakLink<DesktopNotification> link = host->CreateNotification(adapter.get());
  DesktopNotification* notification = link.get();
  if (notification == nullptr) return;
  notification->TakeSink(std::move(adapter));
  if (cancel != nullptr) *cancel = base::BindRepeating(&DismissPageNotification, link);
  question_(process_id_, origin,
            base::BindOnce(&OnPageNotificationPermission, link, resources.icon, data));
}

}  // namespace app
