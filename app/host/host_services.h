// The application host's pair of long-lived services: the first service (the script side's,
// owned through its virtual destructor) and the shell COM service, which holds the main thread
// in a single-threaded COM apartment for the host's life. The pair is published process-wide
// while it lives.
//
//   app::HostServices services(std::move(first), std::make_unique<app::ShellComService>());
//   app::HostServices::Current();   // &services
//
// Destruction unpublishes the pair first, then destroys the shell COM service, then the first
// service. Main thread only.

#ifndef APP_HOST_HOST_SERVICES_H_
#define APP_HOST_HOST_SERVICES_H_

#include <memory>

namespace app {

// The base of the first service.
class HostService {
 public:
  virtual ~HostService() = default;
};

// Enters the calling thread into a single-threaded apartment and leaves it at destruction, only
// when entering succeeded.
class ShellComService {
 public:
  ShellComService();
  ShellComService(const ShellComService&) = delete;
  ShellComService& operator=(const ShellComService&) = delete;
  virtual ~ShellComService();

  bool entered() const { return entered_; }

 private:
  bool entered_ = false;
};

class HostServices {
 public:
  // Publishes the pair (replacing one published before).
  HostServices(std::unique_ptr<HostService> first, std::unique_ptr<ShellComService> shell);
  HostServices(const HostServices&) = delete;
  HostServices& operator=(const HostServices&) = delete;
  ~HostServices();

  // The published pair, or null.
  static HostServices* Current();

  HostService* first() const { return first_.get(); }
  ShellComService* shell() const { return shell_.get(); }

 private:
  std::unique_ptr<HostService> first_;
  std::unique_ptr<ShellComService> shell_;
};

}  // namespace app

#endif  // APP_HOST_HOST_SERVICES_H_
