// ServiceRegistry: the base of the main process's client, published in a process-wide pointer
// while it lives, with the two service objects it owns.
//
//   class MyClient : public app::ServiceRegistry { ... };
//   MyClient client;                                   // app::ServiceRegistry::Get() == &client
//   app::ServiceRegistry::Get()->GetAuxiliaryObject();  // made on first call, owned by the client
//
// The registry publishes itself and owns its two service objects, each made on first request and
// destroyed with the registry. Through it the base layer reaches the application's process-wide
// services: the capture devices (app/host/media_access.h), the network log the request contexts
// are given (app/services/inspection/network_file_log.h) and the notification host
// (app/services/notifications/): a factory that gives none is asked again at the next request.
//
// The pointer names the registry made last; it is cleared when that one goes. An older registry
// that goes while a newer one lives leaves the pointer alone, and a newer one that goes does not
// bring back an older one: there is one per main process, so a second lives only in tests.
// Main thread only.

#ifndef APP_SERVICES_SERVICE_REGISTRY_H_
#define APP_SERVICES_SERVICE_REGISTRY_H_

#include <stdint.h>

#include <memory>

#include "base/memory/weak_link.h"

namespace app {

class ApplicationObjectSlot;
class CaptureDeviceDirectory;
class NetworkFileLog;
class MainProcessClient;
class NotificationHost;
class ServiceRegistry;

// A service object of the registry: it knows its owner and nothing more yet.
class RegistryService {
 public:
  explicit RegistryService(ServiceRegistry* owner) : owner_(owner) {}
  virtual ~RegistryService() = default;
  RegistryService(const RegistryService&) = delete;
  RegistryService& operator=(const RegistryService&) = delete;

  ServiceRegistry* owner() const { return owner_; }
  // Valid until the registry destroys the object.
  base::WeakLink<RegistryService> GetWeakLink() { return weak_links_.GetWeakLink(); }

 private:
  ServiceRegistry* owner_;
  base::WeakLinkIssuerFor<RegistryService> weak_links_{this};
};

// The auxiliary service: its owner and a value that is -1 until the framework gives it one.
class AuxiliaryService final : public RegistryService {
 public:
  using RegistryService::RegistryService;
  int64_t value() const { return value_; }

 private:
  int64_t value_ = -1;
};

class ServiceRegistry {
 public:
  ServiceRegistry(const ServiceRegistry&) = delete;
  ServiceRegistry& operator=(const ServiceRegistry&) = delete;

  // The registry made last while it lives; null before the first and after it goes.
  static ServiceRegistry* Get();

  // The registry as the main process's client, or null when it is another kind.
  virtual MainProcessClient* AsMainProcessClient() { return nullptr; }
  // The same client as the slot the scripts' application object records itself in
  // (app/api/page/main_process_hooks.h), or null.
  virtual ApplicationObjectSlot* AsApplicationObjectSlot() { return nullptr; }

  // Made on first call; the same object until the registry goes.
  AuxiliaryService* GetAuxiliaryObject();
  // Made on the first call that the factory answers (MakeNotificationHost); null while it
  // answers none.
  NotificationHost* GetNotificationHost();
  // The process-wide directory of audio and video capture devices.
  CaptureDeviceDirectory* GetCaptureDeviceDirectory() const;
  // The network log every request context of the process reports to (it writes only once a
  // file was named on the command line).
  NetworkFileLog* GetNetworkLog() const;

 protected:
  // The factory of the notification host: by default the one the system's version class picks
  // (app/services/notifications/notification_host_factory.h).
  virtual std::unique_ptr<NotificationHost> MakeNotificationHost();

  // Publishes the registry (Get).
  ServiceRegistry();
  // Destroys the two service objects, then clears the pointer when it names this registry.
  virtual ~ServiceRegistry();

 private:
  std::unique_ptr<NotificationHost> notification_host_;
  std::unique_ptr<AuxiliaryService> auxiliary_;
};

}  // namespace app

#endif  // APP_SERVICES_SERVICE_REGISTRY_H_
