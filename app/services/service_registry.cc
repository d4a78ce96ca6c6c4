/*
 * Keeps one process-wide pointer to the newest registry and builds the two owned services lazily,
 * with a null member meaning "not made yet". The capture directory and the network log are not
 * owned: their getters forward to process-wide instances.
 */
#include "app/services/service_registry.h"

#include "app/host/media_access.h"
#include "app/services/inspection/network_file_log.h"
#include "app/services/notifications/desktop_notification.h"
#include "app/services/notifications/notification_host_factory.h"

namespace app {

namespace {

ServiceRegistry* g_registry = nullptr;

}  // namespace

ServiceRegistry::ServiceRegistry() { g_registry = this; }

ServiceRegistry::~ServiceRegistry() {
  // Reset here rather than left to member destruction, which runs after this body: the newest
  // registry is thus still published while its services are destroyed.
  auxiliary_.reset();
  notification_host_.reset();
  if (g_registry == this) g_registry = nullptr;
}

ServiceRegistry* ServiceRegistry::Get() { return g_registry; }

AuxiliaryService* ServiceRegistry::GetAuxiliaryObject() {
  if (auxiliary_ == nullptr) auxiliary_ = std::make_unique<AuxiliaryService>(this);
  return auxiliary_.get();
}

NotificationHost* ServiceRegistry::GetNotificationHost() {
  if (notification_host_ == nullptr) notification_host_ = MakeNotificationHost();
  return notification_host_.get();
}

CaptureDeviceDirectory* ServiceRegistry::GetCaptureDeviceDirectory() const {
  return CaptureDeviceDirectory::Get();
}

NetworkFileLog* ServiceRegistry::GetNetworkLog() const { return NetworkFileLog::Get(); }

std::unique_ptr<NotificationHost> ServiceRegistry::MakeNotificationHost() {
  return CreateNotificationHost();
}

}  // namespace app
