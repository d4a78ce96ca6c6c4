// HostServiceBase: the base of the main process's application host, owning three service objects
// that the start-up steps around the host give it.
//
//   class MyHost : public app::HostServiceBase { ... };
//   host.SetPreStartupObjects(std::move(first), std::move(second));
//   host.SetLastStartupObject(std::move(third));
//   // ~HostServiceBase destroys them: the third, the first, then the second.
//
// A stand-in doing the least real thing: it holds the three objects, all null at construction,
// and destroys those it holds when it goes. The application framework's delegates complete it:
// the step before start-up makes the first two, the last start-up step the third, each an object
// of the framework's own kind. Main thread only.

#ifndef APP_SERVICES_HOST_SERVICE_BASE_H_
#define APP_SERVICES_HOST_SERVICE_BASE_H_

#include <memory>

namespace app {

// An object a host service base owns.
class HostService {
 public:
  virtual ~HostService() = default;
};

class HostServiceBase {
 public:
  HostServiceBase(const HostServiceBase&) = delete;
  HostServiceBase& operator=(const HostServiceBase&) = delete;

  // Each replaces (and destroys) the object held before.
  void SetPreStartupObjects(std::unique_ptr<HostService> first,
                            std::unique_ptr<HostService> second);
  void SetLastStartupObject(std::unique_ptr<HostService> third);

  // Null until set.
  HostService* first_object() const { return first_.get(); }
  HostService* second_object() const { return second_.get(); }
  HostService* third_object() const { return third_.get(); }

 protected:
  HostServiceBase() = default;
  // Destroys the third object, then the first, then the second.
  virtual ~HostServiceBase();

 private:
  std::unique_ptr<HostService> first_;
  std::unique_ptr<HostService> second_;
  std::unique_ptr<HostService> third_;
};

}  // namespace app

#endif  // APP_SERVICES_HOST_SERVICE_BASE_H_
